// A click on a transition door, and the delayed click that moves the party.
#include "DoorsWorld.h"

namespace doortest {
namespace {

// Holds one door linked to a waypoint in another module, which the tests click through script
// event 30. The base SetUp must run before the door is made, and the door is deleted before the
// base tears the world down.
class Transitions : public DoorsWorld {
protected:
    void SetUp() override {
        DoorsWorld::SetUp();
        m_pDoor = new CQVSDoor;
        m_pDoor->SetArea(MakeArea());
        m_pDoor->m_nLinkedToFlags = 1;
        m_pDoor->m_sLinkedTo = "wp_arrive";
        m_pDoor->m_sLinkedToModule = "harbour";
    }
    void TearDown() override {
        delete m_pDoor;
        DoorsWorld::TearDown();
    }
    // Sends the click at time 1000 with the transition id as its first integer. An id of 0 is a
    // player's fresh click; another value marks the delayed click that an earlier one posted.
    void Click(uint64_t clicker, int32_t id) {
        m_pDoor->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, clicker,
                              CQVSDoor::MakeScriptEvent(30, clicker, &id, 1), 10, 1000);
    }
    CQVSDoor* m_pDoor = nullptr;
};

// The fresh click does not move anyone. It starts the fade, marks transition 7 as pending and
// posts a second click 500 later, at 1500, carrying that id and the clicker so that the later
// event can be matched.
TEST_F(Transitions, FirstClickFadesUnpausesAndPostsTheMoveLater) {
    Creature clicker;
    Click(clicker.m_idSelf, 0);
    EXPECT_EQ(g_fakes.gui, (std::vector<std::string>{"fade", "pause:2:0"}));
    EXPECT_EQ(g_fakes.transitionPending, 1);
    EXPECT_EQ(g_fakes.transitionId, 7u);
    std::vector<Posted> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].scriptType, 30);
    EXPECT_EQ(events[0].target, m_pDoor->m_idSelf);
    EXPECT_EQ(events[0].time, 1500u);
    EXPECT_EQ(events[0].object0, clicker.m_idSelf);
    EXPECT_EQ(events[0].ints, std::vector<int32_t>{7});
}

struct SecondClick {
    const char* name;
    int32_t id;
    int16_t hitPoints;
    std::vector<std::string> gui;
    int pendingAfter;
};

// Id 6 no longer matches the pending 7, so that click is dropped and the pending transition stays.
// A clicker with 0 hit points uses the transition up, but the fade is stopped and nobody moves.
TEST_F(Transitions, DelayedClickMovesOnlyForTheCurrentIdAndALivingClicker) {
    const SecondClick cases[] = {
        {"matching id", 7, 10, {"move:harbour:wp_arrive"}, 0},
        {"stale id", 6, 10, {}, 1},
        {"dead clicker", 7, 0, {"stopfade"}, 0},
    };
    for (const SecondClick& c : cases) {
        SCOPED_TRACE(c.name);
        g_fakes.gui.clear();
        g_fakes.transitionPending = 1;
        g_fakes.transitionId = 7;
        Creature clicker;
        clicker.m_nCurrentHitPoints = c.hitPoints;
        Click(clicker.m_idSelf, c.id);
        EXPECT_EQ(g_fakes.gui, c.gui);
        EXPECT_EQ(g_fakes.transitionPending, c.pendingAfter);
        EXPECT_TRUE(TakeEvents().empty());
    }
}

TEST_F(Transitions, UnhealthyPartyRunsTheFailureScriptAndDialogCancels) {
    Creature clicker;
    g_fakes.partyHealthy = 0;
    Click(clicker.m_idSelf, 0);
    EXPECT_EQ(g_fakes.scripts, std::vector<std::string>{"k_trg_transfail"});
    EXPECT_EQ(g_fakes.transitionPending, 0);

    // The pending mark is set by hand, so the 0 below has to come from the dialogue branch. The
    // interface list is not cleared between the two clicks, so its being empty covers both.
    g_fakes.transitionPending = 1;
    g_fakes.dialogState = 1;
    Click(clicker.m_idSelf, 7);
    EXPECT_EQ(g_fakes.transitionPending, 0);
    EXPECT_TRUE(g_fakes.gui.empty());
}

}  // namespace
}  // namespace doortest
