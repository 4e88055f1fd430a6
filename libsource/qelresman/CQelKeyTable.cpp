/*
 * Builds and maintains one source's key table, from its first load to its rebuild or removal.
 * BuildNewTable records the source and picks a builder, which sizes the slots and fills them
 * through AddKey; FindKey later follows the same probe path. Slots and loaded objects point at
 * each other, so whatever frees or replaces slots must first move or detach the objects.
 * DestroyTable does this before deletion, and RebuildTable does it while old and new slots exist
 * side by side. Changes are counted through Changed so that remembered lookups can be dropped.
 */
#include "CQelKeyTable.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "CQelDirectorySource.h"
#include "CQelEncapsulatedFile.h"
#include "CQelFile.h"
#include "CQelKeyFile.h"
#include "CQelResFile.h"
#include "CQelResMan.h"
#include "CQelResourceImageFile.h"
#include "CQelStringList.h"
#include "CRes.h"

namespace {

// The name alone marks a slot as free. Probing stops at such a slot, so clearing a single entry in
// place would hide keys stored further along its chain.
bool IsFree(const CKeyTableEntry& e) {
    return !e.m_cResRef.IsValid();
}

// About 1.18 slots per key plus a fixed margin keeps probe chains short.
unsigned SlotCountForKeys(unsigned keys) {
    // For 100 keys this gives 117 + 1023 = 1140 slots. The margin also means a key file without
    // keys still gets a table, so the modulo in Hash has a nonzero divisor.
    return static_cast<unsigned>(keys / 0.85) + 1023;
}

// An archive's base name must stay below the key file's folder: no alias or
// drive, no leading separator and no ".." component.
bool IsSafeArchiveName(const char* name) {
    if (name[0] == 0 || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':') != nullptr) {
        return false;
    }
    const char* part = name;
    for (const char* p = name;; ++p) {
        // The closing zero counts as a separator, so the last component is tested as well: in
        // "a\.." the part starts at 2 and ends at 4, and is refused. A name such as "a..b" is one
        // component of length 4 and passes.
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') {
                return false;
            }
            if (*p == 0) {
                return true;
            }
            part = p + 1;
        }
    }
}

}  // namespace

CQelKeyTable::CQelKeyTable()
    : m_bDisabled(0),
      m_nPriority(0),
      m_nTableSize(0),
      m_pTable(nullptr),
      m_nKind(0),
      m_nTableId(0),
      m_nArchiveCount(0),
      m_ppArchives(nullptr) {}

std::atomic<uint32_t> CQelKeyTable::s_nChanges{0};

CQelKeyTable::~CQelKeyTable() {
    FreeArchives();
    FreeSlots();
}

// Works on a partly filled list too, since AddArchives raises the count only after an archive is
// stored.
void CQelKeyTable::FreeArchives() {
    for (unsigned i = 0; i < m_nArchiveCount; ++i) {
        if (m_ppArchives[i] != nullptr) {
            m_ppArchives[i]->UnloadHeader();
            delete m_ppArchives[i];
        }
    }
    delete[] m_ppArchives;
    m_ppArchives = nullptr;
    m_nArchiveCount = 0;
}

void CQelKeyTable::FreeSlots() {
    Changed();
    delete[] m_pTable;
    m_pTable = nullptr;
    m_nTableSize = 0;
}

uint32_t CQelKeyTable::NameHash(const CResRef& name, unsigned short type) {
    const char* bytes = name.GetResRef();
    uint32_t h = 0;
    for (int i = 0; i < CResRef::kLength && bytes[i] != 0; ++i) {
        unsigned c = static_cast<unsigned char>(bytes[i]);
        // The unsigned subtraction tests both ends of the range at once: 'A' gives 0 and becomes
        // 97, while '0' wraps to a huge value and stays as it is.
        if (c - 'A' < 26u)
            c += 'a' - 'A';  // ASCII only, as names are folded everywhere else
        // Only the low byte of character plus type picks the table entry, so types 256 apart, such
        // as 2011 and 2267, share a starting slot. AddKey and FindKey therefore compare the type
        // as well. The register starts at 0 and is not inverted at the end, so the result differs
        // from the usual CRC-32 of the same bytes.
        h = (h >> 8) ^ m_nCRC32[(h ^ (c + type)) & 0xFF];
    }
    return h;
}

unsigned CQelKeyTable::Hash(const CResRef& name, unsigned short type) const {
    return NameHash(name, type) % m_nTableSize;
}

