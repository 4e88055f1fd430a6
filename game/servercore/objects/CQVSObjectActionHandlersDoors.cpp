// Opening, closing, unlocking, locking and cutting through doors.
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CScriptEvent.h"
#include "WinRuntimeExtras.h"

using namespace objactions;
using Handlers = CQVSObjectActionHandlers;

namespace {

// Carries out the queued door and lock actions, and offers functions that queue them. A handler
// seldom finishes in one pass: it pushes a copy of itself to the front of the queue, then the
// steps that must come before it, and returns. Per-actor flags tell the next pass which steps are
// done, so a path that ends the work has to clear them. Unlocking and locking share their approach
// and animation phases, cutting has its own version of them, and the final pass changes the lock
// and posts the events.
const int kObjectActionHandlersDoorsSkillSecurity = 6;
const int kSkillDataId = 329;
const int kFeedbackCannotUseSkill = 0;
const int kObjectActionHandlersDoorsFeedbackLocked = 13;
const int kFeedbackNotLocked = 14;
const int kFeedbackKeyRequired = 15;
const int kVoiceUnlockStart = 23;
const int kVoiceFailure = 24;
const int kVoiceSuccess = 25;
const int kAnimationPickDoorLock = 10128;
const int kAnimationPickLock = 10131;
const int kAnimationDoorBlade = 10429;
const uint16_t kScriptEventTrap = 26;
const uint16_t kScriptEventLocked = 28;
const uint16_t kScriptEventUnlocked = 29;
const uint16_t kScriptEventFailedToOpen = 34;

// The lock of a door or a placeable.
struct ObjectActionHandlersDoorsLockView {
    CQVSObject* object = nullptr;
    CQVSDoor* door = nullptr;
    CQVSPlaceable* placeable = nullptr;
    int32_t* locked = nullptr;
    int keyRequired = 0;
    int trapped = 0;
    int faction = -1;
    uint8_t closeDC = 0;
    explicit ObjectActionHandlersDoorsLockView(CQVSObject* target) : object(target) {
        if (target == nullptr) {
            return;
        }
        if ((door = target->AsQVSDoor()) != nullptr) {
            locked = &door->m_bLocked;
            keyRequired = door->m_bKeyRequired;
            trapped = door->m_bTrapFlag;
            faction = door->m_nFactionId;
            closeDC = door->m_nCloseLockDC;
        } else if ((placeable = target->AsQVSPlaceable()) != nullptr) {
            locked = &placeable->m_bLocked;
            keyRequired = placeable->m_bKeyRequired;
            trapped = placeable->m_bTrapFlag;
            faction = placeable->m_nFactionId;
            closeDC = placeable->m_nCloseLockDC;
        }
    }
    bool HasLock() const { return locked != nullptr; }
    uint8_t OpenDC() const { return door != nullptr ? door->GetOpenLockDC() : placeable->GetOpenLockDC(); }
};

// The cast through uint32_t keeps an id with its top bit set from being sign-extended when it is
// widened to 64 bits.
uint64_t IdParam(CQVSObjectActionNode* node, int index) {
    return static_cast<uint32_t>(node->GetInteger(index));
}

void ObjectActionHandlersDoorsSignal(CQVSObject* from, uint64_t target, uint16_t type, uint32_t delayMs = 0,
                                     int32_t int0 = 0, int withInt = 0) {
    // withInt doubles as the number of integers handed to the event: at 0, the default, int0 is
    // not passed on, and at 1 it is.
    CScriptEvent* event = CQVSDoor::MakeScriptEvent(type, CGameObject::INVALID_OBJECT_ID, &int0, withInt);
    Post(delayMs, from->m_idSelf, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

void Activity(CQVSObject* object) {
    if (IsCreature(object) && Handlers::GetCalls().ActivityManager) {
        Handlers::GetCalls().ActivityManager(object, 2);
    }
}

int InUseRange(CQVSObject* object, uint64_t target, int wide = 0) {
    return Handlers::GetCalls().GetIsInUseRange && Handlers::GetCalls().GetIsInUseRange(object, target, wide);
}

// A chance of 20 passes for remainders 0 to 19 of 100. At 100 or more no random number is drawn,
// so the line is certain.
void VoiceChat(CQVSObject* object, int id, int chancePercent) {
    if (IsCreature(object) && Handlers::GetCalls().BroadcastVoiceChat &&
        (chancePercent >= 100 || rand_wincompatible() % 100 < chancePercent)) {
        Handlers::GetCalls().BroadcastVoiceChat(object, id);
    }
}

void StopBar(CQVSObject* object) {
    if (IsCreature(object) && Handlers::GetCalls().StopGuiTimingBar) {
        Handlers::GetCalls().StopGuiTimingBar(object);
    }
}

void StartBar(CQVSObject* object, int ms, int kind) {
    if (Handlers::GetCalls().StartGuiTimingBar) {
        Handlers::GetCalls().StartGuiTimingBar(object, ms, kind);
    }
}

// A nonzero result for opening means the actor can open the target as it stands. Without the hook
// only an unlocked door qualifies; placeables and any request for locking get 0.
int EvaluateLock(CQVSObject* actor, CQVSObject* target, int forLocking) {
    if (Handlers::GetCalls().EvaluateLock) {
        return Handlers::GetCalls().EvaluateLock(actor, target, forLocking);
    }
    CQVSDoor* door = target->AsQVSDoor();
    return door != nullptr && !forLocking && !door->m_bLocked;
}

// Without the use-range hook the point stays at the actor's own position with a range of 0, so
// there is no distance to cover. targetArg is separate from target because the open and close
// handlers walk to a door's use point without naming the door as the goal of the move.
void Move(CQVSObject* object, uint16_t group, uint64_t target, int run, uint64_t areaId, uint64_t targetArg) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    Vector point = object->m_vPosition;
    float range = 0.0f;
    if (calls.GetUseRange) {
        calls.GetUseRange(object, target, &point, &range);
    }
    if (calls.AddMoveToPointActionToFront) {
        calls.AddMoveToPointActionToFront(object, group, point, areaId, targetArg, run, range);
    }
}

void FaceObject(CQVSObject* object, uint16_t group, uint64_t target) {
    Params p;
    p.Object(target);
    Front(object, ACTION_CHANGE_FACING_OBJECT, group, p);
}

void Wait(CQVSObject* object, uint16_t group, float seconds) {
    Params p;
    p.Float(seconds);
    Front(object, ACTION_WAIT, group, p);
}

// The creature walks into use range first: move, face, then this action again.
void WalkToTarget(CQVSObject* object, CQVSObjectActionNode* node, CQVSObject* target) {
    uint16_t group = node->m_nGroupActionId;
    // Pushed in reverse, because each push goes in front of the one before it: the move is queued
    // last and runs first.
    FrontAgain(object, node, group);
    FaceObject(object, group, target->m_idSelf);
    Move(object, group, target->m_idSelf, 1, target->GetAreaId(), target->m_idSelf);
}

// Refuses (with script event 26 to the target) a creature's action on a
// trapped door of a faction that is not friendly to it.
int TrapRefuses(CQVSObject* actor, CQVSObject* target) {
    ObjectActionHandlersDoorsLockView lock(target);
    if (!IsCreature(actor) || !lock.HasLock() || !lock.trapped) {
        return 0;
    }
    int reputation = CQVSObjectActionHandlers::GetReputation(target, actor->m_idSelf, 0);
    const CQVSObject::CreatureCalls& creature = CQVSObject::GetCreatureCalls();
    int faction = creature.GetFactionId ? creature.GetFactionId(actor) : -1;
    // A reputation of 90 passes and 89 does not, unless the actor shares the target's faction.
    // Without the faction hook the actor counts as faction -1.
    if (reputation > 89 || lock.faction == faction) {
        return 0;
    }
    ObjectActionHandlersDoorsSignal(actor, target->m_idSelf, kScriptEventTrap);
    return 1;
}

// The flags belong to the actor and not to one target. If they stayed set after an action ended,
// the next lock or cutting action would skip its approach or its animation. The separate flag for
// opening doors is left alone.
void ClearPhase(CQVSObject* object) {
    Handlers::SetActorFlag(object->m_idSelf,
                           Handlers::FLAG_APPROACHED | Handlers::FLAG_UNLOCK_PHASE |
                               Handlers::FLAG_LOCK_PHASE | Handlers::FLAG_CUTTING_PHASE,
                           0);
}

void SendSkillData(CQVSObject* actor, uint64_t target, int roll, int skill, int dc, int take20, int result) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    if (!IsCreature(actor) || !calls.BroadcastSkillData) {
        return;
    }
    Handlers::SkillData data;
    data.m_oidObjects[0] = actor->m_idSelf;
    data.m_oidObjects[1] = target;
    const int32_t values[7] = {kSkillDataId, roll, skill, dc, take20, result, kSkillDataId};
    for (int i = 0; i < 7; ++i) {
        data.m_nInts[i] = values[i];
    }
    calls.BroadcastSkillData(actor, data);
}

// A tool in the creature's inventory loses one of its stack, or goes.
void UseUpTool(CQVSObject* actor, uint64_t tool) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    int stack = calls.GetStackSize ? calls.GetStackSize(tool) : 0;
    if (!IsCreature(actor) || stack <= 0 || !calls.GetPossessor ||
        calls.GetPossessor(tool) != actor->m_idSelf) {
        return;
    }
    if (stack > 1) {
        if (calls.SetStackSize) {
            calls.SetStackSize(tool, stack - 1);
        }
        return;
    }
    if (calls.DestroyItem) {
        calls.DestroyItem(actor, tool);
    }
    Post(0, actor->m_idSelf, tool, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
}

// In combat the roll is random, from 1 to 20. Out of combat, or without the combat hook, the actor
// gets a certain 20 and *take20 is set, which later changes how a failure is reported.
int Roll(CQVSObject* actor, int* take20) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    if (calls.GetInCombat && calls.GetInCombat(actor)) {
        *take20 = 0;
        return rand_wincompatible() % 20 + 1;
    }
    *take20 = 1;
    return 20;
}

