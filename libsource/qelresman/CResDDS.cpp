/*
 * Accepts a block-compressed texture only when its whole chain of mip levels fits in the resource,
 * then exposes header and data in place. OnResourceServiced passes the header fields to
 * ChainBytes, which adds up the levels with Level and returns 0 to refuse them.
 */
#include "CResDDS.h"

#include "CResBytes.h"

namespace {

// Each side is rounded up to whole 4-pixel blocks, and a side of 0 counts as one block: 5 x 3 with
// 8-byte blocks is 2 x 1 blocks, 16 bytes.
uint64_t Level(uint32_t w, uint32_t h, uint32_t block) {
    return static_cast<uint64_t>((w != 0 ? w + 3ull : 4ull) / 4) * block * ((h != 0 ? h + 3ull : 4ull) / 4);
}

}  // namespace

CResDDS::CResDDS() : m_bServiced(0), m_pHeader(nullptr), m_pData(nullptr) {
    m_bAllocHeaderData = 1;
}

CResDDS::~CResDDS() = default;

int CResDDS::OnResourceFreed() {
    m_bServiced = 0;
    m_pHeader = nullptr;
    m_pData = nullptr;
    return 1;
}

uint64_t CResDDS::ChainBytes(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t firstLevelSize) {
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        return 0;
    const uint32_t block = bytesPerPixel == 4 ? 16 : 8;
    if (firstLevelSize > Level(width, height, block))
        return 0;
    uint64_t total = firstLevelSize;
    uint32_t w = width, h = height;
    if (((w | h) >> 1) != 0) {
        // Halves both sides until neither is above 1. For 8 x 8 with 8-byte blocks and a first
        // level of 32, three levels of 8 follow, 56 in all.
        while (w >= 2 || h >= 2) {
            w >>= 1;
            h >>= 1;
            total += Level(w, h, block);
        }
    }
    return total;
}

int CResDDS::OnResourceServiced() {
    if (m_pResource == nullptr)
        return 0;
    if (m_bServiced)
        return 1;
    if (m_pHeader != nullptr || m_nSize < kHeaderSize)
        return 0;
    const uint8_t* base = static_cast<const uint8_t*>(m_pResource);
    const uint64_t chain =
        ChainBytes(qelres::Get32(base), qelres::Get32(base + 4), base[8], qelres::Get32(base + 12));
    if (chain == 0 || chain > m_nSize - kHeaderSize)
        return 0;
    m_pHeader = base;
    m_pData = base + kHeaderSize;
    m_bServiced = 1;
    return 1;
}

int CResDDS::GetDDSAttrib(unsigned* width, unsigned* height, unsigned char* bytesPerPixel, unsigned* firstLevelSize,
                          float* alphaMean) const {
    if (m_pHeader == nullptr)
        return 0;
    *width = qelres::Get32(m_pHeader);
    *height = qelres::Get32(m_pHeader + 4);
    *bytesPerPixel = m_pHeader[8];
    *firstLevelSize = qelres::Get32(m_pHeader + 12);
    *alphaMean = qelres::GetFloat(m_pHeader + 16);
    return 1;
}
