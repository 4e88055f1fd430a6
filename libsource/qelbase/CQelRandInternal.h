#pragma once
#include <cstdint>

#include "CQelString.h"

class CQelRandInternal {
public:
    static const int kComponents = 4;
    static const int kPoolSize = 128;

    // Sets the initial states and fills the pool from the counter and the
    // system information, then seeds from a key folded out of the pool.
    CQelRandInternal();

    uint32_t Rand();
    // Each state takes its argument only when the argument exceeds
    // 1 << shift[i]; then one number is drawn and dropped.
    void ReSeed(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Writes n bytes (at most the pool size) into the pool at the pool
    // position, wrapping.
    void Add(const unsigned char* bytes, int n);
    // n bytes (1 to the pool size) folded out of the pool, zero bytes
    // replaced, and added back to the pool.
    CQelString GetString(unsigned short n);

    uint32_t m_z[kComponents];
    uint32_t m_mask[kComponents];
    int32_t m_shift[kComponents];
    int32_t m_k[kComponents];
    int32_t m_q[kComponents];
    int32_t m_s[kComponents];
    int32_t m_bSeeded;
    unsigned char m_pool[kPoolSize];
    uint16_t m_nPoolPos;

private:
    void DeriveMasks();
};
