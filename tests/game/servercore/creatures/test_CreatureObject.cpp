// The creature object: construction, activities, AI state and area entry.
#include <gtest/gtest.h>

#include <memory>

#include "CItemRepository.h"
#include "CPathfindInformation.h"
#include "CQVInventory.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CQVSCreatureStats.h"
#include "CQVVisibilityNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CreatureSandbox;

// The fixture builds a new CreatureSandbox before a test and destroys it after, so no state
// carries over between tests. The tests hold creatures as raw pointers obtained from the sandbox
// and never delete them, so such a pointer must not be used once the sandbox is reset.
class CreatureObjectTest : public ::testing::Test {
protected:
    void SetUp() override { sandbox.reset(new CreatureSandbox()); }
    void TearDown() override { sandbox.reset(); }

    // Queues one action of a new group with object parameter 0.
    // The target is parameter 0, or for an attack (12) parameter 1 after
    // its scripted-attack flag.
    static void Queue(CQVSCreature* c, uint32_t type, uint32_t target = 0x7F000000) {
        uint32_t flag = 0;
        // The two arrays run in parallel: entry 0 describes the flag, entry 1 the target. An
        // attack passes both entries; other types start one entry further on, so the target
        // becomes their parameter 0.
        const uint32_t types[] = {CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_OBJECT};
        void* values[] = {&flag, &target};
        if (type == 12) {
            c->AddAction(type, 0xFFFF, types, values, 2);
        } else {
            c->AddAction(type, 0xFFFF, types + 1, values + 1, 1);
        }
    }

    std::unique_ptr<CreatureSandbox> sandbox;
};

