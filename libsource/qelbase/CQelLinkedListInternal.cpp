/*
 * Keeps a chain of nodes linked in both directions, with pointers to both ends and a running
 * count. An empty list has both end pointers null, and the insert and remove paths restore that
 * state by treating a missing neighbour as the end of the chain. RemoveHead and RemoveTail check
 * for an empty list and then share the unlinking code in Remove.
 */
#include "CQelLinkedListInternal.h"

#include "CQelDebug.h"

namespace {
const char kSourceFile[] = "qellinkedlistinternal";
}

CQelLinkedListInternal::CQelLinkedListInternal() : m_pHead(nullptr), m_pTail(nullptr), m_nCount(0) {}

CQelLinkedListInternal::~CQelLinkedListInternal() {
    CQelLinkedListNode* node = m_pHead;
    while (node != nullptr) {
        // The successor is read before the node is deleted, because the link lies inside the node.
        CQelLinkedListNode* next = node->m_pNext;
        delete node;
        node = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
}

CQelLinkedListNode* CQelLinkedListInternal::AddHead(void* data) {
    CQelLinkedListNode* node = new CQelLinkedListNode{nullptr, m_pHead, data};
    // In an empty list the new node has no successor to link back to it and becomes the tail as
    // well.
    if (m_pHead != nullptr) {
        m_pHead->m_pPrev = node;
    } else {
        m_pTail = node;
    }
    m_pHead = node;
    ++m_nCount;
    return node;
}

CQelLinkedListNode* CQelLinkedListInternal::AddTail(void* data) {
    CQelLinkedListNode* node = new CQelLinkedListNode{m_pTail, nullptr, data};
    if (m_pTail != nullptr) {
        m_pTail->m_pNext = node;
    } else {
        m_pHead = node;
    }
    m_pTail = node;
    ++m_nCount;
    return node;
}

CQelLinkedListNode* CQelLinkedListInternal::AddBefore(void* data, CQelLinkedListNode* pos) {
    if (pos == nullptr) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQelLinkedListInternal::AddBefore() Position parameter is NULL");
        return nullptr;
    }
    CQelLinkedListNode* node = new CQelLinkedListNode{pos->m_pPrev, pos, data};
    // Inserting before the head leaves no predecessor to relink, so the head pointer moves
    // instead. In A-C, adding B before C links A to B and B to C.
    if (pos->m_pPrev != nullptr) {
        pos->m_pPrev->m_pNext = node;
    } else {
        m_pHead = node;
    }
    pos->m_pPrev = node;
    ++m_nCount;
    return node;
}

void* CQelLinkedListInternal::GetAtPos(CQelLinkedListNode* pos) {
    if (pos == nullptr) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQelLinkedListInternal::GetAtPos() Position paramter is NULL");
        return nullptr;
    }
    return pos->m_pData;
}

void* CQelLinkedListInternal::GetNext(CQelLinkedListNode*& pos) {
    if (pos == nullptr) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQelLinkedListInternal::GetNext() Position paramter is NULL");
        return nullptr;
    }
    // After the last node pos becomes null and so does the result. A stored null pointer gives the
    // same result, so pos is the reliable end test.
    pos = pos->m_pNext;
    return pos != nullptr ? pos->m_pData : nullptr;
}

void* CQelLinkedListInternal::GetPrev(CQelLinkedListNode*& pos) {
    if (pos == nullptr) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQelLinkedListInternal::GetPreviousg() Position paramter is NULL");
        return nullptr;
    }
    pos = pos->m_pPrev;
    return pos != nullptr ? pos->m_pData : nullptr;
}

void* CQelLinkedListInternal::Remove(CQelLinkedListNode* pos) {
    if (pos == nullptr) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQelLinkedListInternal::Remove() Position paramter is NULL");
        return nullptr;
    }
    // Each side is either relinked past the node or, at an end of the list, the end pointer moves.
    // Removing the sole node sets both ends to null.
    if (pos->m_pPrev != nullptr) {
        pos->m_pPrev->m_pNext = pos->m_pNext;
    } else {
        m_pHead = pos->m_pNext;
    }
    if (pos->m_pNext != nullptr) {
        pos->m_pNext->m_pPrev = pos->m_pPrev;
    } else {
        m_pTail = pos->m_pPrev;
    }
    // The data pointer is taken out before the node is freed; afterwards the caller's pos is
    // dangling and must not be used to step on.
    void* data = pos->m_pData;
    delete pos;
    --m_nCount;
    return data;
}

void* CQelLinkedListInternal::RemoveHead() {
    if (m_pHead == nullptr) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQelLinkedListInternal::RemoveHead() Removing from empty List");
        return nullptr;
    }
    return Remove(m_pHead);
}

void* CQelLinkedListInternal::RemoveTail() {
    if (m_pTail == nullptr) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQelLinkedListInternal::RemoveTail() Removing from empty List");
        return nullptr;
    }
    return Remove(m_pTail);
}

int CQelLinkedListInternal::Contains(void* data) {
    // Compares pointers, not the contents they point to, and scans from the head, so the cost
    // grows with the list.
    for (CQelLinkedListNode* node = m_pHead; node != nullptr; node = node->m_pNext) {
        if (node->m_pData == data) {
            return 1;
        }
    }
    return 0;
}
