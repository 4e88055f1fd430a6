#pragma once
#include <cstdint>

// A string hash over the reflected CRC-32 table, started at 0 and with no
// final inversion (so it is not the usual CRC-32 value).
class CResGFFFieldIDHash {
public:
    // Fills the table; called once by the resource manager's constructor.
    static void Initialize();
    // Hashes characters up to a zero character or maxLength of them.
    static uint32_t Hash(const char* text, uint32_t maxLength);

    static uint32_t m_nCRC32[256];
};
