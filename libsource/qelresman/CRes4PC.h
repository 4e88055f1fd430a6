#pragma once
#include <cstdint>

#include "CRes.h"

// A 16-bit image (type 2059): width, height, alpha mean and texture format
// (four 4-byte fields), then width x height pixels of two bytes. Pixels said
// to reach past the resource are refused.
class CRes4PC : public CRes {
public:
    static constexpr uint32_t kHeaderSize = 16;

    CRes4PC();
    ~CRes4PC() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    // 1, or 0 before service.
    int Get4PCAttrib(unsigned* width, unsigned* height, float* alphaMean, int* format) const;
    const uint8_t* Get4PCDataPtr() const { return m_pData; }

    int m_bServiced;
    const uint8_t* m_pHeader;
    const uint8_t* m_pData;
};
