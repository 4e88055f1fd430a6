/*
 * Checks the client's creature statistics against small rule tables built in memory. The fixture
 * mounts the tables, builds CQVRules from them and publishes it through g_pRules, so that lookups
 * of classes, skills, powers and portraits have known rows. The tests then change a
 * CQVCCreatureStats and read the derived answers, such as attack counts, skill ranks and
 * portraits. Table row numbers serve as ids, so changing a row here changes the expected numbers
 * below. The service hooks are global too and are saved and restored around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CCombatInformation.h"
#include "CQVCCreatureStats.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVRules.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

// Rules of two classes (0 with an attack table of 0, 5, 6 at levels 1 to 3
// and skill 3 as its skill; 3 without tables), eight skills, the powers up
// to 200 and a portrait row with one picture per good/evil band.
class StatsTest : public testing::Test {
protected:
    // The order matters: tables first, then Mount, then the rules, then the global pointer. The
    // services are copied last so that a test may replace one of them freely.
    void SetUp() override {
        m_world.AddCachedTables();
        m_world.Add("CLASSES", NumberedTable({"Name", "AttackBonusTable", "SkillsTable"},
                                             {{"1", "cls_atk_a", "A"},
                                              {"2", "****", "****"},
                                              {"3", "****", "****"},
                                              {"4", "cls_atk_a", "****"}}));
        // All 60 rows start at 6 and the first two are overwritten. Row 0 belongs to level 1, so
        // levels 1, 2 and 3 give 0, 5 and 6.
        Rows attack(60, {"6"});
        attack[0] = {"0"};
        attack[1] = {"5"};
        m_world.Add("cls_atk_a", NumberedTable({"BAB"}, attack));
        Rows skills;
        for (int skill = 0; skill < 8; ++skill) {
            // Skills 3 and 5 can be used untrained; skill 1 keys on Dexterity;
            // class 0 lists every skill.
            skills.push_back({std::to_string(skill), skill == 1 ? "DEX" : "WIS",
                              skill == 3 || skill == 5 ? "1" : "0", skill == 3 ? "1" : "****"});
        }
        m_world.Add("Skills", NumberedTable({"Name", "KeyAbility", "Untrained", "A_Class"}, skills));
        Rows powers;
        // The bound is inclusive, so 200 is the last valid power id.
        for (int power = 0; power <= 200; ++power) {
            powers.push_back({"p" + std::to_string(power)});
        }
        m_world.Add("Spells", NumberedTable({"Label"}, powers));
        m_world.Add("Portraits",
                    NumberedTable({"BaseResRef", "BaseResRefVVVE", "BaseResRefVVE", "BaseResRefVE", "BaseResRefE"},
                                  {{"po_a", "po_a4", "po_a3", "po_a2", "po_a1"}}));
        m_world.Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
        m_saved = g_cQVCCreatureStatsServices;
    }
    void TearDown() override {
        // Undoes any hook a test has replaced, such as UnlockAchievement, so that it does not
        // reach later tests. The rules pointer is cleared while m_rules is still alive.
        g_cQVCCreatureStatsServices = m_saved;
        g_pRules = nullptr;
    }

    qeltest::RulesWorld m_world;
    // Declared after the world and therefore destroyed before it.
    std::unique_ptr<CQVRules> m_rules;
    CQVCCreatureStatsServices m_saved;
};

TEST_F(StatsTest, DefaultsAndNeutralAnswers) {
    CQVCCreatureStats stats;
    EXPECT_EQ(stats.GetClass(0), 0);
    EXPECT_EQ(stats.GetClassLevel(0), 1);
    // Slot 1 exists but is unused, and slot 2 is out of range. Both answer with class 255 and
    // level 0, so a caller cannot tell them apart by these values.
    EXPECT_EQ(stats.GetClass(1), 255);
    EXPECT_EQ(stats.GetClassLevel(1), 0);
    EXPECT_EQ(stats.GetClass(2), 255);
    EXPECT_EQ(stats.GetClassLevel(2), 0);
    EXPECT_EQ(stats.GetLevel(), 1);
    EXPECT_EQ(stats.m_nNumClasses, 1);
    EXPECT_EQ(stats.m_nRace, CRACE_HUMAN);
    EXPECT_EQ(stats.m_nGoodEvil, 50);
    EXPECT_EQ(stats.m_nPortraitId, 0xFFFF);
    for (uint8_t score : stats.m_nCurrentAbilityScore) {
        EXPECT_EQ(score, 8);
    }
    EXPECT_EQ(stats.GetFeat(0), 0xFFFF);
    stats.AddFeat(12);
    EXPECT_EQ(stats.GetFeat(0), 12);
    // An index past the end or below zero gives 0xFFFF, the same answer as an empty list.
    EXPECT_EQ(stats.GetFeat(99), 0xFFFF);
    EXPECT_EQ(stats.GetFeat(-1), 0xFFFF);
    EXPECT_EQ(CQVCCreatureStats::GetNumSkills(), 8);
    stats.m_nTotalSkillRank[7] = 3;
    EXPECT_EQ(stats.GetSkillRank(7), 3);
    EXPECT_EQ(stats.GetSkillRank(8), 0) << "the skill count";
    EXPECT_EQ(stats.GetKnownSpell(2, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(stats.GetKnownSpell(0, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(stats.GetNumberKnownSpells(2, 0), 0);
    EXPECT_EQ(stats.GetSpellsPerDayLeft(0, 1), 0);
    ASSERT_NE(stats.m_pCombatInformation, nullptr);
    EXPECT_EQ(stats.m_bCombatInformationReceived, 0);
    // Writing to a slot that does not exist is ignored, whether it is just past the last one or
    // further out.
    stats.SetClass(2, 4);
    stats.SetClassLevel(5, 9);
    EXPECT_EQ(stats.GetClass(2), 255);

    // A new record is taken over; the first one marks it received.
    CCombatInformation* record = new CCombatInformation();
    // The raw pointer is kept, as the next check shows, and the test does not delete the record
    // itself.
    stats.SetCombatInformation(record);
    EXPECT_EQ(stats.m_pCombatInformation, record);
    EXPECT_EQ(stats.m_bCombatInformationReceived, 1);
}

TEST_F(StatsTest, ModifiersAttacksAndCombatSummary) {
    // The modifier is half of the score minus 10, rounded down: 9 gives -1 and not 0, and 255
    // gives 122 from 245 / 2. Plain integer division would round -0.5 toward zero, which is why 9
    // is in the list.
    const std::pair<uint8_t, int> modifiers[] = {{9, -1}, {10, 0}, {11, 0}, {18, 4}, {0, -5}, {255, 122}};
    for (const auto& [score, modifier] : modifiers) {
        EXPECT_EQ(CQVCCreatureStats::CalcStatModifier(score), modifier) << int(score);
    }
    // Class 0's attack bonus is 0, 5 and 6 at levels 1, 2 and 3.
    CQVCCreatureStats stats;
    // The attack bonus decides the count: 0 and 5 give one attack, 6 gives two.
    const std::pair<uint8_t, int> attacks[] = {{1, 1}, {2, 1}, {3, 2}};
    for (const auto& [level, count] : attacks) {
        stats.SetClassLevel(0, level);
        EXPECT_EQ(stats.CalculateNumAttacks(), count) << int(level);
    }
    // Two slots add up: 6 + 6 gives three attacks.
    stats.m_nNumClasses = 2;
    // Class 3 names the same attack table as class 0, so its level 3 also adds 6. The bonuses are
    // summed before the attacks are counted: 12 gives three attacks, where counting each class
    // alone would give 2 + 2.
    stats.SetClass(1, 3);
    stats.SetClassLevel(1, 3);
    EXPECT_EQ(stats.CalculateNumAttacks(), 3);
    EXPECT_EQ(stats.GetLevel(), 6);

    // A score of 15 gives (15 - 10) / 2 = 2, which must appear in both the attack and the damage
    // modifier.
    stats.m_nCurrentAbilityScore[0] = 15;
    // The value 7 differs from the default 2, so finding it afterwards shows that
    // InitializeCombatInformation left the field alone.
    stats.m_pCombatInformation->m_nOffHandCriticalMultiplier = 7;
    stats.InitializeCombatInformation();
    const CCombatInformation& info = *stats.m_pCombatInformation;
    EXPECT_EQ(info.m_nNumAttacks, 3);
    EXPECT_EQ(info.m_nOnHandAttackModifier, 2);
    EXPECT_EQ(info.m_nOnHandDamageModifier, 2);
    EXPECT_EQ(info.m_nUnarmedDamageDice, 0);
    EXPECT_EQ(info.m_nUnarmedDamageDie, 0);
    EXPECT_EQ(info.m_nOnHandCriticalRange, 1);
    EXPECT_EQ(info.m_nOffHandCriticalMultiplier, 7) << "left as it was";
}

TEST_F(StatsTest, NamesPortraitsAndClassSkillFeats) {
    CQVCCreatureStats stats;
    // The name is cut at its first space: everything after it belongs to the last name, so "Ada
    // van Moss" gives "van Moss". A name without a space is all first name.
    const struct {
        const char* full;
        const char* first;
        const char* last;
    } names[] = {{"", "", ""}, {"Ada", "Ada", ""}, {"Ada Moss", "Ada", "Moss"}, {"Ada van Moss", "Ada", "van Moss"}};
    for (const auto& n : names) {
        stats.m_sFullName = n.full;
        EXPECT_STREQ(stats.GetFirstName().CStr(), n.first) << n.full;
        EXPECT_STREQ(stats.GetLastName().CStr(), n.last) << n.full;
    }

    // The stored portrait is the fallback, with a name found in no table row, so it cannot be
    // mistaken for a band's picture.
    stats.m_cPortrait = CResRef("po_stored");
    stats.m_nPortraitId = 0;
    // Both edges of each band are tested. The bands end at 10, 20, 30 and 40 inclusive, and from
    // 41 up the stored portrait is used.
    const std::pair<uint16_t, const char*> bands[] = {
        {0, "po_a4"}, {10, "po_a4"}, {11, "po_a3"}, {20, "po_a3"}, {21, "po_a2"},
        {30, "po_a2"}, {31, "po_a1"}, {40, "po_a1"}, {41, "po_stored"}, {100, "po_stored"},
    };
    for (const auto& [goodEvil, portrait] : bands) {
        stats.m_nGoodEvil = goodEvil;
        EXPECT_STREQ(stats.GetPortrait(1).GetResRefStr(), portrait) << goodEvil;
        // With argument 0 the bands are skipped, whatever the good/evil value.
        EXPECT_STREQ(stats.GetPortrait(0).GetResRefStr(), "po_stored") << goodEvil;
    }
    // A value of 10 would select the first band, so the stored portrait can only result from the
    // missing row.
    stats.m_nGoodEvil = 10;
    stats.m_nPortraitId = 3;  // no such row
    EXPECT_STREQ(stats.GetPortrait(1).GetResRefStr(), "po_stored");

    const uint16_t feats[] = {184, 185, 188, 183, 0xFFFF, 186, 187, 189};
    for (uint8_t skill = 0; skill < 8; ++skill) {
        EXPECT_EQ(CQVCCreatureStats::GetClassSkillFeat(skill), feats[skill]) << int(skill);
        // The loop adds feats 183 to 190 to the bonus list, which covers every real feat in the
        // table above.
        stats.AddBonusFeat(static_cast<uint16_t>(183 + skill));
    }
    // Skill 4 has no feat and answers 0xFFFF. Adding that very number checks that "no feat" is
    // never taken for a feat held.
    stats.AddFeat(0xFFFF);
    // Runs on to 9 so that skills 8 and 9, past the table of eight, are asked for too.
    for (uint8_t skill = 0; skill < 10; ++skill) {
        EXPECT_EQ(stats.HasClassSkillFeat(skill), skill < 8 && skill != 4 ? 1 : 0) << int(skill);
    }
    EXPECT_EQ(stats.HasFeat(184), 0) << "the bonus list is not the feat list";
    // FeatAcquired also finds feats in the bonus list, which HasFeat does not.
    EXPECT_EQ(stats.FeatAcquired(184, 0), 1);
    EXPECT_EQ(stats.FeatAcquired(0xFFFF, 0), 0);
}

TEST_F(StatsTest, SkillUseRanksAndPowers) {
    CQVCCreatureStats stats;
    // Skill 2 needs training, or one of powers 156 to 158, or feat 201.
    EXPECT_EQ(stats.GetCanUseSkill(2), 0);
    // Each power is added alone and removed again, so each must be enough by itself and lose its
    // effect when it is gone.
    for (uint32_t power : {156u, 157u, 158u}) {
        stats.AddKnownSpell(0, power);
        EXPECT_EQ(stats.GetCanUseSkill(2), 1) << power;
        stats.RemoveKnownSpell(0, power);
        EXPECT_EQ(stats.GetCanUseSkill(2), 0) << power;
    }
    stats.AddFeat(201);
    EXPECT_EQ(stats.GetCanUseSkill(2), 1);
    // Skill 0 cannot be used untrained, so the one bought rank is what allows it.
    stats.m_nSkillRank[0] = 1;
    EXPECT_EQ(stats.GetCanUseSkill(0), 1) << "trained";
    EXPECT_EQ(stats.GetCanUseSkill(3), 1) << "untrained, a skill of class 0";
    // Class 1 has no skills table. Skill 3 is still marked usable untrained, but that alone is not
    // enough.
    stats.SetClass(0, 1);
    EXPECT_EQ(stats.GetCanUseSkill(3), 0) << "untrained, but class 1 cannot use it";
    stats.SetClass(0, 0);
    EXPECT_EQ(stats.GetCanUseSkill(8), 0);

    // Total ranks: base plus key modifier for untrained skills or bought ranks.
    stats.m_nCurrentAbilityScore[4] = 14;  // Wisdom +2
    stats.m_nCurrentAbilityScore[1] = 12;  // Dexterity +1, armour -3
    stats.m_nDexModifierAdjustment = -3;
    stats.m_nSkillRank[1] = 4;
    stats.UpdateAbilityModifiedSkillRanks();
    // Skill 0 is 1 rank + 2 = 3, skill 1 is 4 + 1 - 3 = 2, and skills 3 and 5 are 0 + 2 = 2. Skill
    // 2 stays at 0 although feat 201 makes it usable, because it has no ranks and needs training.
    const int totals[8] = {3, 2, 0, 2, 0, 2, 0, 0};
    for (uint8_t skill = 0; skill < 8; ++skill) {
        EXPECT_EQ(stats.GetSkillRank(skill), totals[skill]) << int(skill);
    }

    // Powers: rows of the power table only, each once, in order.
    stats.AddKnownSpell(0, 17);
    stats.AddKnownSpell(0, 17);
    stats.AddKnownSpell(0, 5000);
    stats.AddKnownSpell(2, 18);
    // Slot 1 accepts the power although only one class is in use. It is stored but not found until
    // the class count is raised below.
    stats.AddKnownSpell(1, 18);
    // Power 17 was added twice but counts once, and 5000 has no row in the power table and is
    // dropped.
    EXPECT_EQ(stats.GetNumberKnownSpells(0, 0), 1);
    EXPECT_EQ(stats.HasSpell(0, 18), 0) << "slot 1 is not used";
    stats.m_nNumClasses = 2;
    EXPECT_EQ(stats.HasSpell(0, 18), 1);
    EXPECT_EQ(stats.HasSpell(1, 18), 0);
    stats.ClearKnownSpells();
    EXPECT_EQ(stats.GetNumberKnownSpells(1, 0), 0);

    // Feat uses: one entry per feat, a new feat at the end.
    stats.SetFeatRemainingUses(7, 2);
    stats.SetFeatRemainingUses(9, 1);
    // Setting the uses to 0 keeps the entry and its place, so the list still has two entries with
    // feat 7 first.
    stats.SetFeatRemainingUses(7, 0);
    ASSERT_EQ(stats.m_lstFeatUses.size(), 2u);
    EXPECT_EQ(stats.m_lstFeatUses[0].m_nUsesLeft, 0);
    EXPECT_EQ(stats.m_lstFeatUses[1].m_nFeat, 9);
    // Clears the feats and their remaining uses together, as the two checks below show.
    stats.ClearFeats();
    EXPECT_TRUE(stats.m_lstFeatUses.empty());
    EXPECT_EQ(stats.GetFeatCount(), 0);
}

// Lives at namespace scope because the hook installed below is a lambda without captures. It
// outlasts a single test, so the test clears it first.
std::vector<int> g_unlocked;

TEST_F(StatsTest, PowerAchievementsNeedAWholeListAcrossBothSlots) {
    g_unlocked.clear();
    g_cQVCCreatureStatsServices.UnlockAchievement = [](int id) { g_unlocked.push_back(id); };
    CQVCCreatureStats stats;
    stats.m_nNumClasses = 2;
    const uint32_t list39[] = {17, 137, 180, 36, 134, 175, 44, 13};
    // Stops one short of the end, leaving out power 13. The others alternate between the slots,
    // even positions in slot 0 and odd ones in slot 1, so neither slot holds the list alone.
    for (size_t i = 0; i + 1 < std::size(list39); ++i) {
        stats.AddKnownSpell(static_cast<uint8_t>(i % 2), list39[i]);
    }
    stats.PayoutPowerAchievements();
    EXPECT_TRUE(g_unlocked.empty()) << "power 13 is missing from both slots";
    stats.AddKnownSpell(1, 13);
    stats.PayoutPowerAchievements();
    EXPECT_EQ(g_unlocked, std::vector<int>{39});
    for (uint32_t power : {155u, 11u, 31u, 177u, 161u, 25u, 38u, 32u}) {
        stats.AddKnownSpell(0, power);
    }
    // The earlier unlock is wiped so that the next check sees only the last payout.
    g_unlocked.clear();
    stats.PayoutPowerAchievements();
    // Each payout looks at the lists afresh: 39 is reported again although it was unlocked before,
    // and it comes ahead of 38. The hook must therefore accept repeated ids.
    EXPECT_EQ(g_unlocked, (std::vector<int>{39, 38}));
}

}  // namespace
