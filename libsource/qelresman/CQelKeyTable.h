#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "CQelResSource.h"
#include "CQelString.h"
#include "CResRef.h"

class CQelKeyFile;
class CRes;
class CQelStringList;

constexpr std::array<uint32_t, 256> QelMakeCRC32Table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        t[i] = c;
    }
    return t;
}

// One source of the resource manager: an open-addressed hash table from
// (resource name, resource type) to the key entry that says where the bytes
// are. Game thread only (or the loader thread under the manager's lock).
class CQelKeyTable {
public:
    CQelKeyTable();
    // Unloads and destroys the archives and frees the slots. Attached
    // objects must have been handed over by DestroyTable first.
    ~CQelKeyTable();
    CQelKeyTable(const CQelKeyTable&) = delete;
    CQelKeyTable& operator=(const CQelKeyTable&) = delete;

    // CRC-32 of the lower-cased name with the type added to every
    // character, modulo the slot count (which must not be 0).
    unsigned Hash(const CResRef& name, unsigned short type) const;
    // The same before the modulo: the same for every table, so a search
    // across tables computes it once.
    static uint32_t NameHash(const CResRef& name, unsigned short type);
    // The slot the key went into, or null for the empty name, a duplicate
    // (the first key added wins) or a full table. The id's bits 19-14 are
    // replaced by this table's index.
    CKeyTableEntry* AddKey(const CResRef& name, unsigned short type, unsigned id, int unused,
                           CQelString folder);
    CKeyTableEntry* FindKey(const CResRef& name, unsigned short type);
    // FindKey with the name's NameHash already computed.
    CKeyTableEntry* FindKey(const CResRef& name, unsigned short type, uint32_t nameHash);
    // Linear search; 1 with the slot's index when found.
    int GetTableIndex(unsigned& index, const CResRef& name, unsigned short type) const;
    // A new sorted list without duplicates of the names of that type (the
    // caller owns it), or null when there are none.
    CQelStringList* GetKeysOfType(unsigned short type) const;
    // Used slots; with all 0 the static types are not counted.
    unsigned GetEntryCount(int all) const;
    // Replaces the slots with count free ones; 0 (and no slots) when they
    // cannot be allocated.
    int AllocateTable(unsigned count);

    // Stores kind, name and table id and builds the keys from the source.
    // 1 on success; the empty name and an unknown kind give 0.
    int BuildNewTable(unsigned kind, const CQelString& name, unsigned tableId, int unused);
    // Hands attached objects over to other sources (or detaches them)
    // before the table is deleted.
    void DestroyTable();
    // Builds the table afresh from its source, moving attached objects.
    int RebuildTable();

    // 1 when the data archive of that alias path (no extension) opens.
    static int LocateQifFile(const CQelString& name);

    // Builds the keys of a key file and loads its data archives' headers.
    int AddKeyTableContents();
    // The keys of an encapsulated file and of a resource image, read by
    // their own readers.
    int AddEncapsulatedContents();
    int AddResourceImageContents();

    int m_bDisabled;
    unsigned m_nPriority;
    unsigned m_nTableSize;
    CKeyTableEntry* m_pTable;
    unsigned m_nKind;
    CQelString m_sName;
    // Kind flag in the top four bits, table index (1 to 63) in the low 28.
    unsigned m_nTableId;
    unsigned m_nArchiveCount;
    CQelPackedFile** m_ppArchives;

    // The standard reflected CRC-32 table (polynomial 0xEDB88320), fixed at
    // compile time so that no thread ever writes it.
    static constexpr std::array<uint32_t, 256> m_nCRC32 = QelMakeCRC32Table();

    // Counts every change to any table's keys or state that a lookup could
    // see; the manager's answers of earlier lookups hold while it stays.
    static std::atomic<uint32_t> s_nChanges;
    static void Changed() { s_nChanges.fetch_add(1, std::memory_order_release); }

private:
    int AddArchives(CQelKeyFile& keyFile, const CQelString& alias);
    void FreeArchives();
    void FreeSlots();
    // Moves the object of slot from to the same key in another source, or
    // lets it go when no source can take it.
    void HandOver(CKeyTableEntry& from, int lookElsewhere);
    static void Attach(CRes* res, CKeyTableEntry& to);
    void FinishReadInFlight();
    void MoveOldObjects(CKeyTableEntry* oldSlots, unsigned oldSize);
    void AttachFromOlderSources();
};
