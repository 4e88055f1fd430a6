/*
 * Turns SDL events into Windows messages and carries the Windows pointer, clip and capture calls
 * over to SDL. ProcessEvent picks a handler by event type; the window, key, text and mouse
 * handlers look up the window by its SDL id and drop the event when there is none. Input is queued
 * for the window's owner thread, while window changes go out as notifications. Motion updates a
 * physical position and derives the clipped logical one from it, which button and wheel messages
 * then report. Functions ending in OnUI touch UI-thread state, and the public functions reach them
 * through RunOnUIThread.
 */
#include "WinEventTranslation.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <string>

#include "HWND_Mac.h"
#include "KeyMap.h"
#include "MacUtils.h"
#include "PVXRuntime.h"
#include "PVXSDL.h"
#include "PVXSDLUIThread.h"
#include "PVXUITasks.h"
#include "WinCursors.h"
#include "WinMsgPump.h"
#include "WinMsgWindowHooks.h"
#include "WinWindows.h"

namespace PVX {
namespace Internal {
// Set when a window loses focus and no other window has it. The next focus gain clears it and
// sends WM_ACTIVATEAPP only if it was set.
std::atomic<bool> mAppSuspended{false};
}  // namespace Internal
}  // namespace PVX

namespace {

struct MousePoint {
    int x;
    int y;
};

// Logical: what the game sees, in logical screen coordinates. Physical:
// window position plus SDL window coordinates; in relative mode the virtual
// pointer that SDL's deltas move. Both under sMouseMutex, because the
// message queue reads the logical one on other threads.
MousePoint sMouseLogical{0, 0};
MousePoint sMousePhysical{0, 0};
std::mutex sMouseMutex;

// UI thread only.
SDL_Rect sMouseClipRect{0, 0, 0, 0};
bool sClipMouse = false;
bool sCaptureMouse = false;
uint32_t sMouseButton = 0;  // bit (SDL button - 1)
uint32_t sKeyMod = 0;

// Appended on the UI thread, taken on SDL's timer thread.
std::deque<SDL_WindowEvent> sWindowMoveQ;
std::mutex sWindowMoveQMutex;

// Game thread.
SDL_Rect sClipCursorRect{0, 0, 0, 0};
std::atomic<HWND> sCaptureHWND{nullptr};

std::atomic<void (*)(int)> sQuitHandler{nullptr};
// Focus is asked for through these two functions, which SetFocusSource can replace.
MSG_Mac::FocusSource sFocus{HWND_Mac::GetKeyFocus, HWND_Mac::GetMouseFocus};

// Packs y into the high and x into the low 16 bits. The masks keep a negative x from spilling into
// y: (-1, 5) gives 0x0005FFFF.
LPARAM PositionWord(int x, int y) {
    const uint32_t word = ((static_cast<uint32_t>(y) & 0xFFFFu) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
    return static_cast<LPARAM>(word);
}

// Confines a logical screen point to the clip rectangle; true when moved.
bool ClipMouse(int& x, int& y) {
    const int oldX = x, oldY = y;
    const SDL_Rect& r = sMouseClipRect;
    // The last column inside is x + w - 1, so a width of 100 from 0 allows 0 to 99. Testing the
    // right and bottom edges first lets the left and top edges win when the rectangle is empty.
    if (x > r.x + r.w - 1)
        x = r.x + r.w - 1;
    if (x < r.x)
        x = r.x;
    if (y > r.y + r.h - 1)
        y = r.y + r.h - 1;
    if (y < r.y)
        y = r.y;
    return x != oldX || y != oldY;
}

// Logical screen -> physical screen of window.
MousePoint LogicalToPhysical(HWND window, int x, int y) {
    // The scaling step works on window coordinates, so the window's position is taken off before
    // it and put back after it.
    window->S2C(x, y);
    window->L2P(x, y);
    window->C2S(x, y);
    return MousePoint{x, y};
}

MousePoint LockedLogical() {
    std::lock_guard<std::mutex> lock(sMouseMutex);
    return sMouseLogical;
}

POINT LogicalPositionHook() {
    const MousePoint p = LockedLogical();
    return POINT{p.x, p.y};
}

// The owner thread is named explicitly because the event handlers run on the UI thread, which need
// not be the one that owns the window.
void Queue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg = {window, message, wParam, lParam, 0, {0, 0}};
    MSG_Mac::AddToQueue(msg, window->GetOwnerThread(), false);
}

void Notify(HWND window, UINT message, WPARAM wParam) {
    SendNotifyMessageA(window, message, wParam, 0);
}

// Each timer run takes one move from the queue, and returning 0 keeps SDL from repeating the
// timer. The lock is released before the message is sent, since the send waits and the UI thread
// needs the same lock to append further moves.
Uint32 WindowMoveTimerCB(Uint32, void*) {
    SDL_WindowEvent event;
    {
        std::lock_guard<std::mutex> lock(sWindowMoveQMutex);
        if (sWindowMoveQ.empty())
            return 0;
        event = sWindowMoveQ.front();
        sWindowMoveQ.pop_front();
    }
    HWND window = HWND_Mac::FromWinID(event.windowID);
    if (window == nullptr)
        return 0;
    // This can live on the stack because the send below returns only after the message has been
    // handled.
    WINDOWPOS position{window, nullptr, event.data1, event.data2, 0, 0, SWP_NOSIZE};
    // Waits for the owner thread; the default procedure makes WM_MOVE of it.
    window->SendMsg(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    return 0;
}

// The window is looked up again on the UI thread: it may be gone by then.
Uint32 RaiseTimerCB(Uint32, void* param) {
    const unsigned id = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param));
    PVX::Internal::CallOnUIThread([id] {
        if (HWND window = HWND_Mac::FromWinID(id))
            PVX::SDL::RaiseWindow(window->GetSDLWindow());
    });
    return 0;
}

