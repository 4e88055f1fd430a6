/*
 * Plays a movie on the calling thread, timing its frames against the performance counter.
 * PlayBinkMovieGL opens the file, sets up the renderer, swaps in an event filter that shares a
 * MovieSkipState with it, and runs RunFrames until the movie ends or the state says skipped.
 * RunFrames feeds the sound, waits for each frame's time and draws it. The filter must be removed
 * before the state leaves scope, and the statistics are kept per thread.
 */
#include "PVXMovie.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "CMovieFile.h"
#include "PVXMovieEvents.h"
#include "PVXMovieGL.h"
#include "PVXPaths.h"
#include "PVXPerformanceCounter.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"

namespace PVX {

namespace {

std::atomic<const MovieSoundOutput*> sSoundOutput{nullptr};
thread_local MoviePlayStats tStats;

// Longest sleep of one loop pass, so a skip is seen soon.
const int64_t kMaxSleepUs = 10000;
// How long one pass waits for the decoder when no frame is ready.
const unsigned kFrameWaitUs = 5000;

int64_t NowUs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const int64_t hz = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    // Whole seconds and the remainder are scaled apart, so a large count does not overflow. With
    // hz 10000000, a count of 25000000 gives 2000000 + 500000 = 2500000 microseconds.
    return count.QuadPart / hz * 1000000 + count.QuadPart % hz * 1000000 / hz;
}

bool SkipAllMovies() {
    const char* value = std::getenv("PVX_SKIP_MOVIES");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The movie's sound, fed from the decoder's queue on every loop pass.
class MovieSound {
public:
    MovieSound(CMovieFile& movie) : m_movie(movie) {
        const MovieInfo& info = movie.Info();
        if (m_output != nullptr && info.audioRate > 0)
            m_handle = m_output->Open(info.audioRate, info.audioChannels);
    }
    ~MovieSound() {
        if (m_handle != nullptr)
            m_output->Close(m_handle);
    }
    void Feed() {
        MovieAudio audio;
        // The queue is emptied even when there is no handle, so a silent movie does not pile up
        // decoded sound.
        while (m_movie.PopAudio(audio))
            if (m_handle != nullptr && m_movie.Info().audioChannels > 0)
                m_output->Queue(m_handle, audio.samples.data(),
                                audio.samples.size() / static_cast<size_t>(m_movie.Info().audioChannels));
    }

private:
    CMovieFile& m_movie;
    // Read once for each movie, so Open, Queue and Close go to the same output even if another is
    // set meanwhile.
    const MovieSoundOutput* m_output = sSoundOutput.load();
    void* m_handle = nullptr;
};

// Shows the frames at their times until the movie ends or is skipped.
void RunFrames(CMovieFile& movie, MovieRendererGL* renderer, SDL_Window* window,
               const MovieSkipState& state) {
    MovieSound sound(movie);
    const MovieInfo& info = movie.Info();
    // The length of one frame, used only to judge lateness: 30000/1001 frames a second gives 33366
    // microseconds. Without a rate, 40000 is assumed, which is 25 frames a second.
    const int64_t frameUs = info.rateNum > 0 ? 1000000LL * info.rateDen / info.rateNum : 40000;
    MovieFrame frame;
    // True while frame holds a picture that is not shown yet, so a pass that only sleeps does not
    // fetch the next one.
    bool pending = false;
    bool started = false;
    int64_t startUs = 0;
    while (!state.skipped) {
        sound.Feed();
        if (!pending) {
            pending = movie.WaitFrame(frame, kFrameWaitUs) != 0;
            if (!pending) {
                if (movie.IsFinished())
                    break;
                continue;
            }
        }
        const int64_t now = NowUs();
        if (!started) {
            // The clock starts at the first frame, which is thereby due at once. If that frame has
            // time 0 and arrives at 5000000, a frame with time 40000 is due at 5040000.
            startUs = now - frame.ptsUs;
            started = true;
        }
        const int64_t due = startUs + frame.ptsUs;
        if (now < due) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::min(due - now, kMaxSleepUs)));
            // Back to the top after each short sleep, to feed the sound and look at the skip flag
            // again.
            continue;
        }
        // Late frames are counted but still shown; none is dropped to catch up.
        if (now - due > frameUs)
            ++tStats.framesLate;
        tStats.maxLateUs = std::max(tStats.maxLateUs, now - due);
        if (renderer != nullptr) {
            renderer->Draw(frame);
            SDL::SwapWindow(window);
        }
        ++tStats.framesShown;
        pending = false;
    }
}

}  // namespace