TEST_F(CreatureObjectTest, ConstructionDrawsInOrderAndHoldsDefaults) {
    // The expected values come from replaying the generator with the seed the constructor will
    // see. The order of these calls is the contract: spread, spread, four dice, two percentages.
    // Swapping two of them here or in the constructor shifts the numbers and fails the test.
    srand_wincompatible(4242);
    const int heartbeat = 3000 + rand_wincompatible() % 1200;
    const int perception = 300 + rand_wincompatible() % 400;
    int dice[4];
    for (int& die : dice) {
        die = 1 + rand_wincompatible() % 10;
    }
    const int percent0 = rand_wincompatible() % 100;
    const int percent1 = rand_wincompatible() % 100;
    // This is the ninth draw. It serves as a marker for where the generator must stand once the
    // constructor is done.
    const int next = rand_wincompatible();

    // Seeding again rewinds the sequence, so nothing that draws a number may come between this
    // line and the construction.
    srand_wincompatible(4242);
    CQVSCreature* c = sandbox->NewCreature();
    // The draw here must be the ninth of the sequence. One draw too many or too few in the
    // constructor would return a different number, even if the stored fields happened to match.
    EXPECT_EQ(rand_wincompatible(), next) << "construction draws exactly eight numbers";
    EXPECT_EQ(c->m_nHeartbeatSpread, uint32_t(heartbeat));
    EXPECT_EQ(c->m_nPerceptionSpread, uint32_t(perception));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->m_nPerceptionDice[i], dice[i]) << "die " << i;
    }
    EXPECT_EQ(c->m_nPerceptionRolls[0], uint32_t(percent0));
    EXPECT_EQ(c->m_nPerceptionRolls[1], uint32_t(percent1));

    EXPECT_TRUE(c->GetActivity(0x2));
    EXPECT_EQ(c->m_nDetectMode, 1);
    for (const CQelString& script : c->m_sScripts) {
        EXPECT_STREQ(script.CStr(), "default");
    }
    EXPECT_EQ(c->m_nAnimation, 10000);
    EXPECT_EQ(c->m_nAILevel, 0);
    // A new creature already perceives itself: its visible list holds one node with its own id,
    // both seen and heard. The count is asserted because the next lines index element 0.
    ASSERT_EQ(c->m_lstVisibleList.m_nCount, 1);
    EXPECT_EQ(c->m_lstVisibleList[0]->m_nObjectId, c->m_idSelf);
    EXPECT_TRUE(c->m_lstVisibleList[0]->GetSeen() && c->m_lstVisibleList[0]->GetHeard());

    // The last-update time is the world time of construction.
    EXPECT_EQ(c->m_nLastUpdateDay, sandbox->Day());
    EXPECT_EQ(c->m_nLastUpdateTime, sandbox->Time());
    // Values are widened to 64 bits, so the signedness of a field is part of what is checked. An
    // unsigned 32-bit field with all bits set arrives as 4294967295 and matches 0xFFFFFFFF, while
    // a signed one arrives as -1. Unsigned 64-bit ids and sizes need the explicit cast, since
    // braces reject narrowing.
    struct Field {
        const char* name;
        int64_t value;
        int64_t expected;
    } fields[] = {
        {"initiative", c->m_bInitiative, 1},
        {"end-of-round timer", c->m_nEndRoundTimer, 3000},
        {"stance", c->m_nStance, 255},
        {"quick-walk state", c->m_nMovementState, -1},
        {"room index", c->m_nRoomIndex, -1},
        {"fade-out time", c->m_nFadeOutTime, 8000},
        {"effect spell id", c->m_nEffectSpellId, 0xFFFFFFFF},
        {"sound set", c->m_nSoundSetFile, 0xFFFF},
        {"AI-state mask", c->m_nAIStateMask, 0xFFFF},
        {"assigned puppet", c->m_nAssignedPup, -1},
        {"power id", c->m_nCurrentPowerId, -1},
        {"attack action", c->m_nCurrentAttackAction, -1},
        {"Psi power successful", c->m_nPsiPowerSuccessful, -1},
        {"user-defined event", c->m_nUserDefinedEventNumber, -1},
        {"area loaded", c->m_bAreaLoaded, 1},
        {"disarmable", c->m_bDisarmable, 1},
        {"has arms", c->m_bHasArms, 1},
        {"has legs", c->m_bHasLegs, 1},
        {"drive value", c->m_nDriveValue, 1},
        {"pending client area", int64_t(c->m_oidPendingClientArea), 0x7F000000},
        {"stats: is PC", c->m_pStats->m_bIsPC, 1},
        {"stats: faction", c->m_pStats->m_nFactionId, -1},
        {"stats: race", c->m_pStats->m_nRace, 6},
        {"stats: class 0", c->m_pStats->GetClass(0), 0},
        {"stats: level", c->m_pStats->GetLevel(0), 1},
        {"stats: base companion alignment", c->m_pStats->m_nBaseCompanionAlignment, -1},
        {"stats: fury bonus", c->m_pStats->m_nFuryDamageBonus, -1},
        {"stats: level history", int64_t(c->m_pStats->m_lstLevelStats.size()), 1},
        {"round: attack group", c->m_pcCombatRound->m_nAttackGroup, 255},
        {"round: AoOs", c->m_pcCombatRound->m_nNumAOOs, 1},
        {"round: started", c->m_pcCombatRound->m_bRoundStarted, 0},
        {"path owner", int64_t(c->m_pcPathfindInformation->m_oidOwner), int64_t(c->m_idSelf)},
        {"items carried", c->m_pcItemRepository->GetItemCount(), 0},
        {"body armour slot", int64_t(c->m_pInventory->GetItemInSlot(2)), 0x7F000000},
    };
    for (const Field& f : fields) {
        // EXPECT rather than ASSERT lets the loop run on, so one run reports every default that
        // differs, by its name.
        EXPECT_EQ(f.value, f.expected) << f.name;
    }
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 1.0f);
    EXPECT_FLOAT_EQ(c->m_fGlowBladeThrowRate, 37.0f);
    EXPECT_EQ(c->m_pPartyFollowInfo, nullptr);
    EXPECT_EQ(c->m_pJournal, nullptr);
    EXPECT_EQ(c->m_pAttackerList, nullptr);
    for (const CQVSActionQueueEntry& entry : c->m_pActionQueue) {
        EXPECT_EQ(entry.m_nGroupId, -1);
        EXPECT_EQ(entry.m_nPowerId, -1);
    }
    // Construction leaves the creature's follow info null, so the defaults of that type are
    // checked on an object of its own.
    CQVSCreaturePartyFollowInfo follow;
    EXPECT_EQ(follow.m_nResult, 2u);
    EXPECT_EQ(follow.m_bInSafetyRange, 1);
    EXPECT_EQ(follow.m_oidFollowObject, 0x7F000000u);
}

