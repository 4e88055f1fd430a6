#pragma once
#include <cstdint>
#include <vector>

#include "CQelLocString.h"
#include "CQelPackedDiskFile.h"

class CQelFile;
class CQelKeyTable;

// The reader of an encapsulated resource file (a module, saved state, save
// game, hak pack or generic archive) serving as a source of kind 3. Keeps the
// 160-byte header, the resource list and the localized strings in memory;
// resource bytes are read on demand at their offsets. An entry whose data
// lies outside the file serves nothing (size 0). Game thread only, or the
// loader thread under the manager's lock.
class CQelEncapsulatedFile : public CQelPackedDiskFile {
public:
    static const unsigned kHeaderSize = 160;
    static const unsigned kKeyEntrySize = 24;
    static const unsigned kResEntrySize = 8;
    static const unsigned char kCodeCount = 5;
    static const unsigned char kNoCode = 0xFF;

    // One kind per type code: 0 "mod", 1 "sav", 2 "erf", 3 "hak", 4 "vqm".
    struct Kind {
        unsigned short m_nResType;  // supplies the extension
        char m_szFileType[5];       // required at offset 0
    };
    static const Kind s_aKinds[kCodeCount];

    struct ResEntry {
        uint32_t m_nOffset;
        uint32_t m_nSize;
    };

    CQelEncapsulatedFile();
    // Closes both files and frees the header.
    ~CQelEncapsulatedFile() override;

    uint32_t GetResourceSize(uint32_t id) override;
    void Initialize() override;
    // Reads header, localized strings and resource list from a file of its
    // own, opened and closed here. 0 (and nothing kept) on a wrong file type
    // or version, or a block that runs past the end of the file.
    int LoadHeader(unsigned char code) override;
    void UnloadHeader() override;

    // Builds table (kind 3) from the first of name + ".vqm", ".mod", ".sav",
    // ".erf", ".hak" that opens. 1 on success; 0 for a wrong file type or
    // version, no entries, or a key list outside the file.
    static int AddEncapsulatedContents(CQelKeyTable* table);

    unsigned char m_nTypeCode;
    unsigned char* m_pHeader;  // kHeaderSize bytes while loaded
    ResEntry* m_pResList;      // m_nEntryCount entries while loaded
    uint32_t m_nEntryCount;
    CQelLocString m_cLocStrings;

protected:
    // Names the archive in the warnings log when keys name resources whose
    // data the file does not hold (an archive cut short): how many, the
    // first by name, and where the file ends.
    void ReportMissingData(const std::vector<unsigned char>& keys, unsigned char code) const;
    // Name plus the extension of the type code; null while the code is unknown.
    CQelFile* OpenHandle() const override;
    bool LocateEntry(uint32_t id, uint32_t& offset, uint32_t& size) const override;

private:
    const ResEntry* FindEntry(uint32_t id) const;
    int ReadHeaderFrom(CQelFile& file);
    int ReadStrings(CQelFile& file, uint32_t count, uint32_t size, uint32_t offset);
    int ReadResList(CQelFile& file, uint32_t count, uint32_t offset);
    void FreeHeader();
};
