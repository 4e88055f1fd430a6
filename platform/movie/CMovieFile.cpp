/*
 * Runs the decoder on one worker thread that meets the caller at a frame queue and a sound queue,
 * both guarded by m_lock. A full frame queue puts the worker to sleep on m_space until a frame is
 * taken; sound never holds it back, as old blocks are dropped instead. Close joins the worker
 * before touching the decoder or the queues, so Open can begin with it.
 */
#include "CMovieFile.h"

#include <chrono>
#include <cmath>

CMovieFile::~CMovieFile() {
    Close();
}

int CMovieFile::Open(const char* path, int audioTrack, MoviePixelFormat format) {
    Close();
    if (!m_decoder.Open(path, audioTrack, format))
        return 0;
    m_info = m_decoder.Info();
    m_quit = m_ended = false;
    m_worker = std::thread(&CMovieFile::WorkerMain, this);
    return 1;
}

void CMovieFile::Close() {
    {
        // Set under the lock, so the worker cannot test m_quit, miss the notify and then sleep on,
        // hanging the join.
        std::lock_guard<std::mutex> g(m_lock);
        m_quit = true;
    }
    m_space.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    m_decoder.Close();
    m_frames.clear();
    m_audio.clear();
    m_audioFrames = 0;
    m_ended = false;
    m_info = MovieInfo();
}

void CMovieFile::WorkerMain() {
    // The limit in sample frames: 4000000 µs at 48000 Hz gives 192000.
    const int64_t maxAudio = kMaxQueuedAudioUs * m_info.audioRate / 1000000;
    std::vector<MovieFrame> frames;
    std::vector<MovieAudio> audio;
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_quit && !m_ended) {
        if (m_frames.size() >= kFrameQueue) {
            m_space.wait(lk);
            continue;
        }
        // Unlocked while decoding, so the caller can take frames meanwhile. One Step may append
        // several frames, so the queue can pass kFrameQueue.
        lk.unlock();
        int more = m_decoder.Step(frames, audio);
        lk.lock();
        for (auto& f : frames)
            m_frames.push_back(std::move(f));
        for (auto& a : audio) {
            m_audioFrames += static_cast<int64_t>(a.samples.size()) / m_info.audioChannels;
            m_audio.push_back(std::move(a));
        }
        while (m_audioFrames > maxAudio && !m_audio.empty()) {
            m_audioFrames -= static_cast<int64_t>(m_audio.front().samples.size()) / m_info.audioChannels;
            m_audio.pop_front();
        }
        frames.clear();
        audio.clear();
        m_ended = !more;
        m_ready.notify_all();
    }
}

int CMovieFile::PopFrame(MovieFrame& frame) {
    return WaitFrame(frame, 0);
}

int CMovieFile::WaitFrame(MovieFrame& frame, unsigned timeoutUs) {
    std::unique_lock<std::mutex> lk(m_lock);
    // The end also stops the wait, since no further frame would come.
    if (timeoutUs)
        m_ready.wait_for(lk, std::chrono::microseconds(timeoutUs),
                         [&] { return !m_frames.empty() || m_ended; });
    if (m_frames.empty())
        return 0;
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    m_space.notify_all();
    return 1;
}

int CMovieFile::PopAudio(MovieAudio& audio) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_audio.empty())
        return 0;
    audio = std::move(m_audio.front());
    m_audio.pop_front();
    m_audioFrames -= static_cast<int64_t>(audio.samples.size()) / m_info.audioChannels;
    // The volume is at most 1, so the product still fits 16 bits: 1000 at 0.25 becomes 250.
    if (m_volume < 1.0f)
        for (int16_t& s : audio.samples)
            s = static_cast<int16_t>(std::lrint(s * m_volume));
    return 1;
}

int CMovieFile::IsFinished() const {
    std::lock_guard<std::mutex> g(m_lock);
    // Without a worker, before Open or after Close, the movie counts as finished.
    return m_worker.joinable() ? (m_ended && m_frames.empty()) : 1;
}

void CMovieFile::SetVolume(float volume) {
    if (std::isnan(volume))
        return;
    std::lock_guard<std::mutex> g(m_lock);
    m_volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
}

float CMovieFile::GetVolume() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_volume;
}
