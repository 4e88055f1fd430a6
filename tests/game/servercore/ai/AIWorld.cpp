/*
 * Implements the fake server that the AI master's tests run against. The fixture hands the master
 * a table of callbacks; lookups go to the fixture's object map, while events, updates and client
 * pushes are written down as short strings for a test to compare. Time moves only when a test or a
 * fake object's update advances the clock, so time limits can be tested exactly. SetUp must run
 * before any callback, since they all reach the fixture through file-level pointers.
 */
#include "AIWorld.h"

#include "PVXPerformanceCounter.h"

namespace aitest {

uint64_t g_clock = 0;
AIWorld* g_world = nullptr;

namespace {

uint64_t ReadClock() {
    return g_clock;
}

// The callbacks are plain functions without room for a fixture pointer, so they find the running
// fixture's members through these pointers.
std::vector<std::string>* g_log = nullptr;
std::vector<std::string>* g_pushes = nullptr;
std::map<uint64_t, CGameObject*>* g_objects = nullptr;
CWorldTimer* g_timer = nullptr;
int* g_moduleUpdates = nullptr;

CGameObject* LookUp(CServerQelAppInternal*, uint64_t id) {
    // An unknown id gives null, and using find keeps the lookup from adding an empty entry to the
    // map.
    auto it = g_objects->find(id);
    return it == g_objects->end() ? nullptr : it->second;
}

CWorldTimer* Timer(CServerQelAppInternal*) {
    return g_timer;
}

void AreaEvent(CGameObject*, uint32_t kind, uint64_t, void* data, uint32_t, uint32_t) {
    Log("area:" + std::to_string(kind));
    // The handler that receives an event also has to release its data. The kind is passed along
    // because the untyped pointer does not tell what it points to.
    CServerAIMaster::DeleteEventData(kind, data);
}

void ModuleEvent(CGameObject*, uint32_t kind, uint64_t, void* data, uint32_t, uint32_t) {
    Log("module:" + std::to_string(kind));
    CServerAIMaster::DeleteEventData(kind, data);
}

void ModuleUpdate(CServerQelAppInternal*) {
    ++*g_moduleUpdates;
}

void SyncAnimation(CQVCObject* twin, int32_t animation, float) {
    g_pushes->push_back("anim " + std::to_string(twin->m_idSelf) + " " + std::to_string(animation));
}

void SyncPosition(CQVCObject* twin, const Vector& position, int32_t, float) {
    // Only x is recorded, cut to a whole number: object 5 at x = 3.7 gives "pos 5 3".
    g_pushes->push_back("pos " + std::to_string(twin->m_idSelf) + " " + std::to_string(int(position.x)));
}

void SyncOrientation(CQVCObject* twin, const Vector&) {
    g_pushes->push_back("orient " + std::to_string(twin->m_idSelf));
}

}  // namespace

void Log(const std::string& entry) {
    g_log->push_back(entry);
}

FakeObject::FakeObject(uint64_t id, uint64_t cost) : CQVSObject(9, id), m_nCost(cost) {}

void FakeObject::AIUpdate() {
    ++m_nUpdates;
    Log("u" + std::to_string(m_idSelf));
    // The clock moves before the hook runs, so the hook already sees the time this update has
    // cost.
    g_clock += m_nCost;
    if (m_fnOnUpdate) {
        m_fnOnUpdate();
    }
}

void FakeObject::EventHandler(uint32_t kind, uint64_t, void* data, uint32_t, uint32_t) {
    Log("e" + std::to_string(m_idSelf) + ":" + std::to_string(kind));
    CServerAIMaster::DeleteEventData(kind, data);
}

void FakeObject::ReportOverflow(int code, int count, int limit, int) {
    m_lOverflows.push_back({code, count, limit});
}

FakeCreature::FakeCreature(uint64_t id) : CQVSCreature(id) {}

void FakeCreature::AIUpdate() {
    Log("u" + std::to_string(m_idSelf));
}

void FakeCreature::EventHandler(uint32_t kind, uint64_t, void* data, uint32_t, uint32_t) {
    Log("e" + std::to_string(m_idSelf) + ":" + std::to_string(kind));
    CServerAIMaster::DeleteEventData(kind, data);
}

int FakeCreature::WalkUpdateLocation_QuickWalk(int) {
    ++m_nWalks;
    return m_nWalkResult;
}

FakeClock::FakeClock() {
    g_clock = 0;
    // At a million ticks per second, one step of the fake clock is one microsecond.
    PVX::SetPerformanceCounterSource(&ReadClock, 1000000);
}

FakeClock::~FakeClock() {
    PVX::SetPerformanceCounterSource(nullptr, 0);
}

void AIWorld::SetUp() {
    g_world = this;
    g_log = &m_lLog;
    g_pushes = &m_lPushes;
    g_objects = &m_mObjects;
    g_timer = &m_cTimer;
    g_moduleUpdates = &m_nModuleUpdates;
    m_cTimer.SetWorldTime(10, 1000, 0);
    // The braces set every entry to null, so a callback not assigned below is null and not a
    // random address.
    CServerAIMaster::ServerCalls calls{};
    calls.GetGameObject = &LookUp;
    calls.GetWorldTimer = &Timer;
    calls.AreaEventHandler = &AreaEvent;
    calls.ModuleEventHandler = &ModuleEvent;
    calls.ModuleDoUpdate = &ModuleUpdate;
    calls.ClientServerSyncHandler_Animation = &SyncAnimation;
    calls.ClientServerSyncHandler_Position = &SyncPosition;
    calls.ClientServerSyncHandler_Orientation = &SyncOrientation;
    m_cMaster.SetServerCalls(calls);
}

void AIWorld::TearDown() {
    // The queue is emptied while the objects still exist, so no event is left waiting for a
    // deleted one.
    m_cMaster.ClearEventQueue();
    for (auto& entry : m_mObjects) {
        delete entry.second;
    }
    m_mObjects.clear();
    g_world = nullptr;
}

void AIWorld::Forget(uint64_t id) {
    // After this a lookup of the id gives null. For an id that was never registered the index adds
    // a null entry, which delete ignores and erase removes again.
    delete m_mObjects[id];
    m_mObjects.erase(id);
}

}  // namespace aitest
