/*
 * Finds resources by name and type across four lists of sources and ties each loaded object to the
 * table entry it came from. Adding or removing a source happens under the manager's lock and moves
 * a change count, which makes the lookup cache drop its answers. GetKeyEntry and the object calls
 * ask that cache first and search the lists on a miss, newest source first within a list. A source
 * still in use when it is removed is only disabled, and waits in m_lPendingRemoval until
 * RetryPendingRemovals finds it idle.
 */
#include "CQelResMan.h"

#include <cctype>
#include <string>

#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelKeyTable.h"
#include "CQelStringList.h"
#include "CRes.h"
#include "CResGFFFieldIDHash.h"
#include "WinBase_Mac.h"

CQelResMan* g_pQelResMan = nullptr;

namespace {

const int32_t kMinimumBudget = 16 * 1024 * 1024;

// Iterates a source list from its head (newest first).
template <typename F>
CQelKeyTable* FindInList(CQelLinkedList<CQelKeyTable>* list, F match) {
    for (CQelLinkedListNode* pos = list->GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQelKeyTable* table = list->GetAtPos(pos);
        if (match(table)) {
            return table;
        }
    }
    return nullptr;
}

// A key file gets no flag, so its table id is the bare index; searches by index mask with
// 0x0FFFFFFF to strip the flags of the other kinds.
uint32_t TableIdFlag(unsigned kind) {
    switch (kind) {
        case kQelSourceDirectory:
            return kQelTableIdDirectory;
        case kQelSourceEncapsulated:
            return kQelTableIdEncapsulated;
        case kQelSourceImage:
            return kQelTableIdImage;
        default:
            return 0;
    }
}

}  // namespace

// Turns an alias name into a path for messages: "RIMS:MAINMENU" becomes "rims/MAINMENU",
// "HD0:dialog.tlk" becomes "dialog.tlk", and a name without a colon comes back unchanged.
std::string CQelResMan::DataName(const CQelString& name) {
    std::string text = name.CStr();
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return text;
    // Only the alias is lowered; the rest keeps its case. The cast matters because tolower is
    // undefined for negative char values.
    for (size_t i = 0; i < colon; ++i)
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    // The game data folder itself: its files go by their own names.
    if (text.compare(0, colon, "hd0") == 0 && colon + 1 < text.size())
        return text.substr(colon + 1);
    // An alias with nothing after it loses its colon, so "CURRENTGAME:" gives "currentgame".
    if (colon + 1 == text.size())
        text.resize(colon);
    else
        text[colon] = '/';
    return text;
}

CQelResMan::CQelResMan()
    : m_nTotalMemory(kMinimumBudget),
      m_nMemoryLeft(kMinimumBudget),
      m_pReleaseHead(nullptr),
      m_pQueueHead(nullptr),
      m_pQueueTail(nullptr),
      m_pCurrentRes(nullptr),
      m_pCurrentFile(nullptr) {
    CResGFFFieldIDHash::Initialize();
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    int32_t half = static_cast<int32_t>(status.dwTotalPhys) >> 1;
    // With 64 MB reported, half is 32 MB and replaces the 16 MB floor; with 32 MB, half is not
    // greater and the floor stays. Both counters start equal because nothing is loaded yet.
    if (half > kMinimumBudget) {
        m_nTotalMemory = half;
        m_nMemoryLeft = half;
    }
}

// Sources their owners did not remove are destroyed here, so that none
// outlives the manager its entries report to. The loader thread goes first,
// so nothing else can hold the lock meanwhile.
CQelResMan::~CQelResMan() {
    m_cModuleLoader.Stop();
    // The read in flight is ended before any table goes, since its object may belong to an entry
    // of one of them.
    if (m_pCurrentRes != nullptr && (m_pCurrentRes->m_nStatus & CRes::kReading)) {
        EndCurrentRead(m_pCurrentRes);
    }
    // This list only refers to tables that their kind's list still holds, so it is emptied without
    // deleting them; the loop below destroys each table once.
    while (m_lPendingRemoval.Count() > 0) {
        m_lPendingRemoval.RemoveHead();
    }
    for (CQelLinkedList<CQelKeyTable>* list :
         {&m_lDirectories, &m_lEncapsulated, &m_lResourceImages, &m_lKeyTables}) {
        while (list->Count() > 0) {
            DestroyKeyTable(list, list->GetHeadPos());
        }
    }
    if (g_pQelResMan == this) {
        g_pQelResMan = nullptr;
    }
}

