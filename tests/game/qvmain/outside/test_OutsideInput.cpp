// Keys and the pointer as a player uses them (scripts/play, input through
// the X server), in two games: the name screen says how long a name may
// be, takes no more, and shows an accented letter typed into it; then
// Escape leaves the Movies screen and a confirmation dialog, the pointer at
// rest on a HUD button shows its tool tip, in play Alt+Return leaves the target alone
// while Return acts on it; the pointer outside the window turns the camera
// no more than a pointer at rest does, in play and paused; and the keys
// still work right after Return on a door and once the player is there, a
// key pressed again at once included.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ContactSheet.h"
#include "OutsideMoves.h"

namespace {

using outside::OutsideGame;
using outside::OutsideMoves;
using outside::SceneObject;
using outside::Screen;

class OutsideInput : public ::testing::Test {
protected:
    void SetUp() override { m_start = std::chrono::steady_clock::now(); }
    void TearDown() override {
        std::printf("the input check took %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        if (HasFailure())
            std::printf("the game's folder: %s\nits output:\n%s\n", m_game.Folder().c_str(), m_game.Log().c_str());
        else
            m_game.RemoveFolder();
    }

    // The bright (text) pixels of the control's box.
    int Ink(const std::string& layout, const std::string& tag) {
        const outside::Control* control = m_player.State().FindControl(layout, tag);
        if (control == nullptr)
            return -1;
        const outside::Box b = control->box;
        const Screen screen = m_player.SettledScreen();
        if (screen.width == 0)
            return -1;
        int ink = 0;
        for (int y = std::max(0, b.top); y < std::min(screen.height, b.top + b.height); ++y)
            for (int x = std::max(0, b.left); x < std::min(screen.width, b.left + b.width); ++x) {
                const uint8_t* p = outside::PixelAt(screen, x, y);
                ink += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
        return ink;
    }

    std::string NameText() {
        const outside::Control* box = m_player.State().FindControl("name_p", "NAME_BOX_EDIT");
        std::string text = box != nullptr ? box->text : std::string();
        if (!text.empty() && text.back() == '_')
            text.pop_back();  // the caret
        return text;
    }

    // The name screen: the offered name rubbed out; more letters typed
    // than a name takes, and the screen saying how many it takes; then,
    // rubbed out again, letters typed one by one (X key symbol names),
    // each drawn, accented ones among them (on key codes of their own).
    void Clear() {
        for (int i = 0; i < 24; ++i)
            ASSERT_TRUE(m_game.X().Key("BackSpace"));
        ASSERT_TRUE(m_game.WaitUntil([&] { return NameText().empty(); }, 5.0)) << m_player.Dump();
    }
    void TypeNames() {
        ASSERT_NO_FATAL_FAILURE(Clear());
        const std::string says = m_player.Texts("name_p");
        EXPECT_NE(says.find("18"), std::string::npos) << "the name screen does not say a name's length\n" << says;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(m_game.X().Key("a"));
        m_game.WaitUntil([&] { return NameText().size() >= 18; }, 5.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(NameText(), std::string(18, 'a'));
        ASSERT_NO_FATAL_FAILURE(Clear());
        struct Letter {
            const char* keysym;
            const char* code;  // in the game's code page
        };
        // A letter the code page lacks (a CJK one) is left out, not kept as
        // a '?': the name holds what the screen says it takes.
        const Letter letters[] = {{"z", "z"},         {"o", "o"},         {"ediaeresis", "\xEB"},
                                  {"Ntilde", "\xD1"}, {"uacute", "\xFA"}, {"U540D", ""},
                                  {"a", "a"}};
        std::string typed;
        for (const Letter& letter : letters) {
            const int before = Ink("name_p", "NAME_BOX_EDIT");
            ASSERT_TRUE(m_game.X().Key(letter.keysym)) << letter.keysym;
            typed += letter.code;
            EXPECT_TRUE(m_game.WaitUntil([&] { return NameText() == typed; }, 5.0))
                << letter.keysym << ": '" << NameText() << "'";
            const int after = Ink("name_p", "NAME_BOX_EDIT");
            if (letter.code[0] != '\0') {
                EXPECT_GT(after, before + 10) << letter.keysym << " is not drawn";
            }
        }
    }

    // A point of a listed object other than the player's, on the window.
    std::pair<int, int> Landmark(std::string* tag) {
        for (const SceneObject& object : m_player.State().objects)
            if (object.on && object.tag != "player") {
                *tag = object.tag;
                return {object.x, object.y};
            }
        return {-1, -1};
    }
    std::pair<int, int> PointOf(const std::string& tag) {
        const SceneObject* object = m_player.State().FindObject(tag);
        return object != nullptr ? std::make_pair(object->x, object->y) : std::make_pair(-1, -1);
    }
    static bool Near(std::pair<int, int> a, std::pair<int, int> b) {
        return std::abs(a.first - b.first) <= 3 && std::abs(a.second - b.second) <= 3;
    }

    // The pointer left outside the window for two seconds: the view holds
    // still (a landmark's point stays put).
    void PointerOutside(const char* when) {
        m_game.X().MoveTo(m_game.X().Width() / 2, m_game.X().Height() / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m_game.X().MoveTo(m_game.X().Width() + 200, m_game.X().Height() / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string tag;
        const std::pair<int, int> before = Landmark(&tag);
        ASSERT_GE(before.first, 0) << m_player.Dump();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::pair<int, int> after = PointOf(tag);
        EXPECT_TRUE(Near(before, after)) << when << ": " << tag << " moved from " << before.first << ","
                                         << before.second << " to " << after.first << "," << after.second;
        m_game.X().MoveTo(m_game.X().Width() / 2, m_game.X().Height() / 2);
    }

    std::string TargetTag() {
        for (const SceneObject& object : m_player.State().objects)
            if (object.target)
                return object.tag;
        return "";
    }
    void TargetWithTab(const std::string& tag) {
        const std::string next = m_player.KeyOfAction("205");
        for (int i = 0; i < 20 && TargetTag() != tag; ++i) {
            ASSERT_TRUE(m_game.X().Key(next.c_str()));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        ASSERT_EQ(TargetTag(), tag) << m_player.Dump();
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the camera swings
    }

    // The pixels of the tool tip's fill (the demo's interface fill, through
    // the frame's gamma) in the strip below the point where the tool tip
    // shows, across the window's width up to the point.
    int TipFill(const Screen& screen, int x, int y) {
        const double gamma = m_player.State().gamma;
        int fill[3];
        for (int c = 0; c < 3; ++c)
            fill[c] = static_cast<int>(std::lround(255.0 * std::pow(kTipFill[c] / 255.0, gamma)));
        int count = 0;
        for (int py = std::max(0, y + 10); py < std::min(screen.height, y + 60); ++py)
            for (int px = std::max(0, x - 320); px < std::min(screen.width, x + 320); ++px) {
                const uint8_t* p = outside::PixelAt(screen, px, py);
                count += std::abs(p[0] - fill[0]) <= 6 && std::abs(p[1] - fill[1]) <= 6 &&
                                 std::abs(p[2] - fill[2]) <= 6
                             ? 1
                             : 0;
            }
        return count;
    }
    // The pointer at rest on the HUD's control brings its tool tip within a
    // few seconds (the delay is one): a box of the tip's fill beside the
    // pointer, which the strip did not show before.
    void ToolTipShows(const std::string& tag) {
        const auto [x, y] = m_player.Centre("mipc28x6_p", tag);
        ASSERT_GE(x, 0) << tag << "\n" << m_player.Dump();
        Screen before;
        ASSERT_TRUE(m_game.Read(before));
        const int without = TipFill(before, x, y);
        ASSERT_NO_FATAL_FAILURE(m_player.PointAt(x, y));
        int most = 0;
        for (int read = 0; read < 12 && most - without < kTipPixels; ++read) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Screen screen;
            if (m_game.Read(screen))
                most = std::max(most, TipFill(screen, x, y));
        }
        EXPECT_GE(most - without, kTipPixels) << "no tool tip beside the pointer on " << tag;
        m_game.X().MoveTo(m_game.X().Width() / 2, m_game.X().Height() / 2);
    }
    static constexpr int kTipFill[3] = {8, 30, 24};
    static constexpr int kTipPixels = 600;

    OutsideGame m_game;
    OutsideMoves m_player{m_game};
    std::chrono::steady_clock::time_point m_start;
};

TEST_F(OutsideInput, TheNameScreenShowsTheLettersTypedAndSaysHowManyItTakes) {
    m_game.SetExtraKeys({"ediaeresis", "Ntilde", "uacute", "U540D"});
    ASSERT_EQ(m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR), "");
    ASSERT_NO_FATAL_FAILURE(m_player.ReachTheTitle());
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mainmenu8x6_p", "BTN_NEWGAME"));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("classsel_p", "BTN_SEL4"));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("qorcpnl_p", "QUICK_CHAR_BTN"));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("quickpnl_p", "BTN_STEPNAME1"));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("portcust_p", "BTN_ACCEPT"));
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("quickpnl_p", "BTN_STEPNAME2"));
    ASSERT_TRUE(m_game.WaitForTop("name_p", 20.0)) << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(TypeNames());
}

TEST_F(OutsideInput, KeysAndThePointerDoWhatThePlayerMeans) {
    ASSERT_EQ(m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR), "");
    ASSERT_NO_FATAL_FAILURE(m_player.ReachTheTitle());
    // Escape leaves the Movies screen.
    ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("mainmenu8x6_p", "BTN_MOVIES"));
    ASSERT_TRUE(m_game.WaitForTop("titlemovie_p", 20.0)) << m_player.Dump();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(m_game.X().Key("Escape"));
    EXPECT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 10.0)) << "Escape on the Movies screen\n" << m_player.Dump();
    if (m_player.Top() != "mainmenu8x6_p") {
        ASSERT_NO_FATAL_FAILURE(m_player.ClickOn("titlemovie_p", "BTN_BACK"));
    }