// Offers the quit to the windows as a press on the close box. The handler runs only when the
// broadcast reports failure; with no handler set, nothing further happens.
void OnQuit() {
    if (PostMessageA(HWND_BROADCAST, WM_NCLBUTTONDOWN, HTCLOSE, 0) != 0)
        return;
    if (void (*handler)(int) = sQuitHandler.load())
        handler(0);
}

void OnWindowMoved(const SDL_WindowEvent& event) {
    {
        std::lock_guard<std::mutex> lock(sWindowMoveQMutex);
        sWindowMoveQ.push_back(event);
    }
    // A delay of 0 still runs the callback on SDL's timer thread. Sending from here would make the
    // UI thread wait for the owner thread, and the two would hang if that thread were itself
    // waiting for the UI thread.
    if (SDL_AddTimer(0, WindowMoveTimerCB, nullptr) == 0) {
        // No timer will take it; keep the queue paired with the timers.
        std::lock_guard<std::mutex> lock(sWindowMoveQMutex);
        if (!sWindowMoveQ.empty())
            sWindowMoveQ.pop_back();
    }
}

void OnWindowEvent(const SDL_WindowEvent& event) {
    HWND window = HWND_Mac::FromWinID(event.windowID);
    if (window == nullptr)
        return;
    switch (event.event) {
        case SDL_WINDOWEVENT_MOVED:
            OnWindowMoved(event);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The exchange reads and clears the flag in one step. The application's activation
            // goes out before the window's own activation and focus messages.
            if (PVX::Internal::mAppSuspended.exchange(false))
                Notify(window, WM_ACTIVATEAPP, 1);
            Notify(window, WM_ACTIVATE, 1);
            Notify(window, WM_SETFOCUS, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Notify(window, WM_KILLFOCUS, 0);
            Notify(window, WM_ACTIVATE, 0);
            // Focus is read as it stands now, not as it was when the event was made. If another of
            // the program's windows has it, only this window is deactivated.
            if (sFocus.KeyFocus() == nullptr) {
                PVX::Internal::mAppSuspended = true;
                Notify(window, WM_ACTIVATEAPP, 0);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Notify(window, WM_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            // Below this system version the window is also raised 50 ms later. Its id travels
            // inside the timer's pointer argument, so there is no memory to own or free.
            if (PVX::GetOsVersion() < 0x100900u)
                SDL_AddTimer(50, RaiseTimerCB,
                             reinterpret_cast<void*>(static_cast<uintptr_t>(event.windowID)));
            Notify(window, WM_PAINT, 0);
            break;
        // The window's picture was lost or no longer fits it.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            Notify(window, WM_PAINT, 0);
            break;
        default:
            break;
    }
}

void OnKey(const SDL_KeyboardEvent& event) {
    // Stored before the window lookup, so the modifier state stays current even for a key event
    // that is then dropped.
    sKeyMod = event.keysym.mod;
    HWND window = HWND_Mac::FromWinID(event.windowID);
    if (window == nullptr)
        return;
    const int virtualKey =
        PVX::SDL::UnsideWinVirtualKey(PVX::SDL::KeycodeToWinVirtualKey(static_cast<int>(event.keysym.sym)));
    if (virtualKey == 0)
        return;
    const unsigned scan = PVX::SDL::ScancodeToWinScancode(static_cast<int>(event.keysym.scancode));
    if (scan == 0)
        return;
    const bool pressed = event.type == SDL_KEYDOWN;
    // The low word is a repeat count of 1 and the scan code starts at bit 16. Scan code 0x1E gives
    // 0x001E0001 when pressed, 0x401E0001 while it repeats and 0xC01E0001 when released.
    uint32_t bits = (scan << 16) | (pressed ? 1u : 0xC0000001u);
    if (pressed && event.repeat != 0)
        bits |= 0x40000000u;
    // Sign-extended, as the 32-bit value Windows hands over.
    const LPARAM lParam = static_cast<LPARAM>(static_cast<int32_t>(bits));
    Queue(window, pressed ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), lParam);
}

// The bytes of the UTF-8 character at the start of text (1 for a byte that
// starts none), at most the bytes left.
long Utf8CharacterBytes(const char* text, long left) {
    // The lead byte proposes a length, and the loop cuts it at the first byte that is no
    // continuation. So 0xE2 followed by 0x41 counts as 1 and the 0x41 is read as its own
    // character. With left at least 1 the result is at least 1, which keeps the loop in OnText
    // moving.
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    long bytes = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    if (bytes > left)
        bytes = left;
    for (long i = 1; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return i;
    return bytes;
}

void OnText(const SDL_TextInputEvent& event) {
    HWND window = HWND_Mac::FromWinID(event.windowID);
    if (window == nullptr)
        return;
    const long length = static_cast<long>(strnlen(event.text, sizeof event.text));
    if (window->IsWideProc()) {
        std::string units;  // UTF-16LE bytes
        PVX::StrCopy(units, event.text, PVX::MakeStrConv(PVX::kStrEncUTF8, PVX::kStrEncUTF16LE), length);
        for (size_t i = 0; i + 1 < units.size(); i += 2) {
            // The low byte comes first. The casts to unsigned char stop bytes from 0x80 up from
            // being sign-extended over the other half. A character beyond 16 bits arrives as two
            // WM_CHAR messages, one for each surrogate.
            const WPARAM unit = static_cast<unsigned char>(units[i]) |
                                (static_cast<WPARAM>(static_cast<unsigned char>(units[i + 1])) << 8);
            Queue(window, WM_CHAR, unit, 1);
        }
        return;
    }
    // Character by character: one the code page cannot hold, which the
    // conversion would give as a '?', is not typed at all.
    for (long at = 0; at < length;) {
        const long bytes = Utf8CharacterBytes(event.text + at, length - at);
        std::string ansi;
        PVX::StrCopy(ansi, event.text + at, PVX::MakeStrConv(PVX::kStrEncUTF8, PVX::kStrEncWindowsANSI), bytes);
        // A typed question mark and a failed conversion both come out as "?", so only the source
        // byte can tell them apart.
        const bool question = bytes == 1 && event.text[at] == '?';
        if (question || ansi != "?")
            for (char byte : ansi)
                Queue(window, WM_CHAR, static_cast<unsigned char>(byte), 1);
        at += bytes;
    }
}

void OnMotion(const SDL_MouseMotionEvent& event) {
    HWND window = HWND_Mac::FromWinID(event.windowID);
    if (window == nullptr)
        return;
    int x = 0, y = 0;
    {
        std::lock_guard<std::mutex> lock(sMouseMutex);
        // In relative mode only the deltas count and move the stored pointer; otherwise the
        // event's window coordinates replace it.
        if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
            sMousePhysical.x += event.xrel;
            sMousePhysical.y += event.yrel;
        } else {
            int px = event.x, py = event.y;
            window->C2S(px, py);
            sMousePhysical = MousePoint{px, py};
        }
        x = sMousePhysical.x;
        y = sMousePhysical.y;
        window->S2C(x, y);
        window->P2L(x, y);
        window->C2S(x, y);
        // When clipping moves the point, the physical position is rebuilt from the clipped one.
        // Otherwise relative deltas would pile up beyond the edge: after an overshoot of 100 the
        // pointer would stay stuck until the mouse had moved 100 back.
        if (ClipMouse(x, y))
            sMousePhysical = LogicalToPhysical(window, x, y);
        sMouseLogical = MousePoint{x, y};
    }
    // The stored position stays in screen coordinates; the message carries window coordinates.
    window->S2C(x, y);
    Queue(window, WM_MOUSEMOVE, MSG_Mac::GetMouseKeys(), PositionWord(x, y));
    Queue(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, 0));
}

void OnButton(const SDL_MouseButtonEvent& event) {
    const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
    // The range check keeps the shift below 32. The state changes before the window lookup, so a
    // release outside the program's windows still clears its bit, and the message queued below
    // already counts the button just pressed.
    if (event.button >= 1 && event.button <= 32) {
        const uint32_t bit = 1u << (event.button - 1);
        sMouseButton = pressed ? (sMouseButton | bit) : (sMouseButton & ~bit);
    }
    HWND window = HWND_Mac::FromWinID(event.windowID);
    if (window == nullptr)
        return;
    UINT message = 0;
    WPARAM high = 0;
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            // Only a click count of exactly 2 makes a double click; a third quick press is an
            // ordinary WM_LBUTTONDOWN again.
            message = !pressed ? WM_LBUTTONUP : (event.clicks == 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
            break;
        case SDL_BUTTON_MIDDLE:
            message = pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_X1:
        case SDL_BUTTON_X2:
            message = pressed ? WM_XBUTTONDOWN : WM_XBUTTONUP;
            // The high word tells the two extra buttons apart, as they share one message; for the
            // other buttons it stays 0.
            high = event.button == SDL_BUTTON_X1 ? 1 : 2;
            break;
        default:
            return;
    }
    MousePoint p = LockedLogical();
    window->S2C(p.x, p.y);
    Queue(window, message, (high << 16) | MSG_Mac::GetMouseKeys(), PositionWord(p.x, p.y));
}

WPARAM WheelWParam(Sint32 amount) {
    // The product is taken in 64 bits so it cannot overflow, and the shift then keeps its low 16
    // bits. One notch of -1 becomes -120, which gives 0xFF880000 when no keys or buttons are down.
    const uint32_t delta = static_cast<uint32_t>(static_cast<int64_t>(amount) * WHEEL_DELTA);
    return static_cast<WPARAM>((delta << 16) | static_cast<uint32_t>(MSG_Mac::GetMouseKeys()));
}

void OnWheel(const SDL_MouseWheelEvent& event) {
    HWND window = HWND_Mac::FromWinID(event.windowID);
    if (window == nullptr)
        return;
    const MousePoint p = LockedLogical();  // screen coordinates, as Windows gives them here
    const LPARAM lParam = PositionWord(p.x, p.y);
    if (event.x != 0)
        Queue(window, WM_MOUSEHWHEEL, WheelWParam(event.x), lParam);
    if (event.y != 0)
        Queue(window, WM_MOUSEWHEEL, WheelWParam(event.y), lParam);
}

void UpdateMouseModeOnUI() {
    HWND window = sFocus.KeyFocus();
    bool wanted = false;
    // Relative mode needs a window with key focus, and then either a clip with the cursor hidden
    // or an explicit capture.
    if (window != nullptr)
        wanted = (sClipMouse && !PVX::Cursor::Visible()) ? true : sCaptureMouse;
    // Nothing happens unless the mode really changes, so the warp below is confined to the moment
    // relative mode ends.
    if (wanted == (SDL_GetRelativeMouseMode() == SDL_TRUE))
        return;
    PVX::SDL::SetRelativeMouseMode(wanted);
    if (wanted || window == nullptr)
        return;
    // The real pointer reappears where the game's pointer was.
    MousePoint p;
    {
        std::lock_guard<std::mutex> lock(sMouseMutex);
        p = sMousePhysical;
    }
    // The stored point is already physical, so only the window's position has to come off before
    // the warp.
    window->S2C(p.x, p.y);
    PVX::SDL::WarpMouseInWindow(window->GetSDLWindow(), p.x, p.y);
    // Motion events left from relative mode would now have their x and y read as absolute
    // positions, so those still queued are dropped.
    SDL_FlushEvent(SDL_MOUSEMOTION);
}

bool SetPositionOnUI(int x, int y) {
    HWND window = sFocus.KeyFocus();
    if (window == nullptr)
        return false;
    // Clipping comes first, so a request outside the clip rectangle lands on its edge.
    ClipMouse(x, y);
    if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
        MousePoint physical;
        {
            std::lock_guard<std::mutex> lock(sMouseMutex);
            sMouseLogical = MousePoint{x, y};
            sMousePhysical = LogicalToPhysical(window, x, y);
            physical = sMousePhysical;
        }
        window->S2C(physical.x, physical.y);
        // The next pump queues WM_MOUSEMOVE at the new position.
        SDL_Event motion{};
        // The relative fields stay 0, so OnMotion adds nothing to the position stored above and
        // just reports it.
        motion.type = SDL_MOUSEMOTION;
        motion.motion.timestamp = SDL_GetTicks();
        motion.motion.windowID = SDL_GetWindowID(window->GetSDLWindow());
        motion.motion.state = PVX::SDL::GetMouseState(nullptr, nullptr);
        motion.motion.x = physical.x;
        motion.motion.y = physical.y;
        SDL_PushEvent(&motion);
        return true;
    }
    // Here the real pointer is moved and the stored positions are left alone; they change when
    // OnMotion handles the next motion event.
    window->S2C(x, y);
    window->L2P(x, y);
    PVX::SDL::WarpMouseInWindow(window->GetSDLWindow(), x, y);
    return true;
}

