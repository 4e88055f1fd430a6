#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CERFFile.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "CSaveGameServices.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppSave.h"
#include "PVXPathCase.h"
#include "SaveWorld.h"
#include "TwoDAWriter.h"

namespace savetest {
namespace {

using Save = CServerQelAppSave;
namespace fs = std::filesystem;

const uint32_t kAbsent = 0xFFFFFFFF;

// Two modes, chosen by the number. With an ordinary number the name is cleaned and prefixed:
// separators, colons, control characters and ".." go, so ".../x" first loses ".." and then the
// slash, leaving ".x". The number is padded to six digits, but longer ones are kept whole and
// unsigned. With 0xFFFFFFFF the name must already start with its own number, of any length, and is
// refused instead of cleaned when something in it is not allowed.
TEST(SaveFolderName, PlayerNamesStayDirectChildren) {
    struct Case {
        uint32_t number;
        const char* name;
        int ok;
        const char* folder;
    } cases[] = {
        {5, "test", 1, "000005 - test"},
        {5, "../../etc", 1, "000005 - etc"},
        {5, "a\\b/c:d", 1, "000005 - abcd"},
        {5, ".../x", 1, "000005 - .x"},
        {5, "tab\there\x7f", 1, "000005 - tabhere"},
        {1, "AUTOSAVE", 1, "000001 - AUTOSAVE"},
        {0x80000000u, "big", 1, "2147483648 - big"},
        {0xFFFFFFFE, "big", 1, "4294967294 - big"},
        {0xFFFFFFFF, "000007 - mine", 1, "000007 - mine"},
        {0xFFFFFFFF, "0000007 - mine", 1, "0000007 - mine"},
        {0xFFFFFFFF, "12 - mine", 1, "12 - mine"},
        {0xFFFFFFFF, "000007 - ../mine", 0, ""},
        {0xFFFFFFFF, "..", 0, ""},
        {0xFFFFFFFF, "mine", 0, ""},
        {0xFFFFFFFF, "00007x - mine", 0, ""},
        {0xFFFFFFFF, "000007 - a/b", 0, ""},
    };
    for (const Case& c : cases) {
        CQelString out("unchanged");
        EXPECT_EQ(CSaveGameFolder::FolderName(c.number, CQelString(c.name), &out), c.ok) << c.name;
        if (c.ok) {
            EXPECT_STREQ(out.CStr(), c.folder) << c.name;
        }
    }
}

// The numbers are field positions, so an added, dropped or moved field shifts every later row. An
// autosave leaves out SAVEGAMENAME but adds PCAUTOSAVE and SCREENSHOT, which moves TIMESTAMP from
// 5 to 6. A manual save has the LIVE fields at 19 to 25 before its portraits, where an autosave
// has only AUTOSAVEPARAMS at 20.
TEST(SaveGameInfoFields, ManualAndAutosaveTables) {
    // Every label with its place in a manual save and in an autosave (-1 absent).
    struct Row {
        const char* label;
        int manual;
        int autosave;
    } rows[] = {
        {"AREANAME", 0, 0},         {"LASTMODULE", 1, 1},  {"TIMEPLAYED", 2, 2},    {"CHEATUSED", 3, 3},
        {"PCAUTOSAVE", -1, 4},      {"SCREENSHOT", -1, 5}, {"SAVEGAMENAME", 4, -1}, {"TIMESTAMP", 5, 6},
        {"PCNAME", 6, 7},           {"SAVENUMBER", 7, 8},  {"GAMEPLAYHINT", 8, 9},  {"STORYHINT0", 9, 10},
        {"STORYHINT9", 18, 19},     {"LIVE1", 19, -1},     {"LIVE6", 24, -1},       {"LIVECONTENT", 25, -1},
        {"AUTOSAVEPARAMS", -1, 20}, {"PORTRAIT0", 26, 21}, {"PORTRAIT2", 27, 22},   {"PORTRAIT1", -1, -1},
    };
    for (int autosave : {0, 1}) {
        CSaveGameInfo info;
        info.m_bAutosave = autosave;
        // Slot 1 is skipped on purpose: PORTRAIT1 must be absent, and PORTRAIT2 keeps its slot
        // number in the label while taking the very next position, 27 or 22.
        info.m_lPortraits = {{0, CResRef("a")}, {2, CResRef("b")}};
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateGFFFile(&top, "NFO ", "V2.0"));
        ASSERT_TRUE(info.SaveToGFF(&gff, &top));
        for (const Row& row : rows) {
            int want = autosave ? row.autosave : row.manual;
            EXPECT_EQ(gff.GetFieldByLabel(&top, row.label), want < 0 ? kAbsent : static_cast<uint32_t>(want))
                << row.label << " autosave " << autosave;
        }
    }
}

TEST(SaveGameInfoFields, FileTimeCountsFrom1601) {
    // 2020-01-01 as a file time; the clock is past it.
    const uint64_t k2020 = 132223104000000000ULL;
    uint64_t now = CSaveGameInfo::FileTimeNow();
    EXPECT_GT(now, k2020);
    // File times tick 10,000,000 times a second, so the window is about a hundred years after
    // 2020. A clock counting from 1970 or in another unit would fall outside it.
    EXPECT_LT(now, k2020 + 100ULL * 365 * 24 * 3600 * 10000000ULL);
}

class SaveGameTest : public SaveTest {
protected:
    // Saves and runs the armed save; the stall step's result.
    int SaveAndRun(uint32_t number, const char* name) {
        // -1 means the save was refused before it was armed, which keeps it apart from 0, a save
        // that started and failed.
        if (!Save::SaveGame(*App(), number, CQelString(name), nullptr, 0)) {
            return -1;
        }
        return Save::StallEventSaveGame(*App());
    }
    std::string SaveFolder(const char* folder) { return RealFolder("SAVES") + "/" + folder; }
    // The save description of a folder.
    void ReadInfo(const char* folder, CResGFF* gff, std::string* bytes) {
        *bytes = ReadInAlias("SAVES", std::string(folder) + "/savenfo.res");
        // A failed assertion leaves only this helper, not the test that called it. The bytes
        // belong to the caller, so the buffer is still there while the caller reads gff.
        ASSERT_TRUE(gff->LoadGFFFromMemory("NFO ", bytes->data(), static_cast<uint32_t>(bytes->size())));
    }
};

TEST_F(SaveGameTest, WritesTheSaveFolder) {
    WriteInAlias("GAMEINPROGRESS", "other.sav", "capsule bytes");
    ASSERT_EQ(SaveAndRun(5, "test"), 1);
    const std::string folder = SaveFolder("000005 - test");
    for (const char* file :
         {"savenfo.res", "PARTYTABLE.res", "GLOBALVARS.res", "SAVEGAME.sav", "Screen.tga"}) {
        EXPECT_TRUE(fs::exists(folder + "/" + file)) << file;
    }
    EXPECT_FALSE(fs::exists(SaveFolder(".partial-000005 - test")));
    EXPECT_EQ(m_stats.m_nKind, CQVReentrantServerStats::KIND_SAVE_GAME);
    EXPECT_EQ(m_stats.m_bFinished, 1);
    EXPECT_EQ(m_stats.m_nErrorCode, 0);
    // 0 is reported when the save starts and 1 when it succeeds; a failed save stops at the 0.
    EXPECT_EQ(gRecord.saveStatus, (std::vector<int>{0, 1}));
    CERFFile capsule;
    ASSERT_TRUE(capsule.Read(CQelString("SAVES:000005 - test\\SAVEGAME")));
    ASSERT_TRUE(capsule.ReadHeaderVariance(CQelString("SAVES:000005 - test\\SAVEGAME")));
    // The one file placed in the game in progress is the one entry of the capsule, under its name
    // without the extension.
    ASSERT_EQ(capsule.m_lKeys.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(capsule.m_lKeys[0].m_aName), 5), "other");
}

