#pragma once
#include <cstdint>

#include "CQelLinkedListInternal.h"
#include "CResHelper.h"
#include "CResWave.h"
#include "MilesTypes.h"
#include "Vector.h"

class CQelSoundInternal;
struct C2DVoice;
struct C3DVoice;

// A short sound held whole in memory (a wave resource) and played on one 2D
// or 3D voice of the engine. Every operation that reaches the audio API does
// nothing while the engine is missing or not initialised. Game thread only.
class CQelSoundSourceInternal : public CResHelper<CResWave, 4> {
public:
    // List states: which engine list holds the source.
    enum : uint8_t { kNoList = 0, kPlayingList = 1, kNonPlayingLoopingList = 2, kDelayedOneShotList = 3 };

    explicit CQelSoundSourceInternal(CQelSoundInternal* engine);
    ~CQelSoundSourceInternal() override;

    int Initialized() const;
    // Loads the wave data for this source; 1 when it is held.
    int Demand();
    void ReleaseDemand();

    // Result: the length in ms as far as known (0 when never computed).
    uint32_t Play(int noInterrupt, int keepPosition);
    void Stop() { ShutDownSource(); }
    void Pause();
    void Resume();
    int IsPlaying();
    int IsPaused();
    void ShutDownSource();
    void StoreRestartSoundPosition();
    void SetVolume(uint8_t volume, int fromEngine, float scale);
    void SetOneShotDelay(uint32_t ms);
    int GetWithinRangeOfListener();
    void DoObstructionWork();

    void CalculatePitchVarianceFrequency();
    void SetPitchVariance(float variance);
    int SetFixedVariance(float variance);
    void SetPriorityGroup(uint8_t group);
    void SetPosition(const Vector& position);
    void Set3D(int flag);
    void SetLooping(int flag);
    // The rate the voice plays at: pitch-varied, else fixed-variance, else base.
    uint32_t GetPlaybackRate() const;
    // The sample of the voice held (the 3D voice for a 3D source), or null.
    HSAMPLE GetVoiceSample() const;
    CResWave* GetWave() const { return m_pRes; }

    int m_b3D;
    int m_bLooping;
    int m_bEngineOwned;
    int m_bDeleteMark;
    int m_bDemanded;
    uint8_t m_nListState;
    uint8_t m_nPriorityGroup;
    C2DVoice* m_p2DVoice;
    C3DVoice* m_p3DVoice;
    CQelLinkedListNode* m_pListPos;
    CQelSoundInternal* m_pEngine;
    uint32_t m_nBaseRate;
    uint32_t m_nFixedVarianceRate;
    uint32_t m_nPitchVariedRate;
    uint32_t m_nLength;
    uint32_t m_nDelay;
    uint32_t m_nDelayStart;
    float m_fFixedVariance;
    float m_fMinVolumeDistance;
    float m_fMaxVolumeDistance;
    float m_fPitchVariance;
    Vector m_vPosition;
    uint8_t m_nGroupVolume;
    uint8_t m_nVolume;
    uint32_t m_nRestartPosition;
    Vector m_vOcclusionListener;
    uint32_t m_nOcclusionTime;
    float m_fOcclusionFactor;
    // Set while paused by Pause, so a paused sound keeps its place on the
    // playing list (its sample neither plays nor counts as done).
    int m_bPaused;
    // Node on the engine's finished one-shot list, null when not on it.
    CQelLinkedListNode* m_pFinishedPos;

private:
    uint32_t ReadFormat();
    uint32_t EndWithoutVoice();
};
