// The creature's per-frame update and the services run on its data.
#include <gtest/gtest.h>

#include <vector>

#include <cstring>
#include <memory>

#include "CGameEffect.h"
#include "CQVLevelStats.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::SandboxRules;

// Advances creatures through sandbox frames and checks what is left behind: hit points, Psi
// points, AI level, script runs, position and action summary. The frame tests create a creature,
// set its fields directly, call ResetUpdateTimes and then move the clock with Step, so the first
// frame is measured from the reset. Other tests call one service without a frame, such as
// UpdateActionQueue, HandleAutoBalancing or HandleAlignmentInfluence. Rule tables go in through
// the sandbox constructor and must be filled in before it. Queue and AddEffect put actions and
// effects straight on the creature.
constexpr uint32_t kCreatureAIUpdateNone = 0x7F000000;

// One parameter of a queued action: its kind and 32-bit value.
struct Param {
    uint32_t type;
    // Holds the raw 32 bits whatever the kind, because AddAction takes untyped pointers and learns
    // how to read them from the matching type entry.
    uint32_t bits;
};

Param Obj(uint32_t id) {
    return {CQVSObjectActionNode::PARAMETER_OBJECT, id};
}
Param Int(int32_t v) {
    return {CQVSObjectActionNode::PARAMETER_INTEGER, static_cast<uint32_t>(v)};
}
Param Flt(float f) {
    Param p{CQVSObjectActionNode::PARAMETER_FLOAT, 0};
    // Copies the bit pattern instead of converting the value: 1.5f is kept as 0x3FC00000, where a
    // cast to uint32_t would give 1.
    std::memcpy(&p.bits, &f, sizeof f);
    return p;
}

void Queue(CQVSCreature* c, uint32_t type, std::vector<Param> params) {
    std::vector<uint32_t> types;
    std::vector<void*> values;
    // The loop variable must be a reference: values collects addresses inside params, and these
    // have to stay valid until AddAction returns. A copy would leave dangling pointers.
    for (Param& p : params) {
        types.push_back(p.type);
        values.push_back(&p.bits);
    }
    // The same group value 0xFFFF is passed for each action, yet SummaryEntries finds the groups
    // numbered 0, 1, 2 and so on, so it does not tie the actions together.
    c->AddAction(type, 0xFFFF, types.data(), values.data(), static_cast<int>(params.size()));
}

void AddEffect(CQVSCreature* c, uint16_t type, int32_t integer0 = 0) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = type;
    // Permanent, so the effect cannot run out while a test steps through its frames.
    effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    effect->SetInteger(0, integer0);
    // Goes directly into the applied list, so a test sees what later code reads from the list and
    // not what applying an effect might do at once.
    c->m_appliedEffects.Add(effect);
}

// A party member in the sandbox's area, 50 of 100 hit points; a non-player
// Psi user with 100 Psi points and none left.
CQVSCreature* PartyMember(CreatureSandbox& sandbox) {
    CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 5.0f, 5.0f);
    c->m_bPartyMember = 1;
    c->m_nBaseHitPoints = 100;
    c->m_nCurrentHitPoints = 50;
    c->m_pStats->m_bIsPC = 0;
    // With class 3 the creature has a Psi maximum; ByKindOfCreature shows that base points without
    // a Psi-using class give 0.
    c->m_pStats->m_ClassInfo[0].m_nClass = 3;
    c->m_pStats->m_nBasePsiPoints = 100;
    c->m_pStats->m_nGoodEvil = 50;
    // Comes last and sets the starting point for the first frame's length. Tests that change
    // fields afterwards, such as startHP, do so before stepping.
    c->ResetUpdateTimes(sandbox.Day(), sandbox.Time());
    return c;
}

void Frames(CreatureSandbox& sandbox, CQVSCreature* c, int count, uint32_t ms) {
    for (int i = 0; i < count; ++i) {
        // Passes just this creature, so others made earlier in the same sandbox are not updated by
        // these steps.
        sandbox.Step(ms, {c});
    }
}

