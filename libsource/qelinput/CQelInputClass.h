#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

// One key-map page: the event ids bound in it, per device (keyboard, mouse,
// four pads; newest binding first) and without a device, and a membership
// bitmap (bit n of word m: event 32m + n is bound through a device list).
// Lists hold ids, never descriptor pointers.
class CQelInputClass {
public:
    static constexpr int kDeviceLists = 6;

    CQelInputClass() : m_sName("Unnamed Input Class") { m_lMembership.Allocate(1); }

    // Bit of the event; grows the bitmap (zeroed words) to cover it.
    int IsMember(int32_t id) {
        if (id < 0)
            return 0;
        const int word = id / 32;
        if (word >= m_lMembership.m_nCount)
            m_lMembership.SetSize(2 * word + 1);
        return (m_lMembership[word] >> (id % 32)) & 1;
    }
    void SetMember(int32_t id, bool member) {
        if (IsMember(id) == static_cast<int>(member))
            return;
        m_lMembership[id / 32] ^= 1u << (id % 32);
    }

    CQelString m_sName;
    CQelArrayList<int32_t> m_lNoDevice;
    CQelArrayList<int32_t> m_lDevices[kDeviceLists];
    CQelArrayList<uint32_t> m_lMembership;
};
