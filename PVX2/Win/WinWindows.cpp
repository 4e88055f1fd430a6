/*
 * Creates, changes and destroys windows in Win32 terms on top of HWND_Mac objects and their SDL
 * windows. Both creation calls meet in _CreateWindowEx_Core, which finds the class, makes the SDL
 * window and then lets the window procedure accept or refuse through WM_CREATE. DestroyWindow runs
 * the reverse path, sending its last messages while the window is still listed. SDL event
 * processing is switched off at the start of both. Calls on an existing window test it with
 * HWND_Mac::IsValid before touching it.
 */
#include "WinWindows.h"

#include <cstdint>
#include <string>

#include "MacUtils.h"
#include "PVXLastError.h"
#include "PVXSDL.h"
#include "WinMessages.h"
#include "WinMsgClasses.h"
#include "WinMsgPump.h"

namespace PVX {
WindowEventHooks gWindowEventHooks;
}

namespace {

// Together with a null class name this style marks the desktop, which gets no SDL window.
const DWORD kDesktopExStyle = 0xA0;
const PVX::StrConv kWideToUTF8 = PVX::MakeStrConv(PVX::kStrEncUTF32LE, PVX::kStrEncUTF8);
const PVX::StrConv kANSIToWide = PVX::MakeStrConv(PVX::kStrEncWindowsANSI, PVX::kStrEncUTF32LE);
const PVX::StrConv kWideToANSI = PVX::MakeStrConv(PVX::kStrEncUTF32LE, PVX::kStrEncWindowsANSI);

// Holds event processing off for a scope, so each return path turns it back on. A copy would turn
// it on a second time when destroyed, hence none is allowed.
struct WinWindowsSuspendEvents {
    WinWindowsSuspendEvents() { PVX::SDL::EnableEventProcessing(false); }
    ~WinWindowsSuspendEvents() { PVX::SDL::EnableEventProcessing(true); }
    WinWindowsSuspendEvents(const WinWindowsSuspendEvents&) = delete;
    WinWindowsSuspendEvents& operator=(const WinWindowsSuspendEvents&) = delete;
};

struct FoundClass {
    // Stays null with ok still true for a null class name: such a window is created without a
    // class.
    const WNDCLASSEXA* record = nullptr;
    bool wide = false;
    bool ok = true;  // false: a name or atom that finds no class
};

FoundClass FindClass(bool wide, const void* className) {
    FoundClass found;
    const uintptr_t value = reinterpret_cast<uintptr_t>(className);
    if (className == nullptr)
        return found;
    if (value <= 0xFFFF) {
        const PVXWindowClassAtom* atom = PVXFindWindowClassAtom(value);
        found.ok = atom != nullptr;
        if (atom != nullptr) {
            found.record = atom->windowClass;
            found.wide = atom->wide;
        }
        return found;
    }
    if (wide) {
        found.record = _FindWindowClassExW(static_cast<const wchar_t*>(className));
        found.wide = found.record != nullptr;
        // The caller's own flavour wins; only then is the converted name looked up among the other
        // flavour's classes. The wide flag follows the class found, not the caller.
        if (found.record == nullptr) {
            std::string ansi;
            PVX::StrCopy(ansi, static_cast<const wchar_t*>(className), kWideToANSI);
            found.record = _FindWindowClassExA(ansi.c_str());
        }
    } else {
        found.record = _FindWindowClassExA(static_cast<const char*>(className));
        if (found.record == nullptr) {
            std::wstring wideName;
            PVX::StrCopy(wideName, static_cast<const char*>(className), kANSIToWide);
            found.record = _FindWindowClassExW(wideName.c_str());
            found.wide = found.record != nullptr;
        }
    }
    found.ok = found.record != nullptr;
    return found;
}

// Builds WM_CREATE's record in the class's flavour and sends it; the
// names are converted when the caller's flavour differs.
LRESULT SendCreate(HWND window, const FoundClass& cls, bool wide, const void* windowName, DWORD exStyle,
                   DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu, HINSTANCE instance,
                   LPVOID param) {
    // The class record holds its name as ANSI text, so the wide record below needs a converted
    // copy while the ANSI one can point straight at it.
    const char* className = cls.record != nullptr ? cls.record->lpszClassName : nullptr;
    if (cls.wide) {
        std::wstring name, classWide;
        if (!wide && windowName != nullptr)
            PVX::StrCopy(name, static_cast<const char*>(windowName), kANSIToWide);
        if (className != nullptr)
            PVX::StrCopy(classWide, className, kANSIToWide);
        // Fields are filled by position, in the Win32 order with height before width and y before
        // x. The converted strings are locals that last only until the send returns, so the
        // procedure must copy any name it wants to keep.
        CREATESTRUCTW cs{param,
                         instance,
                         menu,
                         parent,
                         h,
                         w,
                         y,
                         x,
                         static_cast<LONG>(style),
                         wide ? static_cast<LPCWSTR>(windowName) : (windowName ? name.c_str() : nullptr),
                         className ? classWide.c_str() : nullptr,
                         exStyle};
        return SendMessage_Core(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), true, false);
    }
    std::string name;
    if (wide && windowName != nullptr)
        PVX::StrCopy(name, static_cast<const wchar_t*>(windowName), kWideToANSI);
    CREATESTRUCTA cs{param,
                     instance,
                     menu,
                     parent,
                     h,
                     w,
                     y,
                     x,
                     static_cast<LONG>(style),
                     wide ? (windowName ? name.c_str() : nullptr) : static_cast<LPCSTR>(windowName),
                     className,
                     exStyle};
    return SendMessage_Core(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), false, false);
}

