/*
 * Remembers lookup answers, misses included, in an open-addressed hash table whose size is a power
 * of two. A slot counts as filled only when its round equals the current one, so raising the round
 * empties the table at once.
 */
#include "CQelResLookupCache.h"

#include <cstring>

namespace {
// At most this many slots (about 10 MB); a full cache starts again empty.
constexpr uint32_t kMaxSlots = 1u << 18;
constexpr uint32_t kFirstSlots = 1024;
}  // namespace

uint32_t CQelResLookupCache::Hash(const CResRef& name, uint16_t type) {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, name.GetResRef(), 8);
    std::memcpy(&b, name.GetResRef() + 8, 8);
    uint64_t h = (a ^ (static_cast<uint64_t>(type) << 48)) * 0x9E3779B97F4A7C15ull;
    h ^= (b + (h >> 29)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

void CQelResLookupCache::Restart(Stamp stamp) {
    m_nStamp = stamp;
    if (m_nUsed == 0) {
        return;
    }
    m_nUsed = 0;
    // When the count wraps to 0, old slots could match a reused round, so they are all reset and
    // counting resumes at 1.
    if (++m_nRound == 0) {
        for (Slot& slot : m_aSlot) {
            slot.round = 0;
        }
        m_nRound = 1;
    }
}

CQelResLookupCache::Slot* CQelResLookupCache::Find(const CResRef& name, uint16_t type) {
    if (m_aSlot.empty()) {
        m_aSlot.assign(kFirstSlots, Slot{});
    }
    uint32_t mask = static_cast<uint32_t>(m_aSlot.size()) - 1;
    // Linear probing ends because Store keeps at least half of the slots free.
    for (uint32_t i = Hash(name, type) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_aSlot[i];
        if (slot.round != m_nRound || (slot.type == type && slot.name == name)) {
            return &slot;
        }
    }
}

void CQelResLookupCache::Store(Slot* slot, const CResRef& name, uint16_t type, CQelKeyTable* table,
                               CKeyTableEntry* entry) {
    // With 1024 slots the 513th answer triggers growth, which moves the slots and makes the
    // caller's pointer stale.
    if (2 * (m_nUsed + 1) > m_aSlot.size()) {
        Grow();
        slot = Find(name, type);
    }
    slot->name = name;
    slot->type = type;
    slot->table = table;
    slot->entry = entry;
    slot->round = m_nRound;
    ++m_nUsed;
}

void CQelResLookupCache::Grow() {
    std::vector<Slot> old;
    old.swap(m_aSlot);
    uint32_t size = static_cast<uint32_t>(old.size()) * 2;
    m_nUsed = 0;
    // Growing past the limit drops the answers instead of moving them.
    if (size > kMaxSlots) {
        m_aSlot.assign(kMaxSlots, Slot{});
        return;
    }
    m_aSlot.assign(size, Slot{});
    for (const Slot& slot : old) {
        if (slot.round == m_nRound) {
            Slot* fresh = Find(slot.name, slot.type);
            *fresh = slot;
            ++m_nUsed;
        }
    }
}
