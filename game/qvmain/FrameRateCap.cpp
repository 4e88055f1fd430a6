#include "FrameRateCap.h"

#include <ctime>

#include "PVXPerformanceCounter.h"

void (*FrameRateCap::s_pfnSleepMicroseconds)(uint32_t microseconds) = FrameRateCap::SleepMicroseconds;

namespace {

int64_t Now() {
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

}  // namespace

// A signal may end the sleep early; the cap then reads the counter and
// sleeps for what is left.
void FrameRateCap::SleepMicroseconds(uint32_t microseconds) {
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(microseconds / 1000000u);
    wait.tv_nsec = static_cast<long>(microseconds % 1000000u) * 1000L;
    nanosleep(&wait, nullptr);
}

void FrameRateCap::Wait(float framesPerSecond) {
    if (!(framesPerSecond > 0.0f))
        return;
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0)
        return;
    const double ticksPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1000000.0;
    // Rounded up so that the wait is never a tick short of the period.
    const double periodTicks = static_cast<double>(frequency.QuadPart) / framesPerSecond;
    const int64_t target = m_nLastEnd + static_cast<int64_t>(periodTicks + 0.999999);
    int64_t now = Now();
    while (now < target) {
        // Rounded up: a sleep a microsecond short would be followed by
        // another of one microsecond.
        const double left = static_cast<double>(target - now) / ticksPerMicrosecond + 0.999999;
        s_pfnSleepMicroseconds(left < 1.0 ? 1u : (left > 1e6 ? 1000000u : static_cast<uint32_t>(left)));
        now = Now();
    }
    m_nLastEnd = now;
}
