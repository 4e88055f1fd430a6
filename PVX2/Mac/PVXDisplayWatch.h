#pragma once
// Watching the display's connection. When the X server a window is shown on
// goes away (ended or killed), Xlib by default calls exit() from whichever
// thread met the broken connection: the exit handlers and destructors then
// run while the game's other threads (the renderer's among them) go on.
// Watched, the process ends at once instead, with kDisplayLostExitCode,
// after a line on the standard error stream and in the warnings log. The
// game cannot end its own way: a thread that was writing to the display
// (as the frame's swap does) stays blocked inside Xlib. Settings are as
// they were last saved.
#include <SDL2/SDL.h>

namespace PVX {
namespace SDL {

constexpr int kDisplayLostExitCode = 1;

// Watches the window's display (once per display; nothing off X11).
void WatchDisplay(SDL_Window* window);

}  // namespace SDL
}  // namespace PVX
