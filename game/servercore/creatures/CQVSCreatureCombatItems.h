#pragma once
// Small lookups shared by the combat maths of creatures: server objects by
// id, the item in an equipment slot, its base item and the current attack
// record of a creature's round.
#include <cstdint>

#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSObjectActionHandlersCommon.h"

namespace creaturecombat {

inline CQVSObject* Lookup(uint64_t id) {
    CGameObject* object = objactions::Find(id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// The item in the equipment slot; null for none or no inventory.
inline CQVSItem* ItemIn(CQVSCreature* c, uint32_t slot) {
    if (c == nullptr || c->m_pInventory == nullptr) {
        return nullptr;
    }
    CQVSObject* object = Lookup(c->m_pInventory->GetItemInSlot(slot));
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

inline CQVBaseItem* Base(CQVSItem* item) {
    return item != nullptr ? item->GetBaseItem() : nullptr;
}

// The base item's "WeaponWield"; -1 without one.
inline int Wield(CQVSItem* item) {
    CQVBaseItem* base = Base(item);
    return base != nullptr ? base->m_nWeaponWield : -1;
}

inline bool IsRanged(CQVSItem* item) {
    CQVBaseItem* base = Base(item);
    return base != nullptr && base->m_nRangedWeapon != 0;
}

inline CQVSCombatAttackData* CurrentAttack(CQVSCreature* c) {
    return c != nullptr && c->m_pcCombatRound != nullptr ? c->m_pcCombatRound->GetCurrentAttack() : nullptr;
}

}  // namespace creaturecombat
