#include "PVXDisplayWatch.h"

// Xlib's headers define macros (None, Bool, Status, True) that other
// sources of this library must not see: this file builds on its own.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "PVXFiles.h"

namespace PVX {
namespace SDL {

namespace {

std::atomic<Display*> sWatchedDisplay{nullptr};

const char kDisplayLost[] = "The connection to the display broke (its X server ended); the game ended.";

// Xlib's report of a broken connection; the exit handler below acts on it.
int OnDisplayIOError(Display*) {
    return 0;
}

// Called by Xlib, on whichever thread met the broken connection, in place
// of exit().
void OnDisplayLost(Display*, void*) {
    std::fprintf(stderr, "%s\n", kDisplayLost);
    PVX::AppendWarningsLog(kDisplayLost);
    _exit(kDisplayLostExitCode);
}

}  // namespace

void WatchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    if (display == nullptr || sWatchedDisplay.exchange(display) == display)
        return;
    XSetIOErrorHandler(OnDisplayIOError);
    XSetIOErrorExitHandler(display, OnDisplayLost, nullptr);
}

}  // namespace SDL
}  // namespace PVX
