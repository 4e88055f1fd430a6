#pragma once
#include "CQelString.h"

// A list of owned strings, kept sorted by strcmp of their texts or in call
// order. Duplicate modes: 0 stores duplicates, 1 drops them silently, 2
// reports them in a message box and drops them. A dropped string stays the
// caller's to delete.
class CQelStringList {
public:
    CQelStringList();
    CQelStringList(int keepOrder, int duplicateMode, int capacity);
    ~CQelStringList();
    CQelStringList(const CQelStringList&) = delete;
    CQelStringList& operator=(const CQelStringList&) = delete;

    // Returns the stored string's index. For a dropped duplicate the result
    // is no index: -1 in mode 1, the message box's answer in mode 2.
    int Add(CQelString* s);
    int AddSorted(CQelString* s);
    int Introduce(CQelString* s, int index);
    int GetCount() const { return m_nCount; }
    CQelString* GetString(int i) const { return m_ppStrings[i]; }
    CQelString* operator[](int i) const { return m_ppStrings[i]; }
    void Clear();
    // A new list the caller owns, holding copies of this list's strings and
    // then of other's (other may be null).
    CQelStringList* Merge(CQelStringList* other, int keepOrder, int duplicateMode);

    CQelString** m_ppStrings;  // C heap
    int m_nCount;
    int m_nDuplicateMode;
    int m_nKeepOrder;
    int m_nCapacity;

private:
    int RejectDuplicate(const char* text);
    void AddCopies(const CQelStringList* from);
};
