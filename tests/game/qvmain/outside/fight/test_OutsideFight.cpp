// A fight both ways in the game as a player starts it, driven and read only
// from outside (XTest keys and clicks, the game's GUI state file): a new
// character by the quick path into the demo area, the beacon used by the
// keys (the target key steps to it, the use key uses it), then the
// player's three attacks on the raider, queued by the use key while the
// game is paused, run to their end once it goes on (the raider falls),
// and the raider strikes back (his blows in the messages screen's combat
// log, as the player reads them there; a blow may miss, so the vitality
// bar need not fall).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OutsideGame.h"

namespace {

using outside::Control;
using outside::OutsideGame;

// The key map's pause, action on the target and step to the next target.
constexpr int kPauseAction = 224;
constexpr int kUseTargetAction = 239;
constexpr int kNextTargetAction = 205;
// The key map's quick save and quick load.
constexpr int kQuickSaveAction = 218;
constexpr int kQuickLoadAction = 263;

class OutsideFight : public ::testing::Test {
protected:
    void SetUp() override {
        m_start = std::chrono::steady_clock::now();
        ASSERT_EQ(m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR), "");
    }
    void TearDown() override {
        std::printf("the fight's road took %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        if (HasFailure())
            std::printf("the game's folder: %s\nits output:\n%s\n", m_game.Folder().c_str(), m_game.Log().c_str());
        else
            m_game.RemoveFolder();
    }

    std::string Top() { return m_game.State().TopLayout(); }
    std::string Dump() {
        std::ifstream in(m_game.Folder() + "/gui.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Settings() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_game.Folder() + "/user/data"))
            if (entry.path().filename() == "qvmirel2.ini") {
                std::ifstream in(entry.path());
                std::ostringstream text;
                text << in.rdbuf();
                return text.str();
            }
        return std::string();
    }
    // The X key name of the key the settings bind to the action (the keys
    // this road uses: Return, Tab, the letters and the function keys).
    std::string KeyOfAction(int action) {
        std::istringstream text(Settings());
        const std::string start = "Action" + std::to_string(action) + "=";
        std::string line;
        while (std::getline(text, line)) {
            if (line.compare(0, start.size(), start) != 0)
                continue;
            const int index = std::atoi(line.c_str() + start.size()) - 6;
            if (index == 0)
                return "Return";
            if (index == 24)
                return "Tab";
            if (index >= 33 && index <= 44)
                return "F" + std::to_string(index - 32);
            if (index >= 45 && index <= 70)
                return std::string(1, static_cast<char>('a' + index - 45));
            if (index == 81)
                return "space";
        }
        return std::string();
    }
    bool Press(int action) {
        const std::string key = KeyOfAction(action);
        return !key.empty() && m_game.X().Key(key.c_str());
    }

    // The pointer brought to the control of the panel on top until the GUI
    // sees it there, then its click.
    void ClickOn(const std::string& layout, const std::string& tag) {
        ASSERT_TRUE(m_game.WaitForTop(layout)) << "on top: " << Top() << ", not " << layout << "\n" << Dump();
        const Control* control = m_game.State().FindControl(layout, tag);
        ASSERT_NE(control, nullptr) << layout << " " << tag << "\n" << Dump();
        const int x = control->box.left + control->box.width / 2, y = control->box.top + control->box.height / 2;
        bool seen = false;
        for (int attempt = 0; attempt < 30 && !seen; ++attempt) {
            m_game.X().MoveTo(x - 3, y - 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_game.X().MoveTo(x, y);
            seen = m_game.WaitUntil([&] { return m_game.State().mouseX == x && m_game.State().mouseY == y; }, 1.0);
        }
        ASSERT_TRUE(seen) << "the pointer at " << x << "," << y << " for " << layout << " " << tag << "; the GUI has "
                          << m_game.State().mouseX << "," << m_game.State().mouseY << "\n" << Dump();
        // The control lit under the pointer first: a press the button has
        // not yet seen the pointer over may go unanswered.
        m_game.WaitUntil(
            [&] {
                const Control* now = m_game.State().FindControl(layout, tag);
                return now != nullptr && now->active;
            },
            1.0);
        m_game.X().Click(x, y);
        // Each of this road's clicks leaves its panel (or brings the next
        // help window): a click the game let pass is given again.
        for (int again = 0; again < 2 && !m_game.WaitUntil([&] { return Top() != layout; }, 10.0) &&
                            m_game.State().FindControl(layout, tag) != nullptr && layout != "confirm_p";
             ++again) {
            std::printf("the click on %s %s given again\n", layout.c_str(), tag.c_str());
            m_game.X().Click(x, y);
        }
    }
    // The help windows a screen shows the first time, put away.
    void DismissHelp() {
        for (int i = 0; i < 3 && m_game.WaitForTop("confirm_p", 1.5); ++i) {
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    // Whether the quick save's folder holds its archive.
    bool QuickSaved() {
        std::error_code ignored;
        for (auto entry = std::filesystem::recursive_directory_iterator(m_game.Folder() + "/user", ignored);
             entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored))
            if (entry->path().stem() == "SAVEGAME" &&
                entry->path().parent_path().filename().string().find("QUICKSAVE") != std::string::npos)
                return true;
        return false;
    }
    // The lines the messages screen's lists show (opened from the
    // journal by their buttons, closed again by Escape).
    std::vector<std::string> Messages() {
        std::vector<std::string> lines;
        EXPECT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_JOU"));
        DismissHelp();
        EXPECT_TRUE(m_game.WaitForTop("journal_p", 20.0)) << Dump();
        EXPECT_NO_FATAL_FAILURE(ClickOn("journal_p", "BTN_MESSAGES"));
        DismissHelp();
        EXPECT_TRUE(m_game.WaitForTop("messages_p", 20.0)) << Dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (const outside::Panel* panel = m_game.State().Find("messages_p"))
            for (const outside::Control& list : panel->controls)
                if (list.isList)
                    for (const outside::Control& row : list.rows)
                        if (!row.text.empty())
                            lines.push_back(row.text);
        for (int i = 0; i < 3 && Top() != "mipc28x6_p"; ++i) {
            EXPECT_TRUE(m_game.X().Key("Escape"));
            m_game.WaitUntil([&] { return Top() != "messages_p" && Top() != "journal_p"; }, 3.0);
        }
        return lines;
    }
    // Play goes on past a pause a sighted foe brought and the summaries
    // the game shows.
    void GoOn() {
        for (int i = 0; i < 4; ++i) {
            if (Top() == "statussummary_p") {
                ASSERT_NO_FATAL_FAILURE(ClickOn("statussummary_p", "BTN_OK"));
            } else if (Top() == "confirm_p") {
                ASSERT_NO_FATAL_FAILURE(DismissHelp());
            } else if (Top() == "pause_p") {
                ASSERT_TRUE(Press(kPauseAction));
            } else {
                return;
            }
            m_game.WaitUntil([&] { return false; }, 0.5);
        }
    }
    // The player's vitality as the HUD's bar shows it; -1 without it.
    int Vitality() {
        static const std::regex bar("PB_VIT1 [^\\n]* bar (-?[0-9]+)/([0-9]+)");
        const std::string dump = Dump();
        std::smatch found;
        return std::regex_search(dump, found, bar) ? std::atoi(found[1].str().c_str()) : -1;
    }
    bool Target(const std::string& tag) {
        for (int press = 0; press < 24; ++press) {
            const outside::SceneObject* object = m_game.State().FindObject(tag);
            if (object != nullptr && object->target)
                return true;
            GoOn();
            Press(kNextTargetAction);
            m_game.WaitUntil(
                [&] {
                    const outside::SceneObject* now = m_game.State().FindObject(tag);
                    return now != nullptr && now->target;
                },
                0.5);
        }
        const outside::SceneObject* object = m_game.State().FindObject(tag);
        return object != nullptr && object->target;
    }

    OutsideGame m_game;
    std::chrono::steady_clock::time_point m_start;
};

TEST_F(OutsideFight, ThePlayersQueuedAttacksRunToTheirEndAndTheRaiderStrikesBack) {
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 150.0)) << Top() << "\n" << m_game.Log();
    // The title shown (a fifth of the window lit), read from the X server
    // (which finds the game's window), then the window focused.
    auto lit = [&] {
        outside::Screen screen;
        if (!m_game.Read(screen) || screen.rgb.empty())
            return false;
        size_t on = 0;
        for (size_t i = 0; i + 2 < screen.rgb.size(); i += 3)
            on += screen.rgb[i] + screen.rgb[i + 1] + screen.rgb[i + 2] > 24 ? 1 : 0;
        return on * 5 > screen.rgb.size() / 3;
    };
    ASSERT_TRUE(m_game.WaitUntil(lit, 60.0)) << "the title shows";
    ASSERT_TRUE(m_game.X().Focus());
    for (const auto& [layout, tag] : std::initializer_list<std::pair<const char*, const char*>>{
             {"mainmenu8x6_p", "BTN_NEWGAME"}, {"classsel_p", "BTN_SEL4"}, {"qorcpnl_p", "QUICK_CHAR_BTN"},
             {"quickpnl_p", "BTN_STEPNAME1"}, {"portcust_p", "BTN_ACCEPT"}, {"quickpnl_p", "BTN_STEPNAME2"},
             {"name_p", "END_BTN"}, {"quickpnl_p", "BTN_STEPNAME3"}})
        ASSERT_NO_FATAL_FAILURE(ClickOn(layout, tag));
    ASSERT_TRUE(m_game.WaitUntil(
        [&] { return m_game.State().Shown("mipc28x6_p") && !m_game.State().Shown("loadscreen_p"); }, 240.0))
        << Dump();
    m_game.WaitUntil([&] { return Top() != "mipc28x6_p"; }, 5.0);
    ASSERT_NO_FATAL_FAILURE(GoOn());
    const int full = Vitality();
    ASSERT_GT(full, 0) << Dump();

    // The beacon by the keys, as a player uses it: the target key steps to
    // it, the use key uses it (its script has the player use a talent of
    // theirs on themselves).
    ASSERT_TRUE(Target("beacon01")) << Dump();
    ASSERT_TRUE(Press(kUseTargetAction));
    m_game.WaitUntil([&] {
        GoOn();
        return false;
    }, 8.0);
    // The veil, when the beacon drew it out, hides the player for 30 s, and
    // the raider does not strike at one he cannot see: the fight waits for
    // it to wear off.
    bool veiled = false;
    for (const std::string& line : Messages())
        veiled = veiled || line.find(" uses Veil") != std::string::npos;
    if (veiled) {
        std::printf("the beacon drew out the veil: the fight waits for it to wear off\n");
        m_game.WaitUntil([&] {
            GoOn();
            return false;
        }, 32.0);
    }

    // Three attacks on the raider queued in the pause, fought out unpaused:
    // they run to their end (the raider falls: the kill's level-up mark
    // shows), and the raider strikes back (his blows in the combat log). A
    // first blow of the player's may kill him before his turn comes (a
    // critical hit): the game quick-saved before the fight is loaded again
    // by its key and the fight fought anew, as a player would, at most three
    // times.
    ASSERT_TRUE(Target("demo_raider")) << Dump();
    if (Top() != "pause_p") {
        ASSERT_TRUE(Press(kPauseAction));
    }
    ASSERT_TRUE(m_game.WaitForTop("pause_p", 10.0)) << Dump();
    ASSERT_TRUE(Press(kQuickSaveAction));
    ASSERT_TRUE(m_game.WaitUntil([&] { return QuickSaved(); }, 30.0)) << "the quick save\n" << Dump();
    // The rest of its files written.
    m_game.WaitUntil([&] { return false; }, 2.0);
    int blows = 0;
    std::string log;
    for (int fight = 0; fight < 3 && blows == 0; ++fight) {
        if (fight > 0) {
            std::printf("no blow of the raider's: the quick save loaded again\n");
            ASSERT_TRUE(Press(kQuickLoadAction));
            ASSERT_TRUE(m_game.WaitUntil([&] { return m_game.State().Shown("loadscreen_p"); }, 30.0)) << Dump();
            ASSERT_TRUE(m_game.WaitUntil(
                [&] { return m_game.State().Shown("mipc28x6_p") && !m_game.State().Shown("loadscreen_p"); }, 120.0))
                << Dump();
            m_game.WaitUntil([&] { return Top() != "mipc28x6_p"; }, 3.0);
            ASSERT_NO_FATAL_FAILURE(GoOn());
            ASSERT_TRUE(Target("demo_raider")) << Dump();
            if (Top() != "pause_p") {
                ASSERT_TRUE(Press(kPauseAction));
            }
            ASSERT_TRUE(m_game.WaitForTop("pause_p", 10.0)) << Dump();
        }
        for (int attack = 0; attack < 3; ++attack) {
            ASSERT_TRUE(Press(kUseTargetAction));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_TRUE(m_game.WaitUntil(
            [&] { return m_game.State().FindControl("mipc28x6_p", "LBL_QUEUE1") != nullptr; }, 5.0))
            << "the attacks queued\n" << Dump();
        ASSERT_TRUE(Press(kPauseAction));
        int lowest = full;
        const auto fightStart = std::chrono::steady_clock::now();
        ASSERT_TRUE(m_game.WaitUntil(
            [&] {
                if (Top() == "pause_p")
                    m_game.PressUntilGone(KeyOfAction(kPauseAction), "pause_p", 2.0);
                const int now = Vitality();
                lowest = now >= 0 && now < lowest ? now : lowest;
                return m_game.State().FindControl("mipc28x6_p", "LBL_LEVELUP1") != nullptr;
            },
            90.0))
            << "the raider falls\n" << Dump();
        std::printf("the fight took %.1f s; the player's vitality %d of %d at its lowest\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - fightStart).count(), lowest,
                    full);
        ASSERT_NO_FATAL_FAILURE(GoOn());
        log.clear();
        for (const std::string& line : Messages()) {
            log += line + "\n";
            blows += line.rfind("Raider hits ", 0) == 0 || line.rfind("Raider misses ", 0) == 0 ? 1 : 0;
        }
        std::printf("the raider's blows in the combat log: %d\n", blows);
    }
    EXPECT_GT(blows, 0) << "the raider strikes back; the messages:\n" << log;
}

}  // namespace