CKeyTableEntry* CQelKeyTable::AddKey(const CResRef& name, unsigned short type, unsigned id, int /*unused*/,
                                     CQelString folder) {
    if (!name.IsValid() || m_nTableSize == 0) {
        return nullptr;
    }
    unsigned start = Hash(name, type);
    unsigned i = start;
    do {
        CKeyTableEntry& e = m_pTable[i];
        if (IsFree(e)) {
            Changed();
            // The mask strips the kind flag from the table id, leaving the index: 0x20000003
            // becomes 3.
            e.m_nID = QelResId::WithTableIndex(id, m_nTableId & 0x0FFFFFFF);
            e.m_cResRef = name;
            e.m_nType = type;
            e.m_sFolder = folder;
            return &e;
        }
        // Tested on each used slot before the first free one, so a duplicate is found even when
        // collisions moved the first key away from its home slot.
        if (e.m_nType == type && e.m_cResRef == name) {
            return nullptr;
        }
        i = i + 1 == m_nTableSize ? 0 : i + 1;
    } while (i != start);
    return nullptr;
}

CKeyTableEntry* CQelKeyTable::FindKey(const CResRef& name, unsigned short type) {
    return FindKey(name, type, NameHash(name, type));
}

CKeyTableEntry* CQelKeyTable::FindKey(const CResRef& name, unsigned short type, uint32_t nameHash) {
    if (!name.IsValid() || m_nTableSize == 0) {
        return nullptr;
    }
    unsigned start = nameHash % m_nTableSize;
    unsigned i = start;
    do {
        CKeyTableEntry& e = m_pTable[i];
        // AddKey would have used this free slot, so the key cannot be further along.
        if (IsFree(e)) {
            return nullptr;
        }
        if (e.m_nType == type && e.m_cResRef == name) {
            return &e;
        }
        i = i + 1 == m_nTableSize ? 0 : i + 1;
    } while (i != start);
    return nullptr;
}

int CQelKeyTable::GetTableIndex(unsigned& index, const CResRef& name, unsigned short type) const {
    // Looks at the slots in order without using the hash, and with no slots allocated it simply
    // finds nothing.
    for (unsigned i = 0; i < m_nTableSize; ++i) {
        if (m_pTable[i].m_nType == type && m_pTable[i].m_cResRef == name) {
            index = i;
            return 1;
        }
    }
    return 0;
}

CQelStringList* CQelKeyTable::GetKeysOfType(unsigned short type) const {
    if (type == 0xFFFF || m_nTableSize == 0) {
        return nullptr;
    }
    CQelStringList* list = new CQelStringList(0, 1, 5);
    for (unsigned i = 0; i < m_nTableSize; ++i) {
        if (m_pTable[i].m_nType == type) {
            CQelString* name = new CQelString(m_pTable[i].m_cResRef.GetResRefStr());
            // A negative result means the list did not take the string, so it is still ours to
            // delete.
            if (list->Add(name) < 0) {
                delete name;
            }
        }
    }
    if (list->GetCount() == 0) {
        delete list;
        return nullptr;
    }
    return list;
}

unsigned CQelKeyTable::GetEntryCount(int all) const {
    unsigned count = 0;
    for (unsigned i = 0; i < m_nTableSize; ++i) {
        unsigned short type = m_pTable[i].m_nType;
        // Type 0xFFFF stands for an unused slot here, as it does in GetKeysOfType.
        if (type != 0xFFFF && (all != 0 || !CQelResMan::GetIsStaticType(type))) {
            ++count;
        }
    }
    return count;
}

int CQelKeyTable::AllocateTable(unsigned count) {
    // The old slots go before the new ones are allocated, so a failure leaves no table at all. A
    // caller that still needs the old slots must take them out of the members first, as
    // RebuildTable does.
    FreeSlots();
    m_pTable = new (std::nothrow) CKeyTableEntry[count];
    if (m_pTable == nullptr) {
        return 0;
    }
    m_nTableSize = count;
    Changed();
    return 1;
}

int CQelKeyTable::BuildNewTable(unsigned kind, const CQelString& name, unsigned tableId, int /*unused*/) {
    if (name.CStr()[0] == 0) {
        return 0;
    }
    // RebuildTable passes m_sName itself as the name, so the text is copied before that member is
    // assigned. The fields are set before the switch because the builders read them: AddKey needs
    // the table id and AddKeyTableContents the name.
    CQelString copy = name;
    m_sName = copy;
    m_nTableId = tableId;
    m_nKind = kind;
    switch (kind) {
        case kQelSourceKeyFile:
            return AddKeyTableContents();
        case kQelSourceDirectory:
            return CQelDirectorySource::AddDirectoryContents(this);
        case kQelSourceEncapsulated:
            return AddEncapsulatedContents();
        case kQelSourceImage:
            return AddResourceImageContents();
        default:
            return 0;
    }
}

int CQelKeyTable::AddEncapsulatedContents() {
    return CQelEncapsulatedFile::AddEncapsulatedContents(this);
}

int CQelKeyTable::AddResourceImageContents() {
    return CQelResourceImageFile::AddResourceImageContents(this);
}