TEST_F(SaveGameTest, SavingAgainReplacesAndFailuresKeepTheOldSave) {
    ASSERT_EQ(SaveAndRun(5, "test"), 1);
    const std::string folder = SaveFolder("000005 - test");
    // A marker the save code knows nothing of: if it is gone, the whole folder was replaced; if it
    // is still there, the old folder was left alone.
    std::filesystem::path stale = folder + "/stale";
    { std::ofstream(stale) << "old"; }
    ASSERT_EQ(SaveAndRun(5, "test"), 1);
    EXPECT_FALSE(fs::exists(stale)) << "a second save replaces the folder";

    { std::ofstream(stale) << "old"; }
    struct Case {
        const char* what;
        int writes;
        int screenshot;
    } cases[] = {{"party table write fails", 0, 1}, {"screenshot fails", 1, 0}};
    for (const Case& c : cases) {
        // Both results are set in every round, so the fault of one case does not carry over into
        // the next.
        gRecord.writeResult = c.writes;
        gRecord.screenshotResult = c.screenshot;
        gRecord.saveStatus.clear();
        EXPECT_EQ(SaveAndRun(5, "test"), 0) << c.what;
        EXPECT_TRUE(fs::exists(stale)) << c.what;
        EXPECT_TRUE(fs::exists(folder + "/savenfo.res")) << c.what;
        EXPECT_FALSE(fs::exists(SaveFolder(".partial-000005 - test"))) << c.what;
        EXPECT_EQ(m_stats.m_nErrorCode, Save::SAVE_ERROR_WRITE) << c.what;
        EXPECT_EQ(gRecord.saveStatus, (std::vector<int>{0})) << c.what;
    }
}

