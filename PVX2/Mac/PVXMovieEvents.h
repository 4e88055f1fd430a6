#pragma once
// The SDL event filter installed while a movie plays. It runs on the thread
// that queues SDL events (the UI thread) and shares the skip state with the
// game thread, which reads it on every pass of the playback loop.
#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>

namespace PVX {

struct MovieSkipState {
    std::atomic<bool> skipped{false};
    std::atomic<bool> aborted{false};
    // Performance-counter time before which every event is dropped.
    uint64_t guardEnd = 0;
};

// userData is the MovieSkipState. Before the guard ends every event is
// dropped. After it a quit request sets both flags, and a key, mouse button,
// joystick button, controller button or finger release sets skipped. Only a
// window's focus-gained event passes; everything else is dropped, so the
// game's queues receive no input during a movie.
int MovieEventFilter(void* userData, SDL_Event* event);

}  // namespace PVX
