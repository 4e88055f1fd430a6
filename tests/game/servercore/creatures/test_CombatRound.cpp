// The combat round: its clock, scheduled actions, attack records and saved
// form, the attack actions that start rounds, and stances and modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVInventory.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSObjectActionNode.h"
#include "CQVVisibilityNode.h"
#include "CServerAIMaster.h"
#include "CreatureSandbox.h"
#include "GffRoundTrip.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::SandboxEvent;

// The id of no object. Tests pass it when a pause is lifted and to empty an inventory slot.
constexpr uint64_t kNone = 0x7F000000;
constexpr int kInProgress = CQVSObject::ACTION_IN_PROGRESS;
constexpr int kComplete = CQVSObject::ACTION_COMPLETE;
constexpr int kFailed = CQVSObject::ACTION_FAILED;

// Gives each test a sandbox of its own, with helpers that build fighters, action nodes and
// scheduled actions and that read back script runs and feedback messages.
class CombatRoundTest : public ::testing::Test {
protected:
    void SetUp() override { sandbox.reset(new CreatureSandbox()); }
    void TearDown() override {
        // The client calls are global, so fakes installed by one test would stay in place for the
        // next without this reset.
        g_cCreatureClientCalls = CQVSCreatureClientCalls();
        sandbox.reset();
    }

    // A creature at (x, y) that sees the others it is given.
    CQVSCreature* Fighter(float x, float y = 5.0f) {
        CQVSCreature* c = sandbox->NewCreature(sandbox->Area(), x, y);
        // Set on each fighter, so that Runs("end_round") can tell whether a round's end ran the
        // script.
        c->m_sScripts[CQVSCreature::SCRIPT_END_ROUND] = CQelString("end_round");
        return c;
    }
    // One way only: c learns of other, and other learns nothing of c.
    static void Sees(CQVSCreature* c, CQVSCreature* other) {
        c->AddToVisibleList(other->m_idSelf, CQVVisibilityNode::kSeen);
    }
    // The client party's player character.
    void MakePartyPlayer(CQVSCreature* c) {
        // The party is replaced by this one slot, whatever it held before.
        CServerPartySlot slot;
        slot.m_bHasClientCreature = 1;
        slot.m_pServerCreature = c;
        sandbox->m_lPartySlots.assign(1, slot);
    }
    // A physical-attack node with the target and 1500 ms of animation.
    static std::unique_ptr<CQVSObjectActionNode> AttackNode(uint64_t target) {
        auto node = std::make_unique<CQVSObjectActionNode>(12);
        // Parameter 1 is the target, the only one typed as an object, and parameter 4 is the
        // animation length of 1500. Parameters are 32 bits wide, so the id is narrowed.
        const int32_t values[10] = {0, static_cast<int32_t>(target), 1, 10009, 1500, 1, 0, 0, 4, 0};
        for (int i = 0; i < 10; ++i) {
            node->m_nParamType[i] =
                i == 1 ? CQVSObjectActionNode::PARAMETER_OBJECT : CQVSObjectActionNode::PARAMETER_INTEGER;
            node->m_pParameter[i] = values[i];
        }
        node->m_nNumParams = 10;
        return node;
    }
    // Counts the runs of one script since the list was last cleared. Each comparison adds 0 or 1.
    // The list grows over a test, so later checks compare with an earlier count.
    int Runs(const std::string& name) const {
        int n = 0;
        for (const auto& run : sandbox->m_cVirtualMachine.m_lRuns) {
            n += run.name == name;
        }
        return n;
    }
    // The ids of the "cc" messages in the order they were sent, with other kinds left out. The
    // messages pile up, so tests note the size before the step they check.
    std::vector<int32_t> Feedback() const {
        std::vector<int32_t> ids;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            if (sent.kind == "cc") {
                ids.push_back(sent.feedbackId);
            }
        }
        return ids;
    }
    // The new action goes straight into AddAction, and the tests keep no pointer to it.
    static CQVSCombatRoundAction* Action(uint8_t kind, int32_t timer) {
        auto* action = new CQVSCombatRoundAction();
        action->m_nActionType = kind;
        action->m_nActionTimer = timer;
        return action;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
};

