#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "CMovieDecoder.h"

// A movie being played: a worker thread decodes ahead of the caller into a
// small frame queue and a sound queue. The caller paces frames by their
// timestamps and hands the PCM to its audio output; nothing here draws or
// plays sound. Public operations are for one thread (the one playing).
class CMovieFile {
public:
    static const size_t kFrameQueue = 3;
    // Sound the caller has not taken yet is dropped, oldest first, past this many µs.
    static const int64_t kMaxQueuedAudioUs = 4000000;

    CMovieFile() = default;
    ~CMovieFile();
    CMovieFile(const CMovieFile&) = delete;
    CMovieFile& operator=(const CMovieFile&) = delete;

    // As CMovieDecoder::Open; on success the worker starts decoding.
    int Open(const char* path, int audioTrack, MoviePixelFormat format);
    void Close();
    const MovieInfo& Info() const { return m_info; }

    // Takes the next decoded frame: 1, or 0 when none is ready yet.
    int PopFrame(MovieFrame& frame);
    // As PopFrame, waiting up to timeoutUs for one.
    int WaitFrame(MovieFrame& frame, unsigned timeoutUs);
    // Takes the next block of sound, scaled by the volume: 1, or 0 when none.
    int PopAudio(MovieAudio& audio);
    // 1 once the worker reached the end and every frame was taken.
    int IsFinished() const;

    // 0 (silent) to 1 (as recorded); applies to sound not taken yet.
    void SetVolume(float volume);
    float GetVolume() const;

private:
    void WorkerMain();

    CMovieDecoder m_decoder;  // worker thread only, once started
    MovieInfo m_info;
    mutable std::mutex m_lock;
    std::condition_variable m_space;  // to the worker
    std::condition_variable m_ready;  // to WaitFrame
    std::deque<MovieFrame> m_frames;
    std::deque<MovieAudio> m_audio;
    int64_t m_audioFrames = 0;  // sample frames in m_audio
    bool m_ended = false;
    bool m_quit = false;
    float m_volume = 1.0f;
    std::thread m_worker;
};
