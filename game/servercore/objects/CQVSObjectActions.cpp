// The action queue of a server object: adding, running, clearing, groups.
#include "CQVSObject.h"

#include <cstring>

#include "CGameEffect.h"
#include "CQelTimers.h"
#include "CServerAIMaster.h"

// Indexed directly by action type. Slot 0 stays empty because SetActionHandler refuses it, and a
// type with an empty slot fails in DispatchAction.
CQVSObject::ActionHandler CQVSObject::s_pfnActionHandlers[MAX_ACTION_TYPE + 1] = {};
CQVSObject::ActionHandler CQVSObject::s_pfnPlaceableCastSpell = nullptr;

namespace {

// Who may run each action type: the object base's handler for any object,
// the creature's only for creatures, or nobody.
enum ActionKind : uint8_t { NEVER, BASE, CREATURE, SPECIAL };

// Needs one entry for each type from 0 to MAX_ACTION_TYPE, as DispatchAction indexes it directly.
// SPECIAL marks types 15, 61, 64 and 70, whose conditions are written out there; a NEVER type
// fails even if a handler is registered for it.
const uint8_t kActionKind[CQVSObject::MAX_ACTION_TYPE + 1] = {
    NEVER,                                             // 0
    CREATURE, CREATURE, CREATURE, CREATURE, CREATURE,  // 1-5
    BASE,     CREATURE, CREATURE, CREATURE, CREATURE,  // 6-10
    CREATURE, CREATURE, NEVER,    BASE,     SPECIAL,   // 11-15
    CREATURE, CREATURE, CREATURE, CREATURE, BASE,      // 16-20
    BASE,     CREATURE, BASE,     BASE,     CREATURE,  // 21-25
    CREATURE, CREATURE, CREATURE, CREATURE, BASE,      // 26-30
    BASE,     BASE,     BASE,     BASE,     BASE,      // 31-35
    CREATURE, BASE,     BASE,     BASE,     BASE,      // 36-40
    CREATURE, CREATURE, CREATURE, CREATURE, CREATURE,  // 41-45
    CREATURE, BASE,     CREATURE, CREATURE, CREATURE,  // 46-50
    CREATURE, CREATURE, CREATURE, CREATURE, CREATURE,  // 51-55
    CREATURE, NEVER,    CREATURE, NEVER,    CREATURE,  // 56-60
    SPECIAL,  BASE,     CREATURE, SPECIAL,  CREATURE,  // 61-65
    NEVER,    BASE,     CREATURE, CREATURE, SPECIAL,   // 66-70
    BASE,                                              // 71
};

const uint32_t kObjectActionsActionPhysicalAttacks = 12;
const uint32_t kObjectActionsActionCastSpell = 15;
const uint32_t kActionDialogObject = 24;
const uint32_t kObjectActionsActionResumeDialog = 32;
const uint32_t kActionTakeItem = 35;
const uint32_t kObjectActionsActionItemCastSpell = 46;
const uint32_t kObjectActionsActionPartyFollowLeader = 61;
const uint32_t kObjectActionsActionCheckMoveToFollowRadius = 64;
const uint32_t kObjectActionsActionFollowOwner = 70;

// The limits are compared with a strict greater-than, so a queue of exactly 75 is not reported.
const int kQueueReportLimit = 75;
const int kQueueCutLimit = 500;
const int kQueueDropLimit = 1000;
const int kEffectReportLimit = 500;
const int kEffectCutLimit = 1000;

// These two values are requests to MakeNode, not ordinary group ids: 0xFFFF starts a new group and
// 0xFFFE joins the one started last.
const uint16_t kActionQueueNewGroup = 0xFFFF;
const uint16_t kLastGroup = 0xFFFE;

uint64_t HighResolutionNow() {
    static CQelTimers s_timers;
    return s_timers.GetHighResolutionTimer();
}

// Movement, jumps and driving end the object's actions for this update.
bool EndsUpdate(uint32_t type) {
    return type == 1 || type == 5 || type == 48 || type == 51;
}

}  // namespace

// The returned reading comes from the same timer that RunActions compares with, so it can serve as
// its updateStart.
uint64_t CQVSObject::BeginUpdate(uint32_t* day, uint32_t* time) {
    uint64_t start = HighResolutionNow();
    WorldTime(m_idSelf, day, time);
    return start;
}

void CQVSObject::SetActionHandler(uint32_t actionId, ActionHandler handler) {
    if (actionId >= 1 && actionId <= static_cast<uint32_t>(MAX_ACTION_TYPE)) {
        s_pfnActionHandlers[actionId] = handler;
    }
}

