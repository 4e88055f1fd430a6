#pragma once
#include <cstdint>

class CQelTimersInternal;

// Millisecond and microsecond clocks. Both follow the platform counter's
// seam, so tests can drive them by hand. Stateless after construction.
class CQelTimers {
public:
    CQelTimers();
    ~CQelTimers();
    CQelTimers(const CQelTimers&) = delete;
    CQelTimers& operator=(const CQelTimers&) = delete;

    // GetTickCount: milliseconds, wrapping at 32 bits.
    uint32_t GetLowResolutionTimer();
    // Microseconds: the performance counter times microseconds per count,
    // truncated; GetTickCount × 1000 without a counter.
    uint64_t GetHighResolutionTimer();

    CQelTimersInternal* m_pInternal;
};
