/*
 * Checks how classes and powers are read from 2DA tables and how later queries answer from them. A
 * CLASSES row names the tables and columns that belong to its class, so loading one class means
 * following those names into the feat, skill, power gain and armour tables. ClassWorld writes a
 * full set, mounts it, builds the rules and sets g_pRules until it is destroyed. The tests then
 * compare lists of queries with expected values, with attention to the first and last levels,
 * empty cells and rows that must be left out.
 */
#include <gtest/gtest.h>

#include "CQVClass.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

// One player class "X" with every per-class table, a second class with none,
// a feat table whose "_List" cells run 0 to 4, and a power table.
class ClassWorld {
public:
    // Every cached table gets a one-cell filler first, and the Add calls below replace those the
    // tests care about.
    ClassWorld() {
        world.AddCachedTables();
        // AttackBonusTable and SpellKnownTable name whole tables. The other cells name columns in
        // shared tables: "XGain" and "XAC" directly, and "X" as a prefix, as in "X_List" or
        // "X_Class".
        world.Add(
            "CLASSES",
            NumberedTable(
                {"Name", "AttackBonusTable", "FeatsTable", "SkillsTable", "SpellGainTable", "SpellKnownTable",
                 "ArmorClassColumn", "PrimaryAbil", "HitDie", "PlayerClass", "Str"},
                {{"500", "cls_atk_x", "X", "X", "XGain", "cls_spkn_x", "XAC", "DEX", "8", "1", "14"},
                 {"501", "****", "****", "****", "****", "****", "****", "dex", "****", "****", "****"}}));
        Rows attack;
        // Row 0 is level 1, so the cell for level n holds n. Row 10, level 11, is left empty.
        for (int row = 0; row < 60; ++row) {
            attack.push_back({row == 10 ? "****" : std::to_string(row + 1)});
        }
        world.Add("cls_atk_x", NumberedTable({"BAB"}, attack));
        // The fillers 9 and 7 belong to levels that have no spell levels, so they would show up in
        // a result if that limit were ignored. The armour table has 51 rows because it is indexed
        // by the level itself, not by level minus one.
        Rows levels(50, {"0"}), gain(50, {"9"}), known(50, {"7", "7"}), ac(51, {"1"});
        levels[0] = {"2"};
        gain[0] = {"3"};
        known[0] = {"4", "****"};
        ac[0] = {"9"};
        ac[50] = {"-2"};
        world.Add("CLS_SPGN_TARN", NumberedTable({"NumSpellLevels"}, levels));
        world.Add("ClassPowerGain", NumberedTable({"XGain"}, gain));
        world.Add("cls_spkn_x", NumberedTable({"SpellLevel0", "SpellLevel1"}, known));
        world.Add("ACBonus", NumberedTable({"XAC"}, ac));
        // Feats 0 to 4 cover the "_List" values in order. Feat 4 also has granted cells, which
        // must not count once the feat is left out. Feat 5 has no name and feat 6 has a name but
        // no readable class cells.
        world.Add("Feat", NumberedTable({"Name", "X_List", "X_Granted", "X_PC_Granted", "X_Recom"},
                                        {{"100", "0", "****", "****", "0"},
                                         {"101", "1", "****", "****", "0"},
                                         {"102", "2", "****", "****", "2"},
                                         {"103", "3", "1", "1", "0"},
                                         {"104", "4", "1", "1", "0"},
                                         {"****", "0", "****", "****", "0"},
                                         {"106", "****", "****", "****", "****"}}));
        // The third skill is a class skill for nobody but is open to all classes.
        world.Add("Skills", NumberedTable({"Name", "KeyAbility", "X_Class", "X_Reco", "AllClassesCanUse"},
                                          {{"1", "Str", "1", "****", "0"},
                                           {"2", "WIS", "0", "1", "0"},
                                           {"3", "****", "0", "****", "1"}}));
        // The id lists come in several shapes: a bare number, one wrapped in underscores, a pair
        // split by a colon and a list of six. The ProjType cells differ in case, and one matches
        // no known word.
        world.Add(
            "Spells",
            NumberedTable({"Label", "PsiPoints", "UserType", "Light_Recom", "Dark_Recom", "Prerequisites",
                           "MasterSpell", "PSIHOSTILE", "PSIPRIORITY", "CastAnim", "Proj", "ProjType",
                           "ProjSpwnPoint", "Warden", "Inate", "Assassin", "Counter2"},
                          {{"a", "10", "1", "0", "0", "12", "****", "2", "5", "Touch", "0", "spiral", "head",
                            "3", "4", "9", "****"},
                           {"b", "0", "2", "0", "0", "****", "_7_", "****", "****", "fury", "****", "****",
                            "****", "****", "****", "****", "6"},
                           {"c", "0", "5", "0", "1", "****", "****", "****", "****", "****", "1", "Spiral",
                            "HEAD", "****", "****", "****", "****"},
                           {"d", "0", "1", "3", "0", "_3:40_", "1_2_3_4_5_6", "****", "****", "****", "1",
                            "nonsense", "****", "****", "****", "****", "****"}}));
        // Eleven rows, one for each ten points of alignment. Row 5 is the one that differs from a
        // multiplier of 1.
        Rows psiAdjust(11, {"1", "1"});
        psiAdjust[5] = {"1.5", "****"};
        world.Add("PsiAdjust", NumberedTable({"EvilCost", "GoodCost"}, psiAdjust));
        world.Mount();
        rules.reset(new CQVRules());
        g_pRules = rules.get();
    }
    // Runs before the rules are destroyed, so the global never points at a dead object.
    ~ClassWorld() { g_pRules = nullptr; }

