// Creature events and action control: clearing actions, animations, combat
// state, destruction and the script events a creature acts on.
#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CQVCCMessageData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVInventory.h"
#include "CQVSCombatAttackData.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSEncounter.h"
#include "CQVSForcedAction.h"
#include "CQVSItem.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::SandboxRules;

// Queue puts this id in object parameter 0 by default. The item test adds the action type to it,
// so type 7 carries 0x123 + 7 = 0x12A and a recorded message can be traced back to its action.
const uint32_t kItem = 0x123;

// GoogleTest builds a new fixture object for each test, so every test starts with its own sandbox,
// AI master, object table and message log. The client call table is global instead, and TearDown
// has to restore it.
class CreatureEventsTest : public ::testing::Test {
protected:
    void SetUp() override { sandbox.reset(new CreatureSandbox(Rules())); }
    // Some tests install lambdas in the global client calls. Without this reset the camera mode 5
    // set by the animation test would still be there in the next one, and the rumble hook would
    // write through a pointer to a local that has gone.
    void TearDown() override {
        g_cCreatureClientCalls = CQVSCreatureClientCalls();
        sandbox.reset();
    }

    // Starts from the default creature rules and replaces two tables. It must run before the
    // sandbox is built, because the rules are handed to its constructor.
    static SandboxRules Rules() {
        SandboxRules rules = qeltest::DefaultCreatureRules();
        // The row label is the state given to SetExcitedState: state 1 lasts 6000 and state 2
        // lasts 3000. State 9 has no row, which the combat state test relies on.
        rules.excitedDuration.columns = {"DURATION"};
        rules.excitedDuration.rowLabels = {"0", "1", "2"};
        rules.excitedDuration.cells = {{"0"}, {"6000"}, {"3000"}};
        // Row 0 has no fade delay, row 1 fades after 5000 ms.
        rules.appearance.columns = {"FadeDelayOnDeath"};
        rules.appearance.rowLabels = {"0", "1"};
        rules.appearance.cells = {{"****"}, {"5000"}};
        return rules;
    }

    // Queues one action of a new group: object parameter 0, integer 1.
    static CQVSObjectActionNode* Queue(CQVSCreature* c, uint32_t type, uint32_t object = kItem,
                                       uint32_t integer = 0x20) {
        // The two arrays run in parallel, one type tag for each value. The values are addresses of
        // this function's own parameters, so they are valid only until Queue returns.
        const uint32_t types[] = {CQVSObjectActionNode::PARAMETER_OBJECT, CQVSObjectActionNode::PARAMETER_INTEGER};
        void* values[] = {&object, &integer};
        c->AddAction(type, 0xFFFF, types, values, 2);
        // Relies on AddAction appending at the tail. The node stays in the creature's queue, so
        // callers may inspect or change it but must not delete it.
        return c->m_lQueuedActions.GetAtPos(c->m_lQueuedActions.GetTailPos());
    }

    // Makes the creature player controlled, so that messages meant for its player turn up in the
    // sandbox's message log. A plain NewCreature leaves no such trace.
    CQVSCreature* Player(float x = 0.0f) {
        CQVSCreature* c = sandbox->NewCreature(sandbox->Area(), x, 0.0f);
        sandbox->MakePlayer(c->m_idSelf);
        return c;
    }

    std::vector<std::string> SentKinds() const {
        std::vector<std::string> kinds;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            kinds.push_back(sent.kind);
        }
        return kinds;
    }

    // Returns an effect that the caller passes on to a creature through ApplyEffect or an apply
    // event and does not delete. It is permanent, so advancing the clock does not end it. Integer
    // 0 selects the variant: a state number for type 8, an ability index for type 36.
    static CGameEffect* Effect(uint16_t type, int32_t integer0) {
        CGameEffect* effect = new CGameEffect();
        effect->m_nType = type;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        effect->SetInteger(0, integer0);
        return effect;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
};

