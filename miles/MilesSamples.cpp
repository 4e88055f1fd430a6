// Sample handles: sounds in memory played through OpenAL.
#include <new>

#include "CWaveFile.h"
#include "MilesAPI.h"
#include "MilesRecords.h"
#include "SampleOpenAL.h"

namespace Miles {

void ResetRecord(HSAMPLE s, S32 format) {
    delete s->player;
    s->player = nullptr;
    // Not SMP_FREE, so that IsFreeRecord passes over the record while it is in use. The driver
    // link is left alone.
    s->status = SMP_DONE;
    s->format = format;
    s->loop_count = 1;
    s->playback_rate = 11025;
    s->position[0] = s->position[1] = s->position[2] = 0.0f;
    // Tells a position not yet set from one set to the origin.
    s->has_position = 0;
}

}  // namespace Miles

// Takes the first free record in index order and resets it, so nothing of its last use remains.
// Null when all n_samples records are taken.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER dig) {
    if (!dig)
        return nullptr;
    for (S32 i = 0; i < dig->n_samples; ++i) {
        HSAMPLE s = &dig->samples[i];
        if (Miles::IsFreeRecord(*s)) {
            Miles::ResetRecord(s, 0);
            return s;
        }
    }
    return nullptr;
}

void AIL_release_sample_handle(HSAMPLE s) {
    if (!s)
        return;
    // Both steps are needed: a record still holding a player does not count as free. The other
    // fields keep their old values until the record is allocated again.
    delete s->player;
    s->player = nullptr;
    s->status = SMP_FREE;
}

// Also drops an attached sound and returns loop count and rate to their defaults, so it belongs
// before AIL_set_sample_file and the setters.
void AIL_init_sample(HSAMPLE s, S32 format, U32) {
    if (s)
        Miles::ResetRecord(s, format);
}

S32 AIL_set_sample_file(HSAMPLE s, const void* image, S32, U32 image_size) {
    if (!s)
        return 0;
    // The old sound is gone even when the new one fails to attach. After a failed attach the new
    // player stays on the record, until a reset, a release or the next call deletes it.
    delete s->player;
    s->player = new (std::nothrow) Miles::SampleOpenAL;
    return s->player ? s->player->AttachMemory(image, image_size, nullptr, s) : 0;
}

U32 AIL_sample_status(HSAMPLE s) {
    if (!s)
        return 0;
    // The record's status is only a copy, refreshed on each query. Without a player the last
    // stored value is returned, SMP_DONE after a reset.
    if (s->player)
        s->status = s->player->GetStatus();
    return s->status;
}

void AIL_resume_sample(HSAMPLE s) {
    if (s && s->player)
        s->player->Pause(0);
}

void AIL_stop_sample(HSAMPLE s) {
    if (s && s->player)
        s->player->Pause(1);
}

void AIL_end_sample(HSAMPLE s) {
    // The player stays attached, so the record is not free until it is released.
    if (s && s->player)
        s->player->Stop();
}

void AIL_set_sample_loop_count(HSAMPLE s, S32 count) {
    if (!s)
        return;
    // Kept in the record even without a player, unlike the volume, reverb and distance settings.
    s->loop_count = count;
    if (s->player)
        s->player->SetLoopCount(count);
}

void AIL_set_sample_playback_rate(HSAMPLE s, S32 rate) {
    if (!s)
        return;
    s->playback_rate = rate;
    if (s->player)
        s->player->SetPlaybackRate(rate);
}

U32 AIL_sample_position(HSAMPLE s) {
    return s && s->player ? static_cast<U32>(s->player->GetPositionInBytes()) : 0;
}

void AIL_set_sample_position(HSAMPLE s, U32 pos) {
    if (s && s->player)
        s->player->SetPositionInBytes(static_cast<S32>(pos));
}

void AIL_set_sample_volume_pan(HSAMPLE s, F32 volume, F32 pan) {
    // Nothing is remembered without a player, so volume and pan have to be set after
    // AIL_set_sample_file.
    if (!s || !s->player)
        return;
    s->player->SetVolume(volume);
    s->player->SetPan(pan);
}

void AIL_set_sample_volume_levels(HSAMPLE s, F32 left, F32) {
    // The left level serves as the volume of the whole sample; the right one is ignored.
    if (s && s->player)
        s->player->SetVolume(left);
}

void AIL_set_sample_reverb_levels(HSAMPLE s, F32 dry, F32 wet) {
    if (s && s->player)
        s->player->SetReverbLevels(dry, wet);
}

void AIL_set_sample_3D_distances(HSAMPLE s, F32 max_dist, F32 min_dist, S32 auto_wet) {
    if (s && s->player)
        s->player->Set3DMaxMinDistances(max_dist, min_dist, auto_wet);
}

void AIL_set_sample_3D_position(HSAMPLE s, F32 x, F32 y, F32 z) {
    if (!s)
        return;
    s->position[0] = x;
    s->position[1] = y;
    // The record keeps z as passed while the player gets it negated: -12 is stored as -12 and
    // played at 12.
    s->position[2] = z;
    s->has_position = 1;
    if (s->player)
        s->player->Set3DPosition(x, y, -z);
}

void AIL_set_sample_obstruction(HSAMPLE, F32) {}

S32 AIL_WAV_info(const void* image, AILSOUNDINFO* info, U32 image_size) {
    if (!image || !info)
        return 0;
    CWaveFile wave;
    // Borrowing is essential here: data_ptr then points into the caller's image. With own copies
    // it would dangle as soon as wave is destroyed on return.
    if (wave.LoadMemory(image, image_size, 1) != CWaveFile::kOk)
        return 0;
    info->format = static_cast<S32>(wave.m_formatTag);
    info->data_ptr = wave.m_pData;
    info->data_len = wave.m_dataLength;
    info->rate = wave.m_sampleRate;
    info->bits = static_cast<S32>(wave.m_bitsPerSample);
    info->channels = static_cast<S32>(wave.m_channels);
    info->block_size = wave.m_blockSize;
    info->initial_ptr = wave.m_pData;
    if (wave.m_formatTag != CWaveFile::kFormatIMAADPCM) {
        // Sample frames: one sample per channel.
        uint64_t frameBits = static_cast<uint64_t>(wave.m_bitsPerSample) * wave.m_channels;
        // 176400 bytes of 16-bit stereo are 176400 * 8 / 32 = 44100 frames. The product is 64-bit
        // because 32 bits would overflow from 512 MB on. Zero bits or channels give 0 instead of a
        // division by zero.
        info->samples = frameBits ? static_cast<U32>(uint64_t{wave.m_dataLength} * 8 / frameBits) : 0;
    } else if (wave.m_extraFormatSize >= 2) {
        // The "fact" count comes first. Otherwise the blocks are rounded up and taken as full:
        // 1000 bytes in blocks of 512 with 1017 samples each count as 2 * 1017 = 2034.
        if (wave.m_pFact && wave.m_factSize >= 4)
            info->samples = wave.m_totalSamples;
        else if (wave.m_blockSize)
            info->samples =
                (wave.m_dataLength + wave.m_blockSize - 1) / wave.m_blockSize * wave.m_samplesPerBlock;
    }
    return 1;
}

// Reports failure and leaves the output arguments untouched, so callers must not read them; the
// same holds for AIL_decompress_ASI.
S32 AIL_decompress_ADPCM(const AILSOUNDINFO*, void**, U32*) {
    return 0;
}

S32 AIL_decompress_ASI(const void*, U32, const char*, void**, U32*, void*) {
    return 0;
}
