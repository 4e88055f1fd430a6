#pragma once
// What OpenGL windows are made with, for code that does not see SDL.

namespace PVX {
namespace SDL {

// The multisample count OpenGL windows are made with from now on (0 none;
// a count SDL refuses falls back to the largest it accepts). On X11 a
// window's visual fixes its samples, so they are asked for before the
// window exists. Game thread.
void SetWindowSamples(int samples);
int GetWindowSamples();

}  // namespace SDL
}  // namespace PVX
