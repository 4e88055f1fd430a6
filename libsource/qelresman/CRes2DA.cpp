/*
 * Checks a table's header once its bytes have arrived and then points at the body inside the same
 * buffer, copying nothing. The pointers are valid only until OnResourceFreed clears them.
 */
#include "CRes2DA.h"

#include <cstring>

CRes2DA::CRes2DA() : m_bLoaded(0), m_p2DAData(nullptr), m_n2DASize(0), m_pData(nullptr), m_bBinary(0) {}

CRes2DA::~CRes2DA() = default;

int CRes2DA::OnResourceFreed() {
    m_bLoaded = 0;
    m_p2DAData = nullptr;
    m_n2DASize = 0;
    m_pData = nullptr;
    m_bBinary = 0;
    return 1;
}

int CRes2DA::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    // A repeated call keeps the result of the first check.
    if (m_bLoaded) {
        return 1;
    }
    // Anything shorter than the header is refused before its bytes are read.
    const char* data = static_cast<const char*>(m_pResource);
    int binary = 0;
    if (m_nSize < 8 || std::memcmp(data, "2DA ", 4) != 0) {
        OnResourceFreed();
        return 0;
    }
    if (std::memcmp(data + 4, "V2.b", 4) == 0) {
        binary = 1;
    } else if (std::memcmp(data + 4, "V2.0", 4) != 0) {
        OnResourceFreed();
        return 0;
    }
    m_pData = data;
    m_p2DAData = data + 8;
    // Cannot wrap, as sizes below 8 were refused above; a 100-byte resource leaves a body of 92.
    m_n2DASize = m_nSize - 8;
    m_bBinary = binary;
    m_bLoaded = 1;
    return 1;
}
