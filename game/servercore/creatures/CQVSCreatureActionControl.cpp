// Clearing and cancelling actions, the excited and ambient animation state,
// the two effect-list routines run on every effect change, disguise, mode
// toggles and keys.
#include "C2DA.h"
#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CPathfindInformation.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSAmbientSound.h"
#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"

using namespace CreatureConstants;

namespace {

// Action types the clear step knows.
enum : uint32_t {
    // The values are compared with m_nActionId of queued nodes, so they must match the types those
    // nodes are created with.
    kCreatureActionControlActionMoveToPoint = 1,
    kActionPickUpItem = 7,
    kActionEquipItem = 8,
    kActionDropItem = 9,
    kActionUnequipItem = 11,
    kActionPhysicalAttacks = 12,
    kCreatureActionControlActionCastPower = 15,
    kActionWaitForEndOfRound = 16,
    kActionOpenDoor = 20,
    // The next two values, 26 and 27, have no name here; ClearAction reaches them as this constant
    // plus one and plus two.
    kActionDisarmMine = 25,
    kActionExamineMine = 28,
    kActionSetMine = 29,
    kActionUnlock = 38,
    kActionLock = 39,
    kActionUseObject = 40,
    kActionRest = 42,
    kActionItemPower = 46,
    kActionCounterPower = 50,
    kActionPickPocket = 54,
    kActionHeal = 56,
    kActionFollowLeader = 61,
    kActionCutThroughDoor = 67,
    kActionTotalDefence = 68,
    kActionMeditation = 69,
    kCreatureActionControlActionFollowOwner = 70,
    kCreatureActionControlActionSwitchWeapons = 71
};

// Slots of the creature's action progress values.
enum {
    // Used as indexes into m_nActionProgress, counting from 0, so a new slot in the middle shifts
    // the meaning of those behind it.
    kProgressPickUp,
    kProgressDrop,
    kProgressUnlock,
    kProgressLock,
    kProgressHeal,
    kProgressMine,
    kProgressPickPocket,
    kProgressCutDoor,
    kProgressTotalDefence
};

const int32_t kAnimationPlaceableActivated = 10075;
const int32_t kAnimationPlaceableDeactivated = 10076;
// Written to m_nStance when total defence or meditation is cleared.
const uint8_t kNoStance = 255;
// Together with the sanctuary type this bounds the stretch of the effect list that
// RemoveCombatInvisibilityEffects walks, 47 to 63.
const uint16_t kEffectInvisibility = 47;
const uint16_t kEffectSanctuary = 63;
const uint16_t kEffectDeath = 19;
const uint16_t kEffectAbilityIncrease = 36;
const uint16_t kEffectAbilityDecrease = 37;
const uint8_t kRoundActionEquip = 6;
const uint8_t kRoundActionUnequip = 7;
const int kSkillStealth = 2;
const int kFeedbackNoStealthInCombat = 60;
const int kFeedbackUnlocked = 16;
const int kNumEquipmentSlots = 20;

// The effect types whose first position the statistics keep, in slot order.
const uint16_t kTrackedEffectTypes[26] = {1,  2,  10, 12, 13, 22, 23, 26, 29, 33, 36, 47, 48,
                                          50, 55, 58, 59, 61, 63, 65, 67, 70, 71, 73, 75, 76};

uint64_t NodeObject(const CQVSObjectActionNode* node, int index) {
    // Going through uint32_t keeps a negative integer from being sign-extended: -1 becomes
    // 4294967295, not a value with all 64 bits set.
    return static_cast<uint32_t>(node->GetInteger(index));
}

CQVSMessage* Message() {
    // Gives null while there is no server, so callers have to test the result before sending.
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->m_pQVSMessage : nullptr;
}

// The player of the creature is told that an item action ended unfinished.
void SendItemCancel(CQVSCreature* creature, const CQVSObjectActionNode* node) {
    CQVSPlayer* player = creature->GetControllingPlayer();
    CQVSMessage* message = Message();
    // A creature without a controlling player has nobody to tell, and the clear step goes on
    // without a message.
    if (player == nullptr || message == nullptr) {
        return;
    }
    const uint32_t id = player->m_nPlayerID;
    switch (node->m_nActionId) {
        case kActionPickUpItem:
            message->SendServerToPlayerInventory_PickupCancel(id, NodeObject(node, 0));
            break;
        case kActionEquipItem:
            message->SendServerToPlayerInventory_EquipCancel(id, NodeObject(node, 0),
                                                             static_cast<uint32_t>(node->GetInteger(1)));
            break;
        case kActionDropItem:
            message->SendServerToPlayerInventory_DropCancel(id, NodeObject(node, 0));
            break;
        case kActionUnequipItem:
            message->SendServerToPlayerInventory_UnequipCancel(id, NodeObject(node, 0));
            break;
        default:
            break;
    }
}

// The first position whose effect type is at least type; the count when none.
int FirstAtLeast(const CQelArrayList<CGameEffect*>& effects, uint16_t type) {
    // The scan stops at the first type that is large enough, which is right only while the list is
    // sorted by rising type. With types 10, 36, 63 and a wanted type of 47 it gives 2; an empty
    // list gives 0.
    int i = 0;
    while (i < effects.m_nCount && effects[i]->m_nType < type) {
        ++i;
    }
    return i;
}

int CompareTags(const CQelString& a, const CQelString& b) {
    // Nonzero means the tags are equal, the opposite of a strcmp-style result.
    return a.LowerCase() == b.LowerCase();
}

}  // namespace

