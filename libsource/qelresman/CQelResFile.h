#pragma once
#include <cstdint>

#include "CQelPackedDiskFile.h"

// A data archive of a key file ("QIFF" "V1  "): a 20-byte header and a table
// of 16-byte entries (id, offset, size, type) of the variable-size
// resources; entry n serves the ids whose bits 13-0 are n. The header is
// refused when the table or any entry's data lies outside the file.
class CQelResFile : public CQelPackedDiskFile {
public:
    static const unsigned short kResType = 9998;  // extension "qif"
    static const unsigned kHeaderSize = 20;
    static const unsigned kEntrySize = 16;

    struct Entry {
        uint32_t m_nID;  // as stored; not checked
        uint32_t m_nOffset;
        uint32_t m_nSize;
        uint32_t m_nType;  // as stored; not used
    };

    CQelResFile();
    // Closes both files and frees the header.
    ~CQelResFile() override;

    uint32_t GetResourceSize(uint32_t id) override;
    void Initialize() override;
    // Takes a reference that keeps the file open while the header is loaded.
    int LoadHeader(unsigned char unused) override;
    void UnloadHeader() override;

    // 1 = always under the key file's alias; else "CD0:" may stand in.
    uint16_t m_nLocation;
    uint32_t m_nVariableCount;
    uint32_t m_nFixedCount;
    uint32_t m_nVariableTableOffset;
    Entry* m_pVariableTable;  // m_nVariableCount entries while the header is loaded

protected:
    // The archive (type 9998, so ".qif") read-only.
    CQelFile* OpenHandle() const override;
    bool LocateEntry(uint32_t id, uint32_t& offset, uint32_t& size) const override;

private:
    // The entry of id when the header is loaded and it is in range, else null.
    const Entry* FindEntry(uint32_t id) const;
    int ReadTable();
    void FreeHeader();
};
