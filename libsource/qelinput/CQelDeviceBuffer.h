#pragma once
#include <cstdint>

#include "DInput_Mac.h"

// What one device read fills: owned records in DirectInput's
// DIDEVICEOBJECTDATA layout. Every read frees the previous array and makes
// room for kCapacity records.
class CQelDeviceBuffer {
public:
    static const uint32_t kCapacity = 256;

    CQelDeviceBuffer() = default;
    ~CQelDeviceBuffer() { Free(); }
    CQelDeviceBuffer(const CQelDeviceBuffer&) = delete;
    CQelDeviceBuffer& operator=(const CQelDeviceBuffer&) = delete;

    void Free() {
        delete[] m_pItems;
        m_pItems = nullptr;
        m_nCount = 0;
    }
    void Allocate() {
        Free();
        m_pItems = new DIDEVICEOBJECTDATA[kCapacity]();
    }

    DIDEVICEOBJECTDATA* m_pItems = nullptr;  // null when empty
    uint32_t m_nCount = 0;
};