// Table driven: each case dirties the field its action type uses, removes the action and expects
// the neutral value back. The loop adds the checks shared by the types, on the queue, the
// orientation lock and the animation.
TEST_F(CreatureEventsTest, ClearActionUndoesEachActionType) {
    struct Case {
        uint32_t type;
        // Runs after the action has been queued, so that queueing cannot disturb the prepared
        // state.
        std::function<void(CQVSCreature*)> before;
        std::function<void(CQVSCreature*)> check;
    };
    const Case cases[] = {
        {1, [](CQVSCreature* c) { c->m_nMovementState = 0; },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nMovementState, 1); }},
        {70, [](CQVSCreature* c) { c->m_nMovementState = 0; },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nMovementState, 1); }},
        {7, [](CQVSCreature* c) { c->m_nActionProgress[0] = 5; },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nActionProgress[0], 0); }},
        {9, [](CQVSCreature* c) { c->m_nActionProgress[1] = 5; },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nActionProgress[1], 0); }},
        {12,
         [](CQVSCreature* c) {
             // 7 merely differs from 0x7F000000, the id these fields hold when there is no target.
             // Both the current and the attempted target have to be dropped.
             c->m_oidAttackTarget = 7;
             c->m_oidAttemptedAttackTarget = 7;
         },
         [](CQVSCreature* c) {
             EXPECT_EQ(c->m_oidAttackTarget, 0x7F000000u);
             EXPECT_EQ(c->m_oidAttemptedAttackTarget, 0x7F000000u);
         }},
        {15,
         [](CQVSCreature* c) {
             c->m_oidSpellTarget = 7;
             c->m_nPowerProgress = 3;
             // Clearing a power action must also take its entry out of the combat round. The entry
             // is handed to the round as a raw pointer, and the test does not delete it.
             auto* power = new CQVSCombatRoundAction();
             power->m_nActionType = CQVSCombatRound::kActionPower;
             c->m_pcCombatRound->m_lstScheduledActions.push_back(power);
         },
         [](CQVSCreature* c) {
             EXPECT_EQ(c->m_oidSpellTarget, 0x7F000000u);
             EXPECT_EQ(c->m_nPowerProgress, 0);
             EXPECT_TRUE(c->m_pcCombatRound->m_lstScheduledActions.empty());
         }},
        {46, [](CQVSCreature* c) { c->m_nItemPowerProgress = 3; },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nItemPowerProgress, 0); }},
        {20, [](CQVSCreature* c) { c->m_nDoorOpening = 1; },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nDoorOpening, 0); }},
        {27, [](CQVSCreature* c) { c->m_nMineProgress = 4; },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nMineProgress, 0); }},
        {50, [](CQVSCreature* c) { c->SetCombatMode(3, 0); },
         [](CQVSCreature* c) { EXPECT_EQ(c->m_nCombatMode, 0); }},
        {68, [](CQVSCreature* c) { c->m_nStance = 2; },
         [](CQVSCreature* c) {
             // The stance returns to 255 whichever stance was set: case 68 starts from 2 and case
             // 69 from 3.
             EXPECT_EQ(c->m_nStance, 255);
             EXPECT_EQ(c->m_nAnimation, 10000) << "combat ready out of combat is ready";
         }},
        {69, [](CQVSCreature* c) { c->m_nStance = 3; },
         [](CQVSCreature* c) {
             EXPECT_EQ(c->m_nStance, 255);
             EXPECT_EQ(c->m_nAnimation, 10000);
         }},
        {42, [](CQVSCreature* c) { c->SetActivity(0x8, 1, 0); },
         [](CQVSCreature* c) { EXPECT_FALSE(c->GetActivity(0x8)); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.type);
        CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
        // A non-neutral animation and an orientation lock are set first, so that the later checks
        // see a real reset and not a default value.
        c->SetAnimation(10040);
        c->SetLockOrientationToObject(99);
        Queue(c, test.type);
        test.before(c);
        // RemoveAction undoes the action's effects and also takes its node off the queue, so both
        // the return value and the count are checked.
        EXPECT_EQ(c->RemoveAction(test.type), 1);
        EXPECT_EQ(c->m_lQueuedActions.Count(), 0);
        test.check(c);
        EXPECT_EQ(c->GetLockOrientationToObject(), 0x7F000000u);
        // These types are not held to the ready animation here. Type 68 has already been compared
        // with 10000 in its own check, and for the other four the table makes no claim about the
        // animation.
        if (test.type != 1 && test.type != 70 && test.type != 68 && test.type != 50 && test.type != 42) {
            EXPECT_EQ(c->m_nAnimation, 10000);
        }
        delete c;
    }
}