// Undoes what a queued action has set on the creature, and returns 1 when the node may go or 0
// when it must stay. It neither unlinks nor deletes the node; CancelAction and RemoveAction do
// that after a result of 1. A null node counts as cleared.
int CQVSCreature::ClearAction(CQVSObjectActionNode* node, int isHead) {
    if (node == nullptr) {
        return 1;
    }
    // The refusal comes before any side effect, so an action that can't be interrupted keeps its
    // progress and no cancel message goes out.
    if (!node->m_bInterruptable) {
        return 0;
    }
    SendItemCancel(this, node);
    switch (node->m_nActionId) {
        case kCreatureActionControlActionMoveToPoint:
        case kCreatureActionControlActionFollowOwner:
            // Both the followed object and the walk point are dropped, since either one may be
            // what the creature was heading for.
            if (m_pcPathfindInformation != nullptr) {
                m_pcPathfindInformation->m_oidTarget = INVALID_OBJECT_ID;
                m_pcPathfindInformation->m_vWalkTarget = Vector(0.0f, 0.0f, 0.0f);
            }
            m_nMovementState = 1;
            break;
        case kActionPickUpItem:
            SetAnimation(kAnimationReady);
            m_nActionProgress[kProgressPickUp] = 0;
            break;
        case kActionUnlock:
        case kActionLock:
            SetAnimation(kAnimationReady);
            // The two actions share this case but count in separate slots: type 38 resets slot 2
            // and type 39 resets slot 3.
            m_nActionProgress[node->m_nActionId == kActionUnlock ? kProgressUnlock : kProgressLock] = 0;
            StopGuiTimingBar();
            break;
        case kActionHeal:
            SetAnimation(kAnimationReady);
            m_nActionProgress[kProgressHeal] = 0;
            break;
        case kActionDropItem:
            SetAnimation(kAnimationReady);
            m_nActionProgress[kProgressDrop] = 0;
            break;
        case kActionPhysicalAttacks:
            m_oidAttackTarget = INVALID_OBJECT_ID;
            m_oidAttemptedAttackTarget = INVALID_OBJECT_ID;
            SetAnimation(kAnimationReady);
            // Equipment changes that were scheduled in the combat round are turned into ordinary
            // actions now that the attack no longer runs.
            ProcessPendingCombatActions();
            break;
        case kCreatureActionControlActionCastPower:
        case kActionItemPower:
            m_oidAttemptedSpellTarget = INVALID_OBJECT_ID;
            m_oidSpellTarget = INVALID_OBJECT_ID;
            // A cast is also entered in the combat round, so it has to be taken out there as well
            // as from the queue.
            if (m_pcCombatRound != nullptr) {
                m_pcCombatRound->RemoveSpellAction();
            }
            // Powers and item powers share the targets but each has its own progress counter.
            if (node->m_nActionId == kCreatureActionControlActionCastPower) {
                m_nPowerProgress = 0;
            } else {
                m_nItemPowerProgress = 0;
            }
            SetAnimation(kAnimationReady);
            ProcessPendingCombatActions();
            break;
        case kActionOpenDoor:
            SetAnimation(kAnimationReady);
            m_nDoorOpening = 0;
            break;
        case kActionDisarmMine:
        // Types 25 to 29 are all mine actions and share one progress slot, the timing bar and
        // m_nMineProgress.
        case kActionDisarmMine + 1:
        case kActionDisarmMine + 2:
        case kActionExamineMine:
        case kActionSetMine:
            SetAnimation(kAnimationReady);
            StopGuiTimingBar();
            m_nActionProgress[kProgressMine] = 0;
            m_nMineProgress = 0;
            break;
        case kActionUseObject: {
            CQVSObject* used = LookUpServerObject(NodeObject(node, 0));
            CQVSPlaceable* placeable = used != nullptr ? used->AsQVSPlaceable() : nullptr;
            // A target that is gone or is no placeable gives null here, and one that is not in use
            // is left untouched.
            if (placeable != nullptr && placeable->m_bInUse) {
                placeable->m_bInUse = 0;
                // Only a placeable still showing the activated animation is switched back; another
                // animation is kept.
                if (placeable->m_nAnimation == kAnimationPlaceableActivated) {
                    placeable->SetAnimation(kAnimationPlaceableDeactivated);
                }
                placeable->m_fAnimationSpeed = 1.0f;
            }
            break;
        }
        case kActionRest:
            // The number is the feedback message that CancelRest sends.
            CancelRest(20);
            break;
        case kActionCounterPower:
            // Mode 0 is also what ToggleMode sets to switch a combat mode off.
            SetCombatMode(0, 1);
            break;
        case kActionPickPocket:
            SetAnimation(kAnimationReady);
            m_nActionProgress[kProgressPickPocket] = 0;
            break;
        case kActionFollowLeader:
            ResetPartyFollowSlot();
            break;
        case kActionCutThroughDoor:
            SetAnimation(kAnimationReady);
            m_nActionProgress[kProgressCutDoor] = 0;
            StopGuiTimingBar();
            break;
        case kActionTotalDefence:
            m_nStance = kNoStance;
            // Unlike most other cases this one ends in the combat stance animation rather than the
            // plain ready one.
            SetAnimation(kAnimationCombatReady);
            ProcessPendingCombatActions();
            break;
        case kActionMeditation:
            m_nStance = kNoStance;
            // The ambient state is worked out again after the stance is gone and before the ready
            // animation is set.
            RecomputeAmbientAnimationState();
            SetAnimation(kAnimationReady);
            break;
        case kCreatureActionControlActionSwitchWeapons:
            SetAnimation(kAnimationReady);
            break;
        default:
            // Conversations and their resumption are the object base's.
            CQVSObject::ClearAction(node, isHead);
            break;
    }
    // A move that is still waiting further back in the queue has not touched the animation, so
    // only clearing the head resets it.
    if (node->m_nActionId == kCreatureActionControlActionMoveToPoint && isHead && Message() != nullptr) {
        SetAnimation(kAnimationReady);
    }
    // Runs for every action type that was cleared, so no cancelled action leaves the creature
    // turned towards its old target.
    SetLockOrientationToObject(INVALID_OBJECT_ID);
    // The creature has one start day and time, not one per node. Dropping a later entry must not
    // reset them under the action at the head.
    if (isHead) {
        m_nActionStartDay = 0;
        m_nActionStartTime = 0;
    }
    return 1;
}

