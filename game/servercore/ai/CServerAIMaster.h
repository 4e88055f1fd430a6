#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelLinkedList.h"
#include "CQelString.h"
#include "CQelTimers.h"
#include "CServerAIEventNode.h"
#include "CServerAIList.h"

class CGameEffect;
class CGameObject;
class CQVCObject;
class CQVItemProperty;
class CQVSCreature;
class CQVSEffectListHandler;
class CQVSItem;
class CQVSItemPropertyHandler;
class CQVSObject;
class CResGFF;
class CServerQelAppInternal;
class CWorldTimer;
class Vector;
struct CResStruct;

// The server's per-frame scheduler: five AI levels of objects served round
// robin within a time budget, the timed event queue delivered in world-time
// order, the push of changed animation, position and orientation into the
// client twins, and the module's update. Also owns the effect-list and
// item-property handlers. One per server; game thread only.
class CServerAIMaster {
public:
    enum EventKind : uint32_t {
        EVENT_TIMED_EVENT = 1,
        EVENT_ENTERED_TRIGGER = 2,
        EVENT_LEFT_TRIGGER = 3,
        EVENT_REMOVE_FROM_AREA = 4,
        EVENT_APPLY_EFFECT = 5,
        EVENT_CLOSE_OBJECT = 6,
        EVENT_OPEN_OBJECT = 7,
        EVENT_SPELL_IMPACT = 8,
        EVENT_PLAY_ANIMATION = 9,
        EVENT_SIGNAL_EVENT = 10,
        EVENT_DESTROY_OBJECT = 11,
        EVENT_UNLOCK_OBJECT = 12,
        EVENT_LOCK_OBJECT = 13,
        EVENT_REMOVE_EFFECT = 14,
        EVENT_ON_MELEE_ATTACKED = 15,
        EVENT_DECREMENT_STACKSIZE = 16,
        EVENT_SPAWN_BODY_BAG = 17,
        EVENT_FORCED_ACTION = 18,
        EVENT_ITEM_ON_HIT_SPELL_IMPACT = 19,
        EVENT_BROADCAST_AOO = 20,
        EVENT_BROADCAST_SAFE_PROJECTILE = 21,
        EVENT_FEEDBACK_MESSAGE = 22,
        EVENT_ABILITY_EFFECT_APPLIED = 23,
        EVENT_SUMMON_CREATURE = 24,
        EVENT_ACQUIRE_ITEM = 25,
        EVENT_AREA_TRANSITION = 26,
        EVENT_CONTROLLER_RUMBLE = 27
    };

    static const int AI_LEVEL_COUNT = 5;
    // Microseconds of high-resolution time the AI pass may use per frame.
    static const uint64_t AI_PASS_BUDGET = 10000;
    // The pass's wall-clock limits (the levels' allowances, each object's
    // slice of actions and a path's planning slice), on by default. A
    // recorded session and its replay must update the same objects and run
    // the same actions in each frame however busy the machine is, so the
    // client turns them off while it captures or plays back events: every
    // object then takes its update each frame, and each of its queued
    // actions runs at most once per update.
    static void SetTimeBudgets(int on) { s_bTimeBudgets = on != 0 ? 1 : 0; }
    static int TimeBudgets() { return s_bTimeBudgets; }
    // An update this long (µs) is reported as overflow 163.
    static const uint32_t UPDATE_OVERFLOW_LIMIT = 75000;
    static const int OVERFLOW_AI_UPDATE = 163;

    // How the pass reaches the parts of the server around it: the server
    // application's object-id table, world timer and module, the area's and
    // the module's event handlers, and the client twins' sync handlers. The
    // server application installs them with SetServerCalls when it creates the
    // AI master. A call left null acts as absent: no object is found, no pass
    // runs without a world timer, events for an area or the module are dropped
    // with their data freed, the module is not updated, and dirty bits stay set.
    struct ServerCalls {
        CGameObject* (*GetGameObject)(CServerQelAppInternal* app, uint64_t id);
        CWorldTimer* (*GetWorldTimer)(CServerQelAppInternal* app);
        // Both own eventData from the call on.
        void (*AreaEventHandler)(CGameObject* area, uint32_t kind, uint64_t callerId, void* eventData,
                                 uint32_t day, uint32_t time);
        void (*ModuleEventHandler)(CGameObject* module, uint32_t kind, uint64_t callerId, void* eventData,
                                   uint32_t day, uint32_t time);
        // When the application has a module: the module's DoUpdate.
        void (*ModuleDoUpdate)(CServerQelAppInternal* app);
        void (*ClientServerSyncHandler_Animation)(CQVCObject* twin, int32_t animation, float speed);
        void (*ClientServerSyncHandler_Position)(CQVCObject* twin, const Vector& position, int32_t animation,
                                                 float walkSpeedFactor);
        void (*ClientServerSyncHandler_Orientation)(CQVCObject* twin, const Vector& orientation);
    };

    CServerAIMaster();
    ~CServerAIMaster();
    CServerAIMaster(const CServerAIMaster&) = delete;
    CServerAIMaster& operator=(const CServerAIMaster&) = delete;

