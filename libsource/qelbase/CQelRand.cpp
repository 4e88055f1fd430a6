/*
 * Produces 32-bit random numbers by stepping four shift-register states and XORing them.
 * Construction loads the fixed states and parameters, fills a 128-byte pool from system sources,
 * folds a 16-byte key out of it and reseeds the states from that key. The pool and the states feed
 * each other: folding may draw numbers to replace zero bytes, so the masks must be ready before
 * the first key is made. The public class owns this state and forwards to it.
 */
#include "CQelRand.h"

#include <cstring>
#include <random>

#include "CQelRandInternal.h"
#include "PVXPerformanceCounter.h"
#include "WinBase_Mac.h"

namespace {

const uint32_t kInitialStates[CQelRandInternal::kComponents] = {0x1745D12D, 0x249248ED, 0x333332F9,
                                                                0x383EF9FA};
// Entry i of the three tables belongs to component i. The derived right shifts, k minus s, are 11,
// 17, 21 and 10.
const int32_t kK[CQelRandInternal::kComponents] = {31, 29, 28, 25};
const int32_t kQ[CQelRandInternal::kComponents] = {6, 2, 13, 3};
const int32_t kS[CQelRandInternal::kComponents] = {20, 12, 7, 15};

uint32_t ReadLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

CQelRandInternal::CQelRandInternal() : m_bSeeded(0), m_nPoolPos(0) {
    for (int i = 0; i < kComponents; ++i) {
        m_z[i] = kInitialStates[i];
        m_k[i] = kK[i];
        m_q[i] = kQ[i];
        m_s[i] = kS[i];
    }
    DeriveMasks();

    // The pool starts from the system's random source; the counter and the
    // system record are mixed in on top.
    std::random_device device;
    for (int i = 0; i < kPoolSize; i += 4) {
        uint32_t word = device();
        std::memcpy(m_pool + i, &word, 4);
    }
    // The pool position is still 0, so the counter overwrites bytes 0 to 7 and the system record
    // bytes 8 to 55.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    unsigned char counterBytes[8];
    for (int i = 0; i < 8; ++i) {
        counterBytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(counter.QuadPart) >> (8 * i));
    }
    Add(counterBytes, 8);
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    static_assert(sizeof(info) == 48, "the system record is 48 bytes");
    unsigned char infoBytes[sizeof(info)];
    std::memcpy(infoBytes, &info, sizeof(info));
    Add(infoBytes, sizeof(infoBytes));

    // GetString leaves no zero byte in the key, so the string keeps all 16 bytes for the four seed
    // words.
    CQelString key = GetString(16);
    const unsigned char* k = reinterpret_cast<const unsigned char*>(key.CStr());
    ReSeed(ReadLittleEndian32(k), ReadLittleEndian32(k + 4), ReadLittleEndian32(k + 8),
           ReadLittleEndian32(k + 12));
}

void CQelRandInternal::DeriveMasks() {
    for (int i = 0; i < kComponents; ++i) {
        // Keeps the top k bits of a state: k = 25 gives 0xFFFFFF80.
        m_mask[i] = 0xFFFFFFFFu << (32 - m_k[i]);
        m_shift[i] = m_k[i] - m_s[i];
    }
}

uint32_t CQelRandInternal::Rand() {
    uint32_t result = 0;
    for (int i = 0; i < kComponents; ++i) {
        uint32_t z = m_z[i];
        z = (((z << m_q[i]) ^ z) >> m_shift[i]) ^ ((z & m_mask[i]) << m_s[i]);
        m_z[i] = z;
        result ^= z;
    }
    return result;
}

void CQelRandInternal::ReSeed(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m_bSeeded = 1;
    DeriveMasks();
    const uint32_t seeds[kComponents] = {a, b, c, d};
    for (int i = 0; i < kComponents; ++i) {
        // A state with no bits under its mask would become zero and stay there. The thresholds of
        // 2048, 131072, 2097152 and 1024 exclude such seeds; a rejected seed leaves the previous
        // state in place.
        if (seeds[i] > (1u << m_shift[i])) {
            m_z[i] = seeds[i];
        }
    }
    Rand();
}

void CQelRandInternal::Add(const unsigned char* bytes, int n) {
    if (bytes == nullptr || n <= 0) {
        return;
    }
    if (n > kPoolSize) {
        n = kPoolSize;
    }
    for (int i = 0; i < n; ++i) {
        // Replaces the old byte rather than XORing into it. From position 120, 16 bytes fill 120
        // to 127 and then 0 to 7.
        m_pool[m_nPoolPos] = bytes[i];
        m_nPoolPos = static_cast<uint16_t>((m_nPoolPos + 1) % kPoolSize);
    }
}

CQelString CQelRandInternal::GetString(unsigned short n) {
    if (n == 0 || n > kPoolSize) {
        return CQelString();
    }
    unsigned char folded[kPoolSize] = {};
    // For n = 50 two full blocks are XORed together and the remaining 28 bytes go into the first
    // 28 positions, so every pool byte takes part.
    const int blocks = kPoolSize / n;
    for (int b = 0; b < blocks; ++b) {
        for (int j = 0; j < n; ++j) {
            folded[j] ^= m_pool[b * n + j];
        }
    }
    for (int j = 0; j < kPoolSize % n; ++j) {
        folded[j] ^= m_pool[blocks * n + j];
    }
    for (int j = 0; j < n; ++j) {
        if (folded[j] == 0) {
            // Gives 1 to 250, because a zero byte would end the resulting string early.
            folded[j] = static_cast<unsigned char>(Rand() % 250 + 1);
        }
    }
    // Writing the key back changes the pool for the next fold.
    Add(folded, n);
    return CQelString(reinterpret_cast<const char*>(folded), n);
}

CQelRand::CQelRand() : m_pInternal(new CQelRandInternal) {}

CQelRand::~CQelRand() {
    delete m_pInternal;
}

uint32_t CQelRand::Rand() {
    return m_pInternal->Rand();
}
