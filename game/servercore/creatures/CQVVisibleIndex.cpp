/*
 * Maps ids to positions by linear probing: Insert and Find start at the id's hashed slot and step
 * on, wrapping through the mask, until they meet the id or a free slot. That walk ends because
 * Insert grows the table before it passes half full. Entries are never removed singly, so no probe
 * run is broken.
 */
#include "CQVVisibleIndex.h"

namespace {
constexpr size_t kFirstRoom = 64;
}  // namespace

// Multiplicative hashing: ids are handed out in runs, and the product's
// high bits spread a run over the table.
uint32_t CQVVisibleIndex::SlotOf(uint64_t id) const {
    return static_cast<uint32_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & m_nMask;
}

void CQVVisibleIndex::Clear() {
    for (Slot& slot : m_aSlots) {
        slot.m_nPosition = -1;
    }
    m_nCount = 0;
}

void CQVVisibleIndex::Reset(int entries) {
    size_t room = kFirstRoom;
    // For 100 entries the bound is 202, so room goes 64, 128, 256.
    while (room < 2 * static_cast<size_t>(entries > 0 ? entries : 0) + 2) {
        room *= 2;
    }
    if (room > m_aSlots.size()) {
        m_aSlots.assign(room, Slot{0, -1});
        m_nMask = static_cast<uint32_t>(room - 1);
        m_nCount = 0;
        return;
    }
    Clear();
}

void CQVVisibleIndex::Grow() {
    std::vector<Slot> old;
    old.swap(m_aSlots);
    const size_t room = old.empty() ? kFirstRoom : 2 * old.size();
    m_aSlots.assign(room, Slot{0, -1});
    m_nMask = static_cast<uint32_t>(room - 1);
    m_nCount = 0;
    // Slots depend on the mask, so each entry is hashed afresh.
    for (const Slot& slot : old) {
        if (slot.m_nPosition >= 0) {
            Insert(slot.m_nId, slot.m_nPosition);
        }
    }
}

void CQVVisibleIndex::Insert(uint64_t id, int position) {
    // With 64 slots the 33rd entry grows the table, as 66 exceeds 64; an empty table gets its
    // first slots here.
    if (2 * (static_cast<size_t>(m_nCount) + 1) > m_aSlots.size()) {
        Grow();
    }
    for (uint32_t s = SlotOf(id);; s = (s + 1) & m_nMask) {
        Slot& slot = m_aSlots[s];
        if (slot.m_nPosition < 0) {
            slot = Slot{id, position};
            ++m_nCount;
            return;
        }
        if (slot.m_nId == id) {
            return;
        }
    }
}

int CQVVisibleIndex::Find(uint64_t id) const {
    if (m_aSlots.empty()) {
        return -1;
    }
    for (uint32_t s = SlotOf(id);; s = (s + 1) & m_nMask) {
        const Slot& slot = m_aSlots[s];
        if (slot.m_nPosition < 0) {
            return -1;
        }
        if (slot.m_nId == id) {
            return slot.m_nPosition;
        }
    }
}
