/*
 * Plays WAVE data through one OpenAL source in either of two ways. Attaching parses the file into
 * a temporary CWaveFile, works out its length and uploads PCM data to a static first buffer.
 * Alternatively, the caller asks for an empty buffer index and fills that buffer, which creates
 * the source on first use and queues the data. Later calls act directly on the source, and most do
 * nothing or return a default while m_source is 0. The trailing alGetError calls clear errors so
 * that they do not mislead a later check.
 */
#include "SampleOpenAL.h"

#include <AL/al.h>

#include <cstdint>

#include "COpenFileRegistry.h"
#include "CWaveFile.h"
#include "PVXPaths.h"

namespace Miles {

namespace {

// Sample frames of the sound data; 0 when the format leaves it unknown.
U32 LengthInSamples(const CWaveFile& w) {
    // Other formats divide the data bits by the bits per frame: 176400 bytes of 16-bit stereo give
    // 1411200 / 32 = 44100 frames. The 64-bit product avoids overflow, and zero channels or bits
    // give 0.
    if (w.m_formatTag != CWaveFile::kFormatIMAADPCM) {
        uint64_t frameBits = static_cast<uint64_t>(w.m_bitsPerSample) * w.m_channels;
        return frameBits ? static_cast<U32>(static_cast<uint64_t>(w.m_dataLength) * 8 / frameBits) : 0;
    }
    if (w.m_extraFormatSize < 2)
        return 0;
    // A frame count stored in the file takes precedence over the estimate from block sizes.
    if (w.m_pFact && w.m_factSize >= 4)
        return w.m_totalSamples;
    if (w.m_blockSize == 0)
        return 0;
    int64_t bits = static_cast<int64_t>(w.m_blockSize) * 8;
    // Each channel has a 32-bit block header holding one sample, followed by 4-bit samples. A
    // 256-byte mono block gives (2048 - 32) / 4 + 1 = 505 frames, as does a 512-byte stereo block.
    int64_t perBlock = w.m_channels == 1 ? (bits - 32) / 4 + 1 : (bits - 64) / 8 + 1;
    // A block smaller than its header goes negative: 2 bytes in stereo give -5, which becomes 0.
    if (perBlock < 0)
        perBlock = 0;
    // Rounds up, so a partial last block counts as a full one: 1000 bytes in 256-byte blocks make
    // 4 blocks, or 2020 mono frames.
    int64_t blocks = (static_cast<int64_t>(w.m_dataLength) + w.m_blockSize - 1) / w.m_blockSize;
    return static_cast<U32>(blocks * perBlock);
}

ALenum PcmFormat(uint32_t channels, uint32_t bits) {
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

void SetSourceDefaults(ALuint source, bool is3D) {
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, is3D ? AL_FALSE : AL_TRUE);
}

}  // namespace

SampleOpenAL::~SampleOpenAL() {
    if (m_source) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
    }
    // An attached sound fills just the first slot, so zero names are skipped. The source is gone
    // by now, leaving the buffers free to delete.
    for (unsigned& b : m_buffers) {
        if (b)
            alDeleteBuffers(1, &b);
    }
    alGetError();
}

int SampleOpenAL::AttachFile(const char* name, HSTREAM stream, HSAMPLE sample) {
    Remember(stream, sample);
    if (!name)
        return 0;
    CWaveFile wave;
    // A pseudo path goes to the loader unchanged; any other name is first converted to a native
    // path.
    if (COpenFileRegistry::IsPseudoPath(name)) {
        if (wave.LoadFile(name) != CWaveFile::kOk)
            return 0;
    } else {
        char native[kPathBufferSize];
        if (!DOS2MacPath(name, native) || wave.LoadFile(native) != CWaveFile::kOk)
            return 0;
    }
    // The wave object may end with this call, because alBufferData copies the sample data.
    return Init(wave);
}

int SampleOpenAL::AttachMemory(const void* data, size_t size, HSTREAM stream, HSAMPLE sample) {
    Remember(stream, sample);
    CWaveFile wave;
    if (!data || wave.LoadMemory(data, size, 0) != CWaveFile::kOk)
        return 0;
    return Init(wave);
}

bool SampleOpenAL::CreateSource() {
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        // Zero is what the other methods test for, so a failed creation leaves the object in its
        // silent state.
        m_source = 0;
        return false;
    }
    SetSourceDefaults(m_source, m_is3D);
    alGetError();
    return true;
}

