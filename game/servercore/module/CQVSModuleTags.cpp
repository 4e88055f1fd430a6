// The module's tag lookup table, limbo list and world journal.
#include <cstring>

#include "CGameObjectArray.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"

namespace {

// Stands for "no object" in the lookups below, which return it instead of failing in some other
// way.
const uint64_t kModuleTagsNoObject = CGameObject::INVALID_OBJECT_ID;

int TagEquals(const CQVSTagNode& node, const char* tag) {
    return std::strcmp(node.m_szTag, tag) == 0;
}

// Calls send for every player that has a game object.
template <typename Send>
void ToPlayersWithObjects(Send send) {
    // Without a server nothing is sent. The loop reads m_pNext after send returns, so send must
    // not take the current player out of the list.
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr) {
        return;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        if (player->GetGameObject() != nullptr) {
            send(player);
        }
    }
}

}  // namespace

// Longer tags keep their first MAX_TAG_LENGTH characters, so that a long tag
// is stored, found and removed by the same text.
void CQVSModule::CutTag(const char* tag, char out[MAX_TAG_LENGTH + 1]) {
    size_t n = tag != nullptr ? strnlen(tag, MAX_TAG_LENGTH) : 0;
    std::memcpy(out, tag, n);
    out[n] = 0;
}

// Binary search for the first entry whose tag is not less than the cut text, or m_nCount when
// there is none. It needs the table sorted by strcmp, an order AddObjectToLookupTable keeps. With
// tags a, b, b, d, a search for b gives 1 and a search for e gives 4. The entry found may carry
// another tag, so callers compare it.
int CQVSModule::FindTagPositionInTable(const char* text) {
    char tag[MAX_TAG_LENGTH + 1];
    CutTag(text, tag);
    int count = m_aTagLookupTable.m_nCount;
    int low = 0;
    int high = count - 1;
    while (true) {
        // An empty table leaves here with 0. When low lands on the last entry the loop runs once
        // more, because that entry has not been compared yet and the answer may be count.
        if (low >= high && low + 1 != count) {
            return low;
        }
        int mid = (low + high) / 2;
        if (std::strcmp(m_aTagLookupTable[mid].m_szTag, tag) < 0) {
            low = mid + 1;
        } else if (high == mid) {
            // mid equals high only when low does too, so setting high to mid again would loop
            // forever.
            return mid;
        } else {
            high = mid;
        }
    }
}

int CQVSModule::AddObjectToLookupTable(const CQelString& tag, uint64_t id) {
    CQVSTagNode node;
    CutTag(tag.CStr(), node.m_szTag);
    node.m_id = id;
    int position = FindTagPositionInTable(node.m_szTag);
    // Goes past entries with the same tag, so equal tags stay in the order they were added and
    // existing ordinals do not shift.
    while (position < m_aTagLookupTable.m_nCount && TagEquals(m_aTagLookupTable[position], node.m_szTag)) {
        ++position;
    }
    m_aTagLookupTable.Insert(node, position);
    return 1;
}

int CQVSModule::RemoveObjectFromLookupTable(const CQelString& tag, uint64_t id) {
    char cut[MAX_TAG_LENGTH + 1];
    CutTag(tag.CStr(), cut);
    for (int i = FindTagPositionInTable(cut); i < m_aTagLookupTable.m_nCount; ++i) {
        if (m_aTagLookupTable[i].m_id == id) {
            // An id met under a different tag is left in place, so the caller must pass the tag
            // the object was added with.
            if (!TagEquals(m_aTagLookupTable[i], cut)) {
                return 0;
            }
            m_aTagLookupTable.DelIndex(i);
            return 1;
        }
    }
    return 0;
}

uint64_t CQVSModule::FindObjectByTagOrdinal(const CQelString& tag, int n) {
    char cut[MAX_TAG_LENGTH + 1];
    CutTag(tag.CStr(), cut);
    int index = FindTagPositionInTable(cut) + n;
    // n is tested first, so a negative index is not read. With tags a, b, b, d, tag b and n 1 give
    // index 2, while n 2 lands on d and gives no object.
    if (n < 0 || index >= m_aTagLookupTable.m_nCount || !TagEquals(m_aTagLookupTable[index], cut)) {
        return kModuleTagsNoObject;
    }
    return m_aTagLookupTable[index].m_id;
}

uint64_t CQVSModule::FindObjectByTagTypeOrdinal(const CQelString& tag, int objectType, int n) {
    char cut[MAX_TAG_LENGTH + 1];
    CutTag(tag.LowerCase().CStr(), cut);
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    for (int i = FindTagPositionInTable(cut); i < m_aTagLookupTable.m_nCount; ++i) {
        const CQVSTagNode& node = m_aTagLookupTable[i];
        if (!TagEquals(node, cut)) {
            break;
        }
        CGameObject* object = nullptr;
        // Skipped entries do not use up n. In a run of door, waypoint, waypoint, asking for
        // waypoints with n 1 passes the first waypoint and returns the second. Without an object
        // table nothing matches.
        if (table == nullptr || table->GetGameObject(node.m_id, object) != CGameObjectArray::SUCCESS ||
            object->m_nObjectType != objectType) {
            continue;
        }
        if (n == 0) {
            return node.m_id;
        }
        --n;
    }
    return kModuleTagsNoObject;
}

