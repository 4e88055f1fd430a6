/*
 * These tests pin down which skills, feats and powers a class package picks at a given level, and
 * that refused choices leave the character untouched. The fixture writes small rule tables, mounts
 * them, builds the rules object and publishes it through g_pRules, which TearDown clears again.
 * Each test sets class and level first, because the number of choices is read from them, and adds
 * skill points before asking for the skill package. The skill package spends those points directly
 * on the stats, while the feat and power packages only fill a vector that the caller must add
 * itself. Dump turns the resulting state into text, so one comparison covers many fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CQVCCreatureStatsServices.h"
#include "CQVCLevelUpStats.h"
#include "CQVRules.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

constexpr uint8_t kSoldier = 0;
// The value doubles as a row index into the class table, so that table needs at least four rows.
constexpr uint8_t kPsi = 3;  // a Psi class and a power user

// Two classes, eight skills keyed on Intelligence, thirty feats in lines of
// three (each needs the one before it) and twenty powers.
//   Skills: 0-2 class skills of both classes, 3-7 cross-class; companions
//     may use the even ones, automechs skill 4. Soldier package: 1, 2, 0, 3;
//     Psi package: 4, 5, 2.
//   Feats: 0-14 normal, 15-19 both, 20-29 bonus; soldier package 1 (needs
//     0), 0, 3, 21, 16 (needs 15); Psi package 0, 1, 2, 21; the feats
//     without a rank fill in after them (from feat 8).
//   Powers: 0-15 of user type 1, 16-19 of type 2; level 1 for the Psi
//     class but 10-14 (none) and 15 (level 5); 1 needs 0, 2 has master 1.
//     Light package 3, 0, 1, 2; dark package 4, 5, 6.
//   Feat choices: soldier 1 normal at odd levels and 1 bonus at even
//     levels; Psi 1 normal at level 1 and every third level. Powers: the
//     Psi class gains one at odd levels.
class PackagesTest : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddCachedTables();
        // Rows 1 and 2 stay blank; they exist only so that kPsi can index row 3. Column order must
        // match the header list passed to Add below.
        Rows classes(4, {"****", "****", "****", "****", "****", "****", "****"});
        classes[kSoldier] = {"1", "S", "S", "S", "2", "****", "0"};
        classes[kPsi] = {"2", "P", "P", "P", "4", "PGain", "1"};
        m_world.Add("CLASSES", NumberedTable({"Name", "SkillsTable", "FeatsTable", "FeatGain", "SkillPointBase",
                                              "SpellGainTable", "SpellCaster"},
                                             classes));
        Rows skills;
        // Entry i is the rank of skill i in the package, not the i-th pick: skill 1 holds "1" and
        // is bought first, then 2, 0 and 3.
        const char* soldierReco[8] = {"3", "1", "2", "4", "****", "****", "****", "****"};
        const char* psiReco[8] = {"****", "****", "3", "****", "1", "2", "****", "****"};
        for (int skill = 0; skill < 8; ++skill) {
            const std::string classSkill = skill < 3 ? "1" : "0";
            // The class-skill flag is used twice, once for each class, so a skill costs the same
            // for both classes and only the package ranks differ.
            skills.push_back({std::to_string(skill), "INT", skill % 2 == 0 ? "1" : "0", skill == 4 ? "1" : "0",
                              classSkill, soldierReco[skill], classSkill, psiReco[skill]});
        }
        m_world.Add("Skills", NumberedTable({"Name", "KeyAbility", "NPCCanUse", "AutomechCanUse", "S_Class",
                                             "S_Reco", "P_Class", "P_Reco"},
                                            skills));
        Rows feats;
        for (int feat = 0; feat < 30; ++feat) {
            const std::string list = feat < 15 ? "0" : feat < 20 ? "1" : "2";
            // The last column chains feats in threes: 0 has no prerequisite, 1 needs 0, 2 needs 1,
            // and 3 starts a new line. The list value is also shared by both classes.
            feats.push_back({std::to_string(feat), list, "****", list, "****", "****",
                             feat % 3 == 0 ? "****" : std::to_string(feat - 1)});
        }
        // Takes feats in order of preference and writes rank + 1 into the given column. With {1,
        // 0, 3, 21, 16}, feat 1 gets "1", feat 0 gets "2" and feat 16 gets "5"; feats not named
        // keep "****".
        auto recommend = [&](int column, std::vector<int> order) {
            for (size_t rank = 0; rank < order.size(); ++rank) {
                feats[static_cast<size_t>(order[rank])][static_cast<size_t>(column)] = std::to_string(rank + 1);
            }
        };
        // Columns 2 and 4 are S_Recom and P_Recom, so inserting a column into the feat rows means
        // changing these numbers too.
        recommend(2, {1, 0, 3, 21, 16});
        recommend(4, {0, 1, 2, 21});
        m_world.Add("Feat", NumberedTable({"Name", "S_List", "S_Recom", "P_List", "P_Recom", "S_Granted",
                                           "PrereqFeat1"},
                                          feats));
        Rows gain(50, {"0", "0", "0", "0"});
        // Row r describes level r + 1, so an even row is an odd level: row 0 gives the soldier a
        // normal feat at level 1, row 1 a bonus feat at level 2, and row 3 gives Psi its second
        // normal feat at level 4.
        for (int row = 0; row < 50; ++row) {
            gain[static_cast<size_t>(row)] = {row % 2 == 0 ? "1" : "0", row % 2 == 1 ? "1" : "0",
                                              row % 3 == 0 ? "1" : "0", "0"};
        }
        m_world.Add("featgain", NumberedTable({"S_REG", "S_BON", "P_REG", "P_BON"}, gain));
        Rows levels(50, {"1"}), powerGain;
        for (int row = 0; row < 50; ++row) {
            // Levels without a gain hold "****" rather than "0", which makes the tests cover a
            // blank cell as "no power to gain".
            powerGain.push_back({row % 2 == 0 ? "1" : "****"});
        }
        m_world.Add("CLS_SPGN_TARN", NumberedTable({"NumSpellLevels"}, levels));
        m_world.Add("ClassPowerGain", NumberedTable({"PGain"}, powerGain));
        Rows powers;
        for (int power = 0; power < 20; ++power) {
            const std::string level = power >= 10 && power < 15 ? "****" : power == 15 ? "5" : "1";
            // Power 1 names power 0 as its prerequisite, and power 2 names power 1 as its master,
            // so the three can only be learned in the order 0, 1, 2.
            powers.push_back({"p" + std::to_string(power), power < 16 ? "1" : "2", level, "****", "****",
                              power == 1 ? "0" : "****", power == 2 ? "1" : "****"});
        }
        // Same scheme as the feat ranks, applied to the power rows. A power absent from both
        // lists, such as 7, has no rank on either path.
        auto side = [&](int column, std::vector<int> order) {
            for (size_t rank = 0; rank < order.size(); ++rank) {
                powers[static_cast<size_t>(order[rank])][static_cast<size_t>(column)] = std::to_string(rank + 1);
            }
        };
        side(3, {3, 0, 1, 2});
        side(4, {4, 5, 6});
        m_world.Add("Spells", NumberedTable({"Label", "UserType", "Warden", "Light_Recom", "Dark_Recom",
                                             "Prerequisites", "MasterSpell"},
                                            powers));
        // All tables are added before the mount and the rules object is built after it, so keep
        // new tables above this line.
        m_world.Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
        // The service table is global, so a hook replaced by one test would leak into the next
        // unless its old value is kept here and put back in TearDown.
        m_savedTwinTag = g_cQVCCreatureStatsServices.GetTwinTag;
    }
    void TearDown() override {
        g_cQVCCreatureStatsServices.GetTwinTag = m_savedTwinTag;
        // The global is cleared while m_rules still owns the object; the fixture's members are
        // destroyed only after TearDown, so g_pRules is never left dangling.
        g_pRules = nullptr;
    }

    // Hands ownership to the caller; the tests wrap the result in a unique_ptr at once. The class
    // goes into slot 0, which is also the slot the power lists are read from.
    static CQVCLevelUpStats* Psi(uint8_t level) {
        auto* stats = new CQVCLevelUpStats();
        stats->SetClass(0, kPsi);
        stats->SetClassLevel(0, level);
        return stats;
    }

    qeltest::RulesWorld m_world;
    // Declared after m_world, so it is destroyed first and the rules object never outlives the
    // tables it was built from.
    std::unique_ptr<CQVRules> m_rules;
    int (*m_savedTwinTag)(CQVCCreature*, CQelString*) = nullptr;
};

// Every field the rules of choosing may change, as text.
std::string Dump(const CQVCLevelUpStats& s) {
    std::ostringstream out;
    // The int casts matter for byte-sized values, which a stream would otherwise print as
    // characters. Each skill is shown as bought rank, slash, total with the ability modifier.
    out << "L" << int(s.GetLevel()) << " sp" << s.m_nSkillPoints << " ranks";
    for (int skill = 0; skill < 8; ++skill) {
        out << ' ' << int(s.m_nSkillRank[skill]) << '/' << int(s.m_nTotalSkillRank[skill]);
    }
    out << " feats";
    for (int i = 0; i < s.GetFeatCount(); ++i) {
        out << ' ' << s.GetFeat(i);
    }
    out << " powers";
    // Only class slot 0 and spell level 0 are listed, so powers known elsewhere would not show up
    // in a comparison.
    for (int i = 0; i < s.GetNumberKnownSpells(0, 0); ++i) {
        out << ' ' << s.GetKnownSpell(0, 0, i);
    }
    out << " hp" << s.m_nMaxHitPoints << " ac" << s.m_nArmourClass << " ref" << int(s.m_nReflexSave) << " fort"
        << int(s.m_nFortitudeSave) << " will" << int(s.m_nWillSave) << " items" << s.m_lstStartingItems.size();
    return out.str();
}

TEST_F(PackagesTest, PowerPrerequisitesAndChoice) {
    std::unique_ptr<CQVCLevelUpStats> stats(Psi(1));
    const std::vector<uint32_t> none;
    // Each row breaks one condition at a time against a level 1 Psi who knows nothing; the first
    // row is the control that passes. Power 99 lies beyond the twenty rows and must be refused,
    // not read.
    const struct {
        uint32_t power;
        int left;
        int expected;
        const char* why;
    } cases[] = {
        {0, 1, 1, "plain"},         {0, 0, 0, "no picks left"},     {16, 1, 0, "user type 2"},
        {10, 1, 0, "no level"},     {15, 1, 0, "level 5"},          {1, 1, 0, "needs power 0"},
        {2, 1, 0, "master missing"}, {99, 1, 0, "no such power"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stats->CanChooseSpell(c.power, c.left, &none), c.expected) << c.why;
    }
    // Pending picks count in two opposite ways: they satisfy prerequisites, but they also use up
    // the choices left. With one pick, 1 left becomes 0 and power 1 is refused, while 2 left
    // becomes 1 and it is allowed.
    const std::vector<uint32_t> withZero = {0};
    EXPECT_EQ(stats->HasSpellPrereq(1, &withZero), 1) << "a prerequisite among the picks counts";
    EXPECT_EQ(stats->CanChooseSpell(1, 1, &withZero), 0) << "1 left minus 1 pick";
    EXPECT_EQ(stats->CanChooseSpell(1, 2, &withZero), 1);
    EXPECT_EQ(stats->CanChooseSpell(0, 2, &withZero), 0) << "already chosen";
    // From here the power is really known rather than pending, so it meets the prerequisite of
    // power 1 without costing a choice: 1 left and no picks still allows it.
    stats->AddKnownSpell(0, 0);
    EXPECT_EQ(stats->CanChooseSpell(0, 1, &none), 0) << "already known";
    EXPECT_EQ(stats->CanChooseSpell(1, 1, &none), 1);
    EXPECT_EQ(stats->HasSpellPrereq(2, &none), 0);
    // Power 2 is blocked by its MasterSpell cell alone, so learning its master, power 1, flips the
    // answer from 0 to 1.
    stats->AddKnownSpell(0, 1);
    EXPECT_EQ(stats->HasSpellPrereq(2, &none), 1);
    std::unique_ptr<CQVCLevelUpStats> high(Psi(5));
    EXPECT_EQ(high->CanChooseSpell(15, 1, &none), 1) << "level 5 reached";
}

TEST_F(PackagesTest, SkillPackageWithAndWithoutAll) {
    CQVCLevelUpStats soldier;
    soldier.SetINTBase(14);  // 4 x (2 + 2) = 16 points
    soldier.AddSkillPointsPerLevel();
    soldier.AddDefaultPackageSkills(kSoldier, 1);
    // Class skills 1, 2, 0 to rank 4 (12 points), then cross-class 3 to 2.
    EXPECT_EQ(Dump(soldier).substr(0, 44), "L1 sp0 ranks 4/6 4/6 4/6 2/4 0/0 0/0 0/0 0/0");

    CQVCLevelUpStats companion;
    companion.SetINTBase(14);
    companion.AddSkillPointsPerLevel();
    // A last argument of 0 turns the usability filter on. Of the package 1, 2, 0, 3 only the even
    // skills pass, so 16 - 2 x 4 = 8 points stay unspent.
    companion.AddDefaultPackageSkills(kSoldier, 0);
    EXPECT_EQ(companion.m_nSkillRank[1], 0) << "companions skip skills they cannot use";
    EXPECT_EQ(companion.m_nSkillRank[2], 4);
    EXPECT_EQ(companion.m_nSkillRank[0], 4);
    EXPECT_EQ(companion.m_nSkillPoints, 8) << "skill 3 is skipped too";

    // An automech takes only what automechs use, and Stealth (2) only as
    // the twin tagged "k4r4".
    for (const char* tag : {"", "K4R4"}) {
        // The hook is a plain function pointer, so its lambda cannot capture; a static string
        // carries the tag into it.
        static std::string s_tag;
        s_tag = tag;
        g_cQVCCreatureStatsServices.GetTwinTag = [](CQVCCreature*, CQelString* out) {
            *out = s_tag.c_str();
            return 1;
        };
        CQVCLevelUpStats mech;
        mech.m_nRace = CRACE_AUTOMECH;
        mech.SetINTBase(14);
        mech.AddSkillPointsPerLevel();
        mech.AddDefaultPackageSkills(kSoldier, 0);
        // Skill 4 is the one automechs may use, but the soldier package does not rank it. Skill 2
        // is therefore the one that tells the twin apart, and skill 0 stays at 0 for both tags.
        EXPECT_EQ(mech.m_nSkillRank[2], *tag ? 4 : 0) << tag;
        EXPECT_EQ(mech.m_nSkillRank[0], 0) << tag;
    }

    // Skill points start at 0 and nothing adds any here, so the package has to stop before it
    // changes a rank or takes the points below zero.
    CQVCLevelUpStats broke;
    const std::string before = Dump(broke);
    broke.AddDefaultPackageSkills(kSoldier, 1);
    EXPECT_EQ(Dump(broke), before) << "no points: nothing happens";
}

TEST_F(PackagesTest, FeatPackageFillsTheLevelsChoices) {
    CQVCLevelUpStats soldier;  // level 1: one normal, no bonus choice
    std::vector<uint16_t> chosen;
    // The return value is 0 even though a feat is picked, so the result has to be read from the
    // vector. The two flags after it enable filling normal and bonus choices.
    EXPECT_EQ(soldier.AddDefaultPackageFeats(kSoldier, &chosen, 1, 1), 0);
    EXPECT_EQ(chosen, std::vector<uint16_t>{0}) << "1 needs 0; 0 is the first that fits";
    chosen.clear();
    EXPECT_EQ(soldier.AddDefaultPackageFeats(kSoldier, &chosen, 0, 1), 0) << "no bonus choice at level 1";
    EXPECT_TRUE(chosen.empty());
    // The feats chosen above were never added to the stats, so the soldier still knows none. Feat
    // 21 can be taken all the same because it starts a line of three and has no prerequisite.
    soldier.SetClassLevel(0, 2);  // one bonus choice
    EXPECT_EQ(soldier.AddDefaultPackageFeats(kSoldier, &chosen, 1, 1), 0);
    EXPECT_EQ(chosen, std::vector<uint16_t>{21}) << "the normal feats 1, 0 and 3 take no bonus choice";
    chosen.clear();
    EXPECT_EQ(soldier.AddDefaultPackageFeats(kSoldier, &chosen, 1, 0), 0) << "normal only: none to fill";
    EXPECT_TRUE(chosen.empty());
    // The gain table ends at row 49, which is level 50; level 51 must give zero choices instead of
    // reading past it.
    soldier.SetClassLevel(0, 51);
    EXPECT_EQ(soldier.AddDefaultPackageFeats(kSoldier, &chosen, 1, 1), 0) << "no choices past level 50";
    EXPECT_TRUE(chosen.empty());
    // A null vector is accepted and simply yields 0.
    EXPECT_EQ(soldier.AddDefaultPackageFeats(kSoldier, nullptr, 1, 1), 0);
}

TEST_F(PackagesTest, PowerPackageFollowsThePath) {
    const struct {
        uint16_t goodEvil;
        std::vector<uint32_t> expected;
    } cases[] = {{41, {3}}, {40, {4}}, {100, {3}}, {0, {4}}};
    for (const auto& c : cases) {
        std::unique_ptr<CQVCLevelUpStats> stats(Psi(1));
        stats->m_nGoodEvil = c.goodEvil;
        std::vector<uint32_t> chosen;
        stats->AddDefaultPackageSpells(&chosen);
        EXPECT_EQ(chosen, c.expected) << c.goodEvil;
    }
    std::unique_ptr<CQVCLevelUpStats> even(Psi(2));
    // The vector is shared by both checks below, which works because the first must leave it
    // empty.
    std::vector<uint32_t> chosen;
    even->AddDefaultPackageSpells(&chosen);
    EXPECT_TRUE(chosen.empty()) << "no power to gain at level 2";
    CQVCLevelUpStats soldier;
    soldier.AddDefaultPackageSpells(&chosen);
    EXPECT_TRUE(chosen.empty()) << "not a power user";
}

TEST_F(PackagesTest, ClearPackageReturnsToTheGrantedBaseline) {
    CQVCLevelUpStats stats;
    stats.SetINTBase(14);
    stats.AddSkillPointsPerLevel();
    stats.AddDefaultPackageSkills(kSoldier, 1);
    // One change of each kind is made on top of the skill package, so a clear that forgets feats,
    // powers or items shows up in the dump.
    stats.AddFeat(7);
    stats.AddKnownSpell(0, 3);
    stats.m_lstStartingItems.push_back("g_w_blade");
    stats.ClearPackage();
    // Points spent on ranks are not handed back: the ranks drop to 0 and the points stay at 0, so
    // a caller has to add the level's points again. The -1 saves and armour class 9 are what
    // abilities of 8 give.
    EXPECT_EQ(Dump(stats), "L1 sp0 ranks 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 feats powers hp1 ac9 ref-1 fort-1 will-1 "
                           "items0");
}

// Refused choices change nothing: the whole dump stays the same.
TEST_F(PackagesTest, RefusalsLeaveEveryFieldAsItWas) {
    std::unique_ptr<CQVCLevelUpStats> stats(Psi(1));
    stats->SetINTBase(10);
    stats->AddSkillPointsPerLevel();
    // Four ranks of a class skill reach the level 1 ceiling.
    for (int i = 0; i < 4; ++i) {
        stats->IncreaseSkillRank(0);
    }
    // One point is enough for another rank of class skill 0 but not for cross-class skill 3, so
    // the first refusal below can only come from the ceiling and the second only from the price.
    stats->m_nSkillPoints = 1;
    const std::string before = Dump(*stats);
    const std::vector<uint16_t> feats;
    const std::vector<uint32_t> powers;
    EXPECT_EQ(stats->IncreaseSkillRank(0), 0) << "ceiling";
    EXPECT_EQ(stats->IncreaseSkillRank(3), 0) << "two points needed";
    // Feat 1 is refused because feat 0 is neither known nor among the picks, although one normal
    // choice is left.
    EXPECT_EQ(stats->CanChooseFeat(1, 1, 0, &feats), 0);
    EXPECT_EQ(stats->CanChooseSpell(16, 1, &powers), 0);
    // Skill 5 has no ranks, so it is already at the floor of 0 and selling must not refund points.
    stats->DecreaseSkillRank(5, 0);
    EXPECT_EQ(Dump(*stats), before);
}

// A level-1 creation on the quick path, then levels 2 to 12 each taking the
// class's packages.
TEST_F(PackagesTest, CreationAndTwelveLevels) {
    std::unique_ptr<CQVCLevelUpStats> stats(Psi(1));
    stats->m_nGoodEvil = 50;
    stats->SetINTBase(12);
    std::string dump;
    for (uint8_t level = 1; level <= 12; ++level) {
        // The level has to be set before anything else in the loop, since ceilings, skill points
        // and the numbers of feats and powers depend on it.
        stats->SetClassLevel(0, level);
        stats->AddGrantedFeats(nullptr, true);
        stats->AddGrantedPowers(nullptr);
        std::vector<uint16_t> feats;
        stats->AddDefaultPackageFeats(kPsi, &feats, 1, 1);
        // Picks must be added before the next level, or the package would offer the same feat
        // again and later ones would miss their prerequisite: feat 0 at level 1 is what allows
        // feat 1 at level 4.
        for (uint16_t feat : feats) {
            stats->AddFeat(feat);
        }
        // Unspent points carry over. Level 1 gives 4 x 5 = 20 and spends 4 + 4 + 4, leaving 8;
        // level 2 adds 5 and spends 1, leaving 12; level 3 adds 5 and spends 2 + 2 + 1, so it
        // stays at 12.
        stats->AddSkillPointsPerLevel();
        stats->AddDefaultPackageSkills(kPsi, 1);
        std::vector<uint32_t> powers;
        stats->AddDefaultPackageSpells(&powers);
        for (uint32_t power : powers) {
            stats->AddKnownSpell(0, power);
        }
        dump += Dump(*stats) + "\n";
    }
    // Psi, Int 12: 5 points a level; the package buys the cross-class skills
    // 4 and 5 up to (L + 3) / 2, then the class skill 2 up to L + 3. Normal
    // feats at levels 1, 4, 7 and 10 (21 is a bonus feat, then the unranked
    // feats fill in from 8, which needs 7, so 9); a light-path power at odd
    // levels (3, 0, 1, 2, then the unranked ones from 4, taken: 8, 9).
    EXPECT_EQ(dump,
              "L1 sp8 ranks 0/0 0/0 4/5 0/0 2/3 2/3 0/0 0/0 feats 206 0 powers 3 hp1 ac9 ref-1 fort-1 will-1 items0\n"
              "L2 sp12 ranks 0/0 0/0 5/6 0/0 2/3 2/3 0/0 0/0 feats 206 0 powers 3 hp1 ac9 ref-1 fort-1 will-1 items0\n"
              "L3 sp12 ranks 0/0 0/0 6/7 0/0 3/4 3/4 0/0 0/0 feats 206 0 powers 3 0 hp1 ac9 ref-1 fort-1 will-1 "
              "items0\n"
              "L4 sp16 ranks 0/0 0/0 7/8 0/0 3/4 3/4 0/0 0/0 feats 206 0 1 powers 3 0 hp1 ac9 ref-1 fort-1 will-1 "
              "items0\n"
              "L5 sp16 ranks 0/0 0/0 8/9 0/0 4/5 4/5 0/0 0/0 feats 206 0 1 powers 3 0 1 hp1 ac9 ref-1 fort-1 will-1 "
              "items0\n"
              "L6 sp20 ranks 0/0 0/0 9/10 0/0 4/5 4/5 0/0 0/0 feats 206 0 1 powers 3 0 1 hp1 ac9 ref-1 fort-1 will-1 "
              "items0\n"
              "L7 sp20 ranks 0/0 0/0 10/11 0/0 5/6 5/6 0/0 0/0 feats 206 0 1 2 powers 3 0 1 2 hp1 ac9 ref-1 fort-1 "
              "will-1 items0\n"
              "L8 sp24 ranks 0/0 0/0 11/12 0/0 5/6 5/6 0/0 0/0 feats 206 0 1 2 powers 3 0 1 2 hp1 ac9 ref-1 fort-1 "
              "will-1 items0\n"
              "L9 sp24 ranks 0/0 0/0 12/13 0/0 6/7 6/7 0/0 0/0 feats 206 0 1 2 powers 3 0 1 2 8 hp1 ac9 ref-1 fort-1 "
              "will-1 items0\n"
              "L10 sp28 ranks 0/0 0/0 13/14 0/0 6/7 6/7 0/0 0/0 feats 206 0 1 2 9 powers 3 0 1 2 8 hp1 ac9 ref-1 "
              "fort-1 will-1 items0\n"
              "L11 sp28 ranks 0/0 0/0 14/15 0/0 7/8 7/8 0/0 0/0 feats 206 0 1 2 9 powers 3 0 1 2 8 9 hp1 ac9 ref-1 "
              "fort-1 will-1 items0\n"
              "L12 sp32 ranks 0/0 0/0 15/16 0/0 7/8 7/8 0/0 0/0 feats 206 0 1 2 9 powers 3 0 1 2 8 9 hp1 ac9 ref-1 "
              "fort-1 will-1 items0\n");
}

}  // namespace
