/*
 * Reads and builds sound-set data as raw bytes. GetEntry checks the number, the header and the
 * whole table before reading, and leaves strref untouched when it answers 0. Write produces the
 * layout GetEntry reads.
 */
#include "CResSSF.h"

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(std::vector<uint8_t>& out, uint32_t value) {
    // Low byte first, matching ReadU32.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

}  // namespace

int CResSSF::OnResourceServiced() {
    if (GetData() == nullptr) {
        return 0;
    }
    m_bLoaded = 1;
    return 1;
}

int CResSSF::OnResourceFreed() {
    m_bLoaded = 0;
    return 1;
}

int CResSSF::GetEntry(const void* data, uint64_t size, int entry, uint32_t& strref) {
    if (entry < 1 || entry > kNumEntries || data == nullptr || size < kTableOffsetAt + 4) {
        return 0;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint64_t table = ReadU32(bytes + kTableOffsetAt);
    // The whole table must lie inside the data; 64-bit sums cannot wrap.
    if (table + 4ull * kNumEntries > size) {
        return 0;
    }
    // Entry numbers start at 1: with the table at 12, entry 3 is read at 12 + 4 * 2 = 20.
    const uint32_t value = ReadU32(bytes + table + 4ull * static_cast<uint64_t>(entry - 1));
    if (value == kNoEntry) {
        return 0;
    }
    strref = value;
    return 1;
}

std::vector<uint8_t> CResSSF::Write(const uint32_t (&entries)[kNumEntries]) {
    std::vector<uint8_t> out = {'S', 'S', 'F', ' ', 'V', '1', '.', '0'};
    // The table follows the offset itself, so the stored value is 8 + 4 = 12.
    WriteU32(out, kTableOffsetAt + 4);
    for (uint32_t value : entries) {
        WriteU32(out, value);
    }
    return out;
}