TEST(CreatureRegeneration, SixteenMillisecondFramesAddUp) {
    struct Case {
        const char* name;
        const char* timePerHP;
        int effects113;
        int disableRegen;
        int32_t startHP;
        int frames;
        int32_t hp;
        // Checked just as zero or above zero, so a case does not depend on the exact number of Psi
        // points.
        int fpGained;  // 0 none, 1 some
    } cases[] = {
        // 63 frames are 1.008 s: one hit point; whole-second division gives none.
        {"one point a second", "1", 0, 0, 50, 63, 51, 1},
        {"no period caps at the maximum", "0", 0, 0, 50, 1, 100, 1},
        {"two modifiers quadruple", "1", 2, 0, 50, 63, 54, 1},
        {"regeneration switched off keeps Psi", "1", 0, 1, 50, 63, 50, 1},
        {"nothing at 0 hit points", "1", 0, 0, 0, 63, 0, 0},
    };
    for (const Case& test : cases) {
        SandboxRules rules = qeltest::DefaultCreatureRules();
        // Has to be set before the sandbox is constructed from the rules, which is why each case
        // builds its own sandbox.
        rules.regeneration["TimePerHP"] = test.timePerHP;
        CreatureSandbox sandbox(rules);
        CQVSCreature* c = PartyMember(sandbox);
        c->m_nCurrentHitPoints = test.startHP;
        // Each effect of type 113 doubles the rate: two of them make 2 x 2 = 4 points in the
        // second that otherwise gives one, so 50 becomes 54.
        for (int i = 0; i < test.effects113; ++i) {
            AddEffect(c, 113);
        }
        sandbox.PartyTable().m_bDisableRegen = test.disableRegen;
        Frames(sandbox, c, test.frames, 16);
        EXPECT_EQ(c->m_nCurrentHitPoints, test.hp) << test.name;
        EXPECT_EQ(c->m_pStats->m_nCurrentPsiPoints > 0, test.fpGained != 0) << test.name;
        // Level 4 is expected in all five cases, even at 0 hit points: here it depends on party
        // membership, not on regeneration.
        EXPECT_EQ(c->m_nAILevel, 4) << test.name;
    }
}

TEST(CreatureRegeneration, PsiFollowsAlignmentAgainstTheRoom) {
    struct Case {
        int16_t goodEvil;
        int16_t expected;  // 11 frames of 16 ms at 1.6 points a frame, scaled
    } cases[] = {{30, 8}, {50, 17}, {70, 26}};
    CreatureSandbox sandbox;
    // The room's rating is the reference for the creature's alignment. Equal values give the plain
    // rate: 11 x 1.6 = 17.6, read as 17. An alignment 20 lower fits half the rate, 8.8 read as 8,
    // and 20 higher fits one and a half times, 26.4 read as 26.
    sandbox.SetRoomPsiRating(sandbox.Area(), 50);
    for (const Case& test : cases) {
        CQVSCreature* c = PartyMember(sandbox);
        c->m_pStats->m_nGoodEvil = test.goodEvil;
        EXPECT_EQ(c->GetMaxPsiPoints(), 100);
        Frames(sandbox, c, 11, 16);
        // The fraction has to be carried from frame to frame. Cutting 1.6 to a whole point each
        // frame would give 11 here instead of 17.
        EXPECT_EQ(c->m_pStats->m_nCurrentPsiPoints, test.expected) << test.goodEvil;
    }
}

TEST(CreatureRegeneration, TemporaryPsiStaysItsOwnPool) {
    CreatureSandbox sandbox;
    CQVSCreature* c = PartyMember(sandbox);
    // One point below the maximum, so the 20 frames, worth about 32 points at the plain rate, must
    // stop at 100. The 30 temporary points neither count towards that limit nor take up the
    // surplus.
    c->m_pStats->m_nCurrentPsiPoints = 99;
    c->m_pStats->m_nTemporaryPsiPoints = 30;
    Frames(sandbox, c, 20, 16);
    EXPECT_EQ(c->m_pStats->m_nCurrentPsiPoints, 100);
    EXPECT_EQ(c->m_pStats->m_nTemporaryPsiPoints, 30);
}

