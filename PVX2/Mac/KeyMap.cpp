/*
 * Translates keys between SDL and Windows numbering through lookup maps, and reads key names from
 * the string table. BuildScanMaps fills three arrays: the standard set-1 codes go in first, then
 * the key table's overrides displace them. UpdateKeyMap turns each key code a layout types into a
 * virtual key, and can run again without touching the arrays. The map lookups return 0 for a key
 * without an entry, so they find nothing until the builders have run.
 */
#include "KeyMap.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "MacUtils.h"
#include "PVXStrings.h"

namespace PVX {
namespace KeyMap {

namespace {

const int kMapSize = 512;

// These two arrays stay inverse: a non-zero sScanToWinScan[s] = w goes with sWinScanToScan[w] = s,
// and 0 means no partner. Change one only together with the other.
uint16_t sScanToWinScan[kMapSize];  // by SDL scan code
uint32_t sWinScanToScan[kMapSize];  // by Windows scan code
uint8_t sScanToDIKey[kMapSize];     // by SDL scan code
std::map<int, uint8_t> sKeyToWinKey;

// An extended set-1 code names a different key than its unextended twin
// for these; the unextended keypad codes double as navigation keys.
int ExtendedScancode(int sc) {
    switch (sc) {
        case SDL_SCANCODE_RETURN:
            return SDL_SCANCODE_KP_ENTER;
        case SDL_SCANCODE_SLASH:
            return SDL_SCANCODE_KP_DIVIDE;
        case SDL_SCANCODE_CAPSLOCK:
            return SDL_SCANCODE_KP_PLUS;
        case SDL_SCANCODE_LCTRL:
            return SDL_SCANCODE_RCTRL;
        case SDL_SCANCODE_LALT:
            return SDL_SCANCODE_RALT;
        default:
            return sc;
    }
}

// The set-1 list names the navigation key for a shared code, so the plain code must be turned into
// the keypad key: 0x47 is listed as Home and becomes keypad 7, while 0x147 stays Home.
int UnextendedScancode(int sc) {
    switch (sc) {
        case SDL_SCANCODE_PRINTSCREEN:
            return SDL_SCANCODE_KP_MULTIPLY;
        case SDL_SCANCODE_INSERT:
            return SDL_SCANCODE_KP_0;
        case SDL_SCANCODE_HOME:
            return SDL_SCANCODE_KP_7;
        case SDL_SCANCODE_PAGEUP:
            return SDL_SCANCODE_KP_9;
        case SDL_SCANCODE_DELETE:
            return SDL_SCANCODE_KP_PERIOD;
        case SDL_SCANCODE_END:
            return SDL_SCANCODE_KP_1;
        case SDL_SCANCODE_PAGEDOWN:
            return SDL_SCANCODE_KP_3;
        case SDL_SCANCODE_RIGHT:
            return SDL_SCANCODE_KP_6;
        case SDL_SCANCODE_LEFT:
            return SDL_SCANCODE_KP_4;
        case SDL_SCANCODE_DOWN:
            return SDL_SCANCODE_KP_2;
        case SDL_SCANCODE_UP:
            return SDL_SCANCODE_KP_8;
        default:
            return sc;
    }
}

void BuildFromSet1() {
    for (int i = 0; i < kMapSize; ++i) {
        const int b = i & 0xFF;
        // 0x45 is left to the key table, which gives it to keypad equals (scan code 103) and 0x145
        // to Num Lock (83).
        if (b < 1 || b > 127 || b == 0x45)
            continue;
        int sc = kSet1ToScancode[b];
        sc = (i & 0x100) != 0 ? ExtendedScancode(sc) : UnextendedScancode(sc);
        // The first code found for a key wins. As plain codes come before extended ones, A keeps
        // 0x1E, and 0x11E, which also leads to A, gets no entry.
        if (sc <= 0 || sc >= kMapSize || sScanToWinScan[sc] != 0)
            continue;
        sScanToWinScan[sc] = static_cast<uint16_t>(i);
        sWinScanToScan[i] = static_cast<uint32_t>(sc);
    }
}

void ApplyOverrides() {
    const KeyRow* rows = GetKeyRows();
    for (int n = 0; n < kKeyRows; ++n) {
        const int sc = rows[n].scancode;
        const unsigned w = rows[n].winScancode;
        if (w == 0 || w >= kMapSize || sc >= kMapSize)
            continue;
        // Both old partners are cut loose before the new pair is written, or one array would still
        // point at a key that has moved. Print Screen taking 0x64 leaves F13 without a Windows
        // code and 0x137 without a key.
        if (sWinScanToScan[w] != 0)
            sScanToWinScan[sWinScanToScan[w]] = 0;
        if (sScanToWinScan[sc] != 0)
            sWinScanToScan[sScanToWinScan[sc]] = 0;
        sScanToWinScan[sc] = static_cast<uint16_t>(w);
        sWinScanToScan[w] = static_cast<uint32_t>(sc);
    }
}

int CurrentLayout(int scancode) {
    return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
}

}  // namespace

void BuildScanMaps() {
    std::memset(sScanToWinScan, 0, sizeof(sScanToWinScan));
    std::memset(sWinScanToScan, 0, sizeof(sWinScanToScan));
    std::memset(sScanToDIKey, 0, sizeof(sScanToDIKey));
    BuildFromSet1();
    ApplyOverrides();
    const KeyRow* rows = GetKeyRows();
    for (int n = 0; n < kKeyRows; ++n)
        if (rows[n].directInput != 0 && rows[n].scancode < kMapSize)
            sScanToDIKey[rows[n].scancode] = rows[n].directInput;
}

void UpdateKeyMap(LayoutLookup layout) {
    if (layout == nullptr)
        layout = CurrentLayout;
    const KeyRow* rows = GetKeyRows();
    std::set<int> freeKeys(sUndefinedWinKeys, sUndefinedWinKeys + kUndefinedWinKeys);
    std::map<int, uint16_t> fixed;
    for (int n = 0; n < kKeyRows; ++n)
        if ((rows[n].virtualKey & 0xFF) != 0)
            fixed.emplace(rows[n].usKeycode, rows[n].virtualKey);

    std::map<int, uint16_t> built;
    for (int n = 0; n < kKeyRows; ++n) {
        const int k = layout(rows[n].scancode);
        if (k == 0)
            continue;
        uint16_t v;
        // On a French layout the key at SDL's A position types q, so it gets 81, the Q key's code,
        // and not the 65 of its own row.
        auto f = fixed.find(k);
        if (f != fixed.end())
            v = f->second;  // the key types what a US key types: that key's virtual key
        else if ((rows[n].virtualKey & 0xFF) != 0)
            v = rows[n].virtualKey;
        else if (!freeKeys.empty())
            v = static_cast<uint16_t>(*freeKeys.begin() | kSecondary);
        else
            continue;
        if ((v & 0xFF) == 0)
            continue;
        auto old = built.find(k);
        // For a key code typed by two keys the earlier row stays, unless it is secondary and the
        // new one is primary: 0x8007 gives way to 186, but 186 not to 0x8007.
        if (old != built.end() && !((old->second & kSecondary) != 0 && (v & kSecondary) == 0))
            continue;
        built[k] = v;
        freeKeys.erase(v & 0xFF);
    }
    sKeyToWinKey.clear();
    for (const auto& entry : built)
        sKeyToWinKey.emplace(entry.first, static_cast<uint8_t>(entry.second & 0xFF));
}

int WinScancodeToScancode(unsigned winScancode) {
    return winScancode < kMapSize ? static_cast<int>(sWinScanToScan[winScancode]) : 0;
}

}  // namespace KeyMap

namespace SDL {

unsigned ScancodeToWinScancode(int scancode) {
    return scancode >= 0 && scancode < KeyMap::kMapSize ? KeyMap::sScanToWinScan[scancode] : 0;
}

unsigned ScancodeToDirectInputKey(int scancode) {
    return scancode >= 0 && scancode < KeyMap::kMapSize ? KeyMap::sScanToDIKey[scancode] : 0;
}

int KeycodeToWinVirtualKey(int keycode) {
    auto found = KeyMap::sKeyToWinKey.find(keycode);
    return found != KeyMap::sKeyToWinKey.end() ? found->second : 0;
}

int UnsideWinVirtualKey(int virtualKey) {
    switch (virtualKey) {
        case 160:
        case 161:
            return 16;
        case 162:
        case 163:
            return 17;
        case 164:
        case 165:
            return 18;
        default:
            return virtualKey;
    }
}

}  // namespace SDL
}  // namespace PVX

namespace {

std::string KeyName(int number) {
    char key[32];
    std::snprintf(key, sizeof(key), "ScanCode_%d", number);
    return PVX::GetResString(key, "");
}

}  // namespace

std::string GetKeyNameTextU(int lParam) {
    int number = (lParam >> 16) & 0xFF;
    if ((lParam & (1 << 24)) != 0)
        number |= 0x80;
    if (number == 0xC5)
        number = 0x8D;
    std::string name = KeyName(number);
    // Bit 23 is the 0x80 bit of the key number itself. A number such as 0x9C is tried as
    // ScanCode_156 and then as ScanCode_28; a key marked only by bit 24 gets no second try.
    if (name.empty() && (lParam & (1 << 23)) != 0)
        name = KeyName(number & ~0x80);
    return name;
}

int GetKeyNameTextW(long lParam, wchar_t* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    PVX::StrCopyFromSystem(buffer, static_cast<size_t>(size), GetKeyNameTextU(static_cast<int>(lParam)));
    // The length is counted in the buffer, so a shortened name reports its shortened length.
    return static_cast<int>(wcslen(buffer));
}
