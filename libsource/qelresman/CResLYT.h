#pragma once
#include <cstdint>

#include "CRes.h"

// A room-layout text resource: records where its data is once it arrives;
// CLYT parses it.
class CResLYT : public CRes {
public:
    CResLYT();

    int OnResourceFreed() override;
    // 0 without data, else records the data and returns 1.
    int OnResourceServiced() override;

    void* GetLYTDataPtr() const { return m_pLYTData; }
    uint32_t GetLYTSize() const { return m_nLYTSize; }

    int m_bServiced;
    uint32_t m_nLYTSize;
    void* m_pLYTData;
};
