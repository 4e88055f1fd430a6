/*
 * Connects server objects to fakes that the tests steer and read through global variables. SetUp
 * resets those variables, points the file's pointers at the fixture's table and timer, and then
 * registers the callbacks; TearDown takes it all back. While a test runs, an object's calls land
 * in RunHandler, Applied and Removed, which note the call first and then answer from the tables
 * the test has filled.
 */
#include "ObjectsWorld.h"

#include "PVXPerformanceCounter.h"

namespace objtest {

uint64_t g_clock = 0;
std::map<uint32_t, std::function<int(CQVSObject*, CQVSObjectActionNode*)>> g_handlers;
std::vector<uint32_t> g_ran;
std::set<uint64_t> g_refuseRemoval;
std::set<uint16_t> g_dropOnApply;
int g_removalsAsked = 0;
std::vector<uint16_t> g_appliedTypes;
std::set<uint16_t> g_feats;

namespace {

// The callbacks have no access to the fixture, so they reach its table and timer through these
// pointers. They are valid from SetUp to TearDown.
CGameObjectArray* g_table = nullptr;
CWorldTimer* g_timer = nullptr;

uint64_t ReadClock() {
    return g_clock;
}

int RunHandler(CQVSObject* object, CQVSObjectActionNode* node) {
    // Noted before the handler is looked up, so actions that have none appear in the list too.
    g_ran.push_back(node->m_nActionId);
    auto it = g_handlers.find(node->m_nActionId);
    return it == g_handlers.end() ? CQVSObject::ACTION_COMPLETE : it->second(object, node);
}

int Applied(CQVSObject*, CGameEffect* effect, int) {
    g_appliedTypes.push_back(effect->m_nType);
    // Here 1 means that the effect is dropped, whereas in Removed 1 means that the removal goes
    // ahead. A dropped effect is still listed among the applied types.
    return g_dropOnApply.count(effect->m_nType) ? 1 : 0;
}

int Removed(CQVSObject*, CGameEffect* effect) {
    ++g_removalsAsked;
    return g_refuseRemoval.count(effect->m_nID) ? 0 : 1;
}

}  // namespace

void ObjectsWorld::SetUp() {
    // These variables outlive the fixture, so values from an earlier test would leak into this one
    // without the reset.
    g_clock = 0;
    g_handlers.clear();
    g_ran.clear();
    g_refuseRemoval.clear();
    g_dropOnApply.clear();
    g_removalsAsked = 0;
    g_appliedTypes.clear();
    g_feats.clear();
    g_table = &m_cTable;
    g_timer = &m_cTimer;
    m_cTimer.SetWorldTime(10, 1000, 0);
    // One million ticks per second makes each step of g_clock a microsecond.
    PVX::SetPerformanceCounterSource(&ReadClock, 1000000);

    CQVSObject::ServerCalls server = {};
    server.GetObjectArray = [] { return g_table; };
    server.GetActiveTimer = [](uint64_t) { return g_timer; };
    server.OnEffectApplied = &Applied;
    server.OnEffectRemoved = &Removed;
    server.ClientHasPlayerCreature = [] { return 1; };
    CQVSObject::SetServerCalls(server);
    CQVSObject::CreatureCalls creature = {};
    creature.HasFeat = [](CQVSObject*, uint16_t feat) { return int(g_feats.count(feat)); };
    creature.IsPartyMember = [](CQVSObject*) { return 1; };
    CQVSObject::SetCreatureCalls(creature);
    // One function serves all types and tells them apart by the node's action id. The range starts
    // at 1 and includes the maximum.
    for (uint32_t type = 1; type <= CQVSObject::MAX_ACTION_TYPE; ++type) {
        CQVSObject::SetActionHandler(type, &RunHandler);
    }
    // This handler has a slot of its own that the loop does not reach.
    CQVSObject::SetPlaceableCastSpellHandler(&RunHandler);
}

void ObjectsWorld::TearDown() {
    for (uint32_t type = 1; type <= CQVSObject::MAX_ACTION_TYPE; ++type) {
        CQVSObject::SetActionHandler(type, nullptr);
    }
    CQVSObject::SetPlaceableCastSpellHandler(nullptr);
    CQVSObject::SetServerCalls({});
    CQVSObject::SetCreatureCalls({});
    PVX::SetPerformanceCounterSource(nullptr, 0);
    // The table and timer are members and go away with the fixture, so the pointers must not
    // outlast it.
    g_table = nullptr;
    g_timer = nullptr;
}

// The helper keeps no pointer to the new effect, so it belongs to the caller until it is handed
// on.
CGameEffect* ObjectsWorld::MakeEffect(uint16_t type, uint16_t duration) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = type;
    effect->SetDurationType(duration);
    return effect;
}

std::vector<uint16_t> ObjectsWorld::Types(CQVSObject& object) {
    std::vector<uint16_t> types;
    for (int i = 0; i < object.m_appliedEffects.m_nCount; ++i) {
        types.push_back(object.m_appliedEffects[i]->m_nType);
    }
    return types;
}

// Walks from head to tail without taking nodes off, so the queue can be inspected in the middle of
// a test.
std::vector<uint32_t> ObjectsWorld::QueuedTypes(CQVSObject& object) {
    std::vector<uint32_t> types;
    for (CQelLinkedListNode* pos = object.m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        types.push_back(object.m_lQueuedActions.GetAtPos(pos)->m_nActionId);
    }
    return types;
}

void ObjectsWorld::Queue(CQVSObject& object, uint32_t type, uint16_t group) {
    object.AddAction(type, group, nullptr, nullptr, 0);
}

}  // namespace objtest
