#include "CQVCJournal.h"

#include "CTlkTable.h"
#include "STR_RES.h"

int CQVCSortedJournalArrayList::Find(const CQelString& tag) const {
    for (size_t i = 0; i < m_lstEntries.size(); ++i) {
        if (m_lstEntries[i].m_sTag == tag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CQVCSortedJournalArrayList::Append(const SJournalEntry& entry) {
    m_lstOrder.push_back(static_cast<int>(m_lstEntries.size()));
    m_lstEntries.push_back(entry);
}

void CQVCSortedJournalArrayList::RemoveAt(int index) {
    m_lstEntries.erase(m_lstEntries.begin() + index);
    for (size_t i = 0; i < m_lstOrder.size();) {
        if (m_lstOrder[i] == index) {
            m_lstOrder.erase(m_lstOrder.begin() + static_cast<std::ptrdiff_t>(i));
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

void CQVCJournal::Add(const SJournalEntry& entry, uint16_t mask) {
    const int done = (entry.m_nFlags & SJournalEntry::FLAG_END) != 0;
    CQVCSortedJournalArrayList& target = done ? m_cDone : m_cActive;
    CQVCSortedJournalArrayList& other = done ? m_cActive : m_cDone;
    SJournalEntry incoming = entry;
    const int moved = other.Find(entry.m_sTag);
    if (moved >= 0) {
        SJournalEntry merged = other.m_lstEntries[moved];
        Remove(entry.m_sTag);
        merged.Update(entry, mask);
        incoming = merged;
    }
    const int held = target.Find(incoming.m_sTag);
    if (held >= 0) {
        target.m_lstEntries[held].Update(incoming, mask);
        return;
    }
    target.Append(incoming);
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
    for (CQVCSortedJournalArrayList* list : {&m_cDone, &m_cActive}) {
        const int index = list->Find(tag);
        if (index >= 0) {
            SJournalEntry& entry = list->m_lstEntries[index];
            entry.m_nPicture = static_cast<uint16_t>(picture);
            entry.m_nFlags |= SJournalEntry::FLAG_CHANGED;
            list->m_bChanged = 1;
            return;
        }
    }
}

void CQVCJournal::ClearAll() {
    m_cActive.Clear();
    m_cDone.Clear();
}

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
    return &list.m_lstEntries[list.m_lstOrder[i]];
}

void CQVCWorldJournal::AddEntry(uint32_t id, const CQelString& first, const CQelString& second, uint32_t date,
                                uint32_t time) {
    CWorldJournalEntry entry;
    entry.m_sFirst = first;
    entry.m_sSecond = second;
    entry.m_nCalendarDay = date;
    entry.m_nTimeOfDay = time;
    entry.m_nId = static_cast<int32_t>(id);
    m_lstEntries.push_back(entry);
    m_nChanged = 1;
}

void CQVCWorldJournal::AddEntryStrRef(uint32_t firstRef, uint32_t secondRef, uint32_t date, uint32_t time) {
    auto text = [](uint32_t ref) {
        STR_RES entry;
        return g_pTlkTable != nullptr && g_pTlkTable->Fetch(ref, entry, 0) ? entry.szText : CQelString();
    };
    AddEntry(firstRef, text(firstRef), text(secondRef), date, time);
    m_lstEntries.back().m_nFlags = CWorldJournalEntry::FLAG_STRREF;
}

void CQVCWorldJournal::DeleteEntry(uint32_t id) {
    Delete(id, 0);
}

void CQVCWorldJournal::DeleteEntryStrRef(uint32_t ref) {
    Delete(ref, CWorldJournalEntry::FLAG_STRREF);
}

void CQVCWorldJournal::Delete(uint32_t id, uint32_t kind) {
    for (size_t i = 0; i < m_lstEntries.size();) {
        const CWorldJournalEntry& entry = m_lstEntries[i];
        if (static_cast<uint32_t>(entry.m_nId) == id && (entry.m_nFlags & CWorldJournalEntry::FLAG_STRREF) == kind) {
            m_lstEntries.erase(m_lstEntries.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    m_nChanged = 1;
}

void CQVCWorldJournal::DeleteAllEntries() {
    m_lstEntries.clear();
    m_nChanged = 1;
}
