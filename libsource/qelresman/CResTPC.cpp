/*
 * Checks a loaded TPC resource and hands out pointers into it instead of copying.
 * OnResourceServiced reads the header, has MipDataSize work out how many bytes the mip levels
 * take, and from that total finds where the pixels stop and the parameter text starts.
 * GetTPCAttrib and the getters then depend on the pointers and sizes stored there, which hold
 * until OnResourceFreed clears them.
 */
#include "CResTPC.h"

#include <cstring>

namespace {

uint16_t ResTPCGet16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ResTPCGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Bytes of every mip level: faces x the header's size for the top level of a
// block-compressed texture, plus the 4 x 4 blocks of each smaller level;
// width x height x bytes per pixel per level when uncompressed (a cube map's
// six faces are covered by its tall image).
uint64_t MipDataSize(uint32_t dataSize, uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                     uint32_t mipCount) {
    uint64_t total = 0;
    if (dataSize != 0) {
        // Integer division accepts a height from six up to just under seven widths: 256 x 1536 is
        // taken as six 256 x 256 faces.
        uint32_t faces = (width != 0 && height / width == 6) ? 6 : 1;
        uint32_t h = faces == 6 ? height / 6 : height;
        uint32_t w = width;
        uint64_t blockBytes = bytesPerPixel == 3 ? 8 : 16;
        total = static_cast<uint64_t>(faces) * dataSize;
        for (uint32_t level = 1; level < mipCount; ++level) {
            w >>= 1;
            h >>= 1;
            // Rounds each side up to whole blocks. For a one-face 256 x 256 texture at 3 bytes per
            // pixel with dataSize 32768 and two levels, level 1 adds 32 x 32 x 8 = 8192, for a
            // total of 40960.
            total += faces * static_cast<uint64_t>((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
        }
        return total;
    }
    uint32_t w = width;
    uint32_t h = height;
    for (uint32_t level = 0; level < mipCount; ++level) {
        total += static_cast<uint64_t>(w) * h * bytesPerPixel;
        w >>= 1;
        h >>= 1;
    }
    return total;
}

}  // namespace

CResTPC::CResTPC()
    : m_bCompressed(0),
      m_bServiced(0),
      m_nDataSize(0),
      m_nComputedSize(0),
      m_nTXISize(0),
      m_pHeader(nullptr),
      m_pData(nullptr),
      m_pTXI(nullptr) {
    m_bAllocTrailingData = 1;
}

CResTPC::~CResTPC() = default;

// The pointers lead into the resource's own data, so they are dropped, not deleted. Clearing them
// with m_bServiced lets OnResourceServiced accept the next load.
int CResTPC::OnResourceFreed() {
    m_bCompressed = 0;
    m_bServiced = 0;
    m_nDataSize = 0;
    m_nComputedSize = 0;
    m_nTXISize = 0;
    m_pHeader = nullptr;
    m_pData = nullptr;
    m_pTXI = nullptr;
    return 1;
}

int CResTPC::GetTPCAttrib(int& width, int& height, int& encoding, uint32_t& dataSize, uint32_t& computedSize,
                          uint32_t& txiSize, float& attrib, int& mipCount) const {
    if (m_pHeader == nullptr) {
        return 0;
    }
    width = ResTPCGet16(m_pHeader + 8);
    height = ResTPCGet16(m_pHeader + 10);
    uint32_t bits = ResTPCGet32(m_pHeader + 4);
    std::memcpy(&attrib, &bits, sizeof(attrib));
    mipCount = m_pHeader[13];
    dataSize = m_nDataSize;
    computedSize = m_bCompressed ? 0 : m_nComputedSize;
    txiSize = m_nTXISize;
    uint8_t code = m_pHeader[12];
    // The lowest set bit wins, so a code of 6 gives 3.
    if (code & 1) {
        encoding = 1;
    } else if (code & 2) {
        encoding = 3;
    } else if (code & 4) {
        encoding = 4;
    }
    return 1;
}

int CResTPC::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    if (m_bServiced) {
        return 1;
    }
    if (m_pHeader != nullptr || m_pData != nullptr) {
        return 0;
    }
    // Must come before total is compared: m_nSize - kHeaderSize is unsigned and would wrap for a
    // shorter resource.
    if (m_nSize < kHeaderSize) {
        return 0;
    }
    const uint8_t* base = static_cast<const uint8_t*>(m_pResource);
    uint32_t dataSize = ResTPCGet32(base);
    uint8_t code = base[12];
    uint32_t bytesPerPixel = (code & 1) ? 1 : (code & 2) ? 3 : 4;
    uint64_t total =
        MipDataSize(dataSize, ResTPCGet16(base + 8), ResTPCGet16(base + 10), bytesPerPixel, base[13]);
    // Mip levels said to reach past the end of the resource: refused.
    if (total > m_nSize - kHeaderSize) {
        return 0;
    }
    m_pHeader = base;
    m_pData = base + kHeaderSize;
    m_bCompressed = dataSize != 0;
    m_nDataSize = dataSize;
    // The check above keeps total within m_nSize, so the cast loses nothing.
    m_nComputedSize = static_cast<uint32_t>(total);
    m_pTXI = m_pData + total;
    m_nTXISize = m_nSize - kHeaderSize - static_cast<uint32_t>(total);
    m_bServiced = 1;
    return 1;
}
