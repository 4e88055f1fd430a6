/*
 * Runs the server's AI pass and owns the queue of timed events. UpdateState goes through the
 * levels from highest to lowest under a shared time budget; each turn of a level quick-walks
 * creatures, delivers due events and updates one object. Client objects are then brought up to
 * date, the module is updated, and deferred deletes come last. Events are stored by due time, and
 * m_bQueueInOrder tells whether the quick insertion may be used. Event data belongs to the queue
 * until a handler receives it; where none does, DeleteEventData frees it by kind.
 */
#include "CServerAIMaster.h"

#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CQVCCMessageData.h"
#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCreature.h"
#include "CQVSEffectListHandler.h"
#include "CQVSForcedAction.h"
#include "CQVSItemPropertyHandler.h"
#include "CQVSObject.h"
#include "CQVSSpellScriptData.h"
#include "CResGFF.h"
#include "CScriptEvent.h"
#include "CServerAIBodyBagInfo.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineScript.h"
#include "CWorldTimer.h"

namespace {

const uint8_t kTypeModule = 3;
const uint8_t kTypeArea = 4;

const uint16_t kActionMoveToPoint = 1;
const uint16_t kActionPartyFollowLeader = 61;
const uint16_t kActionFollowOwner = 70;

const char* const kReputationColumns[11] = {"PERSONALREP", "FACTIONREP", "WITFRIA", "WITFRIB",
                                            "WITFRIC",     "WITNEUA",    "WITNEUB", "WITNEUC",
                                            "WITENEA",     "WITENEB",    "WITENEC"};

// Movement states 4 to 6 are enough alone; otherwise only the action at the front of the queue
// counts. The empty test comes first, since an empty queue has no head to read.
bool IsQuickWalking(CQVSCreature* creature) {
    if (creature->m_nMovementState >= 4 && creature->m_nMovementState <= 6) {
        return true;
    }
    if (creature->m_lQueuedActions.Count() == 0) {
        return false;
    }
    uint16_t action =
        creature->m_lQueuedActions.GetAtPos(creature->m_lQueuedActions.GetHeadPos())->m_nActionId;
    return action == kActionMoveToPoint || action == kActionPartyFollowLeader || action == kActionFollowOwner;
}

}  // namespace

CServerAIMaster::CServerAIMaster()
    : m_pServerQelAppInternal(nullptr),
      m_pEffectListHandler(new CQVSEffectListHandler),
      m_pItemPropertyHandler(new CQVSItemPropertyHandler),
      m_anUpdateDiagnosticFlags{},
      m_nUpdateDiagnosticActionType(-1),
      m_pReputationAdjustments{},
      m_cServerCalls{},
      m_bQueueInOrder(true),
      m_nQueueOrderDayLength(0) {
    m_pEffectListHandler->InitializeEffects();
    m_pItemPropertyHandler->InitializeItemProperties();
}

// Pending objects go first, while the queue and both handlers still exist, because their
// destructors can call back into this master and even defer further objects.
CServerAIMaster::~CServerAIMaster() {
    DeletePendingObjects();
    ClearEventQueue();
    delete m_pEffectListHandler;
    delete m_pItemPropertyHandler;
    for (CQelArrayList<int32_t>* row : m_pReputationAdjustments) {
        delete row;
    }
}

CGameObject* CServerAIMaster::GetGameObject(uint64_t id) {
    if (m_cServerCalls.GetGameObject == nullptr) {
        return nullptr;
    }
    return m_cServerCalls.GetGameObject(m_pServerQelAppInternal, id);
}

// Types up to 4 are turned away, which takes in module and area, so callers must be ready for null
// even when the id names a live object.
CQVSObject* CServerAIMaster::GetServerObject(uint64_t id) {
    CGameObject* object = GetGameObject(id);
    if (object == nullptr || object->m_nObjectType <= kTypeArea) {
        return nullptr;
    }
    return object->AsQVSObject();
}

