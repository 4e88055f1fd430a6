#pragma once
// A placed sound object of the client area: a list of sounds played at a
// point (or everywhere) either as one endless loop or as a sequence of
// single sounds with pauses between them, with random variation of the
// pauses, the volume and the pitch, only at chosen hours or by day or by
// night, and optionally in a shuffled order. The area message describes it;
// play, stop and move orders come from client messages, volume, pitch and
// fade changes from its server twin. Owned by the client object table; the
// area lists its id. Game thread only.
#include <vector>

#include "CQVCObject.h"

class CQVCMessage;
class CQelSoundSource;
class CQelStreamingSoundSource;

class CQVCSoundObject : public CQVCObject {
public:
    // Priority groups of the sources.
    static constexpr uint8_t kGroupStream3D = 5;
    static constexpr uint8_t kGroupStream = 4;
    static constexpr uint8_t kGroupSound3D = 22;
    static constexpr uint8_t kGroupSound = 21;

    CQVCSoundObject();
    ~CQVCSoundObject() override;

    CQVCSoundObject* AsQVCSoundObject() override { return this; }
    void AIUpdate() override;
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
    void SetPosition(const Vector& position) override;

    // Reads the sound object block; 0 when the message ran past its end
    // (the sound list is bounded by the bytes left).
    int LoadFromMessage(CQVCMessage* message);
    // Enters the object into the client table and updater and the area's
    // list; 0 when the table refuses it (the object is then not kept).
    int AddToArea(CQVCArea* area);

    void SetIsActive(int active);
    void Play();
    void Stop();
    // As Stop, but a streamed object fades out over the time.
    void FadeAndStop(uint32_t ms);
    void ChangeVolume(uint8_t volume);
    void ChangePitchVariation(float value);
    void ChangeFixedVariance(float value);
    // Moves the object; the height it was loaded at is added.
    void ChangePosition(const Vector& position);
    void SetPositional(int flag);
    void SetLooping(int flag);
    void SetDistance(float minimum, float maximum);
    int GetLooping();

    // Follows the client module's hour or time of day.
    void UpdateTimeOfDay();
    // The next pause: the interval varied by up to the interval variation
    // either way, never below 0.
    void UpdateIntervalVariation();
    // The source's volume varied by up to the volume variation either way,
    // within 0 to 127; the stored volume stays.
    void UpdateVolumeVariation();
    // The next sound to play; "0" past the end of a list that does not
    // start again, and for an empty list.
    CResRef GetNextSound();
    void ShuffleList();
    // Milliseconds of client world time since the last time.
    uint32_t GetTimeDiff();

    // The end marker GetNextSound answers.
    static const CResRef& EndMarker();

    CQelSoundSource* m_pSound = nullptr;
    CQelStreamingSoundSource* m_pStream = nullptr;
    int32_t m_bActive = 1;
    int32_t m_nVolume = 127;
    int32_t m_nVolumeVariation = 0;
    // 0 by hours, 1 by day, 2 by night, else always.
    int32_t m_nTimes = 3;
    int32_t m_bInTime = 1;
    float m_fHeight = 0.0f;
    float m_fPitchVariation = 0.0f;
    uint32_t m_nHours = 0;
    float m_fFixedVariance = 1.0f;
    int32_t m_bStartLoop = 0;
    uint8_t m_nGeneratedType = 0;
    int32_t m_bRandomPosition = 0;
    float m_fRandomRangeX = 0.0f;
    float m_fRandomRangeY = 0.0f;
    std::vector<CResRef> m_aSounds;
    int32_t m_nCurrentIndex = 0;
    uint32_t m_nInterval = 0;
    uint32_t m_nIntervalVariation = 0;
    uint32_t m_nIntervalLeft = 0;
    uint32_t m_nSoundLeft = 0;
    int32_t m_bContinuous = 0;
    int32_t m_bRandom = 0;
    int32_t m_bFirstSound = 0;
    uint32_t m_nLastDay = 0;
    uint32_t m_nLastTime = 0;
    int32_t m_bStreamed = 0;

private:
    int SourcePlaying();
    void StopSource();
    // Binds and plays the name on the source; the length in ms, 0 when it
    // did not start.
    uint32_t PlaySound(const CResRef& name, int vary);
    void Deactivate();
    void TakeTimeNow();
};