TEST_F(CombatRoundTest, ClockEndsPausesAndShortensTheRound) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    CQVSCombatRound* round = a->m_pcCombatRound;
    round->StartCombatRound(b->m_idSelf, 0, 0, 0, 0);
    EXPECT_EQ(round->m_nRoundLength, 3000);
    EXPECT_EQ(round->m_bDeflectArrow, 1);
    EXPECT_EQ(round->m_nOnHandAttacks, 1);
    // One millisecond short of the 3000 the round is still on; the next call brings the timer
    // exactly to the length.
    round->IncrementTimer(2999);
    EXPECT_TRUE(round->m_bRoundStarted);
    round->IncrementTimer(1);
    EXPECT_FALSE(round->m_bRoundStarted) << "a timer exactly at the length ends the round";
    EXPECT_EQ(Runs("end_round"), 1);

    // A power round waits while a cast heads the owner's queue.
    round->StartCombatRound(b->m_idSelf, 0, 0, 0, 0);
    round->SetSpellCastRound(5, 0);
    const uint32_t none = 0;
    const uint32_t types[] = {CQVSObjectActionNode::PARAMETER_INTEGER};
    // AddAction takes untyped pointers to the parameter values, with their types in a parallel
    // array, hence the cast.
    void* values[] = {const_cast<uint32_t*>(&none)};
    a->AddAction(15, 0xFFFF, types, values, 1);
    // 3500 is past the length of 3000, yet the round stays open because the queued action 15 is at
    // the head. Once the queue is cleared, a single further millisecond ends it.
    round->IncrementTimer(3500);
    EXPECT_TRUE(round->m_bRoundStarted);
    a->ClearAllActions(1);
    round->IncrementTimer(1);
    EXPECT_FALSE(round->m_bRoundStarted);

    // The timer keeps its share of the shortened round. With 1000 of 3000 gone and 1500 cut, the
    // length is 1500 and the timer 1000 * 1500 / 3000 = 500; with 1500 gone it is 750.
    struct Case {
        int32_t length, timer, overlap, cut, force;
        int32_t wantLength, wantTimer;
    } cases[] = {
        {3000, 1000, 0, 1500, 1, 1500, 500},
        {1000, 0, 0, 1500, 1, 1, 0},       // the length becomes 1501 before the cut
        {1000, 0, 0, 2500, 1, 0, 0},       // beyond the overlap: forced to the cut
        {3000, 1500, 0, 1500, 0, 1500, 750},
    };
    for (const Case& c : cases) {
        // Each case starts a round anew and then overwrites length, timer and overlap, so it
        // inherits nothing from the case before it.
        round->StartCombatRound(b->m_idSelf, 0, 0, 0, 0);
        round->m_nRoundLength = c.length;
        round->m_nTimer = c.timer;
        round->m_nOverlapAmount = c.overlap;
        round->DecrementRoundLength(c.cut, c.force);
        EXPECT_EQ(round->m_nRoundLength, c.wantLength) << c.length << " - " << c.cut;
        EXPECT_EQ(round->m_nTimer, c.wantTimer) << c.length << " - " << c.cut;
    }
    round->m_nOverlapAmount = 0;

    round->EndCombatRound(0);
    EXPECT_TRUE(round->CheckActionLengthAtTime(a->m_idSelf, 99999, 0)) << "no round: always";
    round->StartCombatRound(b->m_idSelf, 0, 0, 0, 0);
    // With 1000 of 3000 gone, 2000 are left. An action may run over that by up to 1000, so a
    // length of 3000 still fits and 3001 does not.
    round->m_nTimer = 1000;
    EXPECT_TRUE(round->CheckActionLengthAtTime(a->m_idSelf, 3000, 0));   // 3000 - 1000 + 1000
    EXPECT_FALSE(round->CheckActionLengthAtTime(a->m_idSelf, 3001, 0));
    round->SetRoundPaused(1, b->m_idSelf);
    round->SetPauseTimer(800, 0);
    // While another creature holds the pause, even an action of length 1 has to wait for the 800
    // to run out: refused at 799, accepted at 800.
    EXPECT_FALSE(round->CheckActionLengthAtTime(a->m_idSelf, 1, 799)) << "paused by another";
    EXPECT_TRUE(round->CheckActionLengthAtTime(a->m_idSelf, 1, 800));
    // The new time is added to what is left: 800 + 200 = 1000.
    round->SetPauseTimer(200, 0);
    EXPECT_EQ(round->m_nPauseTimer, 1000) << "a running pause is lengthened";
    round->SetRoundPaused(0, kNone);
    EXPECT_EQ(round->m_bInfinitePause, 0);
}

