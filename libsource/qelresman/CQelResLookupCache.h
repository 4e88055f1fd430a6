#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "CResRef.h"

class CQelKeyTable;
struct CKeyTableEntry;

// The answers of earlier lookups by (name, type): the winning source and
// entry, or none. Good for one state of the sources, named by a stamp the
// manager takes from the change counts of the key tables and of its lists;
// a lookup under another stamp finds the cache emptied. Used by one thread
// at a time (the manager's).
class CQelResLookupCache {
public:
    using Stamp = uint64_t;
    struct Slot {
        CResRef name;
        CQelKeyTable* table;
        CKeyTableEntry* entry;
        uint16_t type;
        // The round the slot was filled in; it is used while that round lasts.
        uint32_t round;
    };

    // Empties the cache when the stamp differs from the one it was filled
    // under: a new round starts, which leaves every slot free without
    // touching it (the slots are wiped only when the round count wraps).
    void Validate(Stamp stamp) {
        if (stamp != m_nStamp) {
            Restart(stamp);
        }
    }
    // Whether the slot Find returned answers its key.
    bool IsUsed(const Slot* slot) const { return slot->round == m_nRound; }
    // The slot of that key: used when it was answered before, else free.
    Slot* Find(const CResRef& name, uint16_t type);
    // Fills a free slot that Find returned (the cache may empty itself first
    // when full, so the slot is looked up again).
    void Store(Slot* slot, const CResRef& name, uint16_t type, CQelKeyTable* table, CKeyTableEntry* entry);

private:
    static uint32_t Hash(const CResRef& name, uint16_t type);
    void Restart(Stamp stamp);
    void Grow();

    std::vector<Slot> m_aSlot;
    uint32_t m_nUsed = 0;
    // Slots start in round 0, which is never current.
    uint32_t m_nRound = 1;
    Stamp m_nStamp = 0;
};
