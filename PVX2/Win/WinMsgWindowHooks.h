#pragma once
// What the message functions need of the window objects, the pointer state
// and the cursors. The code that owns each of them installs its entries at
// start-up, before other threads run; an entry left null gives the neutral
// answer (no window is live, no cursor, pointer at 0,0).
#include <vector>

#include "PVXWinTypes.h"
#include "WinMessages.h"

namespace PVX {

struct WinMsgWindowHooks {
    // True while the window is in the live-window list.
    bool (*IsLive)(HWND window) = nullptr;
    // Windows thread id of the thread that created the window.
    DWORD (*OwnerThread)(HWND window) = nullptr;
    // Appends the live windows that have a real (SDL) window, in list order.
    void (*ListWindowsWithSDLWindow)(std::vector<HWND>& out) = nullptr;
    // The window value of an index (HWND_Mac::GetWindowLongPtr).
    LONG_PTR (*GetWindowValue)(HWND window, int index) = nullptr;
    // Stores a window value, returns the previous one
    // (HWND_Mac::SetWindowLongPtr).
    LONG_PTR (*SetWindowValue)(HWND window, bool wide, int index, LONG_PTR value) = nullptr;
    // The class the window was created with, or null.
    const WNDCLASSEXA* (*WindowClass)(HWND window) = nullptr;
    BOOL (*DestroyWindow)(HWND window) = nullptr;
    BOOL (*ShowWindow)(HWND window, int command) = nullptr;
    void (*SetCursor)(HCURSOR cursor) = nullptr;
    // The logical pointer position, read under the pointer's own lock.
    POINT (*LogicalMousePosition)() = nullptr;
};

extern WinMsgWindowHooks gWinMsgWindowHooks;

namespace WinMsg {

// Neutral forms of the hooks above.
bool IsLiveWindow(HWND window);
DWORD WindowOwnerThread(HWND window);
void WindowsWithSDLWindow(std::vector<HWND>& out);
LONG_PTR GetWindowValue(HWND window, int index);
LONG_PTR SetWindowValue(HWND window, bool wide, int index, LONG_PTR value);
const WNDCLASSEXA* WindowClass(HWND window);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
void SetCursor(HCURSOR cursor);
POINT LogicalMousePosition();

}  // namespace WinMsg
}  // namespace PVX