CQelLinkedList<CQelKeyTable>* CQelResMan::GetList(unsigned kind) {
    switch (kind) {
        case kQelSourceKeyFile:
            return &m_lKeyTables;
        case kQelSourceDirectory:
            return &m_lDirectories;
        case kQelSourceEncapsulated:
            return &m_lEncapsulated;
        case kQelSourceImage:
            return &m_lResourceImages;
        default:
            return nullptr;
    }
}

// Returns the lowest index from 1 to 63 that no table of this kind holds, or 0 when all are taken.
// With 1, 2 and 4 in use it returns 3. A table waiting for removal is still in its list, so its
// index is not handed out again while objects carry ids made from it.
unsigned CQelResMan::NextTableIndex(unsigned kind) {
    CQelLinkedList<CQelKeyTable>* list = GetList(kind);
    for (unsigned index = 1; index <= 63; ++index) {
        CQelKeyTable* used =
            FindInList(list, [index](CQelKeyTable* t) { return (t->m_nTableId & 0x0FFFFFFF) == index; });
        if (used == nullptr) {
            return index;
        }
    }
    return 0;
}

// The new table is built complete before it is linked, and the lock is held
// from picking its index to linking it, so no lookup sees it half built and
// no other thread can take the same index.
int CQelResMan::AddKeyTable(const CQelString& name, unsigned kind, unsigned priority) {
    CQelResManLock lock(m_cCriticalSection);
    CQelLinkedList<CQelKeyTable>* list = GetList(kind);
    if (list == nullptr) {
        return 0;
    }
    // Adding a name that is already present refreshes that table in place. One waiting for removal
    // does not count, so the same name then gets a new table beside the old one.
    CQelKeyTable* existing = FindInList(
        list, [&](CQelKeyTable* t) { return t->m_sName == name && !m_lPendingRemoval.Contains(t); });
    if (existing != nullptr) {
        existing->RebuildTable();
        return 1;
    }
    CQelKeyTable* table = new CQelKeyTable();
    table->m_nPriority = priority;
    // Nothing has been linked yet, so deleting the table undoes the whole attempt.
    if (table->BuildNewTable(kind, name, TableIdFlag(kind) | NextTableIndex(kind), 0) == 0) {
        delete table;
        return 0;
    }
    // Searches start at the head, so the newest source wins over older ones in the same list.
    list->AddHead(table);
    ListChanged();
    return 1;
}

// A source may go at once unless it would leave an object pointing into it:
// a demanded object that no other source can take over (always so for an
// image, whose memory holds the data), or the object of the read in flight.
int CQelResMan::TableBusy(CQelKeyTable* table) {
    int wasDisabled = table->m_bDisabled;
    // Hides this table so that FindKeyEntry below can only find other sources. The flag is set
    // without moving the change count, so the cached lookup must not be used here: it could still
    // answer with this very table.
    table->m_bDisabled = 1;
    int busy = 0;
    for (uint32_t i = 0; i < table->m_nTableSize && !busy; ++i) {
        const CKeyTableEntry& slot = table->m_pTable[i];
        CRes* res = slot.m_pRes;
        if (res == nullptr) {
            continue;
        }
        if (res == m_pCurrentRes && (res->m_nStatus & CRes::kReading)) {
            busy = 1;
        } else if (res->m_nDemands > 0) {
            CQelKeyTable* other = nullptr;
            CKeyTableEntry* entry = nullptr;
            // The object's data can be read again from another source holding the same name and
            // type; without one the table has to stay.
            busy = table->m_nKind == kQelSourceImage ||
                   !FindKeyEntry(slot.m_cResRef, slot.m_nType, &other, &entry);
        }
    }
    // Puts back the earlier value rather than 0, because tables awaiting removal come in already
    // disabled and must stay so.
    table->m_bDisabled = wasDisabled;
    return busy;
}

