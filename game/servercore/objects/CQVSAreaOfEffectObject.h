#pragma once
#include <cstdint>

#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelString.h"
#include "Vector.h"

class CQVSArea;
class CResGFF;
class CScriptEvent;
struct CResStruct;

// A zone left by a power (object type 11): a circle or a rectangle on the
// ground that runs a script when a creature enters or leaves it and on a
// six-second heartbeat, may follow the creature it is attached to, and is
// removed when its duration ends. Owns its corners. Game thread only.
class CQVSAreaOfEffectObject : public CQVSObject {
public:
    enum Shape : uint8_t { SHAPE_CIRCLE = 0, SHAPE_RECTANGLE = 1 };
    enum ScriptSlot { SCRIPT_HEARTBEAT, SCRIPT_USER_DEFINED, SCRIPT_ON_ENTER, SCRIPT_ON_EXIT, NUM_SCRIPTS };
    static const uint8_t DURATION_TYPE_TEMPORARY = 1;

    // What a zone reaches outside the object base. The owners install them;
    // a null call acts as absent: no script runs, events carry their type
    // only and name no object, no tag table, and a creator leaves the save
    // DC as it is.
    struct Calls {
        void (*RunScript)(const CQelString& name, uint64_t callerId);
        void (*RunScriptSituation)(void* situation, uint64_t callerId);
        uint64_t (*GetEventObject)(CScriptEvent* event, int index);
        CScriptEvent* (*MakeScriptEvent)(uint16_t type, uint64_t object0);
        void (*AddObjectToLookupTable)(const CQelString& tag, uint64_t id);
        void (*RemoveObjectFromLookupTable)(const CQelString& tag, uint64_t id);
        int32_t (*CalculateSpellSaveDC)(CQVSObject* creature, uint32_t powerId);
    };
    static void SetCalls(const Calls& calls) { s_cCalls = calls; }
    static const Calls& GetCalls() { return s_cCalls; }

    explicit CQVSAreaOfEffectObject(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSAreaOfEffectObject() override;

    CQVSAreaOfEffectObject* AsQVSAreaOfEffectObject() override { return this; }
    void AIUpdate() override;
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    uint32_t GetEffectSpellId() override { return m_nSpellId; }
    void SetEffectSpellId(uint32_t id) override { m_nSpellId = id; }

    void LoadAreaEffect(int32_t row);
    void SetShape(uint8_t shape, float a, float b);
    void SetCreator(uint64_t creatorId);
    void SetTargetObjID(uint64_t id);
    void SetDuration(uint8_t durationType, float seconds);

    void AddToArea(CQVSArea* area, float x, float y, float z, int flag);
    void RemoveFromArea();
    void JumpToPoint(CQVSArea* area, const Vector& point);

    void UpdateSubAreas(const Vector* newPosition);
    void RemoveFromSubAreas(int immediate);
    int InAreaOfEffect(const Vector& point);
    int LineSegmentIntersectAreaOfEffect(const Vector& a, const Vector& b);
    Vector GetPosition();

    int LoadEffect(CResGFF* gff, CResStruct* s);
    int SaveEffect(CResGFF* gff, CResStruct* s);

    int32_t m_nAreaEffectId;
    uint8_t m_nShape;
    uint32_t m_nSpellId;  // 0xFFFFFFFF: none
    float m_fRadius;
    float m_fWidth;
    float m_fLength;
    Vector* m_pCorners;  // owned, four for a rectangle
    uint64_t m_oidCreator;
    uint64_t m_oidTarget;
    uint64_t m_oidLastEntered;
    uint64_t m_oidLastLeft;
    int32_t m_nSpellSaveDC;
    int32_t m_nSpellLevel;
    CQelString m_sScripts[NUM_SCRIPTS];
    uint32_t m_nLastHeartbeatDay;
    uint32_t m_nLastHeartbeatTime;
    uint32_t m_nDuration;  // ms left
    uint8_t m_nDurationType;
    uint32_t m_nLastUpdateDay;
    uint32_t m_nLastUpdateTime;
    uint32_t m_nElapsed;  // ms of the last update
    // Where a script's walk over the objects inside this one goes on: one
    // past the index of the last one handed out. Shared, not saved.
    uint16_t m_nInObjectCursor = 0;

private:
    void RunZoneScript(int slot);
    // Sends event type 12 or 13 naming the creature to this zone.
    void PostZoneEvent(uint16_t type, uint64_t creatureId);
    void PostDestroy();
    void PlaceCorners();
    // Whether the creature at p counts as inside after a move from c to n.
    int SweepInside(const Vector& c, const Vector* n, const Vector& p, int wasInside, int* swept);

    static Calls s_cCalls;
};
