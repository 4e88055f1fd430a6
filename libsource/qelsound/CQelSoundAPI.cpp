/*
 * Fills the table of audio API calls with the Miles functions, plus one small helper for the
 * sample behind a stream.
 */
#include "CQelSoundAPI.h"

#include "MilesAPI.h"

namespace {

HSAMPLE StreamSample(HSTREAM stream) {
    return stream != nullptr ? stream->sample : nullptr;
}

// Filled by position, so the order must follow the fields of CQelSoundAPI. Swapping entries of the
// same signature, such as stop_sample and end_sample, would still compile.
const CQelSoundAPI kReal = {
    AIL_quick_startup,
    AIL_quick_handles,
    AIL_quick_shutdown,
    AIL_set_3D_rolloff_factor,
    AIL_set_listener_3D_position,
    AIL_set_listener_3D_orientation,
    AIL_allocate_sample_handle,
    AIL_release_sample_handle,
    AIL_init_sample,
    AIL_set_sample_file,
    AIL_sample_status,
    AIL_resume_sample,
    AIL_stop_sample,
    AIL_end_sample,
    AIL_set_sample_loop_count,
    AIL_set_sample_playback_rate,
    AIL_sample_position,
    AIL_set_sample_position,
    AIL_set_sample_volume_pan,
    AIL_set_sample_volume_levels,
    AIL_set_sample_reverb_levels,
    AIL_set_sample_3D_distances,
    AIL_set_sample_3D_position,
    AIL_set_sample_obstruction,
    AIL_WAV_info,
    AIL_open_stream,
    AIL_close_stream,
    AIL_start_stream,
    AIL_pause_stream,
    AIL_stream_status,
    AIL_set_stream_loop_count,
    AIL_stream_position,
    AIL_set_stream_position,
    AIL_stream_ms_position,
    StreamSample,
};

}  // namespace

const CQelSoundAPI& CQelSoundAPI::Real() {
    return kReal;
}

// A copy, so replacing entries here leaves kReal intact for Real() to give back.
CQelSoundAPI g_cQelSoundAPI = kReal;
