// Displays and display modes.
#include <cstring>
#include <mutex>
#include <vector>

#include "PVXSDL.h"
#include "WinMessages.h"
#include "WinMsgPump.h"
#include "WinWindows.h"

namespace {

// Guards sModes. BuildModeList takes no lock itself, so its caller must already hold this one.
std::mutex sModesLock;
std::vector<SDL_DisplayMode> sModes;  // display 0's modes, kept for the run

// False when the desktop mode cannot be read; the next call tries again.
bool BuildModeList() {
    // An empty list counts as not built yet. Once filled it is never cleared or changed, so an
    // index keeps meaning the same mode for the rest of the run.
    if (!sModes.empty())
        return true;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        const bool scaled = mode.w <= 2 * desktop.w && mode.h <= 2 * desktop.h &&
                            PVXIsResolutionHiDPI(0, mode.w, mode.h, true);
        // PVXIsResolutionHiDPI returns false here, so the size test alone decides: on a 1440 by
        // 900 desktop a 1280 by 800 mode is kept and a 1920 by 1080 one dropped. SDL lists the
        // widest modes first, so inserting at the front turns the order round and index 0 becomes
        // the smallest.
        if (scaled || (mode.w <= desktop.w && mode.h <= desktop.h))
            sModes.insert(sModes.begin(), mode);
    }
    return true;
}

// The size is passed apart from the mode because the current mode reports the logical size with
// the real depth and refresh rate. Fields not set here, such as dmSize and dmDeviceName, keep what
// the caller put in them.
void FillMode(DEVMODEA* out, const SDL_DisplayMode& mode, int w, int h) {
    out->dmFields =
        DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFIXEDOUTPUT;
    out->dmBitsPerPel = SDL_BITSPERPIXEL(mode.format);
    out->dmPelsWidth = static_cast<DWORD>(w);
    out->dmPelsHeight = static_cast<DWORD>(h);
    out->dmDisplayFlags = 0;
    out->dmDisplayFrequency = static_cast<DWORD>(mode.refresh_rate);
    out->dmDisplayFixedOutput = 0;  // no display here marks a mode as stretched
}

// SDL's current window and context belong to the calling thread, so the answer depends on who
// asks. A thread without a context gets the window with key focus, which callers must expect to be
// null.
HWND WindowOfCurrentContext() {
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    if (current != nullptr && SDL_GL_GetCurrentContext() != nullptr) {
        HWND window = static_cast<HWND>(SDL_GetWindowData(current, "H"));
        if (HWND_Mac::IsValid(window))
            return window;
    }
    return HWND_Mac::GetKeyFocus();
}

}  // namespace

namespace PVX {
namespace Display {

HWND GetFullScreenHwnd(int display) {
    // The display index is asked on the UI thread, so no lock is held then.
    for (HWND window : HWND_Mac::GetWindowsWithSDLWindow()) {
        if (window->IsFullScreen() && PVX::SDL::GetWindowDisplayIndex(window->GetSDLWindow()) == display)
            return window;
    }
    return nullptr;
}

int GetLogicalBounds(SDL_Rect& bounds, int display) {
    // The returned code speaks for SDL's query alone; a full-screen window replaces w and h
    // whatever it says. x and y stay in desktop coordinates: a 1920 by 1080 display at x 1920
    // showing an 800 by 600 game becomes 800 by 600, still at x 1920.
    const int result = PVX::SDL::GetDisplayBounds(display, &bounds);
    if (HWND window = GetFullScreenHwnd(display)) {
        bounds.w = window->GetLogicalWidth();
        bounds.h = window->GetLogicalHeight();
    }
    return result;
}

void GetVirtualLogicalBounds(SDL_Rect& bounds) {
    bounds = SDL_Rect{0, 0, 0, 0};
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect one{0, 0, 0, 0};
        GetLogicalBounds(one, i);
        // SDL_UnionRect ignores an empty rectangle, so the zero start adds no point at the origin
        // and a display left at zero size adds nothing.
        SDL_UnionRect(&bounds, &one, &bounds);
    }
}

}  // namespace Display
}  // namespace PVX

void PVXGetDesktopBounds(SDL_Rect* bounds) {
    if (bounds == nullptr)
        return;
    *bounds = SDL_Rect{0, 0, 0, 0};
    PVX::SDL::GetDisplayBounds(0, bounds);
    const int displays = SDL_GetNumVideoDisplays();
    // Display 0 is already in bounds. These are SDL's own bounds, so a full-screen window's
    // logical size plays no part, unlike in GetVirtualLogicalBounds.
    for (int i = 1; i < displays; ++i) {
        SDL_Rect one{0, 0, 0, 0};
        if (PVX::SDL::GetDisplayBounds(i, &one) == 0)
            SDL_UnionRect(bounds, &one, bounds);
    }
}