TEST_F(SaveGameTest, AFolderDifferingOnlyInCaseIsRefused) {
    fs::create_directories(SaveFolder("000005 - Test"));
    EXPECT_EQ(Save::SaveGame(*App(), 5, CQelString("test"), nullptr, 0), 0);
    EXPECT_EQ(m_stats.m_bActive, 0);
    EXPECT_FALSE(fs::exists(SaveFolder(".partial-000005 - test")));
    // Refusal must also leave the other folder untouched, not merge the new save into it.
    EXPECT_TRUE(fs::is_empty(SaveFolder("000005 - Test")));
    fs::remove_all(SaveFolder("000005 - Test"));
    EXPECT_EQ(SaveAndRun(5, "test"), 1) << "the same name in the same case is saved over";
    EXPECT_EQ(SaveAndRun(5, "test"), 1);
}

TEST_F(SaveGameTest, TooLittleSpaceArmsNothing) {
    App()->m_nEstimatedSaveSize = 1000;
    // One byte short of the estimate, so the refusal comes from the comparison with
    // m_nEstimatedSaveSize.
    gRecord.freeSpace = 999;
    EXPECT_EQ(Save::SaveGame(*App(), 5, CQelString("test"), nullptr, 0), 0);
    EXPECT_EQ(gRecord.loadStatus, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(m_stats.m_bActive, 0);
    EXPECT_FALSE(fs::exists(SaveFolder(".partial-000005 - test")));
}

// CHEATUSED combines two flags: 1 for a cheat and 2 for mods, so both together give 3. An empty
// party slot leaves its portrait label out, and later slots do not move up to fill it.
TEST_F(SaveGameTest, DescriptionValues) {
    CQVSCreature* lead = AddCreature();
    CQVSCreature* third = AddCreature();
    struct Case {
        const char* what;
        int modded;
        uint8_t cheat;
        uint8_t cheatUsed;
        std::vector<CQVSCreature*> slots;
        std::vector<const char*> portraits;  // PORTRAIT0 .. PORTRAIT2, null when absent
    } cases[] = {
        {"plain", 0, 0, 0, {lead}, {"po_lead", nullptr, nullptr}},
        {"cheat with mods", 1, 1, 3, {lead, nullptr, third}, {"po_lead", nullptr, "po_other"}},
        {"mods only", 1, 0, 2, {}, {nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        gRecord.modded = c.modded;
        App()->m_cPartyTable.m_bCheatUsed = c.cheat;
        gRecord.slots = c.slots;
        ASSERT_EQ(SaveAndRun(7, "values"), 1) << c.what;
        CResGFF gff;
        std::string bytes;
        ReadInfo("000007 - values", &gff, &bytes);
        CResStruct top;
        ASSERT_TRUE(gff.GetTopLevelStruct(&top));
        int found = 0;
        EXPECT_EQ(gff.ReadFieldBYTE(&top, "CHEATUSED", found), c.cheatUsed) << c.what;
        for (int slot = 0; slot < 3; ++slot) {
            std::string label = "PORTRAIT" + std::to_string(slot);
            CResRef portrait = gff.ReadFieldCResRef(&top, label.c_str(), found, CResRef());
            EXPECT_EQ(found != 0, c.portraits[slot] != nullptr) << c.what << " " << label;
            if (c.portraits[slot] != nullptr) {
                EXPECT_EQ(portrait, CResRef(c.portraits[slot])) << c.what;
            }
        }
    }
}

TEST_F(SaveGameTest, DiskTestAndEstimate) {
    struct Case {
        // The limit itself is enough; one byte less is not.
        unsigned long long free;
        int enough;
    } cases[] = {{26230783ULL, 0}, {26230784ULL, 1}, {0, 0}};
    for (const Case& c : cases) {
        gRecord.freeSpace = c.free;
        EXPECT_EQ(Save::HasEnoughDiskSpaceForSaveGame(), c.enough) << c.free;
    }
    CServerQelAppModuleLoad::SetEstimatedSaveSize(*App(), 2057);
    // With no files in the game in progress yet, the estimate is a fixed figure.
    EXPECT_EQ(App()->m_nEstimatedSaveSize, 3750000u);
    WriteInAlias("GAMEINPROGRESS", "a.sav", std::string(900, 'a'));
    WriteInAlias("GAMEINPROGRESS", "b.git", std::string(8, 'b'));
    CServerQelAppModuleLoad::SetEstimatedSaveSize(*App(), 2057);
    // The file sizes are summed whatever their type, 900 + 8 = 908, then raised by a ninth in
    // whole numbers: 9080 / 9 gives 1008.
    EXPECT_EQ(App()->m_nEstimatedSaveSize, 908u * 10 / 9);
    CServerQelAppModuleLoad::SetEstimatedSaveSize(*App(), 2011);
    // This module type adds 2500000 before the ninth is added, so the result is 25009080 / 9 =
    // 2778786.
    EXPECT_EQ(App()->m_nEstimatedSaveSize, (908u + 2500000u) * 10 / 9);
}

TEST_F(SaveGameTest, AutosavePicture) {
    qeltest::TwoDATable table;
    table.columns = {"BMPResRef"};
    table.rowLabels = {"listed", "DEFAULT"};
    table.cells = {{"pic_listed"}, {"pic_default"}};
    WriteInAlias("SAVES", "data/loadscreens.2da", qeltest::WriteTwoDAText(table));
    WriteInAlias("SAVES", "data/load_own.tga", "tga");
    ASSERT_TRUE(m_pMan->AddResourceDirectory(CQelString("SAVES:data")));
    // One case for each step of the search: a row named after the module wins, then a picture
    // called "load_" plus the module name, and last the DEFAULT row.
    struct Case {
        const char* module;
        const char* picture;
    } cases[] = {{"listed", "pic_listed"}, {"own", "load_own"}, {"other", "pic_default"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(Save::LoadScreenPicture(CQelString(c.module)).CStr(), c.picture) << c.module;
    }
}

}  // namespace
}  // namespace savetest
