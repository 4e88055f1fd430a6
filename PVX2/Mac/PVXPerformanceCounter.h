#pragma once
// The high-resolution counter (SDL's performance counter), with a seam that
// lets tests drive it by hand. Any timer built on this counter follows the
// seam too.
#include <cstdint>

#include "PVXWinTypes.h"

// Both always return 1; a null pointer is left alone.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

namespace PVX {

// While a source is set, the counter reads it and reports `frequency` ticks
// per second instead of the system clock; a null source goes back. Meant for
// tests, set before the threads that read the counter start.
typedef uint64_t (*PerformanceCounterSource)();
void SetPerformanceCounterSource(PerformanceCounterSource source, uint64_t frequency);
// Whether a test source is set.
bool HasPerformanceCounterSource();

}  // namespace PVX
