#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "CMp3Decoder.h"

// A player for MP3 bytes held in memory, in the shape of a system audio
// player. A worker thread decodes ahead into a short queue of PCM chunks that
// the audio layer drains while the player plays; the audio layer reports back
// how many sample frames it has actually played, which drives the position
// and the end. Volume and pan are state for the audio layer to apply; the PCM
// is never scaled here. Every operation takes the player's lock, so the game
// thread and an audio feeder thread may call it at once; the worker only
// decodes.
class CMp3Player {
public:
    static const size_t kChunkFrames = 4096;
    static const size_t kMaxQueued = 8;

    struct Chunk {
        std::vector<int16_t> samples;  // interleaved, Channels() per frame
        int64_t startFrame = 0;        // position in the sound of the first frame
    };

    // Copies the bytes. When they hold no playable MPEG audio the player logs
    // one line and stays silent (IsValid false).
    CMp3Player(const void* data, size_t size);
    ~CMp3Player();
    CMp3Player(const CMp3Player&) = delete;
    CMp3Player& operator=(const CMp3Player&) = delete;

    bool IsValid() const { return m_valid; }
    int SampleRate() const { return m_decoder.Rate(); }
    int Channels() const { return m_decoder.Channels(); }

    // Starts or resumes; a finished or stopped player starts over.
    void Play();
    // Stops; the position moves to the end, so the sound counts as done.
    void Stop();
    // true: stop where it is and remember the pause; false: play on.
    bool Pause(bool pause);

    uint32_t GetLength() const;    // ms, truncated
    uint32_t GetPosition() const;  // ms, truncated
    void SetPosition(uint32_t ms);

    void SetLooping(bool loop);
    bool IsLooping() const;
    // Clamped to 0..1 (pan -1..1); NaN changes nothing and gives false.
    bool SetVolume(float volume);
    float GetVolume() const;
    bool SetPan(float pan);
    float GetPan() const;

    bool IsPlaying() const;
    bool IsPaused() const;
    // False while paused; else true when not playing.
    bool IsDone() const;

    // Takes the next decoded chunk while playing. False when paused, stopped,
    // or nothing is decoded yet (WaitChunk waits up to timeoutMs for one).
    bool PopChunk(Chunk& chunk);
    bool WaitChunk(Chunk& chunk, unsigned timeoutMs);
    // The audio layer has played this many more sample frames of the chunks it took.
    void MarkPlayed(size_t frames);

private:
    void WorkerMain();
    bool FinishedLocked() const;
    void RequestSeekLocked(int64_t frame);
    bool TakeLocked(Chunk& chunk);

    std::vector<uint8_t> m_bytes;
    CMp3Decoder m_decoder;  // worker thread only, once started
    bool m_valid = false;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;   // to the worker
    std::condition_variable m_ready;  // to WaitChunk
    std::deque<Chunk> m_queue;
    struct InFlight {
        int64_t start;
        size_t frames;
        size_t played;
    };
    std::deque<InFlight> m_inFlight;  // taken by the audio layer, not yet played
    int64_t m_position = 0;           // sample frames
    bool m_playing = false;
    bool m_paused = false;
    bool m_looping = false;
    bool m_decodeEnded = false;
    bool m_seekPending = false;
    int64_t m_seekTarget = 0;
    bool m_quit = false;
    float m_volume = 1.0f;
    float m_pan = 0.0f;
    std::thread m_worker;
};