    // Must stay ahead of the rules: members are destroyed in reverse order, and the rules go first
    // while the resource manager still exists.
    qeltest::RulesWorld world;
    std::unique_ptr<CQVRules> rules;
};

TEST(CQVClass, LevelTables) {
    ClassWorld w;
    ASSERT_EQ(w.rules->m_nNumClasses, 2);
    const CQVClass& x = w.rules->m_lstClasses[0];
    const CQVClass& bare = w.rules->m_lstClasses[1];
    struct Case {
        const char* what;
        int got;
        int expected;
    };
    // Needed as an output argument for the class without tables. Its value is not checked.
    uint8_t grantedLevel = 0;
    // Attack level n reads row n - 1, so 60 is the last level with a value, and levels 0 and 61
    // give 0. Armour level n reads row n: level 50 gives -2, and level 0 gives 0 although row 0
    // holds 9. Level 1 has two spell levels, so gain 1/2 is 255, and level 2 has none, so its gain
    // is 255 and its known count 0. "DEX" reads as ability 1 but "dex" as 0. Without a skill
    // table, a class can use just the skill open to all.
    const Case cases[] = {
        {"attack 0", x.GetAttackBonus(0), 0},
        {"attack 1", x.GetAttackBonus(1), 1},
        {"attack 11 (empty cell)", x.GetAttackBonus(11), 0},
        {"attack 60", x.GetAttackBonus(60), 60},
        {"attack 61", x.GetAttackBonus(61), 0},
        {"armour 0", x.GetArmorBonus(0), 0},
        {"armour 1", x.GetArmorBonus(1), 1},
        {"armour 50", x.GetArmorBonus(50), -2},
        {"armour 51", x.GetArmorBonus(51), 0},
        {"gain 1/0", x.GetSpellGain(1, 0), 3},
        {"gain 1/1", x.GetSpellGain(1, 1), 3},
        {"gain 1/2", x.GetSpellGain(1, 2), 255},
        {"gain 2/0", x.GetSpellGain(2, 0), 255},
        {"known 1/0", x.GetSpellsKnownPerLevel(1, 0, 0, 0, 0), 4},
        {"known 1/1", x.GetSpellsKnownPerLevel(1, 1, 0, 0, 0), 0},
        {"known 2/0", x.GetSpellsKnownPerLevel(2, 0, 0, 0, 0), 0},
        {"primary", x.m_nPrimaryAbility, 1},
        {"player class", x.m_bIsPlayerClass, 1},
        {"hit die", x.m_nHitDie, 8},
        {"bare attack 60", bare.GetAttackBonus(60), 0},
        {"bare armour 1", bare.GetArmorBonus(1), 0},
        {"bare known", bare.GetSpellsKnownPerLevel(1, 0, 0, 0, 0), 0},
        {"bare primary (not capitals)", bare.m_nPrimaryAbility, 0},
        {"bare feat useable", bare.IsFeatUseable(0), 0},
        {"bare granted", bare.IsGrantedFeat(3, grantedLevel), 0},
        {"skill class 0", x.IsSkillClassSkill(0), 1},
        {"skill class 1", x.IsSkillClassSkill(1), 0},
        {"skill class past count", x.IsSkillClassSkill(3), 0},
        {"skill useable 1", x.IsSkillUseable(1), 1},
        {"bare skill useable all classes", bare.IsSkillUseable(2), 1},
        {"bare skill useable", bare.IsSkillUseable(0), 0},
        {"recommended skill 1", x.GetRecommendedSkill(1), 1},
        {"recommended skill -1", x.GetRecommendedSkill(-1), 0},
        {"tarn 2", CQVClass::IsTarn(2), 0},
        {"tarn 6", CQVClass::IsTarn(6), 0},
        {"tarn 11", CQVClass::IsTarn(11), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

TEST(CQVClass, FeatListsAndRecommendations) {
    ClassWorld w;
    const CQVClass& x = w.rules->m_lstClasses[0];
    ASSERT_EQ(x.m_nNumClassFeats, 5);  // rows 4 (left out) and 5 (no name) are not listed
    // grantedLevel is what IsGrantedFeat writes to its output argument. levelGranted is the return
    // value of GetLevelFeatGranted.
    struct Case {
        uint16_t feat;
        int useable, normal, bonus, granted, grantedLevel, levelGranted, pcGranted;
    };
    // The kind works as two bits: 1 makes a feat normal and 2 makes it bonus, so kind 3 is both
    // and kind 0 neither. A listed feat is useable whatever its kind.
    const Case cases[] = {
        {0, 1, 1, 0, 0, 255, 255, 0},  // "_List" 0: kind 1
        {1, 1, 1, 1, 0, 255, 255, 0},  // 1: kind 3
        {2, 1, 0, 1, 0, 255, 255, 0},  // 2: kind 2
        {3, 1, 0, 0, 1, 1, 1, 1},      // 3: kind 0, granted at level 1
        {4, 0, 0, 0, 0, 255, 255, 0},  // 4: left out
        {5, 0, 0, 0, 0, 255, 255, 0},  // invalid feat
        {6, 1, 1, 0, 0, 255, 255, 0},  // unreadable "_List" reads as 0
    };
    for (const Case& c : cases) {
        // Starts at 0 so that the expected 255 proves IsGrantedFeat writes its output even when it
        // returns 0.
        uint8_t level = 0;
        EXPECT_EQ(x.IsFeatUseable(c.feat), c.useable) << c.feat;
        EXPECT_EQ(x.IsNormalFeat(c.feat), c.normal) << c.feat;
        EXPECT_EQ(x.IsBonusFeat(c.feat), c.bonus) << c.feat;
        EXPECT_EQ(x.IsGrantedFeat(c.feat, level), c.granted) << c.feat;
        EXPECT_EQ(level, c.grantedLevel) << c.feat;
        EXPECT_EQ(x.GetLevelFeatGranted(c.feat), c.levelGranted) << c.feat;
        EXPECT_EQ(x.IsPCGrantedFeat(c.feat), c.pcGranted) << c.feat;
    }
    // Unrecommended feats 0, 1, 3, 6 are counted from -1, eligible
    // unrecommended powers (user type 1 or 5) from 0.
    struct Walk {
        int got, expected;
        const char* what;
    };
    // An exact recommendation wins: feat 2 has the value 2 and answers position 2. Otherwise the
    // unrecommended ones are counted: feats 0, 1, 3 and 6 take positions 0 to 3, so position 3 is
    // feat 6, and position 9 stays on that last one. For powers the first unrecommended one is
    // position 1. On the dark path power 2 is recommended at 1, so position 1 skips power 0, and
    // position 2 is power 3, the second unrecommended. Power 1 has user type 2 and is passed over.
    const Walk walks[] = {
        {x.GetRecommendedFeat(0), 0, "feat 0"},
        {x.GetRecommendedFeat(1), 1, "feat 1"},
        {x.GetRecommendedFeat(2), 2, "feat 2"},
        {x.GetRecommendedFeat(3), 6, "feat 3"},
        {x.GetRecommendedFeat(9), 6, "feat 9"},
        {x.GetRecommendedSpell(1, 0), 0, "light path 0"},
        {x.GetRecommendedSpell(1, 1), 0, "light path 1"},
        {x.GetRecommendedSpell(1, 2), 2, "light path 2"},
        {x.GetRecommendedSpell(1, 3), 3, "light path 3"},
        {x.GetRecommendedSpell(0, 1), 2, "dark path 1"},
        {x.GetRecommendedSpell(0, 2), 3, "dark path 2"},
        {w.rules->m_lstClasses[1].GetRecommendedFeat(0), -1, "none"},
    };
    for (const Walk& walk : walks) {
        EXPECT_EQ(walk.got, walk.expected) << walk.what;
    }
}

// Two classes read the tables every class reads (feats, skills, power gain,
// armour class), each by its own columns: the second reads its own values
// from the tables the first one's load already holds.
TEST(CQVClass, ClassesReadTheSharedTablesByTheirOwnColumns) {
    qeltest::RulesWorld world;
    world.AddCachedTables();
    world.Add("CLASSES", NumberedTable({"Name", "FeatsTable", "SkillsTable", "SpellGainTable", "ArmorClassColumn"},
                                       {{"500", "X", "X", "XGain", "XAC"}, {"501", "Y", "Y", "YGain", "YAC"}}));
    // One spell level at each of levels 1 and 2, enough for the power gain to be read at both.
    world.Add("CLS_SPGN_TARN", NumberedTable({"NumSpellLevels"}, {{"1"}, {"1"}}));
    world.Add("ClassPowerGain", NumberedTable({"XGain", "YGain"}, {{"3", "5"}, {"4", "6"}}));
    world.Add("ACBonus", NumberedTable({"XAC", "YAC"}, {{"0", "0"}, {"4", "7"}}));
    // The rows mirror each other: feat 0 is listed for X and left out for Y, and feat 1 the other
    // way round. Each class ends up with one listed feat, but a different one.
    world.Add("Feat", NumberedTable({"Name", "X_List", "X_Granted", "Y_List", "Y_Granted"},
                                    {{"100", "0", "2", "4", "****"}, {"101", "4", "****", "1", "3"}}));
    world.Add("Skills", NumberedTable({"Name", "X_Class", "X_Reco", "Y_Class", "Y_Reco"},
                                      {{"1", "1", "****", "0", "****"}, {"2", "0", "****", "1", "****"}}));
    // Its user type makes the single power eligible for both classes, so each lists one.
    world.Add("Spells", NumberedTable({"Label", "UserType", "Light_Recom"}, {{"a", "1", "1"}}));
    world.Mount();
    CQVRules rules;
    // The rules are a local object here, so the test itself sets the global and clears it at the
    // end.
    g_pRules = &rules;
    ASSERT_EQ(rules.m_nNumClasses, 2);
    const CQVClass& x = rules.m_lstClasses[0];
    const CQVClass& y = rules.m_lstClasses[1];
    ASSERT_EQ(x.m_nNumClassFeats, 1);
    ASSERT_EQ(y.m_nNumClassFeats, 1);
    struct Case {
        const char* what;
        int gotX;
        int gotY;
        int expectedX;
        int expectedY;
    };
    // The two expected values differ in every row but the last, so a class answering from the
    // other's column would fail.
    const Case cases[] = {
        {"gain 1/0", x.GetSpellGain(1, 0), y.GetSpellGain(1, 0), 3, 5},
        {"gain 2/0", x.GetSpellGain(2, 0), y.GetSpellGain(2, 0), 4, 6},
        {"armour 1", x.GetArmorBonus(1), y.GetArmorBonus(1), 4, 7},
        {"feat 0 useable", x.IsFeatUseable(0), y.IsFeatUseable(0), 1, 0},
        {"feat 1 useable", x.IsFeatUseable(1), y.IsFeatUseable(1), 0, 1},
        {"listed feat", x.m_pClassFeats[0].m_nFeat, y.m_pClassFeats[0].m_nFeat, 0, 1},
        {"listed feat granted at", x.m_pClassFeats[0].m_nGrantedLevel, y.m_pClassFeats[0].m_nGrantedLevel, 2, 3},
        {"skill 0 class skill", x.IsSkillClassSkill(0), y.IsSkillClassSkill(0), 1, 0},
        {"skill 1 class skill", x.IsSkillClassSkill(1), y.IsSkillClassSkill(1), 0, 1},
        {"powers listed", x.m_nNumClassSpells, y.m_nNumClassSpells, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.gotX, c.expectedX) << c.what;
        EXPECT_EQ(c.gotY, c.expectedY) << c.what;
    }
    g_pRules = nullptr;
}

TEST(CQVSpell, PowerTableRows) {
    ClassWorld w;
    const CQVSpellArray& spells = *w.rules->m_pSpellArray;
    ASSERT_EQ(spells.m_nNumSpells, 4);
    EXPECT_EQ(spells.GetSpell(-1), nullptr);
    EXPECT_EQ(spells.GetSpell(4), nullptr);
    const CQVSpell& a = *spells.GetSpell(0);
    const CQVSpell& b = *spells.GetSpell(1);
    const CQVSpell& c = *spells.GetSpell(2);
    const CQVSpell& d = *spells.GetSpell(3);
    // ids points into the spell's own array, and the spell is kept to print its label when a check
    // fails.
    struct Ids {
        const CQVSpell* spell;
        const int32_t* ids;
        int expected[5];
    };
    // Underscore and colon both separate ids, so "_3:40_" gives 3 and 40. The array holds five
    // ids: unused places are -1, and the sixth id of "1_2_3_4_5_6" is dropped.
    const Ids ids[] = {
        {&a, a.m_nPrerequisites, {12, -1, -1, -1, -1}}, {&a, a.m_nMasterSpells, {-1, -1, -1, -1, -1}},
        {&b, b.m_nMasterSpells, {7, -1, -1, -1, -1}},   {&d, d.m_nPrerequisites, {3, 40, -1, -1, -1}},
        {&d, d.m_nMasterSpells, {1, 2, 3, 4, 5}},
    };
    for (const Ids& i : ids) {
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(i.ids[k], i.expected[k]) << i.spell->m_sLabel.CStr() << k;
        }
    }
    // The text form is wrapped in underscores, so "12" becomes "_12_". An empty cell leaves a
    // single underscore.
    EXPECT_STREQ(a.m_sPrerequisites.CStr(), "_12_");
    EXPECT_STREQ(b.m_sPrerequisites.CStr(), "_");
    struct Case {
        const char* what;
        int got, expected;
    };
    // One CastAnim word sets both the cast and the conjure animation. The ProjType word counts
    // when Proj is 1: power 0 has Proj 0 and keeps type 1 despite "spiral", while an unknown word
    // gives 0. Class 3 takes its level from the Warden cell and class 16 from Assassin, and
    // classes 7 and 20 both get the 4 of the Inate cell. A class with no level gives 255. Asking
    // for a sub-radial past the count gives -1.
    const Case cases[] = {
        {"sub-radials", a.m_nSubRadialSpellCount, 1},
        {"sub-radial 0", a.GetSubRadialSpell(0), 1025},
        {"sub-radial 1", a.GetSubRadialSpell(1), -1},
        {"no sub-radials", b.GetSubRadialSpell(0), -1},
        {"cast Touch", a.m_nCastAnimation, 6},
        {"conjure Touch", a.m_nConjureAnimation, 6},
        {"cast fury", b.m_nCastAnimation, 10},
        {"no projectile keeps type 1", a.m_nProjectileType, 1},
        {"projectile Spiral", c.m_nProjectileType, 6},
        {"spawn HEAD", c.m_nProjectileSpawnPoint, 2},
        {"projectile nonsense", d.m_nProjectileType, 0},
        {"level class 9", a.GetSpellLevel(9), 255},
        {"level class 0", a.GetSpellLevel(0), 255},
        {"level class 3", a.GetSpellLevel(3), 3},
        {"level class 7", a.GetSpellLevel(7), 4},
        {"level class 16", a.GetSpellLevel(16), 9},
        {"level class 20", a.GetSpellLevel(20), 4},
        {"level class 4 (empty)", a.GetSpellLevel(4), 255},
        {"counter unreadable", a.m_nCounterSpell, -1},
        {"counter", b.m_nCounterSpell, 6},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.got, k.expected) << k.what;
    }
}

TEST(CQVSpell, AdjustedPsiPoints) {
    ClassWorld w;
    // The psi cost multipliers come from a table held here, so the cases below mean nothing
    // without it.
    ASSERT_NE(w.rules->m_p2DArrays, nullptr);
    // A bare spell, not one from the power table, so the base cost and the good or evil letter are
    // the only things set.
    CQVSpell spell;
    spell.m_nPsiPoints = 10;
    // With a modifier of 30 and no letter, alignment 40 raises 10 points to 13, 50 to 59 leaves
    // them at 10, and 60 and above lowers them to 7. The letter matters when apply is 1: an evil
    // power at 55 costs 10 times 1.5, or 15, and with apply 0 it stays at 10.
    struct Case {
        char goodEvil;
        uint32_t alignment;
        int apply, modifier, form;
        int8_t reduction;
        int expected;
    };
    // Power-adjust row 5 (alignment 50 to 59) costs evil powers 1.5 times and
    // has no good cost, which reads as a multiplier of 0.
    const Case cases[] = {
        {0, 55, 0, 30, 0, 0, 10},   {0, 40, 0, 30, 0, 0, 13},   {0, 70, 0, 30, 0, 0, 7},
        {0, 55, 0, 30, 266, 0, 12}, {0, 59, 0, 30, 268, 0, 12}, {0, 50, 0, 30, 0, 0, 10},
        {0, 60, 0, 30, 0, 0, 7},    {0, 99, 0, 200, 0, 0, 1},   {0, 55, 1, 0, 0, 0, 10},
        {'E', 55, 1, 0, 0, 0, 15},  {'E', 55, 1, 0, 0, 20, 10}, {'E', 55, 0, 0, 0, 0, 10},
        {'G', 55, 1, 0, 0, 0, 1},   {'G', 75, 1, 0, 0, 0, 10},  {'E', 75, 1, 30, 266, 0, 8},
    };
    // Two cases reach the floor of 1: a modifier of 200 at alignment 99 would take off more than
    // the whole cost, and a good power at 55 is multiplied by 0.
    for (const Case& c : cases) {
        spell.m_cGoodEvil = c.goodEvil;
        EXPECT_EQ(spell.GetAdjustedPsiPoints(c.alignment, c.apply, c.modifier, c.form, c.reduction),
                  c.expected)
            << c.goodEvil << " " << c.alignment << " " << c.modifier << " " << c.form;
    }
    // A power that costs nothing stays free: the floor of 1 does not apply to a base cost of 0.
    spell.m_nPsiPoints = 0;
    EXPECT_EQ(spell.GetAdjustedPsiPoints(40, 1, 30, 266, 0), 0);
}

}  // namespace
