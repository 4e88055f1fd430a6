// The key table and the fixed code lists behind the key maps.
#include <SDL2/SDL.h>

#include "KeyMap.h"

namespace PVX {
namespace KeyMap {

// The array must hold exactly kUndefinedWinKeys codes. A missing one would read as 0, become the
// lowest code in UpdateKeyMap's pool and never leave it, since a virtual key of 0 is skipped there
// before the erase; no later key could then get a free code. None of these codes is a virtual key
// in kValues, so a handed-out code cannot collide with a key's own.
const uint8_t sUndefinedWinKeys[kUndefinedWinKeys] = {
    7,   10,  11,  14,  15,  22,  26,  58,  59,  60,  61,  62,  63,  64,  94,  136, 137, 138, 139, 140, 141,
    142, 143, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 184, 185, 193, 194, 195,
    196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216,
    217, 218, 224, 225, 227, 228, 230, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245};

// Set 1, unextended; the extended variants are derived when the maps are
// built.
const int16_t kSet1ToScancode[128] = {
    0,
    SDL_SCANCODE_ESCAPE,
    SDL_SCANCODE_1,
    SDL_SCANCODE_2,
    SDL_SCANCODE_3,
    SDL_SCANCODE_4,
    SDL_SCANCODE_5,
    SDL_SCANCODE_6,  // 0x00
    SDL_SCANCODE_7,
    SDL_SCANCODE_8,
    SDL_SCANCODE_9,
    SDL_SCANCODE_0,
    SDL_SCANCODE_MINUS,
    SDL_SCANCODE_EQUALS,
    SDL_SCANCODE_BACKSPACE,
    SDL_SCANCODE_TAB,  // 0x08
    SDL_SCANCODE_Q,
    SDL_SCANCODE_W,
    SDL_SCANCODE_E,
    SDL_SCANCODE_R,
    SDL_SCANCODE_T,
    SDL_SCANCODE_Y,
    SDL_SCANCODE_U,
    SDL_SCANCODE_I,  // 0x10
    SDL_SCANCODE_O,
    SDL_SCANCODE_P,
    SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_RETURN,
    SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_A,
    SDL_SCANCODE_S,  // 0x18
    SDL_SCANCODE_D,
    SDL_SCANCODE_F,
    SDL_SCANCODE_G,
    SDL_SCANCODE_H,
    SDL_SCANCODE_J,
    SDL_SCANCODE_K,
    SDL_SCANCODE_L,
    SDL_SCANCODE_SEMICOLON,  // 0x20
    SDL_SCANCODE_APOSTROPHE,
    SDL_SCANCODE_GRAVE,
    SDL_SCANCODE_LSHIFT,
    SDL_SCANCODE_BACKSLASH,
    SDL_SCANCODE_Z,
    SDL_SCANCODE_X,
    SDL_SCANCODE_C,
    SDL_SCANCODE_V,  // 0x28
    SDL_SCANCODE_B,
    SDL_SCANCODE_N,
    SDL_SCANCODE_M,
    SDL_SCANCODE_COMMA,
    SDL_SCANCODE_PERIOD,
    SDL_SCANCODE_SLASH,
    SDL_SCANCODE_RSHIFT,
    SDL_SCANCODE_PRINTSCREEN,  // 0x30
    SDL_SCANCODE_LALT,
    SDL_SCANCODE_SPACE,
    SDL_SCANCODE_CAPSLOCK,
    SDL_SCANCODE_F1,
    SDL_SCANCODE_F2,
    SDL_SCANCODE_F3,
    SDL_SCANCODE_F4,
    SDL_SCANCODE_F5,  // 0x38
    SDL_SCANCODE_F6,
    SDL_SCANCODE_F7,
    SDL_SCANCODE_F8,
    SDL_SCANCODE_F9,
    SDL_SCANCODE_F10,
    SDL_SCANCODE_NUMLOCKCLEAR,
    SDL_SCANCODE_SCROLLLOCK,
    SDL_SCANCODE_HOME,  // 0x40
    SDL_SCANCODE_UP,
    SDL_SCANCODE_PAGEUP,
    SDL_SCANCODE_KP_MINUS,
    SDL_SCANCODE_LEFT,
    SDL_SCANCODE_KP_5,
    SDL_SCANCODE_RIGHT,
    SDL_SCANCODE_KP_PLUS,
    SDL_SCANCODE_END,  // 0x48
    SDL_SCANCODE_DOWN,
    SDL_SCANCODE_PAGEDOWN,
    SDL_SCANCODE_INSERT,
    SDL_SCANCODE_DELETE,
    0,
    0,
    SDL_SCANCODE_NONUSBACKSLASH,
    SDL_SCANCODE_F11,  // 0x50
    SDL_SCANCODE_F12,
    SDL_SCANCODE_PAUSE,
    0,
    SDL_SCANCODE_LGUI,
    SDL_SCANCODE_RGUI,
    SDL_SCANCODE_APPLICATION,
    0,
    0,  // 0x58
    0,
    0,
    0,
    0,
    SDL_SCANCODE_F13,
    SDL_SCANCODE_F14,
    SDL_SCANCODE_F15,
    SDL_SCANCODE_F16,  // 0x60
    SDL_SCANCODE_F17,
    SDL_SCANCODE_F18,
    SDL_SCANCODE_F19,
    0,
    0,
    0,
    0,
    0,  // 0x68
    SDL_SCANCODE_INTERNATIONAL2,
    0,
    0,
    SDL_SCANCODE_INTERNATIONAL1,
    0,
    0,
    0,
    0,  // 0x70
    0,
    SDL_SCANCODE_INTERNATIONAL4,
    0,
    SDL_SCANCODE_INTERNATIONAL5,
    0,
    SDL_SCANCODE_INTERNATIONAL3,
    0,
    0,  // 0x78
};

namespace {

// One line of kValues. The braces there fill these fields by position, and the order differs from
// KeyRow's: {83, 144, 69, 0x145} is Num Lock with virtual key 144, DirectInput code 69 and Windows
// scan code 0x145. The US key code is absent because USKeycode works it out.
struct KeyValues {
    // Must lie inside a range of kRowRanges: values are looked up from the rows, so a line for a
    // scan code without a row, such as 165, would have no effect.
    int32_t scancode;
    // 0 means no code of its own; UpdateKeyMap then goes by the character typed or takes a free
    // code. kSecondary may be added, as in 0x800D for keypad Enter.
    uint16_t virtualKey;
    uint8_t directInput;
    // 0 keeps the code derived from set 1; any other value must be below kMapSize (512), or
    // ApplyOverrides ignores it.
    uint16_t winScancode;
};

// Every row with a value; the rows not listed have none.
const KeyValues kValues[] = {
    {4, 65, 0x1E, 0},
    {5, 66, 0x30, 0},
    {6, 67, 0x2E, 0},
    {7, 68, 0x20, 0},
    {8, 69, 0x12, 0},
    {9, 70, 0x21, 0},
    {10, 71, 0x22, 0},
    {11, 72, 0x23, 0},
    {12, 73, 0x17, 0},
    {13, 74, 0x24, 0},
    {14, 75, 0x25, 0},
    {15, 76, 0x26, 0},
    {16, 77, 0x32, 0},
    {17, 78, 0x31, 0},
    {18, 79, 0x18, 0},
    {19, 80, 0x19, 0},
    {20, 81, 0x10, 0},
    {21, 82, 0x13, 0},
    {22, 83, 0x1F, 0},
    {23, 84, 0x14, 0},
    {24, 85, 0x16, 0},
    {25, 86, 0x2F, 0},
    {26, 87, 0x11, 0},
    {27, 88, 0x2D, 0},
    {28, 89, 0x15, 0},
    {29, 90, 0x2C, 0},
    {30, 49, 2, 0},
    {31, 50, 3, 0},
    {32, 51, 4, 0},
    {33, 52, 5, 0},
    {34, 53, 6, 0},
    {35, 54, 7, 0},
    {36, 55, 8, 0},
    {37, 56, 9, 0},
    {38, 57, 10, 0},
    {39, 48, 11, 0},
    {40, 13, 28, 0},
    {41, 27, 1, 0},
    {42, 8, 14, 0},
    {43, 9, 15, 0},
    {44, 32, 57, 0},
    {45, 189, 12, 0},
    {46, 187, 13, 0},
    {47, 219, 26, 0},
    {48, 221, 27, 0},
    {49, 220, 43, 0},
    {51, 186, 39, 0},
    {52, 222, 40, 0},
    {53, 192, 41, 0},
    {54, 188, 51, 0},
    {55, 190, 52, 0},
    {56, 191, 53, 0},
    {57, 20, 58, 0},
    {58, 112, 59, 0},
    {59, 113, 60, 0},
    {60, 114, 61, 0},
    {61, 115, 62, 0},
    {62, 116, 63, 0},
    {63, 117, 64, 0},
    {64, 118, 65, 0},
    {65, 119, 66, 0},
    {66, 120, 67, 0},
    {67, 121, 68, 0},
    {68, 122, 87, 0},
    {69, 123, 88, 0},
    // Print Screen, Scroll Lock, Pause: the F13 to F15 keys of a Mac keyboard.
    {70, 124, 100, 0x64},
    {71, 125, 101, 0x65},
    {72, 126, 102, 0x66},
    {73, 45, 210, 0},
    {74, 36, 199, 0},
    {75, 33, 201, 0},
    {76, 46, 211, 0},
    {77, 35, 207, 0},
    {78, 34, 209, 0},
    {79, 39, 205, 0},
    {80, 37, 203, 0},
    {81, 40, 208, 0},
    {82, 38, 200, 0},
    {83, 144, 69, 0x145},
    {84, 111, 181, 0},
    {85, 106, 55, 0},
    {86, 109, 74, 0},
    {87, 107, 78, 0},
    {88, 13 | kSecondary, 156, 0},
    {89, 97, 79, 0},
    {90, 98, 80, 0},
    {91, 99, 81, 0},
    {92, 100, 75, 0},
    {93, 101, 76, 0},
    {94, 102, 77, 0},
    {95, 103, 71, 0},
    {96, 104, 72, 0},
    {97, 105, 73, 0},
    {98, 96, 82, 0},
    {99, 110, 83, 0},
    {101, 93, 221, 0},
    {102, 0, 222, 0},
    {103, 19, 197, 0x45},
    {107, 127, 0, 0},
    {108, 128, 0, 0},
    {109, 129, 0, 0},
    {110, 130, 0, 0},
    {111, 131, 0, 0},
    {112, 132, 0, 0},
    {113, 133, 0, 0},
    {114, 134, 0, 0},
    {115, 135, 0, 0},
    {116, 43, 0, 0},
    {117, 47, 0, 0},
    {118, 18, 0, 0},
    {119, 41, 0, 0},
    {120, 0, 149, 0},
    {127, 173, 160, 0},
    {128, 175, 176, 0},
    {129, 174, 174, 0},
    {133, 108, 179, 0},
    {134, 0, 141, 0},
    {154, 0, 183, 0},
    {155, 3, 0, 0},
    {156, 12, 0, 0},
    {163, 247, 0, 0},
    {164, 248, 0, 0},
    {224, 162, 29, 0},
    {225, 160, 42, 0},
    {226, 164, 56, 0},
    {227, 91, 219, 0x15B},
    {228, 163, 157, 0},
    {229, 161, 54, 0},
    {230, 165, 184, 0},
    {231, 92, 220, 0x15C},
    {258, 176, 153, 0},
    {259, 177, 144, 0},
    {260, 178, 164, 0},
    {261, 179, 162, 0},
    {263, 181, 237, 0},
    {265, 180, 236, 0},
    {267, 0, 235, 0},
    {268, 170, 229, 0},
    {269, 172, 178, 0},
    {270, 166, 234, 0},
    {271, 167, 233, 0},
    {272, 169, 232, 0},
    {273, 168, 231, 0},
    {274, 171, 230, 0},
    {282, 95, 223, 0},
};

// The rows in table order: scan code ranges, inclusive.
const int kRowRanges[][2] = {{4, 29},    {39, 39},   {30, 38},   {40, 129},
                             {133, 164}, {176, 221}, {224, 231}, {257, 284}};

// What SDL's default (US) map gives a scan code: the character for the
// character keys, the scan code with SDL's scan-code mark otherwise.
int32_t USKeycode(int scancode) {
    // Indexed by scan code minus 40, so the order must follow SDL's: 49 gives entry 9, the
    // backslash, and 51 entry 11, the semicolon.
    static const char kPunctuation[] = "\r\x1b\b\t -=[]\\#;'`,./";  // scan codes 40 to 56
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'a' + (scancode - SDL_SCANCODE_A);
    // SDL places 0 after 9, so the digit 0 needs its own test below: '1' + 9 would give a colon.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    if (scancode >= SDL_SCANCODE_RETURN && scancode <= SDL_SCANCODE_SLASH)
        return static_cast<unsigned char>(kPunctuation[scancode - SDL_SCANCODE_RETURN]);
    // SDL gives Delete the character code 127, unlike the navigation keys around it, which have
    // marked scan codes.
    if (scancode == SDL_SCANCODE_DELETE)
        return SDLK_DELETE;
    // UpdateKeyMap cannot match this 0 to a key, because it skips a layout result of 0 before it
    // searches.
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH ||
        (scancode >= SDL_SCANCODE_INTERNATIONAL1 && scancode <= SDL_SCANCODE_LANG9))
        return 0;
    // The mark is bit 30: F1, scan code 58, gives 0x4000003A.
    return SDL_SCANCODE_TO_KEYCODE(scancode);
}

// Builds the rows in two passes: first one row for each scan code in kRowRanges, with its US key
// code, then the values from kValues. The ranges hold 26 + 1 + 9 + 90 + 32 + 46 + 8 + 28 = 240
// scan codes, which must equal kKeyRows: the loop drops extra ones, and too few would leave rows
// at scan code 0.
struct KeyTable {
    KeyRow rows[kKeyRows];
    KeyTable() {
        // Row order counts: UpdateKeyMap favours the earlier row when two keys of equal rank type
        // the same character, and hands out free codes in this order.
        int n = 0;
        for (const auto& range : kRowRanges)
            for (int sc = range[0]; sc <= range[1] && n < kKeyRows; ++sc)
                rows[n++] = KeyRow{sc, USKeycode(sc), 0, 0, 0};
        // A row without a line in kValues, such as 104 (F13), keeps its zeros. The search does not
        // stop at a match, so of two lines for one scan code the later would win.
        for (KeyRow& row : rows) {
            for (const KeyValues& v : kValues) {
                if (v.scancode != row.scancode)
                    continue;
                row.virtualKey = v.virtualKey;
                row.directInput = v.directInput;
                row.winScancode = v.winScancode;
            }
        }
    }
};

}  // namespace

// The table is built on the first call and lives until the program exits, so the pointer can be
// kept. No end mark follows the rows; callers count to kKeyRows.
const KeyRow* GetKeyRows() {
    static const KeyTable table;
    return table.rows;
}

}  // namespace KeyMap
}  // namespace PVX
