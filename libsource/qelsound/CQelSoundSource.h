#pragma once
#include <cstdint>

#include "CResRef.h"
#include "Vector.h"

class CQelSoundSourceInternal;

// A short sound the game plays on a voice of g_pQelSound's engine. Built
// while sound is off it has no implementation, and every call does nothing
// and returns 0. Game thread only.
class CQelSoundSource {
public:
    CQelSoundSource();
    // Binds the name without loading the sound.
    explicit CQelSoundSource(const CResRef& name);
    virtual ~CQelSoundSource();
    CQelSoundSource(const CQelSoundSource&) = delete;
    CQelSoundSource& operator=(const CQelSoundSource&) = delete;

    // The length in ms as far as known.
    uint32_t Play();
    void Stop();
    // Stops the source and forgets its length, then binds the new name.
    void SetResRef(const CResRef& name, int request);
    // 128 and above play as 127.
    void SetVolume(uint8_t volume);
    void SetPriorityGroup(uint8_t group);
    void Set3D(int flag);
    void SetLooping(int flag);
    int GetLooping();
    void SetPosition(const Vector& position, float heightOffset);
    // Used at the next play.
    void SetDistance(float maxVolumeDistance, float minVolumeDistance);
    void SetPitchVariance(float variance);
    // 0 (and no change) outside 0.5..2.
    int SetFixedVariance(float variance);
    int IsHardwarePlayingSoundPleaseDontUseThis();

    CQelSoundSourceInternal* m_pInternal;
};
