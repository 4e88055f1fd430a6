#pragma once
#include <cstdint>
#include <unordered_map>

#include "CQelLinkedList.h"

class CLastUpdateObject;

// A player's last-update records in their list order, with an index from an
// object id to its first record, so that finding an object's record does not
// walk the list. Every change to the list goes through the members below,
// which keep the index; a found record is always the first in list order.
class CLastUpdateObjectList : public CQelLinkedList<CLastUpdateObject> {
public:
    CQelLinkedListNode* AddHead(CLastUpdateObject* record);
    CQelLinkedListNode* AddTail(CLastUpdateObject* record);
    CQelLinkedListNode* AddBefore(CLastUpdateObject* record, CQelLinkedListNode* pos);
    CLastUpdateObject* Remove(CQelLinkedListNode* pos);
    CLastUpdateObject* RemoveHead();
    CLastUpdateObject* RemoveTail();

    // The position of the first record for the id; null when none.
    CQelLinkedListNode* FindPos(uint64_t id) const;
    // The first record for the id; null when none.
    CLastUpdateObject* Find(uint64_t id) const;

private:
    struct Entry {
        CQelLinkedListNode* m_pFirst;
        int m_nCount;
    };
    void Added(CQelLinkedListNode* node, int atHead);
    int IsIndexedFirst(CQelLinkedListNode* pos) const;
    void Removed(CLastUpdateObject* record, int wasFirst);
    CQelLinkedListNode* ScanFirst(uint64_t id) const;

    std::unordered_map<uint64_t, Entry> m_mIndex;
};
