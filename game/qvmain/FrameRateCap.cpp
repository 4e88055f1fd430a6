#include "FrameRateCap.h"

#include "PVXPerformanceCounter.h"
#include "PVXThreadAPI.h"

void (*FrameRateCap::s_pfnSleep)(DWORD ms) = Sleep;

namespace {

int64_t Now() {
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

}  // namespace

void FrameRateCap::Wait(float framesPerSecond) {
    if (!(framesPerSecond > 0.0f))
        return;
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0)
        return;
    const double ticksPerMs = static_cast<double>(frequency.QuadPart) / 1000.0;
    // Rounded up so that the wait is never a tick short of the period.
    const double periodTicks = static_cast<double>(frequency.QuadPart) / framesPerSecond;
    const int64_t target = m_nLastEnd + static_cast<int64_t>(periodTicks + 0.999999);
    int64_t now = Now();
    while (now < target) {
        const double leftMs = static_cast<double>(target - now) / ticksPerMs;
        if (leftMs > 2.0)
            s_pfnSleep(static_cast<DWORD>(leftMs - 1.0));
        now = Now();
    }
    m_nLastEnd = now;
}