// Builds a node that is not yet in the queue; AddAction and AddActionToFront differ only in the
// end they put it on. A request for a new group also makes that group the current one, so later
// kLastGroup calls join it.
CQVSObjectActionNode* CQVSObject::MakeNode(uint32_t actionId, uint16_t groupId, const uint32_t* types,
                                           void* const* values, int count) {
    CQVSObjectActionNode* node = new CQVSObjectActionNode(actionId);
    if (groupId == kLastGroup) {
        groupId = m_nCurrentGroupActionId;
    } else if (groupId == kActionQueueNewGroup) {
        groupId = m_nNextGroupActionId;
        // Skips 0xFFFF, which is the request value: after group 65534 the next one is 0.
        m_nNextGroupActionId = groupId + 1 == kActionQueueNewGroup ? 0 : groupId + 1;
        m_nCurrentGroupActionId = groupId;
    }
    node->m_nGroupActionId = groupId;
    for (int i = 0; i < count && i < CQVSObjectActionNode::MAX_PARAMETERS; ++i) {
        // The first untyped entry ends the list, so types 1, 3, 0, 1 give two parameters.
        if (types[i] == CQVSObjectActionNode::PARAMETER_NONE) {
            break;
        }
        AddActionNodeParameter(node, i, types[i], values[i]);
    }
    return node;
}

void CQVSObject::AddAction(uint32_t actionId, uint16_t groupId, const uint32_t* types, void* const* values,
                           int count) {
    m_lQueuedActions.AddTail(MakeNode(actionId, groupId, types, values, count));
}

void CQVSObject::AddActionToFront(uint32_t actionId, uint16_t groupId, const uint32_t* types,
                                  void* const* values, int count) {
    m_lQueuedActions.AddHead(MakeNode(actionId, groupId, types, values, count));
}

// Numbers and strings are copied out of value, but a script situation pointer is taken over by the
// node, so the caller must not free it afterwards.
void CQVSObject::AddActionNodeParameter(CQVSObjectActionNode* node, int index, uint32_t type, void* value) {
    // A node has 13 slots and frees the first m_nNumParams of them, so an
    // index past the slots is not taken.
    if (node == nullptr || index < 0 || index >= CQVSObjectActionNode::MAX_PARAMETERS) {
        return;
    }
    // The count follows the last index written, so slots must be filled in rising order: writing
    // slot 2 and then slot 0 would leave a count of 1, and the destructor would pass over slot 2.
    node->m_nNumParams = static_cast<uint16_t>(index + 1);
    node->m_nParamType[index] = type;
    node->m_pParameter[index] = 0;
    switch (type) {
        case CQVSObjectActionNode::PARAMETER_INTEGER:
        case CQVSObjectActionNode::PARAMETER_FLOAT:
        case CQVSObjectActionNode::PARAMETER_OBJECT:
            if (value != nullptr) {
                int32_t bits;
                // Copies the four bytes unchanged, so a float keeps its bit pattern, which
                // GetFloat later turns back. A null value leaves the slot at 0.
                std::memcpy(&bits, value, sizeof bits);
                node->m_pParameter[index] = bits;
            }
            break;
        case CQVSObjectActionNode::PARAMETER_STRING:
            // A null value still gets an empty string object, so a string slot filled here holds a
            // pointer the node can own.
            node->m_pParameter[index] = reinterpret_cast<int64_t>(
                value != nullptr ? new CQelString(*static_cast<const CQelString*>(value)) : new CQelString());
            break;
        case CQVSObjectActionNode::PARAMETER_SCRIPT_SITUATION:
            node->m_pParameter[index] = reinterpret_cast<int64_t>(value);
            break;
        default:
            break;
    }
}