// The reward doubles once the difficulty reaches the player level plus 20. At level 8 a difficulty
// of 27 gives 40 points and 28 gives 80.
int ExperienceFor(int dc) {
    int level = Handlers::GetCalls().GetPlayerLevel ? Handlers::GetCalls().GetPlayerLevel() : 1;
    return dc < level + 20 ? 5 * level : 10 * level;
}

void UseFirst(CQVSObject* actor, uint64_t target) {
    Params p;
    p.Object(target);
    Front(actor, ACTION_USE_OBJECT, kCurrentGroup, p);
}

int IsLeader(CQVSObject* actor) {
    return Handlers::GetCalls().IsPartyLeader && Handlers::GetCalls().IsPartyLeader(actor);
}

// Needs a view with a lock, because it writes through the pointer. The lock is cleared first, so a
// door is already unlocked when OpenDoor is called. A placeable is opened by a queued use action,
// and only for the party leader; for others it just ends up unlocked.
void UnlockSucceeded(CQVSObject* actor, ObjectActionHandlersDoorsLockView& lock, int dc) {
    *lock.locked = 0;
    if (lock.door != nullptr) {
        lock.door->OpenDoor(actor->m_idSelf);
    } else if (IsLeader(actor)) {
        UseFirst(actor, lock.object->m_idSelf);
    }
    Post(0, actor->m_idSelf, lock.object->m_idSelf, CServerAIMaster::EVENT_UNLOCK_OBJECT, nullptr);
    ObjectActionHandlersDoorsSignal(actor, lock.object->m_idSelf, kScriptEventUnlocked);
    VoiceChat(actor, kVoiceSuccess, 20);
    if (IsPartyMember(actor) && Handlers::GetCalls().DistributeExperience) {
        Handlers::GetCalls().DistributeExperience(ExperienceFor(dc));
    }
}

