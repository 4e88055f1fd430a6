#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CQelString.h"

class CQelFile;

// One open talk-table file: the stream, a copy of its 20-byte header and the
// file size, against which every entry and text position is checked. The
// file is read in blocks of 64 KiB as entries ask for them and each block is
// kept, so that a part of the file once read is served again from memory.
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
    // The length bytes at offset, valid until the next call; null when they
    // do not all lie within the file or a read fails.
    const unsigned char* Bytes(uint64_t offset, uint32_t length);
    // Names the file in the warnings log as a game data file the game
    // cannot use as it is: the place in it and what is wrong there.
    void ReportFault(const std::string& place, const std::string& reason) const;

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
    // The name it was opened by ("HD0:dialog").
    CQelString m_sName;

private:
    static constexpr uint32_t kBlockShift = 16;
    static constexpr uint32_t kBlockSize = 1u << kBlockShift;
    // The block of that number, read when not yet held; null when it fails.
    const unsigned char* Block(uint64_t number);

    std::vector<std::unique_ptr<unsigned char[]>> m_aBlocks;
    // A range across two or more blocks is put together here.
    std::vector<unsigned char> m_aJoined;
};
