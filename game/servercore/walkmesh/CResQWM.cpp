/*
 * Notes where a serviced walkmesh resource's bytes lie and whether they are binary, and forgets
 * them when the resource is freed, without copying or deleting anything.
 */
#include "CResQWM.h"

#include <cstring>

#include "QWMFormat.h"

CResQWM::CResQWM() : m_bServiced(0), m_nQWMSize(0), m_pQWMData(nullptr), m_pHeader(nullptr) {}

int CResQWM::OnResourceFreed() {
    m_pHeader = nullptr;
    m_pQWMData = nullptr;
    m_nQWMSize = 0;
    m_bServiced = 0;
    return 1;
}

int CResQWM::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    if (m_bServiced) {
        return 1;
    }
    m_nQWMSize = m_nSize;
    m_pQWMData = static_cast<const uint8_t*>(m_pResource);
    // IsBinary reads the pointer and size, so both must be set first.
    m_pHeader = IsBinary() ? m_pQWMData : nullptr;
    m_bServiced = 1;
    return 1;
}

int CResQWM::IsBinary() const {
    // The size test keeps memcmp from reading past data shorter than the tag.
    return m_pQWMData != nullptr && m_nQWMSize >= sizeof(QWMFormat::kTag) &&
                   std::memcmp(m_pQWMData, QWMFormat::kTag, sizeof(QWMFormat::kTag)) == 0
               ? 1
               : 0;
}