void UnlockFailed(CQVSObject* actor, CQVSObject* target) {
    VoiceChat(actor, kVoiceFailure, 100);
    CServerAIMaster* master = CQVSObject::AIMaster();
    int32_t one = 1;
    CScriptEvent* event =
        CQVSDoor::MakeScriptEvent(kScriptEventFailedToOpen, CGameObject::INVALID_OBJECT_ID, &one, 1);
    // The event is filed under day 0, time 0, so it is due at once. Without an AI master no queue
    // takes ownership, and the event has to be deleted here or it would leak.
    if (master != nullptr) {
        master->AddEventAbsoluteTime(0, 0, actor->m_idSelf, target->m_idSelf,
                                     CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    } else {
        CServerAIMaster::DeleteEventData(CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    }
}

// Skill-data result of an unlock attempt. A success always reports 1, also
// at a difficulty of 60 or more.
int UnlockResult(int success, int take20, int dc) {
    if (success) {
        return 1;
    }
    if (take20) {
        return dc >= 60 ? 5 : 3;
    }
    return 0;
}

// The roll against the lock, with everything that follows it.
void TryUnlock(CQVSObject* actor, ObjectActionHandlersDoorsLockView& lock, CQVSObjectActionNode* node) {
    int creature = IsCreature(actor);
    int take20 = 0;
    int roll = 0;
    int skill = 0;
    int dc = lock.OpenDC();
    // A difficulty of 0 counts as 1, for the roll as well as for the reported data and the
    // experience.
    if (dc == 0) {
        dc = 1;
    }
    // Success is the default, so an actor that is not a creature, or one that unlocks itself, gets
    // through without a roll. A creature out of combat with rank 4 and a tool bonus of 3 reaches
    // 20 + 4 + 3 = 27, which opens difficulty 27 but not 28.
    int success = 1;
    if (lock.object != actor && creature) {
        const Handlers::Calls& calls = Handlers::GetCalls();
        roll = Roll(actor, &take20);
        skill = calls.GetSkillRank ? calls.GetSkillRank(actor, kObjectActionHandlersDoorsSkillSecurity) : 0;
        uint64_t tool = IdParam(node, 1);
        if (node->m_nNumParams > 1 && calls.GetStackSize && calls.GetStackSize(tool) > 0 &&
            calls.GetToolBonus) {
            skill += calls.GetToolBonus(tool, node->GetInteger(2));
        }
        success = roll + skill >= dc;
    }
    if (success) {
        UnlockSucceeded(actor, lock, dc);
    } else {
        UnlockFailed(actor, lock.object);
    }
    SendSkillData(actor, lock.object->m_idSelf, roll, skill, dc, take20, UnlockResult(success, take20, dc));
    // The tool is spent on a failed attempt as well as on a successful one. This comes after the
    // roll, which still needs the tool for its stack size and bonus.
    if (node->m_nNumParams > 1) {
        UseUpTool(actor, IdParam(node, 1));
    }
}

// The approach and work-animation phases shared by unlocking and locking;
// 1 when the handler is done for this update.
int LockPrelude(CQVSObject* object, CQVSObjectActionNode* node, CQVSObject* target, uint8_t phaseFlag,
                int barKind) {
    uint64_t id = object->m_idSelf;
    // Range is tested on each pass, so an actor that has been moved away since the last one walks
    // back first. The flags already set are kept, and after the walk the work resumes at the phase
    // it had reached.
    if (!InUseRange(object, target->m_idSelf)) {
        WalkToTarget(object, node, target);
        return 1;
    }
    // First pass within range: the flag is set before the copy is queued, so the copy moves on to
    // the next phase after the actor has turned. The opening voice line comes in 20 of 100 cases,
    // and only for unlocking.
    if (!Handlers::GetActorFlag(id, Handlers::FLAG_APPROACHED)) {
        Handlers::SetActorFlag(id, Handlers::FLAG_APPROACHED, 1);
        FrontAgain(object, node, node->m_nGroupActionId);
        FaceObject(object, node->m_nGroupActionId, target->m_idSelf);
        if (phaseFlag == Handlers::FLAG_UNLOCK_PHASE && rand_wincompatible() % 100 <= 19) {
            VoiceChat(object, kVoiceUnlockStart, 100);
        }
        return 1;
    }
    // Second pass within range: the animation is queued in front of the copy, so the lock is
    // decided only after it has played. The 1.5 passed to the animation and the 1500 ms of the bar
    // go together and should be changed together.
    if (!Handlers::GetActorFlag(id, phaseFlag)) {
        Handlers::SetActorFlag(id, phaseFlag, 1);
        object->SetLockOrientationToObject(target->m_idSelf);
        FrontAgain(object, node, node->m_nGroupActionId);
        Params p;
        p.Int(target->AsQVSDoor() != nullptr ? kAnimationPickDoorLock : kAnimationPickLock);
        p.Float(1.0f);
        p.Float(1.5f);
        p.Int(1);
        Front(object, ACTION_PLAY_ANIMATION, node->m_nGroupActionId, p);
        StartBar(object, 1500, barKind);
        return 1;
    }
    return 0;
}

// Common exit for the final pass of unlocking, locking and cutting: it removes the timing bar,
// resets the phases and hands the result through, so a handler can return it directly.
int EndLockAction(CQVSObject* object, int result) {
    StopBar(object);
    ClearPhase(object);
    return result;
}

// The start shared by unlocking and locking: a living actor, the target the
// action names and, for a creature, the approach and work phases. The target
// to go on with, or null with *result set when the handler is done.
CQVSObject* BeginLockAction(CQVSObject* object, CQVSObjectActionNode* node, uint8_t phaseFlag, int barKind,
                            int* result) {
    *result = CQVSObject::ACTION_FAILED;
    // *result starts as a failure, so the early exits need only return null. When the prelude has
    // queued more work it becomes complete instead: this pass is over and the copy in the queue
    // carries on.
    if (!Handlers::LivingActor(object)) {
        return nullptr;
    }
    Activity(object);
    CQVSObject* target = FindServerObject(IdParam(node, 0));
    if (target == nullptr) {
        return nullptr;
    }
    // Only creatures walk, turn and play the animation. Any other actor goes straight on to the
    // lock in its first pass.
    if (IsCreature(object) && LockPrelude(object, node, target, phaseFlag, barKind)) {
        *result = CQVSObject::ACTION_COMPLETE;
        return nullptr;
    }
    return target;
}

// A lock that needs its key: the target hears of the failed opening and the
// actor is told a key is required.
void KeyRequired(CQVSObject* actor, CQVSObject* target) {
    ObjectActionHandlersDoorsSignal(actor, target->m_idSelf, kScriptEventFailedToOpen);
    Feedback(actor, kFeedbackKeyRequired, CGameObject::INVALID_OBJECT_ID);
}

// Queues an action on the door with the run flag at the back of the queue.
int AddDoorAction(CQVSObject* object, uint32_t action, uint64_t door, int run) {
    if (!object->m_bCommandable) {
        return 0;
    }
    Params p;
    p.Object(door);
    p.Int(run);
    Back(object, action, kNewGroup, p);
    return 1;
}

}  // namespace

int CQVSObjectActionHandlers::AIActionOpenDoor(CQVSObject* object, CQVSObjectActionNode* node) {
    uint64_t id = object->m_idSelf;
    uint64_t doorId = IdParam(node, 0);
    // A missing run parameter and an explicit 0 both become 1, so creatures always run to a door
    // they open. Closing keeps the 0.
    int run = node->m_nNumParams > 1 && node->GetInteger(1) != 0 ? node->GetInteger(1) : 1;
    CQVSObject* target = LivingActor(object) ? FindServerObject(doorId) : nullptr;
    if (target != nullptr) {
        Activity(object);
    }
    if (target == nullptr) {
        SetActorFlag(id, FLAG_DOOR_APPROACH, 0);
        return CQVSObject::ACTION_FAILED;
    }
    CQVSDoor* door = target->AsQVSDoor();
    if (IsCreature(object)) {
        if (door == nullptr) {
            return CQVSObject::ACTION_FAILED;
        }
        // A door that is in any state but closed needs no opening, so the action counts as done
        // before range, trap or lock are looked at.
        if (door->m_nAnimation != CQVSDoor::ANIMATION_CLOSED) {
            return CQVSObject::ACTION_COMPLETE;
        }
        if (object->GetAreaId() != door->GetAreaId() || !InUseRange(object, doorId)) {
            Params p;
            p.Object(doorId);
            p.Int(run);
            Front(object, ACTION_OPEN_DOOR, kNewGroup, p);
            // These steps are pushed in reverse of the order they run in: the walk, then the turn,
            // then half a second of waiting, then the opening. The turn and the wait are added
            // only for a locked door with precise use.
            if (door->m_bPreciseUse && door->m_bLocked) {
                Wait(object, kCurrentGroup, 0.5f);
                FaceObject(object, kCurrentGroup, doorId);
            }
            // The walk goes to the use point without the door as its
            // target: a move to a transition door that is shut would wait
            // at it for the door to open and never end.
            Move(object, object->m_nCurrentGroupActionId, doorId, run, door->GetAreaId(),
                 CGameObject::INVALID_OBJECT_ID);
            SetActorFlag(id, FLAG_DOOR_APPROACH, 1);
            return CQVSObject::ACTION_COMPLETE;
        }
        if (TrapRefuses(object, door)) {
            return CQVSObject::ACTION_FAILED;
        }
        // The lock is judged only within range, so a creature walks up to a locked door before it
        // learns that it cannot open it. The door is told of the failed attempt, and the approach
        // flag is reset for the next action.
        if (!EvaluateLock(object, door, 0)) {
            ObjectActionHandlersDoorsSignal(object, doorId, kScriptEventFailedToOpen);
            SetActorFlag(id, FLAG_DOOR_APPROACH, 0);
            return CQVSObject::ACTION_FAILED;
        }
        object->SetLockOrientationToObject(doorId);
        // A creature that was already in range has not set the flag by walking, so the action goes
        // round the queue once more after the facing lock is set. One that walked up passes here
        // at once.
        if (!GetActorFlag(id, FLAG_DOOR_APPROACH)) {
            Params p;
            p.Object(doorId);
            p.Int(run);
            Front(object, ACTION_OPEN_DOOR, kNewGroup, p);
            SetActorFlag(id, FLAG_DOOR_APPROACH, 1);
            return CQVSObject::ACTION_COMPLETE;
        }
    }
    // Actors that are not creatures arrive here directly, without range, trap or lock checks. The
    // handler does not open the door itself: it posts the event and then holds the actor for half
    // a second.
    SetActorFlag(id, FLAG_DOOR_APPROACH, 0);
    Post(0, id, doorId, CServerAIMaster::EVENT_OPEN_OBJECT, nullptr);
    Wait(object, node->m_nGroupActionId, 0.5f);
    return CQVSObject::ACTION_COMPLETE;
}

int CQVSObjectActionHandlers::AIActionCloseDoor(CQVSObject* object, CQVSObjectActionNode* node) {
    if (!LivingActor(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    Activity(object);
    uint64_t targetId = IdParam(node, 0);
    int run = node->m_nNumParams > 1 ? node->GetInteger(1) : 0;
    CQVSObject* target = FindServerObject(targetId);
    if (target == nullptr) {
        return CQVSObject::ACTION_FAILED;
    }
    if (IsCreature(object)) {
        // Creatures can close placeables as well as doors, while the opening handler accepts only
        // doors from them.
        if (target->AsQVSDoor() == nullptr && target->AsQVSPlaceable() == nullptr) {
            return CQVSObject::ACTION_FAILED;
        }
        if (object->GetAreaId() != target->GetAreaId() || !InUseRange(object, targetId)) {
            // The close action is pushed first and the walk after it, so the walk runs first. No
            // flag is needed: the next pass finds the creature in range and goes on to the event.
            uint16_t group = node->m_nGroupActionId;
            Params p;
            p.Object(targetId);
            p.Int(run);
            Front(object, ACTION_CLOSE_DOOR, kNewGroup, p);
            Move(object, group, targetId, run, target->GetAreaId(), CGameObject::INVALID_OBJECT_ID);
            return CQVSObject::ACTION_COMPLETE;
        }
    }
    object->SetLockOrientationToObject(targetId);
    Post(0, object->m_idSelf, targetId, CServerAIMaster::EVENT_CLOSE_OBJECT, nullptr);
    Wait(object, node->m_nGroupActionId, 0.5f);
    return CQVSObject::ACTION_COMPLETE;
}

int CQVSObjectActionHandlers::AIActionUnlockObject(CQVSObject* object, CQVSObjectActionNode* node) {
    int result = 0;
    CQVSObject* target = BeginLockAction(object, node, FLAG_UNLOCK_PHASE, 7, &result);
    if (target == nullptr) {
        return result;
    }
    int creature = IsCreature(object);
    if (TrapRefuses(object, target)) {
        ClearPhase(object);
        return CQVSObject::ACTION_FAILED;
    }
    ObjectActionHandlersDoorsLockView lock(target);
    // The hook says the target can be opened as it is, so neither a roll nor a tool is spent. A
    // door opens directly and a placeable gets a use action at the front of the queue. Without the
    // hook the handler goes on to its own checks.
    if (creature && s_cCalls.EvaluateLock && s_cCalls.EvaluateLock(object, target, 0)) {
        if (lock.door != nullptr) {
            lock.door->OpenDoor(object->m_idSelf);
        } else if (lock.placeable != nullptr) {
            UseFirst(object, target->m_idSelf);
        }
        return EndLockAction(object, CQVSObject::ACTION_COMPLETE);
    }
    // The test for a lock must come first, since the pointer is null for objects that are neither
    // doors nor placeables. They get the same message as an unlocked target.
    if (!lock.HasLock() || !*lock.locked) {
        Feedback(object, kFeedbackNotLocked, CGameObject::INVALID_OBJECT_ID);
        return EndLockAction(object, CQVSObject::ACTION_FAILED);
    }
    // No roll can open a lock that needs its key, so the attempt ends before TryUnlock and the
    // tool is kept. The skill data reports zeros with result 5, the same code as a take-20 that
    // fails at difficulty 60 or more.
    if (lock.keyRequired) {
        KeyRequired(object, target);
        SendSkillData(object, target->m_idSelf, 0, 0, 0, 0, 5);
        VoiceChat(object, kVoiceFailure, 100);
        return EndLockAction(object, CQVSObject::ACTION_FAILED);
    }
    // A failed roll also ends the action as complete: the attempt was made, and TryUnlock has
    // already reported how it went.
    TryUnlock(object, lock, node);
    return EndLockAction(object, CQVSObject::ACTION_COMPLETE);
}

int CQVSObjectActionHandlers::AIActionLockObject(CQVSObject* object, CQVSObjectActionNode* node) {
    int result = 0;
    CQVSObject* target = BeginLockAction(object, node, FLAG_LOCK_PHASE, 8, &result);
    if (target == nullptr) {
        return result;
    }
    int creature = IsCreature(object);
    // A nonzero answer from the hook ends the action as complete before the handler's own checks;
    // the lock is not written here in that case.
    if (creature && s_cCalls.EvaluateLock && s_cCalls.EvaluateLock(object, target, 1)) {
        return EndLockAction(object, CQVSObject::ACTION_COMPLETE);
    }
    ObjectActionHandlersDoorsLockView lock(target);
    if (!lock.HasLock()) {
        return EndLockAction(object, CQVSObject::ACTION_FAILED);
    }
    if (*lock.locked) {
        Feedback(object, kObjectActionHandlersDoorsFeedbackLocked, target->m_idSelf);
        return EndLockAction(object, CQVSObject::ACTION_FAILED);
    }
    if (lock.keyRequired) {
        KeyRequired(object, target);
        return EndLockAction(object, CQVSObject::ACTION_FAILED);
    }
    int take20 = 0;
    int roll = creature ? Roll(object, &take20) : 0;
    int skill = creature && s_cCalls.GetSkillRank
                    ? s_cCalls.GetSkillRank(object, kObjectActionHandlersDoorsSkillSecurity)
                    : 0;
    // Locking uses the closing difficulty, again with 0 raised to 1. It takes no tool and gives no
    // experience. Out of combat a rank of 5 gives 20 + 5 = 25, which is enough for difficulty 25
    // and fails at 26 with result 3.
    int dc = lock.closeDC != 0 ? lock.closeDC : 1;
    int success = !creature || target == object || roll + skill >= dc;
    if (success) {
        *lock.locked = 1;
        Post(0, object->m_idSelf, target->m_idSelf, CServerAIMaster::EVENT_LOCK_OBJECT, nullptr);
        ObjectActionHandlersDoorsSignal(object, target->m_idSelf, kScriptEventLocked);
    }
    SendSkillData(object, target->m_idSelf, roll, skill, dc, take20, success ? 1 : take20 ? 3 : 0);
    return EndLockAction(object, CQVSObject::ACTION_COMPLETE);
}

int CQVSObjectActionHandlers::AIActionDoorBlade(CQVSObject* object, CQVSObjectActionNode* node) {
    if (!LivingActor(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    Activity(object);
    CQVSObject* target = FindServerObject(IdParam(node, 0));
    CQVSDoor* door = target != nullptr ? target->AsQVSDoor() : nullptr;
    // Cutting needs a creature with a blade and a door to cut.
    if (door == nullptr || !IsCreature(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    uint64_t id = object->m_idSelf;
    const uint32_t kHands[2] = {0x10, 0x20};
    // This loop and the combat state come before the phase checks, so they are repeated on each
    // pass. An item that is already powered is not powered again.
    for (uint32_t slot : kHands) {
        uint64_t item =
            s_cCalls.GetItemInSlot ? s_cCalls.GetItemInSlot(object, slot) : CGameObject::INVALID_OBJECT_ID;
        if (item != CGameObject::INVALID_OBJECT_ID && s_cCalls.IsPoweredItem &&
            s_cCalls.IsPoweredItem(item) && s_cCalls.PowerItem) {
            s_cCalls.PowerItem(item);
        }
    }
    if (s_cCalls.SetCombatState) {
        s_cCalls.SetCombatState(object, 1, 2);
    }
    if (!InUseRange(object, door->m_idSelf, 1)) {
        WalkToTarget(object, node, door);
        return CQVSObject::ACTION_COMPLETE;
    }
    if (!GetActorFlag(id, FLAG_APPROACHED)) {
        SetActorFlag(id, FLAG_APPROACHED, 1);
        FrontAgain(object, node, node->m_nGroupActionId);
        FaceObject(object, node->m_nGroupActionId, door->m_idSelf);
        return CQVSObject::ACTION_COMPLETE;
    }
    // The cutting phase has its own flag but shares the approach flag with unlocking and locking.
    // As there, the 2.0 passed to the animation matches the 2000 ms of the bar.
    if (!GetActorFlag(id, FLAG_CUTTING_PHASE)) {
        SetActorFlag(id, FLAG_CUTTING_PHASE, 1);
        object->SetLockOrientationToObject(door->m_idSelf);
        FrontAgain(object, node, node->m_nGroupActionId);
        Params p;
        p.Int(kAnimationDoorBlade);
        p.Float(1.0f);
        p.Float(2.0f);
        p.Int(1);
        Front(object, ACTION_PLAY_ANIMATION, node->m_nGroupActionId, p);
        StartBar(object, 2000, 9);
        return CQVSObject::ACTION_COMPLETE;
    }
    if (TrapRefuses(object, door)) {
        return EndLockAction(object, CQVSObject::ACTION_FAILED);
    }
    if (!InUseRange(object, door->m_idSelf)) {
        return EndLockAction(object, CQVSObject::ACTION_COMPLETE);
    }
    if (!door->m_bLocked) {
        Feedback(object, kFeedbackNotLocked, CGameObject::INVALID_OBJECT_ID);
        return EndLockAction(object, CQVSObject::ACTION_FAILED);
    }
    // Cutting ignores the difficulty and the key requirement: there is no roll, no skill data and
    // no experience. The lock is cleared before OpenDoor, as in a normal unlock.
    door->m_bLocked = 0;
    door->OpenDoor(id);
    Post(0, id, door->m_idSelf, CServerAIMaster::EVENT_UNLOCK_OBJECT, nullptr);
    VoiceChat(object, kVoiceSuccess, 20);
    return EndLockAction(object, CQVSObject::ACTION_COMPLETE);
}

int CQVSObjectActionHandlers::AddOpenDoorAction(CQVSObject* object, uint64_t door, int run) {
    return AddDoorAction(object, ACTION_OPEN_DOOR, door, run);
}

int CQVSObjectActionHandlers::AddCloseDoorAction(CQVSObject* object, uint64_t door, int run) {
    return AddDoorAction(object, ACTION_CLOSE_DOOR, door, run);
}

int CQVSObjectActionHandlers::AddUnlockObjectAction(CQVSObject* object, uint64_t target, uint64_t tool,
                                                    int propertyIndex) {
    if (!object->m_bCommandable) {
        return 0;
    }
    // Creatures need the security skill, and without the hook they are refused too. Checking here
    // tells the player at once, before an action is queued and the creature walks off.
    if (IsCreature(object) && !(s_cCalls.GetCanUseSkill &&
                                s_cCalls.GetCanUseSkill(object, kObjectActionHandlersDoorsSkillSecurity))) {
        Feedback(object, kFeedbackCannotUseSkill, CGameObject::INVALID_OBJECT_ID);
        return 0;
    }
    // The order is fixed by the handler: parameter 0 is the target, 1 the tool and 2 the property
    // index used for the tool's bonus.
    Params p;
    p.Object(target);
    p.Object(tool);
    p.Int(propertyIndex);
    Back(object, ACTION_UNLOCK_OBJECT, kNewGroup, p);
    return 1;
}

int CQVSObjectActionHandlers::AddLockObjectAction(CQVSObject* object, uint64_t target) {
    // The same skill rule as for unlocking, but a refusal here sends no message and shows only in
    // the return value.
    if (!object->m_bCommandable ||
        (IsCreature(object) && !(s_cCalls.GetCanUseSkill &&
                                 s_cCalls.GetCanUseSkill(object, kObjectActionHandlersDoorsSkillSecurity)))) {
        return 0;
    }
    Params p;
    p.Object(target);
    Back(object, ACTION_LOCK_OBJECT, kNewGroup, p);
    return 1;
}

int CQVSObjectActionHandlers::AddDoorBladeAction(CQVSObject* object, uint64_t door) {
    // Only commandability is checked here. Whether the target is a door and the actor a creature
    // is decided when the action runs, so a 1 means queued and not that the cut will succeed.
    if (!object->m_bCommandable) {
        return 0;
    }
    Params p;
    p.Object(door);
    Back(object, ACTION_DOOR_BLADE, kNewGroup, p);
    return 1;
}
