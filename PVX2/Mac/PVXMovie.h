#pragma once
// Full-screen movie playback in the game's OpenGL window. The movie plays
// synchronously on the calling thread (the game thread, which owns the
// current GL context) while the UI thread's event filter drops input and
// watches for a skip. Without a current GL context the movie is paced
// without drawing; with PVX_SKIP_MOVIES=1 it ends at once.
#include <cstddef>
#include <cstdint>

namespace PVX {

// Plays the movie at path (a Windows-style name, translated here) at volume
// 0 to 1 with the given sound track, accepting no skip during the first
// skipDelayMs. Returns false, touching nothing, when path is null or the
// file cannot be played; else true once the movie ended, was skipped or the
// player asked to quit, storing those two outcomes where the pointers are
// not null. Every piece of GL state it changes is restored.
bool PlayBinkMovieGL(const char* path, float volume, unsigned soundTrack, unsigned skipDelayMs, bool* skipped,
                     bool* aborted);

// Where a playing movie's sound goes. The audio layer, which sits above this
// one, provides it; until one is set, movies play silent. Called on the
// thread that plays the movie.
struct MovieSoundOutput {
    // A handle for a sound of rate Hz and 1 or 2 channels; null when none can play.
    void* (*Open)(int rate, int channels);
    // Appends interleaved signed 16-bit samples and keeps the sound playing.
    void (*Queue)(void* handle, const int16_t* samples, size_t frames);
    // Stops the sound and frees the handle.
    void (*Close)(void* handle);
};
// null: silent. The output must outlive every later movie.
void SetMovieSoundOutput(const MovieSoundOutput* output);

// The placement of the picture: x scale, y scale, x offset, y offset in
// clip space for a unit quad whose first row is at the top. The movie fills
// the width or the height of the view, whichever keeps its aspect, and is
// centred with black bars on the other axis.
void GetMovieFit(int movieWidth, int movieHeight, int viewWidth, int viewHeight, float coordXY[4]);

// How the last movie played on this thread kept time.
struct MoviePlayStats {
    int framesShown = 0;
    // Frames shown more than one frame interval after their time.
    int framesLate = 0;
    int64_t maxLateUs = 0;
    bool drawn = false;  // false: paced without drawing
};
const MoviePlayStats& GetLastMovieStats();

}  // namespace PVX
