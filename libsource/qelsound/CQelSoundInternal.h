#pragma once
#include <cstdint>

#include "CQelLinkedList.h"
#include "CQelTimers.h"
#include "CResRef.h"
#include "MilesTypes.h"
#include "Vector.h"

class CQelSoundSourceInternal;
class CQelStreamingSoundSourceInternal;

// The data at pos, moving pos on to the next node first, so that the node
// may leave the list meanwhile.
template <typename T>
T* Step(CQelLinkedList<T>&, CQelLinkedListNode*& pos) {
    T* data = static_cast<T*>(pos->m_pData);
    pos = pos->m_pNext;
    return data;
}

// The first element, or null for an empty list.
template <typename T>
T* First(CQelLinkedList<T>& list) {
    CQelLinkedListNode* head = list.GetHeadPos();
    return head != nullptr ? static_cast<T*>(head->m_pData) : nullptr;
}

// One row of the table "PriorityGroups".
struct CQelSoundPriorityGroup {
    int32_t m_nInterrupt = 1;
    uint8_t m_nMaxPlaying = 255;
    // Sounds and streams of the group on the playing and streaming lists.
    uint8_t m_nPlayingCount = 0;
    // A larger number is less important.
    uint8_t m_nPriority = 0;
    uint8_t m_nVolume = 127;
    // Beyond the min-volume distance a 3D sound is out of range; within the
    // max-volume distance it plays at full volume.
    float m_fMinVolumeDistance = 20.0f;
    float m_fMaxVolumeDistance = 10.0f;
    float m_fPlaybackVariance = 0.0f;
    uint16_t m_nFadeTime = 0;
};

struct C2DVoice {
    CQelSoundSourceInternal* m_pSource;
    HSAMPLE m_hSample;
};

struct C3DVoice {
    CQelSoundSourceInternal* m_pSource;
    HSAMPLE m_hSample;
};

// The sound engine behind CQelSound: voices, stream handles, priority groups,
// the mode stack, volume ramps and the per-frame update. Owns the voice and
// group arrays, the list nodes, its one-shot stream and the one-shot sources
// it creates; the game owns every other source and stream. Game thread only;
// no locks.
class CQelSoundInternal {
public:
    static const int kVoiceRecords = 64;
    static const int kModeStackSize = 10;
    static const uint32_t kMuteFadeMs = 500;
    // Cached occlusion results younger than this are reused (ms).
    static const uint32_t kOcclusionFreshMs = 175;

    CQelSoundInternal(uint8_t number2DVoices, uint8_t number3DVoices);
    ~CQelSoundInternal();
    CQelSoundInternal(const CQelSoundInternal&) = delete;
    CQelSoundInternal& operator=(const CQelSoundInternal&) = delete;

    int Initialize(uint8_t number2DVoices, uint8_t number3DVoices);
    void ShutDown();
    void LoadPriorityGroups();
    // The record of group; numbers past the table use group 23, and a table
    // without that row (or no table) a default record.
    CQelSoundPriorityGroup* GetPriorityGroup(uint8_t group);

    C2DVoice* GetFree2DVoice(uint8_t group);
    C3DVoice* GetFree3DVoice(uint8_t group);
    void PlaySourceOn2DVoice(CQelSoundSourceInternal* source, C2DVoice* voice);
    void PlaySourceOn3DVoice(CQelSoundSourceInternal* source, C3DVoice* voice);

    void AddToPlayingList(CQelSoundSourceInternal* source);
    void RemoveFromPlayingList(CQelSoundSourceInternal* source);
    void AddToNonPlayingLoopingList(CQelSoundSourceInternal* source);
    void RemoveFromNonPlayingLoopingList(CQelSoundSourceInternal* source);
    void AddToDelayedOneShotList(CQelSoundSourceInternal* source);
    void RemoveFromDelayedOneShotList(CQelSoundSourceInternal* source);
    // Takes the source off whichever of the three lists holds it.
    void RemoveFromList(CQelSoundSourceInternal* source);
    // 0 when the streaming list is full and no looping stream gives way.
    int AddToStreamingList(CQelStreamingSoundSourceInternal* stream);
    void RemoveFromStreamingList(CQelStreamingSoundSourceInternal* stream);
    void AddToNonPlayingStreamingLoopingList(CQelStreamingSoundSourceInternal* stream);
    void RemoveFromNonPlayingStreamingLoopingList(CQelStreamingSoundSourceInternal* stream);
    int GetMaxStreams() const { return m_nNumber2DVoices - m_nNumber2DVoices / 2; }

    void InterruptPlayingSound(uint8_t group);
    void InterruptPlayingStream(uint8_t group);
    int GetPauseable(CQelSoundSourceInternal* source);
    int GetPauseable(CQelStreamingSoundSourceInternal* stream);
    int GetPauseableGroup(uint8_t group);
    int GetMutable() { return 1; }
    int GetSliderType(uint8_t group);
    float GetSliderVolume(int type, int current);
    int GetClosestRecentSound(const Vector& position, const Vector& listener, uint32_t time,
                              Vector* foundListener, uint32_t* foundTime, float* foundFactor);
    // The obstruction between a point and the listener from the game's hook.
    float GetObstructionFactor(const Vector& position, const Vector& listener);

