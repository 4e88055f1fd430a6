#pragma once
#include <cstdint>

// The counter's frequency, read once when the timers are made.
class CQelTimersInternal {
public:
    int32_t m_bHaveCounter;
    int64_t m_nFrequency;            // counts per second
    double m_fMicrosecondsPerCount;  // 1,000,000 / frequency
};
