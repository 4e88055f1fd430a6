#pragma once
#include <cstdint>

#include "CRes.h"

// The resource object of a 2DA table (type 2017): checks the 8-byte header
// ("2DA " and "V2.0" text or "V2.b" binary) and exposes the body after it.
class CRes2DA : public CRes {
public:
    CRes2DA();
    ~CRes2DA() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    const char* Get2DADataPtr() const { return m_p2DAData; }
    uint32_t Get2DASize() const { return m_n2DASize; }
    int IsBinary() const { return m_bBinary; }

    int m_bLoaded;
    const char* m_p2DAData;
    uint32_t m_n2DASize;
    const char* m_pData;
    int m_bBinary;
};
