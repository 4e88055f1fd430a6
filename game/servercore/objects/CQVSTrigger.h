#pragma once
#include <cstdint>

#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class CResGFF;
class CScriptEvent;
struct CResList;
struct CResStruct;

// A trigger (object type 7): an invisible polygon on the ground that reacts
// when creatures enter, leave or click it. A generic trigger runs its
// scripts; an area transition moves the party to another module; a trap (a
// mine) is a small circle around its position that fires on hostile
// creatures and removes itself once fired or disarmed. Owns its polygon.
// Game thread only.
class CQVSTrigger : public CQVSObject {
public:
    enum ScriptSlot {
        SCRIPT_HEARTBEAT,
        SCRIPT_ON_ENTER,
        SCRIPT_ON_EXIT,
        SCRIPT_USER_DEFINED,
        SCRIPT_TRAP_TRIGGERED,
        SCRIPT_ON_DISARM,
        SCRIPT_ON_CLICK,
        NUM_SCRIPTS
    };
    static constexpr int32_t ANIMATION_TRAP_HIDDEN = 10143;
    static constexpr int32_t ANIMATION_TRAP_SHOWN = 10144;
    static constexpr uint16_t FEAT_MINE_IMMUNITY = 238;
    static constexpr uint16_t FEAT_PARTY_MINE_IMMUNITY = 239;
    static constexpr int FEEDBACK_MINE_TRIGGERED = 82;

    // What a trigger reaches outside the object base: the options, the
    // script machine, script-event parameters, the area's pending
    // transition, the party, reputation, the in-game GUI, the server
    // application, items and the module's tag table. The owners install
    // them; a null call acts as absent (difficulty 1, no script runs,
    // parameters read 0, events carry their type only, no transition
    // pending, party healthy, nobody leads, reputation 50, no immunity, no
    // key, nothing shown, no move, no waypoint, segments never meet).
    struct Calls {
        int (*GetDifficulty)();
        void (*RunScript)(const CQelString& name, uint64_t callerId);
        // Takes the deferred script situation over.
        void (*RunScriptSituation)(void* situation, uint64_t callerId);
        int32_t (*GetEventInteger)(CScriptEvent* event, int index);
        uint64_t (*GetEventObject)(CScriptEvent* event, int index);
        CScriptEvent* (*MakeScriptEvent)(uint16_t type, uint64_t object0, const int32_t* ints, int count);
        uint32_t (*GetNextTransitionPendingID)(CQVSArea* area);
        int (*GetTransitionPending)(CQVSArea* area, uint32_t* id);
        void (*SetTransitionPending)(CQVSArea* area, int pending, uint32_t id);
        int (*IsPartyHealthy)();
        int (*IsPartyLeader)(uint64_t id);
        uint64_t (*GetPartyLeader)();
        int (*IsPlayerCharacter)(CQVSObject* creature);
        // 1 when a player controls the creature.
        int (*IsPlayerCreature)(uint64_t id);
        // The reputation (0-100) of the object toward the other.
        int (*GetReputation)(CQVSObject* object, uint64_t towardId);
        // The creature's effect immunity of that kind.
        int (*GetEffectImmunity)(CQVSObject* creature, int immunityType);
        // 1 when the creature carries an item tagged so (item list first,
        // then its equipment); removeAndDelete also takes it away and deletes it.
        int (*TakeKey)(CQVSObject* creature, const CQelString& tag, int removeAndDelete);
        void (*StartGlobalFade)(int kind, float time1, float time2, const Vector& colour);
        void (*StopGlobalFade)();
        void (*SetPauseState)(uint8_t bits, int on);
        void (*MoveToModule)(const CQelString& module, const CQelString& waypoint);
        void (*SetAreaTransitionBMP)(CQVSObject* creature, int mode, const CQelString& name);
        void (*AddObjectToLookupTable)(const CQelString& tag, uint64_t id);
        void (*RemoveObjectFromLookupTable)(const CQelString& tag, uint64_t id);
        // The area of the module's waypoint with that tag; the invalid id when none.
        uint64_t (*GetWaypointArea)(const CQelString& tag);
        // The area's object list and its list of triggers and other
        // sub-areas; the area's walkable height under a point (0.0: none).
        int (*AreaAddObject)(CQVSArea* area, uint64_t id, int fireEnterEvent);
        int (*AreaRemoveObject)(CQVSArea* area, uint64_t id);
        void (*AreaAddSubArea)(CQVSArea* area, uint64_t id);
        void (*AreaRemoveSubArea)(CQVSArea* area, uint64_t id);
        float (*AreaComputeHeight)(CQVSArea* area, const Vector& p);
        // The area's two-dimensional test of segment a-b against c-d.
        int (*IntersectLineSegments)(CQVSArea* area, const Vector& a, const Vector& b, const Vector& c,
                                     const Vector& d);
    };
    static void SetCalls(const Calls& calls) { s_cCalls = calls; }
    static const Calls& GetCalls() { return s_cCalls; }

