/*
 * These tests check the basic arithmetic of a levelling character: starting values, skill points
 * per level, rank prices and ceilings, and the number of feats a level offers. The fixture builds
 * tables for two classes that differ in base points and class skills, then publishes the rules
 * through g_pRules for the length of a test. Most cases start from a default character, change
 * class, level or ability, and read the derived fields back. Snapshot records ranks and points as
 * bytes to show that a refused purchase or sale has no effect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CQVCLevelUpStats.h"
#include "CQVRules.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

// Two classes: 0 of "SkillPointBase" 2 whose class skill is skill 0, 1 of
// base 4 whose class skill is skill 1; four skills, skill 3 usable
// untrained; feat choices per level from "featgain".
class LevelUpStatsTest : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddCachedTables();
        m_world.Add("CLASSES", NumberedTable({"Name", "SkillsTable", "SkillPointBase", "FeatGain"},
                                             {{"1", "A", "2", "A"}, {"2", "B", "4", "B"}}));
        m_world.Add("Skills", NumberedTable({"Name", "KeyAbility", "Untrained", "A_Class", "B_Class"},
                                            {{"0", "DEX", "0", "1", "0"},
                                             {"1", "INT", "0", "0", "1"},
                                             {"2", "WIS", "0", "0", "0"},
                                             {"3", "WIS", "1", "0", "0"}}));
        // Row r is level r + 1. Class 1 gets one normal feat at each level but 50, while class 0
        // has feats only in the two rows overwritten below, so the first and last rows are told
        // apart from those between.
        Rows gain(50, {"0", "0", "1", "0"});
        gain[0] = {"1", "2", "1", "0"};
        gain[49] = {"3", "4", "0", "0"};
        m_world.Add("featgain", NumberedTable({"A_REG", "A_BON", "B_REG", "B_BON"}, gain));
        m_world.Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
    }
    void TearDown() override { g_pRules = nullptr; }

    qeltest::RulesWorld m_world;
    std::unique_ptr<CQVRules> m_rules;
};

// The state a refused call must leave as it was.
std::vector<uint8_t> Snapshot(const CQVCLevelUpStats& s) {
    // Copying raw bytes covers the whole rank arrays, including skills beyond the four in the
    // table, so a stray write to another skill is caught too.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(s.m_nSkillRank),
                               reinterpret_cast<const uint8_t*>(s.m_nSkillRank) + sizeof(s.m_nSkillRank));
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(s.m_nTotalSkillRank),
                 reinterpret_cast<const uint8_t*>(s.m_nTotalSkillRank) + sizeof(s.m_nTotalSkillRank));
    bytes.push_back(static_cast<uint8_t>(s.m_nSkillPoints));
    bytes.push_back(static_cast<uint8_t>(s.m_nSkillPoints >> 8));
    return bytes;
}

TEST_F(LevelUpStatsTest, StartsFromEightsWithDerivedValues) {
    CQVCLevelUpStats stats;
    EXPECT_EQ(stats.m_nAbilityPointsLeft, 30);
    EXPECT_EQ(stats.m_nSkillPoints, 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(stats.m_nAbilityScore[i], 8) << i;
    }
    // Ability 8 gives a modifier of -1, which also explains the hit points: they are held at 1
    // instead of falling to zero or below.
    EXPECT_EQ(stats.m_nArmourClass, 9) << "10 + the Dexterity modifier -1";
    EXPECT_EQ(stats.m_nMaxHitPoints, 1) << "at least 1";
    // Dexterity 14 gives +2, so armour class goes 9 + 1 + 2 = 12. Adding the new modifier without
    // removing the old one would give 11.
    stats.SetDEXBase(14, 1);
    EXPECT_EQ(stats.m_nArmourClass, 12) << "the old modifier off, the new one on";
    EXPECT_EQ(stats.m_nReflexSave, 2);
}

TEST_F(LevelUpStatsTest, SkillPointsOfALevel) {
    struct Case {
        uint8_t intelligence;
        uint8_t classId;
        int first;
        int second;
    };
    // Int 8 and base 2: p = 1; Int 14 and base 4: p = 6.
    const Case cases[] = {{8, 0, 4, 1}, {14, 1, 24, 6}, {3, 0, 4, 1}};
    for (const Case& c : cases) {
        CQVCLevelUpStats stats;
        stats.SetClass(0, c.classId);
        stats.SetINTBase(c.intelligence);
        stats.AddSkillPointsPerLevel();
        EXPECT_EQ(stats.m_nSkillPoints, c.first) << int(c.intelligence);
        // The second call adds to the points already there, so the expected value is the sum of
        // both levels.
        stats.SetClassLevel(0, 2);
        stats.AddSkillPointsPerLevel();
        EXPECT_EQ(stats.m_nSkillPoints, c.first + c.second) << int(c.intelligence);
    }
}

TEST_F(LevelUpStatsTest, RankPricesAndCeilings) {
    CQVCLevelUpStats stats;
    stats.m_nSkillPoints = 20;
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(0, 1), 1);
    // Selling a rank returns the buying price as a negative number, so a refund mirrors the cost
    // for class and cross-class skills alike.
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(0, 0), -1);
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(1, 1), 2);
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(1, 0), -2);
    // Skill 9 is not in the four-row table and costs 0; the purchase of it further down must still
    // be refused.
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(9, 1), 0);
    // At level 1 a class skill stops at rank 4, a cross-class one at 2.
    int bought = 0;
    // Twenty points are more than enough, so the loop ends at the ceiling and not for lack of
    // points.
    while (stats.IncreaseSkillRank(0)) {
        ++bought;
    }
    EXPECT_EQ(bought, 4);
    bought = 0;
    while (stats.IncreaseSkillRank(1)) {
        ++bought;
    }
    EXPECT_EQ(bought, 2);
    EXPECT_EQ(stats.m_nSkillPoints, 20 - 4 - 2 * 2);
    EXPECT_EQ(stats.m_nTotalSkillRank[0], 3) << "rank 4, Dexterity -1";

    // With one point left a cross-class rank is refused and nothing changes.
    stats.m_nSkillPoints = 1;
    const std::vector<uint8_t> before = Snapshot(stats);
    EXPECT_EQ(stats.IncreaseSkillRank(2), 0);
    EXPECT_EQ(stats.IncreaseSkillRank(9), 0);
    // The second argument is the floor. Skill 0 stands at rank 4, so a floor of 4 forbids the
    // sale.
    stats.DecreaseSkillRank(0, 4);
    EXPECT_EQ(Snapshot(stats), before) << "selling at the floor changes nothing";
    stats.DecreaseSkillRank(1, 0);
    EXPECT_EQ(stats.m_nSkillRank[1], 1);
    // A cross-class rank gives back what it cost: 1 + 2 = 3 points.
    EXPECT_EQ(stats.m_nSkillPoints, 3);

    // The class-skill feat of skill 1 (185), or a second class listing it,
    // makes it a class skill.
    stats.AddFeat(185);
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(1, 1), 1);
    // The price returns to 2 once the feat is gone, so it follows the current feats. This also
    // clears the way for testing the second class on its own.
    stats.ClearFeats();
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(1, 1), 2);
    stats.m_nNumClasses = 2;
    stats.SetClass(1, 1);
    stats.SetClassLevel(1, 1);
    EXPECT_EQ(stats.GetSkillPointCostForSkillRank(1, 1), 1);
}

TEST_F(LevelUpStatsTest, FeatsOfALevel) {
    CQVCLevelUpStats stats;
    const struct {
        uint8_t level;
        uint8_t normal;
        uint8_t bonus;
    } levels[] = {{1, 1, 2}, {2, 0, 0}, {50, 3, 4}, {51, 0, 0}};
    for (const auto& l : levels) {
        stats.SetClassLevel(0, l.level);
        // Both start at 9, a number no table row holds, so an expected 0 proves that the call
        // wrote the value instead of leaving it alone.
        uint8_t normal = 9, bonus = 9;
        stats.CalcNumberFeats(normal, bonus);
        EXPECT_EQ(normal, l.normal) << int(l.level);
        EXPECT_EQ(bonus, l.bonus) << int(l.level);
    }
    // The current class is the last used slot's.
    stats.m_nNumClasses = 2;
    stats.SetClass(1, 1);
    stats.SetClassLevel(1, 2);
    uint8_t normal = 0, bonus = 0;
    stats.CalcNumberFeats(normal, bonus);
    EXPECT_EQ(normal, 1);
    EXPECT_EQ(bonus, 0);
}

}  // namespace
