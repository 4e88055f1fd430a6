/*
 * Checks the option table of CServerInfo, which ties a section and option name to a row and the
 * row to a field in the same object. FindOptionIndex turns the names into a row number, SetOption
 * parses text into the field behind that row and raises a status bit, and GetOption exposes the
 * row's pointer. Row 0 stands for no match, so a caller must test for it before storing. The
 * remaining tests cover the starting values, the clamped difficulty and the copied module name.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "CServerInfo.h"

namespace {

// A memberwise copy would keep pointers to the source's fields, so setting an option on the copy
// would change the source instead.
static_assert(!std::is_copy_constructible_v<CServerInfo> && !std::is_copy_assignable_v<CServerInfo>,
              "the option table points into the record");

TEST(ServerInfoTest, FindsRowsBySectionAndOptionExactly) {
    CServerInfo info;
    struct Case {
        const char* section;
        const char* option;
        int row;
    };
    // Names must match in exact case, and both must belong to the same row: AutoSave and
    // PauseAndPlay each exist, yet the pair yields 0.
    const Case cases[] = {
        {"PlayOptions", "PauseAndPlay", 49},
        {"playoptions", "PauseAndPlay", 0},
        {"PlayOptions", "pauseandplay", 0},
        {"JoiningRestrictions", "AllowLocal", 1},
        {"JoiningRestrictions", "AllowHalfElf", 22},
        {"JoiningRestrictions", "MaxPlayers", 23},
        {"JoiningRestrictions", "MaxLevel", 28},
        {"PlayOptions", "LoseItemsNum", 38},
        {"ResetOption", "OnPartyDeath", 43},
        {"AutoSave", "Interval", 47},
        {"Undefined", "UndefinedOption", 48},
        {"AutoSave", "PauseAndPlay", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(info.FindOptionIndex(CQelString(c.section), CQelString(c.option)), c.row)
            << c.section << "/" << c.option;
    }
}

TEST(ServerInfoTest, SettingAnOptionStoresIntoTheRecordItself) {
    CServerInfo info;
    struct Case {
        const char* section;
        const char* option;
        const char* text;
        // A pointer to member lets one loop read a different field for each case; the const keeps
        // the test from writing through it.
        const int32_t CServerInfo::*field;
        int32_t expected;
    };
    // The cases share one record, so order matters. PauseAndPlay starts at 1, so the 0 after "yes"
    // proves a write; "10" then stores 1 rather than 10, and empty text brings it back to 0. For
    // MaxPlayers, " -7x" skips the blank and stops at the x, while the twenty-digit number
    // saturates at 2147483647.
    const Case cases[] = {
        {"PlayOptions", "PauseAndPlay", "yes", &CServerInfo::m_bPauseAndPlay, 0},
        {"PlayOptions", "PauseAndPlay", "10", &CServerInfo::m_bPauseAndPlay, 1},
        {"PlayOptions", "PauseAndPlay", "", &CServerInfo::m_bPauseAndPlay, 0},
        {"JoiningRestrictions", "MaxPlayers", "16", &CServerInfo::m_nMaxPlayers, 16},
        {"JoiningRestrictions", "MaxPlayers", " -7x", &CServerInfo::m_nMaxPlayers, -7},
        {"JoiningRestrictions", "MaxPlayers", "99999999999999999999", &CServerInfo::m_nMaxPlayers, 2147483647},
        {"JoiningRestrictions", "MinLevel", "3", &CServerInfo::m_nMinLevel, 3},
        {"JoiningRestrictions", "MaxLevel", "20", &CServerInfo::m_nMaxLevel, 20},
        {"AutoSave", "AtIntervals", "1", &CServerInfo::m_bAutoSaveAtIntervals, 1},
        {"AutoSave", "OnPlayerChange", "1", &CServerInfo::m_bAutoSaveOnPlayerChange, 1},
        {"AutoSave", "Interval", "300", &CServerInfo::m_nAutoSaveInterval, 300},
    };
    for (const Case& c : cases) {
        const int row = info.FindOptionIndex(CQelString(c.section), CQelString(c.option));
        ASSERT_NE(row, 0) << c.option;
        EXPECT_EQ(info.SetOption(row, CQelString(c.text)), 1);
        EXPECT_EQ(info.*c.field, c.expected) << c.option << "=" << c.text;
    }
    EXPECT_NE(info.m_nStatus & CServerInfo::STATUS_OPTION_SET, 0u);

    // The groups stored as arrays, by their first and last rows.
    info.SetOption(1, CQelString("1"));
    // Joining switches sit at row minus 1, so row 22 fills element 21.
    info.SetOption(22, CQelString("1"));
    info.SetOption(29, CQelString("1"));
    // Row 37 is element 8, counting from row 29. It keeps 250 whole, unlike PauseAndPlay, which
    // reduces 10 to 1.
    info.SetOption(37, CQelString("250"));
    info.SetOption(39, CQelString("1"));
    info.SetOption(43, CQelString("1"));
    EXPECT_EQ(info.m_aJoiningSwitches[0], 1);
    EXPECT_EQ(info.m_aJoiningSwitches[21], 1);
    EXPECT_EQ(info.m_aPlayOptions[0], 1);
    EXPECT_EQ(info.m_aPlayOptions[8], 250);
    EXPECT_EQ(info.m_aResetOptions[0], 1);
    EXPECT_EQ(info.m_aResetOptions[4], 1);
}

TEST(ServerInfoTest, PlaceholderRowsAndRowsOutOfRangeStoreNothing) {
    CServerInfo info;
    EXPECT_EQ(info.GetOption(0).m_pValue, nullptr);
    EXPECT_EQ(info.GetOption(48).m_pValue, nullptr);
    // Row 48 has no value to write, yet the call still returns 1 and raises the status bit.
    EXPECT_EQ(info.SetOption(48, CQelString("1")), 1);
    EXPECT_EQ(info.m_nStatus, CServerInfo::STATUS_OPTION_SET);
    // Cleared so that the check below shows a rejected row leaves the status alone.
    info.m_nStatus = 0;
    EXPECT_EQ(info.SetOption(-1, CQelString("1")), 0);
    // kNumOptions is one past the last row, the first index too high.
    EXPECT_EQ(info.SetOption(CServerInfo::kNumOptions, CQelString("1")), 0);
    EXPECT_EQ(info.m_nStatus, 0u);
    // Every other row has a value of its own, inside the record.
    const char* self = reinterpret_cast<const char*>(&info);
    for (int row = 1; row < CServerInfo::kNumOptions; ++row) {
        if (row == 48) {
            continue;
        }
        const char* value = reinterpret_cast<const char*>(info.GetOption(row).m_pValue);
        ASSERT_NE(value, nullptr) << row;
        EXPECT_TRUE(value >= self && value < self + sizeof info) << row;
        // Comparing with earlier rows covers each pair once; two rows sharing a field would
        // overwrite one another's setting.
        for (int other = 1; other < row; ++other) {
            EXPECT_NE(info.GetOption(other).m_pValue, info.GetOption(row).m_pValue) << other << " " << row;
        }
    }
}

TEST(ServerInfoTest, StartValuesAreDefined) {
    CServerInfo info;
    EXPECT_EQ(info.m_nStatus, 0u);
    EXPECT_EQ(info.m_nServerState, 0);
    EXPECT_EQ(info.m_nMinLevel, 1);
    EXPECT_EQ(info.m_nMaxLevel, 50);
    EXPECT_EQ(info.m_bGracefulShutdown, 1);
    EXPECT_EQ(info.m_bPauseAndPlay, 1);
    EXPECT_EQ(info.m_nDifficultyLevel, 2);
    // Left unset by the original record: zero here.
    EXPECT_EQ(info.m_bPartyChangeLocked, 0);
    EXPECT_EQ(info.m_bItemLevelRestriction, 0);
    EXPECT_EQ(info.m_nMaxPlayers, 0);
    EXPECT_EQ(info.m_nAutoSaveInterval, 0);
    for (int32_t value : info.m_aJoiningSwitches) {
        EXPECT_EQ(value, 0);
    }
    EXPECT_STREQ(info.m_sModuleName.CStr(), "");
}

TEST(ServerInfoTest, DifficultyIsClampedAndModuleNameCopied) {
    CServerInfo info;
    // The valid range is 0 to 4, so 7 becomes 4 and -3 becomes 0. The lowest int is written as a
    // subtraction because 2147483648 does not fit in an int literal.
    const int cases[][2] = {{7, 4}, {-3, 0}, {0, 0}, {4, 4}, {3, 3}, {-2147483647 - 1, 0}, {2147483647, 4}};
    for (const auto& c : cases) {
        info.SetDifficultyLevel(c[0]);
        EXPECT_EQ(info.m_nDifficultyLevel, c[1]) << c[0];
    }
    CQelString name("end_m01aa");
    info.SetModuleName(name);
    // Changing the source afterwards shows that the record holds its own text.
    name = "changed";
    EXPECT_STREQ(info.m_sModuleName.CStr(), "end_m01aa");
}

}  // namespace