TEST(CreatureMaxPsi, ByKindOfCreature) {
    CreatureSandbox sandbox;
    CQVSCreature* c = sandbox.NewCreature();
    CQVSCreatureStats* s = c->m_pStats;
    s->m_bIsPC = 0;
    // Balancing also changes the level that GetLevel returns, which would upset the modifier x
    // level term below.
    c->m_nMultiplierSet = 0;  // not autobalanced
    s->m_nBasePsiPoints = 40;
    s->SetWISBase(14);  // +2
    EXPECT_EQ(c->GetMaxPsiPoints(), 0) << "no Psi-using class";
    s->m_ClassInfo[0].m_nClass = 4;
    s->m_ClassInfo[0].m_nLevel = 3;
    // Base points plus the Wisdom modifier for each level: 40 + 2 x 3 = 46.
    EXPECT_EQ(c->GetMaxPsiPoints(), 40 + 2 * 3);
    AddEffect(c, 109);
    s->m_lstFeats.push_back(116);
    c->m_nBonusPsiPoints = 5;
    // The effect and the feat add 90 between them and the bonus field 5, on top of the 46 from
    // before: 141 in all.
    EXPECT_EQ(c->GetMaxPsiPoints(), 46 + 40 + 5 + 50);
    // The race overrides everything else: class, effect, feat and bonus are still set, and the
    // maximum is 0.
    s->m_nRace = 5;
    EXPECT_EQ(c->GetMaxPsiPoints(), 0) << "automech";

    CQVSCreature* pc = sandbox.NewCreature();
    CQVSCreatureStats* p = pc->m_pStats;
    p->m_ClassInfo[0].m_nClass = 3;
    p->SetWISBase(8);  // -1
    // A player character's maximum is summed from the gain stored for each level, with the Wisdom
    // modifier applied per level: 6 - 1 = 5 for the first. The second would fall to 0 and is held
    // at 1.
    p->m_lstLevelStats[0]->m_nPsiGain = 6;
    p->m_lstLevelStats.push_back(new CQVLevelStats());
    p->m_lstLevelStats[1]->m_nPsiGain = 1;  // max(1, 1 - 1)
    EXPECT_EQ(pc->GetMaxPsiPoints(), 5 + 1);
    // The stored gains of both levels are still there, but they count for nothing once the last
    // class does not use Psi.
    p->m_ClassInfo[0].m_nClass = 0;
    EXPECT_EQ(pc->GetMaxPsiPoints(), 0) << "player character without a Psi-using last class";
}

TEST(CreatureUpdate, EndOfRoundScriptAndCombatTimer) {
    CreatureSandbox sandbox;
    CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 5.0f, 5.0f);
    c->m_pStats->m_bIsPC = 0;
    c->m_nCurrentHitPoints = c->m_nBaseHitPoints = 10;
    c->m_sScripts[CQVSCreature::SCRIPT_END_ROUND] = "k_end_round";
    c->ResetUpdateTimes(sandbox.Day(), sandbox.Time());
    c->SetCombatState(1, 0, 1);
    // Seven frames of one second pass the 3000 and 6000 ms marks and stop short of 9000, hence two
    // runs.
    Frames(sandbox, c, 7, 1000);
    // The spawn and heartbeat scripts run too; only the end-of-round ones count.
    std::vector<qeltest::RecordingVirtualMachine::Run> endRound;
    for (const auto& run : sandbox.m_cVirtualMachine.m_lRuns) {
        if (run.name == "k_end_round") {
            endRound.push_back(run);
        }
    }
    // An assertion that stops the test, because the lines below index into endRound.
    ASSERT_EQ(endRound.size(), 2u) << "at 3000 and 6000 ms";
    EXPECT_EQ(endRound[0].caller, c->m_idSelf);
    EXPECT_EQ(endRound[0].flag, 1);
    EXPECT_EQ(c->m_nAILevel, 2) << "in combat";
    EXPECT_EQ(c->m_nCombatTimer, 8000) << "held";

    // With the hold released the timer runs down from 8000. After eight one-second frames the
    // creature still counts as fighting, and the ninth ends the combat.
    c->m_bCombatTimerHold = 0;
    Frames(sandbox, c, 8, 1000);
    EXPECT_EQ(c->m_bCombatState, 1);
    Frames(sandbox, c, 1, 1000);
    EXPECT_EQ(c->m_bCombatState, 0);
    EXPECT_EQ(c->m_nAILevel, 0) << "out of combat in an area without players";
}