// Also moves an object between levels: it leaves its old list before joining the new one, so only
// one level serves it. Adding to the level it already has puts it at the end of that list. A level
// out of range changes nothing.
int CServerAIMaster::AddObject(CQVSObject* object, int level) {
    if (object == nullptr || level < 0 || level >= AI_LEVEL_COUNT) {
        return 0;
    }
    if (object->m_nAILevel >= 0 && object->m_nAILevel < AI_LEVEL_COUNT) {
        m_lAIObjects[object->m_nAILevel].RemoveObject(object->m_idSelf);
    }
    m_lAIObjects[level].AddObject(object->m_idSelf, object->AsQVSCreature() != nullptr);
    object->m_nAILevel = level;
    return 1;
}

int CServerAIMaster::RemoveObject(CQVSObject* object) {
    if (object == nullptr || object->m_nAILevel < 0 || object->m_nAILevel >= AI_LEVEL_COUNT) {
        return 0;
    }
    m_lAIObjects[object->m_nAILevel].RemoveObject(object->m_idSelf);
    object->m_nAILevel = -1;
    return 1;
}

int CServerAIMaster::SetAILevel(CQVSObject* object, int level) {
    if (object != nullptr && object->m_nAILevel == level) {
        return 1;
    }
    if (level >= 0 && level < AI_LEVEL_COUNT) {
        return AddObject(object, level);
    }
    return 0;
}

void CServerAIMaster::AppendToScriptsRun(const CQelString& name) {
    m_sUpdateDiagnosticText = m_sUpdateDiagnosticText + name + CQelString(",");
}

void CServerAIMaster::ClearUpdateDiagnostics() {
    m_sUpdateDiagnosticText = "";
    for (int32_t& flag : m_anUpdateDiagnosticFlags) {
        flag = 0;
    }
    m_nUpdateDiagnosticActionType = -1;
}

// Day and time are read once, so all levels judge events by the same moment. Without a world timer
// the whole pass is skipped, and deferred deletes wait as well.
void CServerAIMaster::UpdateState() {
    CWorldTimer* timer = m_cServerCalls.GetWorldTimer != nullptr
                             ? m_cServerCalls.GetWorldTimer(m_pServerQelAppInternal)
                             : nullptr;
    if (timer == nullptr) {
        return;
    }
    uint32_t day = 0;
    uint32_t time = 0;
    timer->GetWorldTime(&day, &time);

    // What a level leaves unused goes to the levels below. From 1000, level 4 may use 600; if it
    // uses 100, level 3 gets 540 of the remaining 900, and if it uses all, 240 of 400.
    uint64_t remaining = AI_PASS_BUDGET;
    for (int level = AI_LEVEL_COUNT - 1; level >= 0; --level) {
        // 60 % for levels 4 to 1, in this integer order; level 0 takes the rest.
        uint64_t allowance = level > 0 ? remaining * 60 / 4 / 25 : remaining;
        uint64_t used = UpdateLevel(level, day, time, allowance);
        // A level can overrun because a started update is not cut short; charging at most the
        // allowance keeps this unsigned subtraction from wrapping.
        remaining -= used < allowance ? used : allowance;
    }
    PushToClientObjects();
    if (m_cServerCalls.ModuleDoUpdate != nullptr) {
        m_cServerCalls.ModuleDoUpdate(m_pServerQelAppInternal);
    }
    DeletePendingObjects();
}

// The object leaves its level list and the object table at once, but its memory stays until
// DeletePendingObjects, so code still running on it during the pass does not lose it.
void CServerAIMaster::DeleteObjectAtEndOfPass(CQVSObject* object) {
    if (object == nullptr) {
        return;
    }
    RemoveObject(object);
    if (CGameObjectArray* table = CQVSObject::GetServerCalls().GetObjectArray != nullptr
                                      ? CQVSObject::GetServerCalls().GetObjectArray()
                                      : nullptr) {
        table->DeleteObject(object->m_idSelf, object);
    }
    // A second request for the same object must not add it again, or it would be deleted twice.
    for (int i = 0; i < m_lPendingDeletes.m_nCount; ++i) {
        if (m_lPendingDeletes[i] == object) {
            return;
        }
    }
    m_lPendingDeletes.Add(object);
}