// Covers the two paths that clear an action, CancelAction by group and RemoveAction by type, and
// then the cases in which no message or no clearing may happen.
TEST_F(CreatureEventsTest, ClearingItemActionsTellsThePlayerAndNonInterruptableActionsStay) {
    CQVSCreature* c = Player();
    const uint32_t types[] = {7, 8, 9, 11};
    for (uint32_t type : types) {
        // Gives each action its own object id: 0x12A, 0x12B, 0x12C and 0x12E for types 7, 8, 9 and
        // 11. A message sent for the wrong action would then show the wrong id.
        Queue(c, type, kItem + type, 0x10);
    }
    // The head is the type 7 action, which was queued first. Each Queue call opens a new group, so
    // its group id names the pickup alone and leaves the other three for the loop below.
    EXPECT_EQ(c->CancelAction(0, c->m_lQueuedActions.GetAtPos(c->m_lQueuedActions.GetHeadPos())->m_nGroupActionId), 1);
    for (uint32_t type : {8u, 9u, 11u}) {
        c->RemoveAction(type);
    }
    // An ASSERT, because the loop below indexes four entries. Their order must follow types[],
    // since kinds and ids are compared by position.
    ASSERT_EQ(sandbox->m_pMessage->m_lSent.size(), 4u);
    const char* kinds[] = {"pickup", "equip", "drop", "unequip"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sandbox->m_pMessage->m_lSent[i].kind, kinds[i]);
        EXPECT_EQ(sandbox->m_pMessage->m_lSent[i].objectId, kItem + types[i]);
    }
    EXPECT_EQ(sandbox->m_pMessage->m_lSent[1].minor, 0x10) << "the equip cancel names the slot";

    // No player: nothing is sent. Not interruptable: nothing is cleared.
    sandbox->m_pMessage->m_lSent.clear();
    CQVSCreature* npc = sandbox->NewCreature(sandbox->Area());
    CQVSObjectActionNode* node = Queue(npc, 7);
    // ClearAction undoes the action but leaves its node in the queue, which is why node can still
    // be used below and the count is still 1 at the end.
    EXPECT_EQ(npc->ClearAction(node, 1), 1);
    EXPECT_TRUE(sandbox->m_pMessage->m_lSent.empty());
    node->m_bInterruptable = 0;
    // Clearing type 7 would set this slot to 0, so a 3 that survives proves that neither call
    // below touched the creature.
    npc->m_nActionProgress[0] = 3;
    EXPECT_EQ(npc->ClearAction(node, 1), 0);
    EXPECT_EQ(npc->RemoveAction(7), 0);
    EXPECT_EQ(npc->m_lQueuedActions.Count(), 1);
    EXPECT_EQ(npc->m_nActionProgress[0], 3);
}

TEST_F(CreatureEventsTest, SetAnimationFollowsAmbientStateInjuryStealthAndDeath) {
    // Expected animations for ambient states 2 to 17, indexed by state - 2. State 4 gives table[2]
    // = 10006 and state 12 gives table[10] = 10138.
    const int32_t table[16] = {10058, 10008, 10006, 10150, 10117, 10124, 10118, 10400,
                               10401, 10137, 10138, 10402, 10156, 10139, 10416, 10418};
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    c->m_pStats->m_bIsPC = 0;  // its maximum is its base hit points
    // Full health keeps the injured animations out of the way while the ambient states are tested.
    c->m_nBaseHitPoints = 100;
    c->m_nCurrentHitPoints = 100;
    // Runs past both ends of the table: states 0, 1 and 18 have no entry and must fall back to
    // 10000.
    for (int state = 0; state <= 18; ++state) {
        c->m_nAmbientAnimState = static_cast<uint8_t>(state);
        c->SetAnimation(10001);
        EXPECT_EQ(c->m_nAnimation, state >= 2 && state <= 17 ? table[state - 2] : 10000) << state;
    }
    // The ambient state is cleared first, so the 10000 that follows comes from the negative
    // request and not from a table entry.
    c->m_nAmbientAnimState = 0;
    c->SetAnimation(-1);
    EXPECT_EQ(c->m_nAnimation, 10000);

    // Injured: the injured walk and run, except for the steered leader in camera mode 5.
    c->m_nCurrentHitPoints = 10;
    c->SetAnimation(10002);
    EXPECT_EQ(c->m_nAnimation, 10093);
    c->SetAnimation(10004);
    EXPECT_EQ(c->m_nAnimation, 10094);
    // The camera mode alone spares nobody: the creature must also be the party leader. That is why
    // c enters the party slots here, while the equally injured creature below stays out of them
    // and still gets 10093.
    g_cCreatureClientCalls.GetCameraMode = [] { return 5; };
    sandbox->m_lPartySlots = {CServerPartySlot{1, c}};
    c->SetAnimation(10002);
    EXPECT_EQ(c->m_nAnimation, 10002);
    CQVSCreature* other = sandbox->NewCreature(sandbox->Area());
    other->m_pStats->m_bIsPC = 0;
    other->m_nBaseHitPoints = 100;
    other->m_nCurrentHitPoints = 10;
    other->SetAnimation(10002);
    EXPECT_EQ(other->m_nAnimation, 10093) << "only the leader is spared";

    // Stealth without feat 197 walks and runs with 10133.
    c->m_nCurrentHitPoints = 100;
    c->SetActivity(0x1, 1, 0);
    c->SetAnimation(10004);
    EXPECT_EQ(c->m_nAnimation, 10133);
    c->m_pStats->m_lstFeats.push_back(197);  // the stealth-walk feat, without a feat table
    c->SetAnimation(10004);
    EXPECT_EQ(c->m_nAnimation, 10004);

    // Dead: only the dead poses are accepted.
    c->m_nCurrentHitPoints = 0;
    // The first three requests are refused and the last three are dead poses, so 10156, the final
    // entry, is what remains. The lines below then show that 10040 cannot replace a dead pose but
    // another dead pose can.
    for (int32_t animation : {10000, 10002, 10040, 10006, 10008, 10156}) {
        c->SetAnimation(10040 + 1);
        c->SetAnimation(animation);
    }
    EXPECT_EQ(c->m_nAnimation, 10156);
    c->SetAnimation(10040);
    EXPECT_EQ(c->m_nAnimation, 10156);
    c->SetAnimation(10006);
    EXPECT_EQ(c->m_nAnimation, 10006);
}

