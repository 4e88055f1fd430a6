#pragma once
#include <cstdint>

#include "CRes.h"

// A walkmesh file as the resource manager hands it over (room, door and
// placeable walkmeshes alike): the bytes and whether they are the binary
// form. The bytes belong to the manager and stay valid while demanded.
class CResQWM : public CRes {
public:
    CResQWM();

    int OnResourceFreed() override;
    // 0 without data; records the data once and returns 1.
    int OnResourceServiced() override;

    const uint8_t* GetQWMDataPtr() const { return m_pQWMData; }
    uint32_t GetQWMSize() const { return m_nQWMSize; }
    // 1 when the data begins with the binary walkmesh tag.
    int IsBinary() const;

    int m_bServiced;
    uint32_t m_nQWMSize;
    const uint8_t* m_pQWMData;
    // The data again when it is binary, else null.
    const uint8_t* m_pHeader;
};