void CServerAIMaster::DeletePendingObjects() {
    // A destructor may defer another object: take the list first.
    while (m_lPendingDeletes.m_nCount > 0) {
        CQVSObject* object = m_lPendingDeletes[m_lPendingDeletes.m_nCount - 1];
        m_lPendingDeletes.DelIndex(m_lPendingDeletes.m_nCount - 1);
        delete object;
    }
}

// Returns the µs the level used. An update that started is never cut short,
// and no object is updated twice in one level in one frame.
uint64_t CServerAIMaster::UpdateLevel(int level, uint32_t day, uint32_t time, uint64_t allowance) {
    CServerAIList& list = m_lAIObjects[level];
    uint64_t start = m_cTimers.GetHighResolutionTimer();
    CQVSObject* first = nullptr;
    bool taken = false;
    // At most one full turn of the round robin. With A, B, C and position 0 the order is B, C, A;
    // meeting B again ends the loop with the position on B, so the next pass starts with C.
    for (;;) {
        // Both run ahead of the time test, so due events are delivered even for a level with no
        // objects or no allowance left.
        QuickWalk(list);
        DeliverDueEvents(day, time);
        uint64_t before = m_cTimers.GetHighResolutionTimer();
        if (s_bTimeBudgets && before - start > allowance) {
            break;
        }
        CQVSObject* object = list.GetNextObject(this);
        bool firstTaking = !taken;
        if (firstTaking) {
            first = object;
            taken = true;
        }
        ClearUpdateDiagnostics();
        if (object == nullptr || (!firstTaking && object == first)) {
            break;
        }
        uint64_t id = object->m_idSelf;
        object->AIUpdate();
        uint64_t after = m_cTimers.GetHighResolutionTimer();
        // Unsigned 32-bit subtraction stays right when the low half wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        uint32_t took = static_cast<uint32_t>(after) - static_cast<uint32_t>(before);
        if (took >= UPDATE_OVERFLOW_LIMIT) {
            // The update may have destroyed the object.
            if (CQVSObject* still = GetServerObject(id)) {
                still->ReportOverflow(OVERFLOW_AI_UPDATE, static_cast<int>(took), UPDATE_OVERFLOW_LIMIT, 0);
            }
        }
        // An event that came due through this update ends the level early; the next level's first
        // step delivers it, or the next pass after level 0.
        if (EventPending(day, time) || (s_bTimeBudgets && after - start > allowance)) {
            break;
        }
    }
    return m_cTimers.GetHighResolutionTimer() - start;
}

void CServerAIMaster::QuickWalk(CServerAIList& list) {
    for (int i = 0; i < list.m_aoCreatures.m_nCount; ++i) {
        CQVSObject* object = GetServerObject(list.m_aoCreatures[i]);
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (creature == nullptr || !creature->m_bVisibleToPlayer || !IsQuickWalking(creature)) {
            continue;
        }
        if (creature->WalkUpdateLocation_QuickWalk(0) == CQVSObject::ACTION_COMPLETE) {
            creature->m_nMovementState = 1;
        }
    }
}

// Each event leaves the queue before its handler runs, so the handler may post new ones, and those
// already due are delivered in the same loop. The local node only carries the values; its end
// frees no data.
void CServerAIMaster::DeliverDueEvents(uint32_t day, uint32_t time) {
    while (EventPending(day, time)) {
        CServerAIEventNode event;
        GetPendingEvent(&event.m_nDay, &event.m_nTime, &event.m_oidCaller, &event.m_oidObject,
                        &event.m_nEventId, &event.m_pEventData);
        DeliverEvent(event);
    }
}