std::string WindowNameUTF8(bool wide, const void* windowName) {
    std::string title;
    if (windowName == nullptr)
        return title;
    if (wide)
        PVX::StrCopy(title, static_cast<const wchar_t*>(windowName), kWideToUTF8);
    else
        PVX::StrCopyToSystem(title, static_cast<const char*>(windowName), PVX::kStrEncWindowsANSI);
    return title;
}

void UpdateMouseMode() {
    if (PVX::gWindowEventHooks.UpdateMouseMode != nullptr)
        PVX::gWindowEventHooks.UpdateMouseMode();
}

}  // namespace

// The requested position is ignored: windows are centred on display 0. A null result means an
// unknown class, a failed SDL window or a WM_CREATE that returned non-zero.
HWND _CreateWindowEx_Core(bool wide, DWORD exStyle, const void* className, const void* windowName,
                          DWORD style, int, int, int w, int h, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID param) {
    WinWindowsSuspendEvents suspend;
    const FoundClass cls = FindClass(wide, className);
    if (!cls.ok)
        return nullptr;
    const std::string title = WindowNameUTF8(wide, windowName);
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    // One default dimension replaces both: a width of 640 with a default height still gives the
    // full logical bounds of display 0.
    if (w == CW_USEDEFAULT || h == CW_USEDEFAULT) {
        SDL_Rect bounds{0, 0, 0, 0};
        PVX::Display::GetLogicalBounds(bounds, 0);
        w = bounds.w;
        h = bounds.h;
    }
    SDL_Window* sdlWindow = nullptr;
    if (!(className == nullptr && exStyle == kDesktopExStyle)) {
        sdlWindow = PVX::SDL::CreateGlWindow(title.c_str(), centred, centred, w, h, SDL_WINDOW_OPENGL);
        if (sdlWindow == nullptr)
            return nullptr;
    }
    HWND window = new HWND_Mac(sdlWindow, cls.record, cls.wide);
    int x = 0, y = 0;
    // Reads the real position back, as the centred value passed above is a request and no
    // coordinate.
    if (sdlWindow != nullptr)
        SDL_GetWindowPosition(sdlWindow, &x, &y);
    UpdateMouseMode();
    // Stored before WM_CREATE so the window procedure can already query the style.
    window->SetWindowLongPtr(cls.wide, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
    // Any non-zero answer cancels the creation, and no WM_DESTROY is sent from here.
    if (SendCreate(window, cls, wide, windowName, exStyle, style, x, y, w, h, parent, menu, instance,
                   param) != 0) {
        delete window;
        return nullptr;
    }
    // Flags of 0 exclude neither part, so the default procedure follows up with both WM_MOVE and
    // WM_SIZE.
    WINDOWPOS position{window, nullptr, x, y, w, h, 0};
    SendMessage_Core(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position), cls.wide, false);
    return window;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int w,
                     int h, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return _CreateWindowEx_Core(false, exStyle, className, windowName, style, x, y, w, h, parent, menu,
                                instance, param);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int w,
                     int h, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return _CreateWindowEx_Core(true, exStyle, className, windowName, style, x, y, w, h, parent, menu,
                                instance, param);
}

