#pragma once
// SDL events become the Windows messages the game's window procedure
// expects, and the logical mouse state the game reads and moves through
// GetCursorPos, SetCursorPos and ClipCursor lives here.
//
// Threads: ProcessEvent and every mouse operation run on the UI thread;
// called elsewhere, the mouse operations run as UI tasks the caller waits
// for. Input messages go to the posted list of the window's owner thread;
// window notifications go through SendNotifyMessageA and never block the UI
// thread. Window-move notices are sent from SDL's timer thread.
#include <SDL2/SDL.h>

#include <atomic>

#include "PVXWinTypes.h"
#include "WinMessages.h"

#ifndef WM_SETFOCUS
#define WM_SETFOCUS 0x0007u
#endif
#ifndef WM_ACTIVATEAPP
#define WM_ACTIVATEAPP 0x001Cu
#endif
#ifndef WM_MOUSEMOVE
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MOUSEWHEEL 0x020Au
#define WM_XBUTTONDOWN 0x020Bu
#define WM_XBUTTONUP 0x020Cu
#define WM_MOUSEHWHEEL 0x020Eu
#endif
#ifndef WM_CAPTURECHANGED
#define WM_CAPTURECHANGED 0x0215u
#endif
#ifndef HTCLIENT
#define HTCLIENT 1
#endif
#ifndef MK_LBUTTON
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u
#define MK_XBUTTON1 0x0020u
#define MK_XBUTTON2 0x0040u
#endif
#ifndef WHEEL_DELTA
#define WHEEL_DELTA 120
#endif

namespace MSG_Mac {

// UI thread: translates one SDL event.
void ProcessEvent(SDL_Event& event);

// Confines the pointer to the whole virtual screen, unclipped.
void Init();

// Relative mouse mode follows keyboard focus, the clip rectangle, the
// cursor's visibility and the capture flag.
void UpdateMouseMode();
void CaptureMouse(bool capture);

// Logical screen coordinates. Set: false when no window has keyboard focus.
bool SetMouseLogicalScreenPosition(int x, int y);
void GetMouseLogicalScreenPosition(int& x, int& y);
void SetMouseLogicalScreenClip(const SDL_Rect& rect, bool unclipped);

// The MK_ flags of the pressed buttons and the last key modifiers.
WPARAM GetMouseKeys();

// Where the translation learns which window has keyboard and mouse focus;
// SDL's focus through the window objects unless replaced (tests run on
// SDL's dummy driver, which never gives focus).
struct FocusSource {
    HWND (*KeyFocus)();
    HWND (*MouseFocus)();
};
void SetFocusSource(const FocusSource& source);

// Called when the application is asked to quit while no window is open;
// the process entry installs the runtime's exit. Null does nothing.
void SetQuitHandler(void (*handler)(int code));

}  // namespace MSG_Mac

BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
// The program's window under the pointer: the one SDL gives the mouse
// focus (in relative mode, where the game's own pointer moves, the one
// with keyboard focus); null while the pointer is outside every window of
// the program, where GetCursorPos keeps the last point inside. The point
// is not consulted beyond that: the pointer is the only one.
HWND WindowFromPoint(POINT point);
// Null: the whole virtual screen. Returns 1.
BOOL ClipCursor(const RECT* rect);
// Records the window and returns the previous one; the previous one hears
// WM_CAPTURECHANGED. It does not capture the mouse (MSG_Mac::CaptureMouse
// does).
HWND SetCapture(HWND window);

namespace PVX {
namespace Internal {

// True while none of the program's windows has keyboard focus; the
// DirectInput-style devices read it.
extern std::atomic<bool> mAppSuspended;

}  // namespace Internal
}  // namespace PVX
