/*
 * Implements window handles on top of SDL windows: a registry of live windows, a byte block of
 * window values, coordinate scaling, and switching between windowed and full-screen display. An
 * SDL window carries a pointer to its handle object, and lookups from SDL check that pointer
 * against the registry before returning it. ConfigureLogical is the centre of the geometry code:
 * it settles the logical size, changes the SDL window, then refreshes the scale and GL back buffer
 * and tells the window procedure. A static object installs the hooks through which the message
 * code reaches windows.
 */
#include "HWND_Mac.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "PVXAlert.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "PVXThreadAPI.h"
#include "WinDeviceContext.h"
#include "WinMsgPump.h"
#include "WinMsgWindowHooks.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

std::mutex HWND_Mac::smLock;
std::vector<HWND_Mac*> HWND_Mac::smHWNDs;

namespace {

const char kWindowDataKey[] = "H";

// Suspends the UI thread's event translation for a scope.
struct SuspendEvents {
    SuspendEvents() { PVX::SDL::EnableEventProcessing(false); }
    ~SuspendEvents() { PVX::SDL::EnableEventProcessing(true); }
    SuspendEvents(const SuspendEvents&) = delete;
    SuspendEvents& operator=(const SuspendEvents&) = delete;
};

int RoundHalfAway(double value) {
    return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

HWND_Mac* FromSDLWindow(SDL_Window* window) {
    if (window == nullptr)
        return nullptr;
    HWND_Mac* found = static_cast<HWND_Mac*>(SDL_GetWindowData(window, kWindowDataKey));
    // During destruction the window is unlisted before its SDL data is cleared, so the stored
    // pointer can name a window on its way out. The registry check turns that into null.
    return HWND_Mac::IsValid(found) ? found : nullptr;
}

// The message functions reach the windows through these.
struct InstallMessageHooks {
    // Runs during static initialization. The per-window value hooks answer an unlisted window with
    // zero or null instead of following the pointer.
    InstallMessageHooks() {
        PVX::WinMsgWindowHooks& hooks = PVX::gWinMsgWindowHooks;
        hooks.IsLive = [](HWND w) { return HWND_Mac::IsValid(w); };
        hooks.OwnerThread = [](HWND w) { return HWND_Mac::IsValid(w) ? w->GetOwnerThread() : DWORD(0); };
        hooks.ListWindowsWithSDLWindow = [](std::vector<HWND>& out) {
            std::vector<HWND> list = HWND_Mac::GetWindowsWithSDLWindow();
            out.insert(out.end(), list.begin(), list.end());
        };
        hooks.GetWindowValue = [](HWND w, int index) {
            return HWND_Mac::IsValid(w) ? w->GetWindowLongPtr(index) : LONG_PTR(0);
        };
        hooks.SetWindowValue = [](HWND w, bool wide, int index, LONG_PTR value) {
            return HWND_Mac::IsValid(w) ? w->SetWindowLongPtr(wide, index, value) : LONG_PTR(0);
        };
        hooks.WindowClass = [](HWND w) { return HWND_Mac::IsValid(w) ? w->GetClass() : nullptr; };
        hooks.DestroyWindow = ::DestroyWindow;
        hooks.ShowWindow = ::ShowWindow_Win32;
        // Alerts sit on the main window when there is one.
        PVX::SetAlertParentProvider([]() -> SDL_Window* {
            HWND main = HWND_Mac::GetMain();
            return main != nullptr ? main->GetSDLWindow() : nullptr;
        });
    }
};
const InstallMessageHooks sInstallMessageHooks;

}  // namespace

HWND_Mac::HWND_Mac(SDL_Window* window, const WNDCLASSEXA* cls, bool wide) : mWindow(window), mClass(cls) {
    if (mWindow != nullptr) {
        SDL_SetWindowData(mWindow, kWindowDataKey, this);
        // Both logical sizes are still zero, so this takes them from the SDL window and sends no
        // WM_WINDOWPOSCHANGED; the window procedure isn't set yet.
        ConfigureLogical(false, 0, 0, -1);
        const char* title = SDL_GetWindowTitle(mWindow);
        mTitle = title != nullptr ? title : "";
        UpdateTitle();
    } else {
        SDL_Rect bounds{0, 0, 0, 0};
        PVX::Display::GetLogicalBounds(bounds, 0);
        mLogicalWidth = bounds.w;
        mLogicalHeight = bounds.h;
    }
    mOwnerThread = GetCurrentThreadId();
    const int classExtra = cls != nullptr ? std::max(cls->cbWndExtra, 0) : 0;
    // Must come before the first SetWindowLongPtr. With an empty block ValueOffset gives -48 for
    // GWLP_WNDPROC, and the store would be dropped.
    mExtra.assign(static_cast<size_t>(classExtra) + kFixedValueBytes, 0);
    SetWindowLongPtr(wide, GWLP_WNDPROC,
                     reinterpret_cast<LONG_PTR>(cls != nullptr ? cls->lpfnWndProc : nullptr));
    if (cls != nullptr) {
        SetWindowLongPtr(wide, GWLP_HINSTANCE, reinterpret_cast<LONG_PTR>(cls->hInstance));
        SetWindowLongPtr(wide, GWL_STYLE, static_cast<LONG_PTR>(cls->style));
    }
    // Listed last, so IsValid refuses the window until its values are in place.
    std::lock_guard<std::mutex> lock(smLock);
    smHWNDs.push_back(this);
}

HWND_Mac::~HWND_Mac() {
    // Unlisting comes first so that lookups fail during the teardown. The device context is
    // released while the SDL window still exists.
    Unlist();
    ReleaseWindowDC(this);
    if (mWindow != nullptr) {
        SDL_SetWindowData(mWindow, kWindowDataKey, nullptr);
        PVX::SDL::DestroyWindow(mWindow);
    }
}

void HWND_Mac::Unlist() {
    std::lock_guard<std::mutex> lock(smLock);
    // Does nothing when the window is already unlisted, so an earlier explicit call and the
    // destructor's can both run.
    smHWNDs.erase(std::remove(smHWNDs.begin(), smHWNDs.end(), this), smHWNDs.end());
}

bool HWND_Mac::IsValid(HWND window) {
    if (window == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(smLock);
    // Compares addresses only and never reads through the handle, so a stale pointer can be passed
    // in.
    return std::find(smHWNDs.begin(), smHWNDs.end(), window) != smHWNDs.end();
}

std::vector<HWND> HWND_Mac::GetWindowsWithSDLWindow() {
    std::vector<HWND> out;
    std::lock_guard<std::mutex> lock(smLock);
    for (HWND_Mac* window : smHWNDs)
        if (window->mWindow != nullptr)
            out.push_back(window);
    return out;
}

HWND HWND_Mac::FromWinID(unsigned id) {
    return FromSDLWindow(SDL_GetWindowFromID(id));
}

HWND HWND_Mac::GetKeyFocus() {
    return FromSDLWindow(SDL_GetKeyboardFocus());
}

HWND HWND_Mac::GetMouseFocus() {
    return FromSDLWindow(SDL_GetMouseFocus());
}

// Falls back from keyboard focus to mouse focus to the oldest window with an SDL window; null when
// there is none.
HWND HWND_Mac::GetMain() {
    if (HWND window = GetKeyFocus())
        return window;
    if (HWND window = GetMouseFocus())
        return window;
    std::vector<HWND> list = GetWindowsWithSDLWindow();
    return list.empty() ? nullptr : list.front();
}

// The fixed values follow the class's extra bytes. With 16 extra bytes the block is 64 long:
// GWLP_WNDPROC is at 16, GWLP_ID at 40 and GWLP_USERDATA fills 56 to 63.
int HWND_Mac::ValueOffset(int index, int* bytes) const {
    const int extra = static_cast<int>(mExtra.size()) - kFixedValueBytes;
    *bytes = static_cast<int>(sizeof(LONG_PTR));
    if (index >= 0)
        return index <= static_cast<int>(mExtra.size()) - *bytes ? index : -1;
    switch (index) {
        case GWLP_WNDPROC:
            return extra;
        case GWLP_HINSTANCE:
            return extra + 8;
        case GWLP_HWNDPARENT:
            return extra + 16;
        case GWLP_ID:
            return extra + 24;
        case GWL_STYLE:
            *bytes = 4;
            return extra + 32;
        case GWL_EXSTYLE:
            *bytes = 4;
            return extra + 36;
        case GWLP_USERDATA:
            return extra + 40;
        default:
            return -1;
    }
}

LONG_PTR HWND_Mac::GetWindowLongPtr(int index) const {
    int bytes = 0;
    const int offset = ValueOffset(index, &bytes);
    if (offset < 0)
        return 0;
    if (bytes == 4) {
        uint32_t value = 0;
        std::memcpy(&value, mExtra.data() + offset, 4);
        // Zero-extended: a stored style of 0x80000000 comes back as a positive number, not a
        // negative one.
        return static_cast<LONG_PTR>(value);
    }
    LONG_PTR value = 0;
    // Copied bytewise because a caller's index may be any byte offset, aligned or not.
    std::memcpy(&value, mExtra.data() + offset, sizeof(value));
    return value;
}

LONG_PTR HWND_Mac::SetWindowLongPtr(bool wide, int index, LONG_PTR value) {
    int bytes = 0;
    const int offset = ValueOffset(index, &bytes);
    if (offset < 0)
        return 0;
    const LONG_PTR previous = GetWindowLongPtr(index);
    if (index == GWLP_WNDPROC) {
        // Read before mFlags changes, because the previous procedure has to be returned with the
        // flavour it had, not the new one.
        const bool previousWide = IsWideProc();
        value = PVXAllocWndProc(wide, reinterpret_cast<WNDPROC>(value));
        mFlags = wide ? (mFlags | kFlagWideProc) : (mFlags & ~DWORD(kFlagWideProc));
        std::memcpy(mExtra.data() + offset, &value, sizeof(value));
        return PVXAllocWndProc(previousWide, reinterpret_cast<WNDPROC>(previous));
    }
    if (bytes == 4) {
        const uint32_t narrow = static_cast<uint32_t>(value);
        std::memcpy(mExtra.data() + offset, &narrow, 4);
    } else {
        std::memcpy(mExtra.data() + offset, &value, sizeof(value));
    }
    return previous;
}

LRESULT HWND_Mac::SendMsg(UINT msg, WPARAM wParam, LPARAM lParam) {
    return IsWideProc() ? SendMessageW(this, msg, wParam, lParam) : SendMessageA(this, msg, wParam, lParam);
}

int HWND_Mac::ScaleRounded(int value, double factor) {
    return RoundHalfAway(value * factor);
}

void HWND_Mac::C2S(int& x, int& y) const {
    if (mWindow == nullptr)
        return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(mWindow, &wx, &wy);
    x += wx;
    y += wy;
}

void HWND_Mac::S2C(int& x, int& y) const {
    if (mWindow == nullptr)
        return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(mWindow, &wx, &wy);
    x -= wx;
    y -= wy;
}

void HWND_Mac::P2L(int& x, int& y) const {
    x = ScaleRounded(x, mScaleX);
    y = ScaleRounded(y, mScaleY);
}

// Dividing is possible because UpdateL2P never leaves a zero scale. Rounding makes round trips
// inexact: at scale 0.5, physical 1001 becomes logical 501, which maps back to 1002.
void HWND_Mac::L2P(int& x, int& y) const {
    x = RoundHalfAway(x / mScaleX);
    y = RoundHalfAway(y / mScaleY);
}

void HWND_Mac::UpdateTitle() {
    if (mWindow != nullptr)
        PVX::SDL::SetWindowTitle(mWindow, mTitle.c_str());
}

int HWND_Mac::SetKeyFocus() {
    if (mWindow == nullptr)
        return 0;
    PVX::SDL::RaiseWindow(mWindow);
    // Reports the flag as it stands right after the raise; focus that arrives later still gives 0
    // here.
    return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_INPUT_FOCUS) != 0 ? 1 : 0;
}

void HWND_Mac::CenterWindow(int display) {
    if (mWindow == nullptr || IsFullScreen())
        return;
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
    PVX::SDL::SetWindowPosition(mWindow, centred, centred);
}

bool HWND_Mac::IsFullScreen() const {
    // The desktop mask includes the plain SDL_WINDOW_FULLSCREEN bit, so testing for any bit
    // catches both kinds of full screen.
    return mWindow != nullptr && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// A zero w or h keeps that logical size, and display -1 keeps the current display. Event
// processing stays suspended until the function returns, including while the message is sent.
void HWND_Mac::ConfigureLogical(bool fullscreen, int w, int h, int display) {
    if (mWindow == nullptr)
        return;
    SuspendEvents suspend;
    const bool wasFull = IsFullScreen();
    bool resetClip = wasFull != fullscreen;
    const bool first = mLogicalWidth == 0 || mLogicalHeight == 0;
    bool changed = resetClip;
    if (first) {
        SDL_GetWindowSize(mWindow, &mLogicalWidth, &mLogicalHeight);
        changed = true;
    }
    if (w != 0 && w != mLogicalWidth) {
        mLogicalWidth = w;
        changed = true;
        // Plain assignment loses nothing: if the mode is changing, one of the two is true anyway.
        // A resize from 800x600 to 1024x768 that stays windowed leaves the cursor clip alone.
        resetClip = wasFull || fullscreen;
    }
    if (h != 0 && h != mLogicalHeight) {
        mLogicalHeight = h;
        changed = true;
        resetClip = resetClip || fullscreen;
    }
    const int current = PVX::SDL::GetWindowDisplayIndex(mWindow);
    const int target = display == -1 ? current : display;
    if (target != current) {
        resetClip = resetClip || fullscreen;
    } else if (!changed) {
        return;
    }
    // Skipped when going or staying full screen on the same display. To change displays, full
    // screen must be left first, since CenterWindow ignores a full-screen window; it is entered
    // again below, on the target.
    if (!(fullscreen && target == current)) {
        PVX::SDL::SetWindowFullscreen(mWindow, 0);
        if (!fullscreen)
            PVX::SDL::SetWindowSize(mWindow, mLogicalWidth, mLogicalHeight);
        CenterWindow(target);
    }
    if (fullscreen)
        PVX::SDL::SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Needs the final SDL size, so it follows the mode and size changes.
    UpdateL2P();
    UpdateGlBackBufferSize();
    if (resetClip && PVX::gWindowEventHooks.ClipCursor != nullptr)
        PVX::gWindowEventHooks.ClipCursor(nullptr);
    if (!first) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(mWindow, &x, &y);
        // Carries the real position, but SWP_NOMOVE marks the change as one of size. The struct is
        // on the stack and valid only during the send.
        WINDOWPOS position{this, nullptr, x, y, mLogicalWidth, mLogicalHeight, SWP_NOMOVE};
        SendMsg(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    }
}

void HWND_Mac::UpdateL2P() {
    int w = 0, h = 0;
    if (mWindow != nullptr)
        SDL_GetWindowSize(mWindow, &w, &h);
    // Logical over physical: 1280 logical across a 2560-wide window gives 0.5. An empty size or no
    // SDL window gives 1.0.
    mScaleX = w > 0 && mLogicalWidth > 0 ? static_cast<double>(mLogicalWidth) / w : 1.0;
    mScaleY = h > 0 && mLogicalHeight > 0 ? static_cast<double>(mLogicalHeight) / h : 1.0;
}

void HWND_Mac::UpdateGlBackBufferSize() {
    // The calls below act on the current GL context, so they run only when it belongs to this
    // window.
    if (mWindow == nullptr || SDL_GL_GetCurrentWindow() != mWindow || SDL_GL_GetCurrentContext() == nullptr)
        return;
    PVX::SDL::SetBackBufferSize(mWindow, mLogicalWidth, mLogicalHeight);
    PVX::SDL::SetViewport(0, 0, mLogicalWidth, mLogicalHeight);
}
