#pragma once
// Scalar types, handles and records of the Miles-style audio API.
#include <cstdint>

typedef int32_t S32;
typedef uint32_t U32;
typedef float F32;

namespace Miles {
class DriverOpenAL;
class SampleBase;
}  // namespace Miles

struct _DIG_DRIVER;
struct _SAMPLE;
struct _STREAM;
typedef _DIG_DRIVER* HDIGDRIVER;
typedef _SAMPLE* HSAMPLE;
typedef _STREAM* HSTREAM;
typedef void* HMDIDRIVER;
typedef void* HDLSDEVICE;

// Sample and stream status values.
constexpr U32 SMP_FREE = 1;
constexpr U32 SMP_DONE = 2;
constexpr U32 SMP_PLAYING = 4;
constexpr U32 SMP_STOPPED = 8;

// Sample format flags.
constexpr S32 DIG_F_16BITS_MASK = 1;
constexpr S32 DIG_F_STEREO_MASK = 2;

// A sample handle: one record of its driver's fixed array.
struct _SAMPLE {
    _DIG_DRIVER* driver;
    U32 status;
    S32 format;
    S32 loop_count;
    S32 playback_rate;
    F32 position[3];
    S32 has_position;
    Miles::SampleBase* player;  // owned; null when nothing is attached
};

struct _DIG_DRIVER {
    Miles::DriverOpenAL* openal;  // owned
    S32 n_samples;
    _SAMPLE* samples;  // n_samples records, owned
};

struct _STREAM {
    HSAMPLE sample;  // null when no sample record was free
};

#pragma pack(push, 1)
struct AILSOUNDINFO {
    S32 format;
    const void* data_ptr;
    U32 data_len;
    U32 rate;
    S32 bits;
    S32 channels;
    U32 samples;
    U32 block_size;
    const void* initial_ptr;
};
#pragma pack(pop)
