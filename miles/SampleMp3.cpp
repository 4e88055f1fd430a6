/*
 * Plays MP3 data by moving decoded chunks from a CMp3Player into a small ring of OpenAL buffers.
 * Attaching reads the bytes, creates the player, the source and the buffers, and finally starts
 * the feeder thread. The feeder repeatedly reports played frames to the player, refills idle
 * buffers and keeps the source running. Control calls take the same mutex before touching the
 * source or the queue records, and methods ending in Locked expect the caller to hold it.
 */
#include "SampleMp3.h"

#include <AL/al.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "CMp3Player.h"
#include "COpenFileRegistry.h"

namespace Miles {

namespace {

const size_t kReadPiece = 64 * 1024;
// How often the feeder looks at the source while a sound plays, and while not.
const std::chrono::milliseconds kBusyPoll(4);
const std::chrono::milliseconds kIdlePoll(100);

}  // namespace

SampleMp3::SampleMp3() = default;

// The quit flag is set under the lock so the feeder cannot miss it between its test and its wait.
// The join must come before the OpenAL names are deleted, because the feeder uses them.
SampleMp3::~SampleMp3() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    // No thread exists if attaching never got as far as starting one.
    if (m_feeder.joinable())
        m_feeder.join();
    if (m_source) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        alDeleteBuffers(kBuffers, m_buffers);
    }
    alGetError();
}

int SampleMp3::AttachFile(const char* name, HSTREAM stream, HSAMPLE sample) {
    Remember(stream, sample);
    if (!COpenFileRegistry::IsPseudoPath(name))
        return 1;
    long id = 0;
    long bytes = 0;
    if (!COpenFileRegistry::ParsePseudoPath(name, &id, &bytes) || id == 0)
        return 0;
    FILE* f = COpenFileRegistry::Lookup(id);
    if (!f)
        return 0;
    // Read piece by piece: the count in the name is not trusted to size a buffer.
    std::vector<uint8_t> data;
    // A count of 150000 is read as 65536, 65536 and 18928 bytes. The vector grows before each read
    // and is trimmed to what arrived, so a short file keeps just its real bytes.
    size_t want = static_cast<size_t>(bytes);
    while (data.size() < want) {
        size_t piece = want - data.size() < kReadPiece ? want - data.size() : kReadPiece;
        size_t at = data.size();
        data.resize(at + piece);
        size_t got = std::fread(data.data() + at, 1, piece, f);
        data.resize(at + got);
        if (got < piece)
            break;
    }
    return AttachMemory(data.data(), data.size(), stream, sample);
}

int SampleMp3::AttachMemory(const void* data, size_t size, HSTREAM stream, HSAMPLE sample) {
    Remember(stream, sample);
    // A second attach is refused: the running feeder uses the existing player without expecting it
    // to be replaced.
    if (!data || m_player)
        return 0;
    m_player = std::make_unique<CMp3Player>(data, size);
    // Data the player rejects still gives 1; the player object remains, but no source or feeder is
    // made.
    if (!m_player->IsValid())
        return 1;
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return 1;
    }
    alGenBuffers(kBuffers, m_buffers);
    if (alGetError() != AL_NO_ERROR) {
        // Dropping the source as well keeps the rule that a nonzero m_source implies a full set of
        // buffers.
        alDeleteSources(1, &m_source);
        m_source = 0;
        alGetError();
        return 1;
    }
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(m_source, AL_GAIN, m_player->GetVolume());
    alGetError();
    // Started last, since the feeder reads the player, source and buffers at once.
    m_feeder = std::thread(&SampleMp3::FeederMain, this);
    return 1;
}

void SampleMp3::FeederMain() {
    std::unique_lock<std::mutex> lk(m_lock);
    // wait_for releases the lock while sleeping, which is when control calls get in. A spurious
    // wakeup merely causes an extra service pass.
    while (!m_quit) {
        ServiceLocked();
        m_wake.wait_for(lk, m_player->IsPlaying() ? kBusyPoll : kIdlePoll);
    }
}

// Takes the buffers OpenAL has finished off the queue and reports them, and
// the part of the current buffer already heard, as played.
void SampleMp3::ReportPlayedLocked() {
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && m_queueCount > 0; --processed) {
        ALuint done = 0;
        alSourceUnqueueBuffers(m_source, 1, &done);
        if (alGetError() != AL_NO_ERROR)
            break;
        int i = m_queueOrder[0];
        for (int k = 1; k < m_queueCount; ++k)
            m_queueOrder[k - 1] = m_queueOrder[k];
        --m_queueCount;
        m_queued[i] = false;
        // Part of this buffer may have been reported while it was playing. With 1152 frames and
        // 500 already reported, 652 are added now.
        size_t heard = m_headReported < m_frames[i] ? m_headReported : m_frames[i];
        m_player->MarkPlayed(m_frames[i] - heard);
        // The next buffer becomes the head, and none of its frames have been reported yet.
        m_headReported = 0;
    }
    if (m_queueCount > 0) {
        ALint offset = 0;
        alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
        size_t head = m_frames[m_queueOrder[0]];
        // The offset counts from the start of the queue, which is now the head buffer. It is
        // clamped to that buffer's length because playback may have moved into the next one since
        // the processed count was read.
        size_t at = offset < 0 ? 0 : static_cast<size_t>(offset) < head ? static_cast<size_t>(offset) : head;
        // Reports just the advance: an offset of 800 after 500 reported adds 300. A smaller
        // offset, such as 0 on a stopped source, adds nothing.
        if (at > m_headReported) {
            m_player->MarkPlayed(at - m_headReported);
            m_headReported = at;
        }
    }
    alGetError();
}