// Puts the creature's follow data back to its default-constructed state, but only if it is found
// in one of the party slots.
void CQVSCreature::ResetPartyFollowSlot() {
    if (!m_bPartyMember) {
        return;
    }
    const CServerQelAppServices& services = g_cServerQelAppServices;
    // Without the service the count is 0 and the loop below does nothing.
    const int count = services.GetPartySlotCount != nullptr ? services.GetPartySlotCount() : 0;
    // At most three slots are looked at, whatever count the service reports.
    for (int slot = 0; slot < count && slot < 3; ++slot) {
        CServerPartySlot entry;
        if (services.GetPartySlot != nullptr && services.GetPartySlot(slot, &entry) &&
            entry.m_pServerCreature == this && m_pPartyFollowInfo != nullptr) {
            *m_pPartyFollowInfo = CQVSCreaturePartyFollowInfo();
        }
    }
}

// Removes the nodes of one group and returns 1 if at least one went. Nodes that ClearAction
// refuses stay in the queue, so a group can be removed in part.
int CQVSCreature::CancelAction(uint16_t, uint16_t groupId) {
    int removed = 0;
    CQelLinkedListNode* head = m_lQueuedActions.GetHeadPos();
    CQelLinkedListNode* pos = head;
    while (pos != nullptr) {
        // The next position is read first because this one may be removed below.
        CQelLinkedListNode* next = pos->m_pNext;
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        // The head is the one found on entry. If it is removed, the entry that moves up to the
        // front is still cleared as a waiting one, with isHead 0.
        if (node->m_nGroupActionId == groupId && ClearAction(node, pos == head ? 1 : 0) == 1) {
            m_lQueuedActions.Remove(pos);
            // Taking the position out of the list leaves the node itself allocated, so it is freed
            // here.
            delete node;
            removed = 1;
        }
        pos = next;
    }
    return removed;
}

