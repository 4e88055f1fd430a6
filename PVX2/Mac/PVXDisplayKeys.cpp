#include "PVXDisplayKeys.h"

// Xlib's headers define macros (None, Bool, Status, True) that other
// sources of this library must not see: this file builds on its own.
#include <SDL2/SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace PVX {
namespace SDL {

void UseLatin1KeyText(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    if (display != nullptr)
        XkbSetXlibControls(display, XkbLC_ForceLatin1Lookup, XkbLC_ForceLatin1Lookup);
}

}  // namespace SDL
}  // namespace PVX