    void MuteSound();
    void UnMuteSound();
    void PauseAllSounds(int all);
    void ResumeAllSounds();
    void PauseAllButStreamingMusicForMovie();
    void ApplyNewVolume(int current);
    void SetSoundMode(int mode, int movie);
    int GetSoundMode() const { return m_aModeStack[m_nModeTop]; }

    uint32_t PlayOneShotSound(const CResRef& name, uint8_t group, uint32_t delay, uint8_t volume,
                              float fixedVariance, float pitchVariance);
    uint32_t Play3DOneShotSound(const CResRef& name, const Vector& position, float heightOffset,
                                uint8_t group, uint32_t delay, uint8_t volume, float fixedVariance,
                                float pitchVariance);
    void StopAllOneShots();
    // An engine-owned source that loses its place: onto the finished list
    // while it still sounds, else deleted (unless the finished list holds it).
    void RetireOneShot(CQelSoundSourceInternal* source);
    void AddToFinishedList(CQelSoundSourceInternal* source);

    void SetListenerPosition(const Vector& position);
    void SetListenerOrientation(const Vector& forward, const Vector& up);
    void SetMusicVolume(float volume, int setGroupVolume);
    void SetSoundEffectVolume(float volume);
    void SetDialogVolume(float volume);

    void Render();
    void OcclusionRender(uint32_t dt);

    // The high-resolution clock in ms (wrapping at 32 bits) and in µs.
    uint32_t NowMs();
    uint64_t NowUs();
    uint32_t LowResolutionTimer();

    int m_bInitialized;
    HDIGDRIVER m_hDriver;
    uint8_t m_nNumber2DVoices;
    uint8_t m_nNumber3DVoices;
    C2DVoice* m_p2DVoices;
    C3DVoice* m_p3DVoices;
    uint8_t m_nGroupCount;
    CQelSoundPriorityGroup* m_pGroups;
    CQelSoundPriorityGroup m_cDefaultGroup;

    CQelLinkedList<CQelSoundSourceInternal> m_lDelayedOneShots;
    CQelLinkedList<CQelSoundSourceInternal> m_lNonPlayingLooping;
    CQelLinkedList<CQelSoundSourceInternal> m_lPlaying;
    CQelLinkedList<CQelStreamingSoundSourceInternal> m_lNonPlayingStreamingLooping;
    CQelLinkedList<CQelStreamingSoundSourceInternal> m_lStreaming;
    CQelLinkedList<CQelSoundSourceInternal> m_lFinishedOneShots;

    float m_fDialogSlider, m_fSoundEffectsSlider, m_fMusicSlider;
    float m_fDialogCurrent, m_fSoundEffectsCurrent, m_fMusicCurrent;
    float m_fDuckingMultiplier;
    float m_f2D3DBias;
    float m_fStreamingWetLevel;
    float m_fDesiredAmbientScale, m_fCurrentAmbientScale, m_fAmbientRampStart, m_fPrevDesiredAmbientScale;
    int m_nDesiredEnvironment, m_nCurrentEnvironment;
    int m_bStreamingEnvironmentEffects, m_bNonStreamingEnvironmentEffects;
    int m_nBestEnvironmentLevel;
    int m_bMuted;
    uint32_t m_nFadeStart, m_nFadeOutLength, m_nFadeInLength;
    uint32_t m_nLastRenderTime;
    Vector m_vListenerPosition, m_vListenerForward, m_vListenerUp;
    int32_t m_aModeStack[kModeStackSize];
    int m_nModeTop;
    int m_bLostFocusPaused;
    CQelLinkedListNode* m_pOcclusionPos;
    int m_nOcclusionList;  // 1 playing list, 2 streaming list
    float m_fOcclusionBudget;
    float m_fOcclusionSpent;
    CQelStreamingSoundSourceInternal* m_pOneShotStream;
    CQelTimers m_cTimers;

private:
    void AllocateVoices(uint8_t number2DVoices, uint8_t number3DVoices);
    void ReleaseVoices();
    void DetachStreamsForReInitialize(CQelLinkedList<CQelSoundSourceInternal>& keep);
    void MoveOcclusionCursorOff(CQelLinkedListNode* node, int list);
    void ApplyOcclusion(CQelSoundSourceInternal* source, Vector* cacheListener, uint32_t* cacheTime,
                        float* cacheFactor, const Vector& position);
    // Render steps.
    void RenderAmbientRamp(uint32_t dt);
    void RenderStreams(uint32_t now);
    void RenderFades(uint32_t now);
    void RenderDelayedOneShots();
    void RenderStreamFades();
    void RenderPlayingSources();
    void RenderFinishedOneShots();
    int OcclusionVisit(CQelLinkedListNode* node, int list);
    CQelLinkedListNode* OcclusionNext(CQelLinkedListNode* node, int* list);
};