// The caller must hold the lock and must not use pos afterwards. ListChanged makes the next cached
// lookup start empty, so no remembered answer can lead into the deleted table.
void CQelResMan::DestroyKeyTable(CQelLinkedList<CQelKeyTable>* list, CQelLinkedListNode* pos) {
    CQelKeyTable* table = list->GetAtPos(pos);
    table->DestroyTable();
    list->Remove(pos);
    ListChanged();
    delete table;
}

// Works through the request bits, clearing each one after its removal call whatever that call
// achieved, so a request is tried once. A removal that has to wait is carried on by
// RetryPendingRemovals.
void CQelResMan::ServeImageUnloadRequests() {
    if (m_nImageUnloadRequests & kUnloadMainMenuImage) {
        RemoveResourceImageFile(CQelString("RIMS:MAINMENU"));
        m_nImageUnloadRequests &= ~kUnloadMainMenuImage;
    }
    if (m_nImageUnloadRequests & kUnloadCharGenImage) {
        RemoveResourceImageFile(CQelString("RIMS:CHARGEN"));
        m_nImageUnloadRequests &= ~kUnloadCharGenImage;
    }
}

// Returns 1 both when the source is gone and when its removal was put off, and 0 only when the
// kind is unknown or no active source has that name.
int CQelResMan::RemoveKeyTable(const CQelString& name, unsigned kind) {
    CQelResManLock lock(m_cCriticalSection);
    CQelLinkedList<CQelKeyTable>* list = GetList(kind);
    if (list == nullptr) {
        return 0;
    }
    for (CQelLinkedListNode* pos = list->GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQelKeyTable* table = list->GetAtPos(pos);
        if (table->m_sName != name || m_lPendingRemoval.Contains(table)) {
            continue;
        }
        if (TableBusy(table)) {
            CQelString text;
            text.Format("The game data \"%s\" was closed while the game still used some of its contents; they "
                        "stay loaded until no longer used, and nothing was lost. If the game misbehaves from here "
                        "on, restart it",
                        DataName(name).c_str());
            CQelDebug::Warning(__LINE__, __FILE__, text.CStr());
            // From here on lookups pass over the table, but its memory and entries stay for the
            // objects that point into it. The flag is written directly, so Changed has to be
            // called for cached answers to be dropped.
            table->m_bDisabled = 1;
            CQelKeyTable::Changed();
            m_lPendingRemoval.AddTail(table);
            return 1;
        }
        DestroyKeyTable(list, pos);
        return 1;
    }
    return 0;
}

void CQelResMan::RetryPendingRemovals() {
    CQelResManLock lock(m_cCriticalSection);
    for (CQelLinkedListNode* pending = m_lPendingRemoval.GetHeadPos(); pending != nullptr;) {
        // Taken before the node may be removed below, since the loop could not step on from a
        // removed node.
        CQelLinkedListNode* next = pending->m_pNext;
        CQelKeyTable* table = m_lPendingRemoval.GetAtPos(pending);
        if (!TableBusy(table)) {
            m_lPendingRemoval.Remove(pending);
            // The pending list has nodes of its own, so the table's node in its kind's list must
            // be found before it can be destroyed.
            CQelLinkedList<CQelKeyTable>* list = GetList(table->m_nKind);
            for (CQelLinkedListNode* pos = list->GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
                if (list->GetAtPos(pos) == table) {
                    DestroyKeyTable(list, pos);
                    break;
                }
            }
        }
        pending = next;
    }
}

