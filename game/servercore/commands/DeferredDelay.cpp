#include "DeferredDelay.h"

#include <cmath>

DeferredDelay SplitDelay(float seconds, uint32_t dayLengthMs, uint32_t today) {
    DeferredDelay delay;
    const double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
    if (!(ms > 0.0) || dayLengthMs == 0) {
        return delay;
    }
    // The time of day may carry one more day, so the whole days stop one
    // short of the calendar's end.
    const uint32_t daysLeft = UINT32_MAX - today;
    if (daysLeft == 0) {
        return delay;
    }
    const double days = std::floor(ms / dayLengthMs);
    if (days > static_cast<double>(daysLeft - 1)) {
        delay.m_nDays = daysLeft - 1;
        delay.m_nMilliseconds = dayLengthMs - 1;
        return delay;
    }
    delay.m_nDays = static_cast<uint32_t>(days);
    delay.m_nMilliseconds = static_cast<uint32_t>(ms - days * dayLengthMs);
    if (delay.m_nMilliseconds >= dayLengthMs) {
        delay.m_nMilliseconds = dayLengthMs - 1;
    }
    return delay;
}