    // Radius of every mine (row 17 "PrimaryRange" of the ranges table).
    static float m_fTrapRadiusRange;
    static float ReadTrapRadius();

    explicit CQVSTrigger(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSTrigger() override;

    CQVSTrigger* AsQVSTrigger() override { return this; }
    void AIUpdate() override;
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    CQelLocString GetFirstName() override { return m_sLocalizedName; }
    // The client twin when it is a trigger; null without one.
    CQVCTrigger* GetClientTrigger();

    void AddToArea(CQVSArea* area, float x, float y, float z, int flag);
    void RemoveFromArea();
    void ComputeBoundingBox(float& minX, float& minY, float& maxX, float& maxY);

    int InTrigger(const Vector& point);
    int GetClosestPointWithinTrigger(const Vector& point, Vector& out);
    int CalculateNearestPoint(const Vector& point, Vector& out);
    int LineSegmentIntersectTrigger(const Vector& a, const Vector& b);
    void CreateNewGeometry(float halfSize, const Vector& position, CQVSArea* area);

    uint64_t GetTargetArea();
    int GetDetectDC();
    int GetDisarmDC();
    void SetCreator(uint64_t id);
    int OnEnterMine(int force);
    int GetCanFireMineOnObject(uint64_t id, int force);

    int LoadFromTemplate(const CResRef& name);
    int LoadTrigger(CResGFF* gff, CResStruct* s);
    int LoadTriggerGeometry(CResGFF* gff, CResList* list);
    int SaveTrigger(CResGFF* gff, CResStruct* s);

    void RunTriggerScript(int slot);
    // Replaces the polygon (points in world coordinates).
    void SetPolygon(const Vector* points, int count);

    CQelLocString m_sLocalizedName;
    CQelString m_sLinkedTo;
    CQelString m_sLinkedToModule;
    uint8_t m_nLinkedToFlags;
    CQelString m_sScripts[NUM_SCRIPTS];
    CQelString m_sKeyName;
    int32_t m_nNumPoints;
    Vector* m_pvVertices;  // owned
    int32_t m_nOutlineVertices;
    int32_t* m_pnOutlineVertices;  // owned
    uint64_t m_oidLastEntered;
    uint64_t m_oidLastLeft;
    uint64_t m_oidLastDisarmed;
    CQelArrayList<uint64_t> m_lTrapDetectedBy;
    int32_t m_bAreaTransition;
    int32_t m_nFactionId;
    int32_t m_bTrap;
    int32_t m_bTrapDisarmable;
    int32_t m_bTrapDetectable;
    int32_t m_bTrapFlagged;
    int32_t m_bAutoRemoveKey;
    int32_t m_bTrapOneShot;
    uint8_t m_nTrapType;
    int32_t m_nDetectDCMod;
    int32_t m_nDisarmDCMod;
    int32_t m_nOwnerDemolitionsSkill;
    float m_fHighlightHeight;
    uint64_t m_oidCreator;
    float m_fMinX;
    float m_fMaxX;
    float m_fMinY;
    float m_fMaxY;
    uint8_t m_nCursor;
    uint32_t m_nLastHeartbeatTime;
    uint32_t m_nLastHeartbeatDay;
    uint16_t m_nLoadScreenID;
    CQelLocString m_sTransitionDestination;
    int32_t m_bSetByPlayerParty;
    int32_t m_nUserDefinedEvent;
    // The door or placeable that keeps this trigger as the marker of the
    // mine set on it; it lets go of the trigger when the trigger goes.
    uint64_t m_oidTrapHolder = INVALID_OBJECT_ID;
    // Where a script's walk over the objects inside this one goes on: one
    // past the index of the last one handed out. Shared, not saved.
    uint16_t m_nInObjectCursor = 0;

private:
    void HandleScriptEvent(CScriptEvent* event);
    void EnterTransition(CQVSObject* creature, CScriptEvent* event);
    void UpdateTrapAnimation();
    void ReadTrapTable();
    void PostSelf(uint32_t delayMs, uint32_t kind, void* data);
    void FreePolygon();

    static Calls s_cCalls;
};