int CQelResMan::UpdateKeyTable(const CQelString& name, unsigned kind) {
    CQelResManLock lock(m_cCriticalSection);
    CQelLinkedList<CQelKeyTable>* list = GetList(kind);
    if (list == nullptr) {
        return 0;
    }
    // Tables awaiting removal are passed over, since rebuilding one would disturb entries that
    // live objects still point to.
    CQelKeyTable* table = FindInList(list, [&](CQelKeyTable* t) {
        return t->m_sName.CompareNoCase(name) && !m_lPendingRemoval.Contains(t);
    });
    if (table == nullptr) {
        return 0;
    }
    table->RebuildTable();
    return 1;
}

int CQelResMan::GetKeyEntryFromTable(CQelLinkedList<CQelKeyTable>* list, const CResRef& name,
                                     unsigned short type, CQelKeyTable** table, CKeyTableEntry** entry,
                                     unsigned priority) {
    CQelResManLock lock(m_cCriticalSection);
    return FindInTables(list, name, type, table, entry, priority, CQelKeyTable::NameHash(name, type));
}

// The caller holds the lock and passes the hash of this same name and type. The first match from
// the head wins. On a miss both outputs become null, which the cached lookup stores as its "not
// found" answer.
int CQelResMan::FindInTables(CQelLinkedList<CQelKeyTable>* list, const CResRef& name, unsigned short type,
                             CQelKeyTable** table, CKeyTableEntry** entry, unsigned priority,
                             uint32_t nameHash) {
    for (CQelLinkedListNode* pos = list->GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQelKeyTable* t = static_cast<CQelKeyTable*>(pos->m_pData);
        // Priority 0 accepts every table; any other value accepts only tables of exactly that
        // priority.
        if (t->m_bDisabled != 0 || (priority != 0 && t->m_nPriority != priority)) {
            continue;
        }
        CKeyTableEntry* e = t->FindKey(name, type, nameHash);
        if (e != nullptr) {
            *table = t;
            *entry = e;
            return 1;
        }
    }
    *table = nullptr;
    *entry = nullptr;
    return 0;
}

int CQelResMan::GetKeyEntry(const CResRef& name, unsigned short type, CQelKeyTable** table,
                            CKeyTableEntry** entry) {
    GameLock lock(*this);
    return FindKeyEntryCached(name, type, table, entry);
}

int CQelResMan::FindKeyEntry(const CResRef& name, unsigned short type, CQelKeyTable** table,
                             CKeyTableEntry** entry) {
    // Hashed once and shared by the five searches below.
    const uint32_t nameHash = CQelKeyTable::NameHash(name, type);
    // The order of these searches is the override order: directories, encapsulated files of
    // priority 1, images, encapsulated files of priority 2, then key files. Swapping two of them
    // changes which copy of a resource the game gets. The chain stops at the first hit, so the
    // outputs keep that hit.
    return FindInTables(&m_lDirectories, name, type, table, entry, 0, nameHash) ||
           FindInTables(&m_lEncapsulated, name, type, table, entry, 1, nameHash) ||
           FindInTables(&m_lResourceImages, name, type, table, entry, 0, nameHash) ||
           FindInTables(&m_lEncapsulated, name, type, table, entry, 2, nameHash) ||
           FindInTables(&m_lKeyTables, name, type, table, entry, 0, nameHash);
}

// The sources' state is named by the key tables' change count and the
// lists' own: a table added, removed, rebuilt, disabled or given a key
// changes one of them.
int CQelResMan::FindKeyEntryCached(const CResRef& name, unsigned short type, CQelKeyTable** table,
                                   CKeyTableEntry** entry) {
    // The tables' count fills the upper half and the lists' count the lower: counts 3 and 5 give
    // 0x0000000300000005, so a change in either one alters the stamp.
    const CQelResLookupCache::Stamp stamp =
        static_cast<uint64_t>(CQelKeyTable::s_nChanges.load(std::memory_order_acquire)) << 32 | m_nListChanges;
    m_cLookupCache.Validate(stamp);
    CQelResLookupCache::Slot* slot = m_cLookupCache.Find(name, type);
    if (m_cLookupCache.IsUsed(slot)) {
        *table = slot->table;
        *entry = slot->entry;
        return slot->table != nullptr;
    }
    int found = FindKeyEntry(name, type, table, entry);
    // Misses are stored too, with a null table, so asking again for an absent resource does not
    // search the lists. The slot from Find is still good here because FindKeyEntry does not touch
    // the cache.
    m_cLookupCache.Store(slot, name, type, *table, *entry);
    return found;
}