TEST_F(CreatureObjectTest, SetIdMovesTheOwnVisibleNode) {
    CQVSCreature* c = sandbox->NewCreature();
    const uint64_t old = c->m_idSelf;
    // The node for the creature itself is found by id, so changing the id must carry the node
    // along. The old id must no longer be found, and the count must stay 1 rather than grow by a
    // second node.
    c->SetId(old + 1000);
    EXPECT_EQ(c->GetVisibleListElement(old), nullptr);
    ASSERT_NE(c->GetVisibleListElement(old + 1000), nullptr);
    EXPECT_EQ(c->m_lstVisibleList.m_nCount, 1);
    // The sandbox handed the creature out under the old id, so that id is restored before the
    // sandbox is torn down.
    c->SetId(old);
}

TEST_F(CreatureObjectTest, ActivitiesKeepLocksGroupsAndDetect) {
    CQVSCreature* c = sandbox->NewCreature();
    // A locked bit changes nothing, either way.
    c->m_nLockedActivityFlags = 0x10;
    c->SetActivity(0x10, 1, 0);
    EXPECT_FALSE(c->GetActivity(0x10));
    c->m_nLockedActivityFlags = 0;

    // The combat modes exclude each other.
    c->SetActivity(0x100, 1, 0);
    c->SetActivity(0x400, 1, 0);
    // The mask covers bits 8 to 13. Setting 0x100 and then 0x400 must leave 0x400 alone, so the
    // later mode replaces the earlier one instead of being refused.
    EXPECT_EQ(c->m_nActivityFlags & 0x3F00, 0x400u);
    // So do the further activities.
    c->SetActivity(0x20, 1, 0);
    c->SetActivity(0x40, 1, 0);
    // The mask covers bits 3 to 7, and the last activity set wins here too: 0x20 gives way to
    // 0x40.
    EXPECT_EQ(c->m_nActivityFlags & 0xF8, 0x40u);

    // Stealth is refused while in conversation or resting.
    for (int blocking : {0x4, 0x8}) {
        // The flags are written directly, which bypasses the rules of SetActivity and wipes what
        // the earlier steps left. The creature starts with 0x6 in the first pass and 0xA in the
        // second.
        c->m_nActivityFlags = 0x2 | blocking;
        c->SetActivity(0x1, 1, 0);
        EXPECT_FALSE(c->GetActivity(0x1)) << blocking;
        EXPECT_EQ(c->m_nStealthMode, 0) << blocking;
    }
    // With neither blocking bit present, the very call that was refused above must now succeed and
    // switch the stealth mode along with the bit.
    c->m_nActivityFlags = 0x2;
    c->SetActivity(0x1, 1, 0);
    EXPECT_TRUE(c->GetActivity(0x1));
    EXPECT_EQ(c->m_nStealthMode, 1);

    // Clearing never takes detect away; the action managers clear the rest.
    c->ClearActivities(0x3FFF);
    // The cleared mask includes 0x2, and the flags were 0x3 before the call. Bit 0x1 goes and
    // takes the stealth mode with it, while 0x2 stays.
    EXPECT_EQ(c->m_nActivityFlags, 0x2u);
    EXPECT_EQ(c->m_nStealthMode, 0);
    c->m_nActivityFlags = 0x2 | 0x1 | 0x8 | 0x200;
    c->ActivityManager(4);
    // The flags started as 0x20B. Manager 4 removes 0x1 and 0x8 but keeps the combat mode 0x200,
    // which is left for manager 2 to remove below.
    EXPECT_EQ(c->m_nActivityFlags, 0x2u | 0x200u);
    c->ActivityManager(2);
    EXPECT_EQ(c->m_nActivityFlags, 0x2u);
}

// Stealth holds a creature to walking: switching it on puts the creature's
// own speed limit on, switching it off takes the limit away again.
TEST_F(CreatureObjectTest, StealthLimitsTheMovementSpeedWhileItLasts) {
    CQVSCreature* c = sandbox->NewCreature();
    // The limit must be off at the start, or the 1 expected later would not show that stealth
    // switched it on.
    ASSERT_EQ(c->GetMovementSpeedLimited(), 0);
    c->SetActivity(0x1, 1, 0);
    ASSERT_EQ(c->m_nStealthMode, 1);
    EXPECT_EQ(c->GetMovementSpeedLimited(), 1);
    c->SetActivity(0x1, 0, 0);
    EXPECT_EQ(c->m_nStealthMode, 0);
    EXPECT_EQ(c->GetMovementSpeedLimited(), 0);
}

