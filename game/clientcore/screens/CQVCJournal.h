#pragma once
#include <cstdint>
#include <vector>

#include "CQVSJournal.h"
#include "CQVSModule.h"
#include "CQelString.h"

// One list of the client's quest journal: the entries in arrival order and
// their display order (storage indices, each once).
struct CQVCSortedJournalArrayList {
    std::vector<SJournalEntry> m_lstEntries;
    std::vector<int> m_lstOrder;
    uint32_t m_nSortKey = 0;
    int32_t m_bChanged = 0;

    // The storage index of the tag (exact comparison), or -1.
    int Find(const CQelString& tag) const;
    void Append(const SJournalEntry& entry);
    // Deletes the entry at the storage index and its place in the order.
    void RemoveAt(int index);
    void Clear();
};

// The client's copy of the party's quest journal, kept current by the
// server's journal messages: the active quests and the completed ones.
// Updates merge field by field under the update mask. The display sorting
// and the journal-updated notice's feedback come with the journal screen;
// until then entries keep their arrival order and notices are counted.
class CQVCJournal {
public:
    CQVCJournal() = default;
    CQVCJournal(const CQVCJournal&) = delete;
    CQVCJournal& operator=(const CQVCJournal&) = delete;

    // Adds a quest or merges the fields the mask selects into the quest of
    // that tag; a quest whose end flag changes moves to the other list and
    // keeps what the update does not carry.
    void Add(const SJournalEntry& entry, uint16_t mask);
    // Removes the quest of the tag, looking in the active list first.
    void Remove(const CQelString& tag);
    // Sets the picture of the quest of the tag and marks it new.
    void SetJournalPicture(const CQelString& tag, int picture);
    // Forgets every entry (a module unloads, a full update starts empty).
    void ClearAll();
    void EnableSort() { m_nFlags |= kSortEnabled; }
    void DisableSort() { m_nFlags &= static_cast<uint8_t>(~kSortEnabled); }
    int GetSortEnabled() const { return m_nFlags & kSortEnabled; }
    // The end of a full update from the server.
    void CallFullUpdateComplete() { ++m_nFullUpdatesCompleted; }
    void JournalUpdated(int, int, const CQelString&) { ++m_nUpdates; }

    // The entry at display position i; null outside the list.
    SJournalEntry* GetActiveEntryAt(int i) { return EntryAt(m_cActive, i); }
    SJournalEntry* GetDoneEntryAt(int i) { return EntryAt(m_cDone, i); }
    int GetNumActiveEntries() const { return static_cast<int>(m_cActive.m_lstEntries.size()); }
    int GetNumDoneEntries() const { return static_cast<int>(m_cDone.m_lstEntries.size()); }
    // 1 when an active quest is new.
    int HasNewEntries() const;

    static constexpr uint8_t kSortEnabled = 0x1;
    CQVCSortedJournalArrayList m_cDone;
    CQVCSortedJournalArrayList m_cActive;
    uint8_t m_nFlags = kSortEnabled;
    int m_nUpdates = 0;
    int m_nFullUpdatesCompleted = 0;

private:
    static SJournalEntry* EntryAt(CQVCSortedJournalArrayList& list, int i);
};

// The client's world journal: plain text entries the server sends, in the
// record the server's world journal keeps (an entry given by talk-table
// references has the flag set and the first reference as its id).
class CQVCWorldJournal {
public:
    CQVCWorldJournal() = default;
    CQVCWorldJournal(const CQVCWorldJournal&) = delete;
    CQVCWorldJournal& operator=(const CQVCWorldJournal&) = delete;

    void AddEntry(uint32_t id, const CQelString& first, const CQelString& second, uint32_t date, uint32_t time);
    // The texts come from the talk table (empty for a reference it lacks).
    void AddEntryStrRef(uint32_t firstRef, uint32_t secondRef, uint32_t date, uint32_t time);
    // Removes every text entry of the id.
    void DeleteEntry(uint32_t id);
    // Removes every entry given by that first reference.
    void DeleteEntryStrRef(uint32_t ref);
    void DeleteAllEntries();

    std::vector<CWorldJournalEntry> m_lstEntries;
    uint8_t m_nChanged = 0;

private:
    void Delete(uint32_t id, uint32_t kind);
};