TEST(CreatureUpdate, FrameDeltaCountsWholeDays) {
    CreatureSandbox sandbox;
    CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 5.0f, 5.0f);
    const uint32_t dayLength = sandbox.Internal()->m_pWorldTimer->m_nDayLengthMs;
    c->ResetUpdateTimes(sandbox.Day(), sandbox.Time());
    // A step of a day and 500 ms moves the time of day by just 500. Comparing times without the
    // day number would lose the whole day.
    sandbox.Step(dayLength + 500, {c});
    EXPECT_EQ(c->m_nFrameDelta, dayLength + 500);
    // A normal frame afterwards shows that the stored day and time moved on, so the long day is
    // not counted again.
    sandbox.Step(16, {c});
    EXPECT_EQ(c->m_nFrameDelta, 16u);
}

TEST(CreatureUpdate, PartyMemberOffTheWalkmeshGoesToItsSafePlace) {
    CreatureSandbox sandbox;
    CQVSCreature* c = PartyMember(sandbox);
    c->m_vPosition = Vector(-20.0f, 5.0f, 0.0f);
    // The last vector is the slot's safe place, (4, 4, 0); the search starts from there, not from
    // the creature's position at x = -20.
    sandbox.m_lPartySlots.push_back({1, c, Vector(), Vector(1, 0, 0), Vector(4.0f, 4.0f, 0.0f)});
    // Stands in for the area's search. It shifts x by 0.5, so the result 4.5 proves that the
    // search's answer is used, and returns a height of 9 that must not reach the creature.
    sandbox.Area()->m_fnSafeLocation = [](const Vector& p, float radius, uint64_t, Vector* out) {
        EXPECT_FLOAT_EQ(radius, 5.0f);
        *out = Vector(p.x + 0.5f, p.y, 9.0f);
        return 1;
    };
    sandbox.m_nGlobalDialogState = 1;
    sandbox.Step(16, {c});
    EXPECT_FLOAT_EQ(c->m_vPosition.x, -20.0f) << "not during a conversation";
    sandbox.m_nGlobalDialogState = 0;
    sandbox.Step(16, {c});
    EXPECT_FLOAT_EQ(c->m_vPosition.x, 4.5f);
    EXPECT_FLOAT_EQ(c->m_vPosition.z, 0.0f) << "the height under the old position";
    sandbox.Step(16, {c});
    EXPECT_EQ(c->m_nRoomIndex, 0);
    // Three frames, one search: the first was held back by the conversation, the second moved the
    // creature, and the third found it on the walkmesh.
    EXPECT_EQ(sandbox.Area()->m_nSafeLocationCalls, 1) << "on the walkmesh no search runs";
}

TEST(CreatureActionQueue, SummaryEntries) {
    CreatureSandbox sandbox;
    CQVSCreature* c = sandbox.NewCreature();
    // Twelve actions for the ten entries read below, which must hold the first ten in queue order.
    for (int i = 0; i < 12; ++i) {
        Queue(c, 7, {Obj(100 + i)});
    }
    c->UpdateActionQueue();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(c->m_pActionQueue[i].m_nGroupId, i);
        EXPECT_EQ(c->m_pActionQueue[i].m_nDisplayActionId, 1);
        EXPECT_EQ(c->m_pActionQueue[i].m_oidTarget, uint64_t(100 + i));
    }

    c->ClearAllActions(1);
    Queue(c, 2, {Obj(5)});  // no display id: skipped without an entry
    Queue(c, 46, {Obj(0x12345), Int(0), Int(0), Obj(6), Flt(1), Flt(2), Flt(3)});  // its item is gone
    Queue(c, 15, {Int(77)});  // a short node: the rest reads as none
    Queue(c, 1, {Flt(1.5f), Flt(2.5f), Flt(0), Obj(9), Int(0), Int(64)});  // flags above 63
    c->UpdateActionQueue();
    // Four actions, three entries: type 2 takes none, the item power takes entry 0 although its
    // item cannot be found, and types 15 and 1 follow in entries 1 and 2.
    EXPECT_EQ(c->m_pActionQueue[0].m_nGroupId, -1) << "the item power's entry is used up empty";
    EXPECT_EQ(c->m_pActionQueue[1].m_nPowerId, 77);
    EXPECT_EQ(c->m_pActionQueue[1].m_oidTarget, kCreatureAIUpdateNone);
    EXPECT_EQ(c->m_pActionQueue[1].m_nTargetLocation[0], 0u);
    // Flags of 64 leave the entry without an action or target, although object 9 was passed. The
    // same action with 63 is summarised in full below.
    EXPECT_EQ(c->m_pActionQueue[2].m_nDisplayActionId, 0);
    EXPECT_EQ(c->m_pActionQueue[2].m_oidTarget, kCreatureAIUpdateNone);
    for (int i = 3; i < 10; ++i) {
        EXPECT_EQ(c->m_pActionQueue[i].m_nGroupId, -1) << i;
    }

    c->ClearAllActions(1);
    Queue(c, 1, {Flt(1.5f), Flt(2.5f), Flt(0), Obj(9), Int(0), Int(63)});
    Queue(c, 29, {Int(3), Obj(8), Flt(4), Flt(5), Flt(6)});
    Queue(c, 9, {Obj(11), Flt(7), Flt(8), Flt(9)});
    c->UpdateActionQueue();
    float x = 0;
    // The summary stores coordinates as raw 32-bit patterns, so they are copied back into a float
    // before comparing.
    std::memcpy(&x, &c->m_pActionQueue[0].m_nTargetLocation[0], sizeof x);
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_EQ(c->m_pActionQueue[0].m_oidTarget, 9u);
    EXPECT_EQ(c->m_pActionQueue[1].m_oidTarget, 8u);
    std::memcpy(&x, &c->m_pActionQueue[2].m_nTargetLocation[2], sizeof x);
    EXPECT_FLOAT_EQ(x, 9.0f);
    // Object 11 was the first parameter of this action, but the entry reports just the location
    // and no target.
    EXPECT_EQ(c->m_pActionQueue[2].m_oidTarget, kCreatureAIUpdateNone);
    EXPECT_EQ(c->m_pActionQueue[3].m_nGroupId, -1);
}