TEST_F(CreatureObjectTest, AIStateTakesTheFirstStateAboveNine) {
    CQVSCreature* c = sandbox->NewCreature();
    struct Case {
        // Action types in queue order, head first. The order matters: 7 before 15 gives state 10,
        // 15 before 7 gives 14. Type 69 yields 33 at the head, but behind a move it leaves the
        // state at 1.
        std::vector<uint32_t> queue;
        uint8_t state;
    } cases[] = {
        {{1, 12, 7}, 10},  // move, attack, pick up: the pick-up wins
        {{1}, 1},
        {{1, 12}, 2},
        {{7, 15}, 10},  // the first state above 9 is never replaced
        {{15, 7}, 14},
        {{50}, 2},
        {{69, 1}, 33},
        {{1, 69}, 1},
    };
    for (const Case& test : cases) {
        // One creature serves all the cases, so the queue is emptied first. The state must be
        // worked out afresh too: the second case expects 1 right after the first one ended at 10.
        c->ClearAllActions(1);
        for (uint32_t type : test.queue) {
            Queue(c, type, 77);
        }
        c->ComputeAIState();
        EXPECT_EQ(c->m_nAIActionState, test.state) << test.queue.size() << " actions, first " << test.queue[0];
    }
    c->ClearAllActions(1);
    // An attack carries its target in parameter 1, behind the flag. Getting 77 shows that the
    // target is taken from there and not from the flag, which is 0.
    Queue(c, 12, 77);
    c->ComputeAIState();
    EXPECT_EQ(c->m_oidAIActionTarget, 77u);
}

TEST_F(CreatureObjectTest, AreaEntryListsOnceAndFollowsThePlayerCount) {
    qeltest::SandboxArea* area = sandbox->Area();
    CQVSCreature* c = sandbox->NewCreature(area, 5.0f, 5.0f);
    EXPECT_EQ(c->GetArea(), area);
    EXPECT_EQ(area->m_aGameObjects.Contains(c->m_idSelf), 1);
    EXPECT_EQ(c->m_nAILevel, 0);

    // The same area with readd 0 moves the creature but keeps its one entry.
    c->AddToArea(area, 12.0f, 5.0f, 0.0f, 0, 0);
    EXPECT_EQ(area->m_aGameObjects.Contains(c->m_idSelf), 1);
    EXPECT_FLOAT_EQ(c->m_vPosition.x, 12.0f);
    // Moving from x 5 to x 12 must leave the area's object list in order as well as free of a
    // second entry.
    EXPECT_TRUE(area->IsObjectListOrdered());

    // Players in the area lift the level to 1; without them it drops to 0.
    area->m_nPlayersInArea = 1;
    // The player count is set by hand, so the creature enters the area again after the change
    // before its level is read.
    c->AddToArea(area, 12.0f, 6.0f, 0.0f, 1, 0);
    EXPECT_EQ(area->m_aGameObjects.Contains(c->m_idSelf), 1);
    EXPECT_EQ(c->m_nAILevel, 1);
    area->m_nPlayersInArea = 0;
    c->AddToArea(area, 12.0f, 7.0f, 0.0f, 1, 0);
    EXPECT_EQ(c->m_nAILevel, 0);
}

