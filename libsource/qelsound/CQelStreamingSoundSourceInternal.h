#pragma once
#include <cstdint>
#include <cstdio>

#include "CQelLinkedListInternal.h"
#include "CQelString.h"
#include "CResRef.h"
#include "MilesTypes.h"
#include "Vector.h"

class CQelSoundInternal;

// A long sound streamed from a file in the game-data folders (music,
// voice-over, ambient loops, long effects) through a stream handle of the
// audio API. Game thread only.
class CQelStreamingSoundSourceInternal {
public:
    static const int kAlternativePaths = 32;
    enum : uint8_t { kNoList = 0, kStreamingList = 1, kNonPlayingStreamingLoopingList = 2 };

    CQelStreamingSoundSourceInternal(CQelSoundInternal* engine, int dedicated);
    ~CQelStreamingSoundSourceInternal();
    CQelStreamingSoundSourceInternal(const CQelStreamingSoundSourceInternal&) = delete;
    CQelStreamingSoundSourceInternal& operator=(const CQelStreamingSoundSourceInternal&) = delete;

    int Initialized() const;
    // Result: the length in ms, or 0 when the stream could not start.
    uint32_t Play(const CResRef& name, uint16_t type, int voice, int music);
    void Stop(int close);
    void FadeAndStop(uint32_t ms);
    void Pause();
    void Resume();
    int IsPlaying();
    int IsDone();
    void SetLooping(int flag);
    void SetVolume(uint8_t volume, int fromEngine, float scale);
    void SetPriorityGroup(uint8_t group);
    void SetReverbEnabled(int flag);
    int GetWithinRangeOfListener();
    void Update3DStream();
    void DoObstructionWork() {}

    // Sets m_sFileName and the alternatives for name as a music stream, a
    // voice stream or (neither flag) a sound stream, resolved through the
    // aliases with the extension of type.
    void BuildFileNames(const CResRef& name, uint16_t type, int voice, int music);
    // Opens the file and a stream handle on it; nothing without a handle to
    // spare. The handle stays open until Stop(1), a new file or destruction.
    void InitializeSource();
    // Closes the handle (back to the pools) and the file.
    void CloseHandle();

    HSTREAM m_hStream;
    int m_bDedicated;
    int m_bLooping;
    uint8_t m_nPriorityGroup;
    CResRef m_cResRef;
    CQelLinkedListNode* m_pListPos;
    uint8_t m_nListState;
    CQelSoundInternal* m_pEngine;
    CQelString m_sFileName;
    CQelString m_aAlternativePaths[kAlternativePaths];
    uint32_t m_nFadeLength;
    uint32_t m_nFadeStart;
    FILE* m_pFile;
    long m_nFileId;  // the open file's id in the open-file registry, 0 when none
    uint32_t m_nPausedPosition;
    uint16_t m_nResType;
    uint8_t m_nVolume;
    float m_fMaxVolumeDistance;
    float m_fMinVolumeDistance;
    uint8_t m_nGroupVolume;
    float m_fLevel;
    int m_b3D;
    Vector m_vPosition;
    int m_bReverbEnabled;
    int m_bReverbDirty;
    Vector m_vOcclusionListener;
    uint32_t m_nOcclusionTime;
    float m_fOcclusionFactor;
    int m_bMovieMusic;
    // Set while paused by Pause, so a paused stream keeps its place.
    int m_bPaused;

private:
    FILE* OpenMp3File(uint32_t* length, uint32_t* start);
    FILE* OpenWaveFile(uint32_t* length, uint32_t* start);
    void CloseFile();
};