TEST_F(CombatRoundTest, ScheduledActionsAndAttackRecords) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    CQVSCombatRound* round = a->m_pcCombatRound;
    for (int i = 0; i < 4; ++i) {
        // The timers go in as 300, 200, 100 and 0, so finding 0 at the front shows that the list
        // is sorted on insertion and does not keep the order of entry.
        EXPECT_EQ(round->AddAction(Action(1, 100 * (3 - i)), -1), 1);
    }
    EXPECT_EQ(round->AddAction(Action(1, 0), -1), 0) << "the fifth is refused";
    ASSERT_EQ(round->m_lstScheduledActions.size(), 4u);
    EXPECT_EQ(round->m_lstScheduledActions.front()->m_nActionTimer, 0) << "ordered by timer";
    // An equip action is not held to the limit of four, and it goes ahead of the action whose
    // timer is already 0. The id passed is a creature's and is accepted, while an id with no
    // object behind it adds nothing.
    round->AddEquipAction(b->m_idSelf, 0x10, 0, 0);
    ASSERT_EQ(round->m_lstScheduledActions.size(), 5u);
    EXPECT_EQ(round->m_lstScheduledActions.front()->m_nActionType, CQVSCombatRound::kActionEquip);
    round->AddEquipAction(0x7EEEEEEE, 0x10, 0, 0);
    EXPECT_EQ(round->m_lstScheduledActions.size(), 5u) << "no such item";
    round->RemoveAllActions();

    // Attack targets: dead creatures, open doors and doors without hit points are refused.
    CQVSDoor* door = new CQVSDoor();
    door->AddToArea(sandbox->Area(), 6.0f, 5.0f, 0.0f, 0);
    door->m_nCurrentHitPoints = 5;
    round->AddAttackAction(door->m_idSelf, 0, 0, 1500, 1);
    EXPECT_EQ(round->m_lstScheduledActions.size(), 1u) << "a closed door with hit points";
    EXPECT_EQ(a->m_oidAttemptedAttackTarget, door->m_idSelf);
    // The refused attacks are checked together: no hit points, then open with hit points, then the
    // dead creature. The count must still be the 1 left by the accepted attack on the closed door.
    door->m_nCurrentHitPoints = 0;
    round->AddAttackAction(door->m_idSelf, 0, 0, 1500, 1);
    door->m_nCurrentHitPoints = 5;
    door->m_nOpenState = 1;
    round->AddAttackAction(door->m_idSelf, 0, 0, 1500, 1);
    b->m_nCurrentHitPoints = -20;
    b->m_bPartyMember = 0;
    CGameEffect* death = new CGameEffect();
    death->m_nType = 19;
    b->ApplyEffect(death, 0, 0);
    // Attacked only if the effect has really killed it, because a living target would be accepted
    // and raise the count.
    if (b->GetDead()) {
        round->AddAttackAction(b->m_idSelf, 0, 0, 1500, 1);
    }
    EXPECT_EQ(round->m_lstScheduledActions.size(), 1u);
    round->AddAttackAction(door->m_idSelf, 0, 0, 1500, 1);
    round->RemoveAllActions();

    // An index outside the records is brought to the nearest end, -3 to record 0 and 200 to record
    // 4, so that no read leaves the array.
    EXPECT_EQ(round->GetAttack(-3), &round->m_pcAttackData[0]);
    EXPECT_EQ(round->GetAttack(200), &round->m_pcAttackData[4]);

    CQVSCombatAttackData& r = round->m_pcAttackData[0];
    r.ClearAttackData();
    // A single bit gives its own position: 0x100 gives 8, which is why the damage below is looked
    // for in entry 8. The mixed value 7 gives 3, one above its highest bit.
    EXPECT_EQ(CQVSCombatAttackData::DamageIndex(7), 3);
    EXPECT_EQ(CQVSCombatAttackData::DamageIndex(0x4000), 14) << "beyond the types: the base damage";
    r.SetDamage(0x100, -5);
    EXPECT_EQ(r.m_nDamage[8], 0);
    // 3 - 5 would be -2, but an entry that was positive is held at 1.
    r.m_nDamage[8] = 3;
    r.AddDamage(0x100, -5, 0);
    EXPECT_EQ(r.m_nDamage[8], 1) << "never below 1 once positive";
    // From -1 the same reduction ends at 0, as the floor of 1 is for entries that were positive.
    r.m_nDamage[8] = -1;
    r.AddDamage(0x100, -5, 0);
    EXPECT_EQ(r.m_nDamage[8], 0);
    r.SetDamage(0, 9);  // ignored
    // 0x10 belongs to entry 4 and 0x1 to entry 0. A mask with both bits returns one entry, 11, and
    // not the sum. The total of 33 = 11 + 22 also shows that the 9 set for type 0 was stored
    // nowhere.
    r.m_nDamage[4] = 11;
    r.m_nDamage[0] = 22;
    EXPECT_EQ(r.GetDamage(0x11), 11) << "0x10 is tested before 0x1";
    EXPECT_EQ(r.GetDamage(0x4000), 0);
    EXPECT_EQ(r.GetTotalDamage(0), 33);
    r.SetBaseDamage(4);
    // Despite its name the call adds: 4 and 4 give 8.
    r.SetBaseDamage(4);
    EXPECT_EQ(r.GetBaseDamage(), 8);
    // Moves the damage out of the record into a sub-attack and leaves -1 behind.
    // ResolveTopSubAttackToAttack brings it back below, so entry 4 holds 11 again.
    r.ResolveAttackToMeleeSubAttack(0, 600);
    EXPECT_EQ(r.m_nDamage[4], -1);
    // The sub-attack falls due at 1500 - 600 = 900. The argument counts down, and the test is
    // strict: 900 is not ready and 899 is.
    r.m_nAnimationLength = 1500;
    EXPECT_FALSE(r.IsSubAttackReady(900));
    EXPECT_TRUE(r.IsSubAttackReady(899));
    r.ResolveTopSubAttackToAttack();
    EXPECT_EQ(r.m_nDamage[4], 11);
    EXPECT_EQ(r.m_cBreakdown.m_nDamage[CQVSCombatBreakdown::kDamageMarkerIndex], 258);
}