TEST_F(CreatureObjectTest, PlayersCreatureWaitsForTheClientToLoadTheArea) {
    qeltest::SandboxArea* area = sandbox->Area();
    CQVSCreature* c = sandbox->NewCreature();
    // The player must be tied to the creature before it enters the area. A creature without a
    // player is placed at once, as in the test above.
    CQVSPlayer* player = sandbox->MakePlayer(c->m_idSelf);
    c->AddToArea(area, 3.0f, 4.0f, 0.0f, 0, 0);
    // The first entry only leaves a request: the area id is held as pending, the area counts as
    // not loaded, and the creature is not in the area's list. Its position is stored already,
    // though.
    EXPECT_EQ(c->GetArea(), nullptr);
    EXPECT_EQ(c->m_oidPendingClientArea, area->m_idSelf);
    EXPECT_EQ(c->m_bAreaLoaded, 0);
    EXPECT_EQ(area->m_aGameObjects.Contains(c->m_idSelf), 0);
    ASSERT_EQ(sandbox->m_pMessage->m_lClientAreas.size(), 1u);
    EXPECT_EQ(sandbox->m_pMessage->m_lClientAreas[0].player, player);
    EXPECT_EQ(sandbox->m_pMessage->m_lClientAreas[0].areaId, area->m_idSelf);
    EXPECT_FLOAT_EQ(c->m_vPosition.x, 3.0f);

    // Once the area is pending, entering it places the creature.
    c->AddToArea(area, 3.0f, 4.0f, 0.0f, 0, 0);
    EXPECT_EQ(c->GetArea(), area);
    // The second entry completes the first and must not ask the client to load the area again, so
    // the message count stays at 1.
    EXPECT_EQ(sandbox->m_pMessage->m_lClientAreas.size(), 1u);
}

TEST_F(CreatureObjectTest, LeavingTheAreaTellsThoseWhoPerceivedIt) {
    qeltest::SandboxArea* area = sandbox->Area();
    CQVSCreature* leaver = sandbox->NewCreature(area, 2.0f, 2.0f);
    CQVSCreature* watcher = sandbox->NewCreature(area, 4.0f, 2.0f);
    CQVSCreature* listener = sandbox->NewCreature(area, 6.0f, 2.0f);
    // Perception is set up by hand with different flags, so that the two perceivers can be told
    // apart by the events they receive.
    watcher->AddToVisibleList(leaver->m_idSelf, CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard);
    listener->AddToVisibleList(leaver->m_idSelf, CQVVisibilityNode::kHeard);
    // Drains what the setup may have queued, so that the events counted below stem from the
    // departure.
    sandbox->TakeEvents();

    leaver->RemoveFromArea(0);
    EXPECT_EQ(leaver->GetArea(), nullptr);
    // The leaver's own node goes too, so the count falls to 0 and not to 1.
    EXPECT_EQ(leaver->m_lstVisibleList.m_nCount, 0);
    EXPECT_EQ(watcher->GetVisibleListElement(leaver->m_idSelf), nullptr);
    EXPECT_EQ(listener->GetVisibleListElement(leaver->m_idSelf), nullptr);
    // The area's own exit event aside, the perceivers hear of it.
    std::vector<qeltest::SandboxEvent> events;
    for (const qeltest::SandboxEvent& event : sandbox->TakeEvents()) {
        if (event.target != area->m_idSelf) {
            events.push_back(event);
        }
    }
    ASSERT_EQ(events.size(), 3u);
    // The watcher saw and heard the leaver and gets two events, with integers 1 and 3. The
    // listener only heard it and gets the one with 1. The comparison goes by index, so the order
    // of the events is checked as well.
    const std::pair<uint64_t, int32_t> expected[] = {
        {watcher->m_idSelf, 1}, {watcher->m_idSelf, 3}, {listener->m_idSelf, 1}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, uint32_t(CServerAIMaster::EVENT_SIGNAL_EVENT));
        EXPECT_EQ(events[i].scriptEventType, 1);
        EXPECT_EQ(events[i].caller, leaver->m_idSelf);
        EXPECT_EQ(events[i].object0, leaver->m_idSelf);
        EXPECT_EQ(events[i].target, expected[i].first) << i;
        EXPECT_EQ(events[i].integer0, expected[i].second) << i;
    }
}