int SampleOpenAL::Init(const CWaveFile& wave) {
    // m_dataRate is the rate of the data itself; m_rate is the requested rate, which
    // SetPlaybackRate may change.
    m_dataRate = m_rate = static_cast<S32>(wave.m_sampleRate);
    m_lengthSamples = LengthInSamples(wave);
    m_lengthSeconds = wave.m_sampleRate ? static_cast<double>(m_lengthSamples) / wave.m_sampleRate : 0.0;
    if (!CreateSource())
        return 0;
    alGenBuffers(1, &m_buffers[0]);
    if (alGetError() != AL_NO_ERROR) {
        m_buffers[0] = 0;
        // The source is removed too, so a failed Init does not leave one behind with nothing to
        // play.
        alDeleteSources(1, &m_source);
        m_source = 0;
        alGetError();
        return 0;
    }
    // Data in another format is not uploaded: its length is still reported, but the buffer stays
    // empty.
    if (wave.m_formatTag == CWaveFile::kFormatPCM && wave.m_pData && wave.m_dataLength)
        alBufferData(m_buffers[0], PcmFormat(wave.m_channels, wave.m_bitsPerSample), wave.m_pData,
                     static_cast<ALsizei>(wave.m_dataLength), m_dataRate);
    alGetError();
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffers[0]));
    alGetError();
    return 1;
}

int SampleOpenAL::SourceState() {
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetError();
    return state;
}

void SampleOpenAL::Start() {
    // Playing a source that already plays would restart it from the beginning; a paused one
    // resumes.
    if (m_source && SourceState() != AL_PLAYING)
        alSourcePlay(m_source);
    alGetError();
}

void SampleOpenAL::Stop() {
    if (m_source)
        alSourceStop(m_source);
    alGetError();
}

void SampleOpenAL::Pause(int pause) {
    if (!m_source)
        return;
    if (pause) {
        alSourcePause(m_source);
    } else {
        int state = SourceState();
        // A stopped source is left alone, so lifting a pause does not replay a finished sound. One
        // that has never played does start.
        if (state != AL_PLAYING && state != AL_STOPPED)
            alSourcePlay(m_source);
    }
    alGetError();
}

U32 SampleOpenAL::GetStatus() {
    if (!m_source)
        return SMP_FREE;
    switch (SourceState()) {
        // A sound not yet started reports the same status as a finished one.
        case AL_INITIAL:
        case AL_STOPPED:
            return SMP_DONE;
        case AL_PLAYING:
            return SMP_PLAYING;
        case AL_PAUSED:
            return SMP_STOPPED;
        default:
            return SMP_FREE;
    }
}

void SampleOpenAL::SetVolume(F32 volume) {
    if (m_source)
        alSourcef(m_source, AL_GAIN, volume);
    alGetError();
}

F32 SampleOpenAL::GetVolume() {
    ALfloat gain = 0.0f;
    if (m_source)
        alGetSourcef(m_source, AL_GAIN, &gain);
    alGetError();
    return gain;
}

void SampleOpenAL::SetLoopCount(S32 count) {
    // 0 loops without end and 1 plays once; other counts leave the setting as it was.
    if (m_source && (count == 0 || count == 1))
        alSourcei(m_source, AL_LOOPING, count == 0 ? AL_TRUE : AL_FALSE);
    alGetError();
}

S32 SampleOpenAL::GetLoopCount() {
    ALint looping = AL_FALSE;
    if (m_source)
        alGetSourcei(m_source, AL_LOOPING, &looping);
    alGetError();
    return looping ? 0 : 1;
}

void SampleOpenAL::SetPlaybackRate(S32 rate) {
    if (!m_source || rate == m_rate)
        return;
    m_rate = rate;
    // Pitch is relative to the data's own rate: 44100 requested for 22050 Hz data gives 2.0. With
    // no data rate known, the request is merely remembered.
    if (m_dataRate > 0)
        alSourcef(m_source, AL_PITCH, static_cast<float>(rate) / static_cast<float>(m_dataRate));
    alGetError();
}

S32 SampleOpenAL::GetPlaybackRate() {
    return m_source ? m_rate : 0;
}

void SampleOpenAL::SetReverbLevels(F32 dry, F32 wet) {
    // Kept for GetReverbLevels; nothing is passed to OpenAL.
    m_reverbDry = dry;
    m_reverbWet = wet;
}

void SampleOpenAL::GetReverbLevels(F32* dry, F32* wet) {
    if (dry)
        *dry = m_reverbDry;
    if (wet)
        *wet = m_reverbWet;
}

void SampleOpenAL::Set3DPosition(F32 x, F32 y, F32 z) {
    if (!m_source)
        return;
    alSource3f(m_source, AL_POSITION, x, y, z);
    // The first position off the origin switches the source to world coordinates. Returning to the
    // origin does not switch it back.
    if (x != 0.0f || y != 0.0f || z != 0.0f) {
        m_is3D = true;
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_FALSE);
    }
    alGetError();
}

void SampleOpenAL::Set3DMaxMinDistances(F32 maxDist, F32 minDist, S32) {
    if (!m_source)
        return;
    alSourcef(m_source, AL_REFERENCE_DISTANCE, minDist);
    alSourcef(m_source, AL_MAX_DISTANCE, maxDist);
    alGetError();
}