bool PVXIsResolutionHiDPI(int, int w, int h, bool anySize) {
    if (!anySize && (w <= 2048 || h <= 1280))
        return false;
    // SDL lists display modes in pixels only, with no point size of their
    // own, so no mode here is a scaled one.
    return false;
}

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD index, DEVMODEA* mode) {
    {
        // The lock ends with this block because GetLogicalBounds below can wait for the UI thread;
        // holding it across that wait could deadlock with a UI thread that wants the mode list.
        std::lock_guard<std::mutex> lock(sModesLock);
        if (!BuildModeList())
            return 0;
    }
    if (device != nullptr || mode == nullptr)
        return 0;
    if (index == ENUM_CURRENT_SETTINGS || index == ENUM_REGISTRY_SETTINGS) {
        SDL_DisplayMode current;
        if (SDL_GetCurrentDisplayMode(0, &current) != 0)
            return 0;
        // Starts from the real mode's size, which is what gets reported if the bounds query leaves
        // the rectangle untouched.
        SDL_Rect logical{0, 0, current.w, current.h};
        PVX::Display::GetLogicalBounds(logical, 0);
        FillMode(mode, current, logical.w, logical.h);
        return 1;
    }
    std::lock_guard<std::mutex> lock(sModesLock);
    // A caller counts up from 0 until this returns 0, which marks the end of the list.
    if (index >= sModes.size())
        return 0;
    FillMode(mode, sModes[index], sModes[index].w, sModes[index].h);
    return 1;
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    HWND window = WindowOfCurrentContext();
    if (window == nullptr)
        return DISP_CHANGE_FAILED;
    // The flags must match exactly; CDS_FULLSCREEN joined with another bit is refused, and the
    // window is left as it was.
    if (flags == CDS_FULLSCREEN) {
        if (mode == nullptr)
            return DISP_CHANGE_FAILED;
        window->ConfigureLogical(true, static_cast<int>(mode->dmPelsWidth),
                                 static_cast<int>(mode->dmPelsHeight), -1);
    } else if (flags == 0) {
        window->ConfigureLogical(false, 0, 0, -1);
    } else {
        return DISP_CHANGE_FAILED;
    }
    SDL_DisplayMode current;
    const WPARAM bits = SDL_GetCurrentDisplayMode(0, &current) == 0 ? SDL_BITSPERPIXEL(current.format) : 0;
    SDL_Rect logical{0, 0, 0, 0};
    // Read after ConfigureLogical, so that the broadcast carries the new size rather than the old
    // one.
    PVX::Display::GetLogicalBounds(logical, 0);
    // Height goes in the high word and width in the low one: 1024 by 768 becomes 0x03000400.
    const LPARAM size = (static_cast<LPARAM>(logical.h) << 16) | (logical.w & 0xFFFF);
    SendMessage_Core(HWND_BROADCAST, WM_DISPLAYCHANGE, bits, size, true, false);
    return DISP_CHANGE_SUCCESSFUL;
}

namespace {

// Copies bytes instead of assigning through a DWORD pointer, so pv needs no particular alignment,
// but it must have room for a whole DWORD.
BOOL WriteDword(void* pv, DWORD value) {
    if (pv == nullptr)
        return 0;
    std::memcpy(pv, &value, sizeof(value));
    return 1;
}

}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT param, void* pv, UINT) {
    switch (action) {
        case SPI_GETSCREENSAVETIMEOUT:
        case SPI_GETSCREENSAVERRUNNING:
            return WriteDword(pv, 0);
        case SPI_GETSCREENSAVEACTIVE:
        case SPI_GETFONTSMOOTHING:
            return WriteDword(pv, 1);
        case SPI_GETWHEELSCROLLLINES:
            return WriteDword(pv, 3);
        case SPI_GETWORKAREA: {
            if (pv == nullptr)
                return 0;
            SDL_Rect bounds{0, 0, 0, 0};
            PVX::Display::GetLogicalBounds(bounds, 0);
            *static_cast<RECT*>(pv) = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
            return 1;
        }
        case 17:
            // Turning the screen saver off for the game, and back on at exit.
            if (param != 0)
                SDL_EnableScreenSaver();
            else
                SDL_DisableScreenSaver();
            return 1;
        // These actions report success and do nothing else; pv is not written, so a caller must
        // not read a result from it.
        case 15:
        case 75:
        case 93:
        case 94:
        case 0x101A:
        case 0x101B:
        case 0x101C:
        case 0x101D:
        case 0x2001:
            return 1;
        default:
            return 0;
    }
}
