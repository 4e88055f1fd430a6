#include "CResTGA.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

const uint32_t kResTGAHeaderSize = 18;
// Spare bytes after a decoded pixel buffer, as after every data buffer.
const uint32_t kResTGATrailingRoom = 14;
// A run-length packet of at least two bytes yields at most 128 pixels, so a
// full image never holds more than 128 decoded bytes per encoded byte.
const uint64_t kResTGAMaxExpansion = 128;
// The pixel size is a 32-bit count that includes the spare bytes' room.
const uint64_t kMaxDecoded = 0xFFFFFFFFu - kResTGATrailingRoom;

uint16_t ResTGAGet16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

CResTGA::CResTGA()
    : m_bColourMapped(0),
      m_bRunLength(0),
      m_bOwnsPixels(0),
      m_bServiced(0),
      m_nPixelSize(0),
      m_nEncodedSize(0),
      m_pHeader(nullptr),
      m_pData(nullptr),
      m_pPixels(nullptr) {
    m_bAllocTrailingData = 1;
}

CResTGA::~CResTGA() {
    OnResourceFreed();
}

int CResTGA::OnResourceFreed() {
    if (m_bOwnsPixels) {
        delete[] m_pPixels;
    }
    m_bColourMapped = 0;
    m_bRunLength = 0;
    m_bOwnsPixels = 0;
    m_bServiced = 0;
    m_nPixelSize = 0;
    m_nEncodedSize = 0;
    m_pHeader = nullptr;
    m_pData = nullptr;
    m_pPixels = nullptr;
    return 1;
}

int CResTGA::GetTGAAttrib(int& width, int& height, int& depth) const {
    if (m_pHeader == nullptr) {
        return 0;
    }
    width = ResTGAGet16(m_pHeader + 12);
    height = ResTGAGet16(m_pHeader + 14);
    depth = m_pHeader[16];
    return 1;
}

int CResTGA::Refuse() {
    OnResourceFreed();
    return 0;
}

int CResTGA::RefuseSize(uint64_t needed, uint32_t held) {
    const uint8_t* base = static_cast<const uint8_t*>(m_pResource);
    ReportDataFault(__LINE__, __FILE__, "byte 12",
                    "its header says " + std::to_string(ResTGAGet16(base + 12)) + " by " +
                        std::to_string(ResTGAGet16(base + 14)) + " pixels of " + std::to_string(base[16]) +
                        " bits, " + std::to_string(needed) + " bytes, but the file holds " + std::to_string(held) +
                        " bytes of pixels (the size is wrong, or the file is cut short), so the texture is not drawn");
    return Refuse();
}

// Takes the stored pixels of an uncompressed image. Data inside a resource
// image is shared with it and outlives this resource's loads, so such pixels
// are copied before they are changed in place.
int CResTGA::TakeRawPixels(uint8_t* pixels, uint32_t size, uint64_t needed) {
    // The channel exchange covers width x height pixels: shorter data is refused.
    if (needed > size) {
        return 0;
    }
    m_nPixelSize = size;
    if (m_bOwnsData) {
        m_pPixels = pixels;
        return 1;
    }
    m_pPixels = new (std::nothrow) uint8_t[static_cast<size_t>(size) + kResTGATrailingRoom];
    if (m_pPixels == nullptr) {
        return 0;
    }
    m_bOwnsPixels = 1;
    std::memcpy(m_pPixels, pixels, size);
    std::memset(m_pPixels + size, 0, kResTGATrailingRoom);
    return 1;
}

