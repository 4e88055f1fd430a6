/*
 * Provides Windows-style tick counts and local time. Ticks come from SDL unless a performance
 * counter source exists, in which case the counter is scaled to milliseconds; local time comes
 * from the installed wall clock source or else from CLOCK_REALTIME.
 */
#include "PVXClock.h"

#include "PVXPerformanceCounter.h"

#include <SDL.h>

#include <atomic>

namespace {
std::atomic<PVX::WallClockSource> g_wallClock{nullptr};
}

DWORD GetTickCount() {
    if (!PVX::HasPerformanceCounterSource())
        return SDL_GetTicks();
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // The 128-bit product keeps a large count times 1000 from overflowing: 3,000,000 counts at
    // 1,000,000 per second give 3000. The DWORD cast wraps after about 49.7 days.
    const unsigned __int128 ms = static_cast<unsigned __int128>(static_cast<uint64_t>(count.QuadPart)) *
                                 1000u /
                                 static_cast<uint64_t>(frequency.QuadPart > 0 ? frequency.QuadPart : 1);
    return static_cast<DWORD>(ms);
}

DWORD timeGetTime() {
    return GetTickCount();
}

void GetLocalTime(SYSTEMTIME* out) {
    if (!out)
        return;
    struct timespec now {};
    if (PVX::WallClockSource source = g_wallClock.load())
        source(&now);
    else
        clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    out->wYear = static_cast<WORD>(local.tm_year + 1900);
    out->wMonth = static_cast<WORD>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out->wDay = static_cast<WORD>(local.tm_mday);
    out->wHour = static_cast<WORD>(local.tm_hour);
    out->wMinute = static_cast<WORD>(local.tm_min);
    // tm_sec can be 60 in a leap second, so it is held at 59.
    out->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

namespace PVX {

void SetWallClockSource(WallClockSource source) {
    g_wallClock.store(source);
}

}  // namespace PVX
