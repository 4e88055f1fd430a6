#pragma once
#include <cstdint>

#include "CResRef.h"
#include "Vector.h"

class CQelSoundInternal;

// Non-zero: sound is off. Set by the start-up from the settings and by the
// engine when the audio API fails to start; read by every sound facade's
// constructor.
extern int g_bDisableSound;
// 1 while PauseAllSounds is in force; a sound starting meanwhile starts
// paused when its group may be paused.
extern int g_bSoundPaused;
// Stream handles not used by an open stream: of all kinds, and for ordinary
// (not dedicated) streams.
extern int g_totalStreamingHandlesAvailable;
extern int g_generalStreamingHandlesAvailable;

// What the sound engine asks of the game, installed by the game at start-up.
// Obstruction between a sound and the listener, 0 (clear) to 1 (blocked);
// without a source nothing obstructs.
typedef float (*QelObstructionFactorSource)(const Vector& sound, const Vector& listener);
extern QelObstructionFactorSource g_pfnQelGetObstructionFactor;
// Non-zero while the end credits run; without a source, never.
typedef int (*QelCreditSequenceSource)();
extern QelCreditSequenceSource g_pfnQelGetCreditSequenceInProgress;

// The client's one sound engine (g_pQelSound). With sound off it has no
// implementation and every call does nothing and returns a neutral value.
// Game thread only.
class CQelSound {
public:
    static const uint8_t CMAX_VOLUME = 127;
    enum {
        CQELSOUND_MODE_GENERIC = 0,
        CQELSOUND_MODE_MUTE = 1,
        CQELSOUND_MODE_PAUSE = 2,
        CQELSOUND_MODE_PAUSE_ALL = 3,
        CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC = 4,
        CQELSOUND_MODE_LOSTFOCUS = 5,
        CQELSOUND_MODE_GAINFOCUS = 6,
    };

    // The environment level and flag are not used.
    CQelSound(uint8_t number2DVoices, uint8_t number3DVoices, int environment, int flag);
    virtual ~CQelSound();
    CQelSound(const CQelSound&) = delete;
    CQelSound& operator=(const CQelSound&) = delete;

    void Render();
    void SetSoundMode(int mode, int movie);
    int GetSoundMode();
    // How many modes are pushed on the mode stack; 0 with sound off.
    int GetSoundModeDepth();
    int GetLostFocusPaused();

    // Lengths in ms; 0 when delayed or not played. volume 0 keeps the
    // default; variances 0 mean none.
    uint32_t PlayOneShotSound(const CResRef& name, uint8_t group, uint32_t delay, uint8_t volume,
                              float fixedVariance, float pitchVariance);
    uint32_t Play3DOneShotSound(const CResRef& name, const Vector& position, float heightOffset,
                                uint8_t group, uint32_t delay, uint8_t volume, float fixedVariance,
                                float pitchVariance);
    void StopAllOneShots();

    void SetMusicVolume(float volume, int setGroupVolume);
    void SetSoundEffectVolume(float volume);
    void SetDialogVolume(float volume);
    void Set2D3DBias(float bias);
    float Get2D3DBias();
    uint8_t GetNumber2DVoices();
    uint8_t GetNumber3DVoices();

    void SetListenerPosition(const Vector& position);
    void SetListenerOrientation(const Vector& forward, const Vector& up);
    void GetListenerPosition(Vector& out);
    int ReInitialize(int unused1, int unused2);

    void StartDuckingMusicAndAmbientSounds();
    void StopDuckingMusicAndAmbientSounds();
    void EnableStreamingEnvironmentEffects(int enable);
    void EnableNonStreamingEnvironmentEffects(int enable);
    int GetEAX();
    int GetBestEAXAvailable();
    void SetDesiredEnvironment(int environment);
    void SetDesiredAmbientScale(float scale);
    void GetPriorityGroupDistance(uint8_t group, float& maxVolumeDistance, float& minVolumeDistance);

    CQelSoundInternal* m_pInternal;
};

extern CQelSound* g_pQelSound;