// The second vector is ignored, since an OpenAL source has a direction but no up vector.
void SampleOpenAL::Set3DOrientation(F32 x, F32 y, F32 z, F32, F32, F32) {
    if (m_source)
        alSource3f(m_source, AL_DIRECTION, x, y, z);
    alGetError();
}

void SampleOpenAL::Set3DVelocityVector(F32 x, F32 y, F32 z) {
    if (m_source)
        alSource3f(m_source, AL_VELOCITY, x, y, z);
    alGetError();
}

void SampleOpenAL::SetCone(F32 inner, F32 outer, F32 outerGain) {
    if (!m_source)
        return;
    // Angles are cut to whole degrees: 45.9 becomes 45.
    alSourcei(m_source, AL_CONE_INNER_ANGLE, static_cast<ALint>(inner));
    alSourcei(m_source, AL_CONE_OUTER_ANGLE, static_cast<ALint>(outer));
    alSourcef(m_source, AL_CONE_OUTER_GAIN, outerGain);
    alGetError();
}

S32 SampleOpenAL::GetLengthInSamples() {
    return static_cast<S32>(m_lengthSamples);
}

S32 SampleOpenAL::GetLengthInMS() {
    return static_cast<S32>(m_lengthSeconds * 1000.0);
}

void SampleOpenAL::SetPositionInMS(S32 ms) {
    if (!m_source)
        return;
    // A time at or past the end stops the sound: for a length of 750 ms, 749 seeks and 750 stops.
    if (ms < GetLengthInMS())
        alSourcef(m_source, AL_SEC_OFFSET, static_cast<float>(ms) / 1000.0f);
    else
        Stop();
    alGetError();
}

S32 SampleOpenAL::GetPositionInMS() {
    ALfloat seconds = 0.0f;
    if (m_source)
        alGetSourcef(m_source, AL_SEC_OFFSET, &seconds);
    alGetError();
    return static_cast<S32>(seconds * 1000.0f);
}

void SampleOpenAL::SetPositionInSamples(S32 pos) {
    if (m_source)
        alSourcei(m_source, AL_SAMPLE_OFFSET, pos);
    alGetError();
}

S32 SampleOpenAL::GetPositionInSamples() {
    ALint pos = 0;
    if (m_source)
        alGetSourcei(m_source, AL_SAMPLE_OFFSET, &pos);
    alGetError();
    return pos;
}

void SampleOpenAL::SetPositionInBytes(S32 pos) {
    if (m_source)
        alSourcei(m_source, AL_BYTE_OFFSET, pos);
    alGetError();
}

S32 SampleOpenAL::GetPositionInBytes() {
    ALint pos = 0;
    if (m_source)
        alGetSourcei(m_source, AL_BYTE_OFFSET, &pos);
    alGetError();
    return pos;
}

S32 SampleOpenAL::GetEmptySampleBufferIndex() {
    // Index 0 is valid before any source exists, because FillSampleBufferIndex creates the source
    // and both buffers on its first call.
    if (!m_source)
        return 0;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint done = 0;
        alSourceUnqueueBuffers(m_source, 1, &done);
        // Maps the OpenAL name back to its slot, making that slot fillable again.
        for (int i = 0; i < 2; ++i) {
            if (m_buffers[i] == done)
                m_bufferFree[i] = true;
        }
    }
    alGetError();
    // Slot 0 is preferred when both are free; -1 means both are still queued, so the caller must
    // ask again later.
    return m_bufferFree[0] ? 0 : m_bufferFree[1] ? 1 : -1;
}

void SampleOpenAL::FillSampleBufferIndex(S32 index, const void* data, size_t size, HSAMPLE sample) {
    if (index < 0 || index > 1 || !sample)
        return;
    if (!m_source) {
        if (!CreateSource())
            return;
        alGenBuffers(2, m_buffers);
        if (alGetError() != AL_NO_ERROR) {
            m_buffers[0] = m_buffers[1] = 0;
            return;
        }
        m_bufferFree[0] = m_bufferFree[1] = true;
    }
    ALuint buffer = m_buffers[index];
    // A slot still in the queue is refused until GetEmptySampleBufferIndex has reclaimed it. Null
    // data is accepted only with size 0.
    if (!buffer || !m_bufferFree[index] || (!data && size))
        return;
    m_dataRate = m_rate = sample->playback_rate;
    // The record's flags choose the format: 3 means 16-bit stereo, 0 means 8-bit mono.
    ALenum format =
        PcmFormat(sample->format & DIG_F_STEREO_MASK ? 2 : 1, sample->format & DIG_F_16BITS_MASK ? 16 : 8);
    alBufferData(buffer, format, data, static_cast<ALsizei>(size), sample->playback_rate);
    // Queueing does not start playback; that takes a call to Start, also after the queue has run
    // dry.
    alSourceQueueBuffers(m_source, 1, &buffer);
    m_bufferFree[index] = false;
    alGetError();
}

}  // namespace Miles
