/*
 * Checks window procedures: their handles, the conversion of messages between ANSI and wide
 * procedures, the default procedure, and window class registration. A handle is 0xBEEF plus 65536
 * times a slot number, and CallWindowProcA and CallWindowProcW resolve it and convert what differs
 * between the caller's flavour and the procedure's. The fixture tests share one process, so they
 * do not rely on particular slot numbers beyond slot 0. Checks that need exact numbering run in
 * child processes instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "MacUtils.h"
#include "PVXLastError.h"
#include "PVXRuntime.h"
#include "PVXThreadAPI.h"
#include "WinMsgClasses.h"
#include "WinMsgPump.h"
#include "WinMsgWndProc.h"
#include "test_MsgQueueSupport.h"

using namespace msgtest;

namespace {

// Provides an initialized runtime, a main thread id and an empty recorder. Unlike the queue tests
// it leaves mWinMainRunning alone, since its sends stay on the thread that owns the window.
class MsgProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVX::Internal::SetInitialized(true);
        if (ThreadHANDLE::CurrentID() == 0)
            PVX::PrepareMainThread();
        gRecorder.Take();
    }

    FakeWindows windows;
};

bool IsProcHandle(LONG_PTR value) {
    // The low 16 bits mark a handle and the bits above hold the slot, so slot 3 is 0x3BEEF.
    return (value & 0xFFFF) == 0xBEEF;
}

TEST_F(MsgProcTest, WindowProcedureHandles) {
    struct Case {
        const char* name;
        // Flavour under which the procedure is stored; callWide is the flavour of the caller.
        // Conversion is needed where the two differ.
        bool setWide;
        WNDPROC proc;
        bool callWide;
        UINT message;
        WPARAM wParam;
        LRESULT result;
        std::vector<WPARAM> received;  // wParam the procedure saw, if called
    };
    // The euro sign 0x20AC is byte 0x80 in code page 1252, and sign extension makes it 0xFF80.
    // WM_CHAR passes with no conversion, and WM_MDICREATE gives 0 without reaching the procedure.
    const Case cases[] = {
        {"ANSI proc called directly", false, AnsiEchoProc, false, WM_USER, 5, 1005, {5}},
        {"wide proc through A to W", true, WideEchoProc, false, WM_USER, 5, 2005, {5}},
        {"ANSI proc through W to A", false, AnsiEchoProc, true, WM_USER, 5, 1005, {5}},
        {"character widened from the code page",
         true,
         WideEchoProc,
         false,
         WM_SYSCHAR,
         0xE9,
         2000 + 0xE9,
         {0xE9}},
        {"character narrowed, sign-extended",
         false,
         AnsiEchoProc,
         true,
         WM_SYSCHAR,
         0x20AC,
         1000 + 0xFF80,
         {0xFF80}},
        {"WM_CHAR passes unchanged", false, AnsiEchoProc, true, WM_CHAR, 0x20AC, 1000 + 0x20AC, {0x20AC}},
        {"MDI create is not supported", true, WideEchoProc, false, WM_MDICREATE, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window made with a null procedure starts in slot 0, the default procedure, whose
        // handle is plain 0xBEEF. Setting a new one must return that old handle.
        HWND window = windows.Create(1, nullptr);
        EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), PVXGetDefaultWndProc());
        LONG_PTR previous = c.setWide
                                ? SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.proc))
                                : SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.proc));
        EXPECT_EQ(previous, 0xBEEF);
        LONG_PTR handle = GetWindowLongPtrA(window, GWLP_WNDPROC);
        EXPECT_TRUE(IsProcHandle(handle));
        EXPECT_NE(handle, 0xBEEF);
        // The value is not a code address even though it has the type of one. It must go through
        // CallWindowProc and not be called directly.
        WNDPROC asProc = reinterpret_cast<WNDPROC>(handle);
        LRESULT result = c.callWide ? CallWindowProcW(asProc, window, c.message, c.wParam, 0)
                                    : CallWindowProcA(asProc, window, c.message, c.wParam, 0);
        EXPECT_EQ(result, c.result);
        std::vector<WPARAM> received;
        // Taking the recorder's contents empties it as well, so the next row starts clean.
        for (const Call& call : gRecorder.Take())
            received.push_back(call.wParam);
        EXPECT_EQ(received, c.received);
    }
}

TEST_F(MsgProcTest, HandleTableRules) {
    HWND window = windows.Create(1, nullptr);
    // Null and the default procedure both map to slot 0 and use up no new slot.
    EXPECT_EQ(PVXAllocWndProc(false, nullptr), 0xBEEF);
    EXPECT_EQ(PVXAllocWndProc(false, PVXDefWndProcA), 0xBEEF);
    LONG_PTR handle = PVXAllocWndProc(false, AnsiEchoProc);
    // Storing the same procedure again gives the same handle, and a handle passed in comes back as
    // it is, even with the other flavour. Without this, repeated subclassing would fill the table.
    EXPECT_EQ(PVXAllocWndProc(false, AnsiEchoProc), handle);
    EXPECT_EQ(PVXAllocWndProc(true, reinterpret_cast<WNDPROC>(handle)), handle);
    WndProcUPP upp = {AnsiEchoProc, nullptr};
    EXPECT_EQ(PVXWndProcUPPToHandle(&upp), handle);
    EXPECT_EQ(PVXHandleToWndProcUPP(handle)->ansi, AnsiEchoProc);
    // The low half is not 0xBEEF, so the value is no handle.
    EXPECT_EQ(PVXHandleToWndProcUPP(0x1234), nullptr);

    struct Case {
        const char* name;
        LONG_PTR proc;
        HWND window;
        LRESULT result;
    };
    // A plain function address is called directly, giving 1000 + 7. The dead window is just the
    // address of a local object, which no window has, and the last two rows have the right low
    // half but a slot with nothing behind it.
    const Case cases[] = {
        {"plain procedure", reinterpret_cast<LONG_PTR>(AnsiEchoProc), window, 1007},
        {"null procedure", 0, window, 0},
        {"dead window", handle, reinterpret_cast<HWND>(&upp), 0},
        {"empty slot", 0xBEEF + 127 * 65536, window, 0},
        {"slot past the table", 0xBEEF + 4096 * 65536L, window, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallWindowProcA(reinterpret_cast<WNDPROC>(c.proc), c.window, WM_USER, 7, 0), c.result);
        EXPECT_EQ(CallWindowProcW(reinterpret_cast<WNDPROC>(c.proc), c.window, WM_USER, 7, 0), c.result);
    }
}

// Captures the names a WM_CREATE delivered.
std::wstring sWideName;
// Kept as a pointer because the class may be an atom, a small number in place of an address;
// copying it as a string would read from address 7.
const wchar_t* sWideClass;
// Copies, so that they stay valid whatever becomes of the converted record after the call.
std::string sAnsiName;
std::string sAnsiClass;

LRESULT CaptureWideCreate(HWND, UINT, WPARAM, LPARAM lParam) {
    const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    sWideName = create->lpszName;
    sWideClass = create->lpszClass;
    // Returning a size field shows that the plain numbers of the record cross over along with the
    // names.
    return create->cx;
}

LRESULT CaptureAnsiCreate(HWND, UINT, WPARAM, LPARAM lParam) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    sAnsiName = create->lpszName;
    sAnsiClass = create->lpszClass;
    return create->cy;
}

TEST_F(MsgProcTest, CreateRecordsAreConvertedBetweenFlavours) {
    HWND wide = windows.Create(1, CaptureWideCreate, true);
    CREATESTRUCTA ansiRecord = {};
    ansiRecord.cx = 640;
    ansiRecord.lpszName = "Fen\xEAtre";                             // code page 1252
    ansiRecord.lpszClass = reinterpret_cast<LPCSTR>(uintptr_t{7});  // an atom stays an atom
    WNDPROC wideHandle = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(wide, GWLP_WNDPROC));
    // An ANSI caller and a wide procedure: the name is widened, byte EA becoming U+00EA, and the
    // atom 7 must pass through unread.
    EXPECT_EQ(CallWindowProcA(wideHandle, wide, WM_CREATE, 0, reinterpret_cast<LPARAM>(&ansiRecord)), 640);
    EXPECT_EQ(sWideName, L"Fen\u00EAtre");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sWideClass), 7u);

    HWND ansi = windows.Create(1, CaptureAnsiCreate);
    CREATESTRUCTW wideRecord = {};
    wideRecord.cy = 480;
    wideRecord.lpszName = L"Fen\u00EAtre";
    wideRecord.lpszClass = L"Render";
    WNDPROC ansiHandle = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(ansi, GWLP_WNDPROC));
    // The opposite direction, with WM_NCCREATE, whose record is converted like that of WM_CREATE.
    // Here the class is a real string and is narrowed too.
    EXPECT_EQ(CallWindowProcW(ansiHandle, ansi, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&wideRecord)), 480);
    EXPECT_EQ(sAnsiName, "Fen\xEAtre");
    EXPECT_EQ(sAnsiClass, "Render");
}

TEST_F(MsgProcTest, CharacterMessagesToANSI) {
    struct Case {
        UINT message;
        WPARAM in;
        WPARAM out;
        bool converted;
    };
    const Case cases[] = {
        {WM_SYSCHAR, 0x12340041, 0x12340041, true},  // high bits kept
        {WM_SYSCHAR, 0xE9, 0xFFE9, true},            // sign-extended byte
        {WM_IME_CHAR, 0x20AC, 0xFF80, true},         // one byte in code page 1252
        {EM_SETPASSWORDCHAR, '*', '*', true},        //
        {WM_CHAR, 0xE9, 0xE9, false},                // queued for ANSI windows as bytes
        {WM_KEYDOWN, 0x20AC, 0x20AC, false},         //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Starts as the opposite of the expected value, so the check passes only if the function
        // writes the flag.
        bool converted = !c.converted;
        EXPECT_EQ(ConvertWPARAM_WtoA(c.message, c.in, &converted), c.out);
        EXPECT_EQ(converted, c.converted);
    }
    QueueThread thread([] {
        DWORD self = GetCurrentThreadId();
        MSG msg;
        // Stored as given. PeekMessageW shows it unchanged and leaves it queued, then PeekMessageA
        // narrows the same message on the way out, from 0xE9 to 0xFFE9.
        PostMessage_Core(self, nullptr, WM_SYSCHAR, 0xE9, 0, false);
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.wParam, 0xE9u);
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 0xFFE9u);
        // With the last argument true the narrowing happens on posting, so even PeekMessageW now
        // sees 0xFFE9.
        PostMessage_Core(self, nullptr, WM_SYSCHAR, 0xE9, 0, true);  // a wide post is stored as ANSI
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 0xFFE9u);
    });
}

void RecordTimer(HWND window, UINT message, UINT_PTR id, DWORD) {
    // The value -7 marks a call made through the timer procedure, which tells it apart from a
    // WM_TIMER that reached the window procedure.
    gRecorder.Add(Call{window, message, id, -7});
}

// Sends one message per row to a window whose procedure records what it gets, then compares what
// the default handling did: messages sent back, destruction, show commands and cursor changes.
TEST_F(MsgProcTest, DefaultWindowProcedure) {
    static WINDOWPOS moved = {nullptr, nullptr, -3, 5, 800, 600, 0};
    // The same position and size with SWP_NOMOVE, so WM_SIZE must follow but WM_MOVE must not.
    static WINDOWPOS sized = {nullptr, nullptr, -3, 5, 800, 600, SWP_NOMOVE};
    WNDCLASSEXA cursorClass = {};
    cursorClass.hCursor = reinterpret_cast<HCURSOR>(uintptr_t{0x77});
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        std::vector<Call> follow;  // messages the procedure received after the first (window left null)
        bool destroyed;
        std::vector<int> shown;
    };
    // Position packed into one value: x = -3 becomes the low word 0xFFFD and y = 5 the high word,
    // 0x5FFFD together.
    const LPARAM movedAt = (5 << 16) | 0xFFFD;
    const LPARAM sizeIs = (600 << 16) | 800;
    // The close box row runs the whole chain: WM_NCLBUTTONDOWN sends WM_SYSCOMMAND, that sends
    // WM_CLOSE, and that destroys the window. The command 0x1234F060 must still be taken as
    // SC_CLOSE, 0xF060, despite its high bits.
    const Case cases[] = {
        {"close destroys", WM_CLOSE, 0, 0, 0, {}, true, {}},
        {"show notice without lParam", WM_SHOWWINDOW, 1, 0, 1, {}, false, {}},
        {"show", WM_SHOWWINDOW, 1, 3, 0, {}, false, {4}},
        {"hide", WM_SHOWWINDOW, 0, 3, 0, {}, false, {0}},
        {"cursor of the class", WM_SETCURSOR, 0, 0, 1, {}, false, {}},
        {"moved and sized",
         WM_WINDOWPOSCHANGED,
         0,
         reinterpret_cast<LPARAM>(&moved),
         0,
         {{nullptr, WM_MOVE, 0, movedAt}, {nullptr, WM_SIZE, 0, sizeIs}},
         false,
         {}},
        {"sized only",
         WM_WINDOWPOSCHANGED,
         0,
         reinterpret_cast<LPARAM>(&sized),
         0,
         {{nullptr, WM_SIZE, 0, sizeIs}},
         false,
         {}},
        {"no WINDOWPOS", WM_WINDOWPOSCHANGED, 0, 0, 0, {}, false, {}},
        {"close box",
         WM_NCLBUTTONDOWN,
         HTCLOSE,
         0,
         0,
         {{nullptr, WM_SYSCOMMAND, SC_CLOSE, -1}, {nullptr, WM_CLOSE, 0, 0}},
         true,
         {}},
        {"caption click", WM_NCLBUTTONDOWN, 2, 0, 0, {}, false, {}},
        {"close command", WM_SYSCOMMAND, 0x1234F060, 0, 0, {{nullptr, WM_CLOSE, 0, 0}}, true, {}},
        {"timer procedure",
         WM_TIMER,
         9,
         reinterpret_cast<LPARAM>(RecordTimer),
         0,
         {{nullptr, WM_TIMER, 9, -7}},
         false,
         {}},
        {"other messages", WM_USER, 1, 2, 0, {}, false, {}},
    };
    QueueThread thread([&] {
        // A null window gives 0, while the first WM_SHOWWINDOW row, with the same parameters and a
        // real window, gives 1.
        EXPECT_EQ(DefWindowProcA(nullptr, WM_SHOWWINDOW, 1, 0), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            HWND window = windows.Create(GetCurrentThreadId(), RecordingProcA, false, true, &cursorClass);
            // Emptied after the window is created, so that the checks see only what the sent
            // message caused.
            windows.destroyed.clear();
            windows.shown.clear();
            windows.cursors.clear();
            EXPECT_EQ(SendMessageA(window, c.message, c.wParam, c.lParam), c.result);
            std::vector<Call> calls = gRecorder.Take();
            // Guards the begin() + 1 below, which is valid only when something was recorded. The
            // first entry is the sent message itself.
            ASSERT_FALSE(calls.empty());
            std::vector<Call> follow(calls.begin() + 1, calls.end());
            // The expected table is built before any window exists, so the handles are cleared
            // before comparing.
            for (Call& call : follow)
                call.window = nullptr;
            EXPECT_EQ(follow, c.follow);
            EXPECT_EQ(!windows.destroyed.empty(), c.destroyed);
            std::vector<int> shown;
            for (auto& entry : windows.shown)
                shown.push_back(entry.second);
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(windows.cursors.size(), c.message == WM_SETCURSOR ? 1u : 0u);
            windows.Kill(window);
        }
    });
}

// Classes and procedure slots are never released, so their numbering is
// checked in a fresh process.
template <int N>
LRESULT NumberedProc(HWND, UINT, WPARAM, LPARAM) {
    return N;
}

template <int... N>
std::vector<WNDPROC> NumberedProcs(std::integer_sequence<int, N...>) {
    return {NumberedProc<N>...};
}

// The checks below run in a child process and report through their return value: 0 for success, 1
// for the first condition that fails, with its line on standard error. It works only inside
// functions that return int.
#define REQUIRE(condition)                                      \
    do {                                                        \
        if (!(condition)) {                                     \
            std::fprintf(stderr, "failed line %d\n", __LINE__); \
            return 1;                                           \
        }                                                       \
    } while (0)

int CheckClassAtoms() {
    WNDCLASSEXA game = {};
    game.lpszClassName = "Game";
    game.style = 1;
    // Atoms count up from 1 with each successful registration. Registering "Game" again gives the
    // new atom 2, but both atoms lead to one record that now holds the later style.
    REQUIRE(RegisterClassExA(&game) == 1);
    game.style = 2;
    REQUIRE(RegisterClassExA(&game) == 2);
    const PVXWindowClassAtom* first = PVXFindWindowClassAtom(1);
    const PVXWindowClassAtom* second = PVXFindWindowClassAtom(2);
    REQUIRE(first != nullptr && second != nullptr && first->windowClass == second->windowClass);
    REQUIRE(!first->wide && first->windowClass == _FindWindowClassExA("Game"));
    // The pointers are equal, so the record keeps the caller's name pointer; the caller's string
    // must outlive the class.
    REQUIRE(first->windowClass->style == 2 && first->windowClass->lpszClassName == game.lpszClassName);

    SetLastError(0);
    REQUIRE(RegisterClassA(nullptr) == 0 && GetLastError() == ERROR_INVALID_PARAMETER);
    // Cleared again, or the error left by the previous call would satisfy the next check by
    // itself.
    SetLastError(0);
    REQUIRE(RegisterClassExA(nullptr) == 0 && GetLastError() == ERROR_INVALID_PARAMETER);
    WNDCLASSA nameless = {};
    // A class without a name is refused and uses up no atom, which is why "Other" gets 3.
    REQUIRE(RegisterClassA(&nameless) == 0);
    WNDCLASSA other = {};
    other.lpszClassName = "Other";
    other.cbWndExtra = 16;
    REQUIRE(RegisterClassA(&other) == 3);
    const WNDCLASSEXA* otherRecord = _FindWindowClassExA("Other");
    // WNDCLASSA has no cbSize field, so the stored extended record has 0 there.
    REQUIRE(otherRecord != nullptr && otherRecord->cbSize == 0 && otherRecord->cbWndExtra == 16);

    REQUIRE(_FindWindowClassExA(nullptr) == nullptr);
    // Search by name takes no atoms: the number 1 finds nothing although atom 1 exists. Names are
    // also case-sensitive, and an ANSI class is not found by the wide search.
    REQUIRE(_FindWindowClassExA(reinterpret_cast<const char*>(uintptr_t{1})) == nullptr);
    REQUIRE(_FindWindowClassExA("game") == nullptr);
    REQUIRE(_FindWindowClassExW(L"Game") == nullptr);
    // Atom 4 has not been given out, and 0x10001 must not be cut to its low word, which would find
    // atom 1.
    REQUIRE(PVXFindWindowClassAtom(4) == nullptr && PVXFindWindowClassAtom(0x10001) == nullptr);
    return 0;
}

int CheckProcedureSlotsRunOut() {
    std::vector<WNDPROC> procs = NumberedProcs(std::make_integer_sequence<int, 128>());
    // Slot 0 belongs to the default procedure, so the first new one lands in slot 1. The fill must
    // start from an unused table for these exact handles to hold.
    for (int slot = 1; slot < kWndProcSlots; ++slot)
        REQUIRE(PVXAllocWndProc(false, procs[slot]) == 0xBEEF + slot * 65536L);
    // procs[0] was not stored by the loop, so it needs a new slot and gets 0 from the full table.
    // A procedure already stored is still found.
    REQUIRE(PVXAllocWndProc(false, procs[0]) == 0);
    REQUIRE(PVXAllocWndProc(false, procs[5]) == 0xBEEF + 5 * 65536L);
    return 0;
}

LRESULT EchoWide(HWND, UINT, WPARAM wParam, LPARAM) {
    // Returns wParam without an offset, so the converted character can be compared directly.
    return static_cast<LRESULT>(wParam);
}

int CheckDoubleByteCodePage() {
    // Switches the code page that other tests take to be 1252, which is a reason to run this in a
    // process of its own.
    PVX::SetWindowsANSIEncodingForLanguage(6);  // code page 932
    // U+3042 is the byte pair 82 A0 in code page 932. WM_IME_CHAR carries both bytes, while
    // WM_SYSCHAR takes the first one sign-extended, 0xFF82. A null flag pointer is accepted.
    REQUIRE(ConvertWPARAM_WtoA(WM_IME_CHAR, 0x3042, nullptr) == 0x82A0);
    REQUIRE(ConvertWPARAM_WtoA(WM_SYSCHAR, 0x3042, nullptr) == 0xFF82);
    FakeWindows windows;
    HWND window = windows.Create(1, EchoWide, true);
    WNDPROC handle = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    // The way back: an ANSI caller passes both bytes and the wide procedure receives U+3042 again.
    REQUIRE(CallWindowProcA(handle, window, WM_IME_CHAR, 0x82A0, 0) == 0x3042);
    return 0;
}

TEST(MsgProcFreshProcessTest, NumberingStartsAtOne) {
    // This style starts the test program anew for each child, so the children do not inherit
    // classes or slots that earlier tests took.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The returned int becomes the exit code, and std::_Exit ends the child without running exit
    // handlers or static destructors. The empty pattern accepts whatever was printed.
    EXPECT_EXIT(std::_Exit(CheckClassAtoms()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(CheckProcedureSlotsRunOut()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(CheckDoubleByteCodePage()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
