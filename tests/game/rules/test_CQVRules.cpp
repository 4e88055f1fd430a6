/*
 * Checks the arithmetic, table lookups and count limits of the rules object against small tables
 * made for each test. A test adds its tables to a RulesWorld, mounts it and only then constructs
 * CQVRules, because the constructor is what reads the tables. Tests that depend on chance reseed
 * the shared generator first, so the expected numbers follow from a known series of draws. Cells
 * without a value, rows that are not there and lists that are too long are covered next to the
 * normal cases.
 */
#include <gtest/gtest.h>

#include "C2DA.h"
#include "CQVBaseItemArray.h"
#include "CQVRules.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "RulesWorld.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::NumberedTable;

TEST(CQVRules, WeightedDamage) {
    qeltest::RulesWorld world;
    world.Mount();
    CQVRules rules;
    // With seed 1 the generator's first draw is 41.
    struct Case {
        int amount, maximum, weightUp, weightDown, percent, expected;
    };
    // A percentage of 100 with weight up takes 5 to the maximum of 10, while 0 leaves 5 unchanged.
    // In the capped case the sum is 10 + 81 * 20 / 100 = 26, which is cut to 20.
    const Case cases[] = {
        {8, 10, 0, 1, 40, 2},   {3, 10, 0, 1, 40, 1},  {5, 10, 1, 0, 100, 10}, {5, 10, 0, 0, 40, 5},
        {5, 10, 1, 0, 0, 5},    {5, 10, 0, 1, 100, 5}, {2, 20, 1, 0, 40, 18},  // 2 + (41 % 60 + 40) * 20 /
                                                                               // 100
        {10, 20, 1, 0, 40, 20},                                                // capped at the maximum
        {5, 10, 0, 1, 150, 9},                                                 // 5 + (41 % 50) * 10 / 100
        {2, 20, 1, 1, 40, 18},  // weight up wins over weight down
    };
    for (const Case& c : cases) {
        // The generator is global state, so without a new seed each case would depend on how many
        // draws the earlier ones made.
        srand_wincompatible(1);
        EXPECT_EQ(rules.GetWeightedDamageAmount(c.amount, c.maximum, c.weightUp, c.weightDown, c.percent),
                  c.expected)
            << c.amount << " " << c.maximum << " " << c.weightUp << " " << c.weightDown << " " << c.percent;
    }
}

TEST(CQVRules, DiceMetaMagicAndDifficulty) {
    qeltest::RulesWorld world;
    std::vector<std::vector<std::string>> diff;
    for (int row = 0; row < 6; ++row) {
        // Each cell encodes its own position, so a wrong row or column shows in the result: 21 can
        // only come from row 2, column 1.
        std::vector<std::string> cells;
        for (int column = 0; column < 6; ++column) {
            cells.push_back(std::to_string(10 * row + column));
        }
        diff.push_back(cells);
    }
    diff[3][2] = "****";
    world.Add("DiffSettings", NumberedTable({"label", "d0", "d1", "d2", "d3", "d4"}, diff));
    world.Mount();
    CQVRules rules;

    // Seed 1 draws 41, 18467, ...
    struct Dice {
        uint8_t count, sides;
        uint16_t expected;
        int draws;
    };
    // Each die adds draw % sides + 1. For 2d6 the draws 41 and 18467 both leave 5, giving 6 + 6 =
    // 12; for 1d100, 41 gives 42. Zero dice or zero sides give 0 without a draw, but a one-sided
    // die still uses one.
    const Dice dice[] = {{0, 6, 0, 0}, {3, 0, 0, 0}, {4, 1, 4, 4}, {2, 6, 12, 2}, {1, 100, 42, 1}};
    for (const Dice& d : dice) {
        srand_wincompatible(1);
        EXPECT_EQ(rules.RollDice(d.count, d.sides), d.expected) << int(d.count) << "d" << int(d.sides);
        // Finds how far a roll moves the generator: skip the expected number of draws, note the
        // one that follows, then reseed, roll and compare the next draw. A roll that used more or
        // fewer draws would shift the series for every later user.
        srand_wincompatible(1);
        for (int i = 0; i < d.draws; ++i) {
            rand_wincompatible();
        }
        int next = rand_wincompatible();
        srand_wincompatible(1);
        rules.RollDice(d.count, d.sides);
        EXPECT_EQ(rand_wincompatible(), next) << "draws of " << int(d.count) << "d" << int(d.sides);
    }

    // Pairs of flag and level cost. Only single flags have a cost: 1 costs 2 and 2 costs 1, yet
    // the combination 3 costs 0, not their sum.
    const uint8_t costs[][2] = {{1, 2}, {2, 1}, {16, 1}, {32, 1}, {4, 3}, {8, 4}, {3, 0}, {0, 0}, {64, 0}};
    for (const auto& c : costs) {
        EXPECT_EQ(rules.GetMetaMagicLevelCost(c[0]), c[1]) << int(c[0]);
    }

    struct Option {
        int option, difficulty, expected;
    };
    // The option is the row and the difficulty selects column difficulty + 1, as column 0 is the
    // label: option 2 at difficulty 0 reads 21. Option 3 at difficulty 1 meets the cell without a
    // value and gives 0, as do indexes outside the table.
    const Option options[] = {{2, 0, 21}, {0, 4, 5}, {5, 4, 55}, {3, 1, 0},
                              {-1, 0, 0}, {6, 0, 0}, {0, -1, 0}, {0, 5, 0}};
    for (const Option& o : options) {
        EXPECT_EQ(rules.GetDifficultyOption(o.option, o.difficulty), o.expected)
            << o.option << "," << o.difficulty;
    }
}

