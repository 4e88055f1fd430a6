/*
 * Serves resource reads from a file that stays on disk, through two separate handles: one for
 * blocking reads and one for background reads. Each handle has its own open flag and reference
 * count; the first reference opens it and the last release closes it. A read asks the subclass
 * where the entry lies, seeks there and asks for no more bytes than the entry holds. Reads do not
 * open the file themselves, so a reference or an explicit open has to come first.
 */
#include "CQelPackedDiskFile.h"

#include <cstdio>

#include "CQelFile.h"

namespace {

int CloseHandle(CQelFile*& file, int& open) {
    if (open) {
        delete file;
        file = nullptr;
        open = 0;
    }
    return 1;
}

}  // namespace

CQelPackedDiskFile::~CQelPackedDiskFile() {
    // Goes to the helper directly, because a virtual call made here could no longer reach a
    // subclass.
    CloseHandle(m_pFile, m_bOpen);
    CloseHandle(m_pAsyncFile, m_bAsyncOpen);
}

void CQelPackedDiskFile::ResetFiles() {
    CloseFile();
    CloseAsyncFile();
    m_sName = CQelString();
    m_nSize = 0;
    m_nRefCount = 0;
    m_nAsyncRefCount = 0;
}

int CQelPackedDiskFile::OpenFile() {
    if (!m_bOpen) {
        m_pFile = OpenHandle();
        m_bOpen = m_pFile != nullptr ? 1 : 0;
    }
    return m_bOpen;
}

int CQelPackedDiskFile::OpenAsyncFile() {
    if (!m_bAsyncOpen) {
        m_pAsyncFile = OpenHandle();
        m_bAsyncOpen = m_pAsyncFile != nullptr ? 1 : 0;
    }
    return m_bAsyncOpen;
}

int CQelPackedDiskFile::CloseFile() {
    return CloseHandle(m_pFile, m_bOpen);
}

int CQelPackedDiskFile::CloseAsyncFile() {
    return CloseHandle(m_pAsyncFile, m_bAsyncOpen);
}

int CQelPackedDiskFile::AddRefCount() {
    // Opens only on the step from 0 to 1, so after a failed open later references do not try again
    // while the count stays above 0.
    if (m_nRefCount < 1) {
        m_nRefCount = 0;
        OpenFile();
    }
    return ++m_nRefCount;
}

int CQelPackedDiskFile::AddAsyncRefCount() {
    if (m_nAsyncRefCount < 1) {
        m_nAsyncRefCount = 0;
        OpenAsyncFile();
    }
    return ++m_nAsyncRefCount;
}

int CQelPackedDiskFile::DeleteRefCount() {
    // A surplus release at 0 lands here too, so the count cannot go negative.
    if (m_nRefCount <= 1) {
        m_nRefCount = 0;
        CloseFile();
    } else {
        --m_nRefCount;
    }
    return m_nRefCount;
}

int CQelPackedDiskFile::DeleteAsyncRefCount() {
    if (m_nAsyncRefCount <= 1) {
        m_nAsyncRefCount = 0;
        CloseAsyncFile();
    } else {
        --m_nAsyncRefCount;
    }
    return m_nAsyncRefCount;
}

uint32_t CQelPackedDiskFile::SeekEntry(CQelFile* file, int open, uint32_t id, const void* buffer,
                                       uint32_t length) const {
    uint32_t offset = 0, size = 0;
    if (!open || buffer == nullptr || !LocateEntry(id, offset, size)) {
        return 0;
    }
    // Asking for 100 bytes of a 40-byte entry gives 40, and an empty entry gives 0 without a seek.
    uint32_t n = length < size ? length : size;
    return n != 0 && file->Seek(static_cast<int>(offset), SEEK_SET) ? n : 0;
}

uint32_t CQelPackedDiskFile::ReadResource(uint32_t id, void* buffer, uint32_t length, uint32_t /*unused*/) {
    uint32_t n = SeekEntry(m_pFile, m_bOpen, id, buffer, length);
    return n != 0 ? m_pFile->Read(buffer, n, 1) : 0;
}

void CQelPackedDiskFile::ReadResourceAsync(uint32_t id, void* buffer, uint32_t length, uint32_t /*unused*/) {
    uint32_t n = SeekEntry(m_pAsyncFile, m_bAsyncOpen, id, buffer, length);
    if (n != 0) {
        m_pAsyncFile->ReadAsync(buffer, n, 1);
    }
}
