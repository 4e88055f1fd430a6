#pragma once
// The millisecond and calendar clocks. The millisecond clock follows the
// high-resolution counter (PVXPerformanceCounter.h), so a test that drives
// that counter drives these too; the calendar clock has its own seam.
#include <ctime>

#include "PVXWinTypes.h"

// Milliseconds of the high-resolution counter, unsigned 32-bit (wraps).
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
