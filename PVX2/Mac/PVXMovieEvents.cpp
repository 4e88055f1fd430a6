/*
 * Sorts the SDL events that arrive during a movie, returning 1 to keep an event and 0 to drop it,
 * and turns releases and quit requests into flags for the playback loop.
 */
#include "PVXMovieEvents.h"

#include "PVXPerformanceCounter.h"

namespace PVX {

int MovieEventFilter(void* userData, SDL_Event* event) {
    MovieSkipState* state = static_cast<MovieSkipState*>(userData);
    if (state == nullptr || event == nullptr)
        return 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (static_cast<uint64_t>(now.QuadPart) < state->guardEnd)
        return 0;
    switch (event->type) {
        case SDL_QUIT:
            // Set before skipped, because the loop stops on skipped and aborted is read
            // afterwards.
            state->aborted = true;
            state->skipped = true;
            return 0;
        case SDL_WINDOWEVENT:
            return event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONUP:
        case SDL_JOYBUTTONUP:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_FINGERUP:
            state->skipped = true;
            return 0;
        default:
            return 0;
    }
}

}  // namespace PVX
