#pragma once
#include <cstdint>
#include <vector>

#include "CQVSJournal.h"
#include "CQVSModule.h"
#include "CQelString.h"

class CWorldTimer;

// The sort key the player chose last on the journal screen (0 date, 1 name,
// 3 planet); kept in the party table's file (defined with the server's
// creature files, which read it too). A value read from a file is not
// checked there: every reader here ignores a key it does not know.
extern int32_t g_nJournalSortType;
// Set by a journal-updated notice: the journal screen's next opening sorts
// by date and clears it.
extern int g_bOverrideJournalSortType;

// One list of the client's quest journal: the entries in arrival order and
// their display order (storage indices, each once).
struct CQVCSortedJournalArrayList {
    enum SortKey : uint32_t { SORT_DATE = 0, SORT_NAME = 1, SORT_PRIORITY = 2, SORT_PLANET = 3 };

    std::vector<SJournalEntry> m_lstEntries;
    std::vector<int> m_lstOrder;
    uint32_t m_nSortKey = SORT_DATE;
    int32_t m_bChanged = 0;

    // The storage index of the tag (exact comparison), or -1.
    int Find(const CQelString& tag) const;
    void Append(const SJournalEntry& entry);
    // Deletes the entry at the storage index and its place in the order.
    void RemoveAt(int index);
    void Clear();
    // Orders the display list by the sort key (a selection sort: equal
    // entries keep the place the scan gives them) and marks the list
    // changed. Dates compare with the timer's calendar.
    void SortList(const CWorldTimer& timer, int language);
};

// The client's copy of the party's quest journal, kept current by the
// server's journal messages: the active quests and the completed ones, each
// in the display order of its sort key. Updates merge field by field under
// the update mask. Game thread only.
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
    // Forgets every entry (a module unloads, a full update starts empty);
    // the changed flags stay.
    void ClearAll();
    void EnableSort() { m_nFlags |= kSortEnabled; }
    void DisableSort() { m_nFlags &= static_cast<uint8_t>(~kSortEnabled); }
    int GetSortEnabled() const { return m_nFlags & kSortEnabled; }
    // The end of a full update from the server: sorts both lists.
    void CallFullUpdateComplete();
    // The journal-updated notice: a feedback line naming the quest, the
    // status summary's journal events and a date sort at the journal
    // screen's next opening. Kept back while the load bar shows.
    void JournalUpdated(int notify, int completed, const CQelString& questName);

    // The entry at display position i; null outside the list.
    SJournalEntry* GetActiveEntryAt(int i) { return EntryAt(m_cActive, i); }
    SJournalEntry* GetDoneEntryAt(int i) { return EntryAt(m_cDone, i); }
    int GetNumActiveEntries() const { return static_cast<int>(m_cActive.m_lstEntries.size()); }
    int GetNumDoneEntries() const { return static_cast<int>(m_cDone.m_lstEntries.size()); }
    // Keys above 3 (negative ones too) are ignored; a key taken sorts the
    // list while sorting is enabled.
    void SetActiveSortBy(int key) { SetSortBy(m_cActive, key); }
    void SetDoneSortBy(int key) { SetSortBy(m_cDone, key); }
    int GetActiveSortBy() const { return static_cast<int>(m_cActive.m_nSortKey); }
    int GetDoneSortBy() const { return static_cast<int>(m_cDone.m_nSortKey); }
    void ClearActiveHasChanged() { m_cActive.m_bChanged = 0; }
    void ClearDoneHasChanged() { m_cDone.m_bChanged = 0; }
    // 1 when an active quest is new.
    int HasNewEntries() const;

    // A notice kept back while the load bar showed; nothing reads them.
    struct PendingUpdate {
        CQelString m_sQuestName;
        int32_t m_bCompleted = 0;
    };

    static constexpr uint8_t kSortEnabled = 0x1;
    CQVCSortedJournalArrayList m_cDone;
    CQVCSortedJournalArrayList m_cActive;
    uint8_t m_nFlags = kSortEnabled;
    std::vector<PendingUpdate> m_lstPendingUpdates;
    // Full updates completed, for diagnostics.
    int m_nFullUpdatesCompleted = 0;

private:
    static SJournalEntry* EntryAt(CQVCSortedJournalArrayList& list, int i);
    void Sort(CQVCSortedJournalArrayList& list);
    void SetSortBy(CQVCSortedJournalArrayList& list, int key);
};

// The client's world journal: plain text entries the server sends, in the
// record the server's world journal keeps (an entry given by talk-table
// references has the flag set and the first reference as its id), with a
// display order by date. No screen shows it.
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
    // The entry at display position i; null outside the list.
    const CWorldJournalEntry* GetEntryAt(int i) const;

    std::vector<CWorldJournalEntry> m_lstEntries;
    std::vector<int> m_lstOrder;
    // 0 by date, otherwise by the second text.
    uint8_t m_nSortBySecond = 0;
    uint8_t m_nChanged = 0;

private:
    void Append(const CWorldJournalEntry& entry);
    void RemoveAt(int index);
    void SortList();
};
