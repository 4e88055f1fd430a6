#pragma once
#include <cstdint>

// The 20 equipment slots of a creature, each holding an item's object id
// (0x7F000000 when empty). A slot is named by its bit: index i is bit i
// below 11 and bit i + 3 from 11 on; indices 17 to 19 have no bit.
class CQVInventory {
public:
    static const int kNumSlots = 20;
    static const uint64_t kNoObject = 0x7F000000;

    CQVInventory();
    ~CQVInventory();

    // The index of a slot bit; -1 for a value that names no slot.
    static int SlotIndex(uint32_t slotBit);
    // The item id in the slot; none for a value that names no slot.
    uint64_t GetItemInSlot(uint32_t slotBit) const;
    // 0 for a value that names no slot.
    int PutItemInSlot(uint32_t slotBit, uint64_t itemId);

    uint64_t m_oidItems[kNumSlots];
};
