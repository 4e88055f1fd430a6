#pragma once
#include <cstdint>

#include "CRes.h"

// A binary model file (resource type 2002) handed out whole, with 10 spare
// bytes in front of the data.
class CResMDL : public CRes {
public:
    CResMDL();
    ~CResMDL() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    void* GetMDLDataPtr() const { return m_pMDL; }
    uint32_t GetMDLSize() const { return m_nMDLSize; }

    void* m_pMDL;
    uint32_t m_nMDLSize;
};

// A model's vertex data (resource type 3008), handed out the same way.
class CResMDX : public CRes {
public:
    CResMDX();
    ~CResMDX() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    void* GetMDXDataPtr() const { return m_pMDX; }
    uint32_t GetMDXSize() const { return m_nMDXSize; }

    void* m_pMDX;
    uint32_t m_nMDXSize;
};
