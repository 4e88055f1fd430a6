#pragma once
// Plays an MP3 stream handed over as a registered open file: the bytes are
// read into memory and played by a CMp3Player. The player decodes on its own
// worker; a feeder thread of this object queues the decoded chunks on an
// OpenAL source and reports back what has been played, so the game thread
// never waits for decoding. The byte and sample positions read 0 and cannot
// be set; pausing and resuming keep the position.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "SampleBase.h"

class CMp3Player;

namespace Miles {

class SampleMp3 : public SampleBase {
public:
    static constexpr int kBuffers = 4;

    SampleMp3();
    ~SampleMp3() override;

    // A name other than an open-file pseudo path gives 1 without attaching
    // anything (the stream stays silent, status 0); an unknown file id gives 0.
    int AttachFile(const char* name, HSTREAM stream, HSAMPLE sample) override;
    // Copies the bytes; null data gives 0.
    int AttachMemory(const void* data, size_t size, HSTREAM stream, HSAMPLE sample) override;
    void Start() override;
    void Stop() override;
    void Pause(int pause) override;
    // 0 without a player; else 2 when done, 4 when playing, 8 when paused.
    U32 GetStatus() override;
    void SetVolume(F32 volume) override;
    F32 GetVolume() override;
    void SetPan(F32 pan) override;
    void SetLoopCount(S32 count) override;
    S32 GetLoopCount() override;
    S32 GetPlaybackRate() override { return 1; }
    S32 GetLengthInMS() override;
    void SetPositionInMS(S32 ms) override;
    S32 GetPositionInMS() override;

private:
    void FeederMain();
    void ServiceLocked();
    void ReportPlayedLocked();
    void FlushLocked();
    void PlayLocked();

    std::unique_ptr<CMp3Player> m_player;
    // Guards the OpenAL source, the buffer bookkeeping and the feeder state.
    std::mutex m_lock;
    std::condition_variable m_wake;
    unsigned m_source = 0;
    unsigned m_buffers[kBuffers] = {};
    size_t m_frames[kBuffers] = {};  // sample frames queued in each buffer
    bool m_queued[kBuffers] = {};
    int m_queueOrder[kBuffers] = {};  // buffer indexes in queue order
    int m_queueCount = 0;
    size_t m_headReported = 0;  // frames of the head buffer already reported played
    bool m_quit = false;
    std::thread m_feeder;
};

}  // namespace Miles