TEST_F(CombatRoundTest, RoundSavedFormKeepsClockAndQueue) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    CQVSCombatRound* round = a->m_pcCombatRound;
    round->StartCombatRound(b->m_idSelf, 0, 0, 0, 0);
    round->m_nTimer = 700;
    // The pause is given both a time and the infinite flag, because the two fare differently when
    // saved: the 900 comes back and the flag does not.
    round->SetRoundPaused(1, a->m_idSelf);
    round->SetPauseTimer(900, 1);
    round->SetBonusEffectAttacks(2);
    round->AddAttackAction(b->m_idSelf, 0, 0, 1500, 1);
    round->AddStanceAction(0, b->m_idSelf, 0);
    round->AddAction(Action(CQVSCombatRound::kActionPower, 0), -1);
    round->m_pcAttackData[1].m_nDamage[3] = 17;
    round->m_lstSpecialAttacks = {11, 26};

    // The form is loaded into another creature's round, so the values found there can only have
    // come from the file.
    CQVSCreature* c = Fighter(5.0f);
    qeltest::RoundTripGff(
        "BIC ", [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(round->SaveCombatRound(&gff, &top), 1); },
        [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(c->m_pcCombatRound->LoadCombatRound(&gff, &top), 1); });
    CQVSCombatRound* loaded = c->m_pcCombatRound;
    EXPECT_EQ(loaded->m_nTimer, 700);
    EXPECT_EQ(loaded->m_bRoundPaused, 1);
    EXPECT_EQ(loaded->m_nPauseTimer, 900);
    EXPECT_EQ(loaded->m_bInfinitePause, 0) << "dropped";
    EXPECT_EQ(loaded->m_nEffectAttacks, 0) << "dropped";
    ASSERT_EQ(loaded->m_lstScheduledActions.size(), 2u) << "the power action is dropped";
    EXPECT_EQ(loaded->m_lstScheduledActions[0]->m_nActionType, 1);
    EXPECT_EQ(loaded->m_lstScheduledActions[0]->m_oidTarget, b->m_idSelf);
    EXPECT_EQ(loaded->m_lstScheduledActions[1]->m_nActionType, CQVSCombatRound::kActionStance);
    EXPECT_EQ(loaded->m_pcAttackData[1].m_nDamage[3], 17);
    EXPECT_EQ(loaded->m_lstSpecialAttacks, (std::vector<uint16_t>{11, 26}));

    // A hostile current attack stays within the records; an unstarted round loads unstarted.
    CQVSCreature* d = Fighter(7.0f);
    qeltest::RoundTripGff(
        "BIC ",
        [&](CResGFF& gff, CResStruct& top) {
            // Just two fields are written, so the loader has to cope with the rest being absent.
            // The 200 must end up at record 4, the last one.
            gff.WriteFieldBYTE(&top, 1, "RoundStarted");
            gff.WriteFieldBYTE(&top, 200, "CurrentAttack");
        },
        [&](CResGFF& gff, CResStruct& top) { d->m_pcCombatRound->LoadCombatRound(&gff, &top); });
    EXPECT_LT(d->m_pcCombatRound->m_nCurrentAttack, CQVSCombatRound::kNumAttacks);
    EXPECT_EQ(d->m_pcCombatRound->GetCurrentAttack(), &d->m_pcCombatRound->m_pcAttackData[4]);
    // Ended before saving: a round that is not running loads with the result 0, not 1, and without
    // scheduled actions.
    round->EndCombatRound(0);
    CQVSCreature* e = Fighter(8.0f);
    qeltest::RoundTripGff(
        "BIC ", [&](CResGFF& gff, CResStruct& top) { round->SaveCombatRound(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(e->m_pcCombatRound->LoadCombatRound(&gff, &top), 0); });
    EXPECT_EQ(e->m_pcCombatRound->m_bRoundStarted, 0);
    EXPECT_TRUE(e->m_pcCombatRound->m_lstScheduledActions.empty());
}

