// The game started twice as a player starts it (scripts/play), the second
// time on the user folder the first run left: in the first, every option
// under Options, Graphics and its Advanced screen is changed through the
// screens' controls, then the program is left by the title's Exit; the
// second start's title must look as the first start's did, pixel for
// pixel within a small tolerance (a setting the first run wrote may not
// change how the menus are drawn: their texts stay sharp).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ContactSheet.h"
#include "OutsideMoves.h"

namespace {

using outside::OutsideGame;
using outside::OutsideMoves;
using outside::Screen;

// The near-white pixels of the screen (the title's texts).
int WhitePixels(const Screen& screen) {
    int white = 0;
    for (size_t i = 0; i + 2 < screen.rgb.size(); i += 3)
        white += screen.rgb[i] > 220 && screen.rgb[i + 1] > 220 && screen.rgb[i + 2] > 220 ? 1 : 0;
    return white;
}

class OutsideSecondStart : public ::testing::Test {
protected:
    void SetUp() override {
        m_start = std::chrono::steady_clock::now();
        ASSERT_EQ(m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR), "");
    }
    void TearDown() override {
        std::printf("the second start took %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        if (HasFailure())
            std::printf("the game's folder: %s\nits settings:\n%s\nits output:\n%s\n", m_game.Folder().c_str(),
                        m_player.Settings().c_str(), m_game.Log().c_str());
        else
            m_game.RemoveFolder();
    }

    // The title once its menu has come and held still.
    Screen Title(const char* name) {
        Screen screen;
        EXPECT_TRUE(m_game.WaitUntil(
            [&] {
                if (m_player.Top() != "mainmenu8x6_p")
                    return false;
                screen = m_player.SettledScreen();
                return WhitePixels(screen) > 0;
            },
            60.0));
        // The menu fades in: read it once it no longer changes, the
        // pointer on New Game (the control under it shows its highlight).
        const auto [x, y] = m_player.Centre("mainmenu8x6_p", "BTN_NEWGAME");
        m_player.PointAt(x, y);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        screen = m_player.SettledScreen();
        outside::SavePng(screen, std::string(QEL_SHOTS_DIR) + "/second_start_" + name + ".png");
        return screen;
    }

    // Every option of Options, Graphics and its Advanced screen changed by
    // its control, then back to the title.
    void ChangeEveryGraphicsOption() {
        // The menu key, Escape, backs out of a screen.
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mainmenu8x6_p", "BTN_OPTIONS"));
        ASSERT_TRUE(m_game.WaitForTop("optionsmain_p", 10.0)) << m_player.Dump();
        ASSERT_TRUE(m_game.X().Key("Escape"));
        ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 10.0)) << "Escape on the options\n" << m_player.Dump();
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mainmenu8x6_p", "BTN_OPTIONS"));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optionsmain_p", "BTN_GRAPHICS"));
        for (const char* box : {"CB_SHADOWS", "CB_GRASS", "CB_PSISPEED"})
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optgraphics_p", box));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optgraphics_p", "BTN_ADVANCED"));
        // The arrows shown: each steps its value once.
        for (const char* arrow : {"BTN_ANTIALIASLEFT", "BTN_ANTIALIASRIGHT", "BTN_TEXQUALLEFT", "BTN_TEXQUALRIGHT",
                                  "BTN_ANISOTROPYLEFT", "BTN_ANISOTROPYRIGHT"}) {
            if (m_player.State().FindControl("optgraphicadv_p", arrow) != nullptr) {
                ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optgraphicadv_p", arrow));
            }
        }
        for (const char* box : {"CB_FRAMEBUFF", "CB_SOFTSHADOWS", "CB_VSYNC"})
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optgraphicadv_p", box));
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optgraphicadv_p", "BTN_BACK"));
        if (m_game.WaitForTop("confirm_p", 2.0)) {
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("confirm_p", "BTN_OK"));
        }
        // A new sampling mode puts the window up anew; the player goes on
        // with the mouse in it: Back on the graphics screen (whose own
        // changes put the window up once more as it closes), then the menu
        // key, Escape, on the options.
        ASSERT_TRUE(m_game.WaitForTop("optgraphics_p", 30.0)) << m_player.Dump();
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("optgraphics_p", "BTN_BACK"));
        ASSERT_TRUE(m_game.WaitForTop("optionsmain_p", 30.0)) << "Back on the graphics\n" << m_player.Dump();
        ASSERT_TRUE(m_game.X().Key("Escape"));
        ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 30.0)) << "Escape on the options\n" << m_player.Dump();
    }

    // The window's close, as a window manager sends it; the question it
    // asks on the title is answered by its OK.
    void CloseTheWindow() {
        ASSERT_TRUE(m_game.X().Close());
        if (m_game.WaitForTop("confirm_p", 5.0)) {
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("confirm_p", "BTN_OK"));
        }
        EXPECT_TRUE(m_game.WaitUntil([] { return false; }, 60.0) || !m_game.Running()) << "the game still runs";
        EXPECT_EQ(m_game.ExitCode(), 0) << m_game.Log();
    }

    void ExitByTheTitle() {
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mainmenu8x6_p", "BTN_EXIT"));
        if (m_game.WaitForTop("confirm_p", 3.0)) {
            ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("confirm_p", "BTN_OK"));
        }
        EXPECT_TRUE(m_game.WaitUntil([] { return false; }, 60.0) || !m_game.Running()) << "the game still runs";
        EXPECT_EQ(m_game.ExitCode(), 0) << m_game.Log();
    }

    OutsideGame m_game;
    OutsideMoves m_player{m_game};
    std::chrono::steady_clock::time_point m_start;
};

TEST_F(OutsideSecondStart, TheTitleLooksAsTheFirstStartsAfterEveryGraphicsChange) {
    ASSERT_NO_FATAL_FAILURE(m_player.ReachTheTitle());
    const Screen first = Title("first");
    ASSERT_GT(first.width, 0);
    ASSERT_NO_FATAL_FAILURE(ChangeEveryGraphicsOption());
    ASSERT_NO_FATAL_FAILURE(CloseTheWindow());
    const std::string after = m_player.Settings();
    std::printf("the settings the first run left:\n%s\n", after.c_str());
    // The changes kept (each option's default stands beside it).
    for (const char* line : {"Anisotropy=4", "Anti Aliasing=4", "Grass=0", "PsiSpeed=0", "V-Sync=0", "Frame Buffer=0"})
        EXPECT_NE(after.find(line), std::string::npos) << line;

    ASSERT_EQ(m_game.StartAgain(), "");
    ASSERT_NO_FATAL_FAILURE(m_player.ReachTheTitle());
    const Screen second = Title("second");
    ASSERT_EQ(second.width, first.width);
    ASSERT_EQ(second.height, first.height);
    const int whiteFirst = WhitePixels(first), whiteSecond = WhitePixels(second);
    const int different = outside::DifferentPixels(first, second, outside::Box{0, 0, first.width, first.height}, 8);
    std::printf("the title's near-white pixels: %d first, %d second; %d pixels differ\n", whiteFirst, whiteSecond,
                different);
    EXPECT_GT(whiteFirst, 100);
    EXPECT_NEAR(whiteSecond, whiteFirst, whiteFirst / 50 + 2);
    // A pulsing highlight or a caret may differ; smeared texts differ in
    // thousands of pixels.
    EXPECT_LT(different, first.width * first.height / 500) << "the title differs on the second start";
    ASSERT_NO_FATAL_FAILURE(ExitByTheTitle());
}

}  // namespace
