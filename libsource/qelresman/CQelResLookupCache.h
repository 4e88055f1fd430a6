#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "CResRef.h"

class CQelKeyTable;
struct CKeyTableEntry;

// The answers of earlier lookups by (name, type): the winning source and
// entry, or none. Good for one state of the sources, named by a stamp the
// manager computes from the change count of the key tables and its lists;
// a lookup under another stamp finds the cache emptied. Used under the
// manager's lock.
class CQelResLookupCache {
public:
    static constexpr int kStampWords = 9;
    struct Stamp {
        uintptr_t word[kStampWords] = {};
        bool operator==(const Stamp& other) const;
    };
    struct Slot {
        CResRef name;
        CQelKeyTable* table;
        CKeyTableEntry* entry;
        uint16_t type;
        uint8_t used;
    };

    // Empties the cache when the stamp differs from the one it was filled under.
    void Validate(const Stamp& stamp);
    // The slot of that key: used when it was answered before, else free.
    Slot* Find(const CResRef& name, uint16_t type);
    // Fills a free slot that Find returned (the cache may empty itself first
    // when full, so the slot is looked up again).
    void Store(Slot* slot, const CResRef& name, uint16_t type, CQelKeyTable* table, CKeyTableEntry* entry);

private:
    static uint32_t Hash(const CResRef& name, uint16_t type);
    void Grow();

    std::vector<Slot> m_aSlot;
    uint32_t m_nUsed = 0;
    Stamp m_cStamp;
};
