#pragma once
// Windows-style file search over translated paths: the C runtime's
// _findfirst family and FindFirstFileA family. A search takes the whole
// listing when it starts; its handle stays valid until closed. Names that
// begin with '.' are never listed. Failures set the thread's last error:
// 87 bad argument, 2 not found, 3 folder not found, 18 no more entries,
// 6 invalid handle.
#include <cstdint>
#include <ctime>

#include "PVXWinTypes.h"

#define FILE_ATTRIBUTE_READONLY 0x01u
#define FILE_ATTRIBUTE_HIDDEN 0x02u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u

#define _A_RDONLY 0x01u
#define _A_HIDDEN 0x02u
#define _A_SUBDIR 0x10u
#define _A_ARCH 0x20u

struct _finddata_t {
    unsigned attrib;
    time_t time_create;
    time_t time_access;
    time_t time_write;
    uint32_t size;  // low 32 bits
    char name[260];
};

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// The search handle, or -1 (last error set).
intptr_t _findfirst(const char* search, _finddata_t* out);
// 0 with the next entry and last error 0; -1 at the end (18) or for a bad
// handle (2).
int _findnext(intptr_t handle, _finddata_t* out);
// 0, or -1 for a bad handle.
int _findclose(intptr_t handle);

// INVALID_HANDLE_VALUE on failure.
HANDLE FindFirstFileA(LPCSTR search, LPWIN32_FIND_DATAA out);
BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA out);
BOOL FindClose(HANDLE handle);

// Wildcard match of a file name: '*' any run, '?' any one character (or
// none at the very end), other characters equal with name letters A-Z
// lowered (pattern given in lower case). "*.*" matches every name.
bool MatchName(const char* name, const char* pattern);
