// The texts of the screens a player opens first, as the X server shows
// them while the pointer rests on a control: the game as scripts/play
// starts it (OutsideGame), the pointer moved by XTest, the window read back
// again and again over a whole pulse of the highlight. A highlighted text
// throbs, yet at every moment it reads at 4.5:1 (WCAG AA) against the
// highlight under it: the title menu's buttons and the quick-or-custom
// choice's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LayoutCheck.h"
#include "OutsideGame.h"

namespace {

using outside::Box;
using outside::Control;
using outside::GuiState;
using outside::OutsideGame;
using outside::Screen;

// The shared pulse takes 0.75 s each way: 2.4 s of reads see its low end
// (a read of the window takes up to a fifth of a second).
constexpr double kPulseWatchSeconds = 2.4;

const uint8_t* At(const Screen& screen, int x, int y) {
    return &screen.rgb[(static_cast<size_t>(y) * screen.width + x) * 3];
}

// The text's contrast on the screen: its ink (the pixel of its box that
// stands out most) against the commonest colour of its control's box (the
// highlight under it); 0 when the box lies off the screen or shows no ink.
double TextContrast(const Screen& screen, const Control& control) {
    int ground[3];
    if (!outside::BackgroundOf(screen, control.box, ground))
        return 0.0;
    const Box& text = control.looks.present ? control.looks.box : control.box;
    const int left = std::max(0, text.left), top = std::max(0, text.top);
    const int right = std::min(screen.width, text.left + text.width);
    const int bottom = std::min(screen.height, text.top + text.height);
    double best = 0.0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = At(screen, x, y);
            const int ink[3] = {p[0], p[1], p[2]};
            best = std::max(best, outside::ContrastRatio(ink, ground));
        }
    return best;
}