// Checks that this object may run the action, then calls its handler. A refusal is reported as
// ACTION_FAILED, on which RunOneAction deletes the node.
int CQVSObject::DispatchAction(CQVSObjectActionNode* node) {
    uint32_t type = node->m_nActionId;
    if (type == 0 || type > static_cast<uint32_t>(MAX_ACTION_TYPE)) {
        return ACTION_FAILED;
    }
    ActionHandler handler = s_pfnActionHandlers[type];
    bool creature = m_nObjectType == OBJECT_TYPE_CREATURE;
    bool runs = false;
    switch (kActionKind[type]) {
        case BASE:
            // Taking an item is listed as BASE but is limited to creatures and placeables.
            runs = type != kActionTakeItem || creature || m_nObjectType == OBJECT_TYPE_PLACEABLE;
            break;
        case CREATURE:
            runs = creature;
            break;
        case SPECIAL:
            if (type == kObjectActionsActionCastSpell) {
                if (m_nObjectType == OBJECT_TYPE_PLACEABLE) {
                    // Placeables cast through their own handler and return here, bypassing the
                    // table entry for type 15.
                    return s_pfnPlaceableCastSpell ? s_pfnPlaceableCastSpell(this, node) : ACTION_FAILED;
                }
                runs = creature;
            } else if (type == kObjectActionsActionPartyFollowLeader) {
                if (!s_cServerCalls.ClientHasPlayerCreature || !s_cServerCalls.ClientHasPlayerCreature()) {
                    // While no player creature is present the action waits instead of failing:
                    // RunOneAction puts it back at the head and ends the loop.
                    return ACTION_IN_PROGRESS;
                }
                runs = creature && s_cCreatureCalls.IsPartyMember && s_cCreatureCalls.IsPartyMember(this);
            } else if (type == kObjectActionsActionCheckMoveToFollowRadius) {
                runs = creature && s_cCreatureCalls.IsPartyMember && s_cCreatureCalls.IsPartyMember(this);
            } else if (type == kObjectActionsActionFollowOwner) {
                runs = creature && s_cCreatureCalls.IsPuppet && s_cCreatureCalls.IsPuppet(this);
            }
            break;
        default:
            break;
    }
    if (!runs || handler == nullptr) {
        return ACTION_FAILED;
    }
    if (type != kObjectActionsActionPhysicalAttacks) {
        int result = handler(this, node);
        // The cast targets must last while the cast is in progress, so they are cleared only on
        // another result.
        if (type == kObjectActionsActionItemCastSpell && result != ACTION_IN_PROGRESS &&
            s_cCreatureCalls.ClearCastTargets) {
            s_cCreatureCalls.ClearCastTargets(this);
        }
        return result;
    }
    // The physical attack's target is its second parameter.
    m_oidAttackTarget = static_cast<uint32_t>(node->GetInteger(1));
    int result = handler(this, node);
    // The target is valid only during the handler call; resetting it keeps later actions from
    // seeing it.
    m_oidAttackTarget = INVALID_OBJECT_ID;
    return result;
}

// Runs one node taken off the head; returns 1 when the loop is to end.
int CQVSObject::RunOneAction(CQVSObjectActionNode* node, uint32_t day, uint32_t time) {
    // Day 0 and time 0 together mean that no action has started. An action that stays in the queue
    // keeps its first stamp over several updates.
    if (m_nActionStartDay == 0 && m_nActionStartTime == 0) {
        m_nActionStartDay = day;
        m_nActionStartTime = time;
    }
    uint32_t type = node->m_nActionId;
    // The node is already off the queue while its handler runs, so a handler that calls
    // ClearAllActions does not delete the node it is working on.
    m_pCurrentActionNode = node;
    m_nCurrentAction = static_cast<uint16_t>(type);
    int result = DispatchAction(node);
    m_pCurrentActionNode = nullptr;
    if (CServerAIMaster* master = AIMaster()) {
        master->m_nUpdateDiagnosticActionType = static_cast<int32_t>(type);
    }
    // 0xFFFF stands for no current action.
    m_nCurrentAction = 0xFFFF;
    m_nLastActionDay = day;
    m_nLastActionTime = time;
    if (result == ACTION_IN_DELAY) {
        // A delayed action goes behind the others, and the loop may go on with the next one.
        m_lQueuedActions.AddTail(node);
    } else if (result == ACTION_IN_PROGRESS) {
        // An unfinished action returns to the head, so it is the next to run unless something is
        // put in front of it.
        m_lQueuedActions.AddHead(node);
        return 1;
    } else {
        // Any action other than a physical attack gives up the orientation lock once it finishes
        // or fails.
        if (GetLockOrientationToObject() != INVALID_OBJECT_ID &&
            type != kObjectActionsActionPhysicalAttacks) {
            SetLockOrientationToObject(INVALID_OBJECT_ID);
        }
        // Each result other than delay and in-progress ends the node's life here. Clearing the
        // stamp lets the next action record its own start.
        delete node;
        m_nActionStartDay = 0;
        m_nActionStartTime = 0;
    }
    return EndsUpdate(type) ? 1 : 0;
}

