/*
 * Answers each counter query from an installed source or, without one, from SDL, choosing anew on
 * every call through two atomics instead of a lock.
 */
#include "PVXPerformanceCounter.h"

#include <SDL.h>

#include <atomic>

namespace {
std::atomic<PVX::PerformanceCounterSource> g_source{nullptr};
std::atomic<uint64_t> g_frequency{1};
}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count != nullptr) {
        PVX::PerformanceCounterSource source = g_source.load();
        const uint64_t ticks = source != nullptr ? source() : SDL_GetPerformanceCounter();
        count->QuadPart = static_cast<LONGLONG>(ticks);
    }
    return 1;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency != nullptr) {
        const uint64_t hz = g_source.load() != nullptr ? g_frequency.load() : SDL_GetPerformanceFrequency();
        frequency->QuadPart = static_cast<LONGLONG>(hz);
    }
    return 1;
}

namespace PVX {

void SetPerformanceCounterSource(PerformanceCounterSource source, uint64_t frequency) {
    // Stored before the source, so a thread that sees a newly installed source also sees its
    // frequency. Zero becomes 1 so that callers can divide by it.
    g_frequency.store(frequency != 0 ? frequency : 1);
    g_source.store(source);
}

bool HasPerformanceCounterSource() {
    return g_source.load() != nullptr;
}

}  // namespace PVX
