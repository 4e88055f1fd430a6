/*
 * Exercises a Win32-style window API that runs on SDL windows: creating and destroying them,
 * scaling between physical and logical points, switching to full screen, and reading window
 * values, display modes and system parameters. A window procedure registered once for the suite
 * stores each message in gSeen, so a test makes an API call and then reads back what arrived. The
 * file-level globals also steer that procedure, for example to refuse WM_CREATE or to destroy the
 * window a second time. SetUp resets the message list and the switches before each test, and
 * TearDown destroys windows that are still open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HWND_Mac.h"
#include "PVXLastError.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "WinMsgClasses.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> gSeen;
// Copied as strings while WM_CREATE is handled, so the tests don't depend on how long the
// structure behind lParam lives.
std::string gCreateName, gCreateClass;
// The answer to WM_CREATE: 0 lets the creation go on, -1 makes CreateWindowExA return null.
LRESULT gCreateResult = 0;
// Starts at -1, which is neither of the results 0 and 1, so a 0 proves that the nested call ran.
int gDestroyAgain = -1;  // DestroyWindow's result from inside WM_DESTROY, when asked
bool gDestroyInHandler = false;
int gClipResets = 0;

// Records before it acts, so that messages sent from inside the handler land in gSeen after the
// one that caused them. WM_CREATE is answered here and doesn't reach DefWindowProcA, which keeps
// its result in the test's hands.
LRESULT WindowsRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    gSeen.push_back({message, wParam, lParam});
    if (message == WM_CREATE) {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        gCreateName = cs->lpszName != nullptr ? cs->lpszName : "";
        gCreateClass = cs->lpszClass != nullptr ? cs->lpszClass : "";
        return gCreateResult;
    }
    if (message == WM_DESTROY && gDestroyInHandler)
        gDestroyAgain = DestroyWindow(window);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Installed as the ClipCursor hook. Only a null rectangle counts, which in Win32 lets the cursor
// move freely again; a call with a real rectangle succeeds but leaves the count alone.
BOOL CountClipReset(const RECT* rect) {
    if (rect == nullptr)
        ++gClipResets;
    return 1;
}

std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (const Seen& s : gSeen)
        out.push_back(s.message);
    return out;
}

// Searches from the back, so of several equal messages the newest is found. The pointer leads into
// gSeen: the next recorded message or a clear can make it invalid, so read it at once.
const Seen* Last(UINT message) {
    for (auto it = gSeen.rbegin(); it != gSeen.rend(); ++it)
        if (it->message == message)
            return &*it;
    return nullptr;
}

// SDL's offscreen driver: no display server, but OpenGL windows and
// contexts (through EGL) and one 1024 by 768 display.
class WindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to come before Init, because SDL reads the variable when its video part starts. The
        // 1 replaces a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PVX::SDL::Init();
        // Held for the run: SDL unloads the GL driver with the last OpenGL
        // window, and the driver's own allocations would then read as leaks.
        SDL_GL_LoadLibrary(nullptr);
        WNDCLASSEXA cls{};
        cls.lpfnWndProc = WindowsRecordingProc;
        // Room for two 8-byte values, at offsets 0 and 8; the window value test fills both and
        // expects offset 10000 to be refused.
        cls.cbWndExtra = 16;
        // Create passes a window style of 0, yet the first test expects this class style back from
        // GWL_STYLE.
        cls.style = 0x23;
        cls.lpszClassName = "TestWindowClass";
        sAtom = RegisterClassExA(&cls);
        PVX::gWindowEventHooks.ClipCursor = CountClipReset;
    }
    static void TearDownTestSuite() { PVX::gWindowEventHooks.ClipCursor = nullptr; }
    // The names from WM_CREATE and gDestroyAgain aren't reset, so a test must cause its own
    // creation or nested destroy before it reads them.
    void SetUp() override {
        gSeen.clear();
        gCreateResult = 0;
        gDestroyInHandler = false;
        gClipResets = 0;
    }
    // Runs after a failed ASSERT too. The creation failure test relies on it, since it expects to
    // find no window with an SDL window behind it.
    void TearDown() override {
        for (HWND window : HWND_Mac::GetWindowsWithSDLWindow())
            DestroyWindow(window);
    }
    static HWND Create(int w, int h, const char* title = "Render Window") {
        return CreateWindowExA(0x40000, "TestWindowClass", title, 0, 123, 456, w, h, nullptr, nullptr,
                               nullptr, nullptr);
    }
    static ATOM sAtom;
};
ATOM WindowsTest::sAtom = 0;

TEST_F(WindowsTest, DefaultSizeWindowCoversDisplayZeroAndGetsItsMessages) {
    HWND window = Create(CW_USEDEFAULT, CW_USEDEFAULT);
    ASSERT_NE(window, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    // Compares the whole list, so an extra, missing or reordered message during creation fails the
    // test.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    // WM_SIZE packs the height into the high 16 bits and the width into the low 16: 768 * 65536 +
    // 1024 = 50332672.
    EXPECT_EQ(Last(WM_SIZE)->lParam, (768 << 16) | 1024);
    EXPECT_EQ(gCreateName, "Render Window");
    EXPECT_EQ(gCreateClass, "TestWindowClass");
    EXPECT_STREQ(SDL_GetWindowTitle(window->GetSDLWindow()), "Render Window");
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE), 0x40000);
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE), 0x23);
    // Only the low 16 bits are compared; the rest of the value is left open.
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC) & 0xFFFF, 0xBEEF);

    // From here WM_DESTROY calls DestroyWindow on the same window. The outer call must still
    // return 1, while the nested one returns 0 without sending WM_DESTROY again, which would
    // recurse without end.
    gDestroyInHandler = true;
    EXPECT_EQ(DestroyWindow(window), 1);
    EXPECT_EQ(gDestroyAgain, 0);  // the window was already dying
    EXPECT_EQ(Last(WM_DESTROY) != nullptr, true);
    // The old handle is passed on purpose: each call has to turn it down with a result.
    // GetLastError is read right after GetClientRect, before another call can change it.
    EXPECT_FALSE(HWND_Mac::IsValid(window));
    EXPECT_EQ(DestroyWindow(window), 0);
    EXPECT_EQ(GetClientRect(window, &client), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WindowsTest, CreationFailsWithoutAClassOrWhenCreateRefuses) {
    struct Case {
        const char* className;
        LRESULT createResult;
    };
    const Case cases[] = {
        {"NoSuchClass", 0},
        {reinterpret_cast<const char*>(uintptr_t(0xFFF0)), 0},  // an atom nobody registered
        {"TestWindowClass", -1},
    };
    for (const Case& c : cases) {
        gCreateResult = c.createResult;
        EXPECT_EQ(CreateWindowExA(0, c.className, "x", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
        // A refused creation must not leave a half-made window behind, even when the refusal comes
        // as late as WM_CREATE.
        EXPECT_TRUE(HWND_Mac::GetWindowsWithSDLWindow().empty());
    }
    gCreateResult = 0;
    // Win32 lets a class be named by its atom, passed as a small number in place of the string
    // pointer. The window made here is left to TearDown.
    EXPECT_NE(CreateWindowExA(0, reinterpret_cast<const char*>(uintptr_t(sAtom)), "x", 0, 0, 0, 64, 64,
                              nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

// The scale is logical size over real size: 1024 / 2560 = 0.4, so the physical x 1280 becomes 512.
// At scale 0.5 the points -3 and 3 give -1.5 and 1.5, which round to -2 and 2.
TEST_F(WindowsTest, ScaleMapsPhysicalToLogicalHalfAwayFromZero) {
    struct Case {
        int logicalW, logicalH, realW, realH;
        double scaleX, scaleY;
        int px, py, lx, ly;
    };
    const Case cases[] = {
        {1024, 768, 2560, 1440, 0.4, 0.5333, 1280, 720, 512, 384},
        {1024, 768, 2560, 1440, 0.4, 0.5333, 0, 0, 0, 0},
        {800, 600, 1600, 1200, 0.5, 0.5, -3, 3, -2, 2},
        {800, 600, 800, 600, 1.0, 1.0, -7, 9, -7, 9},
    };
    for (const Case& c : cases) {
        HWND window = Create(c.logicalW, c.logicalH);
        ASSERT_NE(window, nullptr);
        // Resizes through SDL directly, so the window keeps the logical size it was created with;
        // UpdateL2P then works out the scales from the two sizes.
        SDL_SetWindowSize(window->GetSDLWindow(), c.realW, c.realH);
        window->UpdateL2P();
        EXPECT_NEAR(window->GetScaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(window->GetScaleY(), c.scaleY, 1e-4);
        int x = c.px, y = c.py;
        window->P2L(x, y);
        EXPECT_EQ(x, c.lx);
        EXPECT_EQ(y, c.ly);
        // Leaves out the half-scale case, where rounding has lost the original: -3 and 3 became -2
        // and 2, and doubling those gives -4 and 4.
        if (c.px >= 0) {
            window->L2P(x, y);
            EXPECT_EQ(x, c.px);
            EXPECT_EQ(y, c.py);
        }
        DestroyWindow(window);
    }
}

TEST_F(WindowsTest, FullScreenKeepsTheLogicalSizeAndScalesToTheDisplay) {
    HWND window = Create(1024, 768);
    ASSERT_NE(window, nullptr);
    SDL_GLContext context = PVX::SDL::CreateGlContext(window->GetSDLWindow(), 24, 8, 0, false);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    DEVMODEA mode{};
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    gSeen.clear();

    // A refused change must have no side effects: no message and no full screen state.
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, 2), DISP_CHANGE_FAILED);
    EXPECT_TRUE(gSeen.empty());
    EXPECT_FALSE(window->IsFullScreen());

    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(window->IsFullScreen());
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    // The game still sees 800 by 600 while the display has 1024 by 768, so both scales are 0.78125
    // and the physical x 1024 maps to 800.
    EXPECT_DOUBLE_EQ(window->GetScaleX(), 800.0 / 1024);
    EXPECT_DOUBLE_EQ(window->GetScaleY(), 600.0 / 768);
    EXPECT_EQ(Last(WM_SIZE)->lParam, (600 << 16) | 800);
    EXPECT_EQ(Last(WM_DISPLAYCHANGE)->lParam, (600 << 16) | 800);
    EXPECT_EQ(gClipResets, 1);
    // While full screen, drawing goes to a framebuffer of its own; after the return to a window
    // the test expects 0, OpenGL's default framebuffer.
    EXPECT_NE(PVX::SDL::GetBackBufferFramebuffer(), 0u);
    DEVMODEA current{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmPelsWidth, 800u);
    EXPECT_EQ(current.dmPelsHeight, 600u);
    EXPECT_EQ(current.dmFields, 0x205C0000u);
    EXPECT_EQ(PVX::Display::GetFullScreenHwnd(0), window);

    // In full screen the call reports success but the client size stays that of the mode. The same
    // call further down, in a window, does change it.
    EXPECT_EQ(SetWindowPos(window, nullptr, 0, 0, 640, 480, 0), 1);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 800);

    gSeen.clear();
    // Flags of 0 leave full screen, and the window takes the mode's 800 by 600 as its real size.
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(window->IsFullScreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(window->GetSDLWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Counts on from the 1 above, because gSeen.clear() doesn't touch it: one reset on entering
    // and one on leaving.
    EXPECT_EQ(gClipResets, 2);
    EXPECT_NE(Last(WM_DISPLAYCHANGE), nullptr);
    EXPECT_EQ(PVX::SDL::GetBackBufferFramebuffer(), 0u);

    EXPECT_EQ(SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOSIZE), 1);
    EXPECT_EQ(SetWindowPos(window, nullptr, 0, 0, 640, 480, 0), 1);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // Makes no context current before the context is deleted.
    SDL_GL_MakeCurrent(window->GetSDLWindow(), nullptr);
    PVX::SDL::DeleteGlContext(context);
}

TEST_F(WindowsTest, DisplayModesAndParameters) {
    DEVMODEA mode{};
    EXPECT_EQ(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 0, &mode), 0);
    EXPECT_EQ(EnumDisplaySettingsA(nullptr, 0, nullptr), 0);
    ASSERT_EQ(EnumDisplaySettingsA(nullptr, 0, &mode), 1);
    EXPECT_LE(mode.dmPelsWidth, 1024u);
    // An index past the last mode returns 0, which is how a caller ends its enumeration.
    EXPECT_EQ(EnumDisplaySettingsA(nullptr, 100000, &mode), 0);

    struct Case {
        UINT action;
        bool withBuffer;
        BOOL result;
        DWORD written;
    };
    const Case cases[] = {
        {14, true, 1, 0},        {114, true, 1, 0},    {16, true, 1, 1},   {74, true, 1, 1},
        {104, true, 1, 3},       {74, false, 0, 0},    {104, false, 0, 0}, {15, false, 1, 0xAB},
        {0x2001, true, 1, 0xAB}, {999, true, 0, 0xAB},
    };
    for (const Case& c : cases) {
        // A marker: where a case expects 0xAB back, the call must have left the buffer untouched,
        // whether it succeeded (0x2001) or failed (999).
        DWORD value = 0xAB;
        EXPECT_EQ(SystemParametersInfoA(c.action, 0, c.withBuffer ? &value : nullptr, 0), c.result)
            << c.action;
        if (c.withBuffer) {
            EXPECT_EQ(value, c.written) << c.action;
        }
    }
    RECT work{};
    ASSERT_EQ(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0), 1);
    // Compares differences, so the origin of the work area doesn't matter.
    EXPECT_EQ(work.right - work.left, 1024);
    EXPECT_EQ(work.bottom - work.top, 768);
}

TEST_F(WindowsTest, WindowValuesTitlesAndPoints) {
    HWND window = Create(320, 200);
    ASSERT_NE(window, nullptr);
    struct Case {
        int index;
        LONG_PTR value;
        LONG_PTR readBack;
    };
    const Case cases[] = {
        {0, 0x1122334455667788, 0x1122334455667788},
        {8, 42, 42},
        {GWLP_USERDATA, -5, -5},
        {GWL_STYLE, 0x180000001LL, 0x80000001},  // 32 bits kept
        {10000, 7, 0},                           // outside the block
        {-3, 7, 0},                              // no such slot
    };
    // The style must come back as the positive 2147483649, cut to 32 bits without sign extension,
    // whereas GWLP_USERDATA keeps all 64 bits and returns -5 unchanged.
    for (const Case& c : cases) {
        SetWindowLongPtrA(window, c.index, c.value);
        EXPECT_EQ(GetWindowLongPtrA(window, c.index), c.readBack) << c.index;
    }

    EXPECT_EQ(SetWindowTextA(window, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetWindowTextA(window, "Caf\xE9"), 1);  // code page 1252
    // SDL takes titles as UTF-8, so the single byte E9 has to arrive as the two bytes C3 A9.
    EXPECT_STREQ(SDL_GetWindowTitle(window->GetSDLWindow()), "Caf\xC3\xA9");

    RECT frame{};
    ASSERT_TRUE(GetWindowRect(window, &frame));
    POINT point{5, 6};
    ASSERT_TRUE(ClientToScreen(window, &point));
    // Adding just the frame's corner means that the client area starts there, with no border or
    // title bar between.
    EXPECT_EQ(point.x, frame.left + 5);
    EXPECT_EQ(point.y, frame.top + 6);
    ASSERT_TRUE(ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(ClientToScreen(nullptr, &point), 0);
    EXPECT_EQ(frame.right - frame.left, 320);

    const RECT box{0, 0, 10, 10};
    // The right and bottom edges lie outside: y = 9 is in a box of height 10, x = 10 is not.
    EXPECT_TRUE(PtInRect_Win32(&box, POINT{0, 9}));
    EXPECT_FALSE(PtInRect_Win32(&box, POINT{10, 0}));
    EXPECT_EQ(ShowWindow_Win32(window, 5), 1);
    EXPECT_EQ(ShowWindow_Win32(nullptr, 5), 0);
}

TEST_F(WindowsTest, DesktopWindowHasDisplayZeroSizeAndNoSDLWindow) {
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    // Repeated calls must hand out the same window, so its handle can be compared.
    EXPECT_EQ(desktop, GetDesktopWindow());
    EXPECT_EQ(desktop->GetSDLWindow(), nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(desktop, &client));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
}

}  // namespace
