#pragma once
// Windows base services the rest of the platform layer does not cover:
// process priority, system and memory information, file times, disk space
// and folder removal. Structures have Windows' published layout. Failures
// are reported through the calling thread's last error.
#include <ctime>

#include "PVXLastError.h"
#include "PVXWinTypes.h"

typedef struct _SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        } s;
    } u;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

typedef struct alignas(16) _SLIST_ENTRY {
    struct _SLIST_ENTRY* Next;
} SLIST_ENTRY, *PSLIST_ENTRY;

typedef union alignas(16) _SLIST_HEADER {
    struct {
        ULONGLONG Alignment;
        ULONGLONG Region;
    } s;
} SLIST_HEADER, *PSLIST_HEADER;

#define IDLE_PRIORITY_CLASS 0x00000040
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define NORMAL_PRIORITY_CLASS 0x00000020

// The pseudo-handle -1 standing for this process.
HANDLE GetCurrentProcess_Win32();
// Only for the pseudo-handle: idle gives nice 16, below normal nice 6, any
// other class nice 0. 1 when the system accepts the change, else 0.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
// The list is always empty.
PSLIST_ENTRY InterlockedPopEntrySList(PSLIST_HEADER head);
BOOL IsBadWritePtr(LPVOID p, UINT_PTR size);
void DebugBreak();

void GetSystemInfo(LPSYSTEM_INFO info);
// The logical processor count; 1 when the system does not say.
int PVXGetLogicalProcessorCount();
// Memory figures are reported as 0 with a load of 50, so callers that budget
// memory from them fall back to their own minimums.
void GlobalMemoryStatus(LPMEMORYSTATUS status);

// File times count 100 ns intervals since 1 January 1601 UTC.
void GetSystemTimeAsFileTime(LPFILETIME fileTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
void TimetToFileTime(time_t t, LPFILETIME fileTime);
// Seconds since 1 January 1904 (the classic Mac epoch) to a time_t.
void MacSecondsToTimet(uint32_t macSeconds, time_t* t);

// The volume holding the translated path (the working folder when the path
// is null or cannot be translated): total bytes, and free bytes in both
// other outputs. On failure last error 87 and 0.
BOOL GetDiskFreeSpaceExA(LPCSTR path, ULARGE_INTEGER* freeBytesToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes);
// Last error 3 for null, 87 when the translated path is not a folder, 5 when
// the folder is busy, 31 for any other failure, 0 on success.
BOOL RemoveDirectoryA(LPCSTR path);
