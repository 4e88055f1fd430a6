#pragma once
#include <cstdint>

#include "CQelLinkedList.h"
#include "CQelString.h"

class CQelLocString;

// One own text of a localised string; key = language * 2 + gender.
struct QelLocString_st {
    int32_t m_nKey;
    CQelString m_sText;
};

// The entry list behind CQelLocString: entries in the order they were added,
// keys unique. Owns its entries.
class CQelLocStringInternal {
public:
    CQelLocStringInternal();
    ~CQelLocStringInternal();
    CQelLocStringInternal(const CQelLocStringInternal&) = delete;
    CQelLocStringInternal& operator=(const CQelLocStringInternal&) = delete;

    // Replaces the text of an existing key, else appends an entry.
    int AddString(int key, const CQelString& text);
    int RemoveString(int key);
    int GetString(int key, CQelString* out) const;
    int GetString(unsigned n, int* key, CQelString* out) const;
    int GetStringLength(unsigned n) const;
    // Removes every entry; the talk-table flag stays.
    void ClearLocString();
    void Assign(const CQelLocStringInternal& other);
    // Entry agreement of two strings; other's texts are looked up through
    // otherOwner so that its talk-table texts take part.
    int Compare(const CQelLocStringInternal& other, const CQelLocString& otherOwner) const;

    CQelLinkedList<QelLocString_st> m_lstStrings;
    int32_t m_nCount;
    uint32_t m_bFromTalkTable;

private:
    QelLocString_st* Find(int key) const;
    QelLocString_st* At(unsigned n) const;
};