void SampleMp3::ServiceLocked() {
    if (!m_source)
        return;
    // Runs before the playing test, so frames heard are counted even when no refill follows.
    ReportPlayedLocked();
    if (!m_player->IsPlaying())
        return;
    const ALenum format = m_player->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    for (int i = 0; i < kBuffers; ++i) {
        if (m_queued[i])
            continue;
        CMp3Player::Chunk chunk;
        // With no chunk available, the remaining buffers wait for the next pass.
        if (!m_player->PopChunk(chunk))
            break;
        alBufferData(m_buffers[i], format, chunk.samples.data(),
                     static_cast<ALsizei>(chunk.samples.size() * sizeof(int16_t)), m_player->SampleRate());
        alSourceQueueBuffers(m_source, 1, &m_buffers[i]);
        // Samples are interleaved: 2304 stereo samples are 1152 frames.
        m_frames[i] = chunk.samples.size() / static_cast<size_t>(m_player->Channels());
        m_queued[i] = true;
        m_queueOrder[m_queueCount++] = i;
    }
    PlayLocked();
}

// Keeps the source playing while the player plays and buffers are queued
// (also after an underrun).
void SampleMp3::PlayLocked() {
    if (!m_source || m_queueCount == 0)
        return;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(m_source);
    alGetError();
}

// Drops everything queued without counting it as played.
void SampleMp3::FlushLocked() {
    if (!m_source)
        return;
    // The source must be stopped before its buffer is set to 0, which then releases the whole
    // queue. The records below are cleared to match.
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alGetError();
    for (bool& q : m_queued)
        q = false;
    m_queueCount = 0;
    m_headReported = 0;
}

void SampleMp3::Start() {
    if (!m_player)
        return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // A fresh start discards leftovers of the previous run; resuming from pause keeps the
        // queue, so no sound is skipped.
        if (!m_player->IsPlaying() && !m_player->IsPaused())
            FlushLocked();
        m_player->Play();
        if (m_player->IsPlaying())
            PlayLocked();
    }
    // Cuts short the feeder's idle wait of up to 100 ms. The lock is already released, so the
    // feeder can take it at once.
    m_wake.notify_all();
}

void SampleMp3::Stop() {
    if (!m_player)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    // Stopping and flushing under one lock keeps the feeder from queueing a chunk in between.
    m_player->Stop();
    FlushLocked();
}

void SampleMp3::Pause(int pause) {
    if (!m_player)
        return;
    if (!pause) {
        // Must happen before the lock is taken: Start locks the same non-recursive mutex.
        Start();
        return;
    }
    std::lock_guard<std::mutex> g(m_lock);
    if (m_source) {
        // Pausing the source first freezes its offset, so the frames reported next match what was
        // heard.
        alSourcePause(m_source);
        alGetError();
        ReportPlayedLocked();
    }
    m_player->Pause(true);
}

U32 SampleMp3::GetStatus() {
    if (!m_player)
        return 0;
    // Done and playing are separate bits, so the sum acts as a bitwise or.
    U32 status = (m_player->IsDone() ? SMP_DONE : 0) + (m_player->IsPlaying() ? SMP_PLAYING : 0);
    return m_player->IsPaused() ? status | SMP_STOPPED : status;
}

void SampleMp3::SetVolume(F32 volume) {
    if (!m_player || !m_player->SetVolume(volume))
        return;
    std::lock_guard<std::mutex> g(m_lock);
    // Uses the volume the player now holds, not the argument.
    if (m_source)
        alSourcef(m_source, AL_GAIN, m_player->GetVolume());
    alGetError();
}

F32 SampleMp3::GetVolume() {
    return m_player ? m_player->GetVolume() : 0.0f;
}

void SampleMp3::SetPan(F32 pan) {
    if (m_player)
        m_player->SetPan(pan);
}

void SampleMp3::SetLoopCount(S32 count) {
    // A count of 0 turns looping on; any other count, such as 1 or 3, turns it off.
    if (m_player)
        m_player->SetLooping(count == 0);
}

S32 SampleMp3::GetLoopCount() {
    return m_player && m_player->IsLooping() ? 1 : 0;
}

S32 SampleMp3::GetLengthInMS() {
    return m_player ? static_cast<S32>(m_player->GetLength()) : 0;
}

void SampleMp3::SetPositionInMS(S32 ms) {
    if (!m_player)
        return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Chunks from the old position are dropped before the seek, so they are neither heard nor
        // counted at the new one. Negative times become 0.
        FlushLocked();
        m_player->SetPosition(ms < 0 ? 0u : static_cast<uint32_t>(ms));
    }
    m_wake.notify_all();
}

S32 SampleMp3::GetPositionInMS() {
    return m_player ? static_cast<S32>(m_player->GetPosition()) : 0;
}

}  // namespace Miles
