#include "CQelResFile.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "CQelFile.h"

namespace {

uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Opens the archive (type 9998, so ".qif") read-only; null when it does not
// open.
CQelFile* OpenArchive(const CQelString& name) {
    CQelFile* file = new CQelFile(name, CQelResFile::kResType, "rb");
    if (!file->FileOpened()) {
        delete file;
        return nullptr;
    }
    return file;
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
    CloseFile();
    CloseAsyncFile();
}

void CQelResFile::Initialize() {
    FreeHeader();
    m_bHeaderLoaded = 0;
    CloseFile();
    CloseAsyncFile();
    m_sName = CQelString();
    m_nSize = 0;
    m_nRefCount = 0;
    m_nAsyncRefCount = 0;
    m_nLocation = 0;
}

int CQelResFile::OpenFile() {
    if (m_bOpen) {
        return 1;
    }
    m_pFile = OpenArchive(m_sName);
    m_bOpen = m_pFile != nullptr ? 1 : 0;
    return m_bOpen;
}

int CQelResFile::OpenAsyncFile() {
    if (m_bAsyncOpen) {
        return 1;
    }
    m_pAsyncFile = OpenArchive(m_sName);
    m_bAsyncOpen = m_pAsyncFile != nullptr ? 1 : 0;
    return m_bAsyncOpen;
}

int CQelResFile::CloseFile() {
    if (m_bOpen) {
        delete m_pFile;
        m_pFile = nullptr;
        m_bOpen = 0;
    }
    return 1;
}

int CQelResFile::CloseAsyncFile() {
    if (m_bAsyncOpen) {
        delete m_pAsyncFile;
        m_pAsyncFile = nullptr;
        m_bAsyncOpen = 0;
    }
    return 1;
}

// The count rises even when the open fails; reads then fail on the closed file.
int CQelResFile::AddRefCount() {
    if (m_nRefCount < 1) {
        m_nRefCount = 0;
        OpenFile();
    }
    return ++m_nRefCount;
}

int CQelResFile::AddAsyncRefCount() {
    if (m_nAsyncRefCount < 1) {
        m_nAsyncRefCount = 0;
        OpenAsyncFile();
    }
    return ++m_nAsyncRefCount;
}

int CQelResFile::DeleteRefCount() {
    if (m_nRefCount <= 1) {
        m_nRefCount = 0;
        CloseFile();
    } else {
        --m_nRefCount;
    }
    return m_nRefCount;
}

int CQelResFile::DeleteAsyncRefCount() {
    if (m_nAsyncRefCount <= 1) {
        m_nAsyncRefCount = 0;
        CloseAsyncFile();
    } else {
        --m_nAsyncRefCount;
    }
    return m_nAsyncRefCount;
}

int CQelResFile::LoadHeader(unsigned char /*unused*/) {
    if (m_bHeaderLoaded) {
        return 1;
    }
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
    m_nVariableCount = Get32(header + 8);
    m_nFixedCount = Get32(header + 12);
    m_nVariableTableOffset = Get32(header + 16);
    uint64_t tableBytes = uint64_t{m_nVariableCount} * kEntrySize;
    if (m_nVariableCount == 0 || m_nVariableTableOffset > 0x7FFFFFFFu ||
        m_nVariableTableOffset + tableBytes > fileSize) {
        return 0;
    }
    unsigned char* bytes = new (std::nothrow) unsigned char[tableBytes];
    m_pVariableTable = new (std::nothrow) Entry[m_nVariableCount];
    int ok = bytes != nullptr && m_pVariableTable != nullptr &&
             m_pFile->Seek(static_cast<int>(m_nVariableTableOffset), SEEK_SET) &&
             m_pFile->Read(bytes, static_cast<unsigned>(tableBytes), 1) != 0;
    for (uint32_t i = 0; ok && i < m_nVariableCount; ++i) {
        const unsigned char* p = bytes + i * kEntrySize;
        Entry& e = m_pVariableTable[i];
        e.m_nID = Get32(p);
        e.m_nOffset = Get32(p + 4);
        e.m_nSize = Get32(p + 8);
        e.m_nType = Get32(p + 12);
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

uint32_t CQelResFile::ReadResource(uint32_t id, void* buffer, uint32_t length, uint32_t /*unused*/) {
    const Entry* e = FindEntry(id);
    if (!m_bOpen || buffer == nullptr || e == nullptr || e->m_nOffset > 0x7FFFFFFFu) {
        return 0;
    }
    uint32_t n = length < e->m_nSize ? length : e->m_nSize;
    if (n == 0 || !m_pFile->Seek(static_cast<int>(e->m_nOffset), SEEK_SET)) {
        return 0;
    }
    return m_pFile->Read(buffer, n, 1);
}

void CQelResFile::ReadResourceAsync(uint32_t id, void* buffer, uint32_t length, uint32_t /*unused*/) {
    const Entry* e = FindEntry(id);
    if (!m_bAsyncOpen || buffer == nullptr || e == nullptr || e->m_nOffset > 0x7FFFFFFFu) {
        return;
    }
    uint32_t n = length < e->m_nSize ? length : e->m_nSize;
    if (n == 0 || !m_pAsyncFile->Seek(static_cast<int>(e->m_nOffset), SEEK_SET)) {
        return;
    }
    m_pAsyncFile->ReadAsync(buffer, n, 1);
}
