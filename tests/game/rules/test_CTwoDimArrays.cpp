/*
 * Tests how CTwoDimArrays loads its cached tables in a fixed order, resolves column numbers from
 * the headers and releases everything again. The tables belong to a cache object, but the column
 * numbers are static and outlive it, so the tests that check them reset them first. A failure ends
 * the load, and the pointers before, at and after that point show how far it came. The cost and
 * parameter lists are loaded through separate calls, where each row names a further table.
 */
#include <gtest/gtest.h>

#include "C2DA.h"
#include "CTwoDimArrays.h"
#include "RulesWorld.h"

namespace {

using qeltest::NumberedTable;
using Member = C2DA* CTwoDimArrays::*;

// Sets the static columns checked here to -1, the value of an unresolved column. Otherwise a
// number left by an earlier test could hide a lookup that was never made.
void ResetColumns() {
    CTwoDimArrays::COL2DA_GENDER_GENDER = -1;
    CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEANIMRUN = -1;
    CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEACCl = -1;
    CTwoDimArrays::COL2DA_PLACEABLES_STRREF = -1;
    CTwoDimArrays::COL2DA_PLACEABLES_IGNORESTATICHITCHECK = -1;
    CTwoDimArrays::COL2DA_PSIADJUST_GOODCOST = -1;
}

TEST(CTwoDimArrays, EveryTableLoadsAndColumnsResolve) {
    ResetColumns();
    qeltest::RulesWorld world;
    world.AddCachedTables();
    // The label sits in column 0, so the two columns after it must resolve to 1 and 2. Upper and
    // lower case in a header do not matter: the gender column is found here as Gender and in the
    // next test as gender.
    world.Add("Appearance", NumberedTable({"label", "DRIVEACCL", "driveanimrun_pc"}, {{"a", "1", "2"}}));
    world.Add("GENDER", NumberedTable({"label", "Gender"}, {{"m", "0"}}));
    world.Add("Placeables", NumberedTable({"StrRef", "SoundAppType"}, {{"1", "2"}}));
    world.Add("PsiAdjust", NumberedTable({"EvilCost", "GoodCost"}, {{"1", "2"}}));
    world.Mount();
    CTwoDimArrays cache;
    EXPECT_EQ(cache.Load2DArrays(), 1);
    EXPECT_EQ(CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEACCl, 1);
    EXPECT_EQ(CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEANIMRUN, 2);
    EXPECT_EQ(CTwoDimArrays::COL2DA_GENDER_GENDER, 1);
    EXPECT_EQ(CTwoDimArrays::COL2DA_PLACEABLES_STRREF, 0);
    // The table above has no such column, so the number is -1 although the table itself loaded.
    EXPECT_EQ(CTwoDimArrays::COL2DA_PLACEABLES_IGNORESTATICHITCHECK, -1);
    EXPECT_EQ(CTwoDimArrays::COL2DA_PSIADJUST_GOODCOST, 1);
    for (Member member : {&CTwoDimArrays::m_pAppearanceTable, &CTwoDimArrays::m_pAIScriptsTable,
                          &CTwoDimArrays::m_pAutoBalanceTable, &CTwoDimArrays::m_pEffectIconTable}) {
        ASSERT_NE(cache.*member, nullptr);
        EXPECT_EQ((cache.*member)->GetNumRows(), 1);
    }
    EXPECT_EQ(cache.UnLoad2DArrays(), 1);
    EXPECT_EQ(cache.m_pAppearanceTable, nullptr);
    EXPECT_EQ(cache.m_pAutoBalanceTable, nullptr);
    // Unloading a second time, when the pointers are already null, must still report success.
    EXPECT_EQ(cache.UnLoad2DArrays(), 1);
}

// A table that fails stops the load: it stays as an empty table (or null for
// the three tables that are dropped), and every later step stays null.
TEST(CTwoDimArrays, MissingTableStopsTheLoad) {
    struct Case {
        const char* missing;
        Member failed;
        bool failedKept;
        Member before;
        Member after;
    };
    // Each case names a table to leave out, one that loads before it and one that loads after it,
    // which together pin down parts of the load order. Moving a step in the loader can therefore
    // break a case even when all tables still load.
    const Case cases[] = {
        {"GENDER", &CTwoDimArrays::m_pGenderTable, true, &CTwoDimArrays::m_pAppearanceTable,
         &CTwoDimArrays::m_pSurfaceMaterialTable},
        {"gamma", &CTwoDimArrays::m_pGammaTable, true, &CTwoDimArrays::m_pDifficultyOptionsTable,
         &CTwoDimArrays::m_pAIScriptsTable},
        {"aiscripts", &CTwoDimArrays::m_pAIScriptsTable, true, &CTwoDimArrays::m_pGammaTable,
         &CTwoDimArrays::m_pStateScriptsTable},
        {"EffectIcon", &CTwoDimArrays::m_pEffectIconTable, false, &CTwoDimArrays::m_pMoviesTable,
         &CTwoDimArrays::m_pRemoveFXOnDeathTable},
        {"TexPacks", &CTwoDimArrays::m_pTexPacksTable, false, &CTwoDimArrays::m_pRemoveFXOnDeathTable,
         &CTwoDimArrays::m_pSubraceTable},
        {"Movies", &CTwoDimArrays::m_pMoviesTable, true, &CTwoDimArrays::m_pVideoEffectsTable,
         &CTwoDimArrays::m_pEffectIconTable},
    };
    for (const Case& c : cases) {
        ResetColumns();
        qeltest::RulesWorld world;
        world.AddCachedTables();
        world.Add("GENDER", NumberedTable({"gender"}, {{"1"}}));
        // The removal has to follow the additions; in the GENDER case, adding the table afterwards
        // would bring it back.
        world.Remove(c.missing);
        world.Mount();
        CTwoDimArrays cache;
        // The load reports 0, but what was loaded before the failure is not rolled back, so the
        // earlier table still has its row.
        EXPECT_EQ(cache.Load2DArrays(), 0) << c.missing;
        ASSERT_NE(cache.*c.before, nullptr) << c.missing;
        EXPECT_EQ((cache.*c.before)->GetNumRows(), 1) << c.missing;
        if (c.failedKept) {
            ASSERT_NE(cache.*c.failed, nullptr) << c.missing;
            EXPECT_EQ((cache.*c.failed)->GetNumRows(), 0) << c.missing;
        } else {
            EXPECT_EQ(cache.*c.failed, nullptr) << c.missing;
        }
        EXPECT_EQ(cache.*c.after, nullptr) << c.missing;
        EXPECT_EQ(cache.m_pAutoBalanceTable, nullptr) << c.missing;
        // Only a loaded table resolves its columns.
        EXPECT_EQ(CTwoDimArrays::COL2DA_GENDER_GENDER, std::string(c.missing) == "GENDER" ? -1 : 0)
            << c.missing;
    }
}

TEST(CTwoDimArrays, IPRPLists) {
    struct Case {
        std::vector<std::string> names;
        bool paramList;
        int result;
        int count;
        std::vector<int> loaded;  // per index: 1 loaded, 0 present but empty, -1 null
    };
    // The count is the number of rows in the list, not of tables loaded. With t_missing in the
    // middle it stays 3, while index 1 holds an empty table and index 2 is null because loading
    // stopped. A cell without a value fails in the same way. The last entry of each case lies one
    // past the count and must give null.
    const Case cases[] = {
        {{"t_a", "t_b", "t_c"}, false, 1, 3, {1, 1, 1, -1}},
        {{"t_a", "t_missing", "t_c"}, false, 0, 3, {1, 0, -1, -1}},
        {{"t_a", "****"}, false, 0, 2, {1, 0, -1}},
        {{"t_b", "t_c"}, true, 1, 2, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        qeltest::RulesWorld world;
        std::vector<std::vector<std::string>> rows;
        for (const std::string& name : c.names) {
            rows.push_back({name});
        }
        // The two kinds of list share the cases but differ in the header of the column that holds
        // the table names.
        world.Add(c.paramList ? "IPRP_PARAMTABLE" : "IPRP_COSTTABLE",
                  NumberedTable({c.paramList ? "TableResRef" : "Name"}, rows));
        for (const char* name : {"t_a", "t_b", "t_c"}) {
            world.Add(name, NumberedTable({"value"}, {{"1"}}));
        }
        world.Mount();
        CTwoDimArrays cache;
        EXPECT_EQ(c.paramList ? cache.LoadIPRPParamTables() : cache.LoadIPRPCostTables(), c.result);
        EXPECT_EQ(c.paramList ? cache.m_nNumIPRPParamTables : cache.m_nNumIPRPCostTables, c.count);
        for (size_t i = 0; i < c.loaded.size(); ++i) {
            C2DA* table = c.paramList ? cache.GetIPRPParamTable(i) : cache.GetIPRPCostTable(i);
            if (c.loaded[i] < 0) {
                EXPECT_EQ(table, nullptr) << i;
            } else {
                ASSERT_NE(table, nullptr) << i;
                EXPECT_EQ(table->GetNumRows(), c.loaded[i]) << i;
            }
        }
    }
    // A cache that never loaded a list must answer lookups with null and accept an unload.
    CTwoDimArrays empty;
    EXPECT_EQ(empty.GetIPRPCostTable(0), nullptr);
    EXPECT_EQ(empty.UnLoadIPRPCostTables(), 1);
}

}  // namespace
