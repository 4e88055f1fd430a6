// Accented letters typed through the X server on keys of their own (key
// codes the keyboard had free, as on a keyboard with an Ñ key), under the
// UTF-8 character types the game sets: each press types its letter once and
// its release nothing, with the built-in input method and with one that is
// named but not running; Xlib hands SDL the key's text in Latin-1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>

#include "PVXDisplayKeys.h"
#include "XDriver.h"

// Xlib last: its macros (None, Bool, Status) stay out of the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Letter {
    const char* keysym;
    unsigned char latin1;
    const char* utf8;
};
const Letter kLetters[] = {
    {"ediaeresis", 0xEB, "\xC3\xAB"}, {"Ntilde", 0xD1, "\xC3\x91"}, {"uacute", 0xFA, "\xC3\xBA"}};

struct InputMethod {
    const char* name;
    const char* modifiers;  // XMODIFIERS
};
const InputMethod kInputMethods[] = {{"the built-in input method", ""},
                                     {"an input method that is not running", "@im=qelabsent"}};

class DisplayKeysGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || !sDriver.Open(display))
            return;
        std::vector<std::string> names;
        for (const Letter& letter : kLetters)
            names.emplace_back(letter.keysym);
        // Before SDL reads the keyboard's mapping.
        sBound = sDriver.BindKeys(names) != 0;
    }
    static void TearDownTestSuite() { sDriver.Disconnect(); }

    void SetUp() override {
        if (!sBound)
            GTEST_SKIP() << "no X display with spare key codes";
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    void TearDown() override { Close(); }

    void Close() {
        if (m_pWindow != nullptr)
            SDL_DestroyWindow(m_pWindow);
        m_pWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("XMODIFIERS");
    }

    // A window of this process on the X server, shown and focused.
    void Open(const InputMethod& method) {
        setenv("XMODIFIERS", method.modifiers, 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        m_pWindow = SDL_CreateWindow("keys", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        PVX::SDL::UseLatin1KeyText(m_pWindow);
        SDL_StartTextInput();
        bool found = false;
        for (int i = 0; i < 100 && !found; ++i) {
            Text(0.02);
            found = sDriver.FindWindowOf(getpid()) != 0;
        }
        ASSERT_TRUE(found) << "the window is not shown";
        ASSERT_TRUE(sDriver.Focus());
        Text(0.2);
    }

    // The text SDL gives over the seconds.
    static std::string Text(double seconds) {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_TEXTINPUT)
                    text += event.text.text;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return text;
    }

    // What Xlib's key lookup gives SDL for the key.
    std::string Lookup(const char* keysym) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(m_pWindow, &info))
            return "no display";
        Display* display = info.info.x11.display;
        XKeyEvent event{};
        event.type = KeyRelease;
        event.display = display;
        event.window = info.info.x11.window;
        event.keycode = XKeysymToKeycode(display, XStringToKeysym(keysym));
        char text[32] = {};
        KeySym symbol = 0;
        const int length = XLookupString(&event, text, sizeof text, &symbol, nullptr);
        return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
    }

    static XDriver sDriver;
    static bool sBound;
    SDL_Window* m_pWindow = nullptr;
};

XDriver DisplayKeysGl::sDriver;
bool DisplayKeysGl::sBound = false;

TEST_F(DisplayKeysGl, EachKeyTypesItsLetterOnceWithOrWithoutAnInputMethod) {
    for (const InputMethod& method : kInputMethods) {
        SCOPED_TRACE(method.name);
        ASSERT_NO_FATAL_FAILURE(Open(method));
        for (const Letter& letter : kLetters) {
            SCOPED_TRACE(letter.keysym);
            EXPECT_EQ(Lookup(letter.keysym), std::string(1, static_cast<char>(letter.latin1)));
            ASSERT_TRUE(sDriver.KeyState(letter.keysym, true));
            EXPECT_EQ(Text(0.3), letter.utf8);
            ASSERT_TRUE(sDriver.KeyState(letter.keysym, false));
            EXPECT_EQ(Text(0.3), "");
        }
        Close();
    }
}

}  // namespace
