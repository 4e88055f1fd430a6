/*
 * Reads a key file in two stages: Open checks the header and keeps the archive table with its
 * names in memory, then ReadKey streams the keys in chunks. GetArchive answers from the memory
 * block alone, so it does not move the file position that ReadKey relies on. Close frees the
 * buffers and restarts the key count, which lets one object open several files in turn. Numbers
 * are assembled byte by byte, lowest byte first, so neither alignment nor the machine's byte order
 * matters.
 */
#include "CQelKeyFile.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "CQelFile.h"

namespace {

// Keys read from the file in one go; bounds the read-ahead buffer.
const unsigned kKeysPerChunk = 4096;

uint32_t KeyFileGet32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

CQelKeyFile::CQelKeyFile()
    : m_nArchiveCount(0),
      m_nKeyCount(0),
      m_nArchiveTableOffset(0),
      m_nKeyTableOffset(0),
      m_pFile(nullptr),
      m_pBlock(nullptr),
      m_nBlockSize(0),
      m_pKeys(nullptr),
      m_nKeysInChunk(0),
      m_nNextInChunk(0),
      m_nKeysRead(0) {}

CQelKeyFile::~CQelKeyFile() {
    Close();
}

void CQelKeyFile::Close() {
    delete m_pFile;
    m_pFile = nullptr;
    delete[] m_pBlock;
    m_pBlock = nullptr;
    m_nBlockSize = 0;
    delete[] m_pKeys;
    m_pKeys = nullptr;
    m_nKeysInChunk = 0;
    m_nNextInChunk = 0;
    m_nKeysRead = 0;
}

int CQelKeyFile::Open(const CQelString& name) {
    Close();
    m_pFile = new CQelFile(name, kResType, "rb");
    if (!m_pFile->FileOpened()) {
        return 0;
    }
    uint64_t fileSize = m_pFile->GetSize();
    unsigned char header[kHeaderSize];
    if (fileSize == 0xFFFFFFFFu || !m_pFile->SeekBeginning() || m_pFile->Read(header, kHeaderSize, 1) == 0) {
        return 0;
    }
    if (std::memcmp(header, "KEY ", 4) != 0 || std::memcmp(header + 4, "V1  ", 4) != 0) {
        return 0;
    }
    m_nArchiveCount = KeyFileGet32(header + 8);
    m_nKeyCount = KeyFileGet32(header + 12);
    m_nArchiveTableOffset = KeyFileGet32(header + 16);
    m_nKeyTableOffset = KeyFileGet32(header + 20);
    if (m_nArchiveCount == 0 && m_nKeyCount == 0) {
        return 0;
    }
    // The sum is done in 64 bits because a stored count can overflow 32: 0x10000000 keys of 22
    // bytes would wrap and pass for a small size.
    if (m_nKeyCount != 0 && uint64_t{m_nKeyTableOffset} + uint64_t{m_nKeyCount} * kKeyEntrySize > fileSize) {
        return 0;
    }
    // Without archives no block is loaded, and GetArchive then answers 0 for every index.
    if (m_nArchiveCount == 0) {
        return 1;
    }
    // The names lie between the archive table and the key table.
    if (m_nArchiveTableOffset > m_nKeyTableOffset || m_nKeyTableOffset > fileSize ||
        uint64_t{m_nArchiveCount} * kArchiveEntrySize > m_nKeyTableOffset - m_nArchiveTableOffset) {
        return 0;
    }
    // The check above keeps this difference from wrapping below zero, and with at least one
    // archive it is 12 bytes or more.
    m_nBlockSize = m_nKeyTableOffset - m_nArchiveTableOffset;
    m_pBlock = new (std::nothrow) unsigned char[m_nBlockSize];
    if (m_pBlock == nullptr || m_nArchiveTableOffset > 0x7FFFFFFFu ||
        !m_pFile->Seek(static_cast<int>(m_nArchiveTableOffset), SEEK_SET) ||
        m_pFile->Read(m_pBlock, m_nBlockSize, 1) == 0) {
        return 0;
    }
    return 1;
}

int CQelKeyFile::GetArchive(unsigned i, unsigned& size, unsigned short& location,
                            CQelString& fileName) const {
    if (m_pBlock == nullptr || i >= m_nArchiveCount) {
        return 0;
    }
    const unsigned char* entry = m_pBlock + i * kArchiveEntrySize;
    uint32_t nameOffset = KeyFileGet32(entry + 4);
    // Name offsets count from the start of the file, not of the block. With the block at 24 and
    // the keys at 100, offset 48 is accepted and becomes position 24 in the block.
    if (nameOffset < m_nArchiveTableOffset || nameOffset >= m_nKeyTableOffset) {
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(m_pBlock) + (nameOffset - m_nArchiveTableOffset);
    size_t room = m_nBlockSize - (nameOffset - m_nArchiveTableOffset);
    // The search is limited to the bytes left in the block, so a name without its zero byte is
    // refused instead of being read past the end.
    const void* end = std::memchr(text, 0, room);
    if (end == nullptr) {
        return 0;
    }
    size = KeyFileGet32(entry);
    location = Get16(entry + 10);
    fileName = CQelString(text, static_cast<int>(static_cast<const char*>(end) - text));
    return 1;
}

int CQelKeyFile::ReadKey(unsigned char name[16], unsigned short& type, unsigned& id) {
    if (m_pFile == nullptr || m_nKeysRead >= m_nKeyCount) {
        return 0;
    }
    // Both counters start at 0, so the first call lands here too. The seek is tied to creating the
    // buffer; later chunks carry on from where the previous read ended.
    if (m_nNextInChunk == m_nKeysInChunk) {
        if (m_pKeys == nullptr) {
            m_pKeys = new (std::nothrow) unsigned char[kKeysPerChunk * kKeyEntrySize];
            if (m_pKeys == nullptr || m_nKeyTableOffset > 0x7FFFFFFFu ||
                !m_pFile->Seek(static_cast<int>(m_nKeyTableOffset), SEEK_SET)) {
                return 0;
            }
        }
        unsigned left = m_nKeyCount - m_nKeysRead;
        // The last chunk is cut to the keys that remain: 5000 keys are read as 4096 and then 904.
        unsigned n = left < kKeysPerChunk ? left : kKeysPerChunk;
        if (m_pFile->Read(m_pKeys, n * kKeyEntrySize, 1) == 0) {
            return 0;
        }
        m_nKeysInChunk = n;
        m_nNextInChunk = 0;
    }
    const unsigned char* key = m_pKeys + m_nNextInChunk * kKeyEntrySize;
    std::memcpy(name, key, 16);
    type = Get16(key + 16);
    id = KeyFileGet32(key + 18);
    ++m_nNextInChunk;
    ++m_nKeysRead;
    return 1;
}
