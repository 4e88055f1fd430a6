/*
 * Tests the client updater's pass over its list of twins, and the time step it hands to the
 * module. Each twin writes its name to a shared log when updated, so the log returned by Frame
 * shows who had a turn and in what order. The tests add, remove and destroy twins between passes
 * and during one, then check the log, the list's cursor and count, and each twin's list node.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CQVCModule.h"
#include "CWorldTimer.h"
#include "TwinWorld.h"

namespace twintest {
namespace {

class ClientUpdater : public ::testing::Test {
protected:
    CClientAIMaster& Master() { return *m_world.m_cApp.m_pClientAIMaster; }
    CGameObjectArray& Table() { return *m_world.m_cApp.m_pGameObjectArray; }

    // A registered twin whose update writes its name to the log.
    TestTwin* Twin(const std::string& name) {
        // The twin is entered in the table first, which gives it its id; the updater finds its
        // twins by id. The counter is raised before use, so the first twin gets 101.
        TestTwin* twin = new TestTwin(CGameObject::OBJECT_TYPE_PLACEABLE);
        m_world.Enter(twin, ++m_nextId);
        // The name is captured by value because the function runs long after this call has
        // returned.
        twin->m_fnUpdate = [this, name](TestTwin*) { m_log.push_back(name); };
        EXPECT_EQ(Master().AddObject(twin), 1);
        return twin;
    }
    // Takes the twin out of the table and destroys it.
    void Destroy(CQVCObject* twin) {
        CGameObject* out = nullptr;
        // This only takes the twin out of the table, and it stays on the updater's list; deleting
        // the twin is what unlists it.
        Table().Delete(twin->m_idSelf, out);
        delete twin;
    }
    std::vector<std::string> Frame() {
        // Clearing first limits the result to the names logged in this one pass.
        m_log.clear();
        Master().UpdateState();
        return m_log;
    }

    TwinWorld m_world;
    uint64_t m_nextId = 100;
    std::vector<std::string> m_log;
};

using Log = std::vector<std::string>;

TEST_F(ClientUpdater, EachFrameUpdatesEveryTwinOnceFromARotatingStart) {
    TestTwin* a = Twin("a");
    Twin("b");
    Twin("c");
    EXPECT_EQ(Master().AddObject(a), 0) << "listed already";
    EXPECT_EQ(Master().m_cList.m_nCount, 3);
    // The expected orders fit a pass that moves the cursor on once, then updates and moves on for
    // each listed twin. From a it runs b, c, a and stops at b, so the next pass starts at c.
    EXPECT_EQ(Frame(), (Log{"b", "c", "a"}));
    EXPECT_EQ(Frame(), (Log{"c", "a", "b"}));
    EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
}

TEST_F(ClientUpdater, RemovingTheCursorObjectMovesTheCursor) {
    TestTwin* a = Twin("a");
    TestTwin* b = Twin("b");
    TestTwin* c = Twin("c");
    EXPECT_EQ(Master().m_cList.m_pCursor, a->m_pClientListNode);
    // The two results run opposite ways: AddObject gives 1 for success, while RemoveObject gives 0
    // for success and 1 for a twin not listed.
    EXPECT_EQ(Master().RemoveObject(a), 0);
    EXPECT_EQ(Master().m_cList.m_pCursor, b->m_pClientListNode);
    EXPECT_EQ(a->m_pClientListNode, nullptr);
    EXPECT_EQ(Master().RemoveObject(a), 1) << "not listed";
    // The tail under the cursor passes it to the head.
    Frame();
    // With b and c left and the cursor on b, the pass ran c, b and stopped on c, the tail.
    EXPECT_EQ(Master().m_cList.m_pCursor, c->m_pClientListNode);
    EXPECT_EQ(Master().RemoveObject(c), 0);
    EXPECT_EQ(Master().m_cList.m_pCursor, b->m_pClientListNode);
    EXPECT_EQ(Master().RemoveObject(b), 0);
    EXPECT_EQ(Master().m_cList.m_pCursor, nullptr);
    EXPECT_EQ(Master().m_cList.m_nCount, 0);
    EXPECT_EQ(Frame(), Log{});
}

TEST_F(ClientUpdater, StaleIdUsesItsTurn) {
    Twin("a");
    TestTwin* b = Twin("b");
    Twin("c");
    CGameObject* out = nullptr;
    Table().Delete(b->m_idSelf, out);  // gone from the table, still listed
    // Three turns are spent in both passes: b's empty one comes first here and last in the next,
    // so the logs are equal.
    EXPECT_EQ(Frame(), (Log{"c", "a"}));
    EXPECT_EQ(Frame(), (Log{"c", "a"}));
    delete b;
}

TEST_F(ClientUpdater, TwinsDestroyingThemselvesOrOthersDuringThePass) {
    TestTwin* a = Twin("a");
    TestTwin* b = Twin("b");
    TestTwin* c = Twin("c");
    TestTwin* d = Twin("d");
    // b destroys itself; c destroys d, which has not had its turn yet.
    b->m_fnUpdate = [this](TestTwin* self) {
        // Logging comes first and Destroy last, because destroying the twin also destroys this
        // function and its captured pointer.
        m_log.push_back("b");
        Destroy(self);
    };
    c->m_fnUpdate = [this, d](TestTwin*) {
        m_log.push_back("c");
        Destroy(d);
    };
    const Log first = Frame();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], "b");
    EXPECT_EQ(Master().m_cList.m_nCount, 2);
    // The old function would destroy d a second time in the next pass, so it is replaced before
    // that.
    c->m_fnUpdate = [this](TestTwin*) { m_log.push_back("c"); };
    Log next = Frame();
    // Sorted because only who had a turn matters here, not the order.
    std::sort(next.begin(), next.end());
    EXPECT_EQ(next, (Log{"a", "c"}));
    EXPECT_NE(a->m_pClientListNode, nullptr);
}

TEST_F(ClientUpdater, PassMakesExactlyTheStepsCountedAtItsStart) {
    TestTwin* a = Twin("a");
    Twin("b");
    // a registers a fourth twin during the pass: it waits for the next one.
    a->m_fnUpdate = [this](TestTwin*) {
        m_log.push_back("a");
        // The count is 2 only until the new twin is listed, so later passes do not add another.
        if (Master().m_cList.m_nCount == 2) {
            Twin("new");
        }
    };
    EXPECT_EQ(Frame(), (Log{"b", "a"}));
    // The cursor ended on b, the twin after a at the moment a finished.
    EXPECT_EQ(Frame(), (Log{"new", "a", "b"}));
}

// A module recording the steps its updates are given.
class StepModule : public CQVCModule {
public:
    // The base update is not called, so the module does nothing but record.
    void Update(float seconds) override { m_vSteps.push_back(seconds); }
    std::vector<float> m_vSteps;
};

TEST_F(ClientUpdater, TheModuleUpdatesWithThePauseTimersStepInSeconds) {
    StepModule module;
    CQVCModule* savedModule = m_world.m_cApp.m_pModule;
    CWorldTimer* savedPause = m_world.m_cApp.m_pPauseTimer;
    CWorldTimer pause;
    m_world.m_cApp.m_pModule = &module;
    m_world.m_cApp.m_pPauseTimer = &pause;
    const struct {
        uint64_t us;
        float seconds;
    } cases[] = {{250000, 0.25f}, {33000, 0.033f}, {0, 0.0f}};
    for (const auto& c : cases) {
        pause.m_nPrevSnapshotTime = 1000000;
        // Only the difference between the two snapshots counts, in microseconds: 1250000 less
        // 1000000 is 250000, or 0.25 seconds.
        pause.m_nSnapshotTime = 1000000 + c.us;
        Frame();
        ASSERT_FALSE(module.m_vSteps.empty());
        EXPECT_FLOAT_EQ(module.m_vSteps.back(), c.seconds) << c.us;
    }
    // Both locals die with this function, so the app gets its own module and timer back before the
    // world is torn down.
    m_world.m_cApp.m_pModule = savedModule;
    m_world.m_cApp.m_pPauseTimer = savedPause;
}

TEST_F(ClientUpdater, DestroyingTheUpdaterLeavesTheTwinsUnlisted) {
    TestTwin* a = Twin("a");
    TestTwin* b = Twin("b");
    delete m_world.m_cApp.m_pClientAIMaster;
    // Cleared so that the services' shutdown does not meet the deleted updater.
    m_world.m_cApp.m_pClientAIMaster = nullptr;
    EXPECT_EQ(a->m_pClientListNode, nullptr);
    EXPECT_EQ(b->m_pClientListNode, nullptr);
}

}  // namespace
}  // namespace twintest
