// Animation timing, long loops, and giving an item from afar.
#include <cstring>

#include "DoorsWorld.h"

namespace doortest {
namespace {

class ActionHandlers : public DoorsWorld {
protected:
    // Queues action 6 with six parameters. The type codes tell how each slot is read: 1 for an
    // integer, 2 for a float.
    void QueueAnimation(CQVSObject& object, int32_t animation, float speed, float duration) {
        int32_t values[4];
        std::memcpy(&values[0], &animation, 4);
        // Copies the bits instead of converting, so that a speed of 0.5 reaches the float slot as
        // 0.5; a conversion to an integer would make it 0.
        std::memcpy(&values[1], &speed, 4);
        std::memcpy(&values[2], &duration, 4);
        values[3] = 1;
        const uint32_t types[6] = {1, 2, 2, 1, 1, 1};
        int32_t zero = 0;
        void* pointers[6] = {&values[0], &values[1], &values[2], &values[3], &zero, &zero};
        object.AddAction(6, 0xFFFF, types, pointers, 6);
    }
};

struct AnimationCase {
    float speed;
    float duration;
    int fireAndForget;
    uint32_t expectedMs;
};

// Checks both sides of the end. For 1500 ms from a start at 1000, the action still runs at 2499
// and is complete at 2500.
TEST_F(ActionHandlers, PlayAnimationRunsForTheScaledLength) {
    const AnimationCase cases[] = {
        {2.0f, 0.0f, 0, 1500},   // the twin's 3000 ms at double speed
        {2.0f, 5.0f, 0, 5000},   // a duration replaces the length
        {2.0f, 5.0f, 1, 1500},   // unless the animation is fire-and-forget
        {-2.0f, 0.0f, 0, 1500},  // the speed's absolute value
    };
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.duration << " " << c.fireAndForget);
        g_fakes.animationLength = 3000;
        g_fakes.fireAndForget = c.fireAndForget;
        Creature creature;
        QueueAnimation(creature, 10100, c.speed, c.duration);
        // The previous case left the clock at its own end time, so it goes back before the first
        // run. The length counts from that run, not from the moment of queueing.
        SetTime(1000);
        EXPECT_EQ(RunHead(creature), kInProgress);
        EXPECT_EQ(creature.m_nAnimation, 10100);
        SetTime(1000 + c.expectedMs - 1);
        EXPECT_EQ(RunHead(creature), kInProgress);
        SetTime(1000 + c.expectedMs);
        EXPECT_EQ(RunHead(creature), kComplete);
        // The handler asks for combat ready, which a creature out of combat
        // plays as ready.
        EXPECT_EQ(creature.m_nAnimation, 10000);
    }
}

// The first run drops the second and third nodes, which repeat the head's animation and speed, so
// the same loop does not play for 90 seconds in a row. Four queued nodes become two.
TEST_F(ActionHandlers, LongLoopsOfOneAnimationCollapse) {
    Creature creature;
    QueueAnimation(creature, 10100, 1.0f, 30.0f);
    QueueAnimation(creature, 10100, 1.0f, 30.0f);
    QueueAnimation(creature, 10100, 1.0f, 30.0f);
    QueueAnimation(creature, 10100, 0.5f, 30.0f);
    EXPECT_EQ(RunHead(creature), kInProgress);
    // The running node and the one of another speed are left.
    EXPECT_EQ(QueuedTypes(creature), (std::vector<uint32_t>{6, 6}));
}

// The action starts at 1000 and its duration of 1.5 s ends it at 2500. The sound is absent on the
// first run and comes at 1250, while the animation is still playing.
TEST_F(ActionHandlers, WorkAnimationPlaysItsSoundAfterTheDelay) {
    Creature creature;
    QueueAnimation(creature, 10128, 1.0f, 1.5f);
    RunHead(creature);
    EXPECT_TRUE(g_fakes.sounds.empty());
    SetTime(1250);
    RunHead(creature);
    EXPECT_EQ(g_fakes.sounds, (std::vector<std::string>{"gui_lockpick"}));
}

