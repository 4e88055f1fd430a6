// The load screen from the title menu, clicked with the mouse on saves the
// test writes: a deleted or loaded save is the folder its row was listed
// from, a save killed between its renames is listed, and a load that cannot go on once the load screen shows brings the
// player back to the main menu with the game in progress as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CClientShellServices.h"
#include "CERFFile.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "OzmImage.h"
#include "PVXPathCase.h"
#include "RoadDriver.h"

namespace {

namespace fs = std::filesystem;

std::string RealAlias(const char* alias) {
    std::string path;
    EXPECT_TRUE(CSaveGameFolder::RealPath(CQelString(alias), &path)) << alias;
    return path;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    PVXPathCase::Clear();
}

class SaveScreenDriven : public road::RoadDriven {
protected:
    void SetUp() override {
        road::RoadDriven::SetUp();
        if (HasFatalFailure() || !m_started)
            return;
        m_createServer = g_cClientShellServices.CreateServer;
        m_destroyServer = g_cClientShellServices.DestroyServer;
        m_hooksTaken = true;
        m_saves = RealAlias("SAVES:");
        fs::remove_all(m_saves);
        fs::create_directories(m_saves);
    }
    void TearDown() override {
        if (m_hooksTaken) {
            g_cClientShellServices.CreateServer = m_createServer;
            g_cClientShellServices.DestroyServer = m_destroyServer;
        }
        road::RoadDriven::TearDown();
    }
    // A save folder of the given name: its summary, and an archive holding
    // one file (or, with archive false, bytes that are no archive).
    void Save(const std::string& folder, const char* name, uint64_t time, bool pcAutosave = false,
              bool archive = true) {
        CSaveGameInfo info;
        info.m_sSaveGameName = name;
        info.m_sPCName = "Aria";
        info.m_sLastModule = "demo";
        info.m_nTimestamp = time;
        info.m_bAutosave = pcAutosave ? 1 : 0;
        fs::create_directories(fs::path(m_saves) / folder);
        PVXPathCase::Clear();
        ASSERT_TRUE(info.Write(CQelString("SAVES:") + CQelString(folder.c_str()) + CQelString("\\")));
        PVXPathCase::Clear();
        const CQelString path = CQelString("SAVES:") + CQelString(folder.c_str()) + CQelString("\\SAVEGAME");
        if (!archive) {
            WriteFile(fs::path(m_saves) / folder / "savegame.sav", "no archive");
            return;
        }
        const std::string scratch = RealAlias("TEMP:");
        fs::remove_all(scratch);
        WriteFile(fs::path(scratch) / "module.ifo", folder);
        CERFFile erf;
        ASSERT_TRUE(erf.Create(path));
        erf.SetVersion("MOD V1.0");
        ASSERT_TRUE(erf.WriteHeader());
        ASSERT_TRUE(erf.WriteStringTable());
        ASSERT_TRUE(erf.SetNumEntries(1));
        ASSERT_TRUE(erf.WriteResource(CQelString("TEMP:module.ifo"), nullptr));
        ASSERT_TRUE(erf.Finish());
        PVXPathCase::Clear();
    }
    std::vector<std::string> Folders() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_saves))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The title menu, then its load screen.
    void OpenTheLoadScreen() {
        m_client->DisplayMainMenu(1);
        ASSERT_NE(WindowId(), 0u) << "the game's window";
        Focus();
        Frames(6);
        ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_LOADGAME"));
        ASSERT_TRUE(WaitForTop("saveload_p")) << TopLayout() << "\n" << Dump();
    }
    // A click on the list's first row (the newest save).
    void ClickTheFirstRow() {
        const std::vector<ListRow> rows = ListRows("saveload_p", "LB_GAMES");
        ASSERT_FALSE(rows.empty()) << Dump();
        Click(rows[0].centre);
    }
    bool BackOnTheMainMenu() {
        for (int i = 0; i < 60 && TopLayout() != "mainmenu8x6_p"; ++i)
            Frames(1);
        return TopLayout() == "mainmenu8x6_p" && !Shown("loadscreen_p");
    }

    std::string m_saves;
    bool m_hooksTaken = false;
    int (*m_createServer)() = nullptr;
    void (*m_destroyServer)() = nullptr;
};

