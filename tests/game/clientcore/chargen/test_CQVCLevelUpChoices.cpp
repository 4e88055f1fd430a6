#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CQVCLevelUpStats.h"
#include "CQVRules.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

// Classes 0 (plain), 3 (a Psi class) and 12 (the Psi master) share the
// feat columns "A"; 300 powers. Feats: 1 normal, 2 bonus, 3 both, 4 normal
// after 1, 5 refused to "tavik", 6 to "sorell", 7 from character level 2,
// 206 the player's, 207 granted at level 1, 238 both kinds, 212 and 213
// granted at Psi levels 11 and 2, 220 granted at class level 2, 221 to
// player characters.
class ChoicesTest : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddCachedTables();
        Rows classes(13, {"1", "****"});
        classes[0] = classes[3] = classes[12] = {"1", "A"};
        m_world.Add("CLASSES", NumberedTable({"Name", "FeatsTable"}, classes));
        Rows feats(240, {"****", "****", "****", "****", "****", "****", "****", "****"});
        auto set = [&](int feat, std::vector<std::string> row) {
            row.resize(8, "****");
            feats[static_cast<size_t>(feat)] = row;
        };
        // Name, A_List (0 normal, 1 both, 2 bonus, 3 granted only, 4 none),
        // A_Granted, A_PC_Granted, PrereqFeat1, TAVIK, SORELL, MinCharLevel
        set(1, {"1", "0"});
        set(2, {"1", "2"});
        set(3, {"1", "1"});
        set(4, {"1", "0", "****", "****", "1"});
        set(5, {"1", "0", "****", "****", "****", "255"});
        set(6, {"1", "0", "****", "****", "****", "****", "255"});
        set(7, {"1", "0", "****", "****", "****", "****", "****", "2"});
        set(206, {"1", "4"});
        set(207, {"1", "3", "1"});
        set(238, {"1", "1"});
        set(212, {"1", "3", "11"});
        set(213, {"1", "3", "2"});
        set(220, {"1", "3", "2"});
        set(221, {"1", "0", "****", "1"});
        m_world.Add("Feat", NumberedTable({"Name", "A_List", "A_Granted", "A_PC_Granted", "PrereqFeat1", "TAVIK",
                                           "SORELL", "MinCharLevel"},
                                          feats));
        Rows powers;
        for (int power = 0; power < 300; ++power) {
            powers.push_back({"p" + std::to_string(power)});
        }
        m_world.Add("Spells", NumberedTable({"Label"}, powers));
        m_world.Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
    }
    void TearDown() override { g_pRules = nullptr; }

    qeltest::RulesWorld m_world;
    std::unique_ptr<CQVRules> m_rules;
};

TEST_F(ChoicesTest, WhichFeatsMayBeChosen) {
    CQVCLevelUpStats stats;
    const std::vector<uint16_t> none;
    EXPECT_EQ(stats.CanChooseFeat(1, 1, 0, &none), 1);
    EXPECT_EQ(stats.CanChooseFeat(1, 0, 1, &none), 0) << "a normal feat needs a normal choice";
    EXPECT_EQ(stats.CanChooseFeat(207, 1, 1, &none), 0);
    EXPECT_EQ(stats.CanChooseFeat(238, 1, 1, &none), 0);
    EXPECT_EQ(stats.CanChooseFeat(3, 0, 0, &none), 0);
    EXPECT_EQ(stats.CanChooseFeat(7, 1, 0, &none), 0) << "character level 2";
    EXPECT_EQ(stats.CanChooseFeat(4, 1, 0, &none), 0) << "feat 1 missing";
    const std::vector<uint16_t> withOne = {1};
    EXPECT_EQ(stats.CanChooseFeat(4, 2, 0, &withOne), 1) << "a prerequisite in chosen counts";
    EXPECT_EQ(stats.CanChooseFeat(1, 2, 0, &withOne), 0) << "already chosen";
    for (const char* tag : {"TAVIK", "sorell"}) {
        stats.m_sTag = tag;
        EXPECT_EQ(stats.CanChooseFeat(5, 1, 0, &none), tag[0] == 'T' ? 0 : 1) << tag;
        EXPECT_EQ(stats.CanChooseFeat(6, 1, 0, &none), tag[0] == 'T' ? 1 : 0) << tag;
    }
    stats.m_sTag = "";
    stats.AddFeat(1);
    EXPECT_EQ(stats.CanChooseFeat(1, 1, 0, &none), 0) << "already held";

    // One normal and one bonus choice with a feat of both kinds chosen: a
    // normal feat still fits (the earlier pick falls to the bonus choice);
    // with a normal feat chosen too, nothing of both kinds fits.
    std::vector<uint16_t> chosen = {3};
    EXPECT_EQ(stats.CanChooseFeat(4, 1, 1, &chosen), 1);
    chosen.push_back(4);
    EXPECT_EQ(stats.CanChooseFeat(238, 1, 1, &chosen), 0);
    EXPECT_EQ(stats.CanChooseFeat(2, 1, 1, &chosen), 0);
}

TEST_F(ChoicesTest, GrantedFeatsOncePerLevel) {
    CQVCLevelUpStats stats;
    std::vector<uint32_t> granted;
    stats.AddGrantedFeats(&granted, true);
    EXPECT_EQ(granted, (std::vector<uint32_t>{221, 206})) << "207 is added, not reported";
    EXPECT_EQ(stats.HasFeat(207), 1);
    granted.clear();
    stats.AddGrantedFeats(&granted, true);
    EXPECT_TRUE(granted.empty()) << "nothing twice";
    EXPECT_EQ(stats.GetFeatCount(), 3);

    CQVCLevelUpStats companion;
    companion.AddGrantedFeats(&granted, false);
    EXPECT_EQ(companion.HasFeat(206), 0);
    EXPECT_EQ(companion.HasFeat(221), 0);
    companion.SetClassLevel(0, 2);
    granted.clear();
    companion.AddGrantedFeats(&granted, false);
    EXPECT_EQ(granted, std::vector<uint32_t>{220}) << "213 is for Psi levels";

    // A Psi class at Psi-class level 2 gets feat 213, not feat 212.
    CQVCLevelUpStats psi;
    psi.SetClass(0, 3);
    psi.SetClassLevel(0, 2);
    granted.clear();
    psi.AddGrantedFeats(&granted, false);
    EXPECT_EQ(granted, (std::vector<uint32_t>{213, 220}));
}

TEST_F(ChoicesTest, GrantedPowersOncePerLevel) {
    const struct {
        uint8_t classId;
        uint8_t level;
        uint32_t power;
    } cases[] = {{3, 11, 258}, {3, 14, 265}, {12, 1, 167}, {12, 5, 168}, {12, 17, 171}, {15, 9, 146}};
    for (const auto& c : cases) {
        CQVCLevelUpStats stats;
        stats.SetClass(0, c.classId);
        stats.SetClassLevel(0, c.level);
        std::vector<uint32_t> granted;
        stats.AddGrantedPowers(&granted);
        stats.AddGrantedPowers(&granted);
        EXPECT_EQ(granted, std::vector<uint32_t>{c.power}) << int(c.classId) << " " << int(c.level);
        EXPECT_EQ(stats.GetNumberKnownSpells(0, 0), 1);
    }
    CQVCLevelUpStats plain;
    plain.SetClassLevel(0, 11);
    std::vector<uint32_t> granted;
    plain.AddGrantedPowers(&granted);
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(plain.ComputeNumberKnownSpellsLeft(), 0);
}

}  // namespace
