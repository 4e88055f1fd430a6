#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

class CRes;
class CQelFile;

// Resource id layout, in every key entry and every attached CRes.
namespace QelResId {
const uint32_t kNone = 0xFFFFFFFF;
// Bits 31-30: the source kind.
const uint32_t kKindKeyFile = 0;
const uint32_t kKindImage = 1;
const uint32_t kKindEncapsulated = 2;
const uint32_t kKindDirectory = 3;
inline uint32_t Kind(uint32_t id) {
    return id >> 30;
}
// Bits 29-20: the data archive of a key-file resource.
inline uint32_t Archive(uint32_t id) {
    return (id >> 20) & 0x3FF;
}
// Bits 19-14: the index (1 to 63) of the key table holding the key.
inline uint32_t TableIndex(uint32_t id) {
    return (id >> 14) & 0x3F;
}
// Bits 13-0: the entry in its archive, encapsulated file or image.
inline uint32_t Entry(uint32_t id) {
    return id & 0x3FFF;
}
inline uint32_t WithTableIndex(uint32_t id, uint32_t index) {
    return (id & 0xFFF03FFF) | ((index & 0x3F) << 14);
}
}  // namespace QelResId

// Source kinds as numbered by CQelResMan::AddKeyTable and CQelKeyTable::m_nKind.
enum : unsigned {
    kQelSourceKeyFile = 1,
    kQelSourceDirectory = 2,
    kQelSourceEncapsulated = 3,
    kQelSourceImage = 4,
};

// Table-id flags of each kind, combined with the table index (1 to 63).
const uint32_t kQelTableIdDirectory = 0x80000000;
const uint32_t kQelTableIdEncapsulated = 0x40000000;
const uint32_t kQelTableIdImage = 0x20000000;

// One slot of a key table. A free slot has the empty name, no object, id
// 0xFFFFFFFF and type 0xFFFF. The slot and its object point at each other
// while the object is attached.
struct CKeyTableEntry {
    CResRef m_cResRef;
    CRes* m_pRes = nullptr;
    uint32_t m_nID = QelResId::kNone;
    uint16_t m_nRefCount = 0;
    uint16_t m_nType = 0xFFFF;
    // Alias path of the subfolder a directory key was listed in; else empty.
    CQelString m_sFolder;
};

// The archive reader behind a source that keeps resource bytes in one file:
// the key file's data archives, an encapsulated file, a resource image.
// Each has a synchronous file and a separate background file (for reads
// handed to the file worker), each with its own reference count.
//
// Every reader bounds what it serves: an id whose entry index is outside its
// table gives size 0 and reads nothing, and an entry whose data lies outside
// the file is refused when the header loads or the read is made.
class CQelPackedFile {
public:
    CQelPackedFile() = default;
    CQelPackedFile(const CQelPackedFile&) = delete;
    CQelPackedFile& operator=(const CQelPackedFile&) = delete;
    virtual ~CQelPackedFile() = default;

    // Opens the file when the count was below 1; returns the new count.
    virtual int AddRefCount() = 0;
    virtual int AddAsyncRefCount() = 0;
    virtual int CloseFile() = 0;
    virtual int CloseAsyncFile() = 0;
    // Closes the file when the count drops to 0.
    virtual int DeleteRefCount() = 0;
    virtual int DeleteAsyncRefCount() = 0;
    virtual CQelFile* GetFile() { return m_pFile; }
    virtual CQelFile* GetAsyncFile() { return m_pAsyncFile; }
    virtual uint32_t GetResourceSize(uint32_t id) = 0;
    virtual void Initialize() = 0;
    virtual int OpenFile() = 0;
    virtual int OpenAsyncFile() = 0;
    // Bytes read: min(length, entry size), or 0 when the file is not open,
    // the buffer is null, the entry is unknown or the read came up short.
    virtual uint32_t ReadResource(uint32_t id, void* buffer, uint32_t length, uint32_t unused) = 0;
    // The same on the background file; completion is polled on GetAsyncFile().
    virtual void ReadResourceAsync(uint32_t id, void* buffer, uint32_t length, uint32_t unused) = 0;
    virtual int LoadHeader(unsigned char unused) = 0;
    virtual void UnloadHeader() = 0;
    // Resource images only: the entry's bytes inside the image in memory.
    virtual void* GetResource(uint32_t /*id*/) { return nullptr; }

    CQelString m_sName;  // alias path without extension
    uint32_t m_nSize = 0;
    CQelFile* m_pFile = nullptr;
    int m_nRefCount = 0;
    int m_bOpen = 0;
    CQelFile* m_pAsyncFile = nullptr;
    int m_nAsyncRefCount = 0;
    int m_bAsyncOpen = 0;
    int m_bHeaderLoaded = 0;
};

// What the manager uses of a source's key table (CQelKeyTable.h):
//   fields  m_bDisabled, m_nPriority, m_nTableSize, m_pTable (CKeyTableEntry
//           array), m_nKind, m_sName, m_nTableId, m_nArchiveCount,
//           m_ppArchives (CQelPackedFile*[]);
//   calls   CQelKeyTable(), ~CQelKeyTable(), BuildNewTable(kind, name, tableId, 0),
//           FindKey(name, type), GetKeysOfType(type), GetEntryCount(all),
//           DestroyTable(), RebuildTable().
// The directory kind's builder is CQelDirectorySource::AddDirectoryContents.
