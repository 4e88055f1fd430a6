// The UI-thread wrappers of SDL's window, display, cursor, mouse and
// message-box calls.
#include "PVXSDL.h"
#include "PVXSDLUIThread.h"

namespace PVX {
namespace SDL {

// The lambda captures title as a pointer, not a copy. That is enough because the caller is blocked
// until the task has run; the same holds for the other pointers passed in these wrappers.
SDL_Window* _CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return RunOnUIThread([=] { return SDL_CreateWindow(title, x, y, w, h, flags); });
}

void DestroyWindow(SDL_Window* window) {
    RunOnUIThread([=] { SDL_DestroyWindow(window); });
}

int GetWindowDisplayIndex(SDL_Window* window) {
    return RunOnUIThread([=] { return SDL_GetWindowDisplayIndex(window); });
}

void SetWindowSize(SDL_Window* window, int w, int h) {
    RunOnUIThread([=] { SDL_SetWindowSize(window, w, h); });
}

void SetWindowPosition(SDL_Window* window, int x, int y) {
    RunOnUIThread([=] { SDL_SetWindowPosition(window, x, y); });
}

// Zero means success and a negative value failure, as in SDL; flags of 0 return the window to
// windowed mode.
int SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return RunOnUIThread([=] { return SDL_SetWindowFullscreen(window, flags); });
}

void RaiseWindow(SDL_Window* window) {
    RunOnUIThread([=] { SDL_RaiseWindow(window); });
}

void SetWindowTitle(SDL_Window* window, const char* title) {
    RunOnUIThread([=] { SDL_SetWindowTitle(window, title); });
}

// SDL fills rect from the UI thread, and the wait ensures it is written before the caller reads
// it.
int GetDisplayBounds(int display, SDL_Rect* rect) {
    return RunOnUIThread([=] { return SDL_GetDisplayBounds(display, rect); });
}

void WarpMouseInWindow(SDL_Window* window, int x, int y) {
    RunOnUIThread([=] { SDL_WarpMouseInWindow(window, x, y); });
}

SDL_Cursor* CreateSystemCursor(SDL_SystemCursor id) {
    return RunOnUIThread([=] { return SDL_CreateSystemCursor(id); });
}

SDL_Cursor* CreateColorCursor(SDL_Surface* surface, int hotX, int hotY) {
    return RunOnUIThread([=] { return SDL_CreateColorCursor(surface, hotX, hotY); });
}

void FreeCursor(SDL_Cursor* cursor) {
    RunOnUIThread([=] { SDL_FreeCursor(cursor); });
}

void SetCursor(SDL_Cursor* cursor) {
    RunOnUIThread([=] { SDL_SetCursor(cursor); });
}

// SDL_QUERY as toggle returns the current state without changing it.
int ShowCursor(int toggle) {
    return RunOnUIThread([=] { return SDL_ShowCursor(toggle); });
}

// Returns only when the box is closed. Until then the calling thread stays blocked, and UI tasks
// queued behind this one wait too.
int ShowMessageBox(const SDL_MessageBoxData* data, int* button) {
    return RunOnUIThread([=] { return SDL_ShowMessageBox(data, button); });
}

}  // namespace SDL
}  // namespace PVX