// The give action cannot finish out of range, so it completes by queueing a walk followed by a
// fresh give action. The first kComplete therefore does not mean that the item has changed hands.
TEST_F(ActionHandlers, GiveItemFromAfarWalksFirstThenHandsOver) {
    Creature giver;
    Creature recipient;
    recipient.m_vPosition = Vector(8.0f, 0.0f, 0.0f);
    const uint64_t item = 0x100;
    g_fakes.stacks[item] = 1;
    g_fakes.possessors[item] = giver.m_idSelf;
    g_fakes.inUseRange = 0;
    ASSERT_EQ(CQVSObjectActionHandlers::AddGiveItemActions(&giver, item, recipient.m_idSelf, -1, 0), 1);
    EXPECT_EQ(RunHead(giver), kComplete);
    // Move, check radius, face, give: they run in the reverse of how they were put.
    ASSERT_EQ(QueuedTypes(giver), (std::vector<uint32_t>{1, 17, 49, 34}));
    // The group number is taken from the head and compared with the rest, so the test needs only
    // that the four agree, not which number they got.
    uint16_t group = giver.m_lQueuedActions.GetAtPos(giver.m_lQueuedActions.GetHeadPos())->m_nGroupActionId;
    for (CQelLinkedListNode* pos = giver.m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        EXPECT_EQ(giver.m_lQueuedActions.GetAtPos(pos)->m_nGroupActionId, group);
    }
    // The fake move does not bring the giver closer, so the range answer is switched by hand.
    // Otherwise the second give action would find itself out of range again.
    g_fakes.inUseRange = 1;
    // The clock stands still in this loop, so it ends only if each remaining action finishes
    // without waiting for time to pass.
    while (giver.m_lQueuedActions.Count() > 0) {
        RunHead(giver);
    }
    EXPECT_EQ(g_fakes.possessors[item], recipient.m_idSelf);
}

