#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CLastUpdateObject;

// A player's last-update records, newest first, packed for the stream's
// per-frame passes: each record sits in a slot of one array beside its
// object id, the list order runs through slot numbers, and an open-addressed
// index takes an object id to its first slot. Walking the list reads the ids
// from the slots without touching the records; finding an id is one probe
// run in one array. A position is a slot number, kNone past the end; a
// removed slot is used again by the next record added. The list never owns
// the records: whoever removes one destroys it.
class CLastUpdateObjectList {
public:
    static constexpr int kNone = -1;

    CLastUpdateObjectList() = default;
    CLastUpdateObjectList(const CLastUpdateObjectList&) = delete;
    CLastUpdateObjectList& operator=(const CLastUpdateObjectList&) = delete;

    int Count() const { return m_nCount; }
    int GetHeadPos() const { return m_nHead; }
    int GetTailPos() const { return m_nTail; }
    // The position after pos; kNone after the tail.
    int GetNextPos(int pos) const { return Valid(pos) ? m_aSlots[static_cast<size_t>(pos)].m_nNext : kNone; }
    CLastUpdateObject* GetAtPos(int pos) const {
        return Valid(pos) ? m_aSlots[static_cast<size_t>(pos)].m_pRecord : nullptr;
    }
    // The object id of the record at pos, read from the slot.
    uint64_t IdAtPos(int pos) const { return Valid(pos) ? m_aSlots[static_cast<size_t>(pos)].m_nId : 0; }

    // A record with a null pointer is not added (kNone).
    int AddHead(CLastUpdateObject* record);
    int AddTail(CLastUpdateObject* record);
    // Before the record at pos; at the tail when pos holds none.
    int AddBefore(CLastUpdateObject* record, int pos);
    // Takes the record out and gives it back; null for a position that holds
    // none.
    CLastUpdateObject* Remove(int pos);
    CLastUpdateObject* RemoveHead() { return Remove(m_nHead); }
    CLastUpdateObject* RemoveTail() { return Remove(m_nTail); }

    // The position of the first record for the id in list order; kNone.
    int FindPos(uint64_t id) const;
    // The first record for the id; null when none.
    CLastUpdateObject* Find(uint64_t id) const { return GetAtPos(FindPos(id)); }
    // Asks the processor to load the id's record ahead of its use.
    void PrefetchRecord(uint64_t id) const;

private:
    struct Slot {
        uint64_t m_nId;
        CLastUpdateObject* m_pRecord;  // null while the slot is free
        int32_t m_nPrev;
        int32_t m_nNext;  // the next free slot while free
    };
    // One index cell: the id, its first slot (kNone: empty cell) and how
    // many records the list holds for it.
    struct Cell {
        uint64_t m_nId;
        int32_t m_nFirst;
        int32_t m_nCount;
    };

    int Valid(int pos) const {
        return pos >= 0 && static_cast<size_t>(pos) < m_aSlots.size() && m_aSlots[static_cast<size_t>(pos)].m_pRecord != nullptr;
    }
    int TakeSlot(CLastUpdateObject* record);
    void Link(int slot, int atHead);
    void LinkBefore(int slot, int pos);
    size_t Home(uint64_t id) const;
    // The cell holding the id, or the empty cell where it would go.
    size_t Probe(uint64_t id) const;
    void Grow();
    void Indexed(int slot, int atHead);
    void Unindexed(int slot);
    void EraseCell(size_t cell);
    int ScanFirst(uint64_t id) const;

    std::vector<Slot> m_aSlots;
    std::vector<Cell> m_aCells;  // a power of two in size, at most half full
    int32_t m_nFree = kNone;
    int32_t m_nHead = kNone;
    int32_t m_nTail = kNone;
    int32_t m_nCount = 0;
    int32_t m_nIds = 0;  // cells in use
};