// A handler that is called takes over the data. The fall-through at the end covers a missing
// target, a type below 3 and a missing callback.
void CServerAIMaster::DeliverEvent(CServerAIEventNode& event) {
    CGameObject* target = GetGameObject(event.m_oidObject);
    uint8_t type = target != nullptr ? target->m_nObjectType : 0;
    if (type > kTypeArea) {
        if (CQVSObject* object = target->AsQVSObject()) {
            object->EventHandler(event.m_nEventId, event.m_oidCaller, event.m_pEventData, event.m_nDay,
                                 event.m_nTime);
            return;
        }
    } else if (type == kTypeArea && m_cServerCalls.AreaEventHandler != nullptr) {
        m_cServerCalls.AreaEventHandler(target, event.m_nEventId, event.m_oidCaller, event.m_pEventData,
                                        event.m_nDay, event.m_nTime);
        return;
    } else if (type == kTypeModule && m_cServerCalls.ModuleEventHandler != nullptr) {
        m_cServerCalls.ModuleEventHandler(target, event.m_nEventId, event.m_oidCaller, event.m_pEventData,
                                          event.m_nDay, event.m_nTime);
        return;
    }
    DeleteEventData(event.m_nEventId, event.m_pEventData);
}

void CServerAIMaster::PushToClientObjects() {
    for (int level = AI_LEVEL_COUNT - 1; level >= 0; --level) {
        CServerAIList& list = m_lAIObjects[level];
        for (int i = 0; i < list.m_aoGameObjects.m_nCount; ++i) {
            CQVSObject* object = GetServerObject(list.m_aoGameObjects[i]);
            if (object != nullptr && object->m_bVisibleToPlayer && object->GetClientObject() != nullptr) {
                PushToClientObject(object);
            }
        }
    }
}

// A flag is cleared only after its callback ran. Without a callback it stays set, and the change
// goes out in a later pass once one is present. Animation, position and orientation are flags 0, 1
// and 2.
void CServerAIMaster::PushToClientObject(CQVSObject* object) {
    CQVCObject* twin = object->GetClientObject();
    const ServerCalls& calls = m_cServerCalls;
    if (object->IsDirtyFlagSet(0) && calls.ClientServerSyncHandler_Animation != nullptr) {
        calls.ClientServerSyncHandler_Animation(twin, object->m_nAnimation, object->m_fAnimationSpeed);
        object->ClearDirtyFlag(0);
    }
    if (object->IsDirtyFlagSet(1) && calls.ClientServerSyncHandler_Position != nullptr) {
        calls.ClientServerSyncHandler_Position(twin, object->m_vPosition, object->m_nAnimation,
                                               object->m_fWalkSpeedFactor);
        object->ClearDirtyFlag(1);
    }
    if (object->IsDirtyFlagSet(2) && calls.ClientServerSyncHandler_Orientation != nullptr) {
        calls.ClientServerSyncHandler_Orientation(twin, object->m_vOrientation);
        object->ClearDirtyFlag(2);
    }
}

int CServerAIMaster::OnEffectApplied(CQVSObject* object, CGameEffect* effect, int flag) {
    return m_pEffectListHandler->OnEffectApplied(object, effect, flag);
}

int CServerAIMaster::OnEffectRemoved(CQVSObject* object, CGameEffect* effect) {
    return m_pEffectListHandler->OnEffectRemoved(object, effect);
}

int CServerAIMaster::OnItemPropertyApplied(CQVSItem* item, CQVItemProperty* property, CQVSCreature* creature,
                                           uint32_t slot, int flag) {
    return m_pItemPropertyHandler->OnItemPropertyApplied(item, property, creature, slot, flag);
}

int CServerAIMaster::OnItemPropertyRemoved(CQVSItem* item, CQVItemProperty* property, CQVSCreature* creature,
                                           uint32_t slot) {
    return m_pItemPropertyHandler->OnItemPropertyRemoved(item, property, creature, slot);
}

void CServerAIMaster::AdjustTargetAndWitnessReputations(uint64_t, uint64_t, int) {}

