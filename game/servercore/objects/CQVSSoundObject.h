#pragma once
#include <cstdint>
#include <vector>

#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CResRef.h"

class CQVSArea;
class CResGFF;
struct CResStruct;

// A placed sound emitter of an area (object type 16). The server keeps and
// saves its settings, describes it to the clients and passes script changes
// on; the client twin plays the sounds. No AI, no events. Game thread only.
class CQVSSoundObject : public CQVSObject {
public:
    static const uint16_t RESOURCE_TYPE_UTS = 2035;

    explicit CQVSSoundObject(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSSoundObject() override;

    CQVSSoundObject* AsQVSSoundObject() override { return this; }
    void AIUpdate() override {}
    // Frees the event's data; nothing else.
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;

    // 1 when the last field read was present (the last "Sound" of the list,
    // else "ZPosition"); the area keeps the object only then.
    int Load(CResGFF* gff, CResStruct* s);
    // 0 for a missing template, else the result of Load.
    int LoadFromTemplate(const CResRef& name);
    int Save(CResGFF* gff, CResStruct* s);

    // Registers the tag with the module; RemoveFromArea and the destructor
    // take that entry out again.
    void AddToArea(CQVSArea* area, int flag);
    void RemoveFromArea();

    // Appends the description the clients build their twin from to the
    // body of the area message being written.
    void PackIntoMessage(std::vector<uint8_t>& body);

    void Play();
    void Stop();
    void FadeAndStop(uint32_t ms);
    // Kept within 0 to 127.
    void ChangeVolume(int32_t volume);
    void ChangePitchVariation(float value);
    void ChangeFixedVariance(float value);
    void ChangePosition(const Vector& position);

    int32_t m_bActive;
    int32_t m_bPositional;
    int32_t m_bLooping;
    uint8_t m_nVolume;
    uint8_t m_nVolumeVrtn;
    uint8_t m_nTimes;
    float m_fPitchVariation;
    uint32_t m_nHours;
    float m_fFixedVariance;
    uint32_t m_nGeneratedType;
    int32_t m_bRandomPosition;
    float m_fRandomRangeX;
    float m_fRandomRangeY;
    CQelArrayList<CResRef> m_aSounds;
    uint32_t m_nInterval;
    uint32_t m_nIntervalVrtn;
    float m_fMinDistance;
    float m_fMaxDistance;
    int32_t m_bContinuous;
    int32_t m_bRandom;

private:
    void TellPlayers(void (*send)(uint64_t, uint64_t));
    // The tag the module's table holds for this object; empty when none.
    CQelString m_sRegisteredTag;
    int32_t m_bTagRegistered;
};