void CQVSObject::RunActions(uint32_t day, uint32_t time, uint64_t updateStart) {
    if (m_lQueuedActions.Count() > 0 && s_cServerCalls.OnLeaderRunsActions) {
        s_cServerCalls.OnLeaderRunsActions(this);
    }
    // Without the wall-clock slice each action queued now runs at most once
    // (one that waits goes back to the tail).
    const int untimedRuns = m_lQueuedActions.Count();
    for (int run = 0;; ++run) {
        const bool first = run == 0;
        if (m_lQueuedActions.Count() == 0) {
            // Targets are reset only if the queue was empty on entry, not when this call has just
            // emptied it.
            if (first && m_nObjectType == OBJECT_TYPE_CREATURE && s_cCreatureCalls.ResetTargets) {
                s_cCreatureCalls.ResetTargets(this);
            }
            break;
        }
        if (RunOneAction(m_lQueuedActions.RemoveHead(), day, time) != 0) {
            break;
        }
        // The test comes after the action, so at least one runs even when the time slice is
        // already used up. Without time budgets, three queued actions stop the loop at run 2,
        // after three runs.
        if (CServerAIMaster::TimeBudgets() ? HighResolutionNow() - updateStart > AI_TIME_SLICE
                                           : run + 1 >= untimedRuns) {
            break;
        }
    }
    // Checked after the loop, because handlers may have added actions while it ran.
    ApplyQueueLimits();
    ApplyEffectListLimits();
}

// A queue of 600 is reported against both 75 and 500 and then cleared from the head for as long as
// ClearAction returns 1.
void CQVSObject::ApplyQueueLimits() {
    int n = m_lQueuedActions.Count();
    if (n > kQueueReportLimit) {
        ReportOverflow(161, n, kQueueReportLimit, 0);
    }
    if (n > kQueueCutLimit) {
        ReportOverflow(164, n, kQueueCutLimit, 1);
        while (m_lQueuedActions.Count() > 0) {
            CQVSObjectActionNode* node = m_lQueuedActions.RemoveHead();
            if (ClearAction(node, 1) != 1) {
                // A node that may not be cleared goes back to its place at the head and stops the
                // clearing.
                m_lQueuedActions.AddHead(node);
                break;
            }
            delete node;
        }
    }
    // Counts again after the cut above. This pass deletes nodes without calling ClearAction, so
    // nothing can hold it back.
    if (m_lQueuedActions.Count() > kQueueDropLimit) {
        while (m_lQueuedActions.Count() > 0) {
            delete m_lQueuedActions.RemoveHead();
        }
    }
}

void CQVSObject::ApplyEffectListLimits() {
    int m = m_appliedEffects.m_nCount;
    if (m > kEffectReportLimit) {
        ReportOverflow(162, m, kEffectReportLimit, 0);
    }
    if (m > kEffectCutLimit) {
        ReportOverflow(165, m, kEffectCutLimit, 1);
        // Temporary effects are thinned out before permanent ones; both calls are made once the
        // limit is passed.
        RemoveSomeEffectsOfDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
        RemoveSomeEffectsOfDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    }
}

// Undoes the dialog state tied to an action that is being dropped. It does not free the node: a
// result of 1 tells the caller that it may remove and delete it.
int CQVSObject::ClearAction(CQVSObjectActionNode* node, int) {
    if (node == nullptr) {
        return 1;
    }
    if (node->m_nActionId == kObjectActionsActionResumeDialog) {
        m_bDialogPaused = 0;
    } else if (node->m_nActionId == kActionDialogObject && s_cServerCalls.SetGlobalDialogState) {
        s_cServerCalls.SetGlobalDialogState(0);
    }
    return 1;
}

void CQVSObject::ClearAllActions(int clearCombat) {
    // An object that cannot be commanded keeps its whole queue and its combat state.
    if (!m_bCommandable) {
        return;
    }
    CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos();
    CQelLinkedListNode* head = pos;
    while (pos != nullptr) {
        // The next position is read first, because pos must not be used after Remove.
        CQelLinkedListNode* next = pos->m_pNext;
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (ClearAction(node, pos == head ? 1 : 0) == 1) {
            m_lQueuedActions.Remove(pos);
            delete node;
        }
        pos = next;
    }
    if (m_nObjectType == OBJECT_TYPE_CREATURE && s_cCreatureCalls.ClearActionState) {
        s_cCreatureCalls.ClearActionState(this, clearCombat);
    }
}

