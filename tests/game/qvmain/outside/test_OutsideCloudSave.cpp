// Saving with "Save in the cloud" ticked, as a player does (scripts/play,
// input through the X server): a new character into the demo area; the
// game's save screen, its box ticked, new saves under names, each OK'd;
// every save is written (the game's menu shows again) and listed when the
// screen opens again, with the box ticked and after it is unticked; from
// the title menu the save is loaded into the area. The box reads ticked
// and not: its text on its inside, and the two insides apart.
// Without a store user the cloud's saves are the saves beside the game's
// other ones; with one (the local store) they go to the user's cloud
// folder, and unticking the box lists the other location.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "LayoutCheck.h"
#include "OutsideMoves.h"

namespace {

using outside::OutsideGame;
using outside::OutsideMoves;

class OutsideCloudSave : public ::testing::Test {
protected:
    void StartGame() {
        m_start = std::chrono::steady_clock::now();
        ASSERT_EQ(m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR), "");
        ASSERT_NO_FATAL_FAILURE(m_player.ReachTheTitle());
        ASSERT_NO_FATAL_FAILURE(m_player.QuickNewGame("BTN_SEL4"));
    }
    void TearDown() override {
        if (!m_sStore.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_sStore, error);
        }
        std::printf("the cloud saves took %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        if (HasFailure()) {
            std::printf("the game's folder: %s\nits output:\n%s\n", m_game.Folder().c_str(), m_game.Log().c_str());
            m_game.PrintStacksIfRunning("the cloud save check failed with the game running");
        } else {
            m_game.RemoveFolder();
        }
    }

    // The save screen's check box: 1 ticked, 0 not, -1 not shown.
    int CloudBox() {
        const outside::Control* box = m_player.State().FindControl("saveload_p", "CB_CLOUDSAVE");
        return box != nullptr ? box->toggle : -1;
    }

    // The box clicked until it shows the state.
    void SetCloudBox(int ticked) {
        ASSERT_TRUE(m_game.WaitUntil([&] { return CloudBox() != -1; }, 10.0)) << m_player.Dump();
        if (CloudBox() != ticked) {
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("saveload_p", "CB_CLOUDSAVE"));
        }
        ASSERT_TRUE(m_game.WaitUntil([&] { return CloudBox() == ticked; }, 10.0)) << m_player.Dump();
    }

    // The box as the screen shows it, ticked or not as asked: its text
    // reads on what is under it (the layout check finds no fault of the
    // box), with the pointer away from it and, when under is set, on it;
    // the colour of its inside (the commonest of its middle), the pointer
    // away, into inside.
    void ReadTheBox(int ticked, int inside[3]) {
        ASSERT_NO_FATAL_FAILURE(SetCloudBox(ticked));
        const outside::Control* box = m_player.State().FindControl("saveload_p", "CB_CLOUDSAVE");
        ASSERT_NE(box, nullptr) << m_player.Dump();
        const outside::Box b = box->box;
        for (const bool under : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(m_player.PointAt(b.left + b.width / 2, under ? b.top + b.height / 2 : b.top - 40));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const outside::Screen screen = m_player.SettledScreen();
            for (const std::string& fault : outside::CheckLayout(m_player.State(), screen))
                EXPECT_EQ(fault.find("CB_CLOUDSAVE"), std::string::npos)
                    << fault << (ticked ? " (ticked" : " (not ticked") << (under ? ", under the pointer)" : ")");
            if (!under) {
                ASSERT_TRUE(outside::BackgroundOf(
                    screen, outside::Box{b.left + b.width / 4, b.top + b.height / 4, b.width / 2, b.height / 2},
                    inside));
            }
        }
    }

    // Whether the save screen lists a row with the words (the list shown
    // within a few seconds).
    bool Lists(const std::string& words) {
        return m_game.WaitUntil([&] { return m_player.Row("saveload_p", "LB_GAMES", words) != nullptr; }, 5.0);
    }

    // What the message box on top says (its list's rows).
    std::string Said() {
        std::string said;
        if (const outside::Control* list = m_player.State().FindControl("confirm_p", "LB_MESSAGE"))
            for (const outside::Control& row : list->rows)
                said += row.text;
        return said;
    }

    // From play or the game's menu: the game's menu's save screen.
    void OpenSaveScreen() {
        // The game's menu a save has just left may take a moment to come
        // back on top (the state file read meanwhile shows what is under it).
        m_game.WaitUntil([&] { return m_player.Top() == "optionsingame_p"; }, 5.0);
        if (m_player.Top() != "optionsingame_p") {
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mipc28x6_p", "BTN_OPT"));
            m_player.DismissHelp();
        }
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optionsingame_p", "BTN_SAVEGAME"));
        ASSERT_TRUE(m_game.WaitForTop("saveload_p", 20.0)) << m_player.Dump();
    }

    // On the save screen: its new slot, the name typed, OK; the save
    // written and the game's menu shown again. A box that says why the
    // save cannot be made fails with its words.
    void SaveNew(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(m_player.ClickRow("saveload_p", "LB_GAMES", "New Save"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("saveload_p", "BTN_SAVELOAD"));
        ASSERT_TRUE(m_game.WaitUntil([&] { return m_player.Top() == "savename_p" || m_player.Top() == "confirm_p"; },
                                     20.0))
            << m_player.Dump();
        ASSERT_EQ(m_player.Top(), "savename_p") << "the save " << name << " refused: " << Said();
        ASSERT_NO_FATAL_FAILURE(m_player.Type(name));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("savename_p", "BTN_OK"));
        ASSERT_TRUE(m_game.WaitUntil([&] { return m_player.Top() == "optionsingame_p"; }, 120.0))
            << "the save " << name << " after the name's OK: on top " << m_player.Top() << "\n"
            << m_player.Dump();
    }

    // From the game's menu to the title, then the title's load screen's
    // row of the save loaded into the area.
    void LoadFromTheTitle(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optionsingame_p", "BTN_QUIT"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("confirm_p", "BTN_OK"));
        ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 60.0)) << m_player.Dump();
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mainmenu8x6_p", "BTN_LOADGAME"));
        ASSERT_TRUE(m_game.WaitForTop("saveload_p", 20.0)) << m_player.Dump();
        ASSERT_TRUE(Lists(name)) << m_player.Dump();
        ASSERT_NO_FATAL_FAILURE(m_player.ClickRow("saveload_p", "LB_GAMES", name));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("saveload_p", "BTN_SAVELOAD"));
        ASSERT_NO_FATAL_FAILURE(m_player.ReachTheArea());
    }

    OutsideGame m_game;
    OutsideMoves m_player{m_game};
    std::chrono::steady_clock::time_point m_start;
    // The local store's folder (its user's account), when the test has one.
    std::string m_sStore;
};

