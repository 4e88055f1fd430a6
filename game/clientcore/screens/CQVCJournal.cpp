/*
 * Keeps two kinds of journal in memory, quests split into active and completed lists, and plain
 * world entries. Each list stores its entries in arrival order and sorts only a second vector of
 * storage indices, so display position and storage index are different numbers and every removal
 * has to mend both vectors. Server updates enter through Add, which files a quest by its end flag,
 * moves it between lists if needed and then re-sorts. World entries all pass through one Append
 * that sorts at once. Dates are compared with the client's calendar, or with a default one when no
 * client exists.
 */
#include "CQVCJournal.h"

#include <cstring>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCMessageData.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"
#include "QVScreenServices.h"
#include "STR_RES.h"

int g_bOverrideJournalSortType = 0;

namespace {

constexpr uint16_t kJournalFeedback = 184;
constexpr uint8_t kStatusJournal = 0;
constexpr uint8_t kStatusQuestUpdated = 101;
constexpr uint8_t kStatusQuestCompleted = 102;

// The client's calendar; a default one (five-minute hours) without a
// client.
const CWorldTimer& JournalTimer() {
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->m_pWorldTimer != nullptr)
        return *client->m_pWorldTimer;
    // Built on the first call that needs it and kept for the life of the program, so the returned
    // reference stays valid.
    static const CWorldTimer s_cDefaultTimer;
    return s_cDefaultTimer;
}

int JournalLanguage() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_nClientLanguage : 0;
}

// 1 when a sorts before b, -1 after, 0 equal; byte order.
int CompareTextsAscending(const char* a, const char* b) {
    const int c = std::strcmp(a, b);
    return c < 0 ? 1 : c > 0 ? -1 : 0;
}

}  // namespace