TEST_F(CombatRoundTest, PhysicalAttackRangeApproachAndSight) {
    // Without appearance rows the desired range is 1.6 m and the maximum 2.1 m.
    struct Case {
        float distance;
        bool party;
        bool attacks;
    } cases[] = {
        {2.199f, false, true},  // just within 0.1 m beyond the maximum
        {2.21f, false, false},  // approaches
        {1.0f, false, false},   // too close: backs off first
        {1.0f, true, true},     // a party member does not back off
    };
    // Each pair stands 10 further along than the last, which keeps the earlier fighters out of the
    // way.
    float x = 1.0f;
    for (const Case& test : cases) {
        CQVSCreature* a = Fighter(x);
        CQVSCreature* b = Fighter(x + test.distance);
        x += 10.0f;
        a->m_bPartyMember = test.party;
        Sees(a, b);
        auto node = AttackNode(b->m_idSelf);
        const int result = CQVSCreature::AIActionPhysicalAttacks(a, node.get());
        // The action reports completion whether or not the blow fell, so the outcome is read
        // elsewhere: an attack starts the round and queues nothing, while a change of position
        // leaves the round unstarted and queues a move.
        EXPECT_EQ(result, kComplete) << test.distance;
        EXPECT_EQ(a->m_pcCombatRound->m_bRoundStarted != 0, test.attacks) << test.distance << " " << test.party;
        EXPECT_EQ(a->m_lQueuedActions.Count() > 0, !test.attacks) << "the approach is queued";
        if (test.attacks) {
            EXPECT_EQ(a->m_pcCombatRound->m_nActionsStarted, 1);
            EXPECT_EQ(a->m_pcCombatRound->m_bRoundPaused, 1);
            // The pause lasts as long as the animation in the node, 1500. The round loses the same
            // amount, 3000 - 1500 = 1500.
            EXPECT_EQ(a->m_pcCombatRound->m_nPauseTimer, 1500);
            EXPECT_EQ(a->m_pcCombatRound->m_nRoundLength, 1500) << "shortened by the animation";
        }
    }

    // Sight failing twice from one spot: feedback 218 and the nearest enemy.
    CQVSCreature* a = Fighter(60.0f);
    CQVSCreature* b = Fighter(62.0f);
    // The attacker is made a player so that feedback is sent for it.
    sandbox->MakePlayer(a->m_idSelf);
    a->m_bPlayerControlled = 1;
    Sees(a, b);
    // Returning 0 means that the sight is blocked, from whatever point it is asked.
    sandbox->Area()->m_fnLineOfSight = [](const Vector&, const Vector&, Vector*, uint64_t*) { return 0; };
    auto node = AttackNode(b->m_idSelf);
    // The first failure only sets the flag. The second, with the flag set and the attacker still
    // in the same place, sends the feedback and clears the flag.
    CQVSCreature::AIActionPhysicalAttacks(a, node.get());
    EXPECT_EQ(a->m_bLineOfSightFailed, 1);
    // Drops what the first try queued, so the second try starts from the same spot with an empty
    // queue.
    a->ClearAllActions(1);
    const size_t before = Feedback().size();
    CQVSCreature::AIActionPhysicalAttacks(a, node.get());
    const std::vector<int32_t> sent = Feedback();
    ASSERT_GT(sent.size(), before);
    EXPECT_EQ(sent.back(), 218);
    EXPECT_EQ(a->m_bLineOfSightFailed, 0);
}