// Follows one creature through entering combat, changing the combat kind and leaving again, and
// then checks the excited timer. The steps build on each other, so their order matters.
TEST_F(CreatureEventsTest, CombatStateRules) {
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    c->m_pStats->m_nFactionId = 5;
    c->SetCombatState(1, 1, 0);
    EXPECT_EQ(c->m_bCombatState, 0) << "faction 5 never fights";

    c->m_pStats->m_nFactionId = 2;
    c->SetCombatState(1, 2, 0);
    EXPECT_EQ(c->m_bCombatState, 1);
    EXPECT_EQ(c->m_nCombatTimer, 8000);
    EXPECT_EQ(c->m_nCombatKind, 2);
    // Kind 1 replaces kind 2 but not the other way round. After the 2 set above, the 1 takes over
    // and the second 2 is ignored.
    c->SetCombatState(1, 1, 1);
    c->SetCombatState(1, 2, 0);
    EXPECT_EQ(c->m_nCombatKind, 1) << "kind 1 stays";

    // Sets up a running round with a scheduled action and a target, so that leaving combat has
    // something to clean up. The action is owned by the round from here on.
    c->m_pcCombatRound->m_bRoundStarted = 1;
    c->m_pcCombatRound->m_lstScheduledActions.push_back(new CQVSCombatRoundAction());
    c->m_oidAttackTarget = 5;
    c->SetCombatState(0, 1, 0);
    EXPECT_EQ(c->m_bCombatState, 0);
    EXPECT_EQ(c->m_pcCombatRound->m_bRoundStarted, 0) << "leaving combat ends the running round";
    EXPECT_TRUE(c->m_pcCombatRound->m_lstScheduledActions.empty());
    EXPECT_EQ(c->m_oidAttackTarget, 0x7F000000u);
    EXPECT_EQ(c->m_bInitiative, 1);

    // The excited state takes the longer duration.
    c->SetExcitedState(1);
    EXPECT_EQ(c->m_nExcitedStateTimer, 6000u);
    // State 2 asks for 3000, less than the 6000 already set, so the timer does not move.
    c->SetExcitedState(2);
    EXPECT_EQ(c->m_nExcitedStateTimer, 6000u);
    c->SetExcitedState(9);
    EXPECT_EQ(c->m_nExcitedStateTimer, 6000u) << "no row, no change";
}

TEST_F(CreatureEventsTest, DestroyEventRules) {
    CServerAIMaster* master = sandbox->Internal()->m_pServerAIMaster;
    CGameObjectArray* table = sandbox->Internal()->m_pGameObjectArray;
    // Asks the object table by id and never touches the creature, so it can be called after the
    // creature has been destroyed.
    auto exists = [&](uint64_t id) {
        CGameObject* object = nullptr;
        return table->GetGameObject(id, object) == CGameObjectArray::SUCCESS;
    };

    CQVSCreature* kept = sandbox->NewCreature(sandbox->Area());
    kept->m_bDestroyable = 0;
    kept->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, kept->m_idSelf, nullptr, 0, 0);
    EXPECT_TRUE(exists(kept->m_idSelf)) << "a protected creature ignores the event";

    CQVSEncounter* encounter = new CQVSEncounter();
    // Starting at 3, the two destroyed creatures bring the count to 1. A second countdown for one
    // creature would make it 0 or less.
    encounter->m_nNumberSpawned = 3;
    CQVSCreature* corpse = sandbox->NewCreature(sandbox->Area());
    CQVSCreature* faded = sandbox->NewCreature(sandbox->Area());
    // Selects appearance row 1, whose delay is 5000, so this creature fades while the other keeps
    // its corpse.
    faded->m_nAppearance = 1;
    for (CQVSCreature* c : {corpse, faded}) {
        c->m_oidEncounter = encounter->m_idSelf;
    }
    // The ids are copied because the creatures must not be dereferenced once UpdateState has
    // carried out the pending deletes.
    const uint64_t ids[] = {corpse->m_idSelf, faded->m_idSelf};
    // Two destroy events for one creature: the second finds it gone.
    master->AddEventDeltaTime(0, 0, ids[0], ids[0], CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    // Nothing queued runs before UpdateState. The direct call below destroys the creature first,
    // so when the queue is worked off its id is no longer in the table, and the encounter must not
    // count down again.
    master->AddEventDeltaTime(0, 0, ids[0], ids[0], CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    corpse->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, ids[0], nullptr, 0, 0);
    EXPECT_EQ(corpse->m_bKeepCorpse, 1) << "no fade delay keeps the corpse";
    EXPECT_EQ(corpse->GetAreaId(), 0x7F000000u);
    EXPECT_FALSE(exists(ids[0])) << "gone from the id table at once";
    faded->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, ids[1], nullptr, 0, 0);
    EXPECT_EQ(faded->m_bKeepCorpse, 0);
    EXPECT_EQ(faded->m_nFadeOutTime, 5000);
    EXPECT_EQ(encounter->m_nNumberSpawned, 1) << "each creature counts down once";
    // Moves the clock so that the events queued with no delay are due when UpdateState runs.
    sandbox->Advance(10);
    master->UpdateState();
    EXPECT_EQ(master->m_lPendingDeletes.m_nCount, 0);
    EXPECT_EQ(encounter->m_nNumberSpawned, 1);
    // The encounter has to outlive both creatures, since destroying them lowers its count.
    delete encounter;
}