int CQVCSortedJournalArrayList::Find(const CQelString& tag) const {
    for (size_t i = 0; i < m_lstEntries.size(); ++i) {
        if (m_lstEntries[i].m_sTag == tag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CQVCSortedJournalArrayList::Append(const SJournalEntry& entry) {
    // The order takes the size before the push, which is the index the new entry is about to get;
    // swapping the two lines would store an index one too high.
    m_lstOrder.push_back(static_cast<int>(m_lstEntries.size()));
    m_lstEntries.push_back(entry);
}

// The index must be a valid storage index, since nothing checks it here. Indices above it drop by
// one to follow the shifted entries: removing 0 from the order 2, 0, 1 leaves 1, 0. The display
// order of the remaining entries is unchanged, so no sort is needed.
void CQVCSortedJournalArrayList::RemoveAt(int index) {
    m_lstEntries.erase(m_lstEntries.begin() + index);
    for (size_t i = 0; i < m_lstOrder.size();) {
        if (m_lstOrder[i] == index) {
            m_lstOrder.erase(m_lstOrder.begin() + static_cast<std::ptrdiff_t>(i));
            // No step forward here, because the erase has moved the next index into position i.
            continue;
        }
        if (m_lstOrder[i] > index) {
            --m_lstOrder[i];
        }
        ++i;
    }
    m_bChanged = 1;
}

void CQVCSortedJournalArrayList::Clear() {
    m_lstEntries.clear();
    m_lstOrder.clear();
}

void CQVCSortedJournalArrayList::SortList(const CWorldTimer& timer, int language) {
    const size_t count = m_lstOrder.size();
    // The names are taken once per sort, not once per comparison.
    std::vector<CQelString> names;
    if (m_nSortKey == SORT_NAME) {
        // Filled by storage index, not display position, so the comparison can look names up with
        // the values held in m_lstOrder. For the other keys the vector stays empty and is not
        // read.
        names.resize(m_lstEntries.size());
        for (size_t i = 0; i < m_lstEntries.size(); ++i)
            m_lstEntries[i].m_sName.GetString(language, &names[i], 0);
    }
    auto byDate = [&timer](const SJournalEntry& a, const SJournalEntry& b) {
        return timer.CompareWorldTimes(a.m_nDate, a.m_nTime, b.m_nDate, b.m_nTime);
    };
    // Negative when the later entry b is to come before a.
    auto compare = [&](int ia, int ib) {
        const SJournalEntry& a = m_lstEntries[static_cast<size_t>(ia)];
        const SJournalEntry& b = m_lstEntries[static_cast<size_t>(ib)];
        switch (m_nSortKey) {
            case SORT_NAME:
                return CompareTextsAscending(names[static_cast<size_t>(ia)].CStr(),
                                             names[static_cast<size_t>(ib)].CStr());
            case SORT_PRIORITY: {
                // Compared as unsigned, so a negative priority counts as a very large number and
                // lands last. Smaller numbers come first, and equal ones fall back to the date.
                const auto pa = static_cast<uint32_t>(a.m_nPriority);
                const auto pb = static_cast<uint32_t>(b.m_nPriority);
                return pa > pb ? -1 : pa < pb ? 1 : byDate(a, b);
            }
            case SORT_PLANET:
                // Larger planet numbers come first, the opposite direction to priority; entries of
                // one planet are ordered by date.
                return a.m_nPlanet > b.m_nPlanet ? 1 : a.m_nPlanet < b.m_nPlanet ? -1 : byDate(a, b);
            default:
                return byDate(a, b);
        }
    };
    // The swap can reverse equal entries: names B (first), B (second), A become A, B (second), B
    // (first), because A changes places with the first B. Callers can't rely on ties keeping their
    // arrival order.
    for (size_t i = 0; i < count; ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < count; ++j) {
            if (compare(m_lstOrder[best], m_lstOrder[j]) < 0)
                best = j;
        }
        std::swap(m_lstOrder[i], m_lstOrder[best]);
    }
    m_bChanged = 1;
}

void CQVCJournal::Sort(CQVCSortedJournalArrayList& list) {
    list.SortList(JournalTimer(), JournalLanguage());
}

void CQVCJournal::SetSortBy(CQVCSortedJournalArrayList& list, int key) {
    // The cast turns a negative key into a huge unsigned number, so this single test rejects both
    // ends of the range; -1 becomes 4294967295.
    if (static_cast<uint32_t>(key) > CQVCSortedJournalArrayList::SORT_PLANET)
        return;
    // The key is stored even while sorting is disabled, and then takes effect at the next sort of
    // this list.
    list.m_nSortKey = static_cast<uint32_t>(key);
    if (GetSortEnabled())
        Sort(list);
}

void CQVCJournal::Add(const SJournalEntry& entry, uint16_t mask) {
    // The list is chosen from the incoming entry's own flags, whether or not the mask selects
    // them.
    const int done = (entry.m_nFlags & SJournalEntry::FLAG_END) != 0;
    CQVCSortedJournalArrayList& target = done ? m_cDone : m_cActive;
    CQVCSortedJournalArrayList& other = done ? m_cActive : m_cDone;
    SJournalEntry incoming = entry;
    const int moved = other.Find(entry.m_sTag);
    if (moved >= 0) {
        // A copy, not a reference: Remove erases the stored entry, and the old field values are
        // still needed for the merge on the next lines.
        SJournalEntry merged = other.m_lstEntries[static_cast<size_t>(moved)];
        Remove(entry.m_sTag);
        merged.Update(entry, mask);
        // From here on the merged record stands in for the update, so fields the mask left out
        // survive the move to the other list.
        incoming = merged;
    }
    const int held = target.Find(incoming.m_sTag);
    if (held >= 0) {
        target.m_lstEntries[static_cast<size_t>(held)].Update(incoming, mask);
    } else {
        target.Append(incoming);
    }
    // With sorting disabled a new quest stays at the end of the display order until a later sort.
    if (GetSortEnabled())
        Sort(target);
}

void CQVCJournal::Remove(const CQelString& tag) {
    for (CQVCSortedJournalArrayList* list : {&m_cActive, &m_cDone}) {
        const int index = list->Find(tag);
        if (index >= 0) {
            list->RemoveAt(index);
            return;
        }
    }
}

void CQVCJournal::SetJournalPicture(const CQelString& tag, int picture) {
    // Searches the completed list first, the reverse of Remove, and stops at the first match. An
    // unknown tag changes nothing.
    for (CQVCSortedJournalArrayList* list : {&m_cDone, &m_cActive}) {
        const int index = list->Find(tag);
        if (index >= 0) {
            SJournalEntry& entry = list->m_lstEntries[static_cast<size_t>(index)];
            // Only the low 16 bits are kept, so 65537 would be stored as 1.
            entry.m_nPicture = static_cast<uint16_t>(picture);
            entry.m_nFlags |= SJournalEntry::FLAG_CHANGED;
            list->m_bChanged = 1;
            return;
        }
    }
}

// The sort keys survive as well, so entries that arrive afterwards are ordered as before.
void CQVCJournal::ClearAll() {
    m_cActive.Clear();
    m_cDone.Clear();
}

void CQVCJournal::CallFullUpdateComplete() {
    ++m_nFullUpdatesCompleted;
    // Sorts without asking GetSortEnabled, so quests added while sorting was disabled get their
    // proper order here.
    Sort(m_cActive);
    Sort(m_cDone);
}

void CQVCJournal::JournalUpdated(int notify, int completed, const CQelString& questName) {
    CClientQelAppInternal* client = QVScreenClient();
    // Only a call with notify set is held back; with notify 0 the notice goes out even during the
    // load bar. A held notice returns before the sort override below is raised.
    if (notify != 0 && client != nullptr && client->m_bLoadGameLoadBar != 0) {
        PendingUpdate pending;
        pending.m_sQuestName = questName;
        pending.m_bCompleted = completed;
        m_lstPendingUpdates.push_back(pending);
        return;
    }
    if (client != nullptr) {
        auto* data = new CQVCCMessageData();
        data->SetString(0, questName);
        client->AddFeedbackMessage(kJournalFeedback, data, CQelString());
        if (client->m_pInGameGui != nullptr) {
            client->m_pInGameGui->UpdateStatus(kStatusJournal, 0);
            client->m_pInGameGui->UpdateStatus(completed != 0 ? kStatusQuestCompleted : kStatusQuestUpdated, 0);
        }
    }
    // Raised even when there is no client to show the feedback line.
    g_bOverrideJournalSortType = 1;
}

// Completed quests are not looked at, so a change flag on one of them does not count.
int CQVCJournal::HasNewEntries() const {
    for (const SJournalEntry& entry : m_cActive.m_lstEntries) {
        if (entry.m_nFlags & SJournalEntry::FLAG_CHANGED) {
            return 1;
        }
    }
    return 0;
}

SJournalEntry* CQVCJournal::EntryAt(CQVCSortedJournalArrayList& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.m_lstOrder.size())) {
        return nullptr;
    }
    // Translates display position to storage index. The pointer goes into the vector's storage, so
    // it must not be kept across an add, a removal or a clear.
    return &list.m_lstEntries[static_cast<size_t>(list.m_lstOrder[static_cast<size_t>(i)])];
}

