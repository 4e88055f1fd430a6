/*
 * Checks the save and load screen against real folders and archives on disk. The rules that need
 * no screen, such as numbering, sorting, area names and typed save names, are tested by direct
 * calls. The other tests start from an emptied saves folder, write saves into it with Save, then
 * build a screen and compare its rows, or call the unpack and delete functions and look at the
 * files left behind. The screen's second constructor argument selects saving (1) or loading (0).
 * Whatever changes the disk also clears the remembered path look-ups, so that the code under test
 * sees the new files.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CERFFile.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSaveLoad.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CQVGuiSaveNamePanel.h"
#include "CQelAliasList.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "CStore.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "PVXPathCase.h"
#include "test_CQelResManFixture.h"

namespace {

namespace fs = std::filesystem;

// EXPECT is used because a fatal assertion cannot stand in a function that returns a value; on
// failure the caller goes on with the path as it was left.
std::string RealAlias(const char* alias) {
    std::string path;
    EXPECT_TRUE(CSaveGameFolder::RealPath(CQelString(alias), &path)) << alias;
    return path;
}

// Replaces an existing file and makes missing parent folders. The stream is closed by the time the
// path look-ups are cleared.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    PVXPathCase::Clear();
}

// A missing file reads as an empty string, so a comparison with expected text fails rather than
// throws.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Builds the summary in memory, in the form the screen reads from savenfo.res. The length is
// passed explicitly because the bytes may contain zeros.
std::string Summary(const CSaveGameInfo& info) {
    CResGFF gff;
    CResStruct top;
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    EXPECT_TRUE(gff.CreateGFFFile(&top, "NFO ", "V2.0"));
    EXPECT_TRUE(info.SaveToGFF(&gff, &top));
    EXPECT_TRUE(gff.WriteGFFData(bytes, size));
    return std::string(reinterpret_cast<const char*>(bytes.data()), size);
}

// Layouts from the demo data and an empty "SAVES:" folder.
class SaveLoadScreen : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        m_source = std::make_unique<qeltest::GuiLayoutSource>();
        ASSERT_TRUE(m_source->Put("saveload_p", demodata::DemoGuiLayoutBytes("saveload_p")));
        ASSERT_TRUE(m_source->Put("savename_p", demodata::DemoGuiLayoutBytes("savename_p")));
        m_man.SetSize(800, 600);
        m_saves = RealAlias("SAVES:");
        // Deleted and made again, so saves left by an earlier test cannot show up as rows.
        fs::remove_all(m_saves);
        fs::create_directories(m_saves);
    }
    // A save folder: its summary and an archive of files given by name.
    void Save(uint32_t number, const char* name, const char* player, uint64_t time,
              const std::vector<std::pair<std::string, std::string>>& files = {{"module.ifo", "ifo bytes"}}) {
        CSaveGameInfo info;
        info.m_sSaveGameName = name;
        info.m_sPCName = player;
        info.m_nTimestamp = time;
        info.m_nSaveNumber = number;
        char folder[64];
        // The number is padded to six digits: number 2 and name "two" give "000002 - two". The
        // same number also goes into the summary, so folder and summary agree.
        std::snprintf(folder, sizeof folder, "%06u - %s", number, name);
        WriteFile(fs::path(m_saves) / folder / "savenfo.res", Summary(info));
        // The archive writer takes its entries from files named by alias, so the contents pass
        // through an emptied temporary folder first.
        const std::string scratch = RealAlias("TEMP:");
        fs::remove_all(scratch);
        CERFFile erf;
        // A failed assertion from here on leaves Save but not the calling test, which then runs on
        // with an incomplete save.
        ASSERT_TRUE(erf.Create(CQelString("SAVES:") + CQelString(folder) + CQelString("\\SAVEGAME")));
        erf.SetVersion("MOD V1.0");
        ASSERT_TRUE(erf.WriteHeader());
        ASSERT_TRUE(erf.WriteStringTable());
        // The number of entries has to match the WriteResource calls that follow, and it is set
        // before the first of them.
        ASSERT_TRUE(erf.SetNumEntries(static_cast<unsigned>(files.size())));
        for (const auto& [file, bytes] : files) {
            WriteFile(fs::path(scratch) / file, bytes);
            ASSERT_TRUE(erf.WriteResource(CQelString("TEMP:") + CQelString(file.c_str()), nullptr)) << file;
        }
        ASSERT_TRUE(erf.Finish());
        PVXPathCase::Clear();
    }
    // Gives "number:name" for each row in list order. The cast is unchecked, so the list must hold
    // nothing but save entries.
    static std::vector<std::string> Rows(CQVGuiSaveLoad& screen) {
        std::vector<std::string> rows;
        for (int i = 0; i < screen.m_cGames.GetNumControls(); ++i) {
            auto* row = static_cast<CQVGuiSaveLoadEntry*>(screen.m_cGames.GetControl(i));
            rows.push_back(std::to_string(row->m_nSaveNumber) + ":" + row->m_sSaveName.CStr());
        }
        return rows;
    }

    void TearDown() override {
        // A test that turned the cloud saves and a store user on.
        g_useSteamCloud = 0;
        // The cloud test undoes its own set-up each round, but a fatal assertion leaves it early;
        // this keeps the store and its variable from reaching the next test.
        CStore::Shutdown();
        unsetenv("PVX_STORE");
        m_source.reset();
        qeltest::ResManTest::TearDown();
    }

    std::unique_ptr<qeltest::GuiLayoutSource> m_source;
    CQVGuiManager m_man;
    std::string m_saves;
};

TEST(SaveLoadRules, NumbersOrderAndAreaNames) {
    const struct {
        std::vector<uint32_t> numbers;
        uint32_t next;
        uint32_t lowestFree;
    } numbering[] = {
        {{}, 2, 2}, {{2, 3, 5}, 6, 4}, {{2, 3, 4, 999}, 1000, 5}, {{7}, 8, 2},
    };
    for (const auto& c : numbering) {
        uint32_t next = 0, lowest = 0;
        CQVGuiSaveLoad::NextSaveNumbers(c.numbers, &next, &lowest);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(lowest, c.lowestFree);
    }
    std::vector<uint32_t> full;
    for (uint32_t n = 2; n <= 999; ++n) {
        full.push_back(n);
    }
    uint32_t next = 0, lowest = 0;
    CQVGuiSaveLoad::NextSaveNumbers(full, &next, &lowest);
    // There is no separate failure result: a lowest free number above the maximum is how the
    // caller learns that nothing is left.
    EXPECT_GT(lowest, CQVGuiSaveLoad::kMaxSaveNumber) << "every number taken";

    // Newest first; equal stamps keep the order they were found in.
    CQVGuiSaveLoadEntry a, b, c, d;
    a.m_nTimestamp = 5;
    b.m_nTimestamp = 9;
    c.m_nTimestamp = 5;
    // The largest unsigned stamp must sort as the newest; a signed comparison would read it as -1
    // and put it last.
    d.m_nTimestamp = 0xFFFFFFFFFFFFFFFFull;
    std::vector<CQVGuiSaveLoadEntry*> entries = {&a, &b, &c, &d};
    CQVGuiSaveLoad::SortGamesByTimeStamp(entries);
    EXPECT_EQ(entries, (std::vector<CQVGuiSaveLoadEntry*>{&d, &b, &a, &c}));

    const struct {
        const char* name;
        const char* planet;
        // The split is at the first dash, and spaces around it are dropped, so "A - B - C" keeps
        // "B - C" as its area. Without a dash the whole name is the planet and the area is empty.
        const char* area;
    } areas[] = {{"Tarsis - Docks", "Tarsis", "Docks"},
                 {"Tarsis-Docks", "Tarsis", "Docks"},
                 {"Tarsis", "Tarsis", ""},
                 {"A - B - C", "A", "B - C"},
                 {"-", "", ""}};
    for (const auto& c : areas) {
        CQelString planet, area;
        CQVGuiSaveLoad::SplitAreaName(CQelString(c.name), &planet, &area);
        EXPECT_STREQ(planet.CStr(), c.planet) << c.name;
        EXPECT_STREQ(area.CStr(), c.area) << c.name;
    }
}

TEST(SaveLoadRules, SaveNamesStayFolderNames) {
    CQVGuiSaveGameEditBox box;
    for (int i = 0; i < 20; ++i) {
        box.HandleKeyPress('a' + i % 26);
    }
    EXPECT_EQ(std::string(box.GetValue().CStr()).size(), size_t{CQVGuiSaveGameEditBox::kMaxNameLength}) << "a 17th character is refused";
    box.SetValue(CQelString(""));
    // Separators, wildcards and control codes are refused one key at a time, while letters, spaces
    // and dots get through, even dots at the end.
    for (int key : std::vector<int>{'/', '\\', ':', '*', '?', '"', '<', '>', '|', 1, 9, 31, 'o', 'k', ' ', '.', '.'}) {
        box.HandleKeyPress(key);
    }
    EXPECT_STREQ(box.GetValue().CStr(), "ok ..");
    // Key 8 deletes the last character, although other codes below the space are ignored.
    box.HandleKeyPress(8);
    EXPECT_STREQ(box.GetValue().CStr(), "ok .");
    // SetValue does not apply the typing limit, so an existing name of 23 characters stays whole
    // and merely refuses further keys.
    box.SetValue(CQelString("an old save name longer"));
    box.HandleKeyPress('x');
    EXPECT_STREQ(box.GetValue().CStr(), "an old save name longer") << "nothing added while too long";
    // Checks a complete name, which also covers names that were never typed into the box.
    EXPECT_EQ(CQVGuiSaveNamePanel::IsValidSaveName(CQelString("my save 2")), 1);
    for (const char* bad : {"../x", "a/b", "a\\b", "c:", "tab\there"}) {
        EXPECT_EQ(CQVGuiSaveNamePanel::IsValidSaveName(CQelString(bad)), 0) << bad;
    }
}

TEST_F(SaveLoadScreen, NoSavesAnywhereKeepsTheSaveLocationAndCloses) {
    const int cloud = g_useSteamCloud;
    auto* screen = new CQVGuiSaveLoad(&m_man, 0, 1, 0);
    EXPECT_EQ(g_useSteamCloud, cloud) << "an empty other location is not switched to";
    EXPECT_EQ(screen->GetSaveCount(), 0);
    // Closing here means marking the panel for deletion. The screen was never added to the
    // manager, so the test still deletes it.
    EXPECT_EQ(screen->GetFlag(CQVGuiPanel::kDeletePending), 1) << "nothing to load: it closes";
    EXPECT_EQ(screen->m_cCloudSave.IsEnabled(), 0);
    delete screen;
}

TEST_F(SaveLoadScreen, SaveModeOffersANewSlotFirst) {
    Save(0, "quicksave", "Aria", 50);
    Save(1, "autosave", "Aria", 60);
    Save(2, "two", "Aria", 10);
    Save(3, "three", "Aria", 30);
    Save(5, "five", "Aria", 20);
    // Neither of these two folders may become a row: the first has no number in its name, the
    // second has an unreadable summary and no archive. The 9 is not counted either, or the new
    // slot would be 10.
    WriteFile(fs::path(m_saves) / "no separator" / "savegame.sav", "x");
    WriteFile(fs::path(m_saves) / "000009 - empty" / "savenfo.res", "x");
    auto* screen = new CQVGuiSaveLoad(&m_man, 1, 0, 0);
    // Saves 0 and 1 are missing although their stamps are the newest, since this mode does not
    // offer them as slots. The new slot takes 5 + 1 = 6, and the rest follow by stamp: 30, 20, 10.
    EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"6:Bad", "3:three", "5:five", "2:two"}));
    // The gap at 4 is kept apart from the number shown on the new row.
    EXPECT_EQ(screen->m_nLowestFree, 4u);
    auto* first = static_cast<CQVGuiSaveLoadEntry*>(screen->m_cGames.GetControl(0));
    EXPECT_EQ(first->m_nFlags, CQVGuiSaveLoadEntry::FLAG_NEW_SAVE | CQVGuiSaveLoadEntry::FLAG_NEW_SAVE_MARK);
    delete screen;

    // Load mode lists the quick save and the autosave too, newest first.
    auto* load = new CQVGuiSaveLoad(&m_man, 0, 1, 0);
    EXPECT_EQ(Rows(*load), (std::vector<std::string>{"1:autosave", "0:quicksave", "3:three", "5:five", "2:two"}));
    delete load;
}

TEST_F(SaveLoadScreen, FilterStepsThroughPlayers) {
    Save(2, "a1", "Aria", 10);
    Save(3, "b1", "Bren", 40);
    Save(4, "a2", "Aria", 30);
    Save(5, "anyone", "", 20);
    auto* screen = new CQVGuiSaveLoad(&m_man, 0, 1, 0);
    // From the title menu the newest save's player comes first; a save
    // without a player shows for everyone.
    EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"3:b1", "5:anyone"}));
    EXPECT_STREQ(screen->m_cPCName.GetText().CStr(), "Bren");
    screen->HandleFilterPress(nullptr);
    // Aria's own saves have stamps 30 and 10, and the save without a player falls between them at
    // 20.
    EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"4:a2", "5:anyone", "2:a1"}));
    // With two players a step in either direction lands on the other one, so both inputs switch
    // between Bren and Aria.
    screen->HandleInputEvent(48, 1);
    EXPECT_STREQ(screen->m_cPCName.GetText().CStr(), "Bren");
    screen->HandleInputEvent(47, 1);
    EXPECT_STREQ(screen->m_cPCName.GetText().CStr(), "Aria");
    delete screen;
}

TEST_F(SaveLoadScreen, UnpackReplacesTheGameInProgressOnlyWhole) {
    Save(2, "good", "Aria", 10, {{"module.ifo", "saved module"}, {"area.git", "saved area"}});
    const fs::path inProgress = RealAlias("GAMEINPROGRESS:");
    fs::remove_all(inProgress);
    WriteFile(inProgress / "module.ifo", "game in progress");
    // This file is not in the save, so it tells a real replacement from files merely copied over
    // the old ones.
    WriteFile(inProgress / "extra.git", "kept until a load succeeds");

    // A truncated archive: the game in progress stays byte for byte.
    fs::path archive;
    // The archive was created without an extension in its name, so it is found here by the one it
    // got.
    for (const auto& entry : fs::directory_iterator(fs::path(m_saves) / "000002 - good")) {
        if (entry.path().extension() == ".sav") {
            archive = entry.path();
        }
    }
    const std::string whole = ReadFile(archive);
    ASSERT_GT(whole.size(), 8u);
    // Losing the last four bytes must be noticed before anything in the game in progress is
    // touched; otherwise a failed load would leave a mix of two games.
    WriteFile(archive, whole.substr(0, whole.size() - 4));
    EXPECT_EQ(CQVGuiSaveLoad::UnpackGame(2, CQelString("good")), 0);
    EXPECT_EQ(ReadFile(inProgress / "module.ifo"), "game in progress");
    EXPECT_EQ(ReadFile(inProgress / "extra.git"), "kept until a load succeeds");
    EXPECT_EQ(CQVGuiSaveLoad::UnpackGame(7, CQelString("missing")), 0);
    EXPECT_EQ(CQVGuiSaveLoad::UnpackGame(2, CQelString("../good")), 0) << "a name naming another folder";
    EXPECT_EQ(ReadFile(inProgress / "module.ifo"), "game in progress");

    // The same call now succeeds on the restored bytes, so the refusal above came from the missing
    // end alone.
    WriteFile(archive, whole);
    EXPECT_EQ(CQVGuiSaveLoad::UnpackGame(2, CQelString("good")), 1);
    EXPECT_EQ(ReadFile(inProgress / "module.ifo"), "saved module");
    EXPECT_EQ(ReadFile(inProgress / "area.git"), "saved area");
    EXPECT_FALSE(fs::exists(inProgress / "extra.git"));
}

TEST_F(SaveLoadScreen, DeleteStaysInTheSavesFolder) {
    Save(2, "gone", "Aria", 10);
    const fs::path outside = fs::path(m_saves).parent_path() / "outside";
    WriteFile(outside / "keep.txt", "keep");
    // The link has a well-formed save name, so a check of the name alone would accept it, and
    // deleting through it would take keep.txt.
    fs::create_directory_symlink(outside, fs::path(m_saves) / "000003 - link");
    PVXPathCase::Clear();
    EXPECT_EQ(CQVGuiSaveLoad::DeleteSaveFolder(CQelString("000003 - link")), 0) << "a link is not followed";
    EXPECT_EQ(CQVGuiSaveLoad::DeleteSaveFolder(CQelString("..")), 0);
    // A proper number and separator at the front do not excuse a path in the rest of the name.
    EXPECT_EQ(CQVGuiSaveLoad::DeleteSaveFolder(CQelString("000004 - ../../outside")), 0);
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_EQ(CQVGuiSaveLoad::DeleteSaveFolder(CQelString("000002 - gone")), 1);
    EXPECT_FALSE(fs::exists(fs::path(m_saves) / "000002 - gone"));
    // This folder lies beside the saves folder, where SetUp does not clean, so the test removes it
    // itself.
    fs::remove_all(outside);
}

// Too many saves in the store user's cloud folder: the save button's press
// shows the screen's warning box (a manager that ends with both listed
// deletes each once). Without a store user the switch leaves the saves
// beside the game's other ones, where the cloud's limit does not hold: the
// press brings the name panel.
TEST_F(SaveLoadScreen, TheCloudWarningHoldsForTheCloudFolderOnly) {
    // The warning box needs this layout, which the fixture does not serve.
    ASSERT_TRUE(m_source->Put("confirm_p", demodata::DemoGuiLayoutBytes("confirm_p")));
    for (const bool storeUser : {true, false}) {
        SCOPED_TRACE(storeUser ? "a store user" : "no store user");
        if (storeUser) {
            const char* store = std::getenv("PVX_STORE_DIR");
            // The test run's environment has to provide this folder; without it there is nowhere
            // to put the store's settings.
            ASSERT_NE(store, nullptr);
            fs::create_directories(store);
            std::ofstream(fs::path(store) / "store.ini") << "[Store]\nAccountId=42\n";
            // The store variable and store.ini are both in place before Init, and account 42 then
            // shows up in the saves path.
            setenv("PVX_STORE", "local", 1);
            ASSERT_EQ(CStore::Init("qvtest"), 1);
        }
        g_useSteamCloud = 1;
        // The alias may now lead to another folder. Save writes the summary under m_saves but the
        // archive through the alias, so a stale path would split each save in two.
        m_saves = RealAlias("SAVES:");
        EXPECT_EQ(m_saves.find("/cloudsaves/42") != std::string::npos, storeUser) << m_saves;
        fs::remove_all(m_saves);
        // Makes kMaxCloudSaves + 1 saves, numbered from 2, which is one more than the cloud
        // allows.
        for (uint32_t number = 2; number < 2 + CQVGuiSaveLoad::kMaxCloudSaves + 1; ++number)
            Save(number, "cloud", "Aria", number);
        {
            // A manager of its own, ended by this block, takes its panels down while the saves and
            // the store still exist.
            CQVGuiManager manager;
            manager.SetSize(800, 600);
            auto* screen = new CQVGuiSaveLoad(&manager, 1, 0, 0);
            manager.AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
            // The constructor can change the save location, so this makes sure the press is tested
            // in the one set above.
            ASSERT_EQ(g_useSteamCloud, 1);
            // Row 0 is the new slot, so the press asks for one more save rather than for
            // overwriting an old one.
            screen->m_cGames.SetSelectedControl(0, 0);
            const CQVGuiExtent& panel = screen->GetExtent();
            const CQVGuiExtent& button = screen->m_cSaveLoadButton.GetExtent();
            // The button's extent is relative to its panel, so both offsets are added, and half
            // the size gives the centre.
            manager.HandleMouseMove(panel.m_nLeft + button.m_nLeft + button.m_nWidth / 2,
                                    panel.m_nTop + button.m_nTop + button.m_nHeight / 2);
            // Confirms the aim first; a click that missed the button would otherwise look like a
            // missing warning.
            ASSERT_EQ(manager.GetControlUnderMouse(), &screen->m_cSaveLoadButton);
            manager.HandleLMouseDown(0);
            manager.HandleLMouseUp();
            if (storeUser) {
                ASSERT_NE(screen->m_pCloudWarning, nullptr);
                EXPECT_EQ(manager.PanelExists(screen->m_pCloudWarning), 1);
                EXPECT_EQ(manager.GetTopModalPanel(), screen->m_pCloudWarning);
            } else {
                EXPECT_EQ(screen->m_pCloudWarning, nullptr);
                EXPECT_NE(dynamic_cast<CQVGuiSaveNamePanel*>(manager.GetTopModalPanel()), nullptr);
            }
        }
        fs::remove_all(m_saves);
        g_useSteamCloud = 0;
        CStore::Shutdown();
        unsetenv("PVX_STORE");
    }
}

TEST_F(SaveLoadScreen, RemovingTheLastRowSelectsTheNewLast) {
    Save(2, "a", "Aria", 30);
    Save(3, "b", "Aria", 20);
    Save(4, "c", "Aria", 10);
    auto* screen = new CQVGuiSaveLoad(&m_man, 0, 1, 0);
    ASSERT_EQ(screen->m_cGames.GetNumControls(), 3);
    // Index 2 is the last of three rows. Once it is gone the selection has to move to 1, as the
    // old index would point past the end.
    screen->m_cGames.SetSelectedControl(2, 0);
    screen->RemoveGame();
    EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"2:a", "3:b"}));
    EXPECT_EQ(screen->m_cGames.GetSelectedIndex(), 1);
    // RemoveGame deletes the save's folder on disk as well as its row.
    EXPECT_FALSE(fs::exists(fs::path(m_saves) / "000004 - c"));
    delete screen;
}

}  // namespace
