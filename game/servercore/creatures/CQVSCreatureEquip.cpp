// Equipping and unequipping: the equipment slot and the item's properties.
#include "CQVInventory.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"

namespace {

bool CreatureArmourSlot(uint32_t slotBit) {
    return slotBit == 0x40000 || slotBit == 0x80000;
}

uint32_t SlotBit(int index) {
    return index < 11 ? (1u << index) : (1u << (index + 3));
}

}  // namespace

uint32_t CQVSCreature::GetSlotFromItem(const CQVSItem* item) const {
    // Indices 17 to 19 have no bit.
    for (int i = 0; item != nullptr && m_pInventory != nullptr && i < 17; ++i) {
        if (m_pInventory->m_oidItems[i] == item->m_idSelf) {
            return SlotBit(i);
        }
    }
    return 0;
}

void CQVSCreature::EquipItem(uint32_t slotBit, CQVSItem* item, int applyProperties, int loading, int) {
    if (item == nullptr || m_pInventory == nullptr || CQVInventory::SlotIndex(slotBit) < 0) {
        return;
    }
    if (GetSlotFromItem(item) != 0) {
        UnequipItem(item);
    }
    if (applyProperties && !CreatureArmourSlot(slotBit)) {
        item->ApplyItemProperties(this, slotBit, loading);
    }
    m_pInventory->PutItemInSlot(slotBit, item->m_idSelf);
    m_bUpdateCombatInformation = 1;
}

void CQVSCreature::UnequipItem(CQVSItem* item) {
    const uint32_t slotBit = GetSlotFromItem(item);
    if (slotBit == 0) {
        return;
    }
    item->RemoveItemProperties(this, slotBit);
    m_pInventory->PutItemInSlot(slotBit, CQVInventory::kNoObject);
    m_bUpdateCombatInformation = 1;
}