TEST(CreatureActionQueue, RebuiltForTheSteeredCreatureEvery300ms) {
    CreatureSandbox sandbox;
    CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 5.0f, 5.0f);
    c->ResetUpdateTimes(sandbox.Day(), sandbox.Time());
    sandbox.Step(16, {c});
    EXPECT_EQ(c->m_nLastSummaryTime, 0u) << "not steered";
    c->m_bPlayerControlled = 1;
    sandbox.Step(100, {c});
    const uint32_t first = sandbox.Time();
    // The first frame under player control writes the summary at once. The next ones come 100 and
    // 200 ms later and leave it alone; the one at 300 ms writes again, so the limit itself is
    // included.
    EXPECT_EQ(c->m_nLastSummaryTime, first);
    Frames(sandbox, c, 2, 100);
    EXPECT_EQ(c->m_nLastSummaryTime, first) << "200 ms since the last summary";
    Frames(sandbox, c, 1, 100);
    EXPECT_EQ(c->m_nLastSummaryTime, sandbox.Time());
}

TEST(CreatureBalance, AutoBalancingScalesAndClampsHitPoints) {
    SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.autoBalance.columns = {"LevelMult", "VPMult"};
    rules.autoBalance.rowLabels = {"0", "1", "2"};
    rules.autoBalance.cells = {{"0", "0"}, {"0.5", "1.0"}, {"1", "0.5"}};
    CreatureSandbox sandbox(rules);
    sandbox.Internal()->m_cGlobalVariableTable.SetValueNumber(CQelString("G_PC_LEVEL"), 10);
    struct Case {
        uint8_t row;
        int32_t party;
        int32_t hp;
        int32_t expected;
    } cases[] = {
        {1, 0, 10, 90},         // (10 - 2) x 1.0 + 1
        {2, 0, 10, 50},         // (10 - 2) x 0.5 + 1
        {1, 0, 20000, 32767},   // held within 16 bits
        {0, 0, 10, 10},         // no row
        {1, 1, 10, 10},         // party members are not balanced
    };
    for (const Case& test : cases) {
        CQVSCreature* c = sandbox.NewCreature();
        c->m_pStats->m_bIsPC = 0;  // its maximum is its base hit points
        c->m_nMultiplierSet = test.row;
        c->m_bPartyMember = test.party;
        c->m_nBaseHitPoints = test.hp;
        // Read before balancing, because the call raises the current hit points to the new maximum
        // when it applies and leaves them alone when it does not.
        const int32_t current = c->m_nCurrentHitPoints;
        c->HandleAutoBalancing();
        EXPECT_EQ(c->m_nBaseHitPoints, test.expected) << int(test.row) << " " << test.hp;
        EXPECT_EQ(c->m_nCurrentHitPoints, test.party || !test.row ? current : test.expected);
    }
    CQVSCreature* c = sandbox.NewCreature();
    c->m_pStats->m_bIsPC = 0;
    c->m_nMultiplierSet = 1;
    c->m_pStats->m_ClassInfo[0].m_nLevel = 3;
    c->m_nPCLevelAtSpawn = 8;
    // The level term uses the level stored at spawn: 8 x 0.5 = 4, so 3 + 4 - 1 = 6. The global
    // level of 10 would give 7.
    EXPECT_EQ(c->m_pStats->GetLevel(0), 3 + 4 - 1);
}