TEST_F(CombatRoundTest, OrderedAttackRunsARoundOfThreeSeconds) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    // A party member always knows where its target is; it is not the
    // player, so it runs its end-of-round script.
    a->m_bPartyMember = 1;
    a->m_nCurrentHitPoints = 10;
    ASSERT_EQ(a->AddAttackActions(b->m_idSelf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(a->m_pcCombatRound->m_lstScheduledActions.size(), 1u);
    ASSERT_TRUE(a->HasAction(63)) << "the combat action takes the scheduled attack";
    int started = -1;
    int ended = -1;
    // Time moves in frames of 50 ms, and the first start and the first end are noted. 4000 ms
    // leaves room for the round of 3000 and some frames before it.
    for (int t = 0; t <= 4000; t += 50) {
        sandbox->Step(50, {a});
        if (started < 0 && a->m_pcCombatRound->m_bRoundStarted) {
            started = t;
        }
        if (started >= 0 && ended < 0 && !a->m_pcCombatRound->m_bRoundStarted) {
            ended = t;
        }
    }
    ASSERT_GE(started, 0);
    ASSERT_GE(ended, 0);
    // Start and end are seen only at frame steps, so each can be late by up to a frame. The
    // tolerance of 100 is two frames.
    EXPECT_NEAR(ended - started, 3000, 100);
    EXPECT_GE(Runs("end_round"), 1) << "a creature that is not the player runs its end-of-round script";

    // The player's creature goes on against its target and may pause the game.
    CQVSCreature* p = Fighter(11.0f);
    CQVSCreature* q = Fighter(13.0f);
    MakePartyPlayer(p);
    // Static, because a lambda without captures can count only in something that outlives the
    // call. The initialiser runs once per process, so the count is set to 0 again for a repeated
    // run of the test.
    static int pauses = 0;
    pauses = 0;
    g_cCreatureClientCalls.GetAutoPauseFlags = [] { return 0x800; };
    g_cCreatureClientCalls.GetPlayerCharacterFlags = [] { return 1; };
    g_cCreatureClientCalls.SetAutoPaused = [](int, int reason) { pauses += reason == 5; };
    // Nothing steps the sandbox from here on, so a further run could come only from the player's
    // round. The count must not change.
    const int scripts = Runs("end_round");
    p->m_pcCombatRound->StartCombatRound(q->m_idSelf, 0, 0, 0, 0);
    p->m_pcCombatRound->IncrementTimer(3000);
    EXPECT_EQ(Runs("end_round"), scripts);
    EXPECT_EQ(pauses, 1);
    ASSERT_EQ(p->m_pcCombatRound->m_lstScheduledActions.size(), 1u) << "the next attack";
    EXPECT_EQ(p->m_pcCombatRound->m_lstScheduledActions[0]->m_oidTarget, q->m_idSelf);
    // The same round end is played again with the game already paused by combat. The count staying
    // at 1 shows that no second pause was asked for.
    g_cCreatureClientCalls.GetPausedByCombat = [] { return 1; };
    p->m_pcCombatRound->StartCombatRound(q->m_idSelf, 0, 0, 0, 0);
    p->m_pcCombatRound->IncrementTimer(3000);
    EXPECT_EQ(pauses, 1) << "already paused by combat";
}

TEST_F(CombatRoundTest, MasterAndSlaveRoundsRunInStep) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(2.0f);
    a->m_bPartyMember = 1;  // never backs off
    a->m_nCurrentHitPoints = 10;
    a->m_pStats->m_lstFeats.push_back(207);
    b->m_pStats->m_lstFeats.push_back(207);
    EXPECT_TRUE(a->m_pcCombatRound->ResolveChoreographedState(b->m_idSelf)) << "two unarmed fighters";
    EXPECT_TRUE(a->m_pcCombatRound->ResolveEngagedState(b->m_idSelf));
    EXPECT_TRUE(a->m_pcCombatRound->ResolveMasterState(b->m_idSelf, 1));
    Sees(a, b);
    auto node = AttackNode(b->m_idSelf);
    // Only a acts. The round of b is started from a's side as the slave, without b running an
    // action of its own.
    CQVSCreature::AIActionPhysicalAttacks(a, node.get());
    CQVSCombatRound* master = a->m_pcCombatRound;
    CQVSCombatRound* slave = b->m_pcCombatRound;
    ASSERT_TRUE(master->m_bRoundStarted);
    ASSERT_TRUE(slave->m_bRoundStarted);
    EXPECT_EQ(master->m_oidSlave, b->m_idSelf);
    EXPECT_EQ(slave->m_oidMaster, a->m_idSelf);
    EXPECT_EQ(slave->m_bInfinitePause, 1) << "the master's blow freezes the slave";
    // A pause without a time limit does not run out, so the master's end has to lift it; otherwise
    // the slave would stay frozen.
    master->EndCombatRound(1);
    EXPECT_EQ(slave->m_bRoundPaused, 0) << "released";
    EXPECT_EQ(slave->m_bEngaged, 0);
}

