/*
 * Decodes on a worker thread into m_queue, from which the audio layer takes chunks that then stay
 * listed in m_inFlight until MarkPlayed accounts for them. m_lock guards this state but is
 * released around decoder work, so the worker checks on its return whether a seek or a loop change
 * has made the result stale. Callers never move the decoder themselves: they leave a request in
 * m_seekTarget and m_seekPending and wake the worker.
 */
#include "CMp3Player.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

CMp3Player::CMp3Player(const void* data, size_t size) {
    if (data && size) {
        // The decoder only borrows its input, so it is opened on the player's own copy, and the
        // caller may free the original.
        m_bytes.resize(size);
        std::memcpy(m_bytes.data(), data, size);
        m_valid = m_decoder.Open(m_bytes.data(), m_bytes.size()) == 1;
    }
    if (!m_valid) {
        std::fprintf(stderr, "mp3: cannot make a player: no playable MPEG audio in %zu bytes\n", size);
        return;
    }
    // Started last, once the decoder is open; an invalid player has no worker at all.
    m_worker = std::thread(&CMp3Player::WorkerMain, this);
}

CMp3Player::~CMp3Player() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void CMp3Player::WorkerMain() {
    std::vector<int16_t> buf(kChunkFrames * static_cast<size_t>(m_decoder.Channels()));
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_quit) {
        if (m_seekPending) {
            int64_t target = m_seekTarget;
            // Cleared before unlocking, so a seek requested while the decoder is moving sets it
            // again and is served on the next round.
            m_seekPending = false;
            lk.unlock();
            bool ok = m_decoder.SeekFrame(target) == 1;
            lk.lock();
            m_decodeEnded = !ok;
            continue;
        }
        // Eight chunks of 4096 frames are 32768 frames, about 0.74 s at 44100 Hz.
        if (m_decodeEnded || m_queue.size() >= kMaxQueued) {
            m_wake.wait(lk);
            continue;
        }
        bool looping = m_looping;
        lk.unlock();
        int64_t start = m_decoder.TellFrame();
        size_t frames = m_decoder.Read(buf.data(), kChunkFrames);
        // start > 0 keeps a sound that yields nothing even from its beginning from rewinding
        // forever.
        bool rewound = !frames && looping && start > 0 && m_decoder.SeekFrame(0) == 1;
        lk.lock();
        if (m_seekPending || rewound || (!frames && m_looping && !looping))
            continue;  // stale decode, a loop went round, or looping was switched on meanwhile
        if (!frames) {
            m_decodeEnded = true;
            m_ready.notify_all();
            continue;
        }
        Chunk c;
        c.startFrame = start;
        c.samples.assign(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(frames) * m_decoder.Channels());
        m_queue.push_back(std::move(c));
        m_ready.notify_all();
    }
}

// The end of decoding is not the end of the sound: queued chunks must be taken and reported as
// played too. The caller holds m_lock.
bool CMp3Player::FinishedLocked() const {
    return m_decodeEnded && m_queue.empty() && m_inFlight.empty();
}

// Drops the chunks of the old place and moves m_position at once, so GetPosition shows the target
// before the worker gets there. The caller holds m_lock.
void CMp3Player::RequestSeekLocked(int64_t frame) {
    m_queue.clear();
    m_inFlight.clear();
    m_position = frame;
    m_seekTarget = frame;
    m_seekPending = true;
    m_decodeEnded = false;
    m_wake.notify_all();
}

void CMp3Player::Play() {
    if (!m_valid)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    // Stop leaves the position at the length, so the second test makes a stopped sound start over;
    // a paused one passes both and resumes.
    if (FinishedLocked() || m_position >= m_decoder.LengthFrames())
        RequestSeekLocked(0);
    m_playing = true;
    m_paused = false;
}

void CMp3Player::Stop() {
    std::lock_guard<std::mutex> g(m_lock);
    m_playing = false;
    m_paused = false;
    m_queue.clear();
    m_inFlight.clear();
    m_position = m_decoder.LengthFrames();
    m_wake.notify_all();
}

