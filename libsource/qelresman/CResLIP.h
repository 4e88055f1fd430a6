#pragma once
#include <cstdint>

#include "CRes.h"

// A lip-sync resource: records where its data is once it arrives; CLIP reads it.
class CResLIP : public CRes {
public:
    CResLIP();

    int OnResourceFreed() override;
    // 0 without data, else records the data and returns 1.
    int OnResourceServiced() override;

    void* GetLIPDataPtr() const { return m_pLIPData; }
    uint32_t GetLIPSize() const { return m_nLIPSize; }

    int m_bServiced;
    uint32_t m_nLIPSize;
    void* m_pLIPData;
};
