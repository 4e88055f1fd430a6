#pragma once
#include <cstdint>
#include <vector>

// A creature's index from an object id to the position of its first node in
// the visible list: an open-addressed table of (id, position) in one array,
// a power of two in size and at most half full, so that a look-up touches
// one or two neighbouring slots rather than a chain of nodes. Owned by the
// creature; game thread only.
class CQVVisibleIndex {
public:
    // Forgets every entry; keeps the room.
    void Clear();
    // Room for that many entries at most half full; forgets every entry.
    void Reset(int entries);
    // Enters the id at the position unless it is already entered (the first
    // position of an id is the one kept). Grows when half full.
    void Insert(uint64_t id, int position);
    // The position entered for the id; -1 when none.
    int Find(uint64_t id) const;
    int Count() const { return m_nCount; }

private:
    struct Slot {
        uint64_t m_nId;
        int32_t m_nPosition;  // -1: free
    };
    uint32_t SlotOf(uint64_t id) const;
    void Grow();

    std::vector<Slot> m_aSlots;
    uint32_t m_nMask = 0;
    int m_nCount = 0;
};