// Sends one creature a series of events straight through EventHandler, without the AI master's
// queue, so that each result can be checked at once.
TEST_F(CreatureEventsTest, EventsDriveEffectsAnimationsAndScripts) {
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    c->m_bSpawnScriptFired = 1;
    // All three effects are type 8 and differ in integer 0: 18 and 19 are the mind tricks, 7 is
    // another state that has to survive their removal.
    CGameEffect* effect = Effect(8, 18);
    const uint64_t id = effect->m_nID;
    c->EventHandler(CServerAIMaster::EVENT_APPLY_EFFECT, c->m_idSelf, effect, 0, 0);
    c->EventHandler(CServerAIMaster::EVENT_APPLY_EFFECT, c->m_idSelf, Effect(8, 19), 0, 0);
    c->EventHandler(CServerAIMaster::EVENT_APPLY_EFFECT, c->m_idSelf, Effect(8, 7), 0, 0);
    // The set-state effects, without the parts their handlers add.
    auto states = [c] {
        std::vector<CGameEffect*> found;
        for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
            if (c->m_appliedEffects[i]->m_nType == 8) {
                found.push_back(c->m_appliedEffects[i]);
            }
        }
        return found;
    };
    ASSERT_EQ(states().size(), 3u);
    // The two mind tricks were applied one after the other. A removal loop that steps forward
    // after deleting 18 would skip 19, and two effects would be left instead of one.
    c->RemoveMindTrickEffects();
    ASSERT_EQ(states().size(), 1u) << "both adjacent mind tricks go";
    EXPECT_EQ(states()[0]->GetInteger(0), 7);
    // The removal event names its target by id, so a blank effect carrying the id of the applied
    // one is enough.
    CGameEffect* removal = new CGameEffect();
    removal->m_nID = states()[0]->m_nID;
    c->EventHandler(CServerAIMaster::EVENT_REMOVE_EFFECT, c->m_idSelf, removal, 0, 0);
    EXPECT_TRUE(states().empty());
    (void)id;

    c->EventHandler(CServerAIMaster::EVENT_PLAY_ANIMATION, 0, CServerAIEventNode::NumberToData(10050), 0, 0);
    EXPECT_EQ(c->m_nAnimation, 10050);

    int rumble = -1;
    // The hook captures nothing and reaches the local through this static pointer. It is set again
    // on each run, and TearDown drops the hook after the local has gone.
    static int* s_pRumble = nullptr;
    s_pRumble = &rumble;
    g_cCreatureClientCalls.PlayRumblePattern = [](int pattern) { *s_pRumble = pattern; };
    c->EventHandler(CServerAIMaster::EVENT_CONTROLLER_RUMBLE, 0, CServerAIEventNode::NumberToData(20), 0, 0);
    EXPECT_EQ(rumble, 20);

    // Conversation: "default" becomes the companion dialogue and is kept.
    CScriptEvent* talk = new CScriptEvent();
    talk->m_nType = 7;
    // The creature starts with the dialogue script "default". The event must both store
    // k_hen_dialogue01 in its place and run it. Two strings are set on the event, but one ends up
    // in the matched list.
    talk->SetInteger(0, 2);
    talk->SetString(0, CQelString("hello"));
    talk->SetString(1, CQelString("matched"));
    c->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, 77, talk, 0, 0);
    EXPECT_STREQ(c->m_sScripts[CQVSCreature::SCRIPT_DIALOGUE].CStr(), "k_hen_dialogue01");
    // An ASSERT, because calling back() on an empty run list would be undefined.
    ASSERT_FALSE(sandbox->m_cVirtualMachine.m_lRuns.empty());
    EXPECT_EQ(sandbox->m_cVirtualMachine.m_lRuns.back().name, "k_hen_dialogue01");
    EXPECT_EQ(c->m_oidLastSpeaker, 77u);
    ASSERT_EQ(c->m_lstMatchedStrings.m_nCount, 1);

    // Perception: one flag of four.
    CScriptEvent* seen = new CScriptEvent();
    seen->m_nType = 1;
    // The value 2 must raise the seen flag and leave the other three down. The perceived object is
    // the event's object parameter, 55.
    seen->SetInteger(0, 2);
    seen->SetObjectID(0, 55);
    c->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, 55, seen, 0, 0);
    EXPECT_EQ(c->m_oidLastPerceived, 55u);
    EXPECT_TRUE(c->m_bPerceptionSeen && !c->m_bPerceptionHeard && !c->m_bPerceptionVanished &&
                !c->m_bPerceptionInaudible);
}

