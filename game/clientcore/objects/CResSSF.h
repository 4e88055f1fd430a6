#pragma once
// A creature sound-set resource (type 2060): 28 numbered entries, each the
// talk-table reference of a spoken line. Layout, little-endian: 8 header
// bytes (not read), the 32-bit offset T of the entry table at byte 8, then
// entry n (1 to 28) at T + 4 * (n - 1); 0xFFFFFFFF marks an empty entry.
// A resource too short to hold the whole table has no entries.
#include <cstdint>
#include <vector>

#include "CRes.h"

class CResSSF : public CRes {
public:
    static constexpr unsigned short kResType = 2060;
    static constexpr int kNumEntries = 28;
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;
    static constexpr uint32_t kTableOffsetAt = 8;

    CResSSF() = default;

    // 0 when the resource came without data; otherwise marks it loaded.
    int OnResourceServiced() override;
    int OnResourceFreed() override;

    // 1 with the talk-table reference of entry 1 to 28 of the data; 0 for
    // any other entry, an empty entry, or data too short for the table
    // (every read is checked against size first).
    static int GetEntry(const void* data, uint64_t size, int entry, uint32_t& strref);
    // The bytes of a sound set holding the entries (entry n at index n - 1;
    // kNoEntry for none), with the table right after the offset.
    static std::vector<uint8_t> Write(const uint32_t (&entries)[kNumEntries]);

    int32_t m_bLoaded = 0;
};
