/*
 * Stores localised texts as heap-allocated entries in a linked list, found by a linear search on
 * key or by position. The list frees only its nodes, so the code here deletes the entries on
 * removal and clearing. A separate count is changed together with the list and bounds access by
 * position. Comparison depends on a flag that marks texts taken from the talk table.
 */
#include "CQelLocStringInternal.h"

#include <cstring>

#include "CQelLocString.h"

CQelLocStringInternal::CQelLocStringInternal() : m_nCount(0), m_bFromTalkTable(0) {}

CQelLocStringInternal::~CQelLocStringInternal() {
    ClearLocString();
}

QelLocString_st* CQelLocStringInternal::Find(int key) const {
    for (CQelLinkedListNode* pos = m_lstStrings.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        QelLocString_st* entry = static_cast<QelLocString_st*>(pos->m_pData);
        if (entry->m_nKey == key) {
            return entry;
        }
    }
    return nullptr;
}

QelLocString_st* CQelLocStringInternal::At(unsigned n) const {
    // Rejects positions past the end; with 3 entries, 0 to 2 are valid.
    if (n >= static_cast<unsigned>(m_nCount)) {
        return nullptr;
    }
    CQelLinkedListNode* pos = m_lstStrings.GetHeadPos();
    for (unsigned i = 0; i < n && pos != nullptr; ++i) {
        pos = pos->m_pNext;
    }
    return pos != nullptr ? static_cast<QelLocString_st*>(pos->m_pData) : nullptr;
}

int CQelLocStringInternal::AddString(int key, const CQelString& text) {
    QelLocString_st* entry = Find(key);
    if (entry != nullptr) {
        entry->m_sText = text;
        return 1;
    }
    m_lstStrings.AddTail(new QelLocString_st{key, text});
    ++m_nCount;
    return 1;
}

int CQelLocStringInternal::RemoveString(int key) {
    for (CQelLinkedListNode* pos = m_lstStrings.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        QelLocString_st* entry = static_cast<QelLocString_st*>(pos->m_pData);
        if (entry->m_nKey == key) {
            // Unlinking frees the node but not the entry, so the entry is deleted separately.
            // Returning at once matters, as pos is no longer valid for the loop's step.
            m_lstStrings.Remove(pos);
            delete entry;
            --m_nCount;
            return 1;
        }
    }
    return 0;
}

int CQelLocStringInternal::GetString(int key, CQelString* out) const {
    QelLocString_st* entry = Find(key);
    if (entry == nullptr) {
        return 0;
    }
    // A null out turns the call into a test for the key.
    if (out != nullptr) {
        *out = entry->m_sText;
    }
    return 1;
}

int CQelLocStringInternal::GetString(unsigned n, int* key, CQelString* out) const {
    QelLocString_st* entry = At(n);
    if (entry == nullptr) {
        return 0;
    }
    if (key != nullptr) {
        *key = entry->m_nKey;
    }
    if (out != nullptr) {
        *out = entry->m_sText;
    }
    return 1;
}

int CQelLocStringInternal::GetStringLength(unsigned n) const {
    QelLocString_st* entry = At(n);
    return entry != nullptr ? static_cast<int>(std::strlen(entry->m_sText.CStr())) : 0;
}

void CQelLocStringInternal::ClearLocString() {
    while (m_lstStrings.Count() > 0) {
        delete m_lstStrings.RemoveHead();
    }
    m_nCount = 0;
}

void CQelLocStringInternal::Assign(const CQelLocStringInternal& other) {
    // Without this check, assigning to itself would clear the source before it was copied.
    if (&other == this) {
        return;
    }
    ClearLocString();
    for (CQelLinkedListNode* pos = other.m_lstStrings.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        const QelLocString_st* entry = static_cast<const QelLocString_st*>(pos->m_pData);
        m_lstStrings.AddTail(new QelLocString_st{entry->m_nKey, entry->m_sText});
        ++m_nCount;
    }
    // Copied explicitly because clearing does not reset it.
    m_bFromTalkTable = other.m_bFromTalkTable;
}

int CQelLocStringInternal::Compare(const CQelLocStringInternal& other,
                                   const CQelLocString& otherOwner) const {
    // Once either side holds talk-table text, entries are not compared one by one. The strings
    // then differ only if the other side is unflagged and has entries; CQelLocString::Compare has
    // already required equal references.
    if (m_bFromTalkTable != 0) {
        return (other.m_bFromTalkTable == 0 && other.m_nCount > 0) ? 0 : 1;
    }
    if (other.m_bFromTalkTable != 0) {
        return m_nCount > 0 ? 0 : 1;
    }
    if (m_nCount != other.m_nCount) {
        return 0;
    }
    // Each key is split back for the lookup, so key 5 asks for language 2, gender 1. The const
    // reference selects the lookup that adds no entries, which keeps the other string unchanged by
    // the comparison. Entry order does not matter.
    for (CQelLinkedListNode* pos = m_lstStrings.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        const QelLocString_st* entry = static_cast<const QelLocString_st*>(pos->m_pData);
        CQelString shown;
        // A key the other string cannot show at all is a difference, even
        // against an empty text of this one.
        if (!otherOwner.GetString(entry->m_nKey / 2, &shown, static_cast<unsigned char>(entry->m_nKey % 2)) ||
            shown != entry->m_sText) {
            return 0;
        }
    }
    return 1;
}
