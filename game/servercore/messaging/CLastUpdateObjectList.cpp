/*
 * Keeps records in a doubly linked list threaded through an array of slots, with a hash index from
 * object id to the first slot of that id. Adding takes a slot, links it, then indexes it; removing
 * runs the other way, index first. Freed slots form a chain through their next field. Links are
 * slot numbers and not pointers, so they survive growth of the array.
 */
#include "CLastUpdateObjectList.h"

#include "CLastUpdateObject.h"

namespace {

constexpr size_t kFirstCells = 16;

}  // namespace

int CLastUpdateObjectList::AddHead(CLastUpdateObject* record) {
    const int slot = TakeSlot(record);
    if (slot != kNone) {
        Link(slot, 1);
        Indexed(slot, 1);
    }
    return slot;
}

int CLastUpdateObjectList::AddTail(CLastUpdateObject* record) {
    const int slot = TakeSlot(record);
    if (slot != kNone) {
        Link(slot, 0);
        Indexed(slot, 0);
    }
    return slot;
}

int CLastUpdateObjectList::AddBefore(CLastUpdateObject* record, int pos) {
    if (!Valid(pos)) {
        return AddTail(record);
    }
    const int slot = TakeSlot(record);
    if (slot == kNone) {
        return kNone;
    }
    LinkBefore(slot, pos);
    Indexed(slot, 0);
    // Which record of a repeated id comes first depends on where it went.
    const size_t cell = Probe(record->m_nId);
    // With a repeated id the new slot may lie before or after the known first one, so only a walk
    // from the head can tell. A single record needs no walk.
    if (m_aCells[cell].m_nCount > 1) {
        m_aCells[cell].m_nFirst = ScanFirst(record->m_nId);
    }
    return slot;
}

CLastUpdateObject* CLastUpdateObjectList::Remove(int pos) {
    if (!Valid(pos)) {
        return nullptr;
    }
    // Must run before the unlinking below, since it follows this slot's next link to find another
    // record of the same id.
    Unindexed(pos);
    Slot& slot = m_aSlots[static_cast<size_t>(pos)];
    if (slot.m_nPrev != kNone) {
        m_aSlots[static_cast<size_t>(slot.m_nPrev)].m_nNext = slot.m_nNext;
    } else {
        m_nHead = slot.m_nNext;
    }
    if (slot.m_nNext != kNone) {
        m_aSlots[static_cast<size_t>(slot.m_nNext)].m_nPrev = slot.m_nPrev;
    } else {
        m_nTail = slot.m_nPrev;
    }
    CLastUpdateObject* record = slot.m_pRecord;
    // The null pointer is what makes Valid reject this position from now on.
    slot.m_pRecord = nullptr;
    slot.m_nPrev = kNone;
    slot.m_nNext = m_nFree;
    m_nFree = pos;
    --m_nCount;
    return record;
}

int CLastUpdateObjectList::FindPos(uint64_t id) const {
    // Probe derives its mask from the index size and reads a cell at once, so it must not run
    // before the first Grow.
    if (m_aCells.empty()) {
        return kNone;
    }
    return m_aCells[Probe(id)].m_nFirst;
}

void CLastUpdateObjectList::PrefetchRecord(uint64_t id) const {
    const CLastUpdateObject* record = Find(id);
    if (record != nullptr) {
        const char* bytes = reinterpret_cast<const char*>(record);
        // One prefetch per 64 bytes covers the whole record, not just its start.
        for (size_t line = 0; line < sizeof(CLastUpdateObject); line += 64) {
            __builtin_prefetch(bytes + line);
        }
    }
}

int CLastUpdateObjectList::TakeSlot(CLastUpdateObject* record) {
    if (record == nullptr) {
        return kNone;
    }
    int slot = m_nFree;
    if (slot != kNone) {
        m_nFree = m_aSlots[static_cast<size_t>(slot)].m_nNext;
    } else {
        slot = static_cast<int>(m_aSlots.size());
        // May move the array, so references to slots are taken only after this call.
        m_aSlots.push_back(Slot{0, nullptr, kNone, kNone});
    }
    Slot& s = m_aSlots[static_cast<size_t>(slot)];
    // The id is copied, and the index works from this copy when the record is removed.
    s.m_nId = record->m_nId;
    s.m_pRecord = record;
    ++m_nCount;
    return slot;
}

void CLastUpdateObjectList::Link(int slot, int atHead) {
    Slot& s = m_aSlots[static_cast<size_t>(slot)];
    if (atHead) {
        s.m_nPrev = kNone;
        s.m_nNext = m_nHead;
        if (m_nHead != kNone) {
            m_aSlots[static_cast<size_t>(m_nHead)].m_nPrev = slot;
        } else {
            m_nTail = slot;
        }
        m_nHead = slot;
    } else {
        s.m_nNext = kNone;
        s.m_nPrev = m_nTail;
        if (m_nTail != kNone) {
            m_aSlots[static_cast<size_t>(m_nTail)].m_nNext = slot;
        } else {
            m_nHead = slot;
        }
        m_nTail = slot;
    }
}