TEST(CreatureInfluence, CompanionAlignmentFromInfluence) {
    SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.influence.columns = {"Tag", "BaseInfluence"};
    rules.influence.rowLabels = {"0", "1"};
    rules.influence.cells = {{"brask", "100"}, {"Tavik", "50"}};
    CreatureSandbox sandbox(rules);
    CQVGlobalVariableTable& globals = sandbox.Internal()->m_cGlobalVariableTable;
    struct Case {
        const char* tag;
        int pcAlign;
        int16_t base;
        int16_t expected;
    } cases[] = {
        {"BRASK", 50, 30, 30},   // a neutral player leaves the base alignment
        {"brask", 100, 30, 100},  // full influence pulls all the way
        {"brask", 0, 30, 0},
        {"tavik", 100, 30, 30},  // influence 50 is neutral
        {"sorell", 0, 130, 100},  // fixed by its base, clamped
        {"stranger", 100, 30, -7},  // no row: unchanged
    };
    for (const Case& test : cases) {
        globals.SetValueNumber(CQelString("G_PC_Align_Val"), static_cast<char>(test.pcAlign));
        CQVSCreature* c = sandbox.NewCreature();
        c->m_sTag = test.tag;
        // A value outside the 0 to 100 range, so a creature the call leaves alone cannot be
        // mistaken for one given a real alignment.
        c->m_pStats->m_nGoodEvil = -7;
        c->m_pStats->m_nBaseCompanionAlignment = test.base;
        c->HandleAlignmentInfluence();
        // Tags match without regard to case: BRASK finds brask and tavik finds Tavik. The sorell
        // tag has no row either, but takes its base of 130, clamped to 100.
        EXPECT_EQ(c->m_pStats->m_nGoodEvil, test.expected) << test.tag << " " << test.pcAlign;
    }
    EXPECT_EQ(sandbox.PartyTable().GetInfluence(0), 100) << "the base influence is stored";
    EXPECT_EQ(sandbox.PartyTable().GetInfluence(1), 50);
}

TEST(CreatureStats, AccumulatorsKeepFractions) {
    CreatureSandbox sandbox;
    CQVSCreatureStats* s = sandbox.NewCreature()->m_pStats;
    EXPECT_EQ(s->AdjustHPAccumulatorBy(0.4f), 0);
    EXPECT_EQ(s->AdjustHPAccumulatorBy(0.4f), 0);
    // Three times 0.4 makes 1.2: the whole point is returned and 0.2 stays for the next call.
    EXPECT_EQ(s->AdjustHPAccumulatorBy(0.4f), 1);
    EXPECT_NEAR(s->m_fHPAccumulator, 0.2f, 1e-5);
    EXPECT_EQ(s->AdjustFPAccumulatorBy(-0.5f), 0);
    // Negative sums are cut towards zero: -0.5 gives 0, then -1.2 gives -1. Rounding down would
    // have returned -1 on the first call.
    EXPECT_EQ(s->AdjustFPAccumulatorBy(-0.7f), -1);
    EXPECT_EQ(s->AdjustHPAccumulatorBy(1e9f), 32767);
    for (auto [score, modifier] : {std::pair{10, 0}, {11, 0}, {9, -1}, {8, -1}, {7, -2}, {3, -4}, {18, 4}}) {
        // Half the distance from 10, rounded down: 7 gives -1.5 and so -2. Plain integer division
        // cuts towards zero and would give -1.
        EXPECT_EQ(CQVSCreatureStats::CalcStatModifier(static_cast<uint8_t>(score)), modifier) << score;
    }
}

}  // namespace
