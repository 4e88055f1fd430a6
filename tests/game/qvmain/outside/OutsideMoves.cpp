/*
 * Plays the game by pointer and keys, and takes the state file as the proof that a step worked.
 * The moves build on each other: PointAt waits until the GUI reports the pointer, ClickOn waits
 * for the panel and points before it clicks, ClickUntil repeats ClickOn until an answer shows, and
 * QuickNewGame strings such clicks into a whole path. State() reads the file anew, so a Control
 * pointer is good until the next call of it, direct or through a wait. A fatal assertion leaves
 * just the function it stands in, which is why nested moves are wrapped in
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "OutsideMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "KeyMapSetting.h"

namespace outside {

namespace {

bool SameIn(const Screen& a, const Screen& b, const Box& box) {
    return DifferentPixels(a, b, box, 0) == 0;
}

}  // namespace

// Three bytes a pixel, row after row: at width 800, x 2 and y 1 start at byte (800 + 2) * 3 =
// 2406. Nothing is checked here, so the caller keeps x and y inside the screen.
const uint8_t* PixelAt(const Screen& screen, int x, int y) {
    return &screen.rgb[(static_cast<size_t>(y) * screen.width + x) * 3];
}

int DifferentPixels(const Screen& a, const Screen& b, const Box& box, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() ||
        a.rgb.size() < static_cast<size_t>(a.width) * a.height * 3)
        return box.width * box.height;
    // The box is cut to the screen: a left of -5 with a width of 20 compares columns 0 to 14. A
    // box wholly outside gives 0.
    const int left = std::max(0, box.left), right = std::min(a.width, box.left + box.width);
    const int top = std::max(0, box.top), bottom = std::min(a.height, box.top + box.height);
    int different = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = PixelAt(a, x, y);
            const uint8_t* q = PixelAt(b, x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > tolerance) {
                    // A pixel counts once, however many of its channels differ.
                    ++different;
                    break;
                }
        }
    return different;
}

// The file's raw text, for failure messages: it shows what was written even where it does not
// parse.
std::string OutsideMoves::Dump() {
    std::ifstream in(m_game.Folder() + "/gui.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::pair<int, int> OutsideMoves::Centre(const std::string& layout, const std::string& tag) {
    const Control* control = State().FindControl(layout, tag);
    if (control == nullptr)
        return {-1, -1};
    // Halves round down: a left of 100 and a width of 51 give 125.
    return {control->box.left + control->box.width / 2, control->box.top + control->box.height / 2};
}

void OutsideMoves::PointAt(int x, int y) {
    bool seen = false;
    for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
        // Stepping aside first makes the second move a real motion even when the pointer already
        // stands on the target.
        m_game.X().MoveTo(x - 3, y - 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_game.X().MoveTo(x, y);
        seen = m_game.WaitUntil([&] { return State().mouseX == x && State().mouseY == y; }, 1.0);
    }
    // Not fatal: the test is marked as failed, but the caller carries on.
    EXPECT_TRUE(seen) << "the GUI does not see the pointer at " << x << "," << y << "\n" << Dump();
}

void OutsideMoves::ClickOn(const std::string& layout, const std::string& tag) {
    int x = -1, y = -1;
    // The first pass always runs; another follows when a different panel came on top while the
    // pointer was on its way.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || Top() != layout); ++attempt) {
        ASSERT_TRUE(m_game.WaitForTop(layout)) << "on top: " << Top() << ", not " << layout << "\n" << Dump();
        // Looked up on each pass, since the panel may have come back elsewhere.
        std::tie(x, y) = Centre(layout, tag);
        ASSERT_GE(x, 0) << layout << " " << tag << "\n" << Dump();
        ASSERT_NO_FATAL_FAILURE(PointAt(x, y));
        // Gives the control up to half a second to become active. The result is not used, so the
        // click follows either way.
        m_game.WaitUntil(
            [&] {
                const Control* control = State().FindControl(layout, tag);
                return control != nullptr && control->active;
            },
            0.5);
    }
    // Last look before the click, which would otherwise land on whatever panel covers this one.
    ASSERT_EQ(Top(), layout) << Dump();
    m_game.X().Click(x, y);
}

void OutsideMoves::ClickUntil(const std::string& layout, const std::string& tag,
                              const std::function<bool()>& answered, double seconds) {
    for (int click = 0; click < 3; ++click) {
        // Before a repeat, up to 60 seconds go to the answer or to the panel's return. If neither
        // comes, the loop ends and the last assertion reports it.
        if (click > 0) {
            // A late answer needs no other click.
            if (!m_game.WaitUntil([&] { return answered() || Top() == layout; }, 60.0) || answered())
                break;
            std::printf("the click on %s %s was not answered: clicked again\n", layout.c_str(), tag.c_str());
        }
        ASSERT_NO_FATAL_FAILURE(ClickOn(layout, tag));
        if (m_game.WaitUntil(answered, seconds))
            return;
    }
    // Reached both after a late answer and after the clicks ran out, so the answer is asked once
    // more.
    ASSERT_TRUE(answered()) << "clicks on " << layout << " " << tag << " were not answered\n" << Dump();
}

void OutsideMoves::ClickToOpen(const std::string& layout, const std::string& tag, const std::string& screen) {
    // The help panel counts as an answer, so the caller may still need DismissHelp before the
    // screen itself is on top.
    ASSERT_NO_FATAL_FAILURE(
        ClickUntil(layout, tag, [&] { return Top() == screen || Top() == "confirm_p"; }));
}

void OutsideMoves::ClickRow(const std::string& layout, const std::string& list, const std::string& words) {
    const Control* box = State().FindControl(layout, list);
    ASSERT_NE(box, nullptr) << Dump();
    for (const Control& row : box->rows) {
        // An empty string is found at position 0 of any text, so "" takes the first row.
        if (row.text.find(words) != std::string::npos) {
            // Copied before PointAt, whose waits read the state anew and may leave box and row
            // dangling; for the same reason the loop must return after the click.
            const int x = row.box.left + row.box.width / 2, y = row.box.top + row.box.height / 2;
            ASSERT_NO_FATAL_FAILURE(PointAt(x, y));
            m_game.X().Click(x, y);
            return;
        }
    }
    FAIL() << "no row with '" << words << "' in " << layout << " " << list << "\n" << Dump();
}

// The pointer leads into the game's current state and must be used before the next State().
const Control* OutsideMoves::Row(const std::string& layout, const std::string& list, const std::string& words) {
    const Control* box = State().FindControl(layout, list);
    if (box != nullptr)
        for (const Control& row : box->rows)
            if (row.text.find(words) != std::string::npos)
                return &row;
    return nullptr;
}

// A visible control without text still adds an empty line; a missing panel gives "".
std::string OutsideMoves::Texts(const std::string& layout) {
    std::string out;
    if (const Panel* panel = State().Find(layout))
        for (const Control& control : panel->controls)
            if (control.visible)
                out += control.text + "\n";
    return out;
}

void OutsideMoves::DismissHelp() {
    // Up to three windows, each given 1.5 seconds to appear; where none comes, that wait is the
    // whole cost.
    for (int i = 0; i < 3 && m_game.WaitForTop("confirm_p", 1.5); ++i) {
        // The next help may open on the same panel, so a changed text also counts as the old one
        // gone.
        const std::string said = Texts("confirm_p");
        ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
        ASSERT_TRUE(m_game.WaitUntil([&] { return Top() != "confirm_p" || Texts("confirm_p") != said; }, 10.0))
            << Dump();
    }
}

void OutsideMoves::Type(const std::string& text) {
    for (const char c : text) {
        // In X a letter or digit is its own symbol name, but a space is "space"; punctuation has
        // word names and is not translated here.
        const std::string name = c == ' ' ? std::string("space") : std::string(1, c);
        ASSERT_TRUE(m_game.X().Key(name.c_str())) << name;
    }
}

Screen OutsideMoves::SettledScreen() {
    Screen last, now;
    const Panel* top = State().Find(Top());
    const Box watched = top != nullptr ? top->box : Box{0, 0, 1 << 20, 1 << 20};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    m_game.Read(last);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (!m_game.Read(now))
            break;
        // Two reads 150 ms apart that match exactly inside the watched box count as still.
        // Movement elsewhere in the window does not matter.
        if (SameIn(now, last, watched))
            return now;
        last = now;
    }
    // Still moving after two seconds, or no longer readable: the last good read is returned
    // without a failure.
    return last;
}

std::string OutsideMoves::Settings() {
    std::error_code error;
    // The error_code forms keep a missing or changing folder from throwing; the search then ends
    // and gives "".
    for (std::filesystem::recursive_directory_iterator entry(m_game.Folder() + "/user/data", error), end;
         !error && entry != end; entry.increment(error))
        if (entry->path().filename() == "qvmirel2.ini") {
            std::ifstream in(entry->path());
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    return std::string();
}

std::string OutsideMoves::SettingLine(const std::string& start) {
    std::istringstream text(Settings());
    std::string line;
    // The first line with this start wins, and an empty start matches the first line of the file.
    while (std::getline(text, line))
        if (line.compare(0, start.size(), start) == 0)
            return line;
    return std::string();
}

std::string OutsideMoves::KeyOfAction(const std::string& action) {
    // The leading :: picks the free function; without it the name would find this one-argument
    // member.
    return ::KeyOfAction(Settings(), action);
}

void OutsideMoves::ReachTheArea() {
    ASSERT_TRUE(
        m_game.WaitUntil([&] { return State().Shown("mipc28x6_p") && !State().Shown("loadscreen_p"); }, 240.0))
        << Top() << "\n" << Dump();
    // Help goes first, because LeaveThePause looks for the pause panel on top and would miss it
    // under a help window.
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_NO_FATAL_FAILURE(LeaveThePause(5.0));
}

void OutsideMoves::LeaveThePause(double seconds) {
    // No pause within the time is a normal outcome, not a failure.
    if (!m_game.WaitForTop("pause_p", seconds))
        return;
    // The key map's pause action.
    const std::string pause = KeyOfAction("224");
    ASSERT_FALSE(pause.empty()) << Settings();
    ASSERT_TRUE(m_game.PressUntilGone(pause, "pause_p", 10.0)) << Dump();
}

void OutsideMoves::QuickNewGame(const std::string& classButton, const std::function<void()>& onName) {
    // Each ClickOn waits for its own panel to be on top, so the steps need no waits between them.
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_NEWGAME"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("classsel_p", classButton));
    ASSERT_NO_FATAL_FAILURE(ClickOn("qorcpnl_p", "QUICK_CHAR_BTN"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME1"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("portcust_p", "BTN_ACCEPT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME2"));
    if (onName) {
        // The click before this returns without waiting for the name screen, so onName must not
        // run until it is up.
        ASSERT_TRUE(m_game.WaitForTop("name_p", 20.0)) << Dump();
        ASSERT_NO_FATAL_FAILURE(onName());
    }
    ASSERT_NO_FATAL_FAILURE(ClickOn("name_p", "END_BTN"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("quickpnl_p", "BTN_STEPNAME3"));
    ASSERT_NO_FATAL_FAILURE(ReachTheArea());
    // The module's first journal entry brings the status summary.
    if (m_game.WaitForTop("statussummary_p", 20.0)) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("statussummary_p", "BTN_OK"));
    }
    // Passes at once where no summary came; otherwise it must be gone before the pause panel can
    // be looked for on top.
    ASSERT_TRUE(m_game.WaitUntil([&] { return Top() != "statussummary_p"; }, 10.0));
    ASSERT_NO_FATAL_FAILURE(LeaveThePause(3.0));
}

void OutsideMoves::ReachTheTitle() {
    ASSERT_TRUE(m_game.WaitForTop("mainmenu8x6_p", 120.0)) << Top() << "\n" << m_game.Log();
    ASSERT_TRUE(m_game.X().Focus());
    // The menu takes the pointer once it has faded in.
    Screen screen;
    m_game.WaitUntil([&] { return m_game.Read(screen) && screen.width > 0; }, 30.0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::pair<int, int> at = Centre("mainmenu8x6_p", "BTN_NEWGAME");
    const int x = at.first, y = at.second;
    ASSERT_GE(x, 0) << Dump();
    // The same approach as PointAt but with up to 60 tries instead of ten, about a minute, for a
    // menu slow to take the pointer; here a miss is fatal.
    bool seen = false;
    for (int attempt = 0; attempt < 60 && !seen; ++attempt) {
        m_game.X().MoveTo(x - 3, y - 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_game.X().MoveTo(x, y);
        seen = m_game.WaitUntil([&] { return State().mouseX == x && State().mouseY == y; }, 1.0);
    }
    ASSERT_TRUE(seen)
        << "the title takes no pointer\n" << Dump();
}

}  // namespace outside
