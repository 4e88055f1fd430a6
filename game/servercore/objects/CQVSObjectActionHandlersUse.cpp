// Using placeables and container items.
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CScriptEvent.h"

using namespace objactions;
using Handlers = CQVSObjectActionHandlers;

namespace {

const int kObjectActionHandlersUseFeedbackLocked = 13;
const uint16_t kScriptEventUsed = 25;
const uint16_t kObjectActionHandlersUseScriptEventTrap = 26;
const int32_t kAnimationPlaceableOpening = 312;
const int kObjectActionHandlersUseSoundPriorityGroup = 22;

// Falls back to a plain event carrying only its type when the hook is missing or returns null, so
// an event is posted either way. The event is handed to Post and not touched afterwards.
void Signal(CQVSObject* from, uint64_t target, uint16_t type) {
    const CQVSPlaceable::Calls& calls = CQVSPlaceable::GetCalls();
    CScriptEvent* event = calls.MakeScriptEvent
                              ? calls.MakeScriptEvent(type, CGameObject::INVALID_OBJECT_ID, nullptr, 0)
                              : nullptr;
    if (event == nullptr) {
        event = new CScriptEvent;
        event->m_nType = type;
    }
    Post(0, from->m_idSelf, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// The walk to the target: move, check radius, face, wait, use again.
void WalkToUse(CQVSObject* object, CQVSObjectActionNode* node, CQVSObject* target) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    // These defaults are kept when GetUseRange is missing: the user's own position with a range of
    // 0.
    Vector point = object->m_vPosition;
    float range = 0.0f;
    if (calls.GetUseRange) {
        calls.GetUseRange(object, target->m_idSelf, &point, &range);
    }
    uint16_t group = node->m_nGroupActionId;
    FrontAgain(object, node, group);
    Params wait;
    wait.Float(0.5f);
    Front(object, ACTION_WAIT, group, wait);
    Params face;
    face.Object(target->m_idSelf);
    Front(object, ACTION_CHANGE_FACING_OBJECT, group, face);
    Params check;
    check.Object(target->m_idSelf);
    check.Int(1);
    check.Float(range);
    check.Float(range);
    check.Int(1);
    Front(object, ACTION_CHECK_MOVE_TO_OBJECT_RADIUS, group, check);
    if (calls.AddMoveToPointActionToFront) {
        calls.AddMoveToPointActionToFront(object, group, point, object->GetAreaId(), target->m_idSelf, 1,
                                          range);
    }
}

// Returns 1 when the trap goes off, which makes AIActionUseObject fail before the container is
// opened or the used event is sent. Actors that are not creatures never set it off here.
int TrapRefuses(CQVSObject* actor, CQVSPlaceable* placeable) {
    if (!IsCreature(actor) || !placeable->m_bTrapFlag) {
        return 0;
    }
    // This is the placeable's view of the actor. At 90 or above, or with the same faction, the
    // actor passes; at 89 with another faction the trap event is sent.
    int reputation = Handlers::GetReputation(placeable, actor->m_idSelf, 0);
    const CQVSObject::CreatureCalls& creature = CQVSObject::GetCreatureCalls();
    int faction = creature.GetFactionId ? creature.GetFactionId(actor) : -1;
    if (reputation > 89 || placeable->m_nFactionId == faction) {
        return 0;
    }
    Signal(actor, placeable->m_idSelf, kObjectActionHandlersUseScriptEventTrap);
    return 1;
}

// The result is treated as milliseconds by OpenContainer; 0 means no sound length is known.
int PlaySoundAt(CQVSObject* placeable, const CQelString& sound) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    return calls.Play3DOneShotSound ? calls.Play3DOneShotSound(sound, placeable->m_vPosition,
                                                               kObjectActionHandlersUseSoundPriorityGroup)
                                    : 0;
}

// 1 when the use is done for this update without the used event.
int OpenContainer(CQVSObject* actor, CQVSObjectActionNode* node, CQVSPlaceable* placeable) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    CQelString sound = calls.GetOpenedSound ? calls.GetOpenedSound(placeable) : CQelString();
    // Here no inventory is opened and nothing is waited for; returning 0 lets the caller send the
    // used event at once.
    if (!(calls.IsPlayerCreature && calls.IsPlayerCreature(actor))) {
        placeable->m_bShownOpen = 0;
        actor->SetAnimation(CQVSPlaceable::ANIMATION_OPEN);
        PlaySoundAt(placeable, sound);
        return 0;
    }
    // Already open: the use ends quietly, with no second opening and no used event.
    if (placeable->m_bOpen) {
        return 1;
    }
    if (!placeable->m_bShownOpen) {
        int fireAndForget = 0;
        int length = calls.GetAnimationLength
                         ? calls.GetAnimationLength(placeable, kAnimationPlaceableOpening, &fireAndForget)
                         : -1;
        int soundLength = PlaySoundAt(placeable, sound);
        // The wait covers the longer of animation and sound. An animation of 1200 with a sound of
        // 2000 waits 2.0 seconds, with a sound of 800 it waits 1.2. An unknown length (-1) keeps
        // 0.5, and a length of 0 waits 0 seconds whatever the sound.
        float seconds = 0.5f;
        if (length >= 0) {
            seconds = length / 1000.0f;
            if (length != 0 && soundLength > length) {
                seconds = soundLength / 1000.0f;
            }
        }
        // The use is pushed before the wait so that the wait ends up in front of it.
        FrontAgain(actor, node, node->m_nGroupActionId);
        Params wait;
        wait.Float(seconds);
        Front(actor, ACTION_WAIT, node->m_nGroupActionId, wait);
        placeable->SetAnimation(CQVSPlaceable::ANIMATION_OPEN);
        placeable->m_bShownOpen = 1;
        return 1;
    }
    placeable->OpenInventory(actor->m_idSelf, 0);
    // Cleared so that the next use plays the opening again instead of going straight to the
    // inventory.
    placeable->m_bShownOpen = 0;
    placeable->m_fAnimationSpeed = 1.0f;
    return 0;
}

}  // namespace

