/*
 * Runs script commands by number against a sandbox server and checks what they leave on the
 * virtual machine's stack. The tests set creature fields directly, run a command through the
 * fixture's Call, and fetch the answer with Int or Object, which pop it so that the next call
 * finds no old value. The fixture registers the sandbox's command object with the machine for the
 * length of a test. Its rules carry an experience table and two races, on which the multi-class
 * tests base their numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPathfindInformation.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"

// Stance, combat-record and attacker queries, and the multi-class grant.

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;

// This id has two roles: the object getters must answer it when there is nothing to name, and Call
// takes it to mean that the command runs without a caller.
const uint32_t kCreatureRecordCommandsNone = 0x7F000000;
const uint32_t kCreatureRecordCommandsUnknown = 0x00ABCDEF;
const uint8_t kRaceFavouringClass9 = 1;

// Experience table: level n needs n × 1000; race 1 favours class 9.
qeltest::SandboxRules CreatureRecordCommandsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable& experience = rules.tables["EXPTABLE"];
    experience.columns = {"XP"};
    for (int level = 0; level <= 50; ++level) {
        experience.rowLabels.push_back(std::to_string(level));
        experience.cells.push_back({std::to_string(level * 1000)});
    }
    qeltest::TwoDATable& races = rules.tables["RacialTypes"];
    races.columns = {"Name", "Favored"};
    races.rowLabels = {"0", "1"};
    // Race 0 has no favoured class (****) and race 1 has class 9. The penalty test needs both
    // kinds.
    races.cells = {{"1", "****"}, {"2", "9"}};
    return rules;
}

class CreatureRecordCommands : public ::testing::Test {
protected:
    CreatureRecordCommands() : sandbox(CreatureRecordCommandsRules()) {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        // The placeable is a real object in the area that is not a creature, for the fallback
        // checks.
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
    }
    // The command object is reached through the sandbox, a member destroyed after this body, so
    // the machine has to let go of it first.
    ~CreatureRecordCommands() override { sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr); }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    CQVSCreature* New(float x = 1.0f) { return sandbox.NewCreature(sandbox.Area(), x, 1.0f); }
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args,
                              uint32_t caller = kCreatureRecordCommandsNone) {
        return qeltest::CallCommand(Commands(), id, args, -1, caller,
                                    caller != kCreatureRecordCommandsNone ? 1 : 0);
    }
    int Int(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        // No test expects this value, so a failed pop cannot pass for an answer of 0.
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    uint32_t Object(int id, const std::vector<CommandArg>& args,
                    uint32_t caller = kCreatureRecordCommandsNone) {
        EXPECT_EQ(Call(id, args, caller).code, 0) << id;
        // 0 differs from the no-object id, so a failed pop cannot look like a fallback answer.
        uint32_t value = 0;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    static uint32_t Id(const CGameObject* o) { return static_cast<uint32_t>(o->m_idSelf); }

    qeltest::CreatureSandbox sandbox;
    CQVSPlaceable* placeable = nullptr;
};

TEST_F(CreatureRecordCommands, GettersAnswerFallbacksForOtherObjects) {
    for (int id : {811, 812, 317, 318, 722, 724}) {
        EXPECT_EQ(Int(id, {ObjectArg{kCreatureRecordCommandsUnknown}}), 0) << id;
        EXPECT_EQ(Int(id, {O(placeable)}), 0) << id;
        EXPECT_EQ(Call(id, {}).code, -2001) << id;
    }
    for (int id : {490, 495, 727, 728}) {
        EXPECT_EQ(Object(id, {ObjectArg{kCreatureRecordCommandsUnknown}}), kCreatureRecordCommandsNone) << id;
        EXPECT_EQ(Object(id, {O(placeable)}), kCreatureRecordCommandsNone) << id;
    }
}

TEST_F(CreatureRecordCommands, StancesAndCombatRecords) {
    CQVSCreature* c = New();
    // A new creature answers 0 to both queries, so its stance starts as neither 0 nor 1.
    EXPECT_EQ(Int(811, {O(c)}), 0);
    EXPECT_EQ(Int(812, {O(c)}), 0);
    c->m_nStance = 1;
    EXPECT_EQ(Int(811, {O(c)}), 1);
    c->m_nStance = 0;
    EXPECT_EQ(Int(811, {O(c)}), 0);
    EXPECT_EQ(Int(812, {O(c)}), 1);

    // Attack type and mode are answered only in combat.
    c->m_nLastAttackType = 11;
    // In combat, type 11 and mode 2 would answer 9 and 2, so the zeros below come from the combat
    // state alone.
    c->m_nLastAttackMode = 2;
    EXPECT_EQ(Int(317, {O(c)}), 0);
    EXPECT_EQ(Int(318, {O(c)}), 0);
    c->m_bCombatState = 1;
    const struct {
        uint16_t type;
        int expected;
    } types[] = {{11, 9}, {30, 10}, {12, 0}, {0, 0}};
    for (const auto& t : types) {
        c->m_nLastAttackType = t.type;
        EXPECT_EQ(Int(317, {O(c)}), t.expected) << t.type;
    }
    // The index is the stored mode. Mode 4 answers 0 and the script numbers run one behind after
    // it: 5 gives 4 and 6 gives 5, while 7 and 8 give 0.
    const int modes[] = {0, 1, 2, 3, 0, 4, 5, 0, 0};
    for (uint8_t mode = 0; mode < 9; ++mode) {
        c->m_nLastAttackMode = mode;
        EXPECT_EQ(Int(318, {O(c)}), modes[mode]) << int(mode);
    }
    c->m_nLastAttackAction = 4;
    c->m_nLastCombatFeat = 81;
    EXPECT_EQ(Int(722, {O(c)}), 4);
    EXPECT_EQ(Int(724, {O(c)}), 81);
    c->m_pcPathfindInformation->m_oidBlockingCreature = 0x123;
    c->m_pcPathfindInformation->m_oidFoundEnemy = 0x456;
    EXPECT_EQ(Object(490, {O(c)}), 0x123u);
    EXPECT_EQ(Object(495, {O(c)}), 0x456u);
}

TEST_F(CreatureRecordCommands, AttackersAreWalkedInAreaOrder) {
    CQVSCreature* victim = New(5.0f);
    CQVSCreature* first = New(2.0f);
    CQVSCreature* bystander = New(3.0f);
    CQVSCreature* second = New(4.0f);
    // Two creatures target the victim; the bystander targets someone else and must be skipped. The
    // first attacker precedes the second both in x and in order of creation.
    first->m_oidAttackTarget = victim->m_idSelf;
    second->m_oidAttackTarget = victim->m_idSelf;
    bystander->m_oidAttackTarget = first->m_idSelf;
    // 728 only continues a walk that 727 has started, so before that it has nothing to answer.
    // Once past the last attacker it keeps answering no object.
    EXPECT_EQ(Object(728, {O(victim)}), kCreatureRecordCommandsNone) << "never built";
    EXPECT_EQ(Object(727, {O(victim)}), Id(first));
    EXPECT_EQ(Object(728, {O(victim)}), Id(second));
    EXPECT_EQ(Object(728, {O(victim)}), kCreatureRecordCommandsNone);
    EXPECT_EQ(Object(728, {O(victim)}), kCreatureRecordCommandsNone);
    // Without the argument the caller is asked.
    EXPECT_EQ(Object(727, {}, Id(victim)), Id(first));
    EXPECT_EQ(Object(727, {O(bystander)}), kCreatureRecordCommandsNone);
}

TEST_F(CreatureRecordCommands, AddMultiClassGrantsWhatTheNextLevelNeeds) {
    CQVSCreature* c = New();
    CQVSCreatureStats* s = c->m_pStats;
    s->m_nNumMultiClasses = 1;
    s->m_ClassInfo[0].m_nClass = 3;
    s->SetClassLevel(0, 4);
    s->m_nExperience = 1500;
    // With four class levels the need is read from row 4 of the table: 4000 - 1500 = 2500. The new
    // class joins at level 0, so the level total stays 4.
    ASSERT_EQ(Call(389, {7, O(c)}).code, 0);
    EXPECT_EQ(s->m_nNumMultiClasses, 2);
    EXPECT_EQ(s->GetClass(1), 7);
    EXPECT_EQ(s->GetClassLevel(1, 0), 0);
    EXPECT_EQ(s->m_nExperience, 4000u) << "the 2500 the next level lacked";
    EXPECT_EQ(c->m_nExperienceTally, 2500);

    // A third class replaces the second; a creature past its need gets none
    // (the need would be negative).
    s->m_nExperience = 9000;
    // The need is now 4000 - 9000 = -5000, so experience and tally stay as they were although the
    // class is still swapped.
    Call(389, {8, O(c)});
    EXPECT_EQ(s->m_nNumMultiClasses, 2);
    EXPECT_EQ(s->GetClass(1), 8);
    EXPECT_EQ(s->m_nExperience, 9000u);
    EXPECT_EQ(c->m_nExperienceTally, 2500);

    // The player's character gets it through the party's share-out.
    CQVSCreature* pc = New(2.0f);
    pc->m_bPlayerCreated = 1;
    pc->m_pStats->m_nNumMultiClasses = 1;
    pc->m_pStats->SetClassLevel(0, 2);
    CQVPartyTable& party = sandbox.PartyTable();
    const int32_t pool = party.m_nExperiencePool;
    Call(389, {7, O(pc)});
    // Row 2 asks for 2000 and the new character has no experience yet, so the whole 2000 goes to
    // the pool and its own tally stays 0.
    EXPECT_EQ(party.m_nExperiencePool, pool + 2000);
    EXPECT_EQ(pc->m_nExperienceTally, 0);
    EXPECT_EQ(Call(389, {7}).code, -2001);
}

// The multi-class penalty: 20 % per class slot two or more levels behind.
TEST_F(CreatureRecordCommands, ExperienceLosesAFifthPerLaggingClass) {
    CQVSCreatureStats* s = New()->m_pStats;
    s->m_nNumMultiClasses = 2;
    s->m_ClassInfo[0].m_nClass = 3;
    s->m_ClassInfo[1].m_nClass = 4;
    // Levels 5 and 3 are two apart, so 999 loses 20 % and 799 is stored. Levels 5 and 4 cost
    // nothing. For race 0 the level 5 class counts as favoured, which leaves no other class for
    // the level 2 one to lag behind.
    const struct {
        uint16_t race;
        uint8_t first, second;
        uint32_t gained;
    } cases[] = {
        {kRaceFavouringClass9, 5, 3, 799},  // neither class favoured: one lags
        {kRaceFavouringClass9, 5, 4, 999},  // one level apart
        {0, 5, 2, 999},                     // no favoured class: the higher one is
    };
    for (const auto& k : cases) {
        s->m_nRace = k.race;
        s->m_ClassInfo[0].m_nLevel = k.first;
        s->m_ClassInfo[1].m_nLevel = k.second;
        // Start from 0 each time, or the gains of earlier cases would add up.
        s->m_nExperience = 0;
        s->AddExperience(999);
        EXPECT_EQ(s->m_nExperience, k.gained) << k.race << " " << int(k.first) << "/" << int(k.second);
    }
}

}  // namespace
