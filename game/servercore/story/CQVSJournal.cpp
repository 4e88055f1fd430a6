/*
 * Keeps the party's quest entries and passes their changes on through callbacks. SetState finds or
 * adds the entry by tag, fills it from the journal definition and gathers a mask of what changed.
 * The quest is then sent at once when the player's journal is open, or merged into a list of
 * pending updates when it is not; Destroy follows the same split. The callbacks in s_cCalls may be
 * null, and the entries are kept without them.
 */
#include "CQVSJournal.h"

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSPlayerJournalQuestUpdates.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"

namespace {

const uint16_t kJournalResourceType = 2056;

// Tags compare without regard to case (ASCII letters); an empty tag equals
// an unset one.
bool SameTag(const CQelString& a, const CQelString& b) {
    const char* p = a.CStr();
    const char* q = b.CStr();
    for (;; ++p, ++q) {
        const char x = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        const char y = *q >= 'A' && *q <= 'Z' ? static_cast<char>(*q - 'A' + 'a') : *q;
        if (x != y) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

// The "XP" cell of the "Plot" rule table at the row; 0 when it is missing.
int PlotExperience(int row) {
    int value = 0;
    if (g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr && g_pRules->m_p2DArrays->m_pPlotXPTable != nullptr &&
        !g_pRules->m_p2DArrays->m_pPlotXPTable->GetINTEntry(row, CQelString("XP"), &value)) {
        value = 0;
    }
    return value;
}

// The first category of the definition whose "Tag" equals the tag (any
// case); 0 when none.
int FindCategory(CResGFF& gff, CResStruct& top, const CQelString& tag, CResStruct* out) {
    CResList categories;
    if (!gff.GetList(&categories, &top, "Categories")) {
        return 0;
    }
    const uint32_t count = gff.GetListCount(&categories);
    for (uint32_t i = 0; i < count; ++i) {
        int found = 0;
        if (!gff.GetListElement(out, &categories, i)) {
            continue;
        }
        const CQelString categoryTag = gff.ReadFieldCQelString(out, "Tag", found);
        // A category without a tag is passed over, since SameTag would let it match an empty tag.
        if (categoryTag.CStr()[0] != 0 && SameTag(categoryTag, tag)) {
            return 1;
        }
    }
    return 0;
}

// Stores a value only when it differs and then sets its bit, so the mask gathers the fields that
// really changed. Each call must pass the bit that belongs to its field.
template <typename T>
void Compare(T& field, T value, uint16_t bit, uint16_t& mask) {
    if (!(field == value)) {
        field = value;
        mask |= bit;
    }
}

}  // namespace

CQVSJournal::Calls CQVSJournal::s_cCalls;

// Copies the tag in any case and the fields below by their mask bits, with UPDATE_ALL standing for
// each bit tested here. The entry is marked as changed even when the mask is 0.
void SJournalEntry::Update(const SJournalEntry& from, uint16_t mask) {
    const bool all = (mask & UPDATE_ALL) != 0;
    m_sTag = from.m_sTag;
    if (all || (mask & UPDATE_NAME) != 0) {
        m_sName = from.m_sName;
    }
    if (all || (mask & UPDATE_TEXT) != 0) {
        m_sText = from.m_sText;
    }
    if (all || (mask & UPDATE_DATE) != 0) {
        m_nDate = from.m_nDate;
    }
    if (all || (mask & UPDATE_TIME) != 0) {
        m_nTime = from.m_nTime;
    }
    if (all || (mask & UPDATE_STATE) != 0) {
        m_nState = from.m_nState;
    }
    if (all || (mask & UPDATE_PRIORITY) != 0) {
        m_nPriority = from.m_nPriority;
    }
    if (all || (mask & UPDATE_END) != 0) {
        // Takes over only the end bit, so this entry's other flags survive.
        m_nFlags = static_cast<uint8_t>((m_nFlags & ~FLAG_END) | (from.m_nFlags & FLAG_END));
    }
    if (all || (mask & UPDATE_PLOT_INDEX) != 0) {
        m_nPlotIndex = from.m_nPlotIndex;
    }
    if (all || (mask & UPDATE_PLANET) != 0) {
        m_nPlanet = from.m_nPlanet;
    }
    if (all || (mask & UPDATE_EXPERIENCE) != 0) {
        m_nExperience = from.m_nExperience;
    }
    m_nFlags |= FLAG_CHANGED;
}

CQVSJournal::CQVSJournal() = default;

CQVSJournal::~CQVSJournal() = default;

int CQVSJournal::IndexOf(const CQelString& tag) const {
    for (int i = 0; i < m_aEntries.m_nCount; ++i) {
        if (SameTag(m_aEntries[i].m_sTag, tag)) {
            return i;
        }
    }
    return -1;
}

SJournalEntry* CQVSJournal::Find(const CQelString& tag) {
    const int i = IndexOf(tag);
    return i >= 0 ? &m_aEntries[i] : nullptr;
}

const SJournalEntry* CQVSJournal::Find(const CQelString& tag) const {
    const int i = IndexOf(tag);
    return i >= 0 ? &m_aEntries[i] : nullptr;
}

// Yields an index for the tag, adding an entry with the lower-cased tag at the end when none
// matches. isNew tells the callers to report the whole entry and not single fields.
int CQVSJournal::FindOrAdd(const CQelString& tag, int& isNew) {
    int i = IndexOf(tag);
    isNew = i < 0;
    if (i < 0) {
        SJournalEntry entry;
        entry.m_sTag = tag.LowerCase();
        m_aEntries.Add(entry);
        i = m_aEntries.m_nCount - 1;
    }
    return i;
}

// The result 0 stands both for an unknown quest and for one whose state is 0; Find tells them
// apart.
int32_t CQVSJournal::GetState(const CQelString& tag) const {
    const SJournalEntry* entry = Find(tag);
    return entry != nullptr ? entry->m_nState : 0;
}

int32_t CQVSJournal::GetQuestEntryXP(const CQelString& tag) const {
    const SJournalEntry* entry = Find(tag);
    return entry != nullptr ? entry->m_nExperience : 0;
}

CQVSPlayer* CQVSJournal::Player() {
    return s_cCalls.GetPlayer != nullptr ? s_cCalls.GetPlayer() : nullptr;
}

// Accepts a null player, so State(Player()) works with no callbacks set and yields null.
CQVSPlayerJournalState* CQVSJournal::State(CQVSPlayer* player) {
    return player != nullptr && s_cCalls.GetJournalState != nullptr ? s_cCalls.GetJournalState(player) : nullptr;
}

// Keeps one record per tag and merges the bits: a date change followed by a time change leaves
// both in one mask. Nothing is recorded without a player state or while m_bFullUpdate is set.
void CQVSJournal::RecordPending(CQVSPlayerJournalState* state, const CQelString& tag, uint16_t mask) {
    if (state == nullptr || state->m_bFullUpdate) {
        return;
    }
    CQelArrayList<CQVSPlayerJournalQuestUpdates>& updates = state->m_aQuestUpdates;
    for (int i = 0; i < updates.m_nCount; ++i) {
        if (SameTag(updates[i].m_sPlotId, tag)) {
            // A quest set again after Destroy loses its removed mark and takes the new bits.
            updates[i].m_nChangeMask =
                static_cast<uint16_t>((updates[i].m_nChangeMask & ~SJournalEntry::UPDATE_REMOVED) | mask);
            return;
        }
    }
    CQVSPlayerJournalQuestUpdates record;
    record.m_nChangeMask = mask;
    record.m_sPlotId = tag.LowerCase();
    updates.Add(record);
}

// Compares the tag with CQelString's own ==, not with SameTag as FindCategory does. A missing
// definition, list or tag gives 0.
int32_t CQVSJournal::GetCategoryExperience(CResGFF* definition, const CQelString& tag) {
    CResStruct top;
    CResList categories;
    if (definition == nullptr || !definition->GetTopLevelStruct(&top) ||
        !definition->GetList(&categories, &top, "Categories")) {
        return 0;
    }
    const uint32_t count = definition->GetListCount(&categories);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct category;
        int found = 0;
        if (definition->GetListElement(&category, &categories, i) &&
            definition->ReadFieldCQelString(&category, "Tag", found) == tag) {
            return static_cast<int32_t>(definition->ReadFieldDWORD(&category, "XP", found));
        }
    }
    return 0;
}

int32_t CQVSJournal::GetDefinitionExperience(const CQelString& tag) {
    CResGFF gff(kJournalResourceType, "JRL ", CResRef("Global"));
    return gff.m_bLoaded ? GetCategoryExperience(&gff, tag) : 0;
}

void CQVSJournal::SetState(const CQelString& tag, uint32_t state, int loading) {
    CResGFF gff(kJournalResourceType, "JRL ", CResRef("Global"));
    // Null is passed when the resource did not load, so a new quest is still added with its tag
    // and state.
    SetStateFrom(gff.m_bLoaded ? &gff : nullptr, tag, state, loading);
}

void CQVSJournal::SetStateFrom(CResGFF* definition, const CQelString& tag, uint32_t state, int loading) {
    uint16_t mask = loading ? SJournalEntry::UPDATE_LOADING : 0;
    int isNew = 0;
    const int index = FindOrAdd(tag, isNew);
    // A new entry takes its state here, so the later Compare finds the state unchanged; UPDATE_ALL
    // is what reports it.
    if (isNew) {
        m_aEntries[index].m_nState = static_cast<int32_t>(state);
        mask |= SJournalEntry::UPDATE_ALL;
    }
    CResStruct top;
    // The steps below need the definition. Without it a new entry keeps just its tag and state,
    // and an existing one is left alone.
    if (definition == nullptr || !definition->GetTopLevelStruct(&top)) {
        return;
    }
    CResGFF& gff = *definition;
    CQVSPlayer* player = Player();
    CQVSPlayerJournalState* journalState = State(player);
    CResStruct category;
    // Without a matching category the entry's fields stay as they are, and nothing is recorded as
    // pending.
    if (!FindCategory(gff, top, tag, &category)) {
        if (journalState != nullptr && journalState->m_bOpen && s_cCalls.SendAddQuest != nullptr) {
            s_cCalls.SendAddQuest(player, tag.LowerCase(), static_cast<int32_t>(state), m_aEntries[index]);
        }
        return;
    }
    SJournalEntry& entry = m_aEntries[index];
    int found = 0;
    Compare(entry.m_sName, gff.ReadFieldCQelLocString(&category, "Name", found), SJournalEntry::UPDATE_NAME, mask);
    Compare(entry.m_nPriority, static_cast<int32_t>(gff.ReadFieldDWORD(&category, "Priority", found)),
            SJournalEntry::UPDATE_PRIORITY, mask);
    Compare(entry.m_nState, static_cast<int32_t>(state), SJournalEntry::UPDATE_STATE, mask);
    Compare(entry.m_nPicture, gff.ReadFieldWORD(&category, "Picture", found), SJournalEntry::UPDATE_PICTURE, mask);
    // Must come before the entry list is read, because the experience there is worked out from the
    // plot index stored here.
    Compare(entry.m_nPlotIndex, gff.ReadFieldINT(&category, "PlotIndex", found), SJournalEntry::UPDATE_PLOT_INDEX,
            mask);
    Compare(entry.m_nPlanet, gff.ReadFieldINT(&category, "PlanetID", found), SJournalEntry::UPDATE_PLANET, mask);
    CResList states;
    if (gff.GetList(&states, &category, "EntryList")) {
        const uint32_t count = gff.GetListCount(&states);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            // The first element whose ID equals the state supplies the text, experience and end
            // flag. When none does, the old ones stay.
            if (!gff.GetListElement(&element, &states, i) || gff.ReadFieldDWORD(&element, "ID", found) != state) {
                continue;
            }
            Compare(entry.m_sText, gff.ReadFieldCQelLocString(&element, "Text", found), SJournalEntry::UPDATE_TEXT,
                    mask);
            int present = 0;
            const float share = gff.ReadFieldFLOAT(&element, "XP_Percentage", present);
            if (present) {
                // The share of the plot's XP is rounded by adding a half before the cast cuts the
                // fraction: 0.25 of 150 is 37.5, and 38 after the addition. Without an
                // XP_Percentage field the old experience stays.
                const float experience = share * static_cast<float>(PlotExperience(entry.m_nPlotIndex)) + 0.5f;
                Compare(entry.m_nExperience, static_cast<int32_t>(experience), SJournalEntry::UPDATE_EXPERIENCE,
                        mask);
            }
            const uint16_t end = gff.ReadFieldWORD(&element, "End", found);
            entry.m_nFlags = static_cast<uint8_t>((entry.m_nFlags & ~SJournalEntry::FLAG_END) |
                                                  (end & SJournalEntry::FLAG_END));
            mask |= SJournalEntry::UPDATE_END;
            break;
        }
    }
    // A loading call leaves the entry unmarked and skips SendUpdated at the end, but the quest
    // itself is still sent or recorded.
    if (loading) {
        entry.m_nFlags &= static_cast<uint8_t>(~SJournalEntry::FLAG_CHANGED);
    } else {
        entry.m_nFlags |= SJournalEntry::FLAG_CHANGED;
    }
    if (journalState == nullptr) {
        return;
    }
    // An open journal gets the entry right away; otherwise the mask waits in the pending list.
    if (journalState->m_bOpen) {
        if (s_cCalls.SendAddQuest != nullptr) {
            s_cCalls.SendAddQuest(player, tag.LowerCase(), static_cast<int32_t>(state), entry);
        }
    } else {
        RecordPending(journalState, tag, mask);
    }
    if (!loading && s_cCalls.SendUpdated != nullptr) {
        s_cCalls.SendUpdated(player, entry.m_nFlags & SJournalEntry::FLAG_END, entry.m_sName);
    }
}

