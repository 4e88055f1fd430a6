/*
 * Opens a talk table, checks its header against the real file size and serves byte ranges out of
 * cached blocks. Open has to return 1 before Bytes can deliver data, because it sets the file size
 * and the block list that Bytes and Block check against. Bytes turns an offset into block numbers,
 * and Block reads a block from the stream the first time it is wanted. A range inside one block is
 * returned straight from the cache, while a longer one is put together in m_aJoined, which the
 * next such range overwrites.
 */
#include "CTlkFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CQelDebug.h"
#include "CQelFile.h"
#include "CQelResMan.h"

const char CTlkFile::TLK_FILE_VERSION[5] = "V3.0";

namespace {

const unsigned short kTalkTableResType = 2018;

uint32_t TlkFileReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

CTlkFile::CTlkFile()
    : m_pFile(nullptr),
      m_sFileType{},
      m_sFileVersion{},
      m_nLanguageID(0),
      m_nStringCount(0),
      m_nStringEntriesOffset(0),
      m_nFileSize(0),
      m_nEntrySize(36) {}

CTlkFile::~CTlkFile() {
    delete m_pFile;
}

int CTlkFile::Open(const CQelString& name) {
    // The object can be opened again, so the old stream goes together with its blocks, which would
    // otherwise be served as parts of the new file.
    delete m_pFile;
    m_aBlocks.clear();
    m_aJoined.clear();
    m_pFile = new CQelFile(name, kTalkTableResType, CQelString("rb"));
    if (!m_pFile->FileOpened()) {
        delete m_pFile;
        m_pFile = nullptr;
        return -1;
    }
    m_sName = name;
    unsigned char header[kHeaderSize];
    uint32_t size = m_pFile->GetSize();
    if (size == 0xFFFFFFFFu || !m_pFile->SeekBeginning()) {
        return 0;
    }
    if (size < kHeaderSize || m_pFile->Read(header, 1, kHeaderSize) != kHeaderSize) {
        ReportFault("byte " + std::to_string(size),
                    "the file ends inside its 20-byte header (it may be cut short), so none of its texts is shown");
        return 0;
    }
    if (std::memcmp(header, "TLK ", 4) != 0) {
        ReportFault("byte 0", "it does not begin with \"TLK \" (a talk table), so none of its texts is shown");
        return 0;
    }
    std::memcpy(m_sFileType, header, 4);
    std::memcpy(m_sFileVersion, header + 4, 4);
    m_nLanguageID = TlkFileReadU32(header + 8);
    m_nStringCount = TlkFileReadU32(header + 12);
    m_nStringEntriesOffset = TlkFileReadU32(header + 16);
    m_nFileSize = size;
    m_nEntrySize = std::memcmp(m_sFileVersion, TLK_FILE_VERSION, 4) == 0 ? 40 : 36;
    // Rounds down to whole entries: a 100-byte V3.0 file has room for (100 - 20) / 40 = 2.
    uint32_t fits = (size - kHeaderSize) / m_nEntrySize;
    if (m_nStringCount > fits) {
        ReportFault("byte 12", "the header counts " + std::to_string(m_nStringCount) +
                                   " texts but the file holds the entries of " + std::to_string(fits) +
                                   " (it may be cut short); the others show as their numbers");
        m_nStringCount = fits;
    } else if (m_nStringCount > 0 && m_nStringEntriesOffset > size) {
        // Only a warning: Open still succeeds, and CTlkTable checks each text position again when
        // it is fetched.
        ReportFault("byte 16", "the header puts the texts at byte " + std::to_string(m_nStringEntriesOffset) +
                                   ", past the end of the file at byte " + std::to_string(size) +
                                   " (it may be cut short or written in the wrong byte order)");
    }
    // Rounds up, so 65537 bytes need two blocks. The slots start out null and Block fills them on
    // demand.
    m_aBlocks.resize((static_cast<uint64_t>(size) + kBlockSize - 1) >> kBlockShift);
    return 1;
}

const unsigned char* CTlkFile::Block(uint64_t number) {
    if (number >= m_aBlocks.size() || m_pFile == nullptr) {
        return nullptr;
    }
    if (m_aBlocks[number] == nullptr) {
        uint64_t start = number << kBlockShift;
        // The last block is usually shorter: in a 70000-byte file block 1 holds 70000 - 65536 =
        // 4464 bytes.
        uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kBlockSize, m_nFileSize - start));
        std::unique_ptr<unsigned char[]> block(new unsigned char[length]);
        // The slot is filled only after a full read, so a failed block stays null and is tried
        // again on the next call.
        if (!m_pFile->Seek(static_cast<int>(start), SEEK_SET) ||
            m_pFile->Read(block.get(), 1, length) != length) {
            return nullptr;
        }
        m_aBlocks[number] = std::move(block);
    }
    return m_aBlocks[number].get();
}

const unsigned char* CTlkFile::Bytes(uint64_t offset, uint32_t length) {
    // A zero length within the file gives a non-null pointer, which keeps null as the sign of
    // failure.
    if (offset + length > m_nFileSize || length == 0) {
        return length == 0 && offset <= m_nFileSize ? reinterpret_cast<const unsigned char*>("") : nullptr;
    }
    uint64_t first = offset >> kBlockShift;
    // The - 1 names the block of the last byte wanted: offset 65530 with length 6 stays in block
    // 0, while length 10 reaches into block 1.
    uint64_t last = (offset + length - 1) >> kBlockShift;
    uint32_t within = static_cast<uint32_t>(offset & (kBlockSize - 1));
    if (first == last) {
        const unsigned char* block = Block(first);
        return block != nullptr ? block + within : nullptr;
    }
    m_aJoined.resize(length);
    uint32_t done = 0;
    for (uint64_t number = first; number <= last; ++number) {
        const unsigned char* block = Block(number);
        if (block == nullptr) {
            return nullptr;
        }
        uint32_t from = number == first ? within : 0;
        // For offset 65530 and length 10 this copies 6 bytes from the end of block 0, then 4 from
        // the start of block 1.
        uint32_t piece = std::min(kBlockSize - from, length - done);
        std::memcpy(m_aJoined.data() + done, block + from, piece);
        done += piece;
    }
    return m_aJoined.data();
}

void CTlkFile::ReportFault(const std::string& place, const std::string& reason) const {
    // Talk tables go by lower-case names, as the demo data writes them.
    const std::string file = CQelResMan::DataName(m_sName.LowerCase()) + ".tlk";
    CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), place.c_str(), reason.c_str());
}