void CLastUpdateObjectList::LinkBefore(int slot, int pos) {
    Slot& s = m_aSlots[static_cast<size_t>(slot)];
    Slot& at = m_aSlots[static_cast<size_t>(pos)];
    s.m_nNext = pos;
    s.m_nPrev = at.m_nPrev;
    if (at.m_nPrev != kNone) {
        m_aSlots[static_cast<size_t>(at.m_nPrev)].m_nNext = slot;
    } else {
        m_nHead = slot;
    }
    at.m_nPrev = slot;
}

size_t CLastUpdateObjectList::Home(uint64_t id) const {
    // The product wraps at 64 bits; its bits from 32 upward are masked to the index size, which
    // works as a modulo only because that size is a power of two.
    return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & (m_aCells.size() - 1);
}

size_t CLastUpdateObjectList::Probe(uint64_t id) const {
    const size_t mask = m_aCells.size() - 1;
    size_t cell = Home(id);
    // Ends because the index is at most half full, so an empty cell is always reached.
    while (m_aCells[cell].m_nFirst != kNone && m_aCells[cell].m_nId != id) {
        cell = (cell + 1) & mask;
    }
    return cell;
}

void CLastUpdateObjectList::Grow() {
    std::vector<Cell> old;
    old.swap(m_aCells);
    m_aCells.assign(old.empty() ? kFirstCells : old.size() * 2, Cell{0, kNone, 0});
    for (const Cell& cell : old) {
        if (cell.m_nFirst != kNone) {
            // Slots do not move here, so a cell is copied unchanged; only its place depends on the
            // new size.
            m_aCells[Probe(cell.m_nId)] = cell;
        }
    }
}

void CLastUpdateObjectList::Indexed(int slot, int atHead) {
    // Keeps the index at most half full: with 16 cells the eighth id still fits (8 * 2 = 16), and
    // with eight in use the next add doubles it to 32. It has to come before Probe, as growing
    // moves the cells.
    if (static_cast<size_t>(m_nIds + 1) * 2 > m_aCells.size()) {
        Grow();
    }
    const uint64_t id = m_aSlots[static_cast<size_t>(slot)].m_nId;
    Cell& cell = m_aCells[Probe(id)];
    if (cell.m_nFirst == kNone) {
        cell = Cell{id, slot, 1};
        ++m_nIds;
        return;
    }
    ++cell.m_nCount;
    // A repeated id added at the head becomes the first one; added at the tail, it leaves the
    // known first slot in place.
    if (atHead) {
        cell.m_nFirst = slot;
    }
}

void CLastUpdateObjectList::Unindexed(int slot) {
    const uint64_t id = m_aSlots[static_cast<size_t>(slot)].m_nId;
    const size_t at = Probe(id);
    Cell& cell = m_aCells[at];
    if (cell.m_nFirst == kNone) {
        return;
    }
    if (--cell.m_nCount <= 0) {
        // The last record of the id is going, so its cell is freed as well.
        EraseCell(at);
    } else if (cell.m_nFirst == slot) {
        // Another record of the id follows this one in list order.
        int next = m_aSlots[static_cast<size_t>(slot)].m_nNext;
        while (next != kNone && m_aSlots[static_cast<size_t>(next)].m_nId != id) {
            next = m_aSlots[static_cast<size_t>(next)].m_nNext;
        }
        cell.m_nFirst = next != kNone ? next : ScanFirst(id);
    }
}

// Backward-shift deletion: the cells after the hole move up while their home
// is not between the hole and them, so that every probe run stays unbroken.
void CLastUpdateObjectList::EraseCell(size_t cell) {
    const size_t mask = m_aCells.size() - 1;
    size_t hole = cell;
    size_t next = (hole + 1) & mask;
    while (m_aCells[next].m_nFirst != kNone) {
        const size_t home = Home(m_aCells[next].m_nId);
        // Distances are taken modulo the size so that runs may wrap: with 16 cells, home 15 and
        // next 1 give 2. With the hole at 5, an entry in cell 6 whose home is 6 stays (0 < 1),
        // while one in cell 7 whose home is 5 moves to 5 (2 >= 2) and leaves the hole at 7.
        const size_t fromHome = (next - home) & mask;
        const size_t fromHole = (next - hole) & mask;
        if (fromHome >= fromHole) {
            m_aCells[hole] = m_aCells[next];
            hole = next;
        }
        next = (next + 1) & mask;
    }
    // Only the final hole is emptied; clearing the first one earlier would cut off entries further
    // along the run.
    m_aCells[hole] = Cell{0, kNone, 0};
    --m_nIds;
}

int CLastUpdateObjectList::ScanFirst(uint64_t id) const {
    for (int pos = m_nHead; pos != kNone; pos = m_aSlots[static_cast<size_t>(pos)].m_nNext) {
        if (m_aSlots[static_cast<size_t>(pos)].m_nId == id) {
            return pos;
        }
    }
    return kNone;
}
