// Opening, unlocking and cutting through doors as actions.
#include "CQVSPlaceable.h"
#include "DoorsWorld.h"
#include "WinRuntimeExtras.h"

namespace doortest {
namespace {

// Queues actions by number on an actor, with the parameters packed as the action code expects
// them. The tests then run the head of the queue step by step.
class Unlocking : public DoorsWorld {
protected:
    void QueueUnlock(CQVSObject& actor, CQVSDoor& door, uint64_t tool) {
        // Type 3 marks an object id and type 1 a plain integer. The types and the values are
        // parallel arrays and must keep the same order. Ids pass through 32 bits, so a tool id
        // must fit in them.
        const uint32_t types[3] = {3, 3, 1};
        int32_t target = static_cast<int32_t>(door.m_idSelf);
        int32_t toolId = static_cast<int32_t>(tool);
        int32_t property = 0;
        void* values[3] = {&target, &toolId, &property};
        actor.AddAction(38, 0xFFFF, types, values, 3);
    }
    void QueueOnDoor(CQVSObject& actor, uint32_t type, CQVSDoor& door) {
        const uint32_t types[1] = {3};
        int32_t target = static_cast<int32_t>(door.m_idSelf);
        void* values[1] = {&target};
        actor.AddAction(type, 0xFFFF, types, values, 1);
    }
};

// One lock attempt. The result is the code reported in the skill data, which is finer than success
// or failure.
struct UnlockCase {
    const char* name;
    int inCombat;
    int rank;
    uint8_t storedDC;  // a fixed-DC lock at normal difficulty
    bool success;
    int result;
    int xp;  // 0: none
};

// Out of combat the attempt takes 20, in combat it rolls. The total must reach the DC: 20 + 50 =
// 70 opens a DC of 70, while 20 + 5 = 25 fails against 30. Failing by taking 20 reports 3 below a
// DC of 60 and 5 above it, and a failed roll reports 0.
TEST_F(Unlocking, RollSkillDataExperienceAndToolUse) {
    const UnlockCase cases[] = {
        {"take 20 against DC 0 counted as 1", 0, 0, 0, true, 1, 20},
        {"take 20 fails", 0, 5, 30, false, 3, 0},
        {"take 20 fails at 60 or more", 0, 0, 70, false, 5, 0},
        {"success at 60 or more reports 1", 0, 50, 70, true, 1, 40},
        {"rolled failure", 1, 0, 70, false, 0, 0},
        {"rolled success", 1, 100, 30, true, 1, 40},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists of skill data, experience and stacks would carry over between rows, so the
        // fakes are replaced as a whole.
        g_fakes = Fakes();
        g_fakes.inCombat = c.inCombat;
        g_fakes.skillRank = c.rank;
        // The rolled rows hold for whatever the die shows: 0 + 20 stays under 70, and 100 + 1
        // passes 30. The fixed seed keeps a run repeatable.
        srand_wincompatible(11);
        CQVSDoor door;
        door.m_bLocked = 1;
        door.m_nOpenLockDiff = 4;
        door.m_nOpenLockDC = c.storedDC;
        Creature actor;
        const uint64_t tool = 0x200;
        // A stack of 3 shows that an attempt uses up one tool, whether it succeeds or not: 2 must
        // be left in each row.
        g_fakes.stacks[tool] = 3;
        g_fakes.possessors[tool] = actor.m_idSelf;
        // Already beside the door and past the work animation.
        CQVSObjectActionHandlers::SetActorFlag(
            actor.m_idSelf,
            CQVSObjectActionHandlers::FLAG_APPROACHED | CQVSObjectActionHandlers::FLAG_UNLOCK_PHASE, 1);
        QueueUnlock(actor, door, tool);
        EXPECT_EQ(RunHead(actor), kComplete);

        ASSERT_EQ(g_fakes.skillData.size(), 1u);
        const int32_t* ints = g_fakes.skillData[0].m_nInts;
        EXPECT_EQ(ints[0], 329);
        // The fourth integer after the skill number tells a taken 20 (1) from a roll (0). The
        // exact roll is not checked, just its range.
        if (c.inCombat) {
            EXPECT_GE(ints[1], 1);
            EXPECT_LE(ints[1], 20);
            EXPECT_EQ(ints[4], 0);
        } else {
            EXPECT_EQ(ints[1], 20);
            EXPECT_EQ(ints[4], 1);
        }
        EXPECT_EQ(ints[2], c.rank);
        EXPECT_EQ(ints[3], c.storedDC == 0 ? 1 : c.storedDC);
        EXPECT_EQ(ints[5], c.result);
        EXPECT_EQ(ints[6], 329);
        EXPECT_EQ(door.m_bLocked, c.success ? 0 : 1);
        EXPECT_EQ(g_fakes.xp, c.xp ? std::vector<int>{c.xp} : std::vector<int>{});
        EXPECT_EQ(g_fakes.stacks[tool], 2);

        // Script events are stored as 1000 plus their type and the others by their kind, so one
        // list checks both what was posted and in what order. Success posts the unlock and then
        // script 29; failure posts script 34.
        std::vector<uint32_t> kinds;
        for (const Posted& p : TakeEvents()) {
            kinds.push_back(p.scriptType != 0xFFFF ? 1000 + p.scriptType : p.kind);
        }
        if (c.success) {
            EXPECT_EQ(kinds, (std::vector<uint32_t>{CServerAIMaster::EVENT_UNLOCK_OBJECT, 1029}));
            // An unlocked door is also set to open, without a separate open action.
            EXPECT_NE(door.GetTargetState(), 0);
        } else {
            EXPECT_EQ(kinds, (std::vector<uint32_t>{1034}));
        }
    }
}

// A door that is not locked fails with feedback 14, and one that needs its key fails with 15. Both
// are refused before the skill counts.
TEST_F(Unlocking, KeyRequiredAndUnlockedDoorsFail) {
    const struct {
        int locked;
        int keyRequired;
        int feedback;
    } cases[] = {{0, 0, 14}, {1, 1, 15}};
    for (const auto& c : cases) {
        g_fakes.feedback.clear();
        CQVSDoor door;
        door.m_bLocked = c.locked;
        door.m_bKeyRequired = c.keyRequired;
        Creature actor;
        CQVSObjectActionHandlers::SetActorFlag(
            actor.m_idSelf,
            CQVSObjectActionHandlers::FLAG_APPROACHED | CQVSObjectActionHandlers::FLAG_UNLOCK_PHASE, 1);
        QueueUnlock(actor, door, 0x7F000000);
        EXPECT_EQ(RunHead(actor), kFailed);
        EXPECT_EQ(g_fakes.feedback, std::vector<int>{c.feedback});
        // Drains what the attempt posted, so that it does not wait for the next row.
        TakeEvents();
    }
}

// Taking 20 with rank 5 gives 25 against DC 10. Unlocking a placeable does not open it directly
// but queues a use action, number 40, on the actor.
TEST_F(Unlocking, UnlockedPlaceableIsUsedByTheLeader) {
    CQVSPlaceable chest;
    chest.m_bLocked = 1;
    chest.m_nOpenLockDiff = 4;
    chest.m_nOpenLockDC = 10;
    Creature actor;
    g_fakes.skillRank = 5;
    CQVSObjectActionHandlers::SetActorFlag(
        actor.m_idSelf,
        CQVSObjectActionHandlers::FLAG_APPROACHED | CQVSObjectActionHandlers::FLAG_UNLOCK_PHASE, 1);
    // The tool and property are left out here, so the action has to cope with the target as its
    // one parameter.
    const uint32_t types[1] = {3};
    int32_t target = static_cast<int32_t>(chest.m_idSelf);
    void* values[1] = {&target};
    actor.AddAction(38, 0xFFFF, types, values, 1);
    EXPECT_EQ(RunHead(actor), kComplete);
    EXPECT_EQ(chest.m_bLocked, 0);
    EXPECT_EQ(QueuedTypes(actor), std::vector<uint32_t>{40});
}

// Action 39 locks an open lock. On a door already locked it fails with feedback 13 and leaves the
// lock as it was.
TEST_F(Unlocking, LockingNeedsAnUnlockedDoor) {
    const struct {
        int locked;
        int feedback;  // -1: none
        int lockedAfter;
    } cases[] = {{0, -1, 1}, {1, 13, 1}};
    for (const auto& c : cases) {
        g_fakes.feedback.clear();
        CQVSDoor door;
        door.m_bLocked = c.locked;
        Creature actor;
        CQVSObjectActionHandlers::SetActorFlag(
            actor.m_idSelf,
            CQVSObjectActionHandlers::FLAG_APPROACHED | CQVSObjectActionHandlers::FLAG_LOCK_PHASE, 1);
        QueueOnDoor(actor, 39, door);
        EXPECT_EQ(RunHead(actor), c.feedback < 0 ? kComplete : kFailed);
        EXPECT_EQ(g_fakes.feedback, c.feedback < 0 ? std::vector<int>{} : std::vector<int>{c.feedback});
        EXPECT_EQ(door.m_bLocked, c.lockedAfter);
        TakeEvents();
    }
}

// Use takes two passes of action 40. The first plays the opening animation, sets the shown-open
// mark and queues a wait with a new use behind it; the second sees the mark, clears it and posts
// script event 25.
TEST_F(Unlocking, UsingAContainerShowsItOpenThenOpensItsInventory) {
    CQVSPlaceable chest;
    chest.m_bUseable = 1;
    chest.m_bPlotObject = 1;
    chest.m_bHasInventory = 1;
    Creature actor;
    const uint32_t types[1] = {3};
    int32_t target = static_cast<int32_t>(chest.m_idSelf);
    void* values[1] = {&target};
    actor.AddAction(40, 0xFFFF, types, values, 1);
    EXPECT_EQ(RunHead(actor), kComplete);
    EXPECT_EQ(QueuedTypes(actor), (std::vector<uint32_t>{30, 40}));
    EXPECT_EQ(chest.m_nAnimation, 10075);
    EXPECT_EQ(chest.m_bShownOpen, 1);
    EXPECT_TRUE(TakeEvents().empty());
    // The wait is taken off by hand instead of being run, which brings the second use to the head.
    // A removed action belongs to the caller and must be deleted.
    delete actor.m_lQueuedActions.RemoveHead();
    EXPECT_EQ(RunHead(actor), kComplete);
    EXPECT_EQ(chest.m_bShownOpen, 0);
    std::vector<Posted> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].scriptType, 25);
}

