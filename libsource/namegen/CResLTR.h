#pragma once
#include <cstdint>

#include "CRes.h"

// The resource object of a letter table (type 2036): "LTR " "V1.0", the
// letter count N and, as little-endian floats, the cumulative start, middle
// and end runs of N values for single letters, for each first letter, and
// for each pair of letters. Unpacked into owned arrays when serviced.
class CResLTR : public CRes {
public:
    static constexpr uint32_t kHeaderSize = 9;

    CResLTR();
    ~CResLTR() override;

    int OnResourceServiced() override;
    int OnResourceFreed() override;

    // Runs of N values: a pair run for first letter a starts at a × N, a
    // triple run for (a, b) at (a × N + b) × N.
    const float* SingleRun(int part) const { return m_pSingle[part]; }
    const float* DoubleRun(int part, int a) const { return m_pDouble[part] + a * m_nNumLetters; }
    const float* TripleRun(int part, int a, int b) const {
        return m_pTriple[part] + (a * m_nNumLetters + b) * m_nNumLetters;
    }

    enum { kStart = 0, kMiddle = 1, kEnd = 2 };

    int m_bServiced;
    uint8_t m_nNumLetters;
    uint32_t m_nDataSize;
    const unsigned char* m_pLetterData;
    float* m_pSingle[3];
    float* m_pDouble[3];
    float* m_pTriple[3];
};
