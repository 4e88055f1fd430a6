/*
 * Keeps the directory aliases in a sorted doubly linked chain: Insert places each node and
 * FindPrefix scans from the head.
 */
#include "CQelAliasListInternal.h"

#include <cstring>

CQelAliasListInternal::CQelAliasListInternal() : m_pHead(nullptr), m_pTail(nullptr) {}

CQelAliasListInternal::~CQelAliasListInternal() {
    CQelAliasNode* node = m_pHead;
    while (node != nullptr) {
        CQelAliasNode* next = node->m_pNext;
        delete node;
        node = next;
    }
    m_pHead = nullptr;
    m_pTail = nullptr;
}

void CQelAliasListInternal::Insert(CQelAliasNode* node) {
    CQelAliasNode* after = m_pHead;
    // Passing equal names too puts a duplicate after the earlier ones, so FindPrefix keeps
    // returning the first added.
    while (after != nullptr && std::strcmp(after->m_sName.CStr(), node->m_sName.CStr()) <= 0) {
        after = after->m_pNext;
    }
    node->m_pNext = after;
    // With no later node the new one goes after the tail, which is null for an empty chain.
    node->m_pPrev = after != nullptr ? after->m_pPrev : m_pTail;
    if (node->m_pPrev != nullptr) {
        node->m_pPrev->m_pNext = node;
    } else {
        m_pHead = node;
    }
    if (after != nullptr) {
        after->m_pPrev = node;
    } else {
        m_pTail = node;
    }
}

const CQelAliasNode* CQelAliasListInternal::FindPrefix(const CQelString& text, int n) const {
    for (const CQelAliasNode* node = m_pHead; node != nullptr; node = node->m_pNext) {
        // Non-zero means the prefix matches.
        if (node->m_sName.ComparePrefixNoCase(text, n) != 0) {
            return node;
        }
    }
    return nullptr;
}
