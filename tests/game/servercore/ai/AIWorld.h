#pragma once
// Fake server surroundings for the AI master: an object table, a world
// timer, a hand-driven microsecond clock, and objects that record what the
// pass does to them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CQVCObject.h"
#include "CQVSCreature.h"
#include "CQVSObject.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

namespace aitest {

// The fake clock in microseconds.
extern uint64_t g_clock;

struct Overflow {
    int code;
    int count;
    int limit;
};

class FakeObject : public CQVSObject {
public:
    FakeObject(uint64_t id, uint64_t cost);
    void AIUpdate() override;
    void EventHandler(uint32_t kind, uint64_t caller, void* data, uint32_t day, uint32_t time) override;
    void ReportOverflow(int code, int count, int limit, int cleared) override;

    uint64_t m_nCost;  // µs each update takes on the fake clock
    int m_nUpdates = 0;
    std::function<void()> m_fnOnUpdate;
    std::vector<Overflow> m_lOverflows;
};

class FakeCreature : public CQVSCreature {
public:
    explicit FakeCreature(uint64_t id);
    void AIUpdate() override;
    void EventHandler(uint32_t kind, uint64_t caller, void* data, uint32_t day, uint32_t time) override;
    int WalkUpdateLocation_QuickWalk(int flag) override;

    int m_nWalkResult = ACTION_IN_PROGRESS;
    int m_nWalks = 0;
};

// A plain object of the table that is not a server object (module, area...).
class FakePlainObject : public CGameObject {
public:
    FakePlainObject(uint8_t type, uint64_t id) : CGameObject(type, id) {}
};

// Drives the microsecond counter by hand for its lifetime; timers read the
// counter's frequency when they are made, so this comes first.
struct FakeClock {
    FakeClock();
    ~FakeClock();
};

// Owns the objects it registers; installs itself as the AI master's surroundings.
class AIWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <typename T, typename... Args>
    T* Make(Args... args) {
        T* object = new T(args...);
        m_mObjects[object->m_idSelf] = object;
        return object;
    }
    // Destroys an object without taking it out of the AI lists.
    void Forget(uint64_t id);

    FakeClock m_cClock;
    CServerAIMaster m_cMaster;
    CWorldTimer m_cTimer;
    std::map<uint64_t, CGameObject*> m_mObjects;
    std::vector<std::string> m_lLog;  // "u<id>", "e<id>:<kind>", "area:<kind>", "module:<kind>"
    std::vector<std::string> m_lPushes;
    int m_nModuleUpdates = 0;
};

// The AIWorld running now.
extern AIWorld* g_world;
void Log(const std::string& entry);

}  // namespace aitest
