#pragma once
#include "MilesTypes.h"

// The audio API calls the sound engine and its sources make, as a table of
// function pointers. g_cQelSoundAPI starts out as the real audio API; tests
// replace entries with recording fakes and put the real table back with
// CQelSoundAPI::Real(). Game thread only.
struct CQelSoundAPI {
    S32 (*quick_startup)(S32 digital, S32 midi, U32 rate, S32 bits, S32 channels);
    void (*quick_handles)(HDIGDRIVER* dig, HMDIDRIVER* mdi, HDLSDEVICE* dls);
    void (*quick_shutdown)();
    void (*set_3D_rolloff_factor)(HDIGDRIVER dig, F32 factor);
    void (*set_listener_3D_position)(HDIGDRIVER dig, F32 x, F32 y, F32 z);
    void (*set_listener_3D_orientation)(HDIGDRIVER dig, F32 fx, F32 fy, F32 fz, F32 ux, F32 uy, F32 uz);

    HSAMPLE (*allocate_sample_handle)(HDIGDRIVER dig);
    void (*release_sample_handle)(HSAMPLE s);
    void (*init_sample)(HSAMPLE s, S32 format, U32 flags);
    S32 (*set_sample_file)(HSAMPLE s, const void* image, S32 block, U32 size);
    U32 (*sample_status)(HSAMPLE s);
    void (*resume_sample)(HSAMPLE s);
    void (*stop_sample)(HSAMPLE s);
    void (*end_sample)(HSAMPLE s);
    void (*set_sample_loop_count)(HSAMPLE s, S32 count);
    void (*set_sample_playback_rate)(HSAMPLE s, S32 rate);
    U32 (*sample_position)(HSAMPLE s);
    void (*set_sample_position)(HSAMPLE s, U32 pos);
    void (*set_sample_volume_pan)(HSAMPLE s, F32 volume, F32 pan);
    void (*set_sample_volume_levels)(HSAMPLE s, F32 left, F32 right);
    void (*set_sample_reverb_levels)(HSAMPLE s, F32 dry, F32 wet);
    void (*set_sample_3D_distances)(HSAMPLE s, F32 maxDist, F32 minDist, S32 autoWet);
    void (*set_sample_3D_position)(HSAMPLE s, F32 x, F32 y, F32 z);
    void (*set_sample_obstruction)(HSAMPLE s, F32 obstruction);
    S32 (*WAV_info)(const void* image, AILSOUNDINFO* info, U32 size);

    HSTREAM (*open_stream)(HDIGDRIVER dig, const char* name, S32 mem);
    void (*close_stream)(HSTREAM stream);
    void (*start_stream)(HSTREAM stream);
    void (*pause_stream)(HSTREAM stream, S32 onoff);
    S32 (*stream_status)(HSTREAM stream);
    void (*set_stream_loop_count)(HSTREAM stream, S32 count);
    S32 (*stream_position)(HSTREAM stream);
    void (*set_stream_position)(HSTREAM stream, S32 offset);
    void (*stream_ms_position)(HSTREAM stream, S32* total, S32* current);
    // The sample a stream plays through (its volume, pan and reverb go there).
    HSAMPLE (*stream_sample)(HSTREAM stream);

    static const CQelSoundAPI& Real();
};

extern CQelSoundAPI g_cQelSoundAPI;
