#pragma once
// The millisecond and calendar clocks. The millisecond clock is SDL's tick
// count (milliseconds since start-up); while a test drives the
// high-resolution counter (PVXPerformanceCounter.h) it follows that counter
// instead. The calendar clock has its own seam.
#include <ctime>

#include "PVXWinTypes.h"

// Milliseconds since start-up (SDL_GetTicks), unsigned 32-bit (wraps); the
// test counter's milliseconds while one is set.
DWORD GetTickCount();
DWORD timeGetTime();

// The local calendar time from the wall clock and the time zone: day of week
// 0 (Sunday) to 6, milliseconds the fraction of the second x 1000, truncated.
void GetLocalTime(SYSTEMTIME* out);

namespace PVX {

// While set, the wall clock (CLOCK_REALTIME) reads this source instead; null
// restores the system clock. Meant for tests.
typedef void (*WallClockSource)(struct timespec* now);
void SetWallClockSource(WallClockSource source);

}  // namespace PVX
