#pragma once
// What the movie queue uses of the layers above it (the client application
// and the application shell), which install these at start-up. A missing
// entry gives the neutral answer noted beside it.

typedef bool (*QelPlayMovieFunction)(const char* path, float volume, unsigned soundTrack,
                                     unsigned skipDelayMs, bool* skipped, bool* aborted);

struct CQelMoviePlayerServices {
    // Plays one movie and blocks until it ends; false when the file cannot
    // be played. Preset to the platform's full-screen playback with its
    // sound going through the audio API.
    QelPlayMovieFunction PlayMovie;
    // Non-zero while the client's ending sequence runs: movies play silent. (0)
    int (*GetEndingSequence)();
    // The client option movie volume, 0 to 100. (100)
    int (*GetMovieVolume)();
    // Stops the current area's ambient music and sound at once, when the
    // client has a module with a current area. (nothing)
    void (*StopAreaSounds)();
    // The player asked to quit during a movie: sets g_bExitProgram. (nothing)
    void (*ExitProgram)();
};

extern CQelMoviePlayerServices g_cQelMoviePlayerServices;

// The preset PlayMovie.
bool QelPlayMovieWithSound(const char* path, float volume, unsigned soundTrack, unsigned skipDelayMs,
                           bool* skipped, bool* aborted);