// Two folders whose numbers and names read alike: the row deleted is the
// folder it was listed from.
TEST_F(SaveScreenDriven, DeleteRemovesTheListedFolder) {
    ASSERT_NO_FATAL_FAILURE(Save("000005 - x", "x", 10));
    ASSERT_NO_FATAL_FAILURE(Save("0000005 - x", "x", 20));
    ASSERT_NO_FATAL_FAILURE(OpenTheLoadScreen());
    ASSERT_NO_FATAL_FAILURE(ClickTheFirstRow());
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_DELETE"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    Frames(2);
    EXPECT_EQ(Folders(), std::vector<std::string>{"000005 - x"});
}

// A quick save whose write was killed between its two renames (the old save
// under its hidden name, the new one still partial) is put back before the
// title's Load Game lists the saves, and shows there.
TEST_F(SaveScreenDriven, ASaveKilledBetweenItsRenamesIsListed) {
    ASSERT_NO_FATAL_FAILURE(Save("000000 - QUICKSAVE", "QUICKSAVE", 10));
    fs::rename(fs::path(m_saves) / "000000 - QUICKSAVE", fs::path(m_saves) / ".replaced-000000 - QUICKSAVE");
    WriteFile(fs::path(m_saves) / ".partial-000000 - QUICKSAVE" / "savenfo.res", "half");
    ASSERT_NO_FATAL_FAILURE(OpenTheLoadScreen());
    const std::vector<ListRow> rows = ListRows("saveload_p", "LB_GAMES");
    ASSERT_FALSE(rows.empty()) << Dump();
    EXPECT_NE(rows[0].text.find("Quick Save"), std::string::npos) << Dump();
    EXPECT_EQ(Folders(), std::vector<std::string>{"000000 - QUICKSAVE"});
}

// An autosave shows the picture of the area it left where its folder holds
// one, else its module's load-screen picture (the demo's, a green plate).
TEST_F(SaveScreenDriven, AnAutosaveShowsItsOwnPictureWhereItHasOne) {
    const struct {
        const char* what;
        bool picture;  // a magenta plate of its own
    } cases[] = {
        {"its own picture", true},
        {"the load-screen picture", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_saves);
        ASSERT_NO_FATAL_FAILURE(Save("000001 - AUTOSAVE", "x", 10, true));
        if (c.picture) {
            std::vector<unsigned char> plate(256 * 256 * 3);
            for (size_t i = 0; i < plate.size(); i += 3) {
                plate[i] = 200;
                plate[i + 1] = 40;
                plate[i + 2] = 200;
            }
            ASSERT_TRUE(ImageWriteTGAFile((fs::path(m_saves) / "000001 - AUTOSAVE" / "Screen.tga").c_str(), 256, 256,
                                          3, plate.data(), true));
            PVXPathCase::Clear();
        }
        ASSERT_NO_FATAL_FAILURE(OpenTheLoadScreen());
        ASSERT_NO_FATAL_FAILURE(ClickTheFirstRow());
        Frames(3);
        const Shot shot = Screenshot();
        const road::RoadPoint at = Centre("saveload_p", "LBL_SCREENSHOT");
        ASSERT_GE(at.x, 0) << Dump();
        const unsigned char* p = shot.At(at.x, at.y);
        const bool plate = std::abs(p[0] - 200) <= 12 && std::abs(p[1] - 40) <= 12 && std::abs(p[2] - 200) <= 12;
        EXPECT_EQ(plate, c.picture) << "shows " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_BACK"));
        ASSERT_TRUE(BackOnTheMainMenu()) << Dump();
    }
}

// What the game in progress held when the load asked for its server (which
// is not made), and whether a file the test put there was still there when
// the server the load made went.
std::string g_unpackedModule;
bool g_keptWhenTheServerWent = false;
int (*g_realCreateServer)() = nullptr;
void (*g_realDestroyServer)() = nullptr;