// Removes only the first action of the given type. If that one refuses to be cleared the search
// ends with 0, even when a later node of the same type could have been removed.
int CQVSCreature::RemoveAction(uint32_t actionType) {
    CQelLinkedListNode* head = m_lQueuedActions.GetHeadPos();
    for (CQelLinkedListNode* pos = head; pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (node->m_nActionId != actionType) {
            continue;
        }
        if (ClearAction(node, pos == head ? 1 : 0) != 1) {
            return 0;
        }
        m_lQueuedActions.Remove(pos);
        delete node;
        return 1;
    }
    return 0;
}

// Moves equip and unequip entries from the combat round's schedule to the creature's own actions.
// Other scheduled entries stay in the round.
void CQVSCreature::ProcessPendingCombatActions() {
    if (m_pcCombatRound == nullptr) {
        return;
    }
    std::vector<CQVSCombatRoundAction*>& actions = m_pcCombatRound->m_lstScheduledActions;
    // Walking from the back makes erasing safe for the index: an erase at i shifts only entries
    // after i, which have been handled already.
    for (int i = static_cast<int>(actions.size()) - 1; i >= 0; --i) {
        CQVSCombatRoundAction* action = actions[static_cast<size_t>(i)];
        if (action->m_nActionType != kRoundActionEquip && action->m_nActionType != kRoundActionUnequip) {
            continue;
        }
        // An item that no longer exists gets no action, but its entry is still deleted and erased
        // below.
        if (LookUp(action->m_oidItem) != nullptr) {
            if (action->m_nActionType == kRoundActionEquip) {
                AddEquipItemActions(action->m_oidItem, static_cast<uint32_t>(action->m_nInventorySlot), 1, 1,
                                    action->m_nGroupId, action->m_bUserRequest, 0, 0);
            } else {
                AddUnequipActions(action->m_oidItem, action->m_oidTargetRepository, 1, 1, action->m_nGroupId,
                                  action->m_bUserRequest, 0);
            }
        }
        // The schedule holds plain pointers, so erasing an entry alone would leak the action.
        delete action;
        actions.erase(actions.begin() + i);
    }
}

// The first three steps apply to any creature; the module event and the timing bar only to one
// with a controlling player.
void CQVSCreature::CancelRest(int feedback) {
    SetAnimation(kAnimationReady);
    SendFeedbackMessage(feedback, nullptr);
    SetActivity(kActivityResting, 0, 0);
    if (GetControllingPlayer() == nullptr) {
        return;
    }
    CServerQelAppInternal* server = Server();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    CServerAIMaster* master = AIMaster();
    if (module != nullptr && master != nullptr) {
        CScriptEvent* event = new CScriptEvent();
        event->m_nType = 35;
        event->SetInteger(0, 3);
        // The event is handed to the AI master for the module and is not used again here.
        master->AddEventAbsoluteTime(0, 0, m_idSelf, module->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    }
    StopGuiTimingBar();
}

// Raises the excited timer to the duration the table gives for this state. A missing table or row
// leaves everything as it was.
void CQVSCreature::SetExcitedState(uint8_t state) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pExcitedDurationTable
                      : nullptr;
    int duration = 0;
    if (table == nullptr || !table->GetINTEntry(state, CQelString("DURATION"), &duration)) {
        return;
    }
    // The timer can only be lengthened: with 5000 left, a state of 3000 changes nothing. The
    // comparison is done in 64 bits because an unsigned one would turn a duration of -1 into
    // 4294967295 and accept it.
    if (static_cast<int64_t>(m_nExcitedStateTimer) >= duration) {
        return;
    }
    m_nExcitedStateTimer = static_cast<uint32_t>(duration);
    CQVSArea* area = GetArea();
    // Battle music needs a player and a living hostile creature within 30 units, so excitement
    // alone doesn't start it.
    if (GetControllingPlayer() != nullptr && area != nullptr && area->m_pAmbientSound != nullptr &&
        HasEnemyWithin(30.0f)) {
        area->m_pAmbientSound->PlayBattleMusic(1);
    }
}

