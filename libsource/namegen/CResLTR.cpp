/*
 * Checks a letter table resource and unpacks its floats into nine arrays, one per run length and
 * part. OnResourceServiced does the work once and sets m_bServiced last, so the flag means that
 * all arrays are filled. OnResourceFreed undoes it and can be repeated, since it nulls every
 * pointer it deletes.
 */
#include "CResLTR.h"

#include <cstring>

namespace {

float ReadFloat(const unsigned char* p) {
    // Assembled byte by byte because the floats start after a 9-byte header and need not be
    // aligned, and so that the result does not depend on the host's byte order.
    uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Copies `runs` groups of three runs (start, middle, end) of n values from
// p into the three tables; returns the position after them.
const unsigned char* Unpack(const unsigned char* p, uint32_t runs, uint32_t n, float* tables[3]) {
    for (uint32_t r = 0; r < runs; ++r) {
        for (int part = 0; part < 3; ++part) {
            for (uint32_t i = 0; i < n; ++i, p += 4) {
                // r numbers the preceding letters: for the pair (a, b) it is a * n + b, the layout
                // TripleRun relies on.
                tables[part][r * n + i] = ReadFloat(p);
            }
        }
    }
    return p;
}

}  // namespace

CResLTR::CResLTR()
    : m_bServiced(0),
      m_nNumLetters(0),
      m_nDataSize(0),
      m_pLetterData(nullptr),
      m_pSingle{},
      m_pDouble{},
      m_pTriple{} {}

CResLTR::~CResLTR() {
    OnResourceFreed();
}

int CResLTR::OnResourceFreed() {
    for (int part = 0; part < 3; ++part) {
        delete[] m_pSingle[part];
        delete[] m_pDouble[part];
        delete[] m_pTriple[part];
        m_pSingle[part] = nullptr;
        m_pDouble[part] = nullptr;
        m_pTriple[part] = nullptr;
    }
    m_bServiced = 0;
    m_nNumLetters = 0;
    m_nDataSize = 0;
    m_pLetterData = nullptr;
    return 1;
}

int CResLTR::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    // Unpacking again would overwrite the array pointers and leak the arrays.
    if (m_bServiced) {
        return 1;
    }
    const unsigned char* data = static_cast<const unsigned char*>(m_pResource);
    if (m_nSize < kHeaderSize || std::memcmp(data, "LTR ", 4) != 0 || std::memcmp(data + 4, "V1.0", 4) != 0) {
        OnResourceFreed();
        return 0;
    }
    const uint32_t n = data[8];
    // Three parts of 4-byte floats make 12 bytes for each of the n + n² + n³ values; n = 28 needs
    // 273168 bytes. The header test above keeps the subtraction below from wrapping.
    const uint64_t needed = 12ull * n * (1 + n + n * n);
    if (m_nSize - kHeaderSize < needed) {
        return 0;
    }
    m_nNumLetters = static_cast<uint8_t>(n);
    m_nDataSize = m_nSize - kHeaderSize;
    // Points into the resource's own memory, so it is only nulled on release, never deleted.
    m_pLetterData = data + kHeaderSize;
    for (int part = 0; part < 3; ++part) {
        m_pSingle[part] = new float[n]();
        m_pDouble[part] = new float[n * n]();
        m_pTriple[part] = new float[n * n * n]();
    }
    const unsigned char* p = Unpack(m_pLetterData, 1, n, m_pSingle);
    p = Unpack(p, n, n, m_pDouble);
    Unpack(p, n * n, n, m_pTriple);
    m_bServiced = 1;
    return 1;
}