void CQVSObject::DeleteCurrentAIAction() {
    CQelLinkedListNode* head = m_lQueuedActions.GetHeadPos();
    // Remove hands back the node's pointer, which leaves the queue before it is deleted.
    if (head != nullptr && ClearAction(m_lQueuedActions.GetAtPos(head), 1) == 1) {
        delete m_lQueuedActions.Remove(head);
    }
}

// Looks only at the first unbroken run of the group and gives the last acceptable action in it.
// With groups 5, 5, 7, 5 a search for 5 stops at the third node. No match gives 0xFFFF and a null
// node.
uint32_t CQVSObject::GetActionByGroupId(uint16_t groupId, CQVSObjectActionNode** outNode) {
    *outNode = nullptr;
    uint32_t result = 0xFFFF;
    bool inRun = false;
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (node->m_nGroupActionId != groupId) {
            if (inRun) {
                break;
            }
            continue;
        }
        inRun = true;
        if (GetAcceptableAction(node->m_nActionId)) {
            result = node->m_nActionId;
            *outNode = node;
        }
    }
    return result;
}

// Counts runs of equal group ids from 0 and gives the first position of run n. In groups 5, 5, 7,
// 5 index 2 is the fourth node, because the second stretch of 5 is a run of its own. A negative or
// too large index gives null.
CQelLinkedListNode* CQVSObject::GetPositionByGroupIndex(int n) {
    int run = -1;
    CQVSObjectActionNode* previous = nullptr;
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (previous == nullptr || node->m_nGroupActionId != previous->m_nGroupActionId) {
            if (++run == n) {
                return pos;
            }
        }
        previous = node;
    }
    return nullptr;
}

// Searches from the head, so of several nodes with this action type the earliest is returned. The
// queue keeps ownership.
CQVSObjectActionNode* CQVSObject::GetNodeById(uint16_t actionId) {
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (node->m_nActionId == actionId) {
            return node;
        }
    }
    return nullptr;
}

// Uses the same run rule as GetPositionByGroupIndex, whose valid indexes are therefore 0 to this
// count minus 1.
int CQVSObject::GetNumActionGroups() {
    int runs = 0;
    CQVSObjectActionNode* previous = nullptr;
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (previous == nullptr || node->m_nGroupActionId != previous->m_nGroupActionId) {
            ++runs;
        }
        previous = node;
    }
    return runs;
}

// Covers the whole queue, not just the first run of the group. ClearAction is not called, so the
// dialog state is left as it is.
void CQVSObject::RemoveGroup(uint16_t groupId) {
    CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos();
    while (pos != nullptr) {
        CQelLinkedListNode* next = pos->m_pNext;
        if (m_lQueuedActions.GetAtPos(pos)->m_nGroupActionId == groupId) {
            delete m_lQueuedActions.Remove(pos);
        }
        pos = next;
    }
}

void CQVSObject::SetGroupInterruptable(uint16_t groupId, int value) {
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (node->m_nGroupActionId == groupId) {
            node->m_bInterruptable = value;
        }
    }
}

// An action is acceptable when the flag 0 table lists it: type 12 maps to 3 and passes, while type
// 2 is absent and fails.
int CQVSObject::GetAcceptableAction(uint32_t actionId) {
    return GetAQActionIDByID(actionId, 0) != 0xFFFF;
}

// The flag picks one of two separate mappings: type 30 gives 24 with the flag set and 36 without
// it. 0xFFFF means there is no mapping.
uint16_t CQVSObject::GetAQActionIDByID(uint32_t actionId, int flag) {
    if (flag != 0) {
        return actionId == 30 ? 24 : actionId == 11 ? 27 : 0xFFFF;
    }
    // Each pair is the action type followed by its queue id.
    static const uint16_t kQueueIds[][2] = {
        {1, 0},   {7, 1},   {9, 2},   {12, 3},  {15, 4},  {20, 5},  {21, 6},  {24, 7},
        {25, 8},  {26, 9},  {27, 10}, {28, 11}, {29, 12}, {30, 36}, {38, 13}, {39, 14},
        {40, 15}, {41, 16}, {42, 17}, {43, 18}, {46, 19}, {50, 31}, {54, 34}, {55, 35},
        {56, 33}, {61, 38}, {63, 39}, {67, 40}, {68, 41}, {69, 42}, {70, 43}, {71, 44},
    };
    for (const auto& entry : kQueueIds) {
        if (entry[0] == actionId) {
            return entry[1];
        }
    }
    return 0xFFFF;
}
