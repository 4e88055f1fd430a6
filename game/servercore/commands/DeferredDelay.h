#pragma once
#include <cstdint>

// A script's delay turned into the whole days and the milliseconds within a
// day that the timed-event queue takes.
struct DeferredDelay {
    uint32_t m_nDays = 0;
    uint32_t m_nMilliseconds = 0;
};

// Seconds times 1000, truncated toward zero; a negative or NaN delay is 0
// and a huge one stops at the last day the calendar can count from today,
// so the event never comes back round before now. A day length of 0 gives
// no delay.
DeferredDelay SplitDelay(float seconds, uint32_t dayLengthMs, uint32_t today);
