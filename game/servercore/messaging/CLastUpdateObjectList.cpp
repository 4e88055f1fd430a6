#include "CLastUpdateObjectList.h"

#include "CLastUpdateObject.h"

CQelLinkedListNode* CLastUpdateObjectList::AddHead(CLastUpdateObject* record) {
    CQelLinkedListNode* node = CQelLinkedList::AddHead(record);
    Added(node, 1);
    return node;
}

CQelLinkedListNode* CLastUpdateObjectList::AddTail(CLastUpdateObject* record) {
    CQelLinkedListNode* node = CQelLinkedList::AddTail(record);
    Added(node, 0);
    return node;
}

CQelLinkedListNode* CLastUpdateObjectList::AddBefore(CLastUpdateObject* record, CQelLinkedListNode* pos) {
    CQelLinkedListNode* node = CQelLinkedList::AddBefore(record, pos);
    if (node != nullptr && record != nullptr) {
        Entry& entry = m_mIndex.try_emplace(record->m_nId, Entry{node, 0}).first->second;
        if (++entry.m_nCount > 1) {
            // A second record for the id: which comes first depends on where.
            entry.m_pFirst = ScanFirst(record->m_nId);
        }
    }
    return node;
}

CLastUpdateObject* CLastUpdateObjectList::Remove(CQelLinkedListNode* pos) {
    const int wasFirst = IsIndexedFirst(pos);
    CLastUpdateObject* record = CQelLinkedList::Remove(pos);
    Removed(record, wasFirst);
    return record;
}

CLastUpdateObject* CLastUpdateObjectList::RemoveHead() {
    const int wasFirst = IsIndexedFirst(GetHeadPos());
    CLastUpdateObject* record = CQelLinkedList::RemoveHead();
    Removed(record, wasFirst);
    return record;
}

CLastUpdateObject* CLastUpdateObjectList::RemoveTail() {
    const int wasFirst = IsIndexedFirst(GetTailPos());
    CLastUpdateObject* record = CQelLinkedList::RemoveTail();
    Removed(record, wasFirst);
    return record;
}

CQelLinkedListNode* CLastUpdateObjectList::FindPos(uint64_t id) const {
    auto it = m_mIndex.find(id);
    return it != m_mIndex.end() ? it->second.m_pFirst : nullptr;
}

CLastUpdateObject* CLastUpdateObjectList::Find(uint64_t id) const {
    CQelLinkedListNode* pos = FindPos(id);
    return pos != nullptr ? static_cast<CLastUpdateObject*>(pos->m_pData) : nullptr;
}

void CLastUpdateObjectList::Added(CQelLinkedListNode* node, int atHead) {
    CLastUpdateObject* record = node != nullptr ? static_cast<CLastUpdateObject*>(node->m_pData) : nullptr;
    if (record == nullptr) {
        return;
    }
    Entry& entry = m_mIndex.try_emplace(record->m_nId, Entry{node, 0}).first->second;
    ++entry.m_nCount;
    if (atHead) {
        entry.m_pFirst = node;
    }
}

int CLastUpdateObjectList::IsIndexedFirst(CQelLinkedListNode* pos) const {
    const CLastUpdateObject* record = pos != nullptr ? static_cast<const CLastUpdateObject*>(pos->m_pData) : nullptr;
    return record != nullptr && FindPos(record->m_nId) == pos;
}

void CLastUpdateObjectList::Removed(CLastUpdateObject* record, int wasFirst) {
    if (record == nullptr) {
        return;
    }
    auto it = m_mIndex.find(record->m_nId);
    if (it == m_mIndex.end()) {
        return;
    }
    if (--it->second.m_nCount <= 0) {
        m_mIndex.erase(it);
    } else if (wasFirst) {
        it->second.m_pFirst = ScanFirst(record->m_nId);
    }
}

CQelLinkedListNode* CLastUpdateObjectList::ScanFirst(uint64_t id) const {
    for (CQelLinkedListNode* pos = GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        const CLastUpdateObject* record = static_cast<const CLastUpdateObject*>(pos->m_pData);
        if (record != nullptr && record->m_nId == id) {
            return pos;
        }
    }
    return nullptr;
}