// An unusable object fails without an event. A trapped one fails too, but posts its trap event 26
// for the hostile user. The last row is the contrast: with no inventory to show, one pass is
// enough and posts event 25.
TEST_F(Unlocking, UseRefusals) {
    const struct {
        const char* name;
        int useable;
        int trapped;
        int result;
        std::vector<int> scriptEvents;
    } cases[] = {
        {"not useable", 0, 0, kFailed, {}},
        {"trapped and hostile", 1, 1, kFailed, {26}},
        {"no inventory", 1, 0, kComplete, {25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_fakes.npcReputation = 10;
        CQVSPlaceable console;
        console.m_bUseable = c.useable;
        console.m_bPlotObject = 1;
        console.m_bTrapFlag = c.trapped;
        console.m_nFactionId = 5;
        Creature actor;
        EXPECT_EQ(CQVSObjectActionHandlers::AddUseObjectAction(&actor, console.m_idSelf), 1);
        EXPECT_EQ(RunHead(actor), c.result);
        std::vector<int> types;
        for (const Posted& p : TakeEvents()) {
            types.push_back(p.scriptType);
        }
        EXPECT_EQ(types, c.scriptEvents);
    }
}

// A DC of 200 is out of reach even with a 20, so the lock can open only because the door itself is
// the actor. The approach flags are not set either: a door has nowhere to walk.
TEST_F(Unlocking, DoorUnlocksItselfWithoutARoll) {
    CQVSDoor door;
    door.m_bLocked = 1;
    door.m_nOpenLockDiff = 4;
    door.m_nOpenLockDC = 200;
    QueueUnlock(door, door, 0x7F000000);
    EXPECT_EQ(RunHead(door), kComplete);
    EXPECT_EQ(door.m_bLocked, 0);
    EXPECT_EQ(door.GetTargetState(), 2);
}

// Out of reach, the open action replaces itself with a walk (1), a turn (19), a wait (30) and a
// new open (20). In reach it posts the open event.
TEST_F(Unlocking, CreatureWalksTurnsAndThenOpens) {
    CQVSDoor door;
    door.m_bLocked = 1;
    door.m_bPreciseUse = 1;
    Creature actor;
    // With the lock evaluation answering 1 the locked door does not stop the actor. Without it the
    // same action fails, as the next test shows.
    g_fakes.evaluateLock = 1;
    g_fakes.inUseRange = 0;
    QueueOnDoor(actor, 20, door);
    EXPECT_EQ(RunHead(actor), kComplete);
    EXPECT_EQ(QueuedTypes(actor), (std::vector<uint32_t>{1, 19, 30, 20}));
    g_fakes.inUseRange = 1;
    // The three passes use up the walk, the turn and the wait, leaving the new open action at the
    // head.
    for (int i = 0; i < 3; ++i) {
        RunHead(actor);
    }
    // Arrived and turned: the open event and a short wait.
    EXPECT_EQ(RunHead(actor), kComplete);
    std::vector<Posted> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, static_cast<uint32_t>(CServerAIMaster::EVENT_OPEN_OBJECT));
    EXPECT_EQ(QueuedTypes(actor), std::vector<uint32_t>{30});
    delete actor.m_lQueuedActions.RemoveHead();

    // Already beside the door: one update to turn first.
    Creature beside;
    QueueOnDoor(beside, 20, door);
    EXPECT_EQ(RunHead(beside), kComplete);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(RunHead(beside), kComplete);
    EXPECT_EQ(TakeEvents().size(), 1u);

    // On a door that already stands open the action completes and posts nothing.
    door.SetOpenState(1, 0);
    QueueOnDoor(actor, 20, door);
    // Moves the action just added to the front, so that RunHead runs it even if something is still
    // queued before it.
    actor.m_lQueuedActions.AddHead(actor.m_lQueuedActions.RemoveTail());
    EXPECT_EQ(RunHead(actor), kComplete);
    EXPECT_TRUE(TakeEvents().empty());
}

// The refusal reaches the door as script event 34, so that its fail-to-open script can run.
TEST_F(Unlocking, LockedDoorWithoutKeyTellsTheDoor) {
    CQVSDoor door;
    door.m_bLocked = 1;
    Creature actor;
    QueueOnDoor(actor, 20, door);
    EXPECT_EQ(RunHead(actor), kFailed);
    std::vector<Posted> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].scriptType, 34);
}