BOOL DestroyWindow(HWND window) {
    // The second test stops re-entry: a WM_DESTROY handler that calls DestroyWindow again gets 0
    // instead of causing a second delete.
    if (!HWND_Mac::IsValid(window) || window->IsDestroying())
        return 0;
    WinWindowsSuspendEvents suspend;
    window->MarkDestroying();
    SDL_Window* sdlWindow = window->GetSDLWindow();
    if (sdlWindow != nullptr && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0) {
        window->SendMsg(WM_KILLFOCUS, 0, 0);
        window->SendMsg(WM_ACTIVATE, 0, 0);
    }
    window->SendMsg(WM_DESTROY, 0, 0);
    // Unlisted first, so no new input is queued for it once its queued
    // messages are gone.
    window->Unlist();
    MSG_Mac::PurgeHWNDFromQueue(window);
    delete window;
    UpdateMouseMode();
    return 1;
}

HWND GetDesktopWindow() {
    // A function static, so the desktop is made once on the first call, even if threads arrive
    // together, and shared afterwards.
    static HWND desktop = _CreateWindowEx_Core(false, kDesktopExStyle, nullptr, nullptr, 0, 0, 0, 0, 0,
                                               nullptr, nullptr, nullptr, nullptr);
    return desktop;
}

BOOL ShowWindow_Win32(HWND window, int command) {
    if (!HWND_Mac::IsValid(window))
        return 0;
    SDL_Window* sdlWindow = window->GetSDLWindow();
    // Read before the command runs, since the result is the earlier visibility; a window without
    // an SDL window counts as hidden.
    const BOOL wasShown = sdlWindow != nullptr && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) != 0;
    switch (command) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 9:
        case 10:
            // These commands do not differ here: each just asks for key focus. The others, 0 and 4
            // among them, change nothing.
            window->SetKeyFocus();
            break;
        default:
            break;
    }
    return wasShown;
}

BOOL SetWindowPos(HWND window, HWND, int, int, int cx, int cy, UINT flags) {
    if (!HWND_Mac::IsValid(window))
        return 0;
    // Only the size is applied; position and order are unused parameters. A full-screen window
    // keeps its size and the call still returns 1.
    if (!window->IsFullScreen() && (flags & SWP_NOSIZE) == 0)
        window->ConfigureLogical(false, cx, cy, -1);
    return 1;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (text == nullptr || !HWND_Mac::IsValid(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string title;
    PVX::StrCopyToSystem(title, text, PVX::kStrEncWindowsANSI);
    window->SetTitle(title);
    window->UpdateTitle();
    return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (rect == nullptr || !HWND_Mac::IsValid(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *rect = RECT{0, 0, window->GetLogicalWidth(), window->GetLogicalHeight()};
    return 1;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (rect == nullptr || !HWND_Mac::IsValid(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Without an SDL window the origin stays 0,0. At 100,50 a logical size of 800 by 600 gives
    // 100, 50, 900, 650.
    int x = 0, y = 0;
    if (window->GetSDLWindow() != nullptr)
        SDL_GetWindowPosition(window->GetSDLWindow(), &x, &y);
    *rect = RECT{x, y, x + window->GetLogicalWidth(), y + window->GetLogicalHeight()};
    return 1;
}

BOOL AdjustWindowRect(RECT*, DWORD, BOOL) {
    return 1;  // windows have no frame to add
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (point == nullptr || !HWND_Mac::IsValid(window))
        return 0;
    // The conversion changes its arguments in place, so it works on int copies and the point is
    // written back afterwards.
    int x = point->x, y = point->y;
    window->C2S(x, y);
    *point = POINT{x, y};
    return 1;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (point == nullptr || !HWND_Mac::IsValid(window))
        return 0;
    int x = point->x, y = point->y;
    window->S2C(x, y);
    *point = POINT{x, y};
    return 1;
}

BOOL PtInRect_Win32(const RECT* rect, POINT point) {
    // Left and top belong to the rectangle, right and bottom do not: 0,0,10,10 holds 9,9 but not
    // 10,9, and a rectangle of zero width holds nothing.
    return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}