    void SetQelAppInternal(CServerQelAppInternal* app) { m_pServerQelAppInternal = app; }
    void SetServerCalls(const ServerCalls& calls) { m_cServerCalls = calls; }
    const ServerCalls& GetServerCalls() const { return m_cServerCalls; }

    // 0 for a null object or a level outside 0 to 4; else moves the object to
    // the end of that level's list (unless it is there already) and returns 1.
    int AddObject(CQVSObject* object, int level);
    // 0 when the object is in no list; else takes it out and returns 1.
    int RemoveObject(CQVSObject* object);
    // 1 at once for the object's own level (its list position stays).
    int SetAILevel(CQVSObject* object, int level);

    // The AI pass of one running frame.
    void UpdateState();

    int OnEffectApplied(CQVSObject* object, CGameEffect* effect, int flag);
    int OnEffectRemoved(CQVSObject* object, CGameEffect* effect);
    int OnItemPropertyApplied(CQVSItem* item, CQVItemProperty* property, CQVSCreature* creature,
                              uint32_t slot, int flag);
    int OnItemPropertyRemoved(CQVSItem* item, CQVItemProperty* property, CQVSCreature* creature,
                              uint32_t slot);
    void AdjustTargetAndWitnessReputations(uint64_t target, uint64_t witness, int amount);
    // Rows 0 to 3 of the rules' "RepAdjust" table; nothing without the table.
    void LoadReputationAdjustments();

    // Queues the event at now + delta; 1. 0 (the data freed, nothing queued)
    // when the current time of day or the millisecond delta is not below the
    // day length.
    int AddEventDeltaTime(uint32_t dayDelta, uint32_t msDelta, uint64_t callerId, uint64_t objectId,
                          uint32_t kind, void* data);
    // Queues the event before the first one that is later; equal times keep
    // their order of insertion, and an invalid time of day goes last. 1.
    int AddEventAbsoluteTime(uint32_t day, uint32_t time, uint64_t callerId, uint64_t objectId, uint32_t kind,
                             void* data);
    // 1 when the first event is due at (day, time); an invalid time is due.
    int EventPending(uint32_t day, uint32_t time);
    // Takes the first event off the queue; its data now belongs to the caller.
    // 0 for an empty queue.
    int GetPendingEvent(uint32_t* day, uint32_t* time, uint64_t* callerId, uint64_t* objectId, uint32_t* kind,
                        void** data);
    // Frees event data by kind; numbers and kinds without data free nothing.
    static void DeleteEventData(uint32_t kind, void* data);
    void ClearEventQueue();
    // Adds the list "EventQueue" (also when empty). 1.
    int SaveEventQueue(CResGFF* gff, CResStruct* s);
    // Appends every element of "EventQueue" in its saved order. 1, also without the list.
    int LoadEventQueue(CResGFF* gff, CResStruct* s);

    // Any object of the server's object-id table; null when absent.
    CGameObject* GetGameObject(uint64_t id);
    // A live server object other than the module or an area; else null.
    CQVSObject* GetServerObject(uint64_t id);
    void ClearUpdateDiagnostics();
    // An object destroyed by its own event leaves the id table and the AI
    // lists at once and is deleted when the current pass ends (or with the
    // master).
    void DeleteObjectAtEndOfPass(CQVSObject* object);
    void DeletePendingObjects();
    // Adds "name," to the list of scripts run during the current object's
    // update (the diagnostic text).
    void AppendToScriptsRun(const CQelString& name);

    CServerQelAppInternal* m_pServerQelAppInternal;
    CServerAIList m_lAIObjects[AI_LEVEL_COUNT];
    // Owned nodes, earliest first.
    CQelLinkedList<CServerAIEventNode> m_lEventQueue;
    CQVSEffectListHandler* m_pEffectListHandler;
    CQVSItemPropertyHandler* m_pItemPropertyHandler;
    // Filled by the routines that run inside an object's update; read only by
    // the overflow report.
    CQelString m_sUpdateDiagnosticText;
    int32_t m_anUpdateDiagnosticFlags[5];
    int32_t m_nUpdateDiagnosticActionType;
    // Owned rows of 11 values; null until loaded.
    CQelArrayList<int32_t>* m_pReputationAdjustments[4];
    // Owned: objects waiting for the end of the pass to be deleted.
    CQelArrayList<CQVSObject*> m_lPendingDeletes;

private:
    uint64_t UpdateLevel(int level, uint32_t day, uint32_t time, uint64_t allowance);
    void QuickWalk(CServerAIList& list);
    void DeliverDueEvents(uint32_t day, uint32_t time);
    void DeliverEvent(CServerAIEventNode& event);
    void PushToClientObjects();
    void PushToClientObject(CQVSObject* object);
    const CWorldTimer* QueueTimer();
    void NoteAppended(CServerAIEventNode* node, const CWorldTimer* timer);
    void InsertInOrder(CServerAIEventNode* node);

    ServerCalls m_cServerCalls;
    CQelTimers m_cTimers;
    // True while every queued time is valid and none is later than the one
    // after it, for the day length noted; an insertion can then search from
    // the tail, which finds the place the search from the head would.
    bool m_bQueueInOrder;
    uint32_t m_nQueueOrderDayLength;
    // See SetTimeBudgets.
    static inline int s_bTimeBudgets = 1;
};
