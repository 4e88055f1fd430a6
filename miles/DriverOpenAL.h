#pragma once
// The output settings a digital driver was opened with.
#include "MilesTypes.h"

namespace Miles {

class DriverOpenAL {
public:
    DriverOpenAL(U32 rate, S32 bits, S32 channels, U32 flags)
        : m_rate(rate), m_bits(bits), m_channels(channels), m_flags(flags) {}
    virtual ~DriverOpenAL();

    U32 m_rate;
    S32 m_bits;
    S32 m_channels;
    U32 m_flags;
    F32 m_rolloffFactor = 1.0f;  // stored, not applied
};

}  // namespace Miles
