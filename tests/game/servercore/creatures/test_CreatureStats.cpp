/*
 * Checks creature statistics against small rule tables whose numbers make each expected result
 * easy to work out by hand. StatsRules builds those tables, and the fixture makes a new sandbox
 * from them for each test, which then creates creatures and sets their values directly or through
 * setters. Achievement ids are collected in one vector shared by the tests and cleared during
 * setup, and script runs are read from the sandbox's virtual machine. Party flags are set by hand
 * and cleared again before a test goes on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;

// At namespace scope because the hook that fills it is a lambda without captures.
std::vector<int> g_achievements;

// Rules for the statistics: autobalance rows 1 (x0.5), 2 (x100) and 3
// (x-10); feats 7, 12, 22, 118 and 200 (one use a day); skills 0 to 7
// (1 usable untrained with the armour penalty on Dexterity, 3 trained only
// on Intelligence); the human race (row 6) with +2 Strength; experience 1000
// per level.
qeltest::SandboxRules StatsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.autoBalance = qeltest::NumberedTable({"LevelMult", "SaveMult"},
                                               {{"1", "0"}, {"0.5", "0.5"}, {"100", "0"}, {"-10", "0"}});
    // 201 rows make feat 200 the last one. Rows left at **** count as unknown to the rules, which
    // is why feat 150 is refused later; a listed feat with **** uses has no daily limit.
    std::vector<std::vector<std::string>> feats(201, {"****", "****"});
    for (int feat : {7, 12, 13, 21, 22, 117, 118, 119, 120}) {
        feats[feat] = {"100", "****"};
    }
    feats[200] = {"100", "1"};
    rules.tables["Feat"] = qeltest::NumberedTable({"Name", "UsesPerDay"}, feats);
    // Eight rows, so skill 8 is the first one past the table.
    rules.tables["Skills"] = qeltest::NumberedTable({"Name", "KeyAbility", "Untrained", "ArmorCheckPenalty"},
                                                    {{"1", "WIS", "1", "0"},
                                                     {"1", "DEX", "1", "1"},
                                                     {"1", "INT", "1", "0"},
                                                     {"1", "INT", "0", "0"},
                                                     {"1", "WIS", "1", "0"},
                                                     {"1", "CON", "1", "0"},
                                                     {"1", "CHA", "1", "0"},
                                                     {"1", "STR", "1", "0"}});
    // Races 0 to 5 adjust nothing. Tests set race 0 when they want bare scores, and race 6 when
    // they want the +2.
    std::vector<std::vector<std::string>> races(7, {"1", "0", "0"});
    races[6] = {"1", "2", "0"};
    rules.tables["RacialTypes"] = qeltest::NumberedTable({"Name", "STRAdjust", "DEXAdjust"}, races);
    std::vector<std::vector<std::string>> xp;
    // Row n holds n * 1000, so a creature of level 1 can level up from 1000 on.
    for (int level = 0; level <= 50; ++level) {
        xp.push_back({std::to_string(level * 1000)});
    }
    rules.tables["EXPTABLE"] = qeltest::NumberedTable({"XP"}, xp);
    return rules;
}

class CreatureStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pSandbox = std::make_unique<CreatureSandbox>(StatsRules());
        // Cleared after the sandbox is built, so ids raised by an earlier test or by the
        // construction are dropped.
        g_achievements.clear();
        // The shell's achievement call, as the application manager installs it.
        g_cServerQelAppServices.UnlockAchievement = [](int id) { g_achievements.push_back(id); };
    }
    void TearDown() override { m_pSandbox.reset(); }

    CQVSCreature* NewCreature() { return m_pSandbox->NewCreature(m_pSandbox->Area(), 2.0f, 2.0f); }
    // Writes straight into the global table. The value is cast to char, so only small numbers fit;
    // the tests use -3 to 8.
    void SetGlobal(const char* name, int value) {
        m_pSandbox->Internal()->m_cGlobalVariableTable.SetValueNumber(CQelString(name), static_cast<char>(value));
    }
    int Global(const char* name) { return CQVSCreature::GetGlobalNumber(name); }

    std::unique_ptr<CreatureSandbox> m_pSandbox;
};

TEST_F(CreatureStatsTest, AbilityModifiersFloorAndScoresNeverFallBelowThree) {
    // The odd scores show the rounding: 9 gives (9 - 10) / 2 = -0.5, which floors to -1 where
    // integer division would give 0. In the same way 7 gives -2 and 255 gives 122.
    const struct {
        int score;
        int modifier;
    } modifiers[] = {{3, -4}, {7, -2}, {8, -1}, {9, -1}, {10, 0}, {11, 0}, {12, 1}, {18, 4}, {255, 122}};
    for (const auto& m : modifiers) {
        EXPECT_EQ(CQVSCreatureStats::CalcStatModifier(static_cast<uint8_t>(m.score)), m.modifier) << m.score;
    }
    CQVSCreatureStats* stats = NewCreature()->m_pStats;
    stats->m_nRace = 0;  // no racial adjustment
    stats->SetSTRBase(2);
    // The total is raised from 2 to 3, and the stored modifier follows the raised score: -4.
    EXPECT_EQ(stats->GetSTRStat(), 3);
    EXPECT_EQ(stats->m_nStrengthModifier, -4);
    stats->SetDEXBase(250);
    EXPECT_EQ(stats->GetDEXStat(), 250);
    stats->m_nRace = 6;  // +2 Strength
    // The race is changed first, because the setter is what works out the total and the modifier
    // again: 10 + 2 = 12, modifier +1.
    stats->SetSTRBase(10);
    EXPECT_EQ(stats->GetSTRStat(), 12);
    EXPECT_EQ(stats->m_nStrengthModifier, 1);
    stats->SetSTRBase(254);  // the sum is kept in range, not wrapped
    EXPECT_EQ(stats->GetSTRStat(), 255);
}

TEST_F(CreatureStatsTest, LevelFollowsAutobalanceAndNegativeLevels) {
    struct Case {
        const char* name;
        int pc;
        int party;
        uint8_t multiplierSet;
        int8_t spawnLevel;
        int globalLevel;
        int expect;
    };
    // With three class levels and multiplier row 1, the level is 2 when the player counts as level
    // 1 and 6 at player level 8. The player level comes from the spawn level, or from G_PC_LEVEL
    // when that is 0.
    const Case cases[] = {
        {"3 x 0.5 at player level 8", 0, 0, 1, 8, 0, 6},
        {"spawn level 0 reads G_PC_LEVEL", 0, 0, 1, 0, 8, 6},
        {"a global of 0 counts as 1", 0, 0, 1, 0, 0, 2},
        {"a negative global counts as 1", 0, 0, 1, 0, -3, 2},
        {"multiplier row 0: the plain sum", 0, 0, 0, 8, 0, 3},
        {"player characters are not balanced", 1, 0, 1, 8, 0, 3},
        {"party members are not balanced", 0, 1, 1, 8, 0, 3},
        {"a level past 255 saturates", 0, 0, 2, 50, 0, 255},
        {"a negative result reads 1", 0, 0, 3, 8, 0, 1},
    };
    for (const Case& c : cases) {
        CQVSCreature* creature = NewCreature();
        CQVSCreatureStats* stats = creature->m_pStats;
        stats->SetClassLevel(0, 3);
        stats->m_bIsPC = c.pc;
        creature->m_bPartyMember = c.party;
        creature->m_nMultiplierSet = c.multiplierSet;
        creature->m_nPCLevelAtSpawn = static_cast<uint8_t>(c.spawnLevel);
        // Set in each case, even where the spawn level decides, so no value is left over from the
        // case before.
        SetGlobal("G_PC_LEVEL", c.globalLevel);
        EXPECT_EQ(stats->GetLevel(0), c.expect) << c.name;
        creature->m_bPartyMember = 0;  // leaves the party table alone
    }

    CQVSCreatureStats* stats = NewCreature()->m_pStats;
    stats->m_nNumMultiClasses = 2;
    stats->m_ClassInfo[1].m_nClass = 1;
    stats->SetClassLevel(0, 3);
    stats->SetClassLevel(1, 2);
    // Five negative levels against three real ones. Class 0 then counts as 0 and not -2, so the
    // sum with negative levels is 0 + 2 = 2, and without them 3 + 2 = 5.
    stats->m_ClassInfo[0].m_nNegativeLevels = 5;
    EXPECT_EQ(stats->GetClassLevel(0, 1), 0);
    EXPECT_EQ(stats->GetClassNegativeLevels(0), 5);
    EXPECT_EQ(stats->GetLevel(1), 2);
    EXPECT_EQ(stats->GetLevel(0), 5);
    // Slot 2 is past the two in use: the level reads 0 and the class 255.
    EXPECT_EQ(stats->GetClassLevel(2, 0), 0);
    EXPECT_EQ(stats->GetClass(2), 255);
}

TEST_F(CreatureStatsTest, SavingThrowsAddAbilityFeatsAdjustmentAndAutobalance) {
    CQVSCreature* creature = NewCreature();
    CQVSCreatureStats* stats = creature->m_pStats;
    stats->m_nRace = 0;
    // The modifiers used below are Constitution +2, Dexterity -1 and Wisdom +1; race 0 adds
    // nothing.
    stats->SetCONBase(14);
    stats->SetDEXBase(8);
    stats->SetWISBase(13);
    stats->m_nFortSaveAdjustment = 1;
    EXPECT_EQ(stats->GetFortSavingThrow(0), 2 + 1);
    // Both feats belong to one chain, and the save rises by 2 for the pair, not by the sum of the
    // two.
    stats->AddFeat(21);
    stats->AddFeat(13);
    EXPECT_EQ(stats->GetFortSavingThrow(1), 2 + 1 + 2);  // the best feat of the chain
    stats->AddFeat(22);
    EXPECT_EQ(stats->GetReflexSavingThrow(0), -1 + 3);
    EXPECT_EQ(stats->GetWillSavingThrow(0), 1 + 3);
    stats->m_bIsPC = 0;
    creature->m_nMultiplierSet = 1;  // SaveMult 0.5
    creature->m_nPCLevelAtSpawn = 8;
    // The base save leaves out the Wisdom modifier: 3 from feat 22 plus 0.5 * 8 = 4 from
    // autobalance.
    EXPECT_EQ(stats->GetBaseWillSavingThrow(), 3 + 4);
    // 127 + 7 + 1 = 135 does not fit a signed byte and would wrap to -121; the result is held at
    // 127.
    stats->m_nWillSaveAdjustment = 127;  // kept in a signed byte
    EXPECT_EQ(stats->GetWillSavingThrow(0), 127);
}

TEST_F(CreatureStatsTest, SkillRanksCountTrainingAbilityPenaltyFeatsAndLimits) {
    CQVSCreatureStats* stats = NewCreature()->m_pStats;
    stats->m_nRace = 0;
    stats->SetDEXBase(14);
    stats->SetINTBase(30);
    stats->SetSTRBase(12);
    // The two penalties add up to -3, and they count only for skills whose row asks for the armour
    // penalty.
    stats->m_nArmourCheckPenalty[0] = -2;
    stats->m_nArmourCheckPenalty[1] = -1;
    EXPECT_EQ(stats->GetSkillRank(3, nullptr, 0), 0);  // trained only: INT +10 does not count
    EXPECT_EQ(stats->GetSkillRank(1, nullptr, 0), 2 - 3);
    stats->SetSkillRank(1, 5);
    // With the last argument 1, the rank comes back as it was set, without ability, penalty or
    // feats.
    EXPECT_EQ(stats->GetSkillRank(1, nullptr, 1), 5);
    EXPECT_EQ(stats->GetSkillRank(1, nullptr, 0), 5 + 2 - 3);
    stats->AddFeat(7);
    EXPECT_EQ(stats->GetSkillRank(1, nullptr, 0), 5 + 2 - 3 + 1);
    // Feat 118 brings the bonus to 3 in all. It takes the place of the +1 from feat 7 instead of
    // adding to it.
    stats->AddFeat(118);
    EXPECT_EQ(stats->GetSkillRank(1, nullptr, 0), 5 + 2 - 3 + 3);
    // 120 + 10 = 130 is held at 127.
    stats->SetSkillRank(3, 120);
    EXPECT_EQ(stats->GetSkillRank(3, nullptr, 0), 127);
    // Intelligence 3 is -4, so the sum is -131. The lower limit is -127, not the -128 a signed
    // byte could hold.
    stats->SetSkillRank(3, -127);
    stats->SetINTBase(3);
    EXPECT_EQ(stats->GetSkillRank(3, nullptr, 0), -127);
    EXPECT_EQ(stats->GetSkillRank(8, nullptr, 0), 0);  // past the table
    stats->SetSkillRank(8, 9);                         // ignored
    EXPECT_EQ(stats->GetSkillRank(8, nullptr, 1), 0);

    // Rank 30 in skill 0 unlocks 46, while 29 in skill 7 is one short. The list must match
    // exactly, so the 120 given to skill 3 earlier must not have unlocked anything either.
    stats->SetSkillRank(0, 30);
    stats->SetSkillRank(3, 30);  // no achievement for this skill
    stats->SetSkillRank(7, 29);
    EXPECT_EQ(g_achievements, std::vector<int>{46});
}

TEST_F(CreatureStatsTest, FeatsAreListedOnceWithOneUsesRecord) {
    CQVSCreatureStats* stats = NewCreature()->m_pStats;
    stats->AddFeat(200);
    stats->AddFeat(200);
    stats->AddFeat(7);
    stats->AddFeat(150);  // unknown to the rules
    // The second 200 and the unknown 150 leave no trace, and the order is the order of adding.
    EXPECT_EQ(stats->m_lstFeats, (std::vector<uint16_t>{200, 7}));
    // Only feat 200 has a daily limit, so feat 7 gets no uses record.
    ASSERT_EQ(stats->m_lstFeatUses.size(), 1u);
    EXPECT_EQ(stats->m_lstFeatUses[0].m_nFeat, 200);
    EXPECT_EQ(stats->GetFeat(1), 7);
    EXPECT_EQ(stats->GetFeat(2), 0xFFFF);
    EXPECT_EQ(stats->GetFeat(-1), 0xFFFF);
    EXPECT_EQ(stats->HasFeat(12), 0);
    // Bonus feats sit in a list of their own; HasFeat looks in both, which is why 12 outlives
    // ClearFeats below.
    stats->m_lstBonusFeats.push_back(12);
    EXPECT_EQ(stats->HasFeat(12), 1);
    EXPECT_EQ(stats->GetBonusFeat(0), 12);
    stats->ClearFeats();
    EXPECT_EQ(stats->HasFeat(200), 0);
    EXPECT_EQ(stats->HasFeat(12), 1);  // bonus feats stay
    EXPECT_TRUE(stats->m_lstFeatUses.empty());
}

TEST_F(CreatureStatsTest, AlignmentClampsAndMirrorsThePlayersValue) {
    CQVSCreature* player = NewCreature();
    player->m_bPlayerCreated = 1;
    CQVSCreatureStats* stats = player->m_pStats;
    stats->m_nGoodEvil = 95;
    // 95 + 10 is held at 100. Reaching the top end copies the value to the global and unlocks 30
    // and 3.
    stats->ModifyAlignment(10, 0);
    EXPECT_EQ(stats->m_nGoodEvil, 100);
    EXPECT_EQ(Global("G_PC_Align_Val"), 100);
    EXPECT_EQ(g_achievements, (std::vector<int>{30, 3}));
    g_achievements.clear();
    // The second argument keeps the change from the global, which stays at 100, but the
    // achievements of the lower end still come.
    stats->ModifyAlignment(-200, 1);  // no global this time
    EXPECT_EQ(stats->m_nGoodEvil, 0);
    EXPECT_EQ(Global("G_PC_Align_Val"), 100);
    EXPECT_EQ(g_achievements, (std::vector<int>{31, 4}));

    CQVSCreature* member = NewCreature();
    member->m_bPartyMember = 1;
    member->m_pStats->m_nGoodEvil = 50;
    // A party member's change goes to the companion alignment, -1 + 10 = 9, and leaves the value
    // of 50 as it was.
    member->m_pStats->ModifyAlignment(10, 0);
    EXPECT_EQ(member->m_pStats->m_nBaseCompanionAlignment, 9);  // from -1
    EXPECT_EQ(member->m_pStats->m_nGoodEvil, 50);
    member->m_bPartyMember = 0;

    CQVSCreature* other = NewCreature();
    other->m_pStats->m_nGoodEvil = 3;
    // 3 - 5 is held at 0. This creature is neither player nor party member, so the global keeps
    // the player's 100.
    other->m_pStats->ModifyAlignment(-5, 0);
    EXPECT_EQ(other->m_pStats->m_nGoodEvil, 0);
    EXPECT_EQ(Global("G_PC_Align_Val"), 100);
}

TEST_F(CreatureStatsTest, ExperienceNeverFallsAndTheFirstLevelUpIsAnnouncedOnce) {
    CQVSCreature* creature = NewCreature();
    creature->m_nBaseHitPoints = 10;
    creature->m_nCurrentHitPoints = 10;
    CQVSCreatureStats* stats = creature->m_pStats;
    stats->SetExperience(500, 1);
    // A lower total is ignored, so 500 stays.
    stats->SetExperience(200, 1);
    EXPECT_EQ(stats->m_nExperience, 500u);
    EXPECT_TRUE(m_pSandbox->m_cVirtualMachine.m_lRuns.empty());  // nobody's player

    creature->m_bPlayerCreated = 1;
    m_pSandbox->MakePlayer(creature->m_idSelf);
    stats->SetExperience(1500, 1);  // level 1 needs 1000
    EXPECT_EQ(stats->m_nExperience, 1500u);
    ASSERT_EQ(m_pSandbox->m_cVirtualMachine.m_lRuns.size(), 1u);
    EXPECT_EQ(m_pSandbox->m_cVirtualMachine.m_lRuns[0].name, "k_level_dlg");
    // The global is set to 1 by the first announcement and is what stops a second one at 1800.
    EXPECT_EQ(Global("000_Level_Dlg_Fired"), 1);
    stats->SetExperience(1800, 1);
    EXPECT_EQ(m_pSandbox->m_cVirtualMachine.m_lRuns.size(), 1u);

    // In a conversation the script waits.
    SetGlobal("000_Level_Dlg_Fired", 0);
    // The fired mark is back at 0, so the dialog state alone can hold the script back; the run
    // count stays at 1.
    m_pSandbox->m_nGlobalDialogState = 1;
    stats->SetExperience(1900, 1);
    EXPECT_EQ(m_pSandbox->m_cVirtualMachine.m_lRuns.size(), 1u);
}

TEST_F(CreatureStatsTest, ThePlayersThirtiethLevelUnlocksItsAchievement) {
    CQVSCreature* creature = NewCreature();
    // Level 30 on a creature that is not the player's own unlocks nothing.
    creature->m_pStats->SetClassLevel(0, 30);
    EXPECT_TRUE(g_achievements.empty());
    creature->m_bPlayerCreated = 1;
    // Goes down to 29 first, so that the next call is a real step up to 30.
    creature->m_pStats->SetClassLevel(0, 29);
    creature->m_pStats->SetClassLevel(0, 30);
    EXPECT_EQ(g_achievements, std::vector<int>{42});
}

TEST_F(CreatureStatsTest, FeatUsesLeftAndSkillsTheCreatureMayUse) {
    CQVSCreatureStats* stats = NewCreature()->m_pStats;
    stats->AddFeat(200);  // one use a day
    stats->AddFeat(7);    // unlimited
    EXPECT_EQ(stats->GetFeatRemainingUses(200), 1);
    // 100 is the answer for a feat without a daily limit.
    EXPECT_EQ(stats->GetFeatRemainingUses(7), 100);
    EXPECT_EQ(stats->GetFeatRemainingUses(12), 0) << "a feat the creature lacks";
    EXPECT_EQ(stats->GetFeatRemainingUses(150), 0) << "a feat the rules do not know";
    ASSERT_EQ(stats->m_lstFeatUses.size(), 1u);
    // Despite its name, m_nUsesLeft counts the uses already spent: 1 allowed - 1 spent = 0. When
    // more are spent than allowed the answer stops at 0 instead of going to -1.
    stats->m_lstFeatUses[0].m_nUsesLeft = 1;  // the day's use spent
    EXPECT_EQ(stats->GetFeatRemainingUses(200), 0);
    stats->m_lstFeatUses[0].m_nUsesLeft = 2;  // more spent than allowed
    EXPECT_EQ(stats->GetFeatRemainingUses(200), 0);

    // Skill 3 is trained only: a base rank above 0 is needed.
    stats->SetSkillRank(3, 0);
    EXPECT_EQ(stats->GetCanUseSkill(3), 0);
    stats->SetSkillRank(3, 2);
    EXPECT_EQ(stats->GetCanUseSkill(3), 1);
    // Skill 1 may be used untrained, by a class that may use it; 100 to 102
    // are asked as skill 1.
    for (uint8_t skill : {1, 100, 101, 102}) {
        // Compared with the answer for skill 1 and not with a fixed value, since that answer
        // depends on the class.
        EXPECT_EQ(stats->GetCanUseSkill(skill), stats->GetCanUseSkill(1)) << int(skill);
    }
    stats->m_nNumMultiClasses = 0;
    EXPECT_EQ(stats->GetCanUseSkill(1), 0) << "no class slot: no untrained use";
    EXPECT_EQ(stats->GetCanUseSkill(8), 0) << "a skill the rules do not know";
}

}  // namespace