// An item handed over or taken from a holder more than 5 m away is run
// to; a nearer one is walked to.
TEST_F(ActionHandlers, AGiveOrTakeFartherThanFiveMetresRunsANearerOneWalks) {
    struct Case {
        const char* what;
        bool give;
        float away;
        int run;
    } cases[] = {{"give from 4.9 m", true, 4.9f, 0},
                 {"give from 5.1 m", true, 5.1f, 1},
                 {"take from 4.9 m", false, 4.9f, 0},
                 {"take from 5.1 m", false, 5.1f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fakes are reset per test and not per case, so the flags of the previous case have to
        // go before a single one is expected.
        g_fakes.moveRuns.clear();
        Creature mover;
        Creature other;
        // The other stands on its use point (8, 0).
        other.m_vPosition = Vector(8.0f, 0.0f, 0.0f);
        // Puts the mover at the wanted distance from the use point: 4.9 gives x = 3.1 and 5.1
        // gives x = 2.9, just either side of the 5 m limit.
        mover.m_vPosition = Vector(8.0f - c.away, 0.0f, 0.0f);
        const uint64_t item = 0x100;
        g_fakes.stacks[item] = 1;
        g_fakes.possessors[item] = c.give ? mover.m_idSelf : other.m_idSelf;
        g_fakes.inUseRange = 0;
        // Giving queues the move only when its action runs and finds the holder out of range, so
        // it needs one RunHead. Taking queues the move directly in AddTakeItemActions.
        if (c.give) {
            ASSERT_EQ(CQVSObjectActionHandlers::AddGiveItemActions(&mover, item, other.m_idSelf, -1, 0), 1);
            RunHead(mover);
        } else {
            ASSERT_EQ(CQVSObjectActionHandlers::AddTakeItemActions(&mover, item, other.m_idSelf, 0), 1);
        }
        EXPECT_EQ(g_fakes.moveRuns, std::vector<int>{c.run});
    }
}

// Half a second from 1000 ends at 1500, and that millisecond already counts as finished; 1499 does
// not.
TEST_F(ActionHandlers, WaitEndsOnTheFirstUpdateAfterItsTime) {
    Creature creature;
    const uint32_t types[1] = {2};
    float seconds = 0.5f;
    void* values[1] = {&seconds};
    creature.AddAction(30, 0xFFFF, types, values, 1);
    // RunHead does not stamp a start time on the object, so the test does it. The day has to match
    // the day 10 that SetTime uses.
    creature.m_nActionStartDay = 10;
    creature.m_nActionStartTime = 1000;
    SetTime(1499);
    EXPECT_EQ(RunHead(creature), kInProgress);
    SetTime(1500);
    EXPECT_EQ(RunHead(creature), kComplete);
}

// Runs one conversation action against each condition that can stop or delay it. A dead speaker or
// a missing partner fails, a missing player creature keeps the action waiting, and distance puts a
// move before a repeated action 24. Only the close case posts the event.
TEST_F(ActionHandlers, StartingAConversation) {
    const struct {
        const char* name;
        bool speakerDead;
        bool partnerExists;
        int hasPlayer;
        float distance;
        int result;
        std::vector<uint32_t> queued;
        bool posted;
        int dialogState;
    } cases[] = {
        {"dead speaker", true, true, 1, 2.0f, kFailed, {}, false, 0},
        {"missing partner", false, false, 1, 2.0f, kFailed, {}, false, 0},
        {"no player creature yet", false, true, 0, 2.0f, kInProgress, {24}, false, 5},
        {"far away", false, true, 1, 20.0f, kComplete, {1, 24}, false, 1},
        {"close by", false, true, 1, 2.0f, kComplete, {}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a value that no outcome writes, so a 5 at the end shows that the state was
        // left alone. The failing cases turn it to 0, and those that go ahead turn it to 1.
        g_fakes.dialogState = 5;
        g_fakes.hasPlayer = c.hasPlayer;
        Creature speaker;
        Creature partner;
        partner.m_vPosition = Vector(c.distance, 0.0f, 0.0f);
        if (c.speakerDead) {
            speaker.m_nCurrentHitPoints = 0;
        }
        // Code 3 marks an object id and 4 a string. The last slot is invalid for an ordinary
        // start; a conversation handed over from another character carries that character's id
        // there.
        const uint32_t types[6] = {3, 4, 1, 1, 1, 3};
        // Object ids are 64 bits wide but travel in a 32-bit parameter, so they are narrowed here,
        // as is the invalid id below.
        int32_t partnerId = static_cast<int32_t>(c.partnerExists ? partner.m_idSelf : 0x7F0000FF);
        CQelString resource("smith_talk");
        int32_t privateFlag = 1;
        int32_t zero = 0;
        int32_t none = static_cast<int32_t>(CGameObject::INVALID_OBJECT_ID);
        void* values[6] = {&partnerId, &resource, &privateFlag, &zero, &zero, &none};
        speaker.AddAction(24, 0xFFFF, types, values, 6);
        EXPECT_EQ(RunHead(speaker), c.result);
        EXPECT_EQ(QueuedTypes(speaker), c.queued);
        // Taking the events also empties the queue, so each case counts only its own.
        std::vector<Posted> events = TakeEvents();
        ASSERT_EQ(events.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            EXPECT_EQ(events[0].scriptType, 7);
            EXPECT_EQ(events[0].target, partner.m_idSelf);
            EXPECT_EQ(events[0].ints, (std::vector<int32_t>{-1, -1, 1, 0}));
        }
        EXPECT_EQ(g_fakes.dialogState, c.dialogState);
    }
}

// Follows the handover in two runs. The leader's action fails after calling PrepareHandover and
// queueing a copy on the controlled character. Running that copy swaps the two and posts the event
// with the controlled character as caller.
TEST_F(ActionHandlers, ConversationGoesToTheControlledCharacter) {
    // Lambdas without captures can reach these only because they are static. They outlive the
    // test, so the log is cleared first.
    static CQVSObject* s_controlled = nullptr;
    static std::vector<std::string> s_log;
    s_log.clear();
    // SetCalls replaces the whole set, so the test starts from the installed fakes and changes
    // only the calls it needs.
    CQVSObjectActionHandlers::Calls calls = CQVSObjectActionHandlers::GetCalls();
    calls.IsClientPartyMember = [](CQVSObject*) { return 1; };
    calls.GetControlledCharacter = [] { return s_controlled; };
    calls.PrepareHandover = [](CQVSObject*) { s_log.push_back("prepare"); };
    calls.SwapWithLeader = [](CQVSObject*, CQVSObject*, CQVSObject*) { s_log.push_back("swap"); };
    CQVSObjectActionHandlers::SetCalls(calls);
    Creature leader;
    Creature controlled;
    s_controlled = &controlled;
    CQVSDoor partner;
    partner.m_bPlotObject = 1;
    partner.m_cConversation = CResRef("door_talk");
    const uint32_t types[6] = {3, 4, 1, 1, 1, 3};
    int32_t partnerId = static_cast<int32_t>(partner.m_idSelf);
    CQelString resource("door_talk");
    int32_t zero = 0;
    int32_t none = static_cast<int32_t>(CGameObject::INVALID_OBJECT_ID);
    void* values[6] = {&partnerId, &resource, &zero, &zero, &zero, &none};
    leader.AddAction(24, 0xFFFF, types, values, 6);
    EXPECT_EQ(RunHead(leader), kFailed);
    EXPECT_EQ(s_log, std::vector<std::string>{"prepare"});
    ASSERT_EQ(QueuedTypes(controlled), std::vector<uint32_t>{24});
    CQVSObjectActionNode* handed =
        controlled.m_lQueuedActions.GetAtPos(controlled.m_lQueuedActions.GetHeadPos());
    // The sixth parameter now names the leader, which tells the second run who handed the
    // conversation over.
    EXPECT_EQ(static_cast<uint32_t>(handed->GetInteger(5)), leader.m_idSelf);
    EXPECT_STREQ(handed->GetString(1), "door_talk");

    EXPECT_EQ(RunHead(controlled), kComplete);
    // The swap appears only now; after the first run the log held just the preparation.
    EXPECT_EQ(s_log, (std::vector<std::string>{"prepare", "swap"}));
    std::vector<Posted> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].scriptType, 7);
    EXPECT_EQ(events[0].caller, controlled.m_idSelf);
}

