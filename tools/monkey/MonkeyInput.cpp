/*
 * Turns a seed into a stream of random player actions. Next fills one action from numbers drawn
 * through Below or straight from Draw, which advances the one shared state, so the order of the
 * draws decides what a seed gives. The pixel and key lookups are static and leave that state
 * alone.
 */
#include "MonkeyInput.h"

#include <iterator>

namespace {

// Next picks by index, so adding, removing or reordering names changes the actions an existing
// seed gives.
const char* const kKeys[] = {
    "w",      "a",   "s",     "d",     "q",     "e",       "Shift_L",   "Tab",       "Return", "space",
    "Escape", "Up",  "Down",  "Left",  "Right", "Page_Up", "Page_Down", "Home",      "End",    "BackSpace",
    "grave",  "1",   "2",     "3",     "4",     "5",       "6",         "7",         "8",      "9",
    "0",      "i",   "j",     "m",     "p",     "c",       "f",         "r",         "t",      "x",
    "z",      "F1",  "F2",    "F3",    "F4",    "F5",      "F6",        "F7",        "F8",     "F9",
    "F10",    "F11", "minus", "equal", "comma", "period",  "slash",     "Control_L", "Alt_L",  "y",
};

// The movement keys a hold favours, so the player walks and turns.
const char* const kMovementKeys[] = {"w", "a", "s", "d", "q", "e", "Up", "Down", "Left", "Right"};

// The shares of the kinds, out of 100.
constexpr int kShares[MonkeyAction::kKinds] = {
    22,  // click
    6,   // right click
    8,   // double click
    8,   // drag
    18,  // key tap
    7,   // key hold
    4,   // wheel
    5,   // move
    22,  // control click
};

}  // namespace

uint64_t MonkeyInput::Draw() {
    // splitmix64.
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t MonkeyInput::Below(uint32_t bound) {
    return bound == 0 ? 0 : static_cast<uint32_t>(Draw() % bound);
}

int MonkeyInput::KeyCount() {
    return static_cast<int>(std::size(kKeys));
}

const char* MonkeyInput::KeyName(int index) {
    return index >= 0 && index < KeyCount() ? kKeys[index] : "";
}

int MonkeyInput::ToPixel(uint16_t fraction, int extent) {
    if (extent <= 0)
        return 0;
    // The product needs 64 bits: 65535 times an extent above 32768 overflows an int. The result
    // stays below the extent: at 800, 32768 gives 400 and 65535 gives 799.
    return static_cast<int>(static_cast<int64_t>(fraction) * extent / 65536);
}

MonkeyAction MonkeyInput::Next() {
    MonkeyAction action;
    uint32_t roll = Below(100);
    int kind = 0;
    // Takes each share off the roll until the rest falls inside one: 30 less 22 is 8, less 6 is 2,
    // which is under 8, so a double click.
    while (kind + 1 < MonkeyAction::kKinds && roll >= static_cast<uint32_t>(kShares[kind]))
        roll -= static_cast<uint32_t>(kShares[kind++]);
    action.kind = static_cast<MonkeyAction::Kind>(kind);
    action.x = static_cast<uint16_t>(Below(65536));
    action.y = static_cast<uint16_t>(Below(65536));
    action.toX = static_cast<uint16_t>(Below(65536));
    action.toY = static_cast<uint16_t>(Below(65536));
    // Holds favour the movement keys (the player walks and turns), taps
    // favour Escape (a screen opened by chance is closed again).
    const uint32_t bias = Below(10);
    const bool hold = action.kind == MonkeyAction::kKeyHold;
    // The Escape choice makes no draw of its own, so an action uses ten draws with it and eleven
    // otherwise.
    action.key = hold && bias < 5    ? kMovementKeys[Below(static_cast<uint32_t>(std::size(kMovementKeys)))]
                 : !hold && bias < 1 ? "Escape"
                                     : kKeys[Below(static_cast<uint32_t>(std::size(kKeys)))];
    action.holdMs = 150 + static_cast<int>(Below(1850));
    // Gives -3 to 3; a 0 becomes 1 below, so 1 comes up twice as often as any other value.
    action.turns = static_cast<int>(Below(7)) - 3;
    if (action.turns == 0)
        action.turns = 1;
    action.pick = static_cast<uint32_t>(Draw());
    action.pauseMs = 40 + static_cast<int>(Below(360));
    return action;
}
