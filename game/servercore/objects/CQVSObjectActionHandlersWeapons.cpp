// Switching between the main and the alternate weapon sets.
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"

using namespace objactions;

namespace {

const uint32_t kObjectActionHandlersWeaponsSlotMainHand = 0x10;
const uint32_t kObjectActionHandlersWeaponsSlotOffHand = 0x20;
const uint32_t kSlotAlternateMainHand = 0x40000;
const uint32_t kSlotAlternateOffHand = 0x80000;
const uint32_t kObjectActionHandlersWeaponsActionSwitchWeapons = 71;
const uint32_t kObjectActionHandlersWeaponsActionCombat = 63;
const int32_t kObjectActionHandlersWeaponsAnimationAttack = 10009;
const int kAttackMs = 1500;
const int kObjectActionHandlersWeaponsCombatKindReal = 1;

// Lets AddSwitchWeaponsAction avoid queueing a second combat action when one is already waiting.
int CombatQueued(CQVSObject* object) {
    for (CQelLinkedListNode* pos = object->m_lQueuedActions.GetHeadPos(); pos != nullptr;
         pos = pos->m_pNext) {
        if (object->m_lQueuedActions.GetAtPos(pos)->m_nActionId == kObjectActionHandlersWeaponsActionCombat) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Exchanges the two weapon sets and then resumes the attack on the current combat round target, if
// there is one. The action queue is cleared even for an object that is not a creature, for which
// nothing else happens.
int CQVSObjectActionHandlers::AIActionSwitchWeapons(CQVSObject* object, CQVSObjectActionNode*) {
    object->ClearAllActions(1);
    if (!IsCreature(object)) {
        return CQVSObject::ACTION_COMPLETE;
    }
    const Calls& c = s_cCalls;
    auto inSlot = [&](uint32_t slot) {
        return c.GetItemInSlot ? c.GetItemInSlot(object, slot) : CGameObject::INVALID_OBJECT_ID;
    };
    // All four slots are read before anything is unequipped, since afterwards the slots could no
    // longer tell which item belonged where. A missing hook makes a slot look empty.
    uint64_t main = inSlot(kObjectActionHandlersWeaponsSlotMainHand);
    uint64_t off = inSlot(kObjectActionHandlersWeaponsSlotOffHand);
    uint64_t altMain = inSlot(kSlotAlternateMainHand);
    uint64_t altOff = inSlot(kSlotAlternateOffHand);
    object->ClearAllActions(1);
    if (c.ClearCombatRoundActions) {
        c.ClearCombatRoundActions(object);
    }
    const uint64_t none = CGameObject::INVALID_OBJECT_ID;
    // The unequip is instant when the alternate set holds anything or the player is giving
    // movement input.
    int instant =
        altMain != none || altOff != none || (c.PlayerGivesMovementInput && c.PlayerGivesMovementInput());
    // Everything comes off before anything goes on, so that no item is equipped into a slot its
    // counterpart still fills.
    const uint64_t unequip[4] = {altOff, altMain, off, main};
    for (uint64_t item : unequip) {
        if (item != none && c.UnequipItem) {
            c.UnequipItem(object, item, instant);
        }
    }
    // Each item goes to the matching slot of the other set. With a sword in the main hand and a
    // bow in the alternate main hand, the bow moves to the main hand and the sword to the
    // alternate. If the alternate set is empty, the hands end up empty.
    const struct {
        uint64_t item;
        uint32_t slot;
    } equip[4] = {{altMain, kObjectActionHandlersWeaponsSlotMainHand},
                  {altOff, kObjectActionHandlersWeaponsSlotOffHand},
                  {main, kSlotAlternateMainHand},
                  {off, kSlotAlternateOffHand}};
    for (const auto& e : equip) {
        if (e.item != none && c.EquipItem) {
            c.EquipItem(object, e.item, e.slot);
        }
    }
    // Clearing the queue above also dropped queued attacks, so a new one is added when the combat
    // state kind is 1 and a target remains.
    uint64_t target = c.GetCombatRoundTarget ? c.GetCombatRoundTarget(object) : none;
    if (c.GetCombatStateKind && c.GetCombatStateKind(object) == kObjectActionHandlersWeaponsCombatKindReal &&
        target != none && c.AddAttackActions) {
        c.AddAttackActions(object, target, kObjectActionHandlersWeaponsAnimationAttack, kAttackMs);
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Returns 0 for objects that are not commandable creatures, otherwise 1. An instant switch
// replaces the whole queue. Otherwise an empty queue gets the switch action, while a busy one is
// kept: the switch is only recorded, and a combat action is added if none is waiting.
int CQVSObjectActionHandlers::AddSwitchWeaponsAction(CQVSObject* object, int instant) {
    if (!object->m_bCommandable || !IsCreature(object)) {
        return 0;
    }
    Params none;
    if (instant) {
        // Must come before the switch is queued, or it would be cleared as well.
        object->ClearAllActions(1);
        Back(object, kObjectActionHandlersWeaponsActionSwitchWeapons, kNewGroup, none);
        return 1;
    }
    int inCombat = s_cCalls.GetInCombat && s_cCalls.GetInCombat(object);
    int pending = s_cCalls.GetCombatRoundActionPending && s_cCalls.GetCombatRoundActionPending(object);
    // Done only when the creature is neither in combat nor has a combat round action pending.
    if (!inCombat && !pending && s_cCalls.ActivityManager) {
        s_cCalls.ActivityManager(object, 4);
    }
    if (object->m_lQueuedActions.Count() > 0) {
        if (s_cCalls.RecordWeaponSwitch) {
            s_cCalls.RecordWeaponSwitch(object);
        }
        if (!CombatQueued(object)) {
            Params combat;
            combat.Int(1);
            Back(object, kObjectActionHandlersWeaponsActionCombat, kNewGroup, combat);
        }
    } else {
        object->ClearAllActions(1);
        Back(object, kObjectActionHandlersWeaponsActionSwitchWeapons, kNewGroup, none);
    }
    return 1;
}
