#pragma once
// The monkey's input: a sequence of random player actions drawn from a
// seed alone, so that one seed gives the same sequence on every machine
// (its own generator and arithmetic, no library distribution). Points are
// fractions of the window (0 to 65535 across it), so the sequence does not
// depend on the window's size either.
#include <cstdint>

struct MonkeyAction {
    enum Kind {
        kClick,
        kRightClick,
        kDoubleClick,
        kDrag,
        kKeyTap,
        kKeyHold,
        kWheel,
        kMove,
        // A click at the centre of one of the controls the screen shows
        // (the pick taken modulo their count), the point when it shows none.
        kControlClick,
        kKinds
    };
    Kind kind = kMove;
    uint16_t x = 0, y = 0;
    // Where a drag ends.
    uint16_t toX = 0, toY = 0;
    // The key's X key symbol name.
    const char* key = "";
    // How long a key or a drag is held, in milliseconds.
    int holdMs = 0;
    // The wheel's turns: up when positive.
    int turns = 0;
    uint32_t pick = 0;
    // The pause after the action, in milliseconds.
    int pauseMs = 0;
};

class MonkeyInput {
public:
    explicit MonkeyInput(uint64_t seed) : m_nState(seed) {}
    MonkeyAction Next();
    // A window's pixel for a fraction of its extent.
    static int ToPixel(uint16_t fraction, int extent);
    // The keys the monkey presses: the game's keys (movement, turns, the
    // menus, pause, target and act, the console) and the keys the screens
    // take (Escape, Return, Tab, the arrows, digits, letters).
    static int KeyCount();
    static const char* KeyName(int index);

private:
    uint64_t Draw();
    // A number from 0 to below the bound.
    uint32_t Below(uint32_t bound);
    uint64_t m_nState;
};
