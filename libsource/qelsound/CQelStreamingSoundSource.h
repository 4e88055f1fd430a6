#pragma once
#include <cstdint>

#include "CResRef.h"
#include "Vector.h"

class CQelStreamingSoundSourceInternal;

// A long sound the game streams from a file through g_pQelSound's engine.
// A dedicated stream draws on the handles kept back for such streams.
// Built while sound is off it has no implementation, and every call does
// nothing and returns 0 or an empty name. Game thread only.
class CQelStreamingSoundSource {
public:
    explicit CQelStreamingSoundSource(int dedicated);
    ~CQelStreamingSoundSource();
    CQelStreamingSoundSource(const CQelStreamingSoundSource&) = delete;
    CQelStreamingSoundSource& operator=(const CQelStreamingSoundSource&) = delete;

    // type: 4 wave, 8 MP3. voice/music pick the folder. The length in ms,
    // or 0 when the stream could not start.
    uint32_t Play(const CResRef& name, uint16_t type, int voice, int music, int unused);
    void Stop(int close);
    void FadeAndStop(uint32_t ms);
    void Pause();
    void Resume();
    int IsPlaying();
    int IsDone();
    int GetPlayFailed() { return 0; }
    int GetHasStartedStreaming() { return 1; }
    CResRef GetFilePlaying();
    void SetLooping(int flag);
    int GetLooping();
    // 128 and above play as 127.
    void SetVolume(uint8_t volume);
    void SetPriorityGroup(uint8_t group);
    void Set3D(int flag);
    void SetDistance(float maxVolumeDistance, float minVolumeDistance);
    void SetPosition(const Vector& position);
    void SetReverbEnabled(int flag);
    // A movie's music plays on through the pause that movies make.
    void SetStreamingMusicForMovie(int flag);

    CQelStreamingSoundSourceInternal* m_pInternal;
};
