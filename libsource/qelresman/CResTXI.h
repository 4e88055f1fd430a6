#pragma once
#include <cstdint>

#include "CRes.h"

// A text resource handed out whole: texture-parameter text (type 2022) or,
// as CResVIS, room visibility text (type 3001).
class CResTXI : public CRes {
public:
    CResTXI();
    ~CResTXI() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    const char* GetTXIDataPtr() const { return m_pText; }
    uint32_t GetTXISize() const { return m_nTextSize; }

    int m_bServiced;
    const char* m_pText;
    uint32_t m_nTextSize;
};

class CResVIS : public CResTXI {
public:
    const char* GetVISDataPtr() const { return m_pText; }
    uint32_t GetVISSize() const { return m_nTextSize; }
};
