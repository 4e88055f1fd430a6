#pragma once
// Holds frames to a target rate: each Wait returns no earlier than one
// period after the previous Wait returned. It sleeps for what is left of
// the period, to the microsecond, and reads the high-resolution counter
// only between sleeps, so a capped frame costs no processor time waiting.
#include <cstdint>

#include "PVXWinTypes.h"

class FrameRateCap {
public:
    // Nothing for a rate of 0 or less.
    void Wait(float framesPerSecond);
    void Reset() { m_nLastEnd = 0; }

    // How the cap sleeps (at least the microseconds asked, as the system
    // allows); tests that drive the counter by hand advance it here.
    static void (*s_pfnSleepMicroseconds)(uint32_t microseconds);
    static void SleepMicroseconds(uint32_t microseconds);

private:
    int64_t m_nLastEnd = 0;
};
