#pragma once
// A movie's sound through OpenAL: one listener-relative source that plays
// the PCM blocks the movie player queues, one OpenAL buffer per block,
// reusing the buffers already played. Game thread only, like the rest of the
// audio API.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PVXMovie.h"

namespace Miles {

class MovieSoundOpenAL {
public:
    // Blocks queued at most; a block past this is dropped.
    static const size_t kMaxBuffers = 64;

    // No source when no OpenAL context is current (sound off) or the format is unplayable.
    MovieSoundOpenAL(int rate, int channels);
    ~MovieSoundOpenAL();
    MovieSoundOpenAL(const MovieSoundOpenAL&) = delete;
    MovieSoundOpenAL& operator=(const MovieSoundOpenAL&) = delete;

    bool IsOpen() const { return m_source != 0; }
    void Queue(const int16_t* samples, size_t frames);
    // Blocks queued and not yet played.
    int QueuedBlocks() const;
    bool IsPlaying() const;

private:
    void Reclaim();

    unsigned m_source = 0;
    int m_rate = 0;
    int m_format = 0;
    int m_channels = 0;
    std::vector<unsigned> m_free;
    std::vector<unsigned> m_all;
};

// The output the movie player feeds: MovieSoundOpenAL behind PVX::MovieSoundOutput.
const PVX::MovieSoundOutput* GetMovieSoundOutput();

}  // namespace Miles