// Fills four lists of eleven values, in the order of kReputationColumns. It can be run again: a
// row's new list is complete before the old one is deleted, and an early return leaves the earlier
// lists as they were.
void CServerAIMaster::LoadReputationAdjustments() {
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr) {
        return;
    }
    C2DA* table = g_pRules->m_p2DArrays->m_pRepAdjustmentsTable;
    if (table == nullptr) {
        return;
    }
    for (int row = 0; row < 4; ++row) {
        CQelArrayList<int32_t>* values = new CQelArrayList<int32_t>;
        for (const char* column : kReputationColumns) {
            int value = 0;
            table->GetINTEntry(row, CQelString(column), &value);
            values->Add(value);
        }
        delete m_pReputationAdjustments[row];
        m_pReputationAdjustments[row] = values;
    }
}

// Gives the queue a timer even while no world timer exists, so callers can compare times and read
// the day length without a null test.
const CWorldTimer* CServerAIMaster::QueueTimer() {
    CWorldTimer* timer = m_cServerCalls.GetWorldTimer != nullptr
                             ? m_cServerCalls.GetWorldTimer(m_pServerQelAppInternal)
                             : nullptr;
    if (timer != nullptr) {
        return timer;
    }
    static const CWorldTimer defaultTimer;
    return &defaultTimer;
}

// Takes ownership of the data whatever the result: on failure it is freed here, so the caller must
// not free it again. Without a world timer there is no current time to add to, and the event is
// refused.
int CServerAIMaster::AddEventDeltaTime(uint32_t dayDelta, uint32_t msDelta, uint64_t callerId,
                                       uint64_t objectId, uint32_t kind, void* data) {
    CWorldTimer* timer = m_cServerCalls.GetWorldTimer != nullptr
                             ? m_cServerCalls.GetWorldTimer(m_pServerQelAppInternal)
                             : nullptr;
    uint32_t day = 0;
    uint32_t time = 0;
    if (timer != nullptr) {
        timer->GetWorldTime(&day, &time);
    }
    if (timer == nullptr || timer->AddWorldTimes(day, time, dayDelta, msDelta, &day, &time) != 0) {
        DeleteEventData(kind, data);
        return 0;
    }
    return AddEventAbsoluteTime(day, time, callerId, objectId, kind, data);
}

// Queues at a given time and takes the data. m_bQueueInOrder picks the method: InsertInOrder
// compares packed keys, which fits only while the times of day are valid and the day length has
// not changed; otherwise a scan from the head uses the timer.
int CServerAIMaster::AddEventAbsoluteTime(uint32_t day, uint32_t time, uint64_t callerId, uint64_t objectId,
                                          uint32_t kind, void* data) {
    CServerAIEventNode* node = new CServerAIEventNode;
    node->m_nDay = day;
    node->m_nTime = time;
    node->m_oidCaller = callerId;
    node->m_oidObject = objectId;
    node->m_nEventId = kind;
    node->m_pEventData = data;

    const CWorldTimer* timer = QueueTimer();
    if (m_lEventQueue.Count() == 0) {
        m_bQueueInOrder = true;
        m_nQueueOrderDayLength = timer->m_nDayLengthMs;
    } else if (m_nQueueOrderDayLength != timer->m_nDayLengthMs) {
        // Once false, the mark stays false until the queue has been emptied.
        m_bQueueInOrder = false;
    }

    if (m_bQueueInOrder) {
        if (time >= timer->m_nDayLengthMs) {
            m_lEventQueue.AddTail(node);
            m_bQueueInOrder = false;
            return 1;
        }
        InsertInOrder(node);
        return 1;
    }

    for (CQelLinkedListNode* pos = m_lEventQueue.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CServerAIEventNode* other = static_cast<CServerAIEventNode*>(pos->m_pData);
        // Only a strictly later event stops the scan, so events with equal times keep their
        // posting order.
        if (timer->CompareWorldTimes(other->m_nDay, other->m_nTime, day, time) == 1) {
            m_lEventQueue.AddBefore(node, pos);
            return 1;
        }
    }
    m_lEventQueue.AddTail(node);
    return 1;
}