// Adds the entry when the tag is unknown, so a date can arrive before the state. SetState then
// finds the entry and does not treat it as new.
void CQVSJournal::SetDateOrTime(const CQelString& tag, uint32_t value, int loading, int isTime) {
    int isNew = 0;
    const int index = FindOrAdd(tag, isNew);
    if (isTime) {
        m_aEntries[index].m_nTime = value;
    } else {
        m_aEntries[index].m_nDate = value;
    }
    uint16_t mask = isNew ? SJournalEntry::UPDATE_ALL : (isTime ? SJournalEntry::UPDATE_TIME : SJournalEntry::UPDATE_DATE);
    if (loading) {
        mask |= SJournalEntry::UPDATE_LOADING;
    }
    RecordPending(State(Player()), tag, mask);
}

void CQVSJournal::SetDate(const CQelString& tag, uint32_t day, int loading) {
    SetDateOrTime(tag, day, loading, 0);
}

void CQVSJournal::SetTime(const CQelString& tag, uint32_t time, int loading) {
    SetDateOrTime(tag, time, loading, 1);
}

void CQVSJournal::SetPicture(const CQelString&, int32_t, int) {}

// Removes the last matching entry and then reports the removal. An unknown tag changes and sends
// nothing.
void CQVSJournal::Destroy(const CQelString& tag) {
    int index = -1;
    for (int i = m_aEntries.m_nCount - 1; i >= 0; --i) {
        if (SameTag(m_aEntries[i].m_sTag, tag)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        return;
    }
    // Copied before DelIndex, because the entry is gone by the time SendUpdated needs its name and
    // end flag.
    CQelLocString name = m_aEntries[index].m_sName;
    const int32_t end = m_aEntries[index].m_nFlags & SJournalEntry::FLAG_END;
    m_aEntries.DelIndex(index);
    CQVSPlayer* player = Player();
    CQVSPlayerJournalState* state = State(player);
    if (state == nullptr) {
        return;
    }
    if (state->m_bOpen) {
        if (s_cCalls.SendRemoveQuest != nullptr) {
            s_cCalls.SendRemoveQuest(player, tag.LowerCase());
        }
        return;
    }
    if (!state->m_bFullUpdate) {
        CQelArrayList<CQVSPlayerJournalQuestUpdates>& updates = state->m_aQuestUpdates;
        int i = 0;
        while (i < updates.m_nCount && !SameTag(updates[i].m_sPlotId, tag)) {
            ++i;
        }
        if (i < updates.m_nCount) {
            // Replaces the mask instead of adding to it, so field changes still waiting for this
            // quest are dropped with it.
            updates[i].m_nChangeMask = SJournalEntry::UPDATE_REMOVED;
        } else {
            CQVSPlayerJournalQuestUpdates record;
            record.m_nChangeMask = SJournalEntry::UPDATE_REMOVED;
            record.m_sPlotId = tag.LowerCase();
            updates.Add(record);
        }
    }
    // Reached only while the journal is not open, and also when m_bFullUpdate kept the removal
    // from being recorded.
    if (s_cCalls.SendUpdated != nullptr) {
        s_cCalls.SendUpdated(player, end, name);
    }
}
