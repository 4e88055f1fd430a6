#pragma once
#include "CQelString.h"

// The client's quest journal. Its entries come with the journal screens and
// messages; until then it keeps only the count of updates it was told of.
class CQVCJournal {
public:
    CQVCJournal() = default;
    CQVCJournal(const CQVCJournal&) = delete;
    CQVCJournal& operator=(const CQVCJournal&) = delete;

    void JournalUpdated(int, int, const CQelString&) { ++m_nUpdates; }
    // Forgets every entry (a module unloads).
    void ClearAll() { m_nUpdates = 0; }

    int m_nUpdates = 0;
};

// The client's world journal; entries come with the journal messages.
class CQVCWorldJournal {
public:
    CQVCWorldJournal() = default;
    CQVCWorldJournal(const CQVCWorldJournal&) = delete;
    CQVCWorldJournal& operator=(const CQVCWorldJournal&) = delete;

    void DeleteAllEntries() {}
};
