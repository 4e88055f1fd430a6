#pragma once
#include <cstdint>

#include "CQVDoorSurfaceMesh.h"
#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class CQVSCombatAttackData;
class CResGFF;
class CQVSTrigger;
class CScriptEvent;
class CWalkHitInfo;
struct CResStruct;

// A door (object type 10): open state swinging to either side, a lock with
// difficulty-scaled DCs, an optional trap, fifteen scripts and an optional
// transition link to another module. Events reach it through the AI master's
// timed event queue. Game thread only.
class CQVSDoor : public CQVSObject {
public:
    enum DoorState : uint8_t {
        DOOR_STATE_CLOSED = 0,
        DOOR_STATE_OPEN1 = 1,
        DOOR_STATE_OPEN2 = 2,
        DOOR_STATE_DESTROYED = 3
    };
    enum ScriptSlot {
        SCRIPT_ON_OPEN,
        SCRIPT_ON_CLOSED,
        SCRIPT_ON_DAMAGED,
        SCRIPT_ON_DEATH,
        SCRIPT_ON_DISARM,
        SCRIPT_ON_HEARTBEAT,
        SCRIPT_ON_LOCK,
        SCRIPT_ON_MELEE_ATTACKED,
        SCRIPT_ON_SPELL_CAST_AT,
        SCRIPT_ON_TRAP_TRIGGERED,
        SCRIPT_ON_UNLOCK,
        SCRIPT_ON_USER_DEFINED,
        SCRIPT_ON_CLICK,
        SCRIPT_ON_DIALOG,
        SCRIPT_ON_FAIL_TO_OPEN,
        NUM_SCRIPTS
    };
    static constexpr int32_t ANIMATION_CLOSED = 10022;
    static constexpr int32_t ANIMATION_OPEN1 = 10050;
    static constexpr int32_t ANIMATION_OPEN2 = 10051;
    static constexpr int32_t ANIMATION_DESTROYED = 10072;
    static constexpr int32_t ANIMATION_BUSTED = 10153;

    // What a door reaches outside the object base: the options, the module's
    // tag table, the script machine, script-event parameters, the area's
    // pending transition, the party, the in-game GUI and the server
    // application. The owners install them; a null call acts as absent
    // (difficulty 1, no object found, no script runs, parameters read 0,
    // events carry their type only, no transition pending, party healthy,
    // nobody leads, nothing shown, no move).
    struct Calls {
        int (*GetDifficulty)();
        uint64_t (*GetObjectByTag)(const CQelString& tag, int ordinal);
        void (*RunScript)(const CQelString& name, uint64_t callerId);
        int32_t (*GetEventInteger)(CScriptEvent* event, int index);
        CQelString (*GetEventString)(CScriptEvent* event, int index);
        void (*SetEventString)(CScriptEvent* event, int index, const CQelString& text);
        // The server's last conversation text, with its action-conversation
        // flag set and its ignore-start-range flag as given.
        void (*SetServerConversation)(const CQelString& text, int ignoreStartRange);
        // A creature that casts a harmful power at the door: combat state
        // broadcast, excited state 2, combat invisibility lost.
        void (*OnHostileCast)(CQVSObject* creature);
        // 1 when an effect makes the creature immune to mines.
        int (*IsImmuneToMines)(CQVSObject* creature);
        // A line for the in-game message buffer.
        void (*AppendToMsgBuffer)(const CQelString& text);
        uint64_t (*GetEventObject)(CScriptEvent* event, int index);
        // A new event of the type with object 0 and the integers given.
        CScriptEvent* (*MakeScriptEvent)(uint16_t type, uint64_t object0, const int32_t* ints, int count);
        uint32_t (*GetNextTransitionPendingID)(CQVSArea* area);
        // 1 with the id written while the area has a transition pending.
        int (*GetTransitionPending)(CQVSArea* area, uint32_t* id);
        void (*SetTransitionPending)(CQVSArea* area, int pending, uint32_t id);
        int (*IsPartyHealthy)();
        int (*IsPartyLeader)(uint64_t id);
        int (*IsPlayerCharacter)(CQVSObject* creature);
        void (*StartGlobalFade)(int kind, float time1, float time2, const Vector& colour);
        void (*StopGlobalFade)();
        void (*SetPauseState)(uint8_t bits, int on);
        void (*MoveToModule)(const CQelString& module, const CQelString& waypoint);
        // 1 with the value written when the global number exists.
        int (*GetGlobalNumber)(const char* name, int32_t* out);
        // The area-transition picture of the player controlling the creature.
        void (*SetAreaTransitionBMP)(CQVSObject* creature, int mode, const CQelString& name);
        // Enters the object under its tag in the module's lookup table.
        void (*AddObjectToLookupTable)(const CQelString& tag, uint64_t id);
        void (*RemoveObjectFromLookupTable)(const CQelString& tag, uint64_t id);
        // The area's x-sorted object list.
        void (*AddObjectToArea)(CQVSArea* area, CQVSObject* object, int flag);
        void (*RemoveObjectFromArea)(CQVSArea* area, uint64_t id);
        // The shared area's static boxes: the box's index, and its removal.
        int (*AreaAddStaticBoundingBox)(CQVSArea* area, uint64_t id, const Vector& min, const Vector& max);
        void (*AreaRemoveStaticBoundingBox)(CQVSArea* area, uint64_t id);
        void (*AreaRemoveTrapObject)(CQVSArea* area, uint64_t id);
        // Moves the creatures inside the box out of the door's way.
        void (*BudgeCreatures)(CQVSArea* area, const Vector& position, const Vector& min, const Vector& max,
                               uint64_t doorId, int closing);
        int (*PositionWalkable)(CQVSArea* area, const Vector& point);
    };
    static void SetCalls(const Calls& calls) { s_cCalls = calls; }
    static const Calls& GetCalls() { return s_cCalls; }