// Goes through the objects of the area and stops at the first match. Without an area the answer is
// 0.
int CQVSCreature::HasEnemyWithin(float range) {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return 0;
    }
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSObject* object = LookUpServerObject(area->m_aGameObjects[i]);
        CQVSCreature* other = object != nullptr ? object->AsQVSCreature() : nullptr;
        // Object ids that no longer resolve, objects that are not creatures, the creature itself
        // and the dead don't count.
        if (other == nullptr || other == this || other->GetDead()) {
            continue;
        }
        const Vector d = other->m_vPosition - m_vPosition;
        // Squared lengths are compared, which avoids a square root: a range of 30 tests against
        // 900, with the border included. Height counts too. The reputation is asked for only when
        // the distance fits, and 10 or less means hostile.
        if (d.x * d.x + d.y * d.y + d.z * d.z <= range * range &&
            CQVSObjectActionHandlers::GetReputation(this, other->m_idSelf, 0) <= 10) {
            return 1;
        }
    }
    return 0;
}

int CQVSCreature::ResolveInitiative() {
    // Party members get 0 and everyone else 1, stored as well as returned; SetCombatState sets it
    // back to 1 when combat ends.
    m_bInitiative = !m_bPartyMember;
    return m_bInitiative;
}

int CQVSCreature::GetPauseReadyAnimation() {
    CQVCCreature* twin = GetClientCreature();
    // The client twin decides when there is one and the service is installed; otherwise the combat
    // flag does.
    if (twin != nullptr && g_cQVSClientTwinServices.GetPauseReadyAnimation != nullptr) {
        return g_cQVSClientTwinServices.GetPauseReadyAnimation(twin);
    }
    return m_bCombatState ? kAnimationCombatReady : kAnimationReady;
}

// Handler for the waiting action, registered by InstallActionControl. It holds the queue until the
// round is over.
int CQVSCreature::AIActionWaitForEndOfRound(CQVSObject* object, CQVSObjectActionNode*) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (creature == nullptr || creature->GetDead() || creature->IsDyingPartyMember()) {
        return ACTION_FAILED;
    }
    CQVSCombatRound* round = creature->m_pcCombatRound;
    // A pending spell action also ends the wait, as does having no round at all; otherwise there
    // would be nothing to wait for or the spell would be held up.
    if (round == nullptr || !round->m_bRoundStarted || round->GetSpellActionPending()) {
        return ACTION_COMPLETE;
    }
    return ACTION_IN_PROGRESS;
}

// Relies on the effect list being sorted by type: it starts at the first type of 47 or more and
// stops after 63.
void CQVSCreature::RemoveCombatInvisibilityEffects() {
    int i = FirstAtLeast(m_appliedEffects, kEffectInvisibility);
    while (i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType <= kEffectSanctuary) {
        CGameEffect* effect = m_appliedEffects[i];
        // Invisibility goes only when its first integer is 1, while sanctuary goes whatever its
        // values are.
        const bool breaks = (effect->m_nType == kEffectInvisibility && effect->GetInteger(0) == 1) ||
                            effect->m_nType == kEffectSanctuary;
        const int before = m_appliedEffects.m_nCount;
        if (breaks) {
            RemoveEffect(effect);
        }
        // After a removal the next effect has slid into position i, so the index stays. It moves
        // on when the count is unchanged, which also keeps an effect that was not removed from
        // looping forever.
        if (m_appliedEffects.m_nCount == before) {
            ++i;
        }
    }
}