MousePoint GetPositionOnUI() {
    HWND window = sFocus.MouseFocus();
    // In relative mode the stored position is the only meaningful one, and without mouse focus it
    // is the last one known. Otherwise SDL is asked directly, so the answer does not wait for
    // queued motion events.
    if (SDL_GetRelativeMouseMode() == SDL_TRUE || window == nullptr)
        return LockedLogical();
    int x = 0, y = 0;
    PVX::SDL::GetMouseState(&x, &y);
    window->P2L(x, y);
    window->C2S(x, y);
    ClipMouse(x, y);
    return MousePoint{x, y};
}

void SetClipOnUI(const SDL_Rect& rect, bool unclipped) {
    // The rectangle has to be in place before ClipMouse runs below. It confines the pointer even
    // when unclipped is true; that flag only decides whether clipping may call for relative mode.
    sMouseClipRect = rect;
    sClipMouse = !unclipped;
    HWND window = sFocus.KeyFocus();
    {
        std::lock_guard<std::mutex> lock(sMouseMutex);
        int x = sMouseLogical.x, y = sMouseLogical.y;
        if (ClipMouse(x, y)) {
            sMouseLogical = MousePoint{x, y};
            if (window != nullptr)
                sMousePhysical = LogicalToPhysical(window, x, y);
        }
    }
    // Called after the lock is released, because it may lock sMouseMutex itself and a std::mutex
    // cannot be locked twice by one thread.
    UpdateMouseModeOnUI();
}

