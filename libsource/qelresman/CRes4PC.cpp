/*
 * Checks that the pixels a header promises fit in the resource, then exposes header and pixels as
 * pointers into the manager's buffer. Until that check passes, the attributes and the data pointer
 * stay unavailable.
 */
#include "CRes4PC.h"

#include <cstring>

#include "CResBytes.h"

CRes4PC::CRes4PC() : m_bServiced(0), m_pHeader(nullptr), m_pData(nullptr) {
    m_bAllocHeaderData = 1;
}

CRes4PC::~CRes4PC() = default;

int CRes4PC::OnResourceFreed() {
    m_bServiced = 0;
    m_pHeader = nullptr;
    m_pData = nullptr;
    return 1;
}

int CRes4PC::OnResourceServiced() {
    if (m_pResource == nullptr)
        return 0;
    if (m_bServiced)
        return 1;
    if (m_pHeader != nullptr || m_nSize < kHeaderSize)
        return 0;
    const uint8_t* base = static_cast<const uint8_t*>(m_pResource);
    const uint64_t pixels = static_cast<uint64_t>(qelres::Get32(base)) * qelres::Get32(base + 4) * 2;
    // The subtraction cannot wrap, since shorter resources were refused above. A 4 x 4 image needs
    // 32 bytes after the header, so 48 in all; extra bytes are allowed.
    if (pixels > m_nSize - kHeaderSize)
        return 0;
    m_pHeader = base;
    m_pData = base + kHeaderSize;
    m_bServiced = 1;
    return 1;
}

int CRes4PC::Get4PCAttrib(unsigned* width, unsigned* height, float* alphaMean, int* format) const {
    if (m_pHeader == nullptr)
        return 0;
    *width = qelres::Get32(m_pHeader);
    *height = qelres::Get32(m_pHeader + 4);
    *alphaMean = qelres::GetFloat(m_pHeader + 8);
    *format = static_cast<int>(qelres::Get32(m_pHeader + 12));
    return 1;
}
