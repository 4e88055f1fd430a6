/*
 * Reads the header and entry table of an archive into memory and answers size and position queries
 * from that table, while the resource bytes stay on disk for the base class to read. LoadHeader
 * has to succeed before any id resolves; it holds one file reference that UnloadHeader gives back.
 */
#include "CQelResFile.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "CQelFile.h"

namespace {

uint32_t ResFileGet32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

CQelResFile::CQelResFile()
    : m_nLocation(0),
      m_nVariableCount(0),
      m_nFixedCount(0),
      m_nVariableTableOffset(0),
      m_pVariableTable(nullptr) {}

CQelResFile::~CQelResFile() {
    FreeHeader();
    m_bHeaderLoaded = 0;
}

void CQelResFile::Initialize() {
    // The header's file reference is not released one by one here, since ResetFiles closes the
    // files and clears the counts anyway.
    FreeHeader();
    m_bHeaderLoaded = 0;
    ResetFiles();
    m_nLocation = 0;
}

CQelFile* CQelResFile::OpenHandle() const {
    CQelFile* file = new CQelFile(m_sName, kResType, "rb");
    if (!file->FileOpened()) {
        delete file;
        return nullptr;
    }
    return file;
}

int CQelResFile::LoadHeader(unsigned char /*unused*/) {
    if (m_bHeaderLoaded) {
        return 1;
    }
    // The count rises even when the open fails, so the failure path below has to release it as
    // well.
    AddRefCount();
    if (!m_bOpen || !ReadTable()) {
        FreeHeader();
        DeleteRefCount();
        return 0;
    }
    m_bHeaderLoaded = 1;
    return 1;
}

int CQelResFile::ReadTable() {
    uint32_t fileSize = m_pFile->GetSize();
    unsigned char header[kHeaderSize];
    if (fileSize == 0xFFFFFFFFu || !m_pFile->SeekBeginning() || m_pFile->Read(header, kHeaderSize, 1) == 0) {
        return 0;
    }
    m_nSize = fileSize;
    if (std::memcmp(header, "QIFF", 4) != 0 || std::memcmp(header + 4, "V1  ", 4) != 0) {
        return 0;
    }
    m_nVariableCount = ResFileGet32(header + 8);
    m_nFixedCount = ResFileGet32(header + 12);
    m_nVariableTableOffset = ResFileGet32(header + 16);
    // Multiplied in 64 bits: 0x10000000 entries of 16 bytes would come to 0 in 32 bits and pass
    // the size check.
    uint64_t tableBytes = uint64_t{m_nVariableCount} * kEntrySize;
    // Seek takes a signed int, hence the limit on the offset. Three entries at offset 20 need a
    // file of at least 68 bytes.
    if (m_nVariableCount == 0 || m_nVariableTableOffset > 0x7FFFFFFFu ||
        m_nVariableTableOffset + tableBytes > fileSize) {
        return 0;
    }
    unsigned char* bytes = new (std::nothrow) unsigned char[tableBytes];
    m_pVariableTable = new (std::nothrow) Entry[m_nVariableCount];
    // Each step runs only if the ones before it worked; a table left behind by a failure is freed
    // by LoadHeader.
    int ok = bytes != nullptr && m_pVariableTable != nullptr &&
             m_pFile->Seek(static_cast<int>(m_nVariableTableOffset), SEEK_SET) &&
             m_pFile->Read(bytes, static_cast<unsigned>(tableBytes), 1) != 0;
    for (uint32_t i = 0; ok && i < m_nVariableCount; ++i) {
        const unsigned char* p = bytes + i * kEntrySize;
        Entry& e = m_pVariableTable[i];
        e.m_nID = ResFileGet32(p);
        e.m_nOffset = ResFileGet32(p + 4);
        e.m_nSize = ResFileGet32(p + 8);
        e.m_nType = ResFileGet32(p + 12);
        // The 64-bit sum matters: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and look
        // valid.
        ok = uint64_t{e.m_nOffset} + e.m_nSize <= fileSize;
    }
    delete[] bytes;
    return ok;
}

void CQelResFile::FreeHeader() {
    delete[] m_pVariableTable;
    m_pVariableTable = nullptr;
    m_nVariableCount = 0;
    m_nFixedCount = 0;
    m_nVariableTableOffset = 0;
}

void CQelResFile::UnloadHeader() {
    if (!m_bHeaderLoaded) {
        return;
    }
    FreeHeader();
    m_bHeaderLoaded = 0;
    DeleteRefCount();
}

const CQelResFile::Entry* CQelResFile::FindEntry(uint32_t id) const {
    // Only the low 14 bits select the entry, so id 0x00104005 means entry 5.
    uint32_t index = id & 0x3FFF;
    if (!m_bHeaderLoaded || m_pVariableTable == nullptr || index >= m_nVariableCount) {
        return nullptr;
    }
    return &m_pVariableTable[index];
}

uint32_t CQelResFile::GetResourceSize(uint32_t id) {
    const Entry* e = FindEntry(id);
    return e != nullptr ? e->m_nSize : 0;
}

bool CQelResFile::LocateEntry(uint32_t id, uint32_t& offset, uint32_t& size) const {
    const Entry* e = FindEntry(id);
    // Such an entry still reports its size through GetResourceSize, but cannot be read because
    // Seek takes a signed int.
    if (e == nullptr || e->m_nOffset > 0x7FFFFFFFu) {
        return false;
    }
    offset = e->m_nOffset;
    size = e->m_nSize;
    return true;
}
