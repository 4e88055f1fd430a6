#pragma once
// The ids of the client objects the updater runs, in registration order,
// with a cursor on the object updated last. Ids, not pointers: an object
// destroyed without leaving the list is skipped. Game thread only.
#include <cstdint>

#include "CQelLinkedList.h"

class CQVCObject;

class CClientAIList {
public:
    CClientAIList();
    // Removes every listed object that still exists, then the rest.
    ~CClientAIList();
    CClientAIList(const CClientAIList&) = delete;
    CClientAIList& operator=(const CClientAIList&) = delete;

    // 1 when added; 0 when the id is listed already.
    int AddObject(CQVCObject* object);
    // 0 when removed; 1 when the object was not listed.
    int RemoveObject(CQVCObject* object);
    // Moves the cursor on (the head after the tail) and answers the object
    // there; null for an empty list or an id no longer in the client table.
    CQVCObject* GetNextObject();

    int32_t m_nCount;
    CQelLinkedList<uint64_t> m_lIds;  // owns the id cells
    CQelLinkedListNode* m_pCursor;
};
