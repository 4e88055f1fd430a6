#include "CQelMoviePlayerServices.h"

#include "MovieSoundOpenAL.h"
#include "PVXMovie.h"

CQelMoviePlayerServices g_cQelMoviePlayerServices = {QelPlayMovieWithSound, nullptr, nullptr, nullptr,
                                                     nullptr};

bool QelPlayMovieWithSound(const char* path, float volume, unsigned soundTrack, unsigned skipDelayMs,
                           bool* skipped, bool* aborted) {
    // The playback sits below the audio API, so the queue, the one caller of
    // both, hands it the audio API's output.
    PVX::SetMovieSoundOutput(Miles::GetMovieSoundOutput());
    return PVX::PlayBinkMovieGL(path, volume, soundTrack, skipDelayMs, skipped, aborted);
}