int CQelKeyTable::LocateQifFile(const CQelString& name) {
    CQelFile file(name, CQelResFile::kResType, "rb");
    return file.FileOpened();
}

int CQelKeyTable::AddKeyTableContents() {
    CQelKeyFile keyFile;
    int colon = m_sName.Find(':');
    // The name needs at least one character before the colon. "DATA:main" has its colon at 4,
    // which makes the alias "DATA", and the archives are then looked for under that alias.
    if (!keyFile.Open(m_sName) || colon < 1) {
        return 0;
    }
    CQelString alias = m_sName.Left(colon);
    if (!AllocateTable(SlotCountForKeys(keyFile.m_nKeyCount))) {
        return 0;
    }
    int ok = AddArchives(keyFile, alias);
    unsigned char name[CResRef::kLength];
    unsigned short type;
    unsigned id;
    for (unsigned k = 0; ok && k < keyFile.m_nKeyCount; ++k) {
        ok = keyFile.ReadKey(name, type, id);
        if (ok) {
            // Kind 0 (key file); the archive and entry bits stay as stored.
            AddKey(CResRef(name), type, id & 0x3FFFFFFF, 0, CQelString());
        }
    }
    if (!ok) {
        FreeArchives();
        FreeSlots();
    }
    return ok;
}

int CQelKeyTable::AddArchives(CQelKeyFile& keyFile, const CQelString& alias) {
    if (keyFile.m_nArchiveCount == 0) {
        return 1;
    }
    // The parentheses zero the pointers. On a failure below, what was stored so far is left for
    // AddKeyTableContents to free.
    m_ppArchives = new (std::nothrow) CQelPackedFile*[keyFile.m_nArchiveCount]();
    if (m_ppArchives == nullptr) {
        return 0;
    }
    for (unsigned i = 0; i < keyFile.m_nArchiveCount; ++i) {
        unsigned size;
        unsigned short location;
        CQelString fileName;
        if (!keyFile.GetArchive(i, size, location, fileName)) {
            return 0;
        }
        // The name is cut at its first dot: "data\x.y.z" gives "data\x". A name that begins with a
        // dot gives an empty base, which the next check refuses.
        int dot = fileName.Find('.');
        if (dot < 0) {
            return 0;
        }
        CQelString base = fileName.Left(dot);
        if (!IsSafeArchiveName(base.CStr())) {
            return 0;
        }
        CQelResFile* archive = new CQelResFile;
        archive->m_nLocation = location;
        archive->m_nSize = size;
        archive->m_sName = alias + ":" + base;
        // With location 1 the alias path is kept without looking. Other archives fall back to
        // "CD0:" when nothing opens under the alias.
        if (location != 1 && !LocateQifFile(archive->m_sName)) {
            archive->m_sName = CQelString("CD0:") + base;
        }
        // An archive whose header does not load stays listed and serves nothing.
        archive->LoadHeader(0);
        // Archives keep their position in the key file, including those whose header failed to
        // load; dropping one would shift the index of all that follow.
        m_ppArchives[i] = archive;
        m_nArchiveCount = i + 1;
    }
    return 1;
}

// Sets both directions of the link and copies the slot's id into the object. The caller has to
// clear the slot the object came from, or two slots would claim it.
void CQelKeyTable::Attach(CRes* res, CKeyTableEntry& to) {
    to.m_pRes = res;
    res->m_nID = to.m_nID;
    res->m_pKeyEntry = &to;
}

void CQelKeyTable::HandOver(CKeyTableEntry& from, int lookElsewhere) {
    CRes* res = from.m_pRes;
    // Cleared first, so on every path below the old slot has already let go of the object.
    from.m_pRes = nullptr;
    CQelKeyTable* table = nullptr;
    CKeyTableEntry* other = nullptr;
    // An entry that already serves another object keeps it: overwriting it
    // would leave that object pointing at a slot that no longer knows it.
    if (lookElsewhere && g_pQelResMan->GetKeyEntry(from.m_cResRef, from.m_nType, &table, &other) &&
        other != nullptr && other != &from && (other->m_pRes == nullptr || other->m_pRes == res)) {
        // Dumped before it moves, so that its data is freed as its old
        // source's kind requires.
        if (res->m_nDemands > 0) {
            res->m_nStatus |= CRes::kReleased;
        } else {
            g_pQelResMan->Dump(res);
        }
        Attach(res, *other);
        return;
    }
    if (res->m_nDemands == 0) {
        g_pQelResMan->Dump(res);
        res->m_nID = CRes::kNoId;
    } else {
        // Still demanded: the data stays until the last release frees it,
        // but the object must not keep pointing at a slot about to be freed.
        res->m_nStatus |= CRes::kReleased;
        // An object from an image keeps its id, because that is where its kind is read from.
        if (QelResId::Kind(res->m_nID) != QelResId::kKindImage) {
            res->m_nID = CRes::kNoId;
        }
    }
    res->m_pKeyEntry = nullptr;
}

