/*
 * Stores item ids by slot index and translates slot bits into indices for both accessors.
 */
#include "CQVInventory.h"

CQVInventory::CQVInventory() {
    for (uint64_t& id : m_oidItems) {
        id = kNoObject;
    }
}

CQVInventory::~CQVInventory() = default;

// Only single-bit values pass. Bit 14 (0x4000) gives index 11, whereas bits 11 to 13 and combined
// values such as 3 give -1.
int CQVInventory::SlotIndex(uint32_t slotBit) {
    if (slotBit == 0 || (slotBit & (slotBit - 1)) != 0) {
        return -1;
    }
    int bit = 0;
    while ((1u << bit) != slotBit) {
        ++bit;
    }
    if (bit < 11) {
        return bit;
    }
    if (bit >= 14 && bit - 3 < kNumSlots) {
        return bit - 3;
    }
    return -1;
}

uint64_t CQVInventory::GetItemInSlot(uint32_t slotBit) const {
    int index = SlotIndex(slotBit);
    return index < 0 ? kNoObject : m_oidItems[index];
}

int CQVInventory::PutItemInSlot(uint32_t slotBit, uint64_t itemId) {
    int index = SlotIndex(slotBit);
    if (index < 0) {
        return 0;
    }
    m_oidItems[index] = itemId;
    return 1;
}