    ASSERT_NO_FATAL_FAILURE(m_player.QuickNewGame("BTN_SEL4"));

    // The HUD's swap-weapons button, a picture without a caption, says what
    // it does in its tool tip when the pointer rests on it.
    ASSERT_NO_FATAL_FAILURE(ToolTipShows("BTN_SWAPWEAPONS"));

    // The pointer outside the window: in play, and paused.
    ASSERT_NO_FATAL_FAILURE(PointerOutside("in play"));
    const std::string pause = m_player.KeyOfAction("224");
    ASSERT_TRUE(m_game.X().Key(pause.c_str()));
    ASSERT_TRUE(m_game.WaitForTop("pause_p", 10.0)) << m_player.Dump();
    ASSERT_NO_FATAL_FAILURE(PointerOutside("paused"));
    ASSERT_TRUE(m_game.PressUntilGone(pause, "pause_p", 10.0)) << m_player.Dump();

    // Return on the door, then at once the inventory's key: it opens.
    ASSERT_NO_FATAL_FAILURE(TargetWithTab("door01"));
    ASSERT_TRUE(m_game.X().Key("Return"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(m_game.X().Key("i"));
    m_player.DismissHelp();
    EXPECT_TRUE(m_game.WaitForTop("inventory_p", 10.0)) << "keys after Return on the door\n" << m_player.Dump();
    ASSERT_TRUE(m_game.X().Key("i"));
    ASSERT_TRUE(m_game.WaitForTop("mipc28x6_p", 10.0)) << m_player.Dump();
    // Once the player has walked up to the door, the same twice more, the
    // inventory's key pressed again as soon as the inventory shows (within
    // one frame of the release when the frames are slow).
    std::this_thread::sleep_for(std::chrono::seconds(8));
    outside::SavePng(m_player.SettledScreen(), std::string(QEL_SHOTS_DIR) + "/input_at_the_door.png");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(m_game.X().Key("i"));
        ASSERT_TRUE(m_game.WaitForTop("inventory_p", 10.0)) << "keys at the door, " << round << "\n"
                                                            << m_player.Dump();
        ASSERT_TRUE(m_game.X().Key("i"));
        ASSERT_TRUE(m_game.WaitForTop("mipc28x6_p", 10.0)) << "the key again at the door, " << round << "\n"
                                                           << m_player.Dump();
    }

    // Alt+Return on the raider queues nothing (the HUD's action queue stays
    // empty); Return alone queues the attack.
    ASSERT_NO_FATAL_FAILURE(TargetWithTab("demo_raider"));
    const auto queued = [&] { return m_player.State().FindControl("mipc28x6_p", "LBL_QUEUE0") != nullptr; };
    ASSERT_TRUE(m_game.WaitUntil([&] { return !queued(); }, 10.0)) << m_player.Dump();
    ASSERT_TRUE(m_game.X().KeyState("Alt_L", true));
    ASSERT_TRUE(m_game.X().Key("Return"));
    ASSERT_TRUE(m_game.X().KeyState("Alt_L", false));
    EXPECT_FALSE(m_game.WaitUntil(queued, 3.0)) << "Alt+Return acted on the target\n" << m_player.Dump();
    ASSERT_TRUE(m_game.X().Key("Return"));
    EXPECT_TRUE(m_game.WaitUntil(queued, 5.0)) << "Return did not act on the target\n" << m_player.Dump();

    // Escape on a confirmation dialog closes it and leaves the screen under
    // it.
    ASSERT_NO_FATAL_FAILURE(m_player.ClickToOpen("mipc28x6_p", "BTN_OPT", "optionsingame_p"));
    m_player.DismissHelp();
    ASSERT_NO_FATAL_FAILURE(m_player.ClickToOpen("optionsingame_p", "BTN_QUIT", "confirm_p"));
    ASSERT_TRUE(m_game.WaitForTop("confirm_p", 10.0)) << m_player.Dump();
    ASSERT_TRUE(m_game.X().Key("Escape"));
    EXPECT_TRUE(m_game.WaitForTop("optionsingame_p", 10.0)) << "Escape on the confirmation\n" << m_player.Dump();
    EXPECT_TRUE(m_game.Running());
}

}  // namespace
