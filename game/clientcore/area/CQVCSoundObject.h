#pragma once
// A placed sound object of the client area as the area message describes
// it. The fields are kept as read; playing them comes with the world sound
// code. Owned by the client object table; the area lists its id.
#include <vector>

#include "CQVCObject.h"

class CQVCMessage;

class CQVCSoundObject : public CQVCObject {
public:
    CQVCSoundObject();

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}

    // Reads the sound object block; 0 when the message ran past its end
    // (the sound list is bounded by the bytes left).
    int LoadFromMessage(CQVCMessage* message);
    // Enters the object into the client table and updater and the area's
    // list; 0 when the table refuses it (the object is then not kept).
    int AddToArea(CQVCArea* area);
    void Play() { m_bPlaying = 1; }
    void Stop() { m_bPlaying = 0; }
    void ChangePosition(const Vector& position) { m_vPosition = position; }
    // The object follows the module's hour (its "hours" bits).
    void UpdateTimeOfDay(uint8_t hour);

    int32_t m_bActive = 0;
    int32_t m_bPositional = 0;
    int32_t m_bLooping = 0;
    uint8_t m_nVolume = 0;
    uint8_t m_nVolumeVariation = 0;
    uint8_t m_nTimes = 0;
    float m_fPitchVariation = 0.0f;
    float m_fFixedVariance = 0.0f;
    uint32_t m_nHours = 0;
    uint8_t m_nGeneratedType = 0;
    uint32_t m_nInterval = 0;
    uint32_t m_nIntervalVariation = 0;
    float m_fMinDistance = 0.0f;
    float m_fMaxDistance = 0.0f;
    int32_t m_bContinuous = 0;
    int32_t m_bRandom = 0;
    int32_t m_bRandomPosition = 0;
    float m_fRandomRangeX = 0.0f;
    float m_fRandomRangeY = 0.0f;
    std::vector<CResRef> m_aSounds;
    int32_t m_bPlaying = 0;
    // 1 while the hour lies in the object's hours.
    int32_t m_bInHours = 1;
};
