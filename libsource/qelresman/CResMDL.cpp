/*
 * Hands out loaded model and vertex data in place, without copying. Neither class has a serviced
 * flag: a null data pointer means nothing is recorded yet, so OnResourceFreed must clear it before
 * a later service can record a new block.
 */
#include "CResMDL.h"

CResMDL::CResMDL() : m_pMDL(nullptr), m_nMDLSize(0) {
    m_bAllocHeaderData = 1;
}

CResMDL::~CResMDL() = default;

int CResMDL::OnResourceFreed() {
    m_pMDL = nullptr;
    m_nMDLSize = 0;
    return 1;
}

int CResMDL::OnResourceServiced() {
    if (m_pResource == nullptr)
        return 0;
    if (m_pMDL == nullptr) {
        m_pMDL = m_pResource;
        m_nMDLSize = m_nSize;
    }
    return 1;
}

CResMDX::CResMDX() : m_pMDX(nullptr), m_nMDXSize(0) {
    m_bAllocHeaderData = 1;
}

CResMDX::~CResMDX() = default;

int CResMDX::OnResourceFreed() {
    m_pMDX = nullptr;
    m_nMDXSize = 0;
    return 1;
}

int CResMDX::OnResourceServiced() {
    if (m_pResource == nullptr)
        return 0;
    if (m_pMDX == nullptr) {
        m_pMDX = m_pResource;
        m_nMDXSize = m_nSize;
    }
    return 1;
}