TEST(CQVRules, EmptyGameDataLeavesEveryLookupEmpty) {
    qeltest::RulesWorld world;
    world.Mount();
    CQVRules rules;
    EXPECT_EQ(rules.m_nNumFeats, 0);
    EXPECT_EQ(rules.m_nNumClasses, 0);
    EXPECT_EQ(rules.m_nNumRaces, 0);
    EXPECT_EQ(rules.m_nNumSkills, 0);
    EXPECT_EQ(rules.m_nNumMasterFeats, 0);
    EXPECT_EQ(rules.GetFeat(0), nullptr);
    EXPECT_EQ(rules.m_pSpellArray->GetSpell(0), nullptr);
    EXPECT_EQ(rules.m_pBaseItemArray->GetBaseItem(0), nullptr);
    EXPECT_EQ(rules.m_fPrimaryRanges[0], 0.0f);
    // The appearance table is the first to fail, so it remains as an empty table and the load ends
    // before the gender table is created.
    ASSERT_NE(rules.m_p2DArrays->m_pAppearanceTable, nullptr);
    EXPECT_EQ(rules.m_p2DArrays->m_pAppearanceTable->GetNumRows(), 0);
    EXPECT_EQ(rules.m_p2DArrays->m_pGenderTable, nullptr);
}

TEST(CQVRules, RangesAndExperience) {
    qeltest::RulesWorld world;
    world.Add("Ranges", NumberedTable({"PrimaryRange", "SecondaryRange"},
                                      {{"1.5", "2"}, {"3", "****"}, {"4", "5"}, {"6", "7"}, {"8", "9"}}));
    world.Add("EXPTABLE", NumberedTable({"Level", "XP"}, {{"1", "0"}, {"2", "1000"}}));
    world.Mount();
    CQVRules rules;
    const float primary[] = {1.5f, 3, 4, 6, 8, 0};  // fewer than 20 rows: slot 5 stays 0
    const float secondary[] = {2, 0, 5, 7, 9, 0};
    for (int slot = 0; slot < CQVRules::kNumRanges; ++slot) {
        // Exact comparison of floats works here because all the expected values can be represented
        // exactly in binary.
        EXPECT_EQ(rules.m_fPrimaryRanges[slot], primary[slot]) << slot;
        EXPECT_EQ(rules.m_fSecondaryRanges[slot], secondary[slot]) << slot;
    }
    // The index is the row, not the level: row 1 holds the 1000 points of level 2, and the entry
    // after the last row stays 0.
    EXPECT_EQ(rules.m_nExperienceTable[1], 1000);
    EXPECT_EQ(rules.m_nExperienceTable[2], 0);
}

// Counts kept in 8 bits are cut to what they can hold (master feats to 127).
TEST(CQVRules, OversizedCountTablesAreClamped) {
    struct Case {
        const char* table;
        int rows;
        int expected;
        int (*count)(const CQVRules&);
    };
    // The row counts lie on and above the limits. Plain narrowing to 8 bits would turn 300 into 44
    // and 256 into 0, so a wrapped count cannot pass for a clamped one.
    const Case cases[] = {
        {"CLASSES", 300, 255, [](const CQVRules& r) { return int(r.m_nNumClasses); }},
        {"RacialTypes", 256, 255, [](const CQVRules& r) { return int(r.m_nNumRaces); }},
        {"Skills", 255, 255, [](const CQVRules& r) { return int(r.m_nNumSkills); }},
        {"MasterFeats", 200, 127, [](const CQVRules& r) { return int(r.m_nNumMasterFeats); }},
        {"MasterFeats", 127, 127, [](const CQVRules& r) { return int(r.m_nNumMasterFeats); }},
    };
    for (const Case& c : cases) {
        qeltest::RulesWorld world;
        world.Add(c.table, NumberedTable({"Name"}, std::vector<std::vector<std::string>>(c.rows, {"7"})));
        world.Mount();
        CQVRules rules;
        EXPECT_EQ(c.count(rules), c.expected) << c.table << " " << c.rows;
    }
}

TEST(CQVRules, IPRPListsAreClampedTo255) {
    qeltest::RulesWorld world;
    world.Add("IPRP_COSTTABLE",
              NumberedTable({"Name"}, std::vector<std::vector<std::string>>(300, {"IPRP_COST"})));
    world.Add("IPRP_COST", NumberedTable({"value"}, {{"1"}}));
    world.Mount();
    CQVRules rules;
    EXPECT_EQ(rules.m_p2DArrays->m_nNumIPRPCostTables, 255);
    // Index 254 is the last one below the clamped count, so the load has to reach the end of the
    // shortened list. All the rows name the same one-row table.
    EXPECT_NE(rules.m_p2DArrays->GetIPRPCostTable(254), nullptr);
}

}  // namespace