// Item 1 in slot 0x10 and item 3 in slot 0x40000 trade places. Both come off before either goes
// on, and the log shows the slots in decimal: 16 and 262144.
TEST_F(ActionHandlers, SwitchingWeaponsSwapsTheSets) {
    static std::vector<std::string> s_log;
    s_log.clear();
    CQVSObjectActionHandlers::Calls calls = CQVSObjectActionHandlers::GetCalls();
    // Answers the same before and after an item is unequipped, so the result of the swap can be
    // read only from the log.
    calls.GetItemInSlot = [](CQVSObject*, uint32_t slot) -> uint64_t {
        switch (slot) {
            case 0x10:
                return 1;  // main hand
            case 0x40000:
                return 3;  // alternate main hand
            default:
                return CGameObject::INVALID_OBJECT_ID;
        }
    };
    calls.UnequipItem = [](CQVSObject*, uint64_t item, int instant) {
        s_log.push_back("off:" + std::to_string(item) + (instant ? "!" : ""));
    };
    calls.EquipItem = [](CQVSObject*, uint64_t item, uint32_t slot) {
        s_log.push_back("on:" + std::to_string(item) + "@" + std::to_string(slot));
    };
    CQVSObjectActionHandlers::SetCalls(calls);
    Creature creature;
    ASSERT_EQ(CQVSObjectActionHandlers::AddSwitchWeaponsAction(&creature, 1), 1);
    EXPECT_EQ(QueuedTypes(creature), std::vector<uint32_t>{71});
    // Calls the handler directly, because RunHead has no entry for type 71 and would report it
    // complete without running anything. The node's deletion then falls to the test.
    CQVSObjectActionNode* node = creature.m_lQueuedActions.RemoveHead();
    EXPECT_EQ(CQVSObjectActionHandlers::AIActionSwitchWeapons(&creature, node), kComplete);
    delete node;
    EXPECT_EQ(s_log, (std::vector<std::string>{"off:3!", "off:1!", "on:3@16", "on:1@262144"}));
}

// The rows follow the order in which the rules apply: an override wins, a missing faction manager
// gives 50, an object regards itself with 100, and otherwise the NPC standing counts, clamped to 0
// through 100. So -5 becomes 0 and 120 becomes 100. The AI state is 1 for friendly, 2 for hostile
// and 0 for neutral.
TEST_F(ActionHandlers, ReputationAndAIState) {
    const struct {
        const char* name;
        int32_t override;
        int factionManager;
        bool towardItself;
        int npcReputation;
        int expected;
        int aiState;
    } cases[] = {
        {"override", 30, 1, false, 95, 30, 0},        {"no faction manager", -1, 0, false, 95, 50, 0},
        {"itself", -1, 1, true, 0, 100, 1},           {"friendly", -1, 1, false, 95, 95, 1},
        {"hostile, clamped", -1, 1, false, -5, 0, 2}, {"above 100", -1, 1, false, 120, 100, 1},
        {"neutral", -1, 1, false, 50, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQVSObjectActionHandlers::s_nOverrideReputation = c.override;
        g_fakes.factionManager = c.factionManager;
        g_fakes.npcReputation = c.npcReputation;
        CQVSDoor door;
        CQVSDoor other;
        uint64_t toward = c.towardItself ? door.m_idSelf : other.m_idSelf;
        EXPECT_EQ(CQVSObjectActionHandlers::GetReputation(&door, toward, 0), c.expected);
        // Asks in the opposite direction, from the other door toward this one. The same standing
        // applies because the fake ignores which factions it is given.
        EXPECT_EQ(
            CQVSObjectActionHandlers::GetAIStateReputation(c.towardItself ? &door : &other, door.m_idSelf),
            c.towardItself ? 1 : c.aiState);
    }
}

}  // namespace
}  // namespace doortest
