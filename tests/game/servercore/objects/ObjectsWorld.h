#pragma once
// Fake server surroundings for server objects: an object-id table, a world
// timer, a hand-driven microsecond clock, effect handlers that record what
// they are asked, action handlers chosen per test, and objects that record
// their overflow reports.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVSObject.h"
#include "GffRoundTrip.h"
#include "CWorldTimer.h"

namespace objtest {

struct Overflow {
    int code;
    int count;
    int limit;
    bool operator==(const Overflow& o) const {
        return code == o.code && count == o.count && limit == o.limit;
    }
};

class FakeObject : public CQVSObject {
public:
    explicit FakeObject(uint8_t type, uint64_t id = INVALID_OBJECT_ID) : CQVSObject(type, id) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
    void ReportOverflow(int code, int count, int limit, int) override {
        m_lOverflows.push_back({code, count, limit});
    }
    int ClearAction(CQVSObjectActionNode* node, int isCurrent) override {
        return m_bRefuseClear ? 0 : CQVSObject::ClearAction(node, isCurrent);
    }

    std::vector<Overflow> m_lOverflows;
    bool m_bRefuseClear = false;
};

// Installs the fakes for one test and removes them afterwards.
class ObjectsWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An effect with a fresh id, of the type and duration type given.
    static CGameEffect* MakeEffect(uint16_t type, uint16_t duration = CGameEffect::DURATION_TYPE_PERMANENT);
    static std::vector<uint16_t> Types(CQVSObject& object);
    static std::vector<uint32_t> QueuedTypes(CQVSObject& object);
    // Queues an action without parameters.
    static void Queue(CQVSObject& object, uint32_t type, uint16_t group = 0xFFFF);

    CGameObjectArray m_cTable{1};
    CWorldTimer m_cTimer;
};

// The fake clock in microseconds.
extern uint64_t g_clock;
// Action handlers by action type; a type without one completes.
extern std::map<uint32_t, std::function<int(CQVSObject*, CQVSObjectActionNode*)>> g_handlers;
extern std::vector<uint32_t> g_ran;
// Effect ids whose removal the handlers refuse; effect types they drop on apply.
extern std::set<uint64_t> g_refuseRemoval;
extern std::set<uint16_t> g_dropOnApply;
extern int g_removalsAsked;
// Types of the effects the handlers were asked to apply.
extern std::vector<uint16_t> g_appliedTypes;
// Feats the creatures have.
extern std::set<uint16_t> g_feats;

}  // namespace objtest
