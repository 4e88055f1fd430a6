#pragma once
// The graphics hardware at start-up: whether there is a display to draw on,
// the OpenGL renderer's name, and the GPU switch, which probes every display
// with a hidden window and an OpenGL context before the game thread starts
// (where a machine has two GPUs, making the context wakes the one that will
// drive the game).
#include <string>

namespace PVX {
namespace GPU {

// True without a display: neither DISPLAY nor WAYLAND_DISPLAY is set, or the
// SDL video driver (the running one, else SDL_VIDEODRIVER) is "dummy" or
// "offscreen". Any thread.
bool IsHeadless();

// GL_RENDERER of an OpenGL context made for a hidden window on display 0;
// false, with name emptied, when no context can be made. Runs on the UI
// thread and leaves that thread's current context as it was.
bool GetRendererName(std::string& name);

// For each display: a hidden window, an OpenGL context for it and the
// context's renderer. Null when every display passes, else the failure text.
// Runs on the UI thread.
const char* ProbeDisplays();

}  // namespace GPU
}  // namespace PVX

// The first call hides the system cursor, probes every display and shows the
// cursor again; later calls do nothing. Skipped without a display. A failed
// probe ends the program through the fatal alert "kErrFatalErrorNotCaught".
void PVX_TriggerGPUSwitch();
