/*
 * Gives typed access to an untyped doubly linked list: the methods forward to a heap-allocated
 * body and cast its void pointers back to T. Positions are the body's own node pointers, so
 * callers can also walk the links directly. Since destroying the list frees the nodes alone,
 * whoever owns the items must delete them separately.
 */
#pragma once
#include "CQelLinkedListInternal.h"

// A doubly linked list of T pointers over an untyped body. The list owns its
// nodes, never the data.
template <typename T>
class CQelLinkedList {
public:
    CQelLinkedList() : m_pcList(new CQelLinkedListInternal) {}
    ~CQelLinkedList() { delete m_pcList; }
    CQelLinkedList(const CQelLinkedList&) = delete;
    CQelLinkedList& operator=(const CQelLinkedList&) = delete;

    CQelLinkedListNode* GetHeadPos() const { return m_pcList->m_pHead; }
    CQelLinkedListNode* GetTailPos() const { return m_pcList->m_pTail; }
    int Count() const { return m_pcList->m_nCount; }

    CQelLinkedListNode* AddHead(T* data) { return m_pcList->AddHead(data); }
    CQelLinkedListNode* AddTail(T* data) { return m_pcList->AddTail(data); }
    CQelLinkedListNode* AddBefore(T* data, CQelLinkedListNode* pos) { return m_pcList->AddBefore(data, pos); }
    T* GetAtPos(CQelLinkedListNode* pos) { return static_cast<T*>(m_pcList->GetAtPos(pos)); }
    // Steps pos first and returns the data at the new position, so a walk reads its first item
    // with GetAtPos.
    T* GetNext(CQelLinkedListNode*& pos) { return static_cast<T*>(m_pcList->GetNext(pos)); }
    T* GetPrev(CQelLinkedListNode*& pos) { return static_cast<T*>(m_pcList->GetPrev(pos)); }
    T* Remove(CQelLinkedListNode* pos) { return static_cast<T*>(m_pcList->Remove(pos)); }
    T* RemoveHead() { return static_cast<T*>(m_pcList->RemoveHead()); }
    T* RemoveTail() { return static_cast<T*>(m_pcList->RemoveTail()); }
    int Contains(T* data) { return m_pcList->Contains(data); }

    CQelLinkedListInternal* m_pcList;
};
