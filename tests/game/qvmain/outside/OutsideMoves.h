#pragma once
// What a player does with the game started from outside (OutsideGame), for
// the checks beside the road: the pointer brought to a control of the
// panel on top until the GUI sees it there, then its click; a list's row
// clicked; keys typed; the settings file read; the window's pixels once
// the panel on top holds still. Every step waits with a time limit and
// reports through gtest's assertions (call it under ASSERT_NO_FATAL_FAILURE).
#include <functional>
#include <string>
#include <utility>

#include "LayoutCheck.h"
#include "OutsideGame.h"

namespace outside {

class OutsideMoves {
public:
    explicit OutsideMoves(OutsideGame& game) : m_game(game) {}

    OutsideGame& Game() { return m_game; }
    const GuiState& State() { return m_game.State(); }
    std::string Top() { return m_game.State().TopLayout(); }
    // The GUI state file as the game last wrote it.
    std::string Dump();
    // The visible control's centre; (-1, -1) without it.
    std::pair<int, int> Centre(const std::string& layout, const std::string& tag);
    void PointAt(int x, int y);
    void ClickOn(const std::string& layout, const std::string& tag);
    // A click on the control looked at as a player does: when the screen
    // has not answered (the answer true) within the seconds, the click is
    // given again once the panel is on top (at most three clicks), each
    // repeat said on the output.
    void ClickUntil(const std::string& layout, const std::string& tag, const std::function<bool()>& answered,
                    double seconds = 10.0);
    // A click that brings the screen on top, or the help it shows first.
    void ClickToOpen(const std::string& layout, const std::string& tag, const std::string& screen);
    // A click on the list's row whose text holds the words ("" the first).
    void ClickRow(const std::string& layout, const std::string& list, const std::string& words);
    // The list's row whose text holds the words, or null.
    const Control* Row(const std::string& layout, const std::string& list, const std::string& words);
    // The texts of the panel's visible controls, one per line.
    std::string Texts(const std::string& layout);
    // The help windows a screen shows over itself the first time, put away.
    void DismissHelp();
    // Each character as the key of its X key symbol (letters, digits, space).
    void Type(const std::string& text);
    // The window's pixels once the panel on top held still (at most two
    // seconds).
    Screen SettledScreen();
    // The settings file (qvmirel2.ini) and its line that starts with the
    // words ("" without one).
    std::string Settings();
    std::string SettingLine(const std::string& start);
    // The X key symbol name of the key the settings' key map binds to the
    // action ("Action<id>", or an axis's half "284A").
    std::string KeyOfAction(const std::string& action);
    // Play in the area after a new game or a load: the HUD over the area,
    // the help put away and a pause a sighted foe brought let go on.
    void ReachTheArea();
    // The pause panel, when it comes within the seconds, left by the key
    // map's pause key.
    void LeaveThePause(double seconds);
    // A new character of the class button by the quick path, with the name
    // the name screen offers, into play in the demo area (the status
    // summary put away and a pause let go on).
    // At the name screen, before its Accept, onName runs when given.
    void QuickNewGame(const std::string& classButton, const std::function<void()>& onName = {});
    // Waits for the title menu after the intro (the legal screen clicked
    // away where it shows).
    void ReachTheTitle();

private:
    OutsideGame& m_game;
};

// The pixels in the box of the two reads whose channels differ by more
// than the tolerance.
int DifferentPixels(const Screen& a, const Screen& b, const Box& box, int tolerance);
const uint8_t* PixelAt(const Screen& screen, int x, int y);

}  // namespace outside
