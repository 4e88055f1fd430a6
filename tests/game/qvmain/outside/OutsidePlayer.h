#pragma once
// The fixture of the tests that play the game from outside: the game as
// scripts/play starts it (OutsideGame), its screens visited (kept as PNGs
// and a contact sheet beside the test's build files, checked by the layout
// check), and the moves a player makes on them: the pointer brought to a
// control until the GUI sees it there, clicks, keys, rows of lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ContactSheet.h"
#include "KeyMapSetting.h"
#include "LayoutCheck.h"
#include "OutsideGame.h"

namespace outside {

// Faults the layout check finds today, each named, kept until its fix
// lands or kept as the screen's own design has it (a line of the check's
// report holds the entry: its parts, split at '|', in order).
inline const char* const kKnownFaults[] = {
    // A zero ability modifier shown as a bare "-" (abilities of character
    // generation).
    ": punctuation: '-' has a line '-'",
    // Skill and bonus values in the green of a value against the button's
    // dark fill, and hovered values on the highlight, under 4.5:1.
    "_POINTS_BTN: contrast:",
    "quickpnl_p LBL_NUM1: contrast:",
    "abilities_p LBL_BONUSVAL: contrast:",
    // The equipment screen's slot heading over the item list.
    "equip_p row 0: empty column: nothing under the heading",
    // The feat and power charts draw each line of ranks as its icons
    // alone (the name of the row under the pointer shows beside the
    // chart).
    "ftchrgen_p row |: unnamed:",
    "pwrlvlup_p row |: unnamed:",
    // Buttons in their usable colour against an unusable one's, the two
    // colours of the interface's palette the screens give those states
    // (the inventory's Use, the save screen's Save and Load, the steps of
    // character generation: a step done or to come is not pressed).
    "inventory_p |: states: |' available against BTN_USEITEM 'Use' unavailable",
    "saveload_p BTN_SAVELOAD: states:",
    "quickpnl_p |: states: |' available against BTN_STEPNAME",
    "custpnl_p |: states: |' available against BTN_STEPNAME",
};

// Whether the text holds the entry's parts (split at '|') in order.
inline bool HoldsInOrder(const std::string& text, const std::string& entry) {
    size_t at = 0, from = 0;
    for (;;) {
        const size_t bar = entry.find('|', from);
        const std::string part =
            entry.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        at = text.find(part, at);
        if (at == std::string::npos)
            return false;
        at += part.size();
        if (bar == std::string::npos)
            return true;
        from = bar + 1;
    }
}

inline bool Known(const std::string& fault) {
    for (const char* known : kKnownFaults)
        if (known != nullptr && HoldsInOrder(fault, known))
            return true;
    return false;
}

// A channel of the demo data's colour as the screen shows it, through the
// frame's gamma.
inline int OnScreen(int channel, float gamma) {
    return static_cast<int>(std::lround(255.0 * std::pow(channel / 255.0, static_cast<double>(gamma))));
}

inline bool Near(const uint8_t* p, const int rgb[3], int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - rgb[c]) > tolerance)
            return false;
    return true;
}

inline const uint8_t* At(const Screen& screen, int x, int y) {
    return &screen.rgb[(static_cast<size_t>(y) * screen.width + x) * 3];
}

// Whether the two reads show the same pixels in the box (clipped to the
// window); reads of different sizes differ.
inline bool SameIn(const Screen& a, const Screen& b, const Box& box) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() ||
        a.rgb.size() < static_cast<size_t>(a.width) * a.height * 3)
        return false;
    const int left = std::max(0, box.left), right = std::min(a.width, box.left + box.width);
    const int top = std::max(0, box.top), bottom = std::min(a.height, box.top + box.height);
    for (int y = top; y < bottom && left < right; ++y)
        if (!std::equal(At(a, left, y), At(a, right - 1, y) + 3, At(b, left, y)))
            return false;
    return true;
}

