/*
 * Answers Windows base calls with POSIX ones. The file-time functions work on one 64-bit tick
 * count: FromTicks and ToTicks convert it to and from the two FILETIME halves, and TicksFromUnix
 * moves Unix seconds to the 1601 epoch. The system and memory queries fill most fields with fixed
 * values. The folder and disk calls translate the path first and leave the reason for a failure in
 * the last error.
 */
#include "WinBase_Mac.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "PVXPaths.h"

namespace {

// 134774 days of 86400 seconds.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr uint64_t kTicksPerSecond = 10000000;  // 100 ns intervals
constexpr uint64_t kTicksPerMillisecond = 10000;
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

HANDLE PseudoProcessHandle() {
    return reinterpret_cast<HANDLE>(~static_cast<uintptr_t>(0));
}

uint64_t ToTicks(const FILETIME* ft) {
    return (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
}

// Splits the count into its halves: 0x500000003 becomes low 3 and high 5, which ToTicks joins
// again.
void FromTicks(uint64_t ticks, LPFILETIME ft) {
    ft->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// Seconds since 1970 and extra 100 ns ticks to a file time.
uint64_t TicksFromUnix(int64_t seconds, uint64_t extraTicks) {
    // Unix second 0 with no extra ticks gives 116444736000000000.
    return static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * kTicksPerSecond + extraTicks;
}

}  // namespace

HANDLE GetCurrentProcess_Win32() {
    return PseudoProcessHandle();
}

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
    if (process != PseudoProcessHandle()) {
        return 0;
    }
    int nice = 0;
    if (priorityClass == IDLE_PRIORITY_CLASS) {
        nice = 16;
    } else if (priorityClass == BELOW_NORMAL_PRIORITY_CLASS) {
        nice = 6;
    }
    // The 0 stands for the calling process. Lowering nice again, say from 16 to 0, usually needs a
    // privilege, so going back to normal can return 0.
    return setpriority(PRIO_PROCESS, 0, nice) == 0 ? 1 : 0;
}

PSLIST_ENTRY InterlockedPopEntrySList(PSLIST_HEADER) {
    return nullptr;
}

BOOL IsBadWritePtr(LPVOID, UINT_PTR) {
    return 0;
}

void DebugBreak() {}

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (info == nullptr) {
        return;
    }
    *info = SYSTEM_INFO{};
    info->u.s.wProcessorArchitecture = 0;
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFEFFFF);
    info->dwActiveProcessorMask = 1;
    // The only measured value; everything else in the structure is fixed or zero.
    info->dwNumberOfProcessors = static_cast<DWORD>(PVXGetLogicalProcessorCount());
    info->dwProcessorType = 586;
    info->dwAllocationGranularity = 4096;
    info->wProcessorLevel = 6;
    info->wProcessorRevision = 0x0803;
}

int PVXGetLogicalProcessorCount() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it can't tell, which must not reach callers as a count.
    return n > 0 ? static_cast<int>(n) : 1;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (status == nullptr) {
        return;
    }
    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad = 50;
}

void GetSystemTimeAsFileTime(LPFILETIME fileTime) {
    if (fileTime == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds are cut to whole ticks: 123456789 ns becomes 1234567.
    FromTicks(TicksFromUnix(now.tv_sec, static_cast<uint64_t>(now.tv_nsec) / 100), fileTime);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime) {
    if (st == nullptr || fileTime == nullptr) {
        return 0;
    }
    // The day of the week is not used. timegm reads the fields as UTC and carries those out of
    // range, so month 13 becomes January of the next year.
    tm t{};
    t.tm_year = st->wYear - 1900;
    t.tm_mon = st->wMonth - 1;
    t.tm_mday = st->wDay;
    t.tm_hour = st->wHour;
    t.tm_min = st->wMinute;
    t.tm_sec = st->wSecond;
    const time_t seconds = timegm(&t);
    FromTicks(TicksFromUnix(seconds, st->wMilliseconds * kTicksPerMillisecond), fileTime);
    return 1;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME st) {
    if (fileTime == nullptr || st == nullptr) {
        return 0;
    }
    uint64_t ticks = ToTicks(fileTime);
    // Rounding comes before the split into fields, so it can carry: 4999 ticks give 0 ms, 5000
    // give 1 ms, and 9995000 give the next full second with 0 ms.
    const uint64_t halfMillisecond = kTicksPerMillisecond / 2;
    // Close to the top of the range the addition would wrap round to a tiny time, so it is
    // skipped.
    if (ticks <= UINT64_MAX - halfMillisecond) {
        ticks += halfMillisecond;  // nearest millisecond
    }
    const time_t seconds = static_cast<time_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    tm t{};
    gmtime_r(&seconds, &t);
    st->wYear = static_cast<WORD>(t.tm_year + 1900);
    st->wMonth = static_cast<WORD>(t.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st->wDay = static_cast<WORD>(t.tm_mday);
    st->wHour = static_cast<WORD>(t.tm_hour);
    st->wMinute = static_cast<WORD>(t.tm_min);
    st->wSecond = static_cast<WORD>(t.tm_sec);
    st->wMilliseconds = static_cast<WORD>((ticks % kTicksPerSecond) / kTicksPerMillisecond);
    return 1;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    const uint64_t ta = ToTicks(a);
    const uint64_t tb = ToTicks(b);
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

void TimetToFileTime(time_t t, LPFILETIME fileTime) {
    if (fileTime != nullptr) {
        FromTicks(TicksFromUnix(t, 0), fileTime);
    }
}

// An input of 0 gives -2082844800, and 2082844800 gives 0, the start of 1970.
void MacSecondsToTimet(uint32_t macSeconds, time_t* t) {
    if (t != nullptr) {
        *t = static_cast<time_t>(macSeconds) - kSecondsFrom1904To1970;
    }
}

BOOL GetDiskFreeSpaceExA(LPCSTR path, ULARGE_INTEGER* freeBytesToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
    std::string real;
    if (path == nullptr || !PVX::TranslatePath(path, real) || real.empty()) {
        real.assign(1, '.');
    }
    struct statvfs vfs {};
    if (statvfs(real.c_str(), &vfs) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const ULONGLONG unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    // f_bavail leaves out blocks reserved for privileged users, so this can be lower than the
    // volume's raw free space.
    const ULONGLONG freeBytes = static_cast<ULONGLONG>(vfs.f_bavail) * unit;
    if (freeBytesToCaller != nullptr) {
        freeBytesToCaller->QuadPart = freeBytes;
    }
    if (totalBytes != nullptr) {
        totalBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * unit;
    }
    if (totalFreeBytes != nullptr) {
        totalFreeBytes->QuadPart = freeBytes;
    }
    return 1;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    if (path == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    std::string real;
    struct stat st {};
    if (!PVX::TranslatePath(path, real) || stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (rmdir(real.c_str()) != 0) {
        // errno is read before SetLastError runs. A folder that still has entries ends in
        // ERROR_GEN_FAILURE.
        SetLastError(errno == EBUSY ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return 1;
}
