#pragma once
// Holds frames to a target rate: each Wait returns no earlier than one
// period after the previous Wait returned. It sleeps while more than a
// millisecond is left and spins only through the last one, reading the
// high-resolution counter, so a capped frame costs little processor time.
#include <cstdint>

#include "PVXWinTypes.h"

class FrameRateCap {
public:
    // Nothing for a rate of 0 or less.
    void Wait(float framesPerSecond);
    void Reset() { m_nLastEnd = 0; }

    // How the cap sleeps; tests that drive the counter by hand advance it
    // here.
    static void (*s_pfnSleep)(DWORD ms);

private:
    int64_t m_nLastEnd = 0;
};