void CQVCWorldJournal::Append(const CWorldJournalEntry& entry) {
    m_lstOrder.push_back(static_cast<int>(m_lstEntries.size()));
    m_lstEntries.push_back(entry);
    // Sorts on every append, as this journal has no switch to turn sorting off.
    SortList();
    m_nChanged = 1;
}

void CQVCWorldJournal::AddEntry(uint32_t id, const CQelString& first, const CQelString& second, uint32_t date,
                                uint32_t time) {
    CWorldJournalEntry entry;
    entry.m_sFirst = first;
    entry.m_sSecond = second;
    entry.m_nCalendarDay = date;
    entry.m_nTimeOfDay = time;
    entry.m_nId = static_cast<int32_t>(id);
    Append(entry);
}

void CQVCWorldJournal::AddEntryStrRef(uint32_t firstRef, uint32_t secondRef, uint32_t date, uint32_t time) {
    auto text = [](uint32_t ref) {
        STR_RES entry;
        // The text is looked up once, when the entry is added, and stored with it. Without a talk
        // table, or when the fetch fails, it is empty and the entry is still added.
        return g_pTlkTable != nullptr && g_pTlkTable->Fetch(ref, entry, 0) ? entry.szText : CQelString();
    };
    CWorldJournalEntry entry;
    entry.m_sFirst = text(firstRef);
    entry.m_sSecond = text(secondRef);
    entry.m_nCalendarDay = date;
    entry.m_nTimeOfDay = time;
    entry.m_nId = static_cast<int32_t>(firstRef);
    entry.m_nSecondStrref = secondRef;
    // This flag keeps references and plain ids apart: DeleteEntry(5) skips an entry with reference
    // 5, and DeleteEntryStrRef(5) skips a text entry with id 5.
    entry.m_nFlags = CWorldJournalEntry::FLAG_STRREF;
    Append(entry);
}