// Looks across all kinds in override order and reports through kind, when it is not null, which
// one supplied the winner. On a miss kind is left unwritten.
int CQelResMan::Exists(const CResRef& name, unsigned short type, unsigned* kind) {
    CQelKeyTable* table = nullptr;
    CKeyTableEntry* entry = nullptr;
    if (!GetKeyEntry(name, type, &table, &entry)) {
        return 0;
    }
    if (kind != nullptr) {
        *kind = table->m_nKind;
    }
    return 1;
}

// Asks about one kind only, so it can succeed for a copy that a higher-ranking source overrides.
// It bypasses the cache, whose answers cover all kinds together.
int CQelResMan::Exists(const CResRef& name, unsigned short type, unsigned kind) {
    CQelResManLock lock(m_cCriticalSection);
    CQelLinkedList<CQelKeyTable>* list = GetList(kind);
    CQelKeyTable* table = nullptr;
    CKeyTableEntry* entry = nullptr;
    return list != nullptr && FindInTables(list, name, type, &table, &entry, 0, CQelKeyTable::NameHash(name, type));
}

CQelKeyTable* CQelResMan::GetTable(CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    return FindTable(res);
}

CQelKeyTable* CQelResMan::FindTable(CRes* res) {
    if (res == nullptr || res->m_nID == QelResId::kNone) {
        return nullptr;
    }
    // Indexed by the kind bits of a resource id, so the order of these four values is tied to the
    // id layout and must not change alone.
    static const unsigned kKindOfBits[4] = {kQelSourceKeyFile, kQelSourceImage, kQelSourceEncapsulated,
                                            kQelSourceDirectory};
    uint32_t index = QelResId::TableIndex(res->m_nID);
    // Disabled tables are found as well, so an object can still reach its source while that source
    // waits for removal.
    return FindInList(GetList(kKindOfBits[QelResId::Kind(res->m_nID)]),
                      [index](CQelKeyTable* t) { return (t->m_nTableId & 0x0FFFFFFF) == index; });
}

// Returns the object already attached to the winning entry with one more reference, which the
// caller gives back through ReleaseResObject. Null means either that the resource is unknown or
// that no object is attached yet.
CRes* CQelResMan::GetResObject(const CResRef& name, unsigned short type) {
    GameLock lock(*this);
    CQelKeyTable* table = nullptr;
    CKeyTableEntry* entry = nullptr;
    if (!FindKeyEntryCached(name, type, &table, &entry) || entry->m_pRes == nullptr) {
        return nullptr;
    }
    ++entry->m_pRes->m_nRefs;
    return entry->m_pRes;
}

void CQelResMan::SetResObject(const CResRef& name, unsigned short type, CRes* res) {
    GameLock lock(*this);
    CQelKeyTable* table = nullptr;
    CKeyTableEntry* entry = nullptr;
    // An object already attached is never replaced; the call then leaves res untouched, without an
    // entry, id or reference.
    if (res == nullptr || !FindKeyEntryCached(name, type, &table, &entry) || entry->m_pRes != nullptr) {
        return;
    }
    entry->m_pRes = res;
    // Entry and object point at each other from here on; ReleaseResObject undoes both links.
    res->m_pKeyEntry = entry;
    res->m_nRefs = 1;
    res->m_nID = entry->m_nID;
}