// An ability effect moves the ability's modifier with the score; a
// Constitution change moves the maximum and the current hit points by the
// same amount, and leaves them where they were when it ends.
TEST_F(CreatureEventsTest, AbilityEffectsMoveTheModifierAndConstitutionTheHitPoints) {
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    c->m_bSpawnScriptFired = 1;
    CQVSCreatureStats* s = c->m_pStats;
    // All six scores start at 10, which gives a modifier of 0, so any modifier seen later comes
    // from the effect alone.
    s->SetSTRBase(10);
    s->SetDEXBase(10);
    s->SetCONBase(10, 0);
    s->SetINTBase(10);
    s->SetWISBase(10);
    s->SetCHABase(10);
    s->m_bIsPC = 0;
    c->m_nMultiplierSet = 0;
    c->m_nBaseHitPoints = 20;
    s->m_ClassInfo[0].m_nClass = 4;  // a class with Psi points
    s->m_ClassInfo[0].m_nLevel = 3;
    s->m_nBasePsiPoints = 40;
    // Indexed by the ability number that goes into the effect's integer 0, so the order must stay
    // strength, dexterity, constitution, intelligence, wisdom, charisma.
    const int8_t* modifiers[6] = {&s->m_nStrengthModifier,     &s->m_nDexterityModifier,
                                  &s->m_nConstitutionModifier, &s->m_nIntelligenceModifier,
                                  &s->m_nWisdomModifier,       &s->m_nCharismaModifier};
    for (int ability = 0; ability < 6; ++ability) {
        const int maximum = c->GetMaxHitPoints(1);
        // Staying 3 below the maximum keeps the current value off the upper limit, so a shift up
        // and back down is visible in full. The 30 Psi points lie below the base of 40 for the
        // same purpose.
        c->SetCurrentHitPoints(maximum - 3);
        s->m_nCurrentPsiPoints = 30;
        CGameEffect* effect = Effect(36, ability);
        effect->SetInteger(1, 4);
        // Kept before the effect is handed to the creature, because it is removed by id later and
        // the pointer is not used again.
        const uint64_t id = effect->m_nID;
        c->EventHandler(CServerAIMaster::EVENT_APPLY_EFFECT, c->m_idSelf, effect, 0, 0);
        EXPECT_EQ(static_cast<int>(*modifiers[ability]), 2) << "ability " << ability << ": 14 gives +2";
        // Only constitution, index 2, moves the hit points: +2 for each of 3 levels makes 6. With
        // a maximum of 20, the current 17 would become 23 of 26.
        const int raised = ability == 2 ? 2 * 3 : 0;
        EXPECT_EQ(c->GetMaxHitPoints(1), maximum + raised) << "ability " << ability;
        EXPECT_EQ(c->GetCurrentHitPoints(0), maximum - 3 + raised) << "ability " << ability;
        // Wisdom, index 4, does the same for the Psi points: 30 + 2 * 3 = 36, and back to 30 once
        // the effect is gone.
        EXPECT_EQ(s->m_nCurrentPsiPoints, ability == 4 ? 30 + 2 * 3 : 30) << "ability " << ability;
        c->RemoveEffectById(id);
        EXPECT_EQ(static_cast<int>(*modifiers[ability]), 0) << "ability " << ability << ": back to 10";
        EXPECT_EQ(c->GetMaxHitPoints(1), maximum) << "ability " << ability;
        EXPECT_EQ(c->GetCurrentHitPoints(0), maximum - 3) << "ability " << ability;
        EXPECT_EQ(s->m_nCurrentPsiPoints, 30) << "ability " << ability;
    }
}

