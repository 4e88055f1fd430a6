#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

#include "KeyMap.h"
#include "PVXPaths.h"
#include "PVXSDL.h"
#include "PVXStrings.h"
#include "TempDir.h"

namespace {

// SDL's own default key map stands for the US layout under the dummy driver.
class KeyMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        PVX::SDL::Init();
    }
    static void TearDownTestSuite() { PVX::SDL::Quit(); }
    void TearDown() override { PVX::KeyMap::UpdateKeyMap(); }

    static int VirtualKeyOf(int scancode) {
        return PVX::SDL::KeycodeToWinVirtualKey(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
    }
};

TEST_F(KeyMapTest, UsLayoutGivesTheTableCodes) {
    struct Case {
        int scancode;
        int virtualKey;
        unsigned winScancode;
        unsigned directInput;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, 65, 0x1E, 0x1E},
        {SDL_SCANCODE_KP_ENTER, 13, 0x11C, 156},
        {SDL_SCANCODE_RETURN, 13, 0x1C, 28},
        {SDL_SCANCODE_LSHIFT, 160, 0x2A, 42},
        {SDL_SCANCODE_RCTRL, 163, 0x11D, 157},
        {SDL_SCANCODE_HOME, 36, 0x147, 199},
        {SDL_SCANCODE_KP_7, 103, 0x47, 71},
        {SDL_SCANCODE_PRINTSCREEN, 124, 0x64, 100},
        {SDL_SCANCODE_SCROLLLOCK, 125, 0x65, 101},
        {SDL_SCANCODE_PAUSE, 126, 0x66, 102},
        {SDL_SCANCODE_NUMLOCKCLEAR, 144, 0x145, 69},
        {SDL_SCANCODE_KP_EQUALS, 19, 0x45, 197},
        {SDL_SCANCODE_LGUI, 91, 0x15B, 219},
        {SDL_SCANCODE_KP_MULTIPLY, 106, 0x37, 55},
        {SDL_SCANCODE_KP_DIVIDE, 111, 0x135, 181},
        {SDL_SCANCODE_0, 48, 0x0B, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scancode);
        EXPECT_EQ(VirtualKeyOf(c.scancode), c.virtualKey);
        EXPECT_EQ(PVX::SDL::ScancodeToWinScancode(c.scancode), c.winScancode);
        EXPECT_EQ(PVX::SDL::ScancodeToDirectInputKey(c.scancode), c.directInput);
        EXPECT_EQ(PVX::KeyMap::WinScancodeToScancode(c.winScancode), c.scancode);
    }
    EXPECT_EQ(PVX::SDL::ScancodeToWinScancode(SDL_SCANCODE_F13), 0u);  // its code went to Print Screen
    EXPECT_EQ(PVX::SDL::KeycodeToWinVirtualKey(0x12345), 0);
}

TEST_F(KeyMapTest, UnsidedModifiers) {
    const int cases[][2] = {{160, 16}, {161, 16}, {162, 17}, {163, 17},
                            {164, 18}, {165, 18}, {65, 65},  {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PVX::SDL::UnsideWinVirtualKey(c[0]), c[1]) << c[0];
}

// A German layout: Y and Z swapped, o-umlaut right of L, '#' on the key
// SDL calls backslash (so the non-US hash key, which also reports '#',
// yields to it), '<' on the non-US backslash key; plus two keys typing u-umlaut, the first (Power) without a
// code of its own, the later one (Execute) with a primary code.
int GermanLayout(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_Y:
            return 'z';
        case SDL_SCANCODE_Z:
            return 'y';
        case SDL_SCANCODE_SEMICOLON:
            return 0xF6;
        case SDL_SCANCODE_BACKSLASH:
            return '#';
        case SDL_SCANCODE_NONUSBACKSLASH:
            return '<';
        case SDL_SCANCODE_POWER:
            return 0xFC;
        case SDL_SCANCODE_EXECUTE:
            return 0xFC;
        default:
            return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    }
}

TEST_F(KeyMapTest, LayoutDecidesTheVirtualKey) {
    PVX::KeyMap::UpdateKeyMap(GermanLayout);
    const int cases[][2] = {{'z', 90}, {'y', 89}, {0xF6, 186}, {'<', 7}, {0xFC, 43}, {'#', 220}, {'a', 65}};
    for (const auto& c : cases)
        EXPECT_EQ(PVX::SDL::KeycodeToWinVirtualKey(c[0]), c[1]) << c[0];
}

TEST_F(KeyMapTest, KeymapChangeEventRebuildsAndIsDropped) {
    PVX::KeyMap::UpdateKeyMap(GermanLayout);
    ASSERT_EQ(PVX::SDL::KeycodeToWinVirtualKey('<'), 7);
    SDL_Event event{};
    event.type = SDL_KEYMAPCHANGED;
    SDL_PushEvent(&event);
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_KEYMAPCHANGED, SDL_KEYMAPCHANGED), 0);
    EXPECT_EQ(PVX::SDL::KeycodeToWinVirtualKey('<'), 0);
    EXPECT_EQ(PVX::SDL::KeycodeToWinVirtualKey('z'), 90);
}

TEST_F(KeyMapTest, KeyNamesComeFromTheStringTables) {
    qeltest::TempDir resources;
    resources.WriteFile(
        "en/KeyNames.strings",
        "\"ScanCode_141\" = \"Equals\";\n\"ScanCode_30\" = \"A\";\n\"ScanCode_200\" = \"Up\";\n");
    setenv("PVX_LANGUAGE", "en", 1);
    PVX::SetResourcesFolder(resources.Path());
    PVX::RegisterStringFile("KeyNames");
    struct Case {
        long lParam;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0xC5L << 16, L"Equals"},             // 0xC5 stands for 0x8D
        {0x1EL << 16, L"A"},                  // plain
        {(0x48L << 16) | (1L << 24), L"Up"},  // extended adds 0x80
        {0x9EL << 16, L"A"},                  // unnamed, bit 23 set: retried without 0x80
        {(0x1EL << 16) | (1L << 24), L""},    // unnamed, 0x80 from bit 24 only: no retry
    };
    for (const Case& c : cases) {
        wchar_t buffer[16];
        EXPECT_EQ(GetKeyNameTextW(c.lParam, buffer, 16), static_cast<int>(wcslen(c.name))) << c.lParam;
        EXPECT_STREQ(buffer, c.name);
    }
    wchar_t small[3];
    EXPECT_EQ(GetKeyNameTextW(0xC5L << 16, small, 3), 2);
    PVX::SetResourcesFolder("");
}

}  // namespace
