#pragma once
#include <cstdint>

#include "CQelString.h"

class CQelFile;

// One open talk-table file: the stream, a copy of its 20-byte header and the
// file size, against which every entry and text position is checked.
class CTlkFile {
public:
    static const char TLK_FILE_VERSION[5];
    static constexpr uint32_t kHeaderSize = 20;

    CTlkFile();
    ~CTlkFile();
    CTlkFile(const CTlkFile&) = delete;
    CTlkFile& operator=(const CTlkFile&) = delete;

    // 1 when the file opened and its header begins "TLK "; 0 when the header
    // is bad; -1 when the file does not open.
    int Open(const CQelString& name);

    CQelFile* m_pFile;
    char m_sFileType[4];
    char m_sFileVersion[4];
    uint32_t m_nLanguageID;
    // Bounded at open so that every counted entry lies inside the file.
    uint32_t m_nStringCount;
    uint32_t m_nStringEntriesOffset;
    uint32_t m_nFileSize;
    // 40 for "V3.0", else 36 (no sound length).
    uint32_t m_nEntrySize;
};