TEST_F(CreatureEventsTest, DyingPartyMemberIgnoresAnimationsAndAttackScript) {
    CQVSCreature* attacker = sandbox->NewCreature(sandbox->Area(), 2.0f);
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    c->m_bSpawnScriptFired = 1;
    c->m_bPartyMember = 1;
    c->m_nCurrentHitPoints = 0;
    c->m_sScripts[CQVSCreature::SCRIPT_ATTACKED] = CQelString("on_attacked");
    c->SetAnimation(10000);
    c->EventHandler(CServerAIMaster::EVENT_PLAY_ANIMATION, 0, CServerAIEventNode::NumberToData(10050), 0, 0);
    EXPECT_NE(c->m_nAnimation, 10050);

    CQVSCombatAttackData attack;
    attack.m_nAttackType = 3;
    attack.m_nAttackMode = 2;
    CQVSCreature::PostMeleeAttacked(attacker->m_idSelf, c->m_idSelf, attack);
    attack.m_nAttackType = 9;  // the attacker's record changes; the event keeps its copy
    // Marks where the run list stands, so that the loop below looks only at scripts started by
    // this attack.
    const size_t runs = sandbox->m_cVirtualMachine.m_lRuns.size();
    sandbox->Advance(10);
    sandbox->Internal()->m_pServerAIMaster->UpdateState();
    // A dying member still records who attacked and how; only the script is withheld. The values
    // are 3 and 2 from the time of posting, although the type was changed to 9 before the event
    // was handled.
    EXPECT_EQ(c->m_oidLastAttacker, attacker->m_idSelf);
    EXPECT_EQ(c->m_nLastAttackType, 3);
    EXPECT_EQ(c->m_nLastAttackMode, 2);
    for (size_t i = runs; i < sandbox->m_cVirtualMachine.m_lRuns.size(); ++i) {
        EXPECT_NE(sandbox->m_cVirtualMachine.m_lRuns[i].name, "on_attacked");
    }
    // Alive, the attack script runs.
    c->m_nCurrentHitPoints = 5;
    CQVSCreature::PostMeleeAttacked(attacker->m_idSelf, c->m_idSelf, attack);
    sandbox->Advance(10);
    sandbox->Internal()->m_pServerAIMaster->UpdateState();
    const auto& all = sandbox->m_cVirtualMachine.m_lRuns;
    // The range also covers the first attack, but the loop above found no such run there, so a
    // match must come from the second one.
    EXPECT_TRUE(std::any_of(all.begin() + static_cast<std::ptrdiff_t>(runs), all.end(),
                            [](const auto& run) { return run.name == "on_attacked"; }));
}

TEST_F(CreatureEventsTest, FeedbackEventsReachTheirSenders) {
    // Both creatures are players, so a message to either of them is recorded. The caller is passed
    // as the event's sender.
    CQVSCreature* self = Player();
    CQVSCreature* caller = Player(3.0f);
    struct Case {
        uint8_t type;
        std::vector<int> minors;  // in sending order
    } cases[] = {{4, {11}}, {3, {11}}, {1, {7, 7}}, {0, {11, 11}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(int(test.type));
        // Emptied for each case so that its messages start at index 0.
        sandbox->m_pMessage->m_lSent.clear();
        CQVCCMessageData* data = new CQVCCMessageData();
        data->m_nType = test.type;
        self->EventHandler(CServerAIMaster::EVENT_FEEDBACK_MESSAGE, caller->m_idSelf, data, 0, 0);
        ASSERT_EQ(sandbox->m_pMessage->m_lSent.size(), test.minors.size());
        for (size_t i = 0; i < test.minors.size(); ++i) {
            EXPECT_EQ(sandbox->m_pMessage->m_lSent[i].minor, test.minors[i]);
        }
    }
    // Without a caller creature the copy is freed unsent.
    sandbox->m_pMessage->m_lSent.clear();
    CQVCCMessageData* data = new CQVCCMessageData();
    // The id is the invalid one, so no caller is found, yet the message that does not depend on a
    // caller still goes out.
    self->EventHandler(CServerAIMaster::EVENT_FEEDBACK_MESSAGE, 0x7F000000, data, 0, 0);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent.size(), 1u);
}

TEST_F(CreatureEventsTest, DisguiseAmbientStateAndModes) {
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    // Differs from the disguise's appearance 0, so that putting it on and restoring the old one
    // are both visible.
    c->m_nAppearance = 1;
    EXPECT_EQ(c->Disguise(0, nullptr, 1, 0), 1);
    EXPECT_EQ(c->m_nAppearance, 0);
    EXPECT_EQ(c->m_bIsDisguised, 1);
    EXPECT_EQ(c->Disguise(1, nullptr, 1, 0), 0) << "one disguise at a time";
    EXPECT_EQ(c->UnDisguise(nullptr), 1);
    EXPECT_EQ(c->m_nAppearance, 1);
    EXPECT_EQ(c->m_bIsDisguised, 0);

    // State 5 leads to ambient state 12, and recomputing also applies its animation, 10138, the
    // entry the SetAnimation test expects for state 12.
    c->ApplyEffect(Effect(8, 5), 0, 0);
    c->RecomputeAmbientAnimationState();
    EXPECT_EQ(c->m_nAmbientAnimState, 12);
    EXPECT_EQ(c->m_nAnimation, 10138);
    // Having no hit points outranks the state effect, which is still applied: the result is 4 and
    // not 12.
    c->m_nCurrentHitPoints = 0;
    c->RecomputeAmbientAnimationState();
    EXPECT_EQ(c->m_nAmbientAnimState, 4);
    c->m_nCurrentHitPoints = 10;

    // The mode number given to ToggleMode is not the combat mode it sets: 3 switches combat mode 2
    // on, and a second call returns it to 0.
    EXPECT_EQ(c->ToggleMode(3), 1);
    EXPECT_EQ(c->m_nCombatMode, 2);
    EXPECT_TRUE(c->GetActivity(0x100)) << "combat mode 2's activity bit";
    EXPECT_EQ(c->ToggleMode(3), 1);
    EXPECT_EQ(c->m_nCombatMode, 0);
    // The mask spans the six bits from 0x100 to 0x2000, so it also catches a bit left behind by a
    // different mode.
    EXPECT_FALSE(c->GetActivity(0x3F00));
}

