#pragma once

// One node of a linked list; the list never owns the data it points to.
struct CQelLinkedListNode {
    CQelLinkedListNode* m_pPrev;
    CQelLinkedListNode* m_pNext;
    void* m_pData;
};

// The untyped body of CQelLinkedList. A position is a node pointer; misuse
// (a null position, removal from an empty list) is reported as a warning and
// answered with null, leaving the list unchanged.
class CQelLinkedListInternal {
public:
    CQelLinkedListInternal();
    ~CQelLinkedListInternal();
    CQelLinkedListInternal(const CQelLinkedListInternal&) = delete;
    CQelLinkedListInternal& operator=(const CQelLinkedListInternal&) = delete;

    CQelLinkedListNode* AddHead(void* data);
    CQelLinkedListNode* AddTail(void* data);
    CQelLinkedListNode* AddBefore(void* data, CQelLinkedListNode* pos);
    void* GetAtPos(CQelLinkedListNode* pos);
    void* GetNext(CQelLinkedListNode*& pos);
    void* GetPrev(CQelLinkedListNode*& pos);
    void* Remove(CQelLinkedListNode* pos);
    void* RemoveHead();
    void* RemoveTail();
    int Contains(void* data);

    CQelLinkedListNode* m_pHead;
    CQelLinkedListNode* m_pTail;
    int m_nCount;
};