// The soak's way: without a store user, more saves than a cloud keeps are
// made with the box ticked (its saves are the game's other ones), the last
// one under its own name.
TEST_F(OutsideCloudSave, WithoutAStoreUserTheBoxTickedSavesAsEver) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(OpenSaveScreen());
    // The box ticked and not: its text readable in both, and the two
    // insides 3:1 apart.
    int on[3], off[3];
    ASSERT_NO_FATAL_FAILURE(ReadTheBox(1, on));
    ASSERT_NO_FATAL_FAILURE(ReadTheBox(0, off));
    EXPECT_GE(outside::ContrastRatio(on, off), 3.0)
        << "ticked " << on[0] << "," << on[1] << "," << on[2] << " against " << off[0] << "," << off[1] << ","
        << off[2];
    ASSERT_NO_FATAL_FAILURE(SetCloudBox(1));
    for (char letter = 'a'; letter <= 'j'; ++letter) {
        ASSERT_NO_FATAL_FAILURE(SaveNew(std::string("cloud") + letter));
        ASSERT_NO_FATAL_FAILURE(OpenSaveScreen());
        ASSERT_EQ(CloudBox(), 1) << "the box's state is kept";
    }
    ASSERT_NO_FATAL_FAILURE(SaveNew("cloudy"));
    EXPECT_EQ(m_player.SettingLine("Use Steam Cloud"), "Use Steam Cloud=1");

    ASSERT_NO_FATAL_FAILURE(OpenSaveScreen());
    EXPECT_TRUE(Lists("cloudy")) << "with the box ticked\n" << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(SetCloudBox(0));
    EXPECT_TRUE(Lists("cloudy")) << "with the box unticked\n" << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(SetCloudBox(1));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("saveload_p", "BTN_BACK"));
    ASSERT_TRUE(m_game.WaitForTop("optionsingame_p", 20.0)) << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(LoadFromTheTitle("cloudy"));
}

// With a store user the save goes to the user's cloud folder: listed with
// the box ticked, not in the other location, and loaded from the title.
TEST_F(OutsideCloudSave, WithAStoreUserTheSaveGoesToTheCloudFolder) {
    m_sStore = (std::filesystem::temp_directory_path() / "qvcloudstoreXXXXXX").string();
    ASSERT_NE(mkdtemp(m_sStore.data()), nullptr);
    std::ofstream(m_sStore + "/store.ini") << "[Store]\nAccountId=4242\n";
    m_game.SetEnvironment({{"PVX_STORE", "local"}, {"PVX_STORE_DIR", m_sStore}});
    ASSERT_NO_FATAL_FAILURE(StartGame());

    ASSERT_NO_FATAL_FAILURE(OpenSaveScreen());
    ASSERT_NO_FATAL_FAILURE(SetCloudBox(1));
    ASSERT_NO_FATAL_FAILURE(SaveNew("cloudy"));
    // On the disk in the user's cloud folder (under the user's data
    // folder, in the game's own folder there).
    namespace fs = std::filesystem;
    const auto inTheCloud = [&] {
        std::error_code error;
        for (const fs::directory_entry& app : fs::directory_iterator(m_game.Folder() + "/user/data", error))
            for (const fs::directory_entry& save : fs::directory_iterator(app.path() / "cloudsaves" / "4242", error))
                if (fs::is_regular_file(save.path() / "SAVEGAME.sav", error))
                    return true;
        return false;
    };
    EXPECT_TRUE(m_game.WaitUntil(inTheCloud, 60.0)) << "the save in the user's cloud folder";

    ASSERT_NO_FATAL_FAILURE(OpenSaveScreen());
    EXPECT_EQ(CloudBox(), 1);
    EXPECT_TRUE(Lists("cloudy")) << "with the box ticked\n" << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(SetCloudBox(0));
    EXPECT_FALSE(Lists("cloudy")) << "the other location lists its own saves\n" << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(SetCloudBox(1));
    EXPECT_TRUE(Lists("cloudy")) << "with the box ticked again\n" << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("saveload_p", "BTN_BACK"));
    ASSERT_TRUE(m_game.WaitForTop("optionsingame_p", 20.0)) << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(LoadFromTheTitle("cloudy"));
}

}  // namespace