// A creature striking a door or a placeable comes out of hiding and
// remembers the weapon of the attack's kind; the target keeps the attack's
// type and mode.
TEST_F(CreatureEventsTest, StrikingADoorOrPlaceableEndsHidingAndNamesTheWeapon) {
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    CQVSItem* blade = new CQVSItem();
    // Slot 0x10 holds the weapon that attack type 1 is expected to name below.
    c->m_pInventory->PutItemInSlot(0x10, blade->m_idSelf);
    std::unique_ptr<CQVSDoor> door(new CQVSDoor());
    std::unique_ptr<CQVSPlaceable> chest(new CQVSPlaceable());
    for (CQVSObject* target : {static_cast<CQVSObject*>(door.get()), static_cast<CQVSObject*>(chest.get())}) {
        SCOPED_TRACE(target == door.get() ? "door" : "placeable");
        // Combat invisibility.
        c->ApplyEffect(Effect(CQVSEffectListHandler::EFFECT_INVISIBILITY, 1), 0, 0);
        ASSERT_EQ(c->m_appliedEffects.m_nCount, 1);
        // Reset in each pass, as is the invisibility above; otherwise the placeable pass could
        // succeed on what the door pass left behind.
        c->m_oidLastWeaponUsed = CGameObject::INVALID_OBJECT_ID;
        CQVSCombatAttackData* attack = new CQVSCombatAttackData();
        attack->m_nWeaponAttackType = 1;
        attack->m_nAttackType = 8;
        attack->m_nAttackMode = 2;
        // The event goes to the target, with the attacker as its sender. The handler therefore
        // changes both sides: the target's attack record and the attacker's effects and last
        // weapon.
        target->EventHandler(CServerAIMaster::EVENT_ON_MELEE_ATTACKED, c->m_idSelf, attack, 1, 1000);
        EXPECT_EQ(target->m_oidLastAttacker, c->m_idSelf);
        EXPECT_EQ(target->m_nLastAttackType, 8);
        EXPECT_EQ(target->m_nLastAttackMode, 2);
        EXPECT_EQ(c->m_appliedEffects.m_nCount, 0);
        EXPECT_EQ(c->m_oidLastWeaponUsed, blade->m_idSelf);
    }
    // The slot is emptied before the blade is deleted, so that the inventory does not keep the id
    // of an item that no longer exists.
    c->m_pInventory->PutItemInSlot(0x10, CGameObject::INVALID_OBJECT_ID);
    delete blade;
}

TEST_F(CreatureEventsTest, KeysCompareIgnoringCaseForDoorsAndPlaceables) {
    CQVSCreature* c = sandbox->NewCreature(sandbox->Area());
    CQVSItem* key = new CQVSItem();
    key->m_sTag = CQelString("Vault_Key");
    c->m_pcItemRepository->InsertItem(key, 0);
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->m_bLocked = 1;
    // Differs from the key's tag in case alone, so unlocking succeeds only if the comparison
    // ignores case.
    chest->m_sKeyName = CQelString("VAULT_KEY");
    EXPECT_EQ(c->EvaluateLock(chest, 0), 1);
    EXPECT_EQ(chest->m_bLocked, 0);
    EXPECT_EQ(c->EvaluateLock(chest, 0), 1) << "already in that state";
    // No carried key has this tag, so locking the now open chest must fail.
    chest->m_sKeyName = CQelString("other");
    EXPECT_EQ(c->EvaluateLock(chest, 1), 0);
    EXPECT_EQ(c->EvaluateLock(c, 1), 0) << "only doors and placeables";
    // Taken out before the delete, so that the repository does not refer to a freed item when the
    // creature is torn down.
    c->m_pcItemRepository->RemoveItem(key);
    delete chest;
    delete key;
}

}  // namespace
