#pragma once
#include <cstdint>

#include "CQelArrayList.h"

// An ordered list of the items an object carries, by object id. Adding,
// merging, stacking and the counters that some items become come with the
// items subsystem; until then the list only holds ids in order.
class CItemRepository {
public:
    explicit CItemRepository(uint64_t ownerId);
    ~CItemRepository();
    CItemRepository(const CItemRepository&) = delete;
    CItemRepository& operator=(const CItemRepository&) = delete;

    int GetItemCount() const { return m_lItems.m_nCount; }
    // The id at index; 0x7F000000 past the end.
    uint64_t ItemListGetItem(int index) const;
    // Appends the id unless listed; 1 when listed afterwards.
    int AddItem(uint64_t itemId);
    // 1 when the id was listed.
    int RemoveItem(uint64_t itemId);

    uint64_t m_oidOwner;
    CQelArrayList<uint64_t> m_lItems;
};