void CQVCWorldJournal::RemoveAt(int index) {
    m_lstEntries.erase(m_lstEntries.begin() + index);
    for (size_t i = 0; i < m_lstOrder.size();) {
        if (m_lstOrder[i] == index) {
            m_lstOrder.erase(m_lstOrder.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (m_lstOrder[i] > index)
            --m_lstOrder[i];
        ++i;
    }
}

// Both walks look again at the position an entry was deleted from, so that
// the entry moved into it is examined too.
void CQVCWorldJournal::DeleteEntry(uint32_t id) {
    for (size_t p = 0; p < m_lstOrder.size();) {
        // Copied out of the order because RemoveAt takes a storage index, while p is a display
        // position.
        const int index = m_lstOrder[p];
        const CWorldJournalEntry& entry = m_lstEntries[static_cast<size_t>(index)];
        if (static_cast<uint32_t>(entry.m_nId) == id && (entry.m_nFlags & CWorldJournalEntry::FLAG_STRREF) == 0)
            RemoveAt(index);
        else
            ++p;
    }
    // Set even when no entry matched the id.
    m_nChanged = 1;
}

void CQVCWorldJournal::DeleteEntryStrRef(uint32_t ref) {
    // Walks storage directly, so i can be handed to RemoveAt as it is, unlike the display walk in
    // DeleteEntry.
    for (size_t i = 0; i < m_lstEntries.size();) {
        const CWorldJournalEntry& entry = m_lstEntries[i];
        if (static_cast<uint32_t>(entry.m_nId) == ref && (entry.m_nFlags & CWorldJournalEntry::FLAG_STRREF) != 0)
            RemoveAt(static_cast<int>(i));
        else
            ++i;
    }
    m_nChanged = 1;
}

void CQVCWorldJournal::DeleteAllEntries() {
    m_lstEntries.clear();
    m_lstOrder.clear();
    m_nChanged = 1;
}

const CWorldJournalEntry* CQVCWorldJournal::GetEntryAt(int i) const {
    if (i < 0 || i >= static_cast<int>(m_lstOrder.size()))
        return nullptr;
    return &m_lstEntries[static_cast<size_t>(m_lstOrder[static_cast<size_t>(i)])];
}

void CQVCWorldJournal::SortList() {
    const CWorldTimer& timer = JournalTimer();
    auto byDate = [&timer](const CWorldJournalEntry& a, const CWorldJournalEntry& b) {
        return timer.CompareWorldTimes(a.m_nCalendarDay, a.m_nTimeOfDay, b.m_nCalendarDay, b.m_nTimeOfDay);
    };
    auto compare = [&](const CWorldJournalEntry& a, const CWorldJournalEntry& b) {
        // The two keys swap roles: by default the date decides and the second text breaks ties,
        // otherwise the text decides and the date breaks ties. Changing m_nSortBySecond has no
        // effect on the order until the next append sorts again.
        if (m_nSortBySecond == 0) {
            const int c = byDate(a, b);
            return c != 0 ? c : CompareTextsAscending(a.m_sSecond.CStr(), b.m_sSecond.CStr());
        }
        const int c = CompareTextsAscending(a.m_sSecond.CStr(), b.m_sSecond.CStr());
        return c != 0 ? c : byDate(a, b);
    };
    for (size_t i = 0; i < m_lstOrder.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < m_lstOrder.size(); ++j) {
            if (compare(m_lstEntries[static_cast<size_t>(m_lstOrder[best])],
                        m_lstEntries[static_cast<size_t>(m_lstOrder[j])]) < 0)
                best = j;
        }
        // Only indices move, so the entries themselves stay where they are in storage.
        std::swap(m_lstOrder[i], m_lstOrder[best]);
    }
}