TEST_F(CreatureObjectTest, SandboxBlockersAndScriptedAnswers) {
    qeltest::SandboxArea* area = sandbox->Area();
    EXPECT_EQ(area->ClearLineOfSight(Vector(1, 5, 1), Vector(9, 5, 1), nullptr, nullptr, 0x7F000000, 0x7F000000,
                                     0, 0),
              1);
    // The two corners span a box from x 4 to 5, y 0 to 10 and z 0 to 3.
    const uint64_t blocker = sandbox->AddBlocker(area, Vector(4, 0, 0), Vector(5, 10, 3));
    uint64_t hitObject = 0;
    CQVSArea::SearchState state;
    // The search state is a local object while the area belongs to the sandbox, which outlives
    // this function. The pointer is therefore set back to null once the line tests are done.
    area->m_pCurrentSearchState = &state;
    // This line ends at x 3, short of the box face at x 4, and gives 1. The next one runs on to x
    // 9 through the box and gives -2.
    EXPECT_EQ(area->TestDirectLine(Vector(1, 5, 0), Vector(3, 5, 0), 0.3f, 1.8f, nullptr), 1);
    EXPECT_EQ(area->TestDirectLine(Vector(1, 5, 0), Vector(9, 5, 0), 0.3f, 1.8f, nullptr), -2);
    area->m_pCurrentSearchState = nullptr;
    // From here on the function answers in place of the geometry. It writes through its last
    // parameter without testing it, so the caller must pass a place for the object id, unlike the
    // first call of this test.
    area->m_fnLineOfSight = [&](const Vector&, const Vector&, Vector*, uint64_t* out) {
        *out = blocker;
        return 0;
    };
    // The line from x 1 to x 2 never reaches the box, so the answer 0 and the blocker's id can
    // only come from the scripted function.
    EXPECT_EQ(area->ClearLineOfSight(Vector(1, 5, 1), Vector(2, 5, 1), nullptr, &hitObject, 0x7F000000,
                                     0x7F000000, 0, 0),
              0);
    EXPECT_EQ(hitObject, blocker);
    area->m_fnSafeLocation = [](const Vector& p, float, uint64_t, Vector* out) {
        *out = Vector(p.x + 1, p.y, p.z);
        return 1;
    };
    Vector safe;
    EXPECT_EQ(area->ComputeSafeLocation(Vector(2, 2, 0), 5.0f, 0x7F000000, 0, &safe), 1);
    // The scripted function adds 1 to x, so 2 becomes 3.
    EXPECT_FLOAT_EQ(safe.x, 3.0f);
}

}  // namespace

namespace {

// This test stands outside the fixture because the rules must be handed to the sandbox when it is
// constructed.
TEST(CreatureAppearance, ReadsTheAppearanceRow) {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.appearance.columns = {"haslegs", "hasarms", "DisableInjuredAnim", "SIZECATEGORY", "MODELTYPE",
                                "weaponscale", "PREFATCKDIST"};
    rules.appearance.rowLabels = {"0", "1"};
    // Cells match the columns by position, and the two rows differ in every column but hasarms, so
    // reading the wrong row shows up. The **** in row 1 is an empty cell, for which the weapon
    // scale must fall back to 1.0.
    rules.appearance.cells = {{"1", "1", "0", "3", "P", "0.8", "1.2"}, {"0", "1", "1", "4", "F", "****", "2.5"}};
    CreatureSandbox sandbox(rules);
    CQVSCreature* c = sandbox.NewCreature();
    c->m_nAppearance = 1;
    // Cleared first, so that the 1 expected after the call proves that the update raised it.
    c->m_bUpdateCombatInformation = 0;
    c->UpdateAppearanceDependantInfo(1);
    EXPECT_EQ(c->m_bHasLegs, 0);
    EXPECT_EQ(c->m_bHasArms, 1);
    EXPECT_EQ(c->m_bDisableInjuredAnim, 1);
    EXPECT_EQ(c->m_nCreatureSize, 4);
    EXPECT_STREQ(c->m_sModelType.CStr(), "F");
    EXPECT_FLOAT_EQ(c->m_fWeaponScale, 1.0f) << "an empty cell";
    EXPECT_FLOAT_EQ(c->m_fPreferredAttackDistance, 2.5f);
    EXPECT_EQ(c->m_pStats->m_nMovementRate, 7);
    EXPECT_EQ(c->m_bUpdateCombatInformation, 1);
    c->m_nAppearance = 0;
    // A rate other than the 7 seen above is planted here. After the call with argument 0 it must
    // still be 2, while the weapon scale does change to the 0.8 of row 0.
    c->m_pStats->m_nMovementRate = 2;
    c->UpdateAppearanceDependantInfo(0);
    EXPECT_FLOAT_EQ(c->m_fWeaponScale, 0.8f);
    EXPECT_EQ(c->m_pStats->m_nMovementRate, 2);
}

}  // namespace