uint64_t CQVSModule::GetWaypoint(const CQelString& tag) {
    return FindObjectByTagTypeOrdinal(tag, OBJECT_TYPE_WAYPOINT, 0);
}

void CQVSModule::AddObjectToLimbo(uint64_t id) {
    m_aLimboCreatures.AddUnique(id);
}

void CQVSModule::RemoveObjectFromLimbo(uint64_t id) {
    for (int i = m_aLimboCreatures.m_nCount - 1; i >= 0; --i) {
        if (m_aLimboCreatures[i] == id) {
            m_aLimboCreatures.DelIndex(i);
            return;
        }
    }
}

int CQVSModule::IsObjectInLimbo(uint64_t id) {
    for (int i = m_aLimboCreatures.m_nCount - 1; i >= 0; --i) {
        if (m_aLimboCreatures[i] == id) {
            return 1;
        }
    }
    return 0;
}

void CQVSModule::AddWorldJournalEntry(int32_t id, const CQelString& first, const CQelString& second,
                                      uint32_t day, uint32_t time) {
    CWorldJournalEntry entry;
    entry.m_sFirst = first;
    entry.m_sSecond = second;
    entry.m_nCalendarDay = day;
    entry.m_nTimeOfDay = time;
    entry.m_nId = id;
    m_aWorldJournal.Add(entry);
    // The entry is stored even when no send hook is set.
    if (auto send = g_cQVSModuleServices.SendJournalAddWorld) {
        ToPlayersWithObjects([&](CQVSPlayer* player) { send(player, id, first, second, day, time); });
    }
}

void CQVSModule::AddWorldJournalEntryStrref(uint32_t first, uint32_t second, uint32_t day, uint32_t time) {
    CWorldJournalEntry entry;
    entry.m_nCalendarDay = day;
    entry.m_nTimeOfDay = time;
    entry.m_nSecondStrref = second;
    // The first strref doubles as the entry's id; FLAG_STRREF keeps it apart from a text entry
    // with the same number.
    entry.m_nId = static_cast<int32_t>(first);
    entry.m_nFlags = CWorldJournalEntry::FLAG_STRREF;
    m_aWorldJournal.Add(entry);
    if (auto send = g_cQVSModuleServices.SendJournalAddWorldStrref) {
        ToPlayersWithObjects([&](CQVSPlayer* player) { send(player, first, second, day, time); });
    }
}

namespace {

// Searches from the end, so of several entries with the same id and kind the one added last goes
// and the earlier ones stay.
void RemoveLastJournalEntry(CQelArrayList<CWorldJournalEntry>& journal, int32_t id, uint32_t flag) {
    for (int i = journal.m_nCount - 1; i >= 0; --i) {
        if ((journal[i].m_nFlags & CWorldJournalEntry::FLAG_STRREF) == flag && journal[i].m_nId == id) {
            journal.DelIndex(i);
            return;
        }
    }
}

}  // namespace

void CQVSModule::DeleteWorldJournalEntry(int32_t id) {
    RemoveLastJournalEntry(m_aWorldJournal, id, 0);
    if (auto send = g_cQVSModuleServices.SendJournalDeleteWorld) {
        ToPlayersWithObjects([&](CQVSPlayer* player) { send(player, id); });
    }
}

void CQVSModule::DeleteWorldJournalEntryStrref(uint32_t first) {
    RemoveLastJournalEntry(m_aWorldJournal, static_cast<int32_t>(first), CWorldJournalEntry::FLAG_STRREF);
    if (auto send = g_cQVSModuleServices.SendJournalDeleteWorldStrref) {
        ToPlayersWithObjects([&](CQVSPlayer* player) { send(player, first); });
    }
}

void CQVSModule::DeleteWorldJournalAllEntries() {
    m_aWorldJournal.SetSize(0);
    if (auto send = g_cQVSModuleServices.SendJournalDeleteWorldAll) {
        ToPlayersWithObjects([&](CQVSPlayer* player) { send(player); });
    }
}

// Gives the lowest positive id no text entry uses. The scan restarts after each hit, because an
// entry already passed may hold the next number: ids 2, 1 rule out 1, then 2, and give 3. Strref
// entries are ignored.
int32_t CQVSModule::GetWorldJournalIndexUnique() {
    int32_t candidate = 1;
    for (int i = 0; i < m_aWorldJournal.m_nCount; ++i) {
        const CWorldJournalEntry& entry = m_aWorldJournal[i];
        if ((entry.m_nFlags & CWorldJournalEntry::FLAG_STRREF) == 0 && entry.m_nId == candidate) {
            ++candidate;
            i = -1;
        }
    }
    return candidate;
}