bool CMp3Player::Pause(bool pause) {
    if (!pause) {
        Play();
        return true;
    }
    std::lock_guard<std::mutex> g(m_lock);
    // The queue is kept, so resuming continues with the next chunk.
    m_playing = false;
    m_paused = true;
    return true;
}

uint32_t CMp3Player::GetLength() const {
    if (!m_valid)
        return 0;
    // No lock is needed, as length and rate stay fixed after construction. 100000 frames at 44100
    // Hz give 2267 ms.
    return static_cast<uint32_t>(m_decoder.LengthFrames() * 1000 / m_decoder.Rate());
}

uint32_t CMp3Player::GetPosition() const {
    if (!m_valid)
        return 0;
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<uint32_t>(m_position * 1000 / m_decoder.Rate());
}

void CMp3Player::SetPosition(uint32_t ms) {
    if (!m_valid)
        return;
    // Rounds down, as GetPosition does: 1 ms at 44100 Hz is frame 44, which reads back as 0 ms.
    int64_t frame = static_cast<int64_t>(ms) * m_decoder.Rate() / 1000;
    if (frame > m_decoder.LengthFrames())
        frame = m_decoder.LengthFrames();
    std::lock_guard<std::mutex> g(m_lock);
    RequestSeekLocked(frame);
}

void CMp3Player::SetLooping(bool loop) {
    std::lock_guard<std::mutex> g(m_lock);
    m_looping = loop;
    if (loop && m_decodeEnded) {
        // The worker may already have read to the end: let it go round.
        m_decodeEnded = false;
        m_wake.notify_all();
    }
}

bool CMp3Player::IsLooping() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_looping;
}

bool CMp3Player::SetVolume(float volume) {
    // NaN fails both comparisons below and would slip through the clamp.
    if (std::isnan(volume))
        return false;
    std::lock_guard<std::mutex> g(m_lock);
    m_volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    return true;
}

float CMp3Player::GetVolume() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_volume;
}

bool CMp3Player::SetPan(float pan) {
    if (std::isnan(pan))
        return false;
    std::lock_guard<std::mutex> g(m_lock);
    m_pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    return true;
}

float CMp3Player::GetPan() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_pan;
}

bool CMp3Player::IsPlaying() const {
    std::lock_guard<std::mutex> g(m_lock);
    // m_playing stays set when a sound runs out, so the natural end has to be tested separately.
    return m_playing && !FinishedLocked();
}

bool CMp3Player::IsPaused() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_paused;
}

bool CMp3Player::IsDone() const {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_paused)
        return false;
    return !(m_playing && !FinishedLocked());
}

bool CMp3Player::TakeLocked(Chunk& chunk) {
    if (!m_playing || m_queue.empty())
        return false;
    chunk = std::move(m_queue.front());
    m_queue.pop_front();
    // The samples now belong to the caller; this record keeps the start and the frame count, 4096
    // for 8192 stereo samples, for MarkPlayed.
    m_inFlight.push_back(
        InFlight{chunk.startFrame, chunk.samples.size() / static_cast<size_t>(Channels()), 0});
    m_wake.notify_all();
    return true;
}

bool CMp3Player::PopChunk(Chunk& chunk) {
    std::lock_guard<std::mutex> g(m_lock);
    return TakeLocked(chunk);
}

bool CMp3Player::WaitChunk(Chunk& chunk, unsigned timeoutMs) {
    std::unique_lock<std::mutex> lk(m_lock);
    m_ready.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                     [&] { return !m_playing || !m_queue.empty() || (m_decodeEnded && !m_seekPending); });
    return TakeLocked(chunk);
}

void CMp3Player::MarkPlayed(size_t frames) {
    std::lock_guard<std::mutex> g(m_lock);
    // A report may span chunks: with 4096 and 1000 frames in flight, 5000 finishes the first and
    // puts the position 904 frames into the second.
    while (frames && !m_inFlight.empty()) {
        InFlight& f = m_inFlight.front();
        size_t step = frames < f.frames - f.played ? frames : f.frames - f.played;
        f.played += step;
        frames -= step;
        m_position = f.start + static_cast<int64_t>(f.played);
        if (f.played == f.frames)
            m_inFlight.pop_front();
    }
}