void CQVSCreature::RemoveMindTrickEffects() {
    int i = 0;
    // The sorted order lets the walk end once the types pass the set-state type.
    while (i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType <= CGameEffect::kTypeSetState) {
        CGameEffect* effect = m_appliedEffects[i];
        const int before = m_appliedEffects.m_nCount;
        // States 18 and 19 are the two that RecomputeAmbientAnimationState treats like state 4.
        if (effect->m_nType == CGameEffect::kTypeSetState &&
            (effect->GetInteger(0) == 18 || effect->GetInteger(0) == 19)) {
            RemoveEffect(effect);
        }
        // Same stepping as in RemoveCombatInvisibilityEffects: the index advances only if nothing
        // was taken out.
        if (m_appliedEffects.m_nCount == before) {
            ++i;
        }
    }
}

// Must run again after the effect list changes, since insertions and removals shift the stored
// positions.
void CQVSCreature::UpdateEffectPtrs() {
    if (m_pStats == nullptr) {
        return;
    }
    // No effect type is negative, so the first effect always counts as a new type.
    int previous = -1;
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        const int type = m_appliedEffects[i]->m_nType;
        // Equal types lie side by side in the sorted list, so skipping repeats leaves the first
        // position of each. For types 10, 10, 36 slot 2 gets 0 and slot 10 gets 2.
        if (type == previous) {
            continue;
        }
        previous = type;
        for (int slot = 0; slot < 26; ++slot) {
            if (kTrackedEffectTypes[slot] == type) {
                m_pStats->m_nEffectPositions[slot] = static_cast<uint16_t>(i);
            }
        }
    }
}

// Brings the values derived from an ability up to date after an effect raised or lowered it. Other
// effect types are ignored.
void CQVSCreature::UpdateAttributesOnEffect(CGameEffect* effect) {
    if (effect == nullptr || m_pStats == nullptr ||
        (effect->m_nType != kEffectAbilityIncrease && effect->m_nType != kEffectAbilityDecrease)) {
        return;
    }
    CQVSCreatureStats* s = m_pStats;
    // The cached modifier follows the score the effect list now gives.
    switch (effect->GetInteger(0)) {
        case 0:
            s->UpdateAbilityModifier(0);
            m_bUpdateCombatInformation = 1;
            break;
        case 1:
            s->UpdateAbilityModifier(1);
            m_bUpdateCombatInformation = 1;
            break;
        case 2: {
            // Life state and maximum are read before the modifier changes, as they are the
            // baseline for the comparisons below.
            const int wasDead = GetDead();
            const int wasDying = IsDyingPartyMember();
            const int oldMaximum = GetMaxHitPoints(1);
            s->UpdateAbilityModifier(2);
            const int newMaximum = GetMaxHitPoints(1);
            // Current hit points move by the same amount as the maximum: if it falls from 40 to
            // 34, a creature at 10 goes to 4.
            SetCurrentHitPoints(GetCurrentHitPoints(0) + newMaximum - oldMaximum);
            // Only a creature that this change has just brought down gets a death effect; one that
            // was dead or dying before doesn't get a second.
            if ((!wasDead && GetDead()) || (!wasDying && IsDyingPartyMember())) {
                CGameEffect* death = new CGameEffect();
                death->m_nType = kEffectDeath;
                death->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
                death->SetInteger(1, 1);
                death->SetCreator(effect->m_oidCreator);
                // Death is posted as an event instead of being applied here, and it is credited to
                // the creator of the ability effect.
                PostAIEvent(0, effect->m_oidCreator, m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT, death);
            }
            break;
        }
        case 3:
            s->UpdateAbilityModifier(3);
            s->AdjustSpellUsesPerDay();
            break;
        case 4:
        case 5: {
            const int oldMaximum = GetMaxPsiPoints();
            s->UpdateAbilityModifier(effect->GetInteger(0));
            const int newMaximum = GetMaxPsiPoints();
            // Psi points follow their maximum as hit points do: from 30 to 36 lifts a current 12
            // to 18.
            s->m_nCurrentPsiPoints = static_cast<int16_t>(s->m_nCurrentPsiPoints + newMaximum - oldMaximum);
            s->AdjustSpellUsesPerDay();
            break;
        }
        default:
            break;
    }
}

