#pragma once
// Key maps between SDL scan codes and key codes, Windows scan codes (set-1
// code in bits 0-7, bit 8 for extended keys), Windows virtual keys and
// DirectInput key codes. The scan-code maps are built once at SDL start-up;
// the virtual-key map follows the keyboard layout and is rebuilt whenever it
// changes, so a key yields the virtual key of the character it types.
//
// Threads: the maps are built and the virtual-key map read on the UI thread.
#include <cstdint>
#include <string>

namespace PVX {
namespace SDL {

unsigned ScancodeToWinScancode(int scancode);
unsigned ScancodeToDirectInputKey(int scancode);
// The virtual key of a key code under the current layout; 0 when absent.
int KeycodeToWinVirtualKey(int keycode);
// Left/right Shift, Control and Alt become the unsided keys 16, 17, 18.
int UnsideWinVirtualKey(int virtualKey);

}  // namespace SDL

namespace KeyMap {

// The key code a scan code types under some layout.
typedef int (*LayoutLookup)(int scancode);

// Builds the Windows scan-code and DirectInput maps (cleared first).
void BuildScanMaps();
// Rebuilds the virtual-key map for a layout; null asks SDL for the current
// one.
void UpdateKeyMap(LayoutLookup layout = nullptr);

// The SDL scan code of a Windows scan code, 0 for none.
int WinScancodeToScancode(unsigned winScancode);

// One row of the key table, see KeyMapTable.cpp.
struct KeyRow {
    int32_t scancode;
    int32_t usKeycode;     // what SDL's default US map gives, 0 for none
    uint16_t winScancode;  // override, 0 for none
    uint16_t virtualKey;   // kSecondary marks a code that yields to a primary one
    uint8_t directInput;   // 0 for none
};
const uint16_t kSecondary = 0x8000;
const int kKeyRows = 240;
const KeyRow* GetKeyRows();

// Codes Windows leaves unassigned, handed out in ascending order to keys
// whose character no US key types.
const int kUndefinedWinKeys = 84;
extern const uint8_t sUndefinedWinKeys[kUndefinedWinKeys];

// The 128 set-1 scan codes of a standard keyboard, as SDL scan codes.
extern const int16_t kSet1ToScancode[128];

}  // namespace KeyMap
}  // namespace PVX

// The localised name of a key: bits 16-23 of lParam are the key number,
// bit 24 (extended) adds 0x80. UTF-8.
std::string GetKeyNameTextU(int lParam);
// The same as wide text, at most size characters (with the terminator);
// returns its length.
int GetKeyNameTextW(long lParam, wchar_t* buffer, int size);
