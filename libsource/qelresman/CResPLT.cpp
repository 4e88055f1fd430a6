/*
 * Checks a loaded layered texture and makes its pixels available. OnResourceServiced validates the
 * header, then either points m_pPixels straight into the resource or has ReadRLEPLT decode into a
 * separate block. m_bOwnsDecoded tells the two cases apart, and OnResourceFreed relies on it to
 * delete only a decoded block. The header pointer refers to the resource in both cases.
 */
#include "CResPLT.h"

#include <cstring>
#include <new>

#include "CResBytes.h"

namespace {
constexpr uint64_t kMaxPixelBytes = 1ull << 30;
// The most one coded byte can yield: a two-byte run packet repeats its byte
// 128 times; a copy packet yields less than it takes.
constexpr uint64_t kMaxExpansion = 64;
// Spare bytes after the pixels, as the raw form has.
constexpr size_t kResPLTTrailingRoom = 14;
}  // namespace

CResPLT::CResPLT()
    : m_bServiced(0),
      m_bOwnsDecoded(0),
      m_pHeader(nullptr),
      m_pPixels(nullptr),
      m_nRawLength(0),
      m_nDecodedLength(0) {
    m_bAllocTrailingData = 1;
}

CResPLT::~CResPLT() {
    // Releases a decoded block that is still held; in a destructor the call resolves to this
    // class's own version.
    OnResourceFreed();
}

int CResPLT::OnResourceFreed() {
    if (m_bOwnsDecoded)
        delete[] m_pPixels;
    m_bOwnsDecoded = 0;
    m_bServiced = 0;
    m_pHeader = nullptr;
    m_pPixels = nullptr;
    m_nRawLength = 0;
    m_nDecodedLength = 0;
    return 1;
}

int CResPLT::DecodeRLE(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    size_t read = 0, written = 0;
    while (written < outSize) {
        if (read >= inSize)
            return 0;
        const uint8_t c = in[read++];
        // For example, 0x83 repeats the next byte 4 times, and 0x02 copies the next 3 bytes.
        const size_t n = static_cast<size_t>(c & 0x7F) + 1;
        // Compares with the room left, so a run that would pass the end is refused before it
        // writes anything.
        if (n > outSize - written)
            return 0;
        if (c & 0x80) {
            if (read >= inSize)
                return 0;
            std::memset(out + written, in[read++], n);
        } else {
            if (n > inSize - read)
                return 0;
            std::memcpy(out + written, in + read, n);
            read += n;
        }
        written += n;
    }
    return 1;
}

int CResPLT::ReadRLEPLT() {
    if (m_pHeader == nullptr || m_bOwnsDecoded)
        return 0;
    const uint64_t bytes = static_cast<uint64_t>(qelres::Get32(m_pHeader + 16)) * qelres::Get32(m_pHeader + 20) * 2;
    // A size the coded bytes cannot fill is refused before anything is
    // allocated; the decoder writes every pixel, so only the spare bytes are
    // cleared.
    if (bytes == 0 || bytes > kMaxPixelBytes || bytes > kMaxExpansion * m_nRawLength)
        return 0;
    uint8_t* decoded = new (std::nothrow) uint8_t[bytes + kResPLTTrailingRoom];
    if (decoded == nullptr)
        return 0;
    std::memset(decoded + bytes, 0, kResPLTTrailingRoom);
    if (DecodeRLE(m_pHeader + kHeaderSize, m_nRawLength, decoded, bytes) == 0) {
        delete[] decoded;
        return 0;
    }
    m_pPixels = decoded;
    m_bOwnsDecoded = 1;
    m_nDecodedLength = static_cast<uint32_t>(bytes);
    return 1;
}

int CResPLT::OnResourceServiced() {
    if (m_pResource == nullptr)
        return 0;
    if (m_bServiced)
        return 1;
    // The header is 24 bytes long and its fields are read up to the last byte, so the size is
    // checked before any read.
    if (m_pHeader != nullptr || m_nSize < kHeaderSize)
        return 0;
    const uint8_t* base = static_cast<const uint8_t*>(m_pResource);
    if (std::memcmp(base, "PLT ", 4) != 0)
        return 0;
    const uint64_t bytes = static_cast<uint64_t>(qelres::Get32(base + 16)) * qelres::Get32(base + 20) * 2;
    // Both members are set before the pixels are checked because ReadRLEPLT reads them. Each
    // failure below resets them, since a header left behind would make the next service call
    // return 0 at once.
    m_pHeader = base;
    m_nRawLength = m_nSize - kHeaderSize;
    if (qelres::Get32(base + 12) == 0) {
        // Raw pixels may be followed by extra bytes but must not fall short: a 4 x 2 image needs
        // 16.
        if (bytes > m_nRawLength) {
            m_pHeader = nullptr;
            m_nRawLength = 0;
            return 0;
        }
        m_pPixels = base + kHeaderSize;
        m_nDecodedLength = static_cast<uint32_t>(bytes);
    } else if (ReadRLEPLT() == 0) {
        m_pHeader = nullptr;
        m_nRawLength = 0;
        return 0;
    }
    m_bServiced = 1;
    return 1;
}

int CResPLT::GetPLTAttrib(unsigned* width, unsigned* height, unsigned* third) const {
    // Before a successful service the three outputs are left untouched.
    if (m_pHeader == nullptr || m_pPixels == nullptr)
        return 0;
    *width = qelres::Get32(m_pHeader + 16);
    *height = qelres::Get32(m_pHeader + 20);
    *third = qelres::Get32(m_pHeader + 8);
    return 1;
}
