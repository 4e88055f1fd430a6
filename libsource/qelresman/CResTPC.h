#pragma once
#include <cstdint>

#include "CRes.h"

// A TPC texture (resource type 3007): a 128-byte header, the texture data of
// every mip level, then the texture-parameter text up to the end.
class CResTPC : public CRes {
public:
    static constexpr uint32_t kHeaderSize = 128;

    CResTPC();
    ~CResTPC() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    // 0 without a header. encoding becomes 1, 3 or 4 from bit 0, 1 or 2 of
    // the encoding byte and is left unchanged when none is set; dataSize is
    // the header's (0 when uncompressed), computedSize 0 when compressed.
    int GetTPCAttrib(int& width, int& height, int& encoding, uint32_t& dataSize, uint32_t& computedSize,
                     uint32_t& txiSize, float& attrib, int& mipCount) const;
    const uint8_t* GetTPCDataPtr() const { return m_pData; }
    const uint8_t* GetTPCTXIPtr() const { return m_pTXI; }
    uint32_t GetTPCTXISize() const { return m_nTXISize; }
    // The header's data size when compressed, else the computed size.
    uint32_t GetTPCSize() const { return m_bCompressed ? m_nDataSize : m_nComputedSize; }

    int m_bCompressed;
    int m_bServiced;
    uint32_t m_nDataSize;
    uint32_t m_nComputedSize;
    uint32_t m_nTXISize;
    const uint8_t* m_pHeader;
    const uint8_t* m_pData;
    const uint8_t* m_pTXI;
};