// Action 67 is refused both for an actor that is not a creature and for a target that is not a
// door. The lock must be untouched afterwards.
TEST_F(Unlocking, DoorBladeNeedsACreatureAndADoor) {
    CQVSDoor door;
    door.m_bLocked = 1;
    CQVSDoor otherDoor;
    Creature creature;
    Creature notADoor;
    const struct {
        CQVSObject* actor;
        CQVSObject* target;
    } cases[] = {{&otherDoor, &door}, {&creature, &notADoor}};
    for (const auto& c : cases) {
        const uint32_t types[1] = {3};
        int32_t target = static_cast<int32_t>(c.target->m_idSelf);
        void* values[1] = {&target};
        c.actor->AddAction(67, 0xFFFF, types, values, 1);
        EXPECT_EQ(RunHead(*c.actor), kFailed);
    }
    EXPECT_EQ(door.m_bLocked, 1);
}

// Each pass of action 67 queues one preparation and itself again: first a turn (19), then the
// cutting animation (6). The third pass unlocks the door and opens it.
TEST_F(Unlocking, DoorBladeCutsThroughAfterItsAnimation) {
    CQVSDoor door;
    door.m_bLocked = 1;
    Creature actor;
    QueueOnDoor(actor, 67, door);
    EXPECT_EQ(RunHead(actor), kComplete);  // turns
    EXPECT_EQ(QueuedTypes(actor), (std::vector<uint32_t>{19, 67}));
    RunHead(actor);
    EXPECT_EQ(RunHead(actor), kComplete);  // starts cutting
    EXPECT_EQ(QueuedTypes(actor), (std::vector<uint32_t>{6, 67}));
    // The animation is dropped, not run, so the next pass starts as if it had just finished.
    delete actor.m_lQueuedActions.RemoveHead();
    EXPECT_EQ(RunHead(actor), kComplete);
    EXPECT_EQ(door.m_bLocked, 0);
    EXPECT_NE(door.GetTargetState(), 0);
}

}  // namespace
}  // namespace doortest
