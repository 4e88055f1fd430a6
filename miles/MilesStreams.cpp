// Stream handles: sound files played whole, WAVE through OpenAL, MP3 through
// the MP3 player.
#include <new>

#include "MilesAPI.h"
#include "MilesRecords.h"
#include "PVXPaths.h"
#include "SampleMp3.h"
#include "SampleOpenAL.h"

namespace {

// Scans in array order, so the lowest free record wins: with records 0 and 1 busy, record 2 is
// reset and returned. Null means no driver or no free record.
HSAMPLE TakeFreeRecord(HDIGDRIVER dig) {
    if (!dig)
        return nullptr;
    for (S32 i = 0; i < dig->n_samples; ++i) {
        if (Miles::IsFreeRecord(dig->samples[i])) {
            Miles::ResetRecord(&dig->samples[i], 0);
            return &dig->samples[i];
        }
    }
    return nullptr;
}

// Folds a null stream, a missing record and an absent player into one null, so callers need a
// single test.
Miles::SampleBase* PlayerOf(HSTREAM stream) {
    return stream && stream->sample ? stream->sample->player : nullptr;
}

}  // namespace

HSTREAM AIL_open_stream(HDIGDRIVER dig, const char* name, S32) {
    HSTREAM stream = new (std::nothrow) _STREAM{};
    if (!stream)
        return nullptr;
    stream->sample = TakeFreeRecord(dig);
    // A stream lacking a record or a name is still handed back as a valid handle. PlayerOf then
    // finds no player, and the calls that go through it do nothing.
    if (!stream->sample || !name)
        return stream;
    Miles::SampleBase* player = nullptr;
    if (TestExtension(name, "mp3"))
        player = new (std::nothrow) Miles::SampleMp3;
    else if (TestExtension(name, "wav"))
        player = new (std::nothrow) Miles::SampleOpenAL;
    // Stays null for other extensions. The result of AttachFile is not passed on, so a failed
    // attach also yields a non-null stream.
    stream->sample->player = player;
    if (player)
        player->AttachFile(name, stream, stream->sample);
    return stream;
}

void AIL_close_stream(HSTREAM stream) {
    if (!stream)
        return;
    // The record lives in the driver's array, so it is released, not deleted; the stream object
    // was allocated here.
    if (stream->sample)
        AIL_release_sample_handle(stream->sample);
    delete stream;
}

void AIL_start_stream(HSTREAM stream) {
    if (Miles::SampleBase* p = PlayerOf(stream))
        p->Start();
}

void AIL_pause_stream(HSTREAM stream, S32 onoff) {
    if (Miles::SampleBase* p = PlayerOf(stream))
        p->Pause(onoff);
}

S32 AIL_stream_status(HSTREAM stream) {
    if (!stream)
        return -1;
    if (!stream->sample)
        return 0;
    return static_cast<S32>(AIL_sample_status(stream->sample));
}

void AIL_set_stream_loop_count(HSTREAM stream, S32 count) {
    if (Miles::SampleBase* p = PlayerOf(stream))
        p->SetLoopCount(count);
}

S32 AIL_stream_position(HSTREAM stream) {
    Miles::SampleBase* p = PlayerOf(stream);
    return p ? p->GetPositionInBytes() : 0;
}

void AIL_set_stream_position(HSTREAM stream, S32 offset) {
    if (Miles::SampleBase* p = PlayerOf(stream))
        p->SetPositionInBytes(offset);
}

// Without a player both outputs keep the caller's values, so callers should initialise them.
void AIL_stream_ms_position(HSTREAM stream, S32* total_ms, S32* current_ms) {
    Miles::SampleBase* p = PlayerOf(stream);
    if (!p)
        return;
    if (total_ms)
        *total_ms = p->GetLengthInMS();
    if (current_ms)
        *current_ms = p->GetPositionInMS();
}

void AIL_stream_info(HSTREAM, S32*, S32*, S32*, S32*) {}