// Derives the ambient state from life state first and the set state second, so a dead or dying
// creature ignores its conditions.
void CQVSCreature::RecomputeAmbientAnimationState() {
    if (GetDead() || IsDyingPartyMember()) {
        // States 3, 4 and 14 already belong to a fallen creature and are kept, so calling this
        // again doesn't switch between them.
        if (m_nAmbientAnimState != 3 && m_nAmbientAnimState != 4 && m_nAmbientAnimState != 14) {
            m_nAmbientAnimState =
                (m_nAnimation == 10117 || m_nAnimation == 10139 || m_nAnimation == 10400) ? 14 : 4;
        }
    } else {
        // Several conditions can share a result, as 4, 18 and 19 all give 2; one that isn't listed
        // gives 0.
        switch (GetSetState()) {
            case 3: m_nAmbientAnimState = 8; break;
            case 4: case 18: case 19: m_nAmbientAnimState = 2; break;
            case 5: m_nAmbientAnimState = 12; break;
            case 6: m_nAmbientAnimState = 11; break;
            case 7: m_nAmbientAnimState = 5; break;
            case 8: m_nAmbientAnimState = 7; break;
            case 9: m_nAmbientAnimState = 9; break;
            case 10: m_nAmbientAnimState = 6; break;
            case 12: m_nAmbientAnimState = 10; break;
            case 13: m_nAmbientAnimState = 13; break;
            case 14: m_nAmbientAnimState = 15; break;
            case 15: m_nAmbientAnimState = 16; break;
            default: m_nAmbientAnimState = 0; break;
        }
    }
    SetAnimation(kAnimationReady);
}

int CQVSCreature::GetSetState() {
    // The strongest set-state condition holding, kept by the set-state
    // effect handlers.
    return m_nCreatureState;
}

void CQVSCreature::MoveToSafeLocation() {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return;
    }
    Vector safe;
    // The creature stays where it is when no location is found.
    if (area->ComputeSafeLocation(m_vPosition, 20.0f, m_idSelf, 1, &safe)) {
        SetPosition(safe, 1, 1, 0);
    }
}

// Changes the appearance and returns 0 if a disguise is already on, because a second one would
// overwrite the saved appearance.
int CQVSCreature::Disguise(int appearance, CGameEffect*, int keepPosition, int permanent) {
    if (m_bIsDisguised || m_pStats == nullptr) {
        return 0;
    }
    const uint16_t value = static_cast<uint16_t>(appearance);
    if (permanent) {
        // With the new value saved and the flag off, UnDisguise has nothing to restore.
        m_nDisguiseAppearance = value;
        m_bIsDisguised = 0;
    } else {
        // Must be saved before m_nAppearance is overwritten below. Going from 5 to 80 keeps 5
        // here, and UnDisguise puts it back.
        m_nDisguiseAppearance = m_nAppearance;
        m_bIsDisguised = 1;
    }
    m_pStats->m_nAppearanceType = value;
    m_nAppearance = value;
    // Runs after both copies of the appearance are set, in the statistics and on the creature.
    UpdateAppearanceDependantInfo(1);
    if (!keepPosition) {
        MoveToSafeLocation();
    }
    return 1;
}

// Returns 1 even when there was no disguise to take off.
int CQVSCreature::UnDisguise(CGameEffect*) {
    if (m_bIsDisguised && m_pStats != nullptr) {
        m_pStats->m_nAppearanceType = m_nDisguiseAppearance;
        m_nAppearance = m_nDisguiseAppearance;
        UpdateAppearanceDependantInfo(1);
        m_bIsDisguised = 0;
        MoveToSafeLocation();
    }
    return 1;
}

int CQVSCreature::ToggleMode(uint8_t mode) {
    // This is the only case that returns 0; a mode that is refused or unknown still returns 1.
    if (GetDead() || IsDyingPartyMember()) {
        return 0;
    }
    if (mode == 1) {
        const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
        // A skill check that isn't installed counts as not being able to use stealth.
        if (calls.GetCanUseSkill == nullptr || !calls.GetCanUseSkill(this, kSkillStealth)) {
            return 1;
        }
        // Leaving stealth is tested first, so it works in combat too; only entering is refused
        // there. SetActivity then passes the change on to SetStealthMode.
        if (m_nStealthMode == 1) {
            SetActivity(kActivityStealth, 0, 0);
        } else if (m_bCombatState) {
            SendFeedbackMessage(kFeedbackNoStealthInCombat, nullptr);
        } else {
            SetActivity(kActivityStealth, 1, 0);
        }
    } else if (mode >= 2 && mode <= 7) {
        // Modes 2 to 7 stand for combat modes 1 to 6, so 4 selects 3. Choosing the mode that is
        // already on switches it off.
        const uint8_t combatMode = static_cast<uint8_t>(mode - 1);
        if (m_nCombatMode == combatMode) {
            SetCombatMode(0, 1);
        } else {
            SetCombatMode(combatMode, 0);
        }
    }
    return 1;
}

