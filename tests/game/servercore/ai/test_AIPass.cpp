// The AI pass: budget per level, round robin, stale ids, quick walk, event
// delivery points and the push into client twins.
#include <string>
#include <vector>

#include "AIWorld.h"
#include "CServerAIBodyBagInfo.h"

namespace aitest {
namespace {

// A client twin that only receives the pushes.
class PlainTwin : public CQVCObject {
public:
    PlainTwin(uint8_t type, uint64_t id) : CQVCObject(type, id) {}
    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
};

// Fixture for driving the AI master frame by frame. A test fills level lists, calls UpdateState
// once per frame, then reads the objects' counters or the shared log m_lLog.
class AIPass : public AIWorld {
protected:
    // Puts count objects of the given cost at a level; ids are level*100 + i.
    std::vector<FakeObject*> Fill(int level, int count, uint64_t cost) {
        std::vector<FakeObject*> objects;
        for (int i = 0; i < count; ++i) {
            // Ids encode the level, so log entry "u402" means the third object of level 4. Two
            // Fill calls for one level would produce the same ids, so callers forget the old
            // objects first.
            objects.push_back(Make<FakeObject>(uint64_t(level * 100 + i), cost));
            m_cMaster.AddObject(objects.back(), level);
        }
        return objects;
    }
    std::vector<std::string> Updates() const {
        std::vector<std::string> updates;
        for (const std::string& entry : m_lLog) {
            // Update entries start with 'u'. Event entries such as "e300:7" share the log and are
            // left out here.
            if (entry[0] == 'u') {
                updates.push_back(entry);
            }
        }
        return updates;
    }
};

// One frame's setup and result. The arrays are indexed by level, so the last column is level 4,
// which the pass serves first.
struct BudgetCase {
    const char* name;
    int count[5];      // objects per level, index = level
    uint64_t cost[5];  // µs per update, index = level
    int expected[5];   // updates per level in one frame
};

// Level 4 may use 6000 µs; each lower level 60 % of what is left, charged at
// most its allowance (left after levels 4..1: at least 4000, 1600, 640, 256).
const BudgetCase kBudgetCases[] = {
    {"all levels busy", {10, 10, 10, 10, 10}, {1000, 1000, 1000, 1000, 1000}, {1, 1, 1, 3, 7}},
    {"level 4 overruns", {10, 10, 10, 10, 1}, {500, 500, 500, 500, 50000}, {1, 1, 2, 5, 1}},
    {"one live object each", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
    {"long updates", {3, 3, 3, 3, 3}, {20000, 20000, 20000, 20000, 20000}, {1, 1, 1, 1, 1}},
    {"cheap objects run once each", {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}, {4, 4, 4, 4, 4}},
};

// Traces "all levels busy": level 4 stops once its time exceeds 6000, so six updates of 1000 still
// allow a seventh. It is charged 6000, which leaves 4000. Level 3 gets 2400 and needs three
// updates to exceed it, and level 2 gets 960 and stops after one. In "level 4 overruns" the single
// 50000 update is also charged as 6000, so level 3 still gets 2400, enough for five updates of
// 500.
TEST_F(AIPass, BudgetPerLevel) {
    for (const BudgetCase& c : kBudgetCases) {
        SCOPED_TRACE(c.name);
        std::vector<FakeObject*> levels[5];
        for (int level = 0; level < 5; ++level) {
            levels[level] = Fill(level, c.count[level], c.cost[level]);
        }
        m_cMaster.UpdateState();
        for (int level = 0; level < 5; ++level) {
            int updates = 0;
            for (FakeObject* object : levels[level]) {
                updates += object->m_nUpdates;
                // The object leaves its level list while its pointer is still valid, and is
                // forgotten only after that. The reverse order would leave a stale id in the list,
                // and the next case reuses the same ids.
                m_cMaster.RemoveObject(object);
                Forget(object->m_idSelf);
            }
            EXPECT_EQ(updates, c.expected[level]) << "level " << level;
        }
        // The module is updated once per frame, however the levels spend their time.
        EXPECT_EQ(m_nModuleUpdates, 1);
        m_nModuleUpdates = 0;
        m_lLog.clear();
    }
}

// Without the wall-clock limits (a captured or replayed session) every
// object takes its update in each frame, however long the updates take.
TEST_F(AIPass, AnUntimedPassUpdatesEveryObjectOnce) {
    std::vector<FakeObject*> objects;
    for (int level = 0; level < 5; ++level) {
        for (FakeObject* object : Fill(level, 10, 1000)) {
            objects.push_back(object);
        }
    }
    // The switch is set on the class and not on m_cMaster, so it is turned back on right after the
    // pass. With limits on, ten objects of 1000 µs would not all fit into any level's allowance.
    CServerAIMaster::SetTimeBudgets(0);
    m_cMaster.UpdateState();
    CServerAIMaster::SetTimeBudgets(1);
    for (FakeObject* object : objects) {
        EXPECT_EQ(object->m_nUpdates, 1) << "object " << object->m_idSelf;
    }
}

// The limit is inclusive: 74999 µs gives no report, while exactly 75000 gives one. The report
// carries the measured time as its count and the limit beside it.
TEST_F(AIPass, OverflowReportFromSeventyFiveMilliseconds) {
    const struct {
        uint64_t cost;
        size_t reports;
    } cases[] = {{74999, 0}, {75000, 1}, {200000, 1}};
    for (const auto& c : cases) {
        FakeObject* object = Fill(4, 1, c.cost)[0];
        m_cMaster.UpdateState();
        // This must stop the test on a mismatch, because the checks below index the first report.
        ASSERT_EQ(object->m_lOverflows.size(), c.reports) << c.cost;
        if (c.reports != 0) {
            EXPECT_EQ(object->m_lOverflows[0].code, 163);
            EXPECT_EQ(object->m_lOverflows[0].count, int(c.cost));
            EXPECT_EQ(object->m_lOverflows[0].limit, 75000);
        }
        m_cMaster.RemoveObject(object);
        Forget(object->m_idSelf);
    }
}

// The pass advances before it updates, so a new list starts at position 1 and 400 comes last.
// Frame one ends at 407, and frame two goes on with 408, 409, wraps to 400 and ends at 404 after
// seven updates.
TEST_F(AIPass, RoundRobinResumesWhereItStopped) {
    Fill(4, 10, 1000);  // seven updates fit in a frame
    m_cMaster.UpdateState();
    m_cMaster.UpdateState();
    std::vector<std::string> expected = {"u401", "u402", "u403", "u404", "u405", "u406", "u407",
                                         "u408", "u409", "u400", "u401", "u402", "u403", "u404"};
    EXPECT_EQ(Updates(), expected);
}

TEST_F(AIPass, StaleIdEndsItsLevelOnceAndIsRemoved) {
    Fill(4, 3, 0);  // 400, 401, 402
    Forget(401);    // destroyed without leaving its list
    // The pass steps from position 0 to 1 and finds 401 missing. It removes that id and ends the
    // level at once, so neither 400 nor 402 gets an update in this frame.
    m_cMaster.UpdateState();
    EXPECT_TRUE(Updates().empty());
    EXPECT_EQ(m_cMaster.m_lAIObjects[4].m_aoGameObjects.m_nCount, 2);
    m_cMaster.UpdateState();
    // The list is now 400, 402. The round robin resumes at the gap, which 402 has filled, and then
    // wraps to 400.
    EXPECT_EQ(Updates(), (std::vector<std::string>{"u402", "u400"}));

    Fill(3, 2, 0);
    Forget(300);
    Forget(301);
    // A level ends at its first stale id, so clearing two of them takes two frames.
    m_cMaster.UpdateState();
    m_cMaster.UpdateState();
    EXPECT_EQ(m_cMaster.m_lAIObjects[3].m_aoGameObjects.m_nCount, 0);
}

TEST_F(AIPass, LevelChanges) {
    std::vector<FakeObject*> objects = Fill(2, 3, 0);
    // Setting the level an object already has succeeds without moving it. Removing and adding it
    // again would put it at the end of the list, which the check of index 0 would show.
    EXPECT_EQ(m_cMaster.SetAILevel(objects[0], 2), 1);
    EXPECT_EQ(m_cMaster.m_lAIObjects[2].m_aoGameObjects[0], objects[0]->m_idSelf);
    EXPECT_EQ(m_cMaster.SetAILevel(objects[0], 4), 1);
    EXPECT_EQ(m_cMaster.m_lAIObjects[2].m_aoGameObjects.m_nCount, 2);
    EXPECT_EQ(m_cMaster.m_lAIObjects[4].m_aoGameObjects.m_nCount, 1);
    EXPECT_EQ(objects[0]->m_nAILevel, 4);
    // Levels run from 0 to 4, so 5 is refused with 0.
    EXPECT_EQ(m_cMaster.SetAILevel(objects[1], 5), 0);
    EXPECT_EQ(m_cMaster.AddObject(nullptr, 1), 0);
    EXPECT_EQ(m_cMaster.RemoveObject(objects[2]), 1);
    // Level -1 marks an object that is in no list, and a second removal then returns 0.
    EXPECT_EQ(objects[2]->m_nAILevel, -1);
    EXPECT_EQ(m_cMaster.RemoveObject(objects[2]), 0);
}

// A visible creature walks if its first queued action is one of the walking kinds or if its
// movement state is a walking one. A walk result of 2 ends the movement and sets the state back to
// 1. Action 70 still qualifies after that, so the creature walks twice. State 5 with an empty
// queue no longer qualifies, so it walks once.
TEST_F(AIPass, QuickWalk) {
    const struct {
        const char* name;
        int visible;
        uint16_t firstAction;  // 0: empty queue
        int movementState;
        int walkResult;
        int walks;
        int stateAfter;
    } cases[] = {
        {"move to point", 1, 1, 1, 1, 2, 1},           {"party follow", 1, 61, 2, 1, 2, 2},
        {"follow owner completes", 1, 70, 2, 2, 2, 1}, {"walking state 5 completes", 1, 0, 5, 2, 1, 1},
        {"other action, standing", 1, 2, 1, 2, 0, 1},  {"not visible", 0, 1, 4, 2, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCreature* creature = Make<FakeCreature>(uint64_t(50));
        creature->m_bVisibleToPlayer = c.visible;
        creature->m_nMovementState = c.movementState;
        creature->m_nWalkResult = c.walkResult;
        if (c.firstAction != 0) {
            creature->m_lQueuedActions.AddTail(new CQVSObjectActionNode(c.firstAction));
        }
        m_cMaster.AddObject(creature, 1);
        m_cMaster.UpdateState();
        // The pass walks before the update and again before finding the
        // round robin back at the creature.
        EXPECT_EQ(creature->m_nWalks, c.walks);
        EXPECT_EQ(creature->m_nMovementState, c.stateAfter);
        m_cMaster.RemoveObject(creature);
        Forget(50);
    }
}

TEST_F(AIPass, EventPostedDuringAnUpdateEndsTheLevelAndComesFirstInTheNext) {
    std::vector<FakeObject*> high = Fill(4, 3, 10);
    Fill(3, 1, 10);
    // A delay of zero days and zero ms makes the event due at once. Object 400 is the caller, 300
    // the target and 7 the kind.
    high[0]->m_fnOnUpdate = [this] { m_cMaster.AddEventDeltaTime(0, 0, 400, 300, 7, nullptr); };
    // Round robin starts after position 0: 401, 402, then 400 posts.
    m_cMaster.UpdateState();
    std::vector<std::string> expected = {"u401", "u402", "u400", "e300:7", "u300"};
    // The whole log is compared, not just Updates(), because the point is that the event reaches
    // 300 before that object's own update.
    EXPECT_EQ(m_lLog, expected);
}

TEST_F(AIPass, EventsReachTheirTargetsKind) {
    Make<FakeObject>(uint64_t(1), uint64_t(0));
    Make<FakePlainObject>(uint8_t(4), uint64_t(2));
    Make<FakePlainObject>(uint8_t(3), uint64_t(3));
    Make<FakePlainObject>(uint8_t(2), uint64_t(4));
    for (uint64_t target : {1, 2, 3, 4, 99}) {
        // Each event gets its own data object, since the queue takes ownership and frees it
        // whether or not the target exists. One shared object would be freed several times.
        m_cMaster.AddEventDeltaTime(0, 0, 0, target, 17, new CServerAIBodyBagInfo);
    }
    m_cMaster.UpdateState();
    // Targets of other kinds and missing ones get nothing; their data is freed.
    EXPECT_EQ(m_lLog, (std::vector<std::string>{"e1:17", "area:17", "module:17"}));
}

// The three low bits stand for animation, position and orientation. They are cleared only once
// they have been pushed, so an object that is hidden or has no twin keeps them for a later frame.
TEST_F(AIPass, DirtyBitsReachVisibleTwinsOnly) {
    const struct {
        const char* name;
        int visible;
        bool twin;
        std::vector<std::string> pushes;
        uint32_t bitsAfter;
    } cases[] = {
        {"visible with twin", 1, true, {"anim 7 10005", "pos 7 3", "orient 7"}, 0},
        {"not visible", 0, true, {}, 7},
        {"visible without twin", 1, false, {}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeObject* object = Fill(0, 1, 0)[0];
        // The twin's id 7 is the first number in each expected push. It is unrelated to the flag
        // value 7 set below.
        PlainTwin twin(9, 7);
        object->m_bVisibleToPlayer = c.visible;
        if (c.twin) {
            object->AttachmentFromClientObject(&twin);
        }
        object->m_nAnimation = 10005;
        object->m_vPosition = Vector(3, 0, 0);
        object->m_nDirtyFlags = 7;
        m_cMaster.UpdateState();
        EXPECT_EQ(m_lPushes, c.pushes);
        EXPECT_EQ(object->m_nDirtyFlags, c.bitsAfter);
        m_cMaster.RemoveObject(object);
        // The object goes before the twin, a local of this loop pass, is destroyed, so it cannot
        // be left holding a dangling pointer.
        Forget(object->m_idSelf);
        m_lPushes.clear();
    }
}

}  // namespace
}  // namespace aitest