// The share of the screen's pixels that are not black.
inline double NotBlack(const Screen& screen) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < screen.rgb.size(); i += 3)
        lit += screen.rgb[i] + screen.rgb[i + 1] + screen.rgb[i + 2] > 24 ? 1 : 0;
    return screen.rgb.empty() ? 0.0 : static_cast<double>(lit) * 3.0 / static_cast<double>(screen.rgb.size());
}


class OutsidePlayer : public ::testing::Test {
protected:
    // The name of the run: its screens' files are "<name>_NN_<screen>.png",
    // its contact sheet "<name>_sheet.png" (the road's "contact_sheet.png").
    explicit OutsidePlayer(std::string name) : m_sName(std::move(name)) {}

    void SetUp() override {
        m_start = std::chrono::steady_clock::now();
        const std::string why = m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR);
        ASSERT_EQ(why, "");
    }
    void TearDown() override {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        std::printf("the %s took %.1f s\n", m_sName.c_str(), seconds);
        if (!m_screens.empty()) {
            const Screen sheet = outside::MakeContactSheet(m_screens, 160, 120);
            const std::string file = m_sName == "road" ? "contact_sheet" : m_sName + "_sheet";
            EXPECT_TRUE(outside::SavePng(sheet, std::string(QEL_SHOTS_DIR) + "/" + file + ".png"));
            const char* source = std::getenv("QEL_UPDATE_SCREENS");
            if (source != nullptr && m_sName == "road") {
                EXPECT_TRUE(outside::SavePng(sheet, std::string(source) + "/docs/screens/road.png"));
            }
        }
        for (const std::string& fault : m_allowed)
            std::printf("allowed: %s\n", fault.c_str());
        if (HasFailure()) {
            std::printf("the game's folder: %s\nits output:\n%s\n", m_game.Folder().c_str(), m_game.Log().c_str());
            m_game.PrintStacksIfRunning("the outside run failed with the game running");
        } else {
            m_game.RemoveFolder();
        }
    }

    const GuiState& State() { return m_game.State(); }
    std::string Top() { return m_game.State().TopLayout(); }
    std::string Dump() {
        std::ifstream in(m_game.Folder() + "/gui.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The window's pixels once the panel on top has held still for a
    // moment (at most two seconds: a pulsing highlight never holds still).
    // Only the panel's own box is watched: the area behind a panel that
    // opens over it keeps moving (its plants sway), so the whole window
    // would not hold still and the read would fall at any moment.
    Screen SettledScreen() {
        Screen last, now;
        const outside::Panel* top = State().Find(Top());
        const Box watched = top != nullptr ? top->box : Box{0, 0, 1 << 20, 1 << 20};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        m_game.Read(last);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            if (!m_game.Read(now))
                break;
            if (SameIn(now, last, watched))
                return now;
            last.rgb.swap(now.rgb);
            last.width = now.width;
            last.height = now.height;
        }
        return last;
    }

    // The screen as it is now (or as the caller read it, for a screen that
    // does not stay): kept as a PNG and in the contact sheet, and checked
    // for readability; returned for the caller's own checks.
    Screen Visit(const std::string& name, const Screen* read = nullptr) {
        Screen screen = read != nullptr ? *read : SettledScreen();
        GuiState state = State();
        std::vector<std::string> faults;
        if (screen.width > 0)
            faults = outside::CheckLayout(state, screen);
        // A busy game may not have drawn the frame of the state it wrote
        // yet (two reads a frame apart look settled): where the check finds
        // a fault, the screen is read again a second later and checked as
        // it shows then.
        if (read == nullptr && !faults.empty()) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            screen = SettledScreen();
            state = State();
            faults.clear();
            if (screen.width > 0)
                faults = outside::CheckLayout(state, screen);
        }
        EXPECT_GT(screen.width, 0) << name << ": the window's pixels";
        if (screen.width <= 0)
            return screen;
        std::printf("%6.1f s  %s (%s)\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(), name.c_str(),
                    state.TopLayout().c_str());
        char file[160];
        std::snprintf(file, sizeof file, "%s/%s_%02d_%s.png", QEL_SHOTS_DIR, m_sName.c_str(), ++m_visits, name.c_str());
        EXPECT_TRUE(outside::SavePng(screen, file)) << file;
        // The state file as the check read it, beside the picture.
        std::ofstream(std::string(file, std::strlen(file) - 4) + ".txt") << Dump();
        // Each screen shows something; the contact sheet leaves out a screen
        // of nothing but black.
        const double lit = NotBlack(screen);
        EXPECT_GT(lit, 0.02) << name << ": the screen is black";
        if (lit > 0.001)
            m_screens.push_back(screen);
        Report(name, faults);
        return screen;
    }

    // The check's faults of the screen, each once: a known one is listed
    // at the end, any other fails the test.
    void Report(const std::string& name, const std::vector<std::string>& faults) {
        for (const std::string& fault : faults) {
            if (!m_seenFaults.insert(fault).second)
                continue;
            if (Known(fault))
                m_allowed.push_back(name + ": " + fault);
            else
                ADD_FAILURE() << "screen " << name << ": " << fault;
        }
    }

    // The screen on top checked in its hover states: the pointer on each of
    // its buttons and check boxes in turn (the first kHovered), the window
    // read once the GUI shows the control active (a fault is read again
    // after a moment, as the frame may lag the state).
    void HoverEach(const std::string& name) {
        constexpr int kHovered = 8;
        const std::string layout = Top();
        const Panel* panel = State().Find(layout);
        if (panel == nullptr)
            return;
        std::vector<std::string> tags;
        for (const Control& control : panel->controls) {
            const std::string& tag = control.tag;
            const bool acting = tag.compare(0, 4, "BTN_") == 0 || tag.compare(0, 3, "CB_") == 0 ||
                                (tag.size() > 4 && tag.compare(tag.size() - 4, 4, "_BTN") == 0);
            if (control.visible && control.enabled && acting && static_cast<int>(tags.size()) < kHovered)
                tags.push_back(tag);
        }
        for (const std::string& tag : tags) {
            const auto [x, y] = Centre(layout, tag);
            if (x < 0 || Top() != layout)
                continue;
            PointAt(x, y);
            m_game.WaitUntil(
                [&] {
                    const Control* control = State().FindControl(layout, tag);
                    return control != nullptr && control->active;
                },
                0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Screen screen;
            if (!m_game.Read(screen))
                continue;
            std::vector<std::string> faults = CheckLayout(State(), screen);
            if (!faults.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                if (!m_game.Read(screen))
                    continue;
                faults = CheckLayout(State(), screen);
            }
            Report(name + " hover " + tag, faults);
        }
    }

    // The colour at the visible control's centre on the screen; empty
    // without the control.
    std::vector<int> ColourAt(const Screen& screen, const std::string& layout, const std::string& tag) {
        const Control* control = State().FindControl(layout, tag);
        if (control == nullptr || screen.width <= 0)
            return {};
        const int x = control->box.left + control->box.width / 2, y = control->box.top + control->box.height / 2;
        if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
            return {};
        const uint8_t* p = At(screen, x, y);
        return {p[0], p[1], p[2]};
    }

    // The visible control's centre on the panel on top; (-1, -1) without it.
    std::pair<int, int> Centre(const std::string& layout, const std::string& tag) {
        const Control* control = State().FindControl(layout, tag);
        if (control == nullptr)
            return {-1, -1};
        return {control->box.left + control->box.width / 2, control->box.top + control->box.height / 2};
    }

    // The pointer moved to the point until the GUI sees it there (the game
    // may drop the motion while it is busy, so it is moved again, from a
    // step aside, each second).
    void PointAt(int x, int y) {
        bool seen = false;
        for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
            m_game.X().MoveTo(x - 3, y - 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_game.X().MoveTo(x, y);
            seen = m_game.WaitUntil([&] { return State().mouseX == x && State().mouseY == y; }, 1.0);
        }
        EXPECT_TRUE(seen) << "the GUI does not see the pointer at " << x << "," << y << "\n" << Dump();
    }

    // The pointer to the control of the panel on top, its highlight shown
    // where it has one and the screen visited, then its click. A panel
    // that comes over it for a moment (the load screen of a save going on)
    // is waited out, and the pointer brought again.
    void ClickOn(const std::string& layout, const std::string& tag, const std::string& visit = "") {
        int x = -1, y = -1;
        for (int attempt = 0; attempt < 3 && (attempt == 0 || Top() != layout); ++attempt) {
            ASSERT_TRUE(m_game.WaitForTop(layout)) << "on top: " << Top() << ", not " << layout << "\n" << Dump();
            std::tie(x, y) = Centre(layout, tag);
            ASSERT_GE(x, 0) << layout << " " << tag << "\n" << Dump();
            ASSERT_NO_FATAL_FAILURE(PointAt(x, y));
            m_game.WaitUntil(
                [&] {
                    const Control* control = State().FindControl(layout, tag);
                    return control != nullptr && control->active;
                },
                0.5);
        }
        ASSERT_EQ(Top(), layout) << Dump();
        if (!visit.empty())
            Visit(visit);
        m_game.X().Click(x, y);
    }

    // A click on the list's row whose text holds the words ("" the first).
    void ClickRow(const std::string& layout, const std::string& list, const std::string& words) {
        const Control* box = State().FindControl(layout, list);
        ASSERT_NE(box, nullptr) << Dump();
        for (const Control& row : box->rows) {
            if (row.text.find(words) != std::string::npos) {
                const int x = row.box.left + row.box.width / 2, y = row.box.top + row.box.height / 2;
                ASSERT_NO_FATAL_FAILURE(PointAt(x, y));
                m_game.X().Click(x, y);
                return;
            }
        }
        FAIL() << "no row with '" << words << "' in " << layout << " " << list << "\n" << Dump();
    }

    // The texts of the panel's visible controls, one per line.
    std::string Texts(const std::string& layout) {
        std::string out;
        if (const outside::Panel* panel = State().Find(layout))
            for (const Control& control : panel->controls)
                if (control.visible)
                    out += control.text + "\n";
        return out;
    }

    // The help windows a screen shows over itself the first time, put away
    // one by one (each gone before the next is looked for).
    void DismissHelp() {
        for (int i = 0; i < 3 && m_game.WaitForTop("confirm_p", 1.5); ++i) {
            const std::string said = Texts("confirm_p");
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK", i == 0 ? "help" : ""));
            ASSERT_TRUE(m_game.WaitUntil([&] { return Top() != "confirm_p" || Texts("confirm_p") != said; }, 10.0))
                << Dump();
        }
    }

    // The keys typed into the focused edit box, one by one.
    void Type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            const char name[2] = {*c, '\0'};
            ASSERT_TRUE(m_game.X().Key(name)) << name;
        }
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

    // The X key symbol name of the key the settings file's key map binds to
    // the action ("Action<id>").
    std::string KeyOfAction(int action) { return KeyOfAction(std::to_string(action)); }
    // The same for an axis's half ("284A").
    std::string KeyOfAction(const std::string& action) { return ::KeyOfAction(Settings(), action); }

    // The settings file's line that starts with the words, "" without one.
    std::string SettingLine(const std::string& start) {
        std::istringstream text(Settings());
        std::string line;
        while (std::getline(text, line))
            if (line.compare(0, start.size(), start) == 0)
                return line;
        return std::string();
    }

    // A tab of the top menu, which stays over the screens it opens: the
    // pointer to it, then its click; then the help the screen shows the
    // first time put away, and the screen on top.
    void OpenFromTheTopMenu(const std::string& tab, const std::string& layout) {
        const auto [x, y] = Centre("top_p", tab);
        ASSERT_GE(x, 0) << "top_p " << tab << "\n" << Dump();
        ASSERT_NO_FATAL_FAILURE(PointAt(x, y));
        m_game.X().Click(x, y);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(m_game.WaitForTop(layout, 20.0)) << "on top: " << Top() << ", not " << layout << "\n" << Dump();
    }

    std::string m_sName;
    OutsideGame m_game;
    std::vector<Screen> m_screens;
    int m_visits = 0;
    std::set<std::string> m_seenFaults;
    std::vector<std::string> m_allowed;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace outside