    explicit CQVSDoor(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSDoor() override;

    CQVSDoor* AsQVSDoor() override { return this; }
    void AIUpdate() override;
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    CResRef GetDialogResref() override { return m_cConversation; }
    CQelLocString GetFirstName() override { return m_sLocName; }
    int GetDead() override;
    void DoDamage(int32_t amount) override;

    // 1 or 0; see the door list of an area's object list.
    int LoadDoorExternal(CResGFF* gff, CResStruct* s, int useTemplate);
    int LoadFromTemplate(const CResRef& resref);
    int LoadDoor(CResGFF* gff, CResStruct* s, int fromTemplate);
    int SaveDoor(CResGFF* gff, CResStruct* s);

    void OpenDoor(uint64_t openerId);
    void SetOpenState(uint8_t state, int fromPlay);
    // The animation of the client twin ended: the settled state follows.
    uint8_t MoveToNextOpenState();
    uint8_t GetOpenState() const { return m_nOpenState; }
    uint8_t GetTargetState() const { return m_nTargetState; }

    uint8_t GetOpenLockDC();
    // "BlockSight" of the door's row: "DoorTypes" by its appearance, or
    // "GenericDoors" by its generic type for appearance 0; 1 (blocks) when
    // the cell cannot be read.
    int GetBlockSight();
    uint8_t GetDisarmDC();
    uint8_t GetDetectDC();
    int GetIsLinked() const { return m_nLinkedToFlags == 1 || m_nLinkedToFlags == 2; }
    CQVSObject* GetLinkedObject();

    // Leaves any area first; a null area only leaves.
    void AddToArea(CQVSArea* area, float x, float y, float z, int flag);
    void RemoveFromArea();

    // World points from which a creature uses the door.
    Vector GetActionPoint(int32_t animation, int index);
    // The nearest walkable use point; (0, 0, 0) at squared distance 1000 when none.
    Vector GetNearestActionPoint(const Vector& position, int closedOnly, float* distanceSquared = nullptr);
    // The union of the three walkmeshes placed at position; 1 only when all three have one.
    int GetMeshBoundingBox(const Vector& position, const Quaternion& orientation, Vector& min, Vector& max);
    int InDoor(const Vector& point) const;
    // The settled state's walkmesh test; 0 without a walkmesh for that state.
    int NoNonWalkPolysInDoor(const Vector& from, const Vector& to, float lowestZ, float highestZ,
                             float radius, CWalkHitInfo* hit);

    using CQVSObject::SetOrientation;
    void SetOrientation(const Quaternion& q);

    // The script of a slot runs with the door as the caller.
    void RunDoorScript(int slot);
    // Posts to this door's own queue; the data is owned by the queue.
    void PostEvent(uint32_t delayMs, uint64_t callerId, uint64_t targetId, uint32_t kind, void* data);
    static CScriptEvent* MakeScriptEvent(uint16_t type, uint64_t object0, const int32_t* ints, int count);

    CQelString m_sScripts[NUM_SCRIPTS];
    uint8_t m_nAppearance;
    uint8_t m_nGenericType;
    CResRef m_cConversation;
    float m_fBearing;
    int32_t m_nFactionId;
    uint8_t m_nFortSave;
    uint8_t m_nReflexSave;
    uint8_t m_nWillSave;
    uint8_t m_nOpenLockDC;
    uint8_t m_nCloseLockDC;
    uint8_t m_nSecretDoorDC;
    uint8_t m_nHardness;
    int32_t m_bLocked;
    int32_t m_bLockable;
    uint8_t m_nOpenLockDiff;
    int8_t m_nOpenLockDiffMod;
    int32_t m_nOwnerDemolitionsSkill;
    uint8_t m_bUseTweakColor;
    uint32_t m_nTweakColor;
    uint8_t m_nOpenState;
    uint8_t m_nTargetState;
    CQelString m_sKeyName;
    int32_t m_bKeyRequired;
    CQelArrayList<uint64_t> m_lTrapDetectedBy;
    int32_t m_bTrapFlag;
    uint8_t m_nDisarmDC;
    uint8_t m_nTrapDetectDC;
    int32_t m_bAutoRemoveKey;
    uint8_t m_bTrapRevealed;
    uint8_t m_nTrapType;
    int32_t m_bTrapDisarmable;
    int32_t m_bTrapDetectable;
    int32_t m_bTrapOneShot;
    int32_t m_nVisibleModel;
    uint32_t m_nLastHeartbeatDay;
    uint32_t m_nLastHeartbeatTime;
    uint64_t m_oidLastLocker;
    uint64_t m_oidLastUnlocker;
    uint64_t m_oidLastOpener;
    uint64_t m_oidLastCloser;
    uint64_t m_oidLastUser;
    uint64_t m_oidLastDisarmer;
    uint8_t m_nLinkedToFlags;
    CQelString m_sLinkedTo;
    CQelString m_sLinkedToModule;
    uint64_t m_oidLinkedObject;
    CQelLocString m_sLocName;
    CQelLocString m_sDescription;
    uint16_t m_nLoadScreenID;
    Quaternion m_qOrientation;
    int32_t m_bStatic;
    int32_t m_bPreciseUse;
    CQelLocString m_sTransitionDestination;
    CQelString m_sModelName;
    uint64_t m_oidLastSpellCaster;
    int32_t m_nLastSpellCastAt;
    int32_t m_bLastSpellHarmful;
    int32_t m_nListenPatternNumber;
    int32_t m_nDialogInteger;
    int32_t m_nUserDefinedEventNumber;
    CQVSTrigger* m_pTrapTrigger;           // owned once set
    CQVDoorSurfaceMesh* m_pWalkMeshes[3];  // owned, by door state
    Vector m_vBoundingBoxMin;
    Vector m_vBoundingBoxMax;
    Vector m_vFootprint[4];
    int m_nFootprintCount;
    int m_bStaticBoundingBox;

private:
    void ReadModel();
    void BuildWalkMeshes();
    void FreeWalkMeshes();
    CQVDoorSurfaceMesh* PlacedMesh(int state);
    void ReadLocks(CResGFF* gff, CResStruct* s);
    void ReadPortrait(CResGFF* gff, CResStruct* s);
    void ReadTrap(CResGFF* gff, CResStruct* s);
    void PostProcess();
    void HandleScriptEvent(uint64_t callerId, CScriptEvent* event, uint32_t day, uint32_t time);
    void HandleClick(CScriptEvent* event);
    void HandleSpellCastAt(CScriptEvent* event);
    void HandleConversation(uint64_t callerId, CScriptEvent* event);
    void StartTransition(CQVSArea* area, CQVSObject* clicker);
    void FinishTransition(CQVSArea* area, CQVSObject* clicker);
    void HandleTrap(uint64_t callerId, CScriptEvent* event);
    void ClearTrap();
    void LeaveTrapList();
    void ReportCharge(int success, int roll, int rank, int bonus);
    void HandleFailToOpen(uint64_t callerId, CScriptEvent* event);
    void HandleMeleeAttack(uint64_t attackerId, const CQVSCombatAttackData* attack);
    void HandleDestroy();
    CQVSObject* FindObject(uint64_t id);

    static Calls s_cCalls;
};
