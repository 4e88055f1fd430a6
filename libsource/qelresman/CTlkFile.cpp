#include "CTlkFile.h"

#include <cstring>

#include "CQelFile.h"

const char CTlkFile::TLK_FILE_VERSION[5] = "V3.0";

namespace {

const unsigned short kTalkTableResType = 2018;

uint32_t ReadU32(const unsigned char* p) {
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
    delete m_pFile;
    m_pFile = new CQelFile(name, kTalkTableResType, CQelString("rb"));
    if (!m_pFile->FileOpened()) {
        delete m_pFile;
        m_pFile = nullptr;
        return -1;
    }
    unsigned char header[kHeaderSize];
    uint32_t size = m_pFile->GetSize();
    if (size == 0xFFFFFFFFu || size < kHeaderSize || !m_pFile->SeekBeginning() ||
        m_pFile->Read(header, 1, kHeaderSize) != kHeaderSize || std::memcmp(header, "TLK ", 4) != 0) {
        return 0;
    }
    std::memcpy(m_sFileType, header, 4);
    std::memcpy(m_sFileVersion, header + 4, 4);
    m_nLanguageID = ReadU32(header + 8);
    m_nStringCount = ReadU32(header + 12);
    m_nStringEntriesOffset = ReadU32(header + 16);
    m_nFileSize = size;
    m_nEntrySize = std::memcmp(m_sFileVersion, TLK_FILE_VERSION, 4) == 0 ? 40 : 36;
    uint32_t fits = (size - kHeaderSize) / m_nEntrySize;
    if (m_nStringCount > fits) {
        m_nStringCount = fits;
    }
    return 1;
}