class OutsideTexts : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR);
        ASSERT_EQ(why, "");
    }
    void TearDown() override {
        if (HasFailure())
            std::printf("the game's folder: %s\nits output:\n%s\n", m_game.Folder().c_str(), m_game.Log().c_str());
        else
            m_game.RemoveFolder();
    }

    const GuiState& State() { return m_game.State(); }
    std::string Top() { return m_game.State().TopLayout(); }
    std::string Dump() {
        std::ifstream in(m_game.Folder() + "/gui.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The pointer on the control's centre until the GUI sees it there (the
    // game may drop a motion while it is busy: it is moved again, from a
    // step aside, each second), then the control highlighted.
    void PointAt(const std::string& layout, const std::string& tag) {
        ASSERT_TRUE(m_game.WaitForTop(layout, 60.0)) << "on top: " << Top() << ", not " << layout << "\n" << Dump();
        const Control* control = State().FindControl(layout, tag);
        ASSERT_NE(control, nullptr) << layout << " " << tag << "\n" << Dump();
        const int x = control->box.left + control->box.width / 2, y = control->box.top + control->box.height / 2;
        bool seen = false;
        for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
            m_game.X().MoveTo(x - 3, y - 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_game.X().MoveTo(x, y);
            seen = m_game.WaitUntil([&] { return State().mouseX == x && State().mouseY == y; }, 1.0);
        }
        ASSERT_TRUE(seen) << "the GUI does not see the pointer at " << x << "," << y << "\n" << Dump();
        ASSERT_TRUE(m_game.WaitUntil(
            [&] {
                const Control* now = State().FindControl(layout, tag);
                return now != nullptr && now->active;
            },
            5.0))
            << layout << " " << tag << " is not highlighted under the pointer\n"
            << Dump();
    }

    void Click(const std::string& layout, const std::string& tag) {
        ASSERT_NO_FATAL_FAILURE(PointAt(layout, tag));
        const Control* control = State().FindControl(layout, tag);
        ASSERT_NE(control, nullptr);
        m_game.X().Click(control->box.left + control->box.width / 2, control->box.top + control->box.height / 2);
    }

    // The pointer on the control's centre until the GUI sees it there.
    void PointerOn(const std::string& layout, const std::string& tag) {
        const Control* control = State().FindControl(layout, tag);
        ASSERT_NE(control, nullptr) << layout << " " << tag << "\n" << Dump();
        const int x = control->box.left + control->box.width / 2, y = control->box.top + control->box.height / 2;
        bool seen = false;
        for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
            m_game.X().MoveTo(x - 3, y - 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_game.X().MoveTo(x, y);
            seen = m_game.WaitUntil([&] { return State().mouseX == x && State().mouseY == y; }, 1.0);
        }
        ASSERT_TRUE(seen) << "the GUI does not see the pointer at " << x << "," << y << "\n" << Dump();
    }

    // The text of the first row of the screen's list, "" without one.
    std::string FirstRow(const std::string& layout, const std::string& list) {
        const Control* box = State().FindControl(layout, list);
        return box != nullptr && !box->rows.empty() ? box->rows.front().text : std::string();
    }

    // The help of each control shows in the screen's description box while
    // the pointer rests on the control.
    struct Help {
        const char* tag;
        const char* words;
    };
    void HelpFollowsThePointer(const std::string& layout, const std::vector<Help>& helps) {
        ASSERT_TRUE(m_game.WaitForTop(layout, 20.0)) << "on top: " << Top() << ", not " << layout << "\n" << Dump();
        for (const Help& help : helps) {
            ASSERT_NO_FATAL_FAILURE(PointerOn(layout, help.tag));
            EXPECT_TRUE(m_game.WaitUntil([&] { return FirstRow(layout, "LB_DESC") == help.words; }, 5.0))
                << layout << ": the pointer on " << help.tag << ", the help says '" << FirstRow(layout, "LB_DESC")
                << "', not '" << help.words << "'";
        }
    }

    // The lowest contrast the highlighted control's text shows over a
    // whole pulse, the pointer resting on it.
    double LowestWhileHighlighted(const std::string& layout, const std::string& tag) {
        PointAt(layout, tag);
        if (HasFatalFailure())
            return 0.0;
        const Control* shown = State().FindControl(layout, tag);
        EXPECT_TRUE(shown != nullptr && !shown->text.empty()) << layout << " " << tag << " shows no text";
        double lowest = 99.0;
        int reads = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPulseWatchSeconds);
        while (std::chrono::steady_clock::now() < end) {
            Screen screen;
            const Control* control = State().FindControl(layout, tag);
            if (control != nullptr && control->active && m_game.Read(screen) && screen.width > 0) {
                lowest = std::min(lowest, TextContrast(screen, *control));
                ++reads;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        EXPECT_GE(reads, 6) << layout << " " << tag;
        std::printf("%s %s highlighted: lowest contrast %.2f in %d reads\n", layout.c_str(), tag.c_str(), lowest,
                    reads);
        return lowest;
    }

    OutsideGame m_game;
};

TEST_F(OutsideTexts, HighlightedTextsReadThroughTheirPulse) {
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 120.0)) << Top() << "\n" << m_game.Log();
    ASSERT_TRUE(m_game.X().Focus());
    // The menu fades in over its first seconds: its buttons take the
    // pointer once it shows.
    ASSERT_TRUE(m_game.WaitUntil(
        [&] {
            Screen screen;
            if (!m_game.Read(screen) || screen.width <= 0)
                return false;
            size_t lit = 0;
            for (size_t i = 0; i + 2 < screen.rgb.size(); i += 3)
                lit += screen.rgb[i] + screen.rgb[i + 1] + screen.rgb[i + 2] > 24 ? 1 : 0;
            return lit * 5 > screen.rgb.size() / 3;
        },
        30.0));
    // The title menu's buttons: the one the menu starts on and one the
    // pointer comes to.
    for (const char* tag : {"BTN_LOADGAME", "BTN_NEWGAME"})
        EXPECT_GE(LowestWhileHighlighted("mainmenu8x6_p", tag), 4.5) << tag;
    ASSERT_NO_FATAL_FAILURE(Click("mainmenu8x6_p", "BTN_NEWGAME"));
    // A class: the pointer on its figure, then its click.
    ASSERT_NO_FATAL_FAILURE(Click("classsel_p", "BTN_SEL4"));
    for (const char* tag : {"QUICK_CHAR_BTN", "CUST_CHAR_BTN"})
        EXPECT_GE(LowestWhileHighlighted("qorcpnl_p", tag), 4.5) << tag;
}

