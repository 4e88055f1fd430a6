/*
 * Feeds SDL events to the message translation and checks the window messages that come out, along
 * with the cursor, clip, capture and relative-mode state that goes with them. Most tests hand an
 * event straight to MSG_Mac::ProcessEvent and then read one of two records: Take drains what was
 * queued for this thread, and gSent holds what was sent directly to RecordingProc. Two tests pump
 * SDL's own queue instead and register the translation as a handler for that time. Focus comes
 * from two globals that a test sets before the event, since the translation asks for it while it
 * works.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HWND_Mac.h"
#include "PVXRuntime.h"
#include "PVXSDL.h"
#include "PVXThreadAPI.h"
#include "WinCursors.h"
#include "WinEventTranslation.h"
#include "WinMsgPump.h"
#include "WinMsgWindowHooks.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

namespace {

// The defaulted comparison lets whole message lists be checked at once, so order and surplus
// messages count too.
struct Got {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Got&) const = default;
};

// Used by gtest to print a failed comparison; std::dec at the end puts the stream back to decimal.
std::ostream& operator<<(std::ostream& os, const Got& g) {
    return os << "{" << g.message << ", 0x" << std::hex << g.wParam << ", 0x" << g.lParam << std::dec << "}";
}

std::vector<Got> gSent;  // what reached the window procedure
WINDOWPOS gMoved{};
// What the translation sees as the focused windows: SetUp installs lambdas that read these two, so
// a test changes focus by assignment.
HWND gKeyFocus = nullptr;
HWND gMouseFocus = nullptr;
std::vector<int> gQuitCodes;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    gSent.push_back({message, wParam, lParam});
    if (message == WM_WINDOWPOSCHANGED) {
        // Copied here because gSent keeps just the address in lParam, not the structure behind it.
        gMoved = *reinterpret_cast<const WINDOWPOS*>(lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return 0;
}

// SDL's dummy driver: windows without OpenGL, no focus, no cursors. The
// window objects are made around plain SDL windows; focus comes from the
// test.
class EventTranslationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Relative mode needs the dummy driver: an earlier suite's SDL (the
        // offscreen driver, which has none) is ended first.
        const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
        if (driver != nullptr && std::strcmp(driver, "dummy") != 0)
            SDL_Quit();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        PVX::SDL::Init();
        PVX::Internal::SetInitialized(true);
        // This thread plays both parts: the UI thread and the game thread
        // that owns the windows, so it needs a handle with a message queue.
        sSavedThreadID = ThreadHANDLE::CurrentID();
        // Made once and kept, so a repeated run of the suite uses the same handle.
        if (sSelf == nullptr)
            sSelf = new ThreadHANDLE(nullptr, nullptr, 0, false);
        ThreadHANDLE::SetCurrentID(sSelf->GetID());
        sClass.lpfnWndProc = RecordingProc;
        sClass.lpszClassName = "EventTranslationTest";
    }
    static void TearDownTestSuite() {
        // The hooks, focus source and quit handler are process-wide. They are put back so that
        // later suites don't run with the ones set here.
        PVX::gWinMsgWindowHooks.LogicalMousePosition = nullptr;
        PVX::gWinMsgWindowHooks.SetCursor = nullptr;
        PVX::gWindowEventHooks = PVX::WindowEventHooks{};
        MSG_Mac::SetFocusSource({HWND_Mac::GetKeyFocus, HWND_Mac::GetMouseFocus});
        MSG_Mac::SetQuitHandler(nullptr);
        ThreadHANDLE::SetCurrentID(sSavedThreadID);
        SDL_Quit();  // other suites of this program start SDL with their own driver
    }
    void SetUp() override {
        PVX::Internal::mWinMainRunning = true;
        PVX::Internal::mAppSuspended = false;
        gMoved = WINDOWPOS{};
        mWindow = MakeWindow(false);
        gKeyFocus = mWindow;
        gMouseFocus = nullptr;
        MSG_Mac::SetFocusSource({[] { return gKeyFocus; }, [] { return gMouseFocus; }});
        gQuitCodes.clear();
        MSG_Mac::SetQuitHandler([](int code) { gQuitCodes.push_back(code); });
        MSG_Mac::Init();
        // Kept so that tests can turn client coordinates into screen coordinates, which are larger
        // by the window's position.
        SDL_GetWindowPosition(mWindow->GetSDLWindow(), &mWindowX, &mWindowY);
        // Making the window can leave traces in three places: SDL's events, the thread's messages
        // and gSent. All three are emptied so that a test sees just its own.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Take();
        gSent.clear();
    }
    void TearDown() override {
        // Focus, relative mode, clip and capture may all refer to the window, so they are reset
        // before the windows are destroyed.
        gKeyFocus = nullptr;
        MSG_Mac::CaptureMouse(false);
        PVX::Cursor::Show(true);
        ClipCursor(nullptr);
        SetCapture(nullptr);
        mWindows.clear();
        PVX::Internal::mWinMainRunning = false;
    }

    // mWindows owns the window; the returned pointer is good until that list is cleared.
    HWND MakeWindow(bool wide) {
        SDL_Window* sdl = SDL_CreateWindow("test", 0, 0, 640, 480, 0);
        EXPECT_NE(sdl, nullptr) << SDL_GetError();
        mWindows.push_back(std::make_unique<HWND_Mac>(sdl, &sClass, wide));
        return mWindows.back().get();
    }
    Uint32 Id(HWND window = nullptr) { return SDL_GetWindowID((window ? window : mWindow)->GetSDLWindow()); }

    // Everything queued for this thread, oldest first.
    static std::vector<Got> Take() {
        // The limit of 64 ends the loop even if every peek were to produce another message.
        std::vector<Got> got;
        MSG msg;
        while (got.size() < 64 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            got.push_back({msg.message, msg.wParam, msg.lParam});
        return got;
    }
    // Empties the whole queue and drops the messages of other kinds, so it can't be followed by a
    // Take for the rest.
    static std::vector<UINT> TakeMessages(UINT only) {
        std::vector<UINT> out;
        for (const Got& g : Take())
            if (g.message == only)
                out.push_back(g.message);
        return out;
    }

    // Passes the event straight to the translation rather than through SDL's queue, so its
    // messages are ready on return. A windowID of 0 means the fixture's window; tests use 9999 for
    // a window that is not ours.
    void Motion(int x, int y, int xrel = 0, int yrel = 0, Uint32 windowID = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowID != 0 ? windowID : Id();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        MSG_Mac::ProcessEvent(e);
    }
    // Carries no position: the messages take theirs from the last motion, which is why tests call
    // Motion first.
    void Button(Uint8 button, bool down, Uint8 clicks = 1, Uint32 windowID = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowID != 0 ? windowID : Id();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        MSG_Mac::ProcessEvent(e);
    }
    void Key(SDL_Keycode sym, SDL_Scancode scan, bool down, Uint8 repeat = 0, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = Id();
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        e.key.keysym.mod = mod;
        MSG_Mac::ProcessEvent(e);
    }
    void WindowEvent(Uint8 what, HWND window = nullptr, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = Id(window);
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        MSG_Mac::ProcessEvent(e);
    }

    static WNDCLASSEXA sClass;
    static ThreadHANDLE* sSelf;
    static DWORD sSavedThreadID;
    std::vector<std::unique_ptr<HWND_Mac>> mWindows;
    HWND mWindow = nullptr;
    int mWindowX = 0, mWindowY = 0;
};
WNDCLASSEXA EventTranslationTest::sClass{};
ThreadHANDLE* EventTranslationTest::sSelf = nullptr;
DWORD EventTranslationTest::sSavedThreadID = 0;

// Packs a point as the messages do, x in the low word and y in the high one: (10, 20) gives
// 0x0014000A. The masks keep a negative coordinate from spilling into the other half.
LPARAM Word(int x, int y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

TEST_F(EventTranslationTest, MouseButtonsGiveTheirMessagesAndFlags) {
    struct Row {
        Uint8 button;
        bool down;
        Uint8 clicks;
        UINT message;  // 0: nothing
        WPARAM wParam;
    };
    // wParam describes the buttons after the event, so a press carries its own flag and its
    // release does not. A third click is a plain press again. The X buttons also put their number,
    // 1 or 2, in the high word, on release too. Button 6 has no message.
    const Row rows[] = {
        {SDL_BUTTON_LEFT, true, 1, WM_LBUTTONDOWN, MK_LBUTTON},
        {SDL_BUTTON_LEFT, false, 1, WM_LBUTTONUP, 0},
        {SDL_BUTTON_LEFT, true, 2, WM_LBUTTONDBLCLK, MK_LBUTTON},
        {SDL_BUTTON_LEFT, false, 2, WM_LBUTTONUP, 0},
        {SDL_BUTTON_LEFT, true, 3, WM_LBUTTONDOWN, MK_LBUTTON},
        {SDL_BUTTON_LEFT, false, 3, WM_LBUTTONUP, 0},
        {SDL_BUTTON_RIGHT, true, 2, WM_RBUTTONDOWN, MK_RBUTTON},  // only the left button double-clicks
        {SDL_BUTTON_RIGHT, false, 1, WM_RBUTTONUP, 0},
        {SDL_BUTTON_MIDDLE, true, 1, WM_MBUTTONDOWN, MK_MBUTTON},
        {SDL_BUTTON_MIDDLE, false, 1, WM_MBUTTONUP, 0},
        {SDL_BUTTON_X1, true, 1, WM_XBUTTONDOWN, (1u << 16) | MK_XBUTTON1},
        {SDL_BUTTON_X1, false, 1, WM_XBUTTONUP, 1u << 16},
        {SDL_BUTTON_X2, true, 1, WM_XBUTTONDOWN, (2u << 16) | MK_XBUTTON2},
        {SDL_BUTTON_X2, false, 1, WM_XBUTTONUP, 2u << 16},
        {6, true, 1, 0, 0},
        {6, false, 1, 0, 0},
    };
    Motion(10, 20);
    Take();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "button " << int(row.button) << " down " << row.down << " clicks "
                                        << int(row.clicks));
        Button(row.button, row.down, row.clicks);
        const std::vector<Got> expected =
            row.message != 0 ? std::vector<Got>{{row.message, row.wParam, Word(10, 20)}} : std::vector<Got>{};
        EXPECT_EQ(Take(), expected);
    }

    // The button state follows presses on windows that are not ours too.
    Button(SDL_BUTTON_LEFT, true, 1, 9999);
    Button(SDL_BUTTON_RIGHT, true);
    EXPECT_EQ(Take(), (std::vector<Got>{{WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, Word(10, 20)}}));
    // Both buttons are let go, and the messages dropped, so that none stays held.
    Button(SDL_BUTTON_LEFT, false, 1, 9999);
    Button(SDL_BUTTON_RIGHT, false);
    Take();
}

TEST_F(EventTranslationTest, WheelUsesScreenCoordinatesAndShiftFlag) {
    Motion(10, 20);
    // MK_SHIFT follows from this key event; the wheel event itself says nothing about modifiers.
    Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true, 0, KMOD_LSHIFT);
    Take();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = Id();
    e.wheel.y = -1;
    MSG_Mac::ProcessEvent(e);
    // Wheel messages carry screen coordinates, unlike the other mouse messages, hence the window
    // position added to (10, 20).
    const LPARAM screen = Word(mWindowX + 10, mWindowY + 20);
    const std::vector<Got> down = Take();
    ASSERT_EQ(down.size(), 1u);
    // One notch is 120, and its sign is kept in the high word: -120 is 0xFF88.
    EXPECT_EQ(down[0], (Got{WM_MOUSEWHEEL, 0xFF880000u | MK_SHIFT, screen}));
    EXPECT_EQ(HIWORD(down[0].wParam), 0xFF88);

    Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false);
    Take();
    e.wheel.x = 2;
    e.wheel.y = 1;
    // One SDL event with both directions gives two messages, the horizontal one first: 2 notches
    // are 240 and 1 is 120.
    MSG_Mac::ProcessEvent(e);
    EXPECT_EQ(Take(),
              (std::vector<Got>{{WM_MOUSEHWHEEL, 240u << 16, screen}, {WM_MOUSEWHEEL, 120u << 16, screen}}));
}

TEST_F(EventTranslationTest, MotionQueuesMoveAndSetCursorAndFollowsTheClip) {
    Motion(30, 40);
    EXPECT_EQ(Take(), (std::vector<Got>{{WM_MOUSEMOVE, 0, Word(30, 40)},
                                        {WM_SETCURSOR, reinterpret_cast<WPARAM>(mWindow), HTCLIENT}}));
    POINT p{};
    ASSERT_EQ(GetCursorPos(&p), 1);
    EXPECT_EQ(p.x, mWindowX + 30);
    EXPECT_EQ(p.y, mWindowY + 40);
    EXPECT_EQ(GetCursorPos(nullptr), 0);

    // Clipping moves the pointer in at once and confines later motion.
    const RECT clip{mWindowX + 100, mWindowY + 100, mWindowX + 200, mWindowY + 150};
    ASSERT_EQ(ClipCursor(&clip), 1);
    // The pointer stood at (30, 40), left of and above the clip, so it goes to the nearest corner,
    // (100, 100).
    GetCursorPos(&p);
    EXPECT_EQ(p.x, mWindowX + 100);
    EXPECT_EQ(p.y, mWindowY + 100);
    Motion(300, 300);
    // Right and bottom edges are exclusive: a clip ending at 200 and 150 stops the pointer at 199
    // and 149.
    EXPECT_EQ(Take().front(), (Got{WM_MOUSEMOVE, 0, Word(199, 149)}));
    EXPECT_FALSE(SDL_GetRelativeMouseMode());  // the cursor still shows

    // A window that is not ours gives nothing and keeps the position.
    Motion(5, 5, 0, 0, 9999);
    EXPECT_TRUE(Take().empty());
    GetCursorPos(&p);
    EXPECT_EQ(p.x, mWindowX + 199);
}

TEST_F(EventTranslationTest, MotionConvertsPhysicalToLogical) {
    mWindow->ConfigureLogical(true, 512, 384, 0);  // full screen on 1024 by 768: half scale
    SDL_GetWindowPosition(mWindow->GetSDLWindow(), &mWindowX, &mWindowY);
    ClipCursor(nullptr);
    gSent.clear();
    Take();
    // At half scale 200 becomes 100, and 101 becomes 50.5, which rounds to 51.
    Motion(200, 101);
    EXPECT_EQ(Take().front(), (Got{WM_MOUSEMOVE, 0, Word(100, 51)}));  // rounded half away from zero
}

TEST_F(EventTranslationTest, KeysGiveVirtualKeysAndScanCodes) {
    struct Row {
        SDL_Keycode sym;
        SDL_Scancode scan;
        bool down;
        Uint8 repeat;
        std::vector<Got> expected;
    };
    // lParam holds a count of 1 in the low word, the scan code in bits 16 to 23, the extended flag
    // in bit 24, "was down" in bit 30 and "released" in bit 31. So A (0x1E) gives 0x001E0001 when
    // pressed, 0x401E0001 when repeated and 0xC01E0001 when released. The cast through int32_t
    // extends the sign into a 64-bit LPARAM. Shift and Alt give the general key, not the left or
    // right one, and an unknown key gives nothing even with a valid scan code.
    const Row rows[] = {
        {SDLK_a, SDL_SCANCODE_A, true, 0, {{WM_KEYDOWN, 'A', 0x001E0001}}},
        {SDLK_a, SDL_SCANCODE_A, true, 1, {{WM_KEYDOWN, 'A', 0x401E0001}}},
        {SDLK_a, SDL_SCANCODE_A, false, 0, {{WM_KEYUP, 'A', static_cast<LPARAM>(int32_t(0xC01E0001u))}}},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 0, {{WM_KEYDOWN, 0x27, 0x014D0001}}},  // extended: bit 24
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true, 0, {{WM_KEYDOWN, 0x10, 0x002A0001}}},
        {SDLK_RALT,
         SDL_SCANCODE_RALT,
         false,
         0,
         {{WM_KEYUP, 0x12, static_cast<LPARAM>(int32_t(0xC1380001u))}}},
        {SDLK_UNKNOWN, SDL_SCANCODE_A, true, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.sym << " down " << row.down);
        Key(row.sym, row.scan, row.down, row.repeat);
        EXPECT_EQ(Take(), row.expected);
    }
}

TEST_F(EventTranslationTest, TextBecomesCharactersForTheWindowsFlavour) {
    struct Row {
        bool wide;
        const char* utf8;
        std::vector<WPARAM> units;
    };
    // Each unit becomes one WM_CHAR, in the code page for a narrow window and in UTF-16 for a wide
    // one. The literal with the lone 'a' is written in two pieces because a hex escape would
    // otherwise swallow the 'a' as another digit.
    const Row rows[] = {
        {false, "\xC3\xA9", {233}},  // code page 1252
        {true, "\xC3\xA9", {0xE9}},
        {false, "ab", {'a', 'b'}},
        {true, "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},  // one surrogate each
        // What the code page cannot hold is not typed, not typed as '?';
        // a '?' typed stays one.
        {false, "\xE5\x90\x8D" "a\xE5\x89\x8D", {'a'}},
        {false, "?\xF0\x9F\x98\x80?", {'?', '?'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        HWND window = MakeWindow(row.wide);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = Id(window);
        // Copies at most one byte less than the field holds; the event starts zeroed, so the text
        // always stays terminated.
        std::strncpy(e.text.text, row.utf8, sizeof e.text.text - 1);
        MSG_Mac::ProcessEvent(e);
        std::vector<Got> expected;
        for (WPARAM unit : row.units)
            expected.push_back({WM_CHAR, unit, 1});
        EXPECT_EQ(Take(), expected);
    }
}

TEST_F(EventTranslationTest, FocusSequences) {
    HWND other = MakeWindow(false);
    struct Step {
        Uint8 event;
        HWND* keyFocusAfter;
        std::vector<Got> sent;
    };
    HWND none = nullptr;
    // The steps build on each other. The application message comes with the first loss, which
    // leaves no focused window, and with the gain after it; the second loss goes to another window
    // of ours, so that loss and the next gain leave it out.
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST,
         &none,
         {{WM_KILLFOCUS, 0, 0}, {WM_ACTIVATE, 0, 0}, {WM_ACTIVATEAPP, 0, 0}}},
        {SDL_WINDOWEVENT_FOCUS_GAINED,
         &mWindow,
         {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, 1, 0}, {WM_SETFOCUS, 0, 0}}},
        // Focus moving to another window of ours: the application stays active.
        {SDL_WINDOWEVENT_FOCUS_LOST, &other, {{WM_KILLFOCUS, 0, 0}, {WM_ACTIVATE, 0, 0}}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, &mWindow, {{WM_ACTIVATE, 1, 0}, {WM_SETFOCUS, 0, 0}}},
        {SDL_WINDOWEVENT_CLOSE, &mWindow, {{WM_CLOSE, 0, 0}}},
        // A resize asks for the window's picture again.
        {SDL_WINDOWEVENT_RESIZED, &mWindow, {{WM_PAINT, 0, 0}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.event));
        gSent.clear();
        // Set before the event, because on a loss the translation looks at who has the focus now
        // to decide whether the application is still active.
        gKeyFocus = *step.keyFocusAfter;
        WindowEvent(step.event);
        EXPECT_EQ(gSent, step.sent);
        // The application counts as suspended exactly while none of its windows has the keyboard
        // focus.
        EXPECT_EQ(PVX::Internal::mAppSuspended.load(), gKeyFocus == nullptr);
    }
}

TEST_F(EventTranslationTest, QuitClosesWindowsOrEndsTheProgram) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    MSG_Mac::ProcessEvent(quit);
    // With a window open, quitting arrives as a press on its close box and the quit handler is not
    // called. With no window left, the handler gets code 0.
    EXPECT_EQ(Take(), (std::vector<Got>{{WM_NCLBUTTONDOWN, HTCLOSE, 0}}));
    EXPECT_TRUE(gQuitCodes.empty());

    mWindows.clear();
    MSG_Mac::ProcessEvent(quit);
    EXPECT_EQ(gQuitCodes, std::vector<int>{0});
}

TEST_F(EventTranslationTest, WindowMoveIsSentFromTheTimerThread) {
    WindowEvent(SDL_WINDOWEVENT_MOVED, nullptr, 300, 200);
    // The message comes from another thread at a time of its own, so the test polls, with five
    // seconds as the limit, rather than hang. SetUp cleared gMoved, so a null hwnd means it has
    // not arrived yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gMoved.hwnd == nullptr && std::chrono::steady_clock::now() < deadline) {
        Take();  // serves the sent list
        SDL_Delay(1);
    }
    ASSERT_EQ(gMoved.hwnd, mWindow);
    EXPECT_EQ(gMoved.x, 300);
    EXPECT_EQ(gMoved.y, 200);
    // A move carries no size: the fields stay 0 and SWP_NOSIZE tells the receiver to ignore them.
    EXPECT_EQ(gMoved.cx, 0);
    EXPECT_EQ(gMoved.flags, SWP_NOSIZE);
}

TEST_F(EventTranslationTest, RelativeModeDropsTwoMotionsAndMovesByDeltas) {
    // ProcessEvents hands SDL's queued events to this handler. It is needed because this test
    // pushes its motions into the queue instead of calling ProcessEvent, and it is taken out again
    // at the end.
    PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, MSG_Mac::ProcessEvent);
    Motion(50, 60);
    MSG_Mac::CaptureMouse(true);
    ASSERT_TRUE(SDL_GetRelativeMouseMode());
    // Switching the mode may queue motions of its own, which would be counted among the dropped
    // ones.
    SDL_FlushEvent(SDL_MOUSEMOTION);
    Take();
    for (int i = 0; i < 3; ++i) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = Id();
        // The deltas 5, 10 and 15 all differ, so the final position shows which motion was used:
        // the first two are dropped and x grows by 15, y by -1.
        e.motion.xrel = 5 * (i + 1);
        e.motion.yrel = -1;
        SDL_PushEvent(&e);
    }
    PVX::SDL::ProcessEvents();
    EXPECT_EQ(TakeMessages(WM_MOUSEMOVE).size(), 1u);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, mWindowX + 50 + 15);
    EXPECT_EQ(p.y, mWindowY + 60 - 1);

    // Setting the position in relative mode reports it through the next pump.
    ASSERT_EQ(SetCursorPos(mWindowX + 7, mWindowY + 8), 1);
    PVX::SDL::ProcessEvents();
    EXPECT_EQ(Take().front(), (Got{WM_MOUSEMOVE, 0, Word(7, 8)}));

    // Leaving relative mode puts the real pointer where the game's is.
    MSG_Mac::CaptureMouse(false);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    int x = 0, y = 0;
    // SDL reports client coordinates, so the pointer should read 7 and 8, the position last set,
    // without the window's offset.
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, nullptr);
}

TEST_F(EventTranslationTest, HiddenCursorInsideClipTurnsRelativeModeOn) {
    struct Row {
        bool clip;
        bool visible;
        bool focus;
        bool relative;
    };
    // Relative mode needs all three at once: a clip, a hidden cursor and the keyboard focus. The
    // rows share state from one to the next, so the mode is seen going on, off and on again.
    const Row rows[] = {
        {true, false, true, true},   {true, true, true, false}, {false, false, true, false},
        {true, false, false, false}, {true, false, true, true}, {true, true, true, false},
    };
    const RECT rect{mWindowX, mWindowY, mWindowX + 100, mWindowY + 100};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.clip << row.visible << row.focus);
        // The focus change alone triggers nothing; the cursor and clip calls after it make the
        // mode be worked out anew.
        gKeyFocus = row.focus ? mWindow : nullptr;
        PVX::Cursor::Show(row.visible);
        ClipCursor(row.clip ? &rect : nullptr);
        EXPECT_EQ(SDL_GetRelativeMouseMode() == SDL_TRUE, row.relative);
    }
}

TEST_F(EventTranslationTest, SetCursorPosNeedsKeyboardFocus) {
    PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, MSG_Mac::ProcessEvent);
    Motion(10, 10);
    gKeyFocus = nullptr;
    // Without the focus the call returns 0 and the position stays at (10, 10), even after the
    // events are pumped.
    EXPECT_EQ(SetCursorPos(mWindowX + 70, mWindowY + 80), 0);
    PVX::SDL::ProcessEvents();
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, mWindowX + 10);

    gKeyFocus = mWindow;
    EXPECT_EQ(SetCursorPos(mWindowX + 70, mWindowY + 80), 1);
    // The dummy driver's warp moves SDL's pointer but names no window in
    // its motion event; with the mouse focus set, the position is read from
    // SDL's pointer.
    gMouseFocus = mWindow;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, mWindowX + 70);
    EXPECT_EQ(p.y, mWindowY + 80);
    PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, nullptr);
}

TEST_F(EventTranslationTest, SetCaptureTellsThePreviousWindow) {
    HWND other = MakeWindow(false);
    EXPECT_EQ(SetCapture(mWindow), nullptr);
    EXPECT_TRUE(gSent.empty());
    // The call returns the previous holder, and that window is told with the new holder in lParam.
    EXPECT_EQ(SetCapture(other), mWindow);
    EXPECT_EQ(gSent, (std::vector<Got>{{WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(other)}}));
    gSent.clear();
    // Setting the same window again, or giving the capture up with null, returns the holder but
    // sends no message.
    EXPECT_EQ(SetCapture(other), other);
    EXPECT_EQ(SetCapture(nullptr), other);
    EXPECT_TRUE(gSent.empty());
}

}  // namespace
