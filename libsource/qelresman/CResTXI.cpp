/*
 * Hands out a loaded text resource in place: servicing records its pointer and size without adding
 * a terminator, so readers must go by m_nTextSize.
 */
#include "CResTXI.h"

CResTXI::CResTXI() : m_bServiced(0), m_pText(nullptr), m_nTextSize(0) {
    m_bAllocHeaderData = 1;
}

CResTXI::~CResTXI() = default;

int CResTXI::OnResourceFreed() {
    m_bServiced = 0;
    m_pText = nullptr;
    m_nTextSize = 0;
    return 1;
}

int CResTXI::OnResourceServiced() {
    if (m_pResource == nullptr)
        return 0;
    if (m_bServiced)
        return 1;
    if (m_pText != nullptr)
        return 0;
    m_pText = static_cast<const char*>(m_pResource);
    m_nTextSize = m_nSize;
    m_bServiced = 1;
    return 1;
}
