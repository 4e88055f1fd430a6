/*
 * Connects the door, object and action-handler code to in-memory fakes, so that a test sets inputs
 * in g_fakes and reads the recorded effects back from it. The installed callbacks hold no state of
 * their own; they reach the fixture's table, timer and AI master through file-level pointers that
 * are set in SetUp and cleared in TearDown. Script events keep their parameters in a side map,
 * keyed by the event's address, from their creation until TakeEvents copies them out. Queued
 * actions advance only when a test calls RunHead, one action per call.
 */
#include "DoorsWorld.h"

#include "CScriptEvent.h"

namespace doortest {

Fakes g_fakes;

namespace {

// These three point at members of the running fixture and own nothing, so they are valid only
// between SetUp and TearDown. A lambda without captures cannot hold the fixture's this pointer,
// which is why they live here.
CGameObjectArray* g_table = nullptr;
CWorldTimer* g_timer = nullptr;
CServerAIMaster* g_master = nullptr;

struct EventParams {
    uint64_t object0;
    std::vector<int32_t> ints;
};
// Parameters of the script events made through the door's calls.
std::map<CScriptEvent*, EventParams> g_eventParams;

// Copies the integers, so the caller's array need not outlive the call. Assigning through the map
// also replaces an entry left by an earlier event at the same address.
CScriptEvent* MakeEvent(uint16_t type, uint64_t object0, const int32_t* ints, int count) {
    CScriptEvent* event = new CScriptEvent;
    event->m_nType = type;
    g_eventParams[event] = {object0, std::vector<int32_t>(ints, ints + count)};
    return event;
}

// An unknown event and an index past the end both read as 0. For the integers {-1, -1, 1, 0},
// index 3 gives the stored 0 and index 4 the fallback 0, so the two look alike to the caller.
int32_t EventInteger(CScriptEvent* event, int index) {
    auto it = g_eventParams.find(event);
    if (it == g_eventParams.end() || index >= static_cast<int>(it->second.ints.size())) {
        return 0;
    }
    return it->second.ints[index];
}

// Only one object is kept per event, so the index is ignored.
uint64_t EventObject(CScriptEvent* event, int) {
    auto it = g_eventParams.find(event);
    return it == g_eventParams.end() ? CGameObject::INVALID_OBJECT_ID : it->second.object0;
}

void InstallDoorCalls() {
    CQVSDoor::Calls calls = {};
    calls.GetDifficulty = [] { return g_fakes.difficulty; };
    calls.GetObjectByTag = [](const CQelString& tag, int) {
        auto it = g_fakes.tags.find(tag.CStr());
        return it == g_fakes.tags.end() ? CGameObject::INVALID_OBJECT_ID : it->second;
    };
    calls.RunScript = [](const CQelString& name, uint64_t) { g_fakes.scripts.push_back(name.CStr()); };
    calls.GetEventInteger = &EventInteger;
    calls.GetEventObject = &EventObject;
    calls.MakeScriptEvent = &MakeEvent;
    // Post-increment: the first id handed out in a test is 7, the next 8, because SetUp restores
    // the counter.
    calls.GetNextTransitionPendingID = [](CQVSArea*) { return g_fakes.nextTransitionId++; };
    // Returns the flag and writes the id, the same pair that SetTransitionPending stored last.
    calls.GetTransitionPending = [](CQVSArea*, uint32_t* id) {
        *id = g_fakes.transitionId;
        return g_fakes.transitionPending;
    };
    calls.SetTransitionPending = [](CQVSArea*, int pending, uint32_t id) {
        g_fakes.transitionPending = pending;
        g_fakes.transitionId = id;
    };
    calls.IsPartyHealthy = [] { return g_fakes.partyHealthy; };
    calls.IsPlayerCharacter = [](CQVSObject*) { return 1; };
    // Fades, pauses and module moves share one list, so a test can check their order relative to
    // each other.
    calls.StartGlobalFade = [](int, float, float, const Vector&) { g_fakes.gui.push_back("fade"); };
    calls.StopGlobalFade = [] { g_fakes.gui.push_back("stopfade"); };
    calls.SetPauseState = [](uint8_t bits, int on) {
        g_fakes.gui.push_back("pause:" + std::to_string(bits) + ":" + std::to_string(on));
    };
    calls.MoveToModule = [](const CQelString& module, const CQelString& waypoint) {
        g_fakes.gui.push_back(std::string("move:") + module.CStr() + ":" + waypoint.CStr());
    };
    CQVSDoor::SetCalls(calls);
}

void InstallHandlerCalls() {
    CQVSObjectActionHandlers::Calls calls = {};
    calls.GetAnimationLength = [](CQVSObject*, int32_t, int* fireAndForget) {
        *fireAndForget = g_fakes.fireAndForget;
        return g_fakes.animationLength;
    };
    calls.PlayOneShotSound = [](const char* name, int) { g_fakes.sounds.push_back(name); };
    calls.IsPlayerCreature = [](CQVSObject*) { return 1; };
    calls.GetIsInUseRange = [](CQVSObject*, uint64_t, int) { return g_fakes.inUseRange; };
    // The use point is (8, 0, 0) for whatever object is asked about. A test that wants an object
    // to stand on its use point has to place it there.
    calls.GetUseRange = [](CQVSObject*, uint64_t, Vector* point, float* range) {
        *point = Vector(8.0f, 0.0f, 0.0f);
        *range = 1.0f;
        return 1;
    };
    // The walk is reduced to a bare action of type 1 that keeps the given group but no parameters.
    // The run flag would be lost with them, so it is recorded separately. No position changes when
    // the action runs.
    calls.AddMoveToPointActionToFront = [](CQVSObject* creature, uint16_t group, const Vector&, uint64_t,
                                           uint64_t, int run, float) {
        g_fakes.moveRuns.push_back(run);
        creature->AddActionToFront(1, group, nullptr, nullptr, 0);
    };
    calls.AddMoveToPointAction = [](CQVSObject* creature, uint16_t group, const Vector&, uint64_t, uint64_t,
                                    int run, float) {
        g_fakes.moveRuns.push_back(run);
        creature->AddAction(1, group, nullptr, nullptr, 0);
    };
    calls.EvaluateLock = [](CQVSObject*, CQVSObject*, int) { return g_fakes.evaluateLock; };
    calls.GetCanUseSkill = [](CQVSObject*, int) { return 1; };
    calls.GetSkillRank = [](CQVSObject*, int) { return g_fakes.skillRank; };
    calls.GetInCombat = [](CQVSObject*) { return g_fakes.inCombat; };
    calls.BroadcastSkillData = [](CQVSObject*, const CQVSObjectActionHandlers::SkillData& data) {
        g_fakes.skillData.push_back(data);
    };
    calls.DistributeExperience = [](int xp) { g_fakes.xp.push_back(xp); };
    calls.GetPlayerLevel = [] { return g_fakes.playerLevel; };
    calls.GetStackSize = [](uint64_t item) {
        auto it = g_fakes.stacks.find(item);
        return it == g_fakes.stacks.end() ? 0 : it->second;
    };
    calls.SetStackSize = [](uint64_t item, int size) { g_fakes.stacks[item] = size; };
    calls.GetPossessor = [](uint64_t item) {
        auto it = g_fakes.possessors.find(item);
        return it == g_fakes.possessors.end() ? CGameObject::INVALID_OBJECT_ID : it->second;
    };
    calls.DestroyItem = [](CQVSObject*, uint64_t item) { g_fakes.destroyed.push_back(item); };
    // A handover only rewrites the possessor entry, which drops the previous holder. The stack
    // size is left as it was.
    calls.AcquireItem = [](CQVSObject* recipient, uint64_t item, uint64_t, int) {
        g_fakes.possessors[item] = recipient->m_idSelf;
        return 1;
    };
    calls.IsPartyLeader = [](CQVSObject*) { return 1; };
    calls.HasFactionManager = [] { return g_fakes.factionManager; };
    calls.GetFactionOfObject = [](uint64_t id) {
        auto it = g_fakes.factions.find(id);
        return it == g_fakes.factions.end() ? 2 : it->second;
    };
    // Agrees with GetFactionOfObject's default of 2, so two unlisted objects both count as NPC
    // faction members and npcReputation decides between them.
    calls.IsNPCFaction = [](int faction) { return int(faction == 2); };
    calls.GetNPCFactionReputation = [](int, int) { return g_fakes.npcReputation; };
    CQVSObjectActionHandlers::SetCalls(calls);
}

}  // namespace

// Starts by replacing g_fakes and the event map, since both are globals and would carry one test's
// records into the next. The three pointers are set before the callbacks that return them are
// installed.
void DoorsWorld::SetUp() {
    g_fakes = Fakes();
    g_eventParams.clear();
    g_table = &m_cTable;
    g_timer = &m_cTimer;
    g_master = &m_cMaster;
    // Tests count from this moment: setting the time to 1250 later means that 250 ms have passed.
    SetTime(1000);
    CServerAIMaster::ServerCalls master = {};
    master.GetWorldTimer = [](CServerQelAppInternal*) { return g_timer; };
    m_cMaster.SetServerCalls(master);
    CQVSObject::ServerCalls server = {};
    server.GetObjectArray = [] { return g_table; };
    server.GetActiveTimer = [](uint64_t) { return g_timer; };
    server.GetServerAIMaster = [] { return g_master; };
    server.GetGlobalDialogState = [] { return g_fakes.dialogState; };
    server.SetGlobalDialogState = [](int state) { g_fakes.dialogState = state; };
    server.ClientHasPlayerCreature = [] { return g_fakes.hasPlayer; };
    CQVSObject::SetServerCalls(server);
    CQVSObject::CreatureCalls creature = {};
    creature.IsPartyMember = [](CQVSObject*) { return 1; };
    creature.SendFeedbackMessage = [](CQVSObject*, int type, const CQVSObject::Feedback&) {
        g_fakes.feedback.push_back(type);
    };
    CQVSObject::SetCreatureCalls(creature);
    InstallDoorCalls();
    InstallHandlerCalls();
    CQVSObjectActionHandlers::Install();
}

// Undoes the static state that would outlive the fixture. Otherwise the next user of these classes
// would call lambdas that return pointers to destroyed members.
void DoorsWorld::TearDown() {
    // Drains events the test did not read, which frees their data and drops their map entries.
    TakeEvents();
    for (uint32_t type = 1; type <= CQVSObject::MAX_ACTION_TYPE; ++type) {
        CQVSObject::SetActionHandler(type, nullptr);
    }
    CQVSDoor::SetCalls({});
    // The override is static and outranks the other reputation rules, so a value left by one test
    // would decide the results of the next; -1 turns it off.
    CQVSObjectActionHandlers::s_nOverrideReputation = -1;
    CQVSObjectActionHandlers::SetCalls({});
    CQVSObject::SetServerCalls({});
    CQVSObject::SetCreatureCalls({});
    g_table = nullptr;
    g_timer = nullptr;
    g_master = nullptr;
}

// Sets an absolute time rather than advancing it, so a test may also go back, as loops over cases
// do.
void DoorsWorld::SetTime(uint32_t ms) {
    m_cTimer.SetWorldTime(10, ms, 0);
}

// Empties the master's queue, so a second call returns only what was posted in between. Each
// event's parameters are copied out before DeleteEventData is called on it.
std::vector<Posted> DoorsWorld::TakeEvents() {
    std::vector<Posted> out;
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t caller = 0;
    uint64_t target = 0;
    uint32_t kind = 0;
    void* data = nullptr;
    while (m_cMaster.GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
        // Starts with the values of an event that is not a script event. A script event without a
        // map entry gets its type but keeps the empty integers and the invalid object.
        Posted p{caller, target, kind, 0xFFFF, {}, CGameObject::INVALID_OBJECT_ID, day, time};
        if (kind == CServerAIMaster::EVENT_SIGNAL_EVENT && data != nullptr) {
            CScriptEvent* event = static_cast<CScriptEvent*>(data);
            p.scriptType = event->m_nType;
            auto it = g_eventParams.find(event);
            if (it != g_eventParams.end()) {
                p.ints = it->second.ints;
                p.object0 = it->second.object0;
                // The entry goes before the event is freed, because a later event may be allocated
                // at the same address and would then find these old parameters.
                g_eventParams.erase(it);
            }
        }
        CServerAIMaster::DeleteEventData(kind, data);
        out.push_back(p);
    }
    return out;
}

// Lists the types from the head, the next to run, to the tail, and leaves the queue unchanged.
std::vector<uint32_t> DoorsWorld::QueuedTypes(CQVSObject& object) {
    std::vector<uint32_t> types;
    for (CQelLinkedListNode* pos = object.m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        types.push_back(object.m_lQueuedActions.GetAtPos(pos)->m_nActionId);
    }
    return types;
}

CQVSArea* DoorsWorld::MakeArea() {
    CQVSArea* area = new CQVSArea;
    uint64_t id = CGameObject::INVALID_OBJECT_ID;
    m_cTable.AddInternalObject(id, area, 0);
    return area;
}

// Takes the node off the queue before its handler runs, so a handler that adds actions to the
// front does not find its own node there. A node still in progress returns to the head, ahead of
// anything added meanwhile; any other result deletes it. An empty queue gives 0.
int DoorsWorld::RunHead(CQVSObject& object) {
    using H = CQVSObjectActionHandlers;
    static const std::map<uint32_t, CQVSObject::ActionHandler> kHandlers = {
        {6, &H::AIActionPlayAnimation}, {20, &H::AIActionOpenDoor},  {21, &H::AIActionCloseDoor},
        {30, &H::AIActionWait},         {34, &H::AIActionGiveItem},  {38, &H::AIActionUnlockObject},
        {39, &H::AIActionLockObject},   {67, &H::AIActionDoorBlade}, {40, &H::AIActionUseObject},
        {24, &H::AIActionDialogObject},
    };
    CQVSObjectActionNode* node = object.m_lQueuedActions.RemoveHead();
    if (node == nullptr) {
        return 0;
    }
    auto it = kHandlers.find(node->m_nActionId);
    // A type without an entry counts as complete at once. This lets the fake moves of type 1, and
    // the types 17 and 49 queued around them, pass without a handler.
    int result = it == kHandlers.end() ? CQVSObject::ACTION_COMPLETE : it->second(&object, node);
    if (result == CQVSObject::ACTION_IN_PROGRESS) {
        object.m_lQueuedActions.AddHead(node);
    } else {
        delete node;
    }
    return result;
}

}  // namespace doortest
