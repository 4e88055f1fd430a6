/*
 * Passes the message functions' requests about windows, cursors and the pointer through one global
 * table of function pointers, so this code does not depend on the code that answers them. Each
 * forwarder tests its entry for null before calling through it. The table carries no lock, so its
 * entries have to be in place before a second thread uses these calls.
 */
#include "WinMsgWindowHooks.h"

namespace PVX {

// Constant-initialised, so installers running in static initialisers of
// other files find it ready.
constinit WinMsgWindowHooks gWinMsgWindowHooks;

namespace WinMsg {

// The null tests come first, so the installed entry is called only with non-null windows.
bool IsLiveWindow(HWND window) {
    return window != nullptr && gWinMsgWindowHooks.IsLive != nullptr && gWinMsgWindowHooks.IsLive(window);
}

DWORD WindowOwnerThread(HWND window) {
    return gWinMsgWindowHooks.OwnerThread != nullptr ? gWinMsgWindowHooks.OwnerThread(window) : 0;
}

// Appends to out and leaves it untouched without an entry, so a caller that wants only these
// windows must pass an empty vector.
void WindowsWithSDLWindow(std::vector<HWND>& out) {
    if (gWinMsgWindowHooks.ListWindowsWithSDLWindow != nullptr)
        gWinMsgWindowHooks.ListWindowsWithSDLWindow(out);
}

LONG_PTR GetWindowValue(HWND window, int index) {
    return gWinMsgWindowHooks.GetWindowValue != nullptr ? gWinMsgWindowHooks.GetWindowValue(window, index)
                                                        : 0;
}

LONG_PTR SetWindowValue(HWND window, bool wide, int index, LONG_PTR value) {
    if (gWinMsgWindowHooks.SetWindowValue == nullptr)
        return 0;
    return gWinMsgWindowHooks.SetWindowValue(window, wide, index, value);
}

const WNDCLASSEXA* WindowClass(HWND window) {
    return gWinMsgWindowHooks.WindowClass != nullptr ? gWinMsgWindowHooks.WindowClass(window) : nullptr;
}

BOOL DestroyWindow(HWND window) {
    return gWinMsgWindowHooks.DestroyWindow != nullptr ? gWinMsgWindowHooks.DestroyWindow(window) : 0;
}

BOOL ShowWindow(HWND window, int command) {
    return gWinMsgWindowHooks.ShowWindow != nullptr ? gWinMsgWindowHooks.ShowWindow(window, command) : 0;
}

void SetCursor(HCURSOR cursor) {
    if (gWinMsgWindowHooks.SetCursor != nullptr)
        gWinMsgWindowHooks.SetCursor(cursor);
}

POINT LogicalMousePosition() {
    if (gWinMsgWindowHooks.LogicalMousePosition != nullptr)
        return gWinMsgWindowHooks.LogicalMousePosition();
    return POINT{0, 0};
}

}  // namespace WinMsg
}  // namespace PVX