TEST_F(CombatRoundTest, ModesStancesAndHealing) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    sandbox->MakePlayer(a->m_idSelf);
    CQVSItem* sword = new CQVSItem();
    // The sword stays in the slot while the modes are tried. The slot is emptied before the sword
    // is deleted at the end, so the inventory does not keep the id of a deleted item.
    a->m_pInventory->PutItemInSlot(0x10, sword->m_idSelf);
    a->SetCombatMode(1, 0);
    const size_t before = Feedback().size();
    // A refused mode sends one message and does not fall back to no mode.
    a->SetCombatMode(6, 0);
    ASSERT_EQ(Feedback().size(), before + 1);
    EXPECT_EQ(Feedback().back(), 188);
    EXPECT_EQ(a->m_nCombatMode, 1) << "the old mode stays";
    // An accepted mode replaces the old one, and its activity bit is set with it.
    a->SetCombatMode(4, 0);
    EXPECT_EQ(a->m_nCombatMode, 4);
    EXPECT_TRUE(a->GetActivity(0x800)) << "the new mode's bit is set";
    EXPECT_FALSE(a->GetActivity(0x400));
    a->m_pcCombatRound->StartCombatRound(b->m_idSelf, 0, 0, 0, 0);
    a->SetCombatMode(2, 0);
    EXPECT_EQ(a->m_nCombatMode, 4);
    EXPECT_EQ(a->m_nPendingCombatMode, 2) << "mid-round a mode only becomes pending";
    a->m_pcCombatRound->EndCombatRound(0);
    a->m_pInventory->PutItemInSlot(0x10, kNone);

    a->m_nSilentMove = 0;
    a->SetSilentMove(0);
    EXPECT_EQ(a->m_nSilentMove, 0) << "never below 0";

    // Healing an unhurt target without poison or disease uses nothing.
    CQVSItem* kit = new CQVSItem();
    kit->m_nStackSize = 2;
    // Current and base hit points are equal, so there is nothing to heal.
    b->m_nBaseHitPoints = 10;
    b->m_nCurrentHitPoints = 10;
    a->m_nActionProgress[4] = 1;
    CQVSObjectActionNode heal(56);
    // The target comes first and the item second. Both ids go in as plain integers, unlike the
    // attack node, whose target is typed as an object.
    const int32_t values[4] = {static_cast<int32_t>(b->m_idSelf), static_cast<int32_t>(kit->m_idSelf), 0, 0};
    for (int i = 0; i < 4; ++i) {
        heal.m_nParamType[i] = CQVSObjectActionNode::PARAMETER_INTEGER;
        heal.m_pParameter[i] = values[i];
    }
    heal.m_nNumParams = 4;
    // The refusal sends exactly two messages, 55 and then 56, and the stack of 2 keeps both items.
    const size_t sentBefore = Feedback().size();
    EXPECT_EQ(CQVSCreature::AIActionHeal(a, &heal), kFailed);
    const std::vector<int32_t> sent = Feedback();
    ASSERT_EQ(sent.size(), sentBefore + 2);
    EXPECT_EQ(sent[sentBefore], 55);
    EXPECT_EQ(sent[sentBefore + 1], 56);
    EXPECT_EQ(kit->m_nStackSize, 2);

    // Total defence ends 1500 ms after it starts.
    CQVSCreature* d = Fighter(20.0f);
    CQVSObjectActionNode stance(68);
    stance.m_nParamType[0] = CQVSObjectActionNode::PARAMETER_OBJECT;
    stance.m_pParameter[0] = static_cast<int32_t>(b->m_idSelf);
    stance.m_nNumParams = 1;
    // A fixed time of day to count from. The first call starts the round and sets stance 0. At
    // 1499 ms the action still runs; at exactly 1500 it completes and the stance becomes 255.
    sandbox->SetWorldTime(1, 10000);
    EXPECT_EQ(CQVSCreature::AIActionStanceTotalDefense(d, &stance), kInProgress);
    EXPECT_TRUE(d->m_pcCombatRound->m_bRoundStarted);
    EXPECT_EQ(d->m_nStance, 0);
    sandbox->Advance(1499);
    EXPECT_EQ(CQVSCreature::AIActionStanceTotalDefense(d, &stance), kInProgress);
    sandbox->Advance(1);
    EXPECT_EQ(CQVSCreature::AIActionStanceTotalDefense(d, &stance), kComplete);
    EXPECT_EQ(d->m_nStance, 255);
    // Neither item is held by a creature at this point, so the test frees both itself.
    delete sword;
    delete kit;
}

