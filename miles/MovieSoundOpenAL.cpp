/*
 * Plays movie audio by copying each PCM block into an OpenAL buffer and queueing it on a single
 * source. Queue first reclaims finished buffers, then reuses one or creates one up to the limit,
 * and restarts the source if it has run dry. A nonzero m_source marks a usable object, and the
 * other methods test it or rely on it. The movie player reaches the class through a table of three
 * functions that pass the object as an opaque handle.
 */
#include "MovieSoundOpenAL.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace Miles {

MovieSoundOpenAL::MovieSoundOpenAL(int rate, int channels) {
    if (alcGetCurrentContext() == nullptr || rate < 1 || (channels != 1 && channels != 2))
        return;
    // Clears any older error so the check below reports on alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return;
    m_source = source;
    m_rate = rate;
    m_channels = channels;
    m_format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_GAIN, 1.0f);  // the player scales the samples by the movie's volume
    // Relative to the listener at offset zero, the sound stays put however the listener moves.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alGetError();
}

MovieSoundOpenAL::~MovieSoundOpenAL() {
    if (m_source != 0) {
        alSourceStop(m_source);
        // OpenAL refuses to delete a buffer still attached to a source, so the queue is detached
        // before m_all is deleted. m_all lists free and queued buffers alike.
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
    }
    if (!m_all.empty())
        alDeleteBuffers(static_cast<ALsizei>(m_all.size()), m_all.data());
    alGetError();
}

void MovieSoundOpenAL::Reclaim() {
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint done = 0;
        alSourceUnqueueBuffers(m_source, 1, &done);
        if (alGetError() == AL_NO_ERROR && done != 0)
            m_free.push_back(done);
    }
}

void MovieSoundOpenAL::Queue(const int16_t* samples, size_t frames) {
    // The frame cap keeps the byte count within ALsizei: 16,777,216 stereo frames make 67,108,864
    // bytes.
    if (m_source == 0 || samples == nullptr || frames == 0 || frames > (1u << 24))
        return;
    Reclaim();
    ALuint buffer = 0;
    if (!m_free.empty()) {
        buffer = m_free.back();
        m_free.pop_back();
    } else if (m_all.size() < kMaxBuffers) {
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            return;
        // Buffers stay in m_all until destruction, so its size bounds the total created, not the
        // number now queued.
        m_all.push_back(buffer);
    } else {
        return;
    }
    const size_t bytes = frames * static_cast<size_t>(m_channels) * sizeof(int16_t);
    alBufferData(buffer, m_format, samples, static_cast<ALsizei>(bytes), m_rate);
    alSourceQueueBuffers(m_source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        m_free.push_back(buffer);
        return;
    }
    // Starts the sound, and starts it again after the queue ran dry.
    if (!IsPlaying())
        alSourcePlay(m_source);
    alGetError();
}

int MovieSoundOpenAL::QueuedBlocks() const {
    if (m_source == 0)
        return 0;
    ALint queued = 0, processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers remain in the queue until Reclaim removes them: 5 queued with 2 processed
    // gives 3 still to play.
    return queued - processed;
}

bool MovieSoundOpenAL::IsPlaying() const {
    ALint state = 0;
    if (m_source != 0)
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

namespace {

void* OpenMovieSound(int rate, int channels) {
    MovieSoundOpenAL* sound = new MovieSoundOpenAL(rate, channels);
    // The constructor cannot return a failure, so an object without a source is turned into a null
    // handle here.
    if (!sound->IsOpen()) {
        delete sound;
        return nullptr;
    }
    return sound;
}

void QueueMovieSound(void* handle, const int16_t* samples, size_t frames) {
    static_cast<MovieSoundOpenAL*>(handle)->Queue(samples, frames);
}

void CloseMovieSound(void* handle) {
    delete static_cast<MovieSoundOpenAL*>(handle);
}

const PVX::MovieSoundOutput kOutput = {OpenMovieSound, QueueMovieSound, CloseMovieSound};

}  // namespace

const PVX::MovieSoundOutput* GetMovieSoundOutput() {
    return &kOutput;
}

}  // namespace Miles
