#pragma once
#include <cstdint>

#include "CRes.h"

// The renderer's compressed container (type 2033): width, height, bytes per
// pixel (3 DXT1, 4 DXT5), first-level size and alpha mean, then the S3TC
// chain down to 1 x 1. A first level larger than its blocks, or a chain
// that reaches past the resource, is refused.
class CResDDS : public CRes {
public:
    static constexpr uint32_t kHeaderSize = 20;

    CResDDS();
    ~CResDDS() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    // 1, or 0 before service; bytes per pixel is the field's low byte.
    int GetDDSAttrib(unsigned* width, unsigned* height, unsigned char* bytesPerPixel, unsigned* firstLevelSize,
                     float* alphaMean) const;
    const uint8_t* GetDDSDataPtr() const { return m_pData; }
    // Bytes the chain takes after the header: the stored first level, then
    // every further level; 0 for a header that cannot describe one.
    static uint64_t ChainBytes(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t firstLevelSize);

    int m_bServiced;
    const uint8_t* m_pHeader;
    const uint8_t* m_pData;
};