namespace {

// With every time of day valid, comparing these orders events as
// CompareWorldTimes does.
uint64_t TimeKey(const CServerAIEventNode* node) {
    // The day fills the high half, so it outweighs the time: day 2 at 5 ms gives 8589934597, below
    // each key of day 3.
    return (static_cast<uint64_t>(node->m_nDay) << 32) | node->m_nTime;
}

CServerAIEventNode* NodeAt(CQelLinkedListNode* pos) {
    return static_cast<CServerAIEventNode*>(pos->m_pData);
}

}  // namespace

// The place before the first later event, searched from the end nearer in
// time: in an ordered queue both searches find the same place.
void CServerAIMaster::InsertInOrder(CServerAIEventNode* node) {
    uint64_t key = TimeKey(node);
    CQelLinkedListNode* head = m_lEventQueue.GetHeadPos();
    CQelLinkedListNode* tail = m_lEventQueue.GetTailPos();
    if (head == nullptr) {
        m_lEventQueue.AddTail(node);
        return;
    }
    uint64_t first = TimeKey(NodeAt(head));
    uint64_t last = TimeKey(NodeAt(tail));
    if (key < first) {
        m_lEventQueue.AddHead(node);
        return;
    }
    if (key >= last) {
        m_lEventQueue.AddTail(node);
        return;
    }
    // Here first <= key < last, so neither difference wraps. With keys 10, 20, 20, 30, a new 15 is
    // 5 from the head and 15 from the tail and goes in front of the first 20; a new 20 is searched
    // from the tail and lands before 30.
    if (key - first < last - key) {
        CQelLinkedListNode* pos = head;
        while (TimeKey(NodeAt(pos)) <= key) {
            pos = pos->m_pNext;  // the tail is later, so this stops
        }
        m_lEventQueue.AddBefore(node, pos);
        return;
    }
    CQelLinkedListNode* pos = tail;
    while (TimeKey(NodeAt(pos->m_pPrev)) > key) {
        pos = pos->m_pPrev;  // the head is not later, so this stops
    }
    m_lEventQueue.AddBefore(node, pos);
}

// Looks at the head alone, so in a queue that is out of order an event behind a later head waits
// for it. An event due exactly now counts as pending.
int CServerAIMaster::EventPending(uint32_t day, uint32_t time) {
    CQelLinkedListNode* head = m_lEventQueue.GetHeadPos();
    if (head == nullptr) {
        return 0;
    }
    CServerAIEventNode* node = static_cast<CServerAIEventNode*>(head->m_pData);
    return QueueTimer()->CompareWorldTimes(node->m_nDay, node->m_nTime, day, time) <= 0;
}

// Removes the head without testing whether it is due; DeliverDueEvents asks EventPending first.
// The node dies here but its data passes to the caller, who must hand it on or free it. On an
// empty queue the outputs stay untouched.
int CServerAIMaster::GetPendingEvent(uint32_t* day, uint32_t* time, uint64_t* callerId, uint64_t* objectId,
                                     uint32_t* kind, void** data) {
    if (m_lEventQueue.Count() == 0) {
        return 0;
    }
    CServerAIEventNode* node = m_lEventQueue.RemoveHead();
    *day = node->m_nDay;
    *time = node->m_nTime;
    *callerId = node->m_oidCaller;
    *objectId = node->m_oidObject;
    *kind = node->m_nEventId;
    *data = node->m_pEventData;
    delete node;
    return 1;
}