int ClampToInt(int64_t value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

namespace MSG_Mac {

void ProcessEvent(SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            OnQuit();
            break;
        case SDL_WINDOWEVENT:
            OnWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(event.key);
            break;
        case SDL_TEXTINPUT:
            OnText(event.text);
            break;
        case SDL_MOUSEMOTION:
            OnMotion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            OnWheel(event.wheel);
            break;
        default:
            break;
    }
}

// The final ClipCursor call sets the clip rectangle to the whole virtual desktop. Until then the
// rectangle is empty and ClipMouse would pin each point to (0, 0).
void Init() {
    PVX::gWinMsgWindowHooks.LogicalMousePosition = LogicalPositionHook;
    PVX::gWinMsgWindowHooks.SetCursor = [](HCURSOR cursor) { SetCursor_Win32(cursor); };
    PVX::gWindowEventHooks.UpdateMouseMode = UpdateMouseMode;
    PVX::gWindowEventHooks.ClipCursor = ::ClipCursor;
    ::ClipCursor(nullptr);
}

void UpdateMouseMode() {
    PVX::SDL::RunOnUIThread([] { UpdateMouseModeOnUI(); });
}

void CaptureMouse(bool capture) {
    PVX::SDL::RunOnUIThread([capture] {
        // Set inside the task, so the flag is touched only on the UI thread and the mode is
        // recomputed straight after it.
        sCaptureMouse = capture;
        UpdateMouseModeOnUI();
    });
}

bool SetMouseLogicalScreenPosition(int x, int y) {
    return PVX::SDL::RunOnUIThread([x, y] { return SetPositionOnUI(x, y); });
}

void GetMouseLogicalScreenPosition(int& x, int& y) {
    const MousePoint p = PVX::SDL::RunOnUIThread([] { return GetPositionOnUI(); });
    x = p.x;
    y = p.y;
}

void SetMouseLogicalScreenClip(const SDL_Rect& rect, bool unclipped) {
    PVX::SDL::RunOnUIThread([rect, unclipped] { SetClipOnUI(rect, unclipped); });
}

// Built from the state the event handlers recorded rather than from the live keyboard and mouse,
// so the flags match the event being translated.
WPARAM GetMouseKeys() {
    WPARAM keys = 0;
    if (sMouseButton & (1u << (SDL_BUTTON_LEFT - 1)))
        keys |= MK_LBUTTON;
    if (sMouseButton & (1u << (SDL_BUTTON_RIGHT - 1)))
        keys |= MK_RBUTTON;
    if (sKeyMod & KMOD_SHIFT)
        keys |= MK_SHIFT;
    if (sKeyMod & KMOD_CTRL)
        keys |= MK_CONTROL;
    if (sMouseButton & (1u << (SDL_BUTTON_MIDDLE - 1)))
        keys |= MK_MBUTTON;
    if (sMouseButton & (1u << (SDL_BUTTON_X1 - 1)))
        keys |= MK_XBUTTON1;
    if (sMouseButton & (1u << (SDL_BUTTON_X2 - 1)))
        keys |= MK_XBUTTON2;
    return keys;
}

void SetFocusSource(const FocusSource& source) {
    sFocus = source;
}

void SetQuitHandler(void (*handler)(int code)) {
    sQuitHandler = handler;
}

}  // namespace MSG_Mac

