/*
 * Publishes the pointer and size of loaded data once; repeated service calls keep them until
 * OnResourceFreed clears the flag.
 */
#include "CResLIP.h"

CResLIP::CResLIP() : m_bServiced(0), m_nLIPSize(0), m_pLIPData(nullptr) {}

int CResLIP::OnResourceFreed() {
    m_bServiced = 0;
    m_nLIPSize = 0;
    m_pLIPData = nullptr;
    return 1;
}

int CResLIP::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    if (m_bServiced) {
        return 1;
    }
    m_nLIPSize = m_nSize;
    m_pLIPData = m_pResource;
    m_bServiced = 1;
    return 1;
}