// The checks run from general to specific: actor, dialog, target, range, then kind of target. For
// a placeable the order is useable, trap, lock, and only then the used event. A creature out of
// range ends this pass as complete with the use queued again behind a walk, so all checks are
// repeated on arrival.
int CQVSObjectActionHandlers::AIActionUseObject(CQVSObject* object, CQVSObjectActionNode* node) {
    if (!LivingActor(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    const CQVSObject::ServerCalls& server = CQVSObject::GetServerCalls();
    if (IsPartyMember(object) && server.GetGlobalDialogState && server.GetGlobalDialogState()) {
        return CQVSObject::ACTION_FAILED;
    }
    uint64_t targetId = static_cast<uint32_t>(node->GetInteger(0));
    CQVSObject* target = FindServerObject(targetId);
    if (target == nullptr || !LivingActor(target)) {
        return CQVSObject::ACTION_FAILED;
    }
    // A target that is in no area cannot be walked to, so the range test is skipped for it, as it
    // is for users that are not creatures.
    if (IsCreature(object) && target->GetAreaId() != CGameObject::INVALID_OBJECT_ID) {
        if (s_cCalls.ActivityManager) {
            s_cCalls.ActivityManager(object, 2);
        }
        if (s_cCalls.SetActivity) {
            s_cCalls.SetActivity(object, 4);
        }
        if (!(s_cCalls.GetIsInUseRange && s_cCalls.GetIsInUseRange(object, targetId, 0))) {
            WalkToUse(object, node, target);
            return CQVSObject::ACTION_COMPLETE;
        }
    }
    object->SetLockOrientationToObject(targetId);
    CQVSPlaceable* placeable = target->AsQVSPlaceable();
    // Container items end here without a used event. Only a player creature toggles the container;
    // for others the action completes with no further effect.
    if (target->m_nObjectType == CGameObject::OBJECT_TYPE_ITEM && s_cCalls.IsContainerItem &&
        s_cCalls.IsContainerItem(targetId)) {
        if (s_cCalls.IsPlayerCreature && s_cCalls.IsPlayerCreature(object) && s_cCalls.ToggleContainerItem) {
            s_cCalls.ToggleContainerItem(object, targetId);
        }
        return CQVSObject::ACTION_COMPLETE;
    }
    // Any other target that is not a placeable counts as a completed use, with only the
    // orientation lock applied.
    if (placeable == nullptr) {
        return CQVSObject::ACTION_COMPLETE;
    }
    if (!placeable->m_bUseable) {
        return CQVSObject::ACTION_FAILED;
    }
    if (TrapRefuses(object, placeable)) {
        return CQVSObject::ACTION_FAILED;
    }
    if (placeable->m_bHasInventory) {
        // A lock stops creatures only. When EvaluateLock is missing, a locked container stays shut
        // for them.
        int canOpen = !placeable->m_bLocked || !IsCreature(object) ||
                      (s_cCalls.EvaluateLock && s_cCalls.EvaluateLock(object, placeable, 0));
        if (canOpen) {
            if (OpenContainer(object, node, placeable)) {
                return CQVSObject::ACTION_COMPLETE;
            }
        } else {
            // Control goes on to the used event below, so the placeable's script hears of the
            // attempt even when the lock held.
            Feedback(object, kObjectActionHandlersUseFeedbackLocked, targetId);
        }
    }
    Signal(object, targetId, kScriptEventUsed);
    return CQVSObject::ACTION_COMPLETE;
}

// Checks only that the object accepts commands. Whether the target exists is tested when
// AIActionUseObject runs.
int CQVSObjectActionHandlers::AddUseObjectAction(CQVSObject* object, uint64_t target) {
    if (!object->m_bCommandable) {
        return 0;
    }
    Params p;
    p.Object(target);
    Back(object, ACTION_USE_OBJECT, kNewGroup, p);
    return 1;
}