// Looks through the carried items first and the equipment slots after, and returns the first item
// with a matching tag.
uint64_t CQVSCreature::FindKey(const CQelString& tag) {
    for (int i = 0; m_pcItemRepository != nullptr && i < m_pcItemRepository->GetItemCount(); ++i) {
        CQVSObject* item = LookUpServerObject(m_pcItemRepository->ItemListGetItemObjectID(i));
        if (item != nullptr && CompareTags(item->m_sTag, tag)) {
            return item->m_idSelf;
        }
    }
    for (int slot = 0; m_pInventory != nullptr && slot < kNumEquipmentSlots; ++slot) {
        // GetItemInSlot takes a bit mask, so slot 3 is asked for as 8.
        CQVSObject* item = LookUpServerObject(m_pInventory->GetItemInSlot(1u << slot));
        if (item != nullptr && CompareTags(item->m_sTag, tag)) {
            return item->m_idSelf;
        }
    }
    return INVALID_OBJECT_ID;
}

// Tries to bring a door or placeable into the wanted lock state with a key the creature has. The
// result is 1 when the target is in that state at the end.
int CQVSCreature::EvaluateLock(CQVSObject* target, int locked) {
    CQVSDoor* door = target != nullptr ? target->AsQVSDoor() : nullptr;
    CQVSPlaceable* placeable = target != nullptr ? target->AsQVSPlaceable() : nullptr;
    if (door == nullptr && placeable == nullptr) {
        return 0;
    }
    // A reference, so the assignment near the end writes to the door or placeable itself.
    int32_t& state = door != nullptr ? door->m_bLocked : placeable->m_bLocked;
    const CQelString& keyTag = door != nullptr ? door->m_sKeyName : placeable->m_sKeyName;
    const int autoRemove = door != nullptr ? door->m_bAutoRemoveKey : placeable->m_bAutoRemoveKey;
    // Compared as truth values, since any nonzero state counts as locked. A target already in the
    // wanted state succeeds without a key being looked for or used up.
    if ((state != 0) == (locked != 0)) {
        return 1;
    }
    // A lock that names no key can't be worked this way; without this test an item with an empty
    // tag would match it.
    if (keyTag.CStr()[0] == '\0') {
        return 0;
    }
    // Key tags compare ignoring case for doors and placeables alike.
    const uint64_t key = FindKey(keyTag);
    if (key == INVALID_OBJECT_ID) {
        return 0;
    }
    if (autoRemove) {
        // The key is taken from its stack by an event, not at this point.
        PostAIEvent(0, m_idSelf, key, CServerAIMaster::EVENT_DECREMENT_STACKSIZE, nullptr);
    }
    state = locked;
    SendFeedbackMessage(kFeedbackUnlocked, nullptr);
    return 1;
}

void CQVSCreature::InstallActionControl() {
    CQVSObject::SetActionHandler(kActionWaitForEndOfRound, AIActionWaitForEndOfRound);
    // The current table is copied, three entries are replaced and the whole is set again, so calls
    // installed by others survive.
    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    handlers.EvaluateLock = [](CQVSObject* object, CQVSObject* target, int locked) {
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        return creature != nullptr ? creature->EvaluateLock(target, locked) : 0;
    };
    handlers.GetInCombat = [](CQVSObject* object) {
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        // Null and objects that are not creatures count as out of combat.
        return creature != nullptr ? creature->m_bCombatState : 0;
    };
    handlers.SetCombatState = [](CQVSObject* object, int inCombat, int kind) {
        if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
            // The hold argument is fixed at 0 for changes made through this table.
            creature->SetCombatState(inCombat, static_cast<uint8_t>(kind), 0);
        }
    };
    CQVSObjectActionHandlers::SetCalls(handlers);
}