void SetMovieSoundOutput(const MovieSoundOutput* output) {
    sSoundOutput.store(output);
}

const MoviePlayStats& GetLastMovieStats() {
    return tStats;
}

void GetMovieFit(int movieWidth, int movieHeight, int viewWidth, int viewHeight, float coordXY[4]) {
    if (movieWidth < 1 || movieHeight < 1 || viewWidth < 1 || viewHeight < 1) {
        const float whole[4] = {2, -2, -1, 1};
        std::memcpy(coordXY, whole, sizeof whole);
        return;
    }
    const float movie = static_cast<float>(movieWidth) / static_cast<float>(movieHeight);
    const float view = static_cast<float>(viewWidth) / static_cast<float>(viewHeight);
    if (movie >= view) {
        // A 1920x1080 movie in a 1024x768 view has h = 1.333 / 1.778 = 0.75, so the picture runs
        // from 0.75 down to -0.75 with bars above and below.
        const float h = view / movie;  // share of the height the picture fills
        coordXY[0] = 2;
        coordXY[1] = -2 * h;
        coordXY[2] = -1;
        coordXY[3] = h;
    } else {
        // A 640x480 movie in a 1920x1080 view has w = 0.75, so it runs from -0.75 to 0.75 across.
        const float w = movie / view;
        coordXY[0] = 2 * w;
        coordXY[1] = -2;
        coordXY[2] = -w;
        coordXY[3] = 1;
    }
}

bool PlayBinkMovieGL(const char* path, float volume, unsigned soundTrack, unsigned skipDelayMs, bool* skipped,
                     bool* aborted) {
    std::string file;
    if (path == nullptr || !TranslatePath(path, file))
        return false;
    CMovieFile movie;
    const int track = soundTrack <= 0xFFFF ? static_cast<int>(soundTrack) : -1;
    if (!movie.Open(file.c_str(), track, kMoviePixelRGBA))
        return false;
    // The volume goes through the 0 to 32768 scale a movie's sound uses.
    const float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    movie.SetVolume(std::trunc(clamped * 32768.0f) / 32768.0f);

    // Cleared only once the file is open, so a failed call leaves the previous movie's figures.
    tStats = MoviePlayStats();
    MovieSkipState state;
    if (!SkipAllMovies()) {
        MovieRendererGL renderer;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        tStats.drawn = window != nullptr &&
                       renderer.Begin(movie.Info().width, movie.Info().height, SDL::GetUseCoreProfile());

        SDL_EventFilter previous = nullptr;
        void* previousData = nullptr;
        SDL_GetEventFilter(&previous, &previousData);
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        // guardEnd is a plain integer read on the filter's thread, so it is set before the filter
        // is installed. At 10000000 ticks a second, a delay of 500 ms adds 5000000 ticks.
        state.guardEnd = static_cast<uint64_t>(now.QuadPart) +
                         static_cast<uint64_t>(frequency.QuadPart) * skipDelayMs / 1000;
        SDL_SetEventFilter(MovieEventFilter, &state);  // SDL also drops the events already queued

        RunFrames(movie, tStats.drawn ? &renderer : nullptr, window, state);

        // The filter holds a pointer to state, a local of this function, so the earlier filter
        // goes back before the return.
        SDL_SetEventFilter(previous, previousData);
        movie.Close();
        renderer.End();
    }
    if (skipped != nullptr)
        *skipped = state.skipped;
    if (aborted != nullptr)
        *aborted = state.aborted;
    return true;
}

}  // namespace PVX
