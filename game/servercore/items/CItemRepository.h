#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

class CQVSItem;

// The ordered list of the items one object holds (a creature, placeable,
// store, container item, or the party's shared inventory), by object id:
// every access looks the id up among the server's objects, so an id whose
// item is gone yields nothing. Adding may merge into a like stack and turns
// credits, chemicals, components and cards into the holder's counters. Only
// the party's list is sorted (by base item, then name). The list owns its
// ids, never the items. Game thread only.
class CItemRepository {
public:
    static const uint8_t FLAG_SORTED = 0x1;

    // The sorted bit is the low bit of sorted.
    explicit CItemRepository(uint64_t parentId, int sorted = 0);
    ~CItemRepository();
    CItemRepository(const CItemRepository&) = delete;
    CItemRepository& operator=(const CItemRepository&) = delete;

    int GetItemCount() const { return m_lItems.m_nCount; }
    int IsSorted() const { return (m_nFlags & FLAG_SORTED) != 0; }

    // Adds *item; may point *item at the stack it merged into, or set it to
    // null when the item was consumed (merged whole or turned into a
    // counter). notify is handed to SetPossessor as its events and feedback
    // arguments; markNew marks the item new. 1.
    int AddItem(CQVSItem** item, int merge, int notify, int markNew);
    // Takes out the first entry of the item; 1 when there was one.
    int RemoveItem(CQVSItem* item);
    // Inserts the id before position (appends for a position outside the
    // list); nothing in a sorted list. The possessor is not changed.
    void InsertItem(CQVSItem* item, int position);
    // 1 when the item is listed; with deep also inside listed containers.
    int GetItemInRepository(CQVSItem* item, int deep);
    // Null outside the list or for an id that is no item.
    CQVSItem* ItemListGetItem(int index);
    // 0x7F000000 outside the list.
    uint64_t ItemListGetItemObjectID(int index) const;
    // The first item with that tag, containers searched right after their own
    // test; 0x7F000000 for none.
    uint64_t FindItemWithTag(const CQelString& tag);
    // The nth (from 0) item of that base-item type; a container's contents
    // are searched first with their own count.
    uint64_t FindItemWithBaseItemType(uint8_t itemType, int nth);
    // The stack size of the first listed item that stacks with item, -1 for
    // an endless one, 0 for none.
    int GetMatchingItemCount(CQVSItem* item);
    // Clears the new mark of every item in shown (last first) and takes those
    // ids out of shown.
    void ClearNewItems(CQelArrayList<uint64_t>& shown);
    // Tenths of pounds.
    int CalculateContentsWeight();
    // Forgets every entry; the items are not touched.
    void ClearItems();
    // Makes parent the holder of every listed item, without events.
    void SetParentId(uint64_t parentId);

    uint64_t m_oidParent;
    int32_t m_nNewItemCount;
    uint8_t m_nFlags;
    CQelArrayList<uint64_t> m_lItems;

private:
    int AddAsCounter(CQVSItem* item);
    void TellItemDestroyed(CQVSItem* item);
};
