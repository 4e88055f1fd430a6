/*
 * Exposes loaded layout data without copying it: the first successful service records pointer and
 * size, and OnResourceFreed forgets both.
 */
#include "CResLYT.h"

CResLYT::CResLYT() : m_bServiced(0), m_nLYTSize(0), m_pLYTData(nullptr) {}

int CResLYT::OnResourceFreed() {
    m_bServiced = 0;
    m_nLYTSize = 0;
    m_pLYTData = nullptr;
    return 1;
}

int CResLYT::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    if (m_bServiced) {
        return 1;
    }
    m_nLYTSize = m_nSize;
    m_pLYTData = m_pResource;
    m_bServiced = 1;
    return 1;
}