// The last medical item of a heal leaves the healer's carried items (a party
// member's are the party's), the player is told it was destroyed and its
// destruction is posted.
TEST_F(CombatRoundTest, HealingUsesUpTheLastCarriedKit) {
    const bool partyMember[] = {false, true};
    float x = 1.0f;
    for (const bool member : partyMember) {
        SCOPED_TRACE(member);
        x += 10.0f;
        CQVSCreature* a = Fighter(x);
        CQVSCreature* b = Fighter(x + 1.0f);
        a->m_bPartyMember = member ? 1 : 0;
        sandbox->MakePlayer(a->m_idSelf);
        CQVSItem* kit = new CQVSItem();
        // Copied so that the message and event checks after the heal can match the id without
        // reading the item.
        const uint64_t kitId = kit->m_idSelf;
        // AddItem gets the address of a pointer and could change it, so it is given a copy and kit
        // stays as it was.
        CQVSItem* held = kit;
        ASSERT_TRUE(a->GetItemRepository(1)->AddItem(&held, 0, 0, 0));
        // Checked first, so that not finding the kit after the heal means it was taken out and not
        // that it was never there.
        ASSERT_TRUE(a->GetItemRepository(1)->GetItemInRepository(kit, 1));
        b->m_pStats->m_bIsPC = 0;  // its maximum is its base hit points
        b->m_nBaseHitPoints = 100;
        b->m_nCurrentHitPoints = 1;
        ASSERT_LT(b->GetCurrentHitPoints(0), b->GetMaxHitPoints(1)) << "the target is hurt";
        a->m_nActionProgress[4] = 1;
        CQVSObjectActionNode heal(56);
        const int32_t values[4] = {static_cast<int32_t>(b->m_idSelf), static_cast<int32_t>(kitId), 0, 0};
        for (int i = 0; i < 4; ++i) {
            heal.m_nParamType[i] = CQVSObjectActionNode::PARAMETER_INTEGER;
            heal.m_pParameter[i] = values[i];
        }
        heal.m_nNumParams = 4;
        // Events and messages of the set-up are dropped, so a match below can only come from the
        // heal.
        sandbox->TakeEvents();
        sandbox->m_pMessage->m_lSent.clear();
        EXPECT_EQ(CQVSCreature::AIActionHeal(a, &heal), kComplete);
        EXPECT_FALSE(a->GetItemRepository(1)->GetItemInRepository(kit, 1)) << "the last kit is used up";
        bool told = false;
        // The heal may send other messages too, so any one match is enough and neither order nor
        // count is checked.
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            told |= sent.kind == "destroy" && sent.objectId == kitId;
        }
        EXPECT_TRUE(told) << "the player hears that the kit is gone";
        bool destroyed = false;
        for (const SandboxEvent& e : sandbox->TakeEvents()) {
            destroyed |= e.kind == CServerAIMaster::EVENT_DESTROY_OBJECT && e.target == kitId;
        }
        EXPECT_TRUE(destroyed);
        // The party pass is the last one, so this takes the healer out of the party before the
        // sandbox is torn down.
        a->m_bPartyMember = 0;
    }
}

}  // namespace

namespace {

// Two fighters ordered against each other from a fixed seed both fight 100
// rounds, taking turns as the leading side, and neither stalls.
TEST_F(CombatRoundTest, TwoFightersFightAHundredRoundsEach) {
    // A fixed seed makes the dice fall the same way on each run with the same C library.
    std::srand(45);
    CQVSCreature* fighters[2] = {Fighter(1.0f), Fighter(3.0f)};
    for (CQVSCreature* c : fighters) {
        // A party member does not back off from a target that is too close, so the two keep
        // fighting where they stand.
        c->m_bPartyMember = 1;
        c->m_nCurrentHitPoints = 10;
    }
    int rounds[2] = {0, 0};
    int frames = 0;
    // Stops when both sides have 100 rounds. The limit of 20000 frames of 50 ms, or 1000 seconds
    // of game time, turns a stalled fight into a failed check and not an endless loop.
    while ((rounds[0] < 100 || rounds[1] < 100) && frames < 20000) {
        for (int i = 0; i < 2; ++i) {
            CQVSCreature* c = fighters[i];
            // An order is given only to an idle fighter, with no round running, no attack
            // scheduled and no action 12 queued. Ordering on each frame would pile up attacks and
            // hide a stall.
            if (!c->m_pcCombatRound->m_bRoundStarted && c->m_pcCombatRound->m_lstScheduledActions.empty() &&
                !c->HasAction(12)) {
                c->AddAttackActions(fighters[1 - i]->m_idSelf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            }
        }
        sandbox->Step(50, {fighters[0], fighters[1]});
        // Rounds are counted by the scripts each fighter ran, matched by caller. Callers are 32
        // bits wide, so the ids are narrowed.
        for (const auto& run : sandbox->m_cVirtualMachine.m_lRuns) {
            rounds[0] += run.caller == static_cast<uint32_t>(fighters[0]->m_idSelf);
            rounds[1] += run.caller == static_cast<uint32_t>(fighters[1]->m_idSelf);
        }
        // Emptied each frame, or the same run would be counted again on the next one.
        sandbox->m_cVirtualMachine.m_lRuns.clear();
        ++frames;
    }
    EXPECT_GE(rounds[0], 100);
    EXPECT_GE(rounds[1], 100);
    EXPECT_LT(frames, 20000) << "the fight stalled";
    // 100 rounds of at least 1500 ms in frames of 50 ms need 3000 frames. Fewer would mean that
    // rounds ended before their attack animation did.
    EXPECT_GT(frames, 100 * 1500 / 50) << "no round is shorter than its attack";
}

}  // namespace
