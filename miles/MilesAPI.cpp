// Start-up, shut-down, drivers and preferences of the audio API.
#include "MilesAPI.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <new>

#include "DriverOpenAL.h"
#include "MilesRecords.h"
#include "PVXPrefs.h"
#include "SampleBase.h"

namespace {

const U32 kPreferenceCount = 48;
const U32 kPrefSamplesPerDriver = 1;
const S32 kDefaultSamplesPerDriver = 128;

// Starts with the same values ResetPreferences sets, so a driver opened before AIL_startup also
// gets 128 records.
S32 g_preferences[kPreferenceCount] = {0, kDefaultSamplesPerDriver};
HDIGDRIVER g_quickDriver = nullptr;

void ResetPreferences() {
    for (S32& p : g_preferences)
        p = 0;
    g_preferences[kPrefSamplesPerDriver] = kDefaultSamplesPerDriver;
}

}  // namespace

S32 AIL_startup() {
    // Leaves before any device is opened and before the preferences are reset.
    if (PVX::GetPrefAsBool("PVXForceMilesOff", false))
        return 0;
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        ALCcontext* context = alcCreateContext(device, nullptr);
        if (context)
            alcMakeContextCurrent(context);
        alcGetError(device);
    }
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListenerf(AL_GAIN, 1.0f);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Clears the error state, so that a later check does not pick up an error from the calls
    // above.
    alGetError();
    ResetPreferences();
    return 1;
}

S32 AIL_quick_startup(S32 use_digital, S32, U32 output_rate, S32 output_bits, S32 output_channels) {
    S32 result = AIL_startup();
    // Opened whatever AIL_startup returned; a second call keeps the existing driver.
    if (use_digital && !g_quickDriver)
        g_quickDriver = AIL_open_digital_driver(output_rate, output_bits, output_channels, 0);
    return result;
}

void AIL_quick_handles(HDIGDRIVER* pdig, HMDIDRIVER* pmdi, HDLSDEVICE* pdls) {
    if (pdig)
        *pdig = g_quickDriver;
    if (pmdi)
        *pmdi = nullptr;
    if (pdls)
        *pdls = nullptr;
}

void AIL_quick_shutdown() {
    // Closed before AIL_shutdown, so that the players are deleted while the context still exists.
    // Closing also clears g_quickDriver.
    if (g_quickDriver)
        AIL_close_digital_driver(g_quickDriver);
    AIL_shutdown();
}

void AIL_shutdown() {
    ALCcontext* context = alcGetCurrentContext();
    if (!context)
        return;
    // The device has to be asked for while the context still exists. OpenAL then wants the context
    // no longer current before it is destroyed, and destroyed before its device is closed.
    ALCdevice* device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    if (device) {
        alcGetError(device);
        alcCloseDevice(device);
    }
}

HDIGDRIVER AIL_open_digital_driver(U32 frequency, S32 bits, S32 channels, U32 flags) {
    // Read once here: changing the preference later does not resize a driver already open.
    S32 count = g_preferences[kPrefSamplesPerDriver];
    if (count < 0)
        count = 0;
    HDIGDRIVER dig = new (std::nothrow) _DIG_DRIVER{};
    if (!dig)
        return nullptr;
    dig->openal = new (std::nothrow) Miles::DriverOpenAL(frequency, bits, channels, flags);
    // A count of 0 still allocates one record, but n_samples stays 0, so it is not handed out.
    dig->samples = new (std::nothrow) _SAMPLE[count > 0 ? count : 1]{};
    // Deleting a null pointer does nothing, so one path cleans up whichever allocation failed.
    if (!dig->openal || !dig->samples) {
        delete dig->openal;
        delete[] dig->samples;
        delete dig;
        return nullptr;
    }
    dig->n_samples = count;
    for (S32 i = 0; i < count; ++i) {
        dig->samples[i].driver = dig;
        dig->samples[i].status = SMP_FREE;
    }
    return dig;
}

void AIL_close_digital_driver(HDIGDRIVER dig) {
    if (!dig)
        return;
    // Forgotten here, so that AIL_quick_shutdown does not close the same driver twice.
    if (dig == g_quickDriver)
        g_quickDriver = nullptr;
    // The records hold plain pointers, so deleting the array alone would leak the players.
    for (S32 i = 0; i < dig->n_samples; ++i)
        delete dig->samples[i].player;
    delete[] dig->samples;
    delete dig->openal;
    delete dig;
}

S32 AIL_set_preference(U32 number, S32 value) {
    if (number >= kPreferenceCount)
        return 0;
    S32 previous = g_preferences[number];
    // Any value is stored; AIL_open_digital_driver does its own check for a negative count.
    g_preferences[number] = value;
    return previous;
}

char* AIL_set_redist_directory(const char*) {
    return nullptr;
}

char* AIL_last_error() {
    static char text[] = "<unknown error>";
    return text;
}

void AIL_mem_free_lock(void* ptr) {
    // ptr must come from malloc or its relatives, not from new.
    std::free(ptr);
}

void AIL_set_3D_rolloff_factor(HDIGDRIVER dig, F32 factor) {
    if (dig)
        dig->openal->m_rolloffFactor = factor;
}

void AIL_set_listener_3D_position(HDIGDRIVER dig, F32 x, F32 y, F32 z) {
    if (!dig)
        return;
    // A z of -5 passed in reaches OpenAL as 5. The listener belongs to the current context, so dig
    // only decides whether the call does anything.
    alListener3f(AL_POSITION, x, y, -z);
    alGetError();
}

void AIL_set_listener_3D_orientation(HDIGDRIVER dig, F32 fx, F32 fy, F32 fz, F32 ux, F32 uy, F32 uz) {
    if (!dig)
        return;
    // OpenAL expects the forward vector first and then the up vector; both need the same flip of z
    // as the position.
    const ALfloat orientation[6] = {fx, fy, -fz, ux, uy, -uz};
    alListenerfv(AL_ORIENTATION, orientation);
    alGetError();
}