void CQelKeyTable::DestroyTable() {
    // Disabling the table alters what lookups can see, so it is set and counted before HandOver
    // starts searching for other sources.
    m_bDisabled = 1;
    Changed();
    for (unsigned i = 0; i < m_nTableSize; ++i) {
        CKeyTableEntry& e = m_pTable[i];
        if (e.m_pRes != nullptr) {
            // Objects from an image are detached without a search; the others may move to another
            // source that has the same key.
            HandOver(e, QelResId::Kind(e.m_nID) != QelResId::kKindImage);
        }
    }
}

int CQelKeyTable::RebuildTable() {
    if (m_nTableSize == 0 || m_pTable == nullptr) {
        // A table without slots but with a known source has no objects to move, so a plain build
        // is enough.
        if (m_nKind != 0 && m_sName.CStr()[0] != 0) {
            return BuildNewTable(m_nKind, m_sName, m_nTableId, 0);
        }
        return 0;
    }
    FinishReadInFlight();
    if (m_nKind == kQelSourceImage) {
        CQelResourceImageFile::DetachResources(this);
    }
    std::printf("#### Rebuild Table: %x %s\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pTable)),
                m_sName.CStr());
    CKeyTableEntry* oldSlots = m_pTable;
    unsigned oldSize = m_nTableSize;
    CQelPackedFile** oldArchives = m_ppArchives;
    unsigned oldArchiveCount = m_nArchiveCount;
    // The members are emptied so that the builder's AllocateTable does not free the old slots,
    // which still hold the links to live objects.
    m_pTable = nullptr;
    m_nTableSize = 0;
    m_ppArchives = nullptr;
    m_nArchiveCount = 0;
    m_bDisabled = 1;
    Changed();
    int built = BuildNewTable(m_nKind, m_sName, m_nTableId, 0);
    m_bDisabled = 1;
    // Must come before the old slots are deleted. If the build left no slots, no key is found and
    // each object goes through HandOver.
    MoveOldObjects(oldSlots, oldSize);
    delete[] oldSlots;
    for (unsigned i = 0; i < oldArchiveCount; ++i) {
        if (oldArchives[i] != nullptr) {
            oldArchives[i]->UnloadHeader();
            delete oldArchives[i];
        }
    }
    delete[] oldArchives;
    AttachFromOlderSources();
    m_bDisabled = 0;
    Changed();
    return built;
}

// The old archives and slots go away below; a background read from them
// must not outlive them, so it is finished now (and the data kept like any
// other released resource).
void CQelKeyTable::FinishReadInFlight() {
    CRes* res = g_pQelResMan != nullptr ? g_pQelResMan->m_pCurrentRes : nullptr;
    // Only a read that belongs to this table matters. Release is reached only after Demand
    // returned data, so the two stay paired.
    if (res != nullptr && (res->m_nStatus & CRes::kReading) && g_pQelResMan->GetTable(res) == this &&
        res->Demand() != nullptr) {
        res->Release();
    }
}

void CQelKeyTable::MoveOldObjects(CKeyTableEntry* oldSlots, unsigned oldSize) {
    for (unsigned i = 0; i < oldSize; ++i) {
        CKeyTableEntry& old = oldSlots[i];
        if (old.m_pRes == nullptr) {
            continue;
        }
        unsigned index;
        // An object whose key survives keeps its loaded data and just gets the new slot and id.
        // When the key is gone, HandOver looks for another source or detaches it.
        if (GetTableIndex(index, old.m_cResRef, old.m_nType)) {
            Attach(old.m_pRes, m_pTable[index]);
            old.m_pRes = nullptr;
        } else {
            HandOver(old, 1);
        }
    }
}

// A key this table now has may have been served by a source with a lower
// table id; its object moves here.
void CQelKeyTable::AttachFromOlderSources() {
    for (unsigned i = 0; i < m_nTableSize; ++i) {
        CKeyTableEntry& e = m_pTable[i];
        if (IsFree(e) || e.m_pRes != nullptr) {
            continue;
        }
        CQelKeyTable* table = nullptr;
        CKeyTableEntry* other = nullptr;
        if (!g_pQelResMan->GetKeyEntry(e.m_cResRef, e.m_nType, &table, &other) || other == nullptr ||
            other->m_pRes == nullptr || table == nullptr || table->m_nTableId >= m_nTableId) {
            continue;
        }
        CRes* res = other->m_pRes;
        // Unlinked before Attach, so that the object is never listed in two slots.
        other->m_pRes = nullptr;
        if (res->m_nDemands > 0) {
            res->m_nStatus |= CRes::kReleased;
        } else {
            g_pQelResMan->Dump(res);
        }
        Attach(res, e);
    }
}