// What the first screens say of their controls, as the pointer and the
// clicks find them: the graphics and the advanced sound options show the
// help of the control under the pointer (their check boxes and selectors
// take no focus of their own); the environment selector names what it
// sets; the portrait screen's bars frame the screen along its edges.
TEST_F(OutsideTexts, ScreensSayWhatThePointerIsOn) {
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 120.0)) << Top() << "\n" << m_game.Log();
    ASSERT_TRUE(m_game.X().Focus());
    ASSERT_NO_FATAL_FAILURE(Click("mainmenu8x6_p", "BTN_OPTIONS"));
    ASSERT_NO_FATAL_FAILURE(Click("optionsmain_p", "BTN_GRAPHICS"));
    ASSERT_TRUE(m_game.WaitForTop("optgraphics_p", 20.0)) << Top() << "\n" << Dump();
    // The display mode's selector shows the mode the window has.
    const Control* mode = State().FindControl("optgraphics_p", "BTN_RESOLUTION");
    ASSERT_NE(mode, nullptr) << Dump();
    EXPECT_EQ(mode->text, std::to_string(State().width) + " x " + std::to_string(State().height))
        << "the display mode's selector shows '" << mode->text << "'";
    const Control* modeLabel = State().FindControl("optgraphics_p", "LBL_RESOLUTION");
    EXPECT_TRUE(modeLabel != nullptr && modeLabel->visible && modeLabel->text == "Display mode") << Dump();
    ASSERT_NO_FATAL_FAILURE(HelpFollowsThePointer("optgraphics_p", {{"CB_SHADOWS", "Draw shadows."},
                                                                    {"SLI_GAMMA", "Brightness of the picture."},
                                                                    {"CB_GRASS", "Draw grass."},
                                                                    {"BTN_RESOLUTION", "Screen resolution."},
                                                                    {"SLI_GAMMA", "Brightness of the picture."},
                                                                    {"CB_SHADOWS", "Draw shadows."}}));
    ASSERT_TRUE(m_game.X().Key("Escape"));
    ASSERT_NO_FATAL_FAILURE(Click("optionsmain_p", "BTN_SOUND"));
    ASSERT_NO_FATAL_FAILURE(Click("optsound_p", "BTN_ADVANCED"));
    ASSERT_NO_FATAL_FAILURE(HelpFollowsThePointer("optsoundadv_p", {{"BTN_EAX", "Environment sound effects."},
                                                                    {"CB_FORCESOFTWARE", "Use software sound mixing."},
                                                                    {"BTN_EAX", "Environment sound effects."}}));
    const Control* level = State().FindControl("optsoundadv_p", "BTN_EAX");
    ASSERT_NE(level, nullptr) << Dump();
    EXPECT_NE(level->text.find("Environment"), std::string::npos)
        << "the level selector shows '" << level->text << "', not what it sets";
    ASSERT_TRUE(m_game.X().Key("Escape"));
    ASSERT_TRUE(m_game.WaitForTop("optsound_p", 10.0)) << Dump();
    ASSERT_TRUE(m_game.X().Key("Escape"));
    ASSERT_TRUE(m_game.WaitForTop("optionsmain_p", 10.0)) << Dump();
    ASSERT_TRUE(m_game.X().Key("Escape"));

    ASSERT_NO_FATAL_FAILURE(Click("mainmenu8x6_p", "BTN_NEWGAME"));
    ASSERT_NO_FATAL_FAILURE(Click("classsel_p", "BTN_SEL4"));
    ASSERT_NO_FATAL_FAILURE(Click("qorcpnl_p", "QUICK_CHAR_BTN"));
    ASSERT_NO_FATAL_FAILURE(Click("quickpnl_p", "BTN_STEPNAME1"));
    ASSERT_TRUE(m_game.WaitForTop("portcust_p", 20.0)) << Top() << "\n" << Dump();
    const outside::Panel* portrait = State().Find("portcust_p");
    ASSERT_NE(portrait, nullptr) << Dump();
    int bars = 0;
    for (const Control& control : portrait->controls) {
        if (control.tag.compare(0, 7, "LBL_BAR") != 0 || !control.visible)
            continue;
        ++bars;
        const Box& b = control.box;
        const Box& p = portrait->box;
        const int edge = std::min({b.left - p.left, b.top - p.top, p.left + p.width - (b.left + b.width),
                                   p.top + p.height - (b.top + b.height)});
        EXPECT_LE(edge, 12) << control.tag << " at " << b.left << "," << b.top << " " << b.width << "x" << b.height
                            << " lies across the screen, not along its edge";
    }
    EXPECT_GT(bars, 0) << "the portrait screen shows no bars\n" << Dump();
}

}  // namespace