// Decodes needed bytes of unit-byte pixels from packets into a buffer of this
// object; a packet is cut at that size. 0 when the input runs out first.
int CResTGA::TakeRunLengthPixels(const uint8_t* in, uint32_t inSize, uint64_t needed, uint32_t unit) {
    if (needed > kResTGAMaxExpansion * inSize || needed > kMaxDecoded) {
        return 0;
    }
    m_nPixelSize = static_cast<uint32_t>(needed);
    m_pPixels = new (std::nothrow) uint8_t[static_cast<size_t>(needed) + kResTGATrailingRoom];
    if (m_pPixels == nullptr) {
        return 0;
    }
    m_bOwnsPixels = 1;
    std::memset(m_pPixels + needed, 0, kResTGATrailingRoom);
    uint64_t pos = 0;
    uint32_t done = 0;
    while (done < m_nPixelSize) {
        if (pos >= inSize) {
            return 0;
        }
        uint8_t head = in[pos++];
        uint32_t count = (head & 0x7Fu) + 1;
        uint32_t left = m_nPixelSize - done;
        uint32_t bytes = count * unit < left ? count * unit : left;
        if (head & 0x80u) {
            if (inSize - pos < unit) {
                return 0;
            }
            for (uint32_t at = 0; at < bytes; at += unit) {
                uint32_t n = bytes - at < unit ? bytes - at : unit;
                std::memcpy(m_pPixels + done + at, in + pos, n);
            }
            pos += unit;
        } else {
            if (inSize - pos < bytes) {
                return 0;
            }
            std::memcpy(m_pPixels + done, in + pos, bytes);
            pos += static_cast<uint64_t>(count) * unit;
        }
        done += bytes;
    }
    return 1;
}

int CResTGA::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    if (m_bServiced) {
        return 1;
    }
    if (m_pHeader != nullptr || m_pData != nullptr || m_pPixels != nullptr) {
        return 0;
    }
    uint8_t* base = static_cast<uint8_t*>(m_pResource);
    if (m_nSize < kResTGAHeaderSize) {
        ReportDataFault(__LINE__, __FILE__, "byte " + std::to_string(m_nSize),
                        "the file ends inside its 18-byte header (it may be cut short), so the texture is not drawn");
        return 0;
    }
    uint32_t idLength = base[0];
    uint32_t type = base[2];
    uint64_t mapBytes = static_cast<uint64_t>(ResTGAGet16(base + 5)) * (base[7] / 8);
    uint64_t pixelCount = static_cast<uint64_t>(ResTGAGet16(base + 12)) * ResTGAGet16(base + 14);
    uint32_t pixelBytes = base[16] / 8;
    uint64_t start = kResTGAHeaderSize + idLength + mapBytes;
    if (start > m_nSize) {
        ReportDataFault(__LINE__, __FILE__, "byte 0",
                        "its image name and colour map run past the end of the file at byte " +
                            std::to_string(m_nSize) + ", so the texture is not drawn");
        return 0;
    }
    uint32_t rest = m_nSize - static_cast<uint32_t>(start);
    m_pHeader = base;
    m_pData = base + kResTGAHeaderSize + idLength;
    uint64_t needed = pixelCount * pixelBytes;
    switch (type) {
        case 1:
        case 2:
        case 3:
            m_bColourMapped = type == 1;
            if (!TakeRawPixels(base + start, rest, needed)) {
                return RefuseSize(needed, rest);
            }
            break;
        case 9:
        case 10:
            m_bColourMapped = type == 9;
            m_bRunLength = 1;
            m_nEncodedSize = rest;
            if (type == 10 && pixelBytes != 3 && pixelBytes != 4) {
                ReportDataFault(__LINE__, __FILE__, "byte 16",
                                "a run-length colour image of " + std::to_string(base[16]) +
                                    " bits a pixel is not one the game reads (24 or 32), so the texture is not drawn");
                return Refuse();
            }
            if (!TakeRunLengthPixels(base + start, rest, needed, type == 9 ? 1 : pixelBytes)) {
                return RefuseSize(needed, rest);
            }
            break;
        default:
            ReportDataFault(__LINE__, __FILE__, "byte 2",
                            "image type " + std::to_string(type) +
                                " is not one the game reads (1, 2, 3, 9 or 10), so the texture is not drawn");
            return Refuse();
    }
    // Blue-green-red to red-green-blue; grey, colour indices and 16-bit
    // pixels have no such channels and stay as stored.
    if (type != 3 && !m_bColourMapped && pixelBytes >= 3) {
        for (uint64_t i = 0; i < pixelCount; ++i) {
            uint8_t* p = m_pPixels + i * pixelBytes;
            std::swap(p[0], p[2]);
        }
    }
    m_bServiced = 1;
    return 1;
}