BOOL SetCursorPos(int x, int y) {
    // The result is 0 when no window has key focus, as there is then nothing to place the pointer
    // in.
    return MSG_Mac::SetMouseLogicalScreenPosition(x, y) ? 1 : 0;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr)
        return 0;
    int x = 0, y = 0;
    MSG_Mac::GetMouseLogicalScreenPosition(x, y);
    point->x = x;
    point->y = y;
    return 1;
}

// The point is ignored: the answer is the window with mouse focus, or the one with key focus in
// relative mode.
HWND WindowFromPoint(POINT) {
    return PVX::SDL::RunOnUIThread([] {
        return SDL_GetRelativeMouseMode() == SDL_TRUE ? sFocus.KeyFocus() : sFocus.MouseFocus();
    });
}

BOOL ClipCursor(const RECT* rect) {
    SDL_Rect clip{0, 0, 0, 0};
    PVX::Display::GetVirtualLogicalBounds(clip);
    if (rect != nullptr) {
        // The differences are taken in 64 bits: a left of -10 with a right of 2147483647 gives
        // 2147483657, which is clamped to 2147483647 instead of overflowing.
        const SDL_Rect wanted{rect->left, rect->top, ClampToInt(int64_t{rect->right} - rect->left),
                              ClampToInt(int64_t{rect->bottom} - rect->top)};
        SDL_Rect both;
        // Only the part inside the virtual desktop is used: on a desktop 1920 wide, a right edge
        // of 2000 becomes 1920. A rectangle wholly outside leaves the full desktop as the clip.
        if (SDL_IntersectRect(&wanted, &clip, &both) == SDL_TRUE)
            clip = both;
    }
    sClipCursorRect = clip;
    MSG_Mac::SetMouseLogicalScreenClip(clip, rect == nullptr);
    return 1;
}

HWND SetCapture(HWND window) {
    if (window != nullptr && !HWND_Mac::IsValid(window))
        return nullptr;
    // The new window is stored before the old one is told, so a handler of WM_CAPTURECHANGED
    // already finds the change made. The old window is checked again because it may have been
    // destroyed while it held the capture.
    HWND previous = sCaptureHWND.exchange(window);
    if (window != nullptr && window != previous && HWND_Mac::IsValid(previous))
        previous->SendMsg(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}
