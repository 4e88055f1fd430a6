#pragma once
// The Miles-style audio API the sound code calls: a digital driver with
// numbered sample handles (sounds in memory), stream handles (sound files)
// and 3D parameters, over OpenAL. Game thread only.
//
// Positions and orientations are passed with z negated; the API negates z
// again, so OpenAL receives the game's own coordinates.
#include <cstddef>

#include "MilesTypes.h"

// 0 when the user default "PVXForceMilesOff" is set; else 1, also when no
// audio device opened.
S32 AIL_startup();
S32 AIL_quick_startup(S32 use_digital, S32 use_MIDI, U32 output_rate, S32 output_bits, S32 output_channels);
void AIL_quick_handles(HDIGDRIVER* pdig, HMDIDRIVER* pmdi, HDLSDEVICE* pdls);
void AIL_quick_shutdown();
void AIL_shutdown();
HDIGDRIVER AIL_open_digital_driver(U32 frequency, S32 bits, S32 channels, U32 flags);
void AIL_close_digital_driver(HDIGDRIVER dig);
// Preference 1: sample records per driver (128 after AIL_startup). Returns
// the previous value; numbers outside the table are ignored (result 0).
S32 AIL_set_preference(U32 number, S32 value);
char* AIL_set_redist_directory(const char* dir);
char* AIL_last_error();
void AIL_mem_free_lock(void* ptr);

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER dig);
void AIL_release_sample_handle(HSAMPLE s);
void AIL_init_sample(HSAMPLE s, S32 format, U32 flags);
// image: image_size bytes of a WAVE file, copied. 1 when it was attached.
S32 AIL_set_sample_file(HSAMPLE s, const void* image, S32 block, U32 image_size);
U32 AIL_sample_status(HSAMPLE s);
void AIL_resume_sample(HSAMPLE s);
void AIL_stop_sample(HSAMPLE s);
void AIL_end_sample(HSAMPLE s);
void AIL_set_sample_loop_count(HSAMPLE s, S32 count);
void AIL_set_sample_playback_rate(HSAMPLE s, S32 rate);
U32 AIL_sample_position(HSAMPLE s);
void AIL_set_sample_position(HSAMPLE s, U32 pos);
void AIL_set_sample_volume_pan(HSAMPLE s, F32 volume, F32 pan);
void AIL_set_sample_volume_levels(HSAMPLE s, F32 left, F32 right);
void AIL_set_sample_reverb_levels(HSAMPLE s, F32 dry, F32 wet);
void AIL_set_sample_3D_distances(HSAMPLE s, F32 max_dist, F32 min_dist, S32 auto_wet);
void AIL_set_sample_3D_position(HSAMPLE s, F32 x, F32 y, F32 z);
void AIL_set_sample_obstruction(HSAMPLE s, F32 obstruction);
// Reads image_size bytes of a WAVE file without copying: info points into it.
S32 AIL_WAV_info(const void* image, AILSOUNDINFO* info, U32 image_size);
S32 AIL_decompress_ADPCM(const AILSOUNDINFO* info, void** outdata, U32* outsize);
S32 AIL_decompress_ASI(const void* indata, U32 insize, const char* ext, void** outdata, U32* outsize,
                       void* callback);

// name: a native or Windows-style path, or an open-file pseudo path (see
// COpenFileRegistry); ".mp3" and ".wav" names get a player.
HSTREAM AIL_open_stream(HDIGDRIVER dig, const char* name, S32 stream_mem);
void AIL_close_stream(HSTREAM stream);
void AIL_start_stream(HSTREAM stream);
void AIL_pause_stream(HSTREAM stream, S32 onoff);
S32 AIL_stream_status(HSTREAM stream);
void AIL_set_stream_loop_count(HSTREAM stream, S32 count);
S32 AIL_stream_position(HSTREAM stream);
void AIL_set_stream_position(HSTREAM stream, S32 offset);
void AIL_stream_ms_position(HSTREAM stream, S32* total_ms, S32* current_ms);
void AIL_stream_info(HSTREAM stream, S32* datarate, S32* sndtype, S32* length, S32* memory);

void AIL_set_3D_rolloff_factor(HDIGDRIVER dig, F32 factor);
void AIL_set_listener_3D_position(HDIGDRIVER dig, F32 x, F32 y, F32 z);
void AIL_set_listener_3D_orientation(HDIGDRIVER dig, F32 fx, F32 fy, F32 fz, F32 ux, F32 uy, F32 uz);