std::string InProgressFile(const char* name) {
    std::string path;
    if (!CSaveGameFolder::RealPath(CQelString("GAMEINPROGRESS:"), &path))
        return std::string();
    std::ifstream in(fs::path(path) / name, std::ios::binary);
    std::string bytes;
    std::getline(in, bytes);
    return bytes;
}

int NoServerSeeingTheUnpack() {
    g_unpackedModule = InProgressFile("module.ifo");
    return 0;
}

// The server is made; the game in progress then holds a file of its own.
int ServerWithAFileInProgress() {
    const int made = g_realCreateServer();
    std::string path;
    if (made && CSaveGameFolder::RealPath(CQelString("GAMEINPROGRESS:"), &path))
        WriteFile(fs::path(path) / "kept.txt", "kept");
    return made;
}

void DestroyServerNotingTheFile() {
    g_keptWhenTheServerWent = InProgressFile("kept.txt") == "kept";
    g_realDestroyServer();
}

// The load of a listed folder unpacks that folder's archive.
TEST_F(SaveScreenDriven, LoadUnpacksTheListedFolder) {
    ASSERT_NO_FATAL_FAILURE(Save("000005 - x", "x", 10));
    ASSERT_NO_FATAL_FAILURE(Save("0000005 - x", "x", 20));
    g_unpackedModule.clear();
    g_cClientShellServices.CreateServer = NoServerSeeingTheUnpack;
    ASSERT_NO_FATAL_FAILURE(OpenTheLoadScreen());
    ASSERT_NO_FATAL_FAILURE(ClickTheFirstRow());
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
    EXPECT_EQ(g_unpackedModule, "0000005 - x");
}

// A server that cannot be made, or a player-character autosave whose
// archive cannot be read, once the load screen shows: back to the main
// menu. The unreadable autosave leaves the game in progress as it was.
TEST_F(SaveScreenDriven, ALoadThatCannotGoOnReturnsToTheMainMenu) {
    const struct {
        const char* what;
        bool serverMade;
        bool pcAutosave;
        bool told;  // the main menu comes with a message saying so
    } cases[] = {
        {"no server", false, false, true},
        {"no server for the autosave", false, true, true},
        {"unreadable autosave", true, true, true},
    };
    g_realCreateServer = m_createServer;
    g_realDestroyServer = g_cClientShellServices.DestroyServer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_saves);
        ASSERT_NO_FATAL_FAILURE(Save(c.pcAutosave ? "000001 - AUTOSAVE" : "000005 - x", "x", 10, c.pcAutosave,
                                     !(c.serverMade && c.pcAutosave)));
        g_keptWhenTheServerWent = false;
        g_cClientShellServices.CreateServer = c.serverMade ? ServerWithAFileInProgress : +[] { return 0; };
        g_cClientShellServices.DestroyServer = DestroyServerNotingTheFile;
        ASSERT_NO_FATAL_FAILURE(OpenTheLoadScreen());
        ASSERT_NO_FATAL_FAILURE(ClickTheFirstRow());
        ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
        for (int i = 0; i < 200 && TopLayout() != "confirm_p"; ++i)
            Frames(1);
        if (c.told) {
            ASSERT_EQ(TopLayout(), "confirm_p") << Dump();
            EXPECT_NE(Dump().find("'The saved game could not be loaded.'"), std::string::npos) << Dump();
        }
        // Each message the failed load gave is put away, also one that
        // comes once the main menu shows.
        for (int i = 0; i < 120; ++i) {
            if (TopLayout() == "confirm_p") {
                ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
            }
            Frames(1);
        }
        EXPECT_TRUE(BackOnTheMainMenu()) << TopLayout() << "\n" << Dump();
        g_cClientShellServices.DestroyServer = g_realDestroyServer;
        if (c.serverMade) {
            EXPECT_TRUE(g_keptWhenTheServerWent) << "the game in progress as it was";
        }
    }
}

}  // namespace