uint32_t CQelResMan::ReleaseResObject(CRes* res) {
    GameLock lock(*this);
    if (res == nullptr) {
        return 0;
    }
    if (res->m_nRefs > 1) {
        return --res->m_nRefs;
    }
    res->m_nRefs = 0;
    // With demands outstanding the object stays attached to its entry and loaded at 0 references,
    // so a later GetResObject can pick it up again.
    if (res->m_nDemands > 0) {
        return 0;
    }
    // The entry is cleared only if it still names this object, so another object attached there is
    // not cut off.
    if (res->m_pKeyEntry != nullptr && res->m_pKeyEntry->m_pRes == res) {
        res->m_pKeyEntry->m_pRes = nullptr;
    }
    res->m_pKeyEntry = nullptr;
    Dump(res);
    return 0;
}

CQelStringList* CQelResMan::GetResOfType(unsigned short type, int encapsulatedOnly) {
    CQelResManLock lock(m_cCriticalSection);
    // Encapsulated files stand first so that a list count of 1 limits the search to them.
    CQelLinkedList<CQelKeyTable>* lists[4] = {&m_lEncapsulated, &m_lResourceImages, &m_lDirectories,
                                              &m_lKeyTables};
    int listCount = encapsulatedOnly ? 1 : 4;
    CQelStringList* result = nullptr;
    for (int i = 0; i < listCount; ++i) {
        for (CQelLinkedListNode* pos = lists[i]->GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            CQelKeyTable* table = lists[i]->GetAtPos(pos);
            if (table->m_bDisabled != 0) {
                continue;
            }
            CQelStringList* keys = table->GetKeysOfType(type);
            if (keys == nullptr) {
                continue;
            }
            if (result == nullptr) {
                result = keys;
                continue;
            }
            // Merge builds a new list, so both inputs are freed here; the list returned at the end
            // belongs to the caller.
            CQelStringList* merged = result->Merge(keys, 0, 1);
            delete result;
            delete keys;
            result = merged;
        }
    }
    // Callers get null instead of an empty list, so they need only one check.
    if (result != nullptr && result->GetCount() == 0) {
        delete result;
        result = nullptr;
    }
    return result;
}

// Lists the keys of the one source that holds res, and gives null when res has no source or that
// source is disabled.
CQelStringList* CQelResMan::GetResOfType(unsigned short type, CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    CQelKeyTable* table = FindTable(res);
    if (table == nullptr || table->m_bDisabled != 0) {
        return nullptr;
    }
    return table->GetKeysOfType(type);
}

uint32_t CQelResMan::GetTableCount(CRes* res, int all) {
    CQelResManLock lock(m_cCriticalSection);
    CQelKeyTable* table = FindTable(res);
    // 0xFFFFFFFF tells "no source" apart from a source that has 0 entries.
    return table != nullptr ? table->GetEntryCount(all) : 0xFFFFFFFF;
}

bool CQelResMan::GetIsStaticType(unsigned short type) {
    static const unsigned short kStatic[] = {2009, 2010, 2012, 2025, 2027, 2029, 2030, 2032, 2035,
                                             2040, 2042, 2044, 2046, 2051, 2056, 2058, 3003};
    for (unsigned short t : kStatic) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

void CQelResMan::GetResRefFromFile(CResRef& name, const CQelString& fileName) {
    int dot = fileName.Find('.');
    // "door.utd" gives "door"; a name without a dot, or with nothing before it, gives an empty
    // reference.
    name = dot > 0 ? CResRef(fileName.Left(dot)) : CResRef();
}

unsigned short CQelResMan::GetResTypeFromFile(const CQelString& fileName) {
    int dot = fileName.Find('.');
    // 0xFFFF stands for no type; it also comes back before g_pQelBase exists, since that object
    // maps the extensions.
    if (dot < 0 || g_pQelBase == nullptr) {
        return 0xFFFF;
    }
    // At most three characters after the dot are looked up.
    return g_pQelBase->GetResTypeFromExtension(fileName.SubString(dot + 1, 3));
}
