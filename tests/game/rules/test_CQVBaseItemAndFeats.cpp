/*
 * Feeds small hand-written tables to CQVRules and checks what it makes of them: base items, feats,
 * skills, races and master feats. ItemWorld writes the tables, mounts them, builds the rules and
 * publishes them through g_pRules, in that order, since the rules read the tables while being
 * constructed. Many cells are empty ("****"), zero or oddly capitalised on purpose, because the
 * tests are mostly about which default or sentinel such a cell gives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVFeat.h"
#include "CQVItem.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;

class ItemWorld {
public:
    ItemWorld() {
        // Row 0 leaves gaps between its required feats and is gender specific, row 1 has no
        // required feats, and row 2 holds a zero DEXBONUS to set against the empty one in row 0.
        world.Add(
            "BASEITEMS",
            NumberedTable(
                {"ItemClass", "GenderSpecific", "WeaponWield", "ReqFeat0", "ReqFeat1", "ReqFeat2", "ReqFeat3",
                 "ReqFeat4", "BodyVar", "AC_Enchant", "DEXBONUS", "Stacking", "BaseItemStatRef"},
                {{"W_BeamRifle01", "1", "0", "****", "10", "****", "20", "****", "b", "****", "****", "100",
                  "****"},
                 {"a_light", "0", "3", "****", "****", "****", "****", "****", "AB", "2", "4", "1", "7"},
                 {"x", "1", "1", "5", "****", "****", "****", "****", "1", "3", "0", "1", "7"}}));
        // Row 1 is filled in except for its name, which shows that the missing name alone makes a
        // feat invalid.
        world.Add("Feat",
                  NumberedTable({"Name", "GainMultiple", "MASTERFEAT", "SUCCESSOR", "PrereqFeat1",
                                 "OrReqFeat2", "AllClassesCanUse", "TargetSelf", "HostileFeat", "SORELL"},
                                {{"100", "1", "3", "7", "4", "9", "3", "1", "0", "12"},
                                 {"****", "1", "3", "7", "4", "9", "1", "1", "1", "12"},
                                 {"102", "2", "****", "****", "****", "****", "0", "****", "1", "****"}}));
        world.Add("MasterFeats", NumberedTable({"STRREF", "DESCRIPTION", "ICON"},
                                               {{"11", "12", "MF_Icon"}, {"****", "****", "****"}}));
        world.Add(
            "Skills",
            NumberedTable({"Name", "KeyAbility", "HostileSkill", "NPCCanUse"},
                          {{"1", "Str", "1", "0"}, {"2", "WIS", "0", "****"}, {"3", "cha", "****", "1"}}));
        world.Add("RacialTypes", NumberedTable({"Name", "Favored", "STRAdjust", "FeatsTable"},
                                               {{"1", "****", "-2", "race_feat"}, {"2", "4", "1", "****"}}));
        // The empty middle cell tests whether a gap is skipped or stored.
        world.Add("race_feat", NumberedTable({"FeatIndex"}, {{"5"}, {"****"}, {"9"}}));
        world.Mount();
        rules.reset(new CQVRules());
        g_pRules = rules.get();
    }
    // Clears the global before the members are destroyed, so it never points at deleted rules.
    ~ItemWorld() { g_pRules = nullptr; }

    // Declared before the rules and so destroyed after them: the resource manager is still there
    // while the rules are torn down.
    qeltest::RulesWorld world;
    std::unique_ptr<CQVRules> rules;
};

TEST(CQVBaseItem, RowsAndNames) {
    ItemWorld w;
    const CQVBaseItemArray& items = *w.rules->m_pBaseItemArray;
    ASSERT_EQ(items.m_nNumBaseItems, 3);
    EXPECT_EQ(items.GetBaseItem(-1), nullptr);
    EXPECT_EQ(items.GetBaseItem(3), nullptr);
    const CQVBaseItem& gendered = *items.GetBaseItem(0);
    const CQVBaseItem& plain = *items.GetBaseItem(1);
    const CQVBaseItem& x = *items.GetBaseItem(2);

    // The filled cells ReqFeat1 and ReqFeat3 are packed to the front: 10 lands at index 0 and 20
    // at index 1. An index past the count gives 0xFFFF.
    EXPECT_EQ(gendered.m_nRequiredFeats, 2);
    EXPECT_EQ(gendered.GetRequiredFeat(0), 10);
    EXPECT_EQ(gendered.GetRequiredFeat(1), 20);
    EXPECT_EQ(gendered.GetRequiredFeat(2), 0xFFFF);
    EXPECT_EQ(plain.m_nRequiredFeats, 0);
    EXPECT_EQ(plain.GetRequiredFeat(0), 0xFFFF);
    EXPECT_EQ(x.GetRequiredFeat(0), 5);
    // "W_BeamRifle01" loses its last two characters, and the model and icon names below are built
    // from what is left.
    EXPECT_STREQ(gendered.m_szItemClass, "W_BeamRifle");

    struct Case {
        const char* what;
        int got, expected;
    };
    // A BodyVar letter counts from a = 1 in either case, so "b" is 2 and "AB" goes by its first
    // letter. Empty AC_Enchant and DEXBONUS cells read as 255, which keeps them apart from a real
    // 0. Wield 1 is one-handed, 3 is two-handed and 0 is neither.
    const Case cases[] = {
        {"BodyVar b", gendered.m_nBodyVar, 2},
        {"BodyVar AB", plain.m_nBodyVar, 1},
        {"BodyVar 1", x.m_nBodyVar, 1},
        {"AC_Enchant empty", gendered.m_nACEnchant, 255},
        {"AC_Enchant 2", plain.m_nACEnchant, 2},
        {"DEXBONUS empty", gendered.m_nDexBonus, 255},
        {"DEXBONUS 0", x.m_nDexBonus, 0},
        {"stat ref empty", int(gendered.m_nStatsString), -1},
        {"stat ref", int(plain.m_nStatsString), 7},
        {"stack", gendered.m_nStackSize, 100},
        {"wield 0 one", gendered.GetIsOneHanded(), 0},
        {"wield 0 two", gendered.GetIsTwoHanded(), 0},
        {"wield 3 two", plain.GetIsTwoHanded(), 1},
        {"wield 1 one", x.GetIsOneHanded(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    // BASEITEMS has no cost column here, so this is the default.
    EXPECT_EQ(gendered.m_fCostMultiplier, 1.0f);

    struct Name {
        CResRef got;
        const char* expected;
    };
    // A name is the class, the gender letter if used, and a three-digit number.
    // "w_beamrifle_a_007" has 17 characters and loses its last digit; the icon's leading "i" costs
    // it one more. The item that is not gender specific ignores the letter, and letter 0 drops
    // that part for the gendered one.
    const Name names[] = {
        {gendered.GetModelResRef(7, 'A'), "w_beamrifle_a_00"},  // cut to 16 characters
        {gendered.GetModelResRef(7, 0), "w_beamrifle_007"},
        {gendered.GetIconResRef(7, 'A'), "iw_beamrifle_a_0"},
        {plain.GetModelResRef(7, 'A'), "a_light_007"},
        {plain.GetIconResRef(12, 'm'), "ia_light_012"},
    };
    for (const Name& n : names) {
        // Sixteen characters of name and the terminator.
        char text[17];
        n.got.CopyToString(text);
        EXPECT_STREQ(text, n.expected);
    }
}

TEST(CQVItem, BaseItemLookup) {
    ItemWorld w;
    CQVItem item;
    // A new item starts at base item 30, past the three rows, so its lookup gives null.
    EXPECT_EQ(item.m_nBaseItem, 30);
    EXPECT_EQ(item.GetBaseItem(), nullptr);
    item.m_nBaseItem = 1;
    EXPECT_EQ(item.GetBaseItem(), w.rules->m_pBaseItemArray->GetBaseItem(1));
    // The rules object still belongs to the world. Only the global is cleared, to show that the
    // lookup goes through it and copes with null.
    g_pRules = nullptr;
    EXPECT_EQ(item.GetBaseItem(), nullptr);
}

TEST(CQVFeat, FeatsSkillsAndRaces) {
    ItemWorld w;
    const CQVRules& rules = *w.rules;
    ASSERT_EQ(rules.m_nNumFeats, 3);
    // The feat count covers every row, while the valid list holds the indices of the named ones, 0
    // and 2.
    ASSERT_EQ(rules.m_nNumValidFeats, 2);
    EXPECT_EQ(rules.m_pnValidFeats[0], 0);
    EXPECT_EQ(rules.m_pnValidFeats[1], 2);
    EXPECT_EQ(rules.GetFeat(1), nullptr);
    EXPECT_EQ(rules.GetFeat(3), nullptr);
    // GetFeat hides the invalid row, so it is read from the array. Its cells hold 4, 7 and 3, yet
    // the fields keep their empty values: the rest of a nameless row is not taken over.
    const CQVFeat& invalid = rules.m_lstFeats[1];
    EXPECT_EQ(invalid.m_nRequiredFeats[0], 0xFFFF);
    EXPECT_EQ(invalid.m_nSuccessor, -1);
    EXPECT_EQ(invalid.m_nMasterFeat, 255);
    const CQVFeat& first = *rules.GetFeat(0);
    const CQVFeat& third = *rules.GetFeat(2);
    struct Case {
        const char* what;
        int got, expected;
    };
    // GainMultiple 2 sets no flag although AllClassesCanUse 3 does, so a non-zero cell is not
    // enough in every column. PrereqFeat1 goes to index 0 but OrReqFeat2 to index 2, because the
    // first set of columns counts from 1 and the other from 0. Of the key abilities, "WIS" gives
    // 4, while "Str" and "cha" both give 0. The empty race feat cell is kept as feat 0, so three
    // feats are counted and feat 0 passes as granted.
    const Case cases[] = {
        {"flags", first.m_nFlags,
         CQVFeat::FLAG_VALID | CQVFeat::FLAG_GAIN_MULTIPLE | CQVFeat::FLAG_ALL_CLASSES_CAN_USE |
             CQVFeat::FLAG_TARGET_SELF},
        {"gain multiple 2", third.m_nFlags, CQVFeat::FLAG_VALID | CQVFeat::FLAG_HOSTILE},
        {"master feat", first.m_nMasterFeat, 3},
        {"no master feat", third.m_nMasterFeat, 255},
        {"successor", first.m_nSuccessor, 7},
        {"prerequisite", first.m_nRequiredFeats[0], 4},
        {"second prerequisite", first.m_nRequiredFeats[1], 0xFFFF},
        {"alternative 2", first.m_nOrRequiredFeats[2], 9},
        {"companion", first.m_nCompanionGrantLevel[6], 12},
        {"master feats", rules.m_nNumMasterFeats, 2},
        {"master feat name", rules.m_lstMasterFeatNames[0], 11},
        {"master feat empty name", rules.m_lstMasterFeatNames[1], 0},
        {"skills", rules.m_nNumSkills, 3},
        {"key Str", rules.m_lstSkills[0].m_nKeyAbility, 0},
        {"key WIS", rules.m_lstSkills[1].m_nKeyAbility, 4},
        {"key cha", rules.m_lstSkills[2].m_nKeyAbility, 0},
        {"skill flags", rules.m_lstSkills[0].m_nFlags, CQVSkill::FLAG_HOSTILE},
        {"skill flags npc", rules.m_lstSkills[2].m_nFlags, CQVSkill::FLAG_NPC_CAN_USE},
        {"races", rules.m_nNumRaces, 2},
        {"favoured empty", rules.m_lstRaces[0].m_nFavoredClass, 255},
        {"favoured", rules.m_lstRaces[1].m_nFavoredClass, 4},
        {"adjust", rules.m_lstRaces[0].m_nSTRAdjust, -2},
        {"race feats", rules.m_lstRaces[0].m_nNumFeats, 3},
        {"race feat empty cell", rules.m_lstRaces[0].m_pFeats[1], 0},
        {"race feat granted", rules.m_lstRaces[0].IsFirstLevelGrantedFeat(9), 1},
        {"race feat 0 granted", rules.m_lstRaces[0].IsFirstLevelGrantedFeat(0), 1},
        {"race feat absent", rules.m_lstRaces[0].IsFirstLevelGrantedFeat(6), 0},
        {"race without feats", rules.m_lstRaces[1].IsFirstLevelGrantedFeat(0), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    char icon[17];
    rules.m_lstMasterFeatIcons[0].CopyToString(icon);
    EXPECT_STREQ(icon, "mf_icon");
}

}  // namespace