// The kind must be the one the data was posted with, since it alone selects the type whose
// destructor runs. Numbers packed in the pointer reach the cases that free nothing.
void CServerAIMaster::DeleteEventData(uint32_t kind, void* data) {
    if (data == nullptr) {
        return;
    }
    switch (CServerAIEventNode::GetDataForm(kind)) {
        case CServerAIEventNode::DATA_SCRIPT_SITUATION:
            if (g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->DeleteScriptSituation(static_cast<CVirtualMachineScript*>(data));
            } else {
                delete static_cast<CVirtualMachineScript*>(data);
            }
            break;
        case CServerAIEventNode::DATA_GAME_EFFECT:
            delete static_cast<CGameEffect*>(data);
            break;
        case CServerAIEventNode::DATA_SPELL_SCRIPT:
            delete static_cast<CQVSSpellScriptData*>(data);
            break;
        case CServerAIEventNode::DATA_SCRIPT_EVENT:
            delete static_cast<CScriptEvent*>(data);
            break;
        case CServerAIEventNode::DATA_COMBAT_ATTACK:
            delete static_cast<CQVSCombatAttackData*>(data);
            break;
        case CServerAIEventNode::DATA_BODY_BAG:
            delete static_cast<CServerAIBodyBagInfo*>(data);
            break;
        case CServerAIEventNode::DATA_FORCED_ACTION:
            delete static_cast<CQVSForcedAction*>(data);
            break;
        case CServerAIEventNode::DATA_FEEDBACK:
            delete static_cast<CQVCCMessageData*>(data);
            break;
        case CServerAIEventNode::DATA_NONE:
        case CServerAIEventNode::DATA_NUMBER_BYTE:
        case CServerAIEventNode::DATA_NUMBER_INT:
        case CServerAIEventNode::DATA_NUMBER_DWORD:
            break;
    }
}

// Data is freed before its node because the node's own deletion does not touch it. The day length
// needs no reset: the first event added to an empty queue sets it.
void CServerAIMaster::ClearEventQueue() {
    while (m_lEventQueue.Count() > 0) {
        CServerAIEventNode* node = m_lEventQueue.RemoveHead();
        DeleteEventData(node->m_nEventId, node->m_pEventData);
        delete node;
    }
    m_bQueueInOrder = true;
}

// Elements are written from head to tail, the order LoadEventQueue relies on when it appends. An
// element that cannot be added is skipped, and the result is still 1.
int CServerAIMaster::SaveEventQueue(CResGFF* gff, CResStruct* s) {
    CResList list;
    if (!gff->AddList(&list, s, "EventQueue")) {
        return 1;
    }
    for (CQelLinkedListNode* pos = m_lEventQueue.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CResStruct element;
        if (gff->AddListElement(&element, &list, 0xABCD)) {
            static_cast<CServerAIEventNode*>(pos->m_pData)->SaveNode(gff, &element);
        }
    }
    return 1;
}

// Appends to whatever is queued already, with no sorting. A node that fails to load is skipped by
// itself, but an element that cannot be fetched ends the loop.
int CServerAIMaster::LoadEventQueue(CResGFF* gff, CResStruct* s) {
    CResList list;
    if (!gff->GetList(&list, s, "EventQueue")) {
        return 1;
    }
    const CWorldTimer* timer = QueueTimer();
    uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        CServerAIEventNode* node = new CServerAIEventNode;
        if (!node->LoadNode(gff, &element)) {
            delete node;
            continue;
        }
        // Must come before AddTail, since it compares the node with the present tail and tests for
        // an empty queue.
        NoteAppended(node, timer);
        m_lEventQueue.AddTail(node);
    }
    return 1;
}

// Keeps the in-order mark true only while the appended node keeps the queue in order.
void CServerAIMaster::NoteAppended(CServerAIEventNode* node, const CWorldTimer* timer) {
    if (m_lEventQueue.Count() == 0) {
        m_bQueueInOrder = node->m_nTime < timer->m_nDayLengthMs;
        m_nQueueOrderDayLength = timer->m_nDayLengthMs;
        return;
    }
    if (!m_bQueueInOrder) {
        return;
    }
    // The queue is in order up to its tail, so one comparison decides. Equal times are fine, as in
    // InsertInOrder; a changed day length ends the mark, because the earlier order was judged
    // under the old one.
    CServerAIEventNode* tail = m_lEventQueue.GetAtPos(m_lEventQueue.GetTailPos());
    int order = timer->CompareWorldTimes(tail->m_nDay, tail->m_nTime, node->m_nDay, node->m_nTime);
    m_bQueueInOrder = (order == -1 || order == 0) && m_nQueueOrderDayLength == timer->m_nDayLengthMs;
}
