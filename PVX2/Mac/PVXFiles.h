#pragma once
// File services over translated paths (see PVXPaths.h).
//
// Naming: the C library's file functions keep their names in libc, so their
// path-translating forms are named PVX_<function> (PVX_fopen, PVX_remove,
// PVX_unlink, PVX_chdir, PVX_rename, PVX_stat, PVX_chmod, PVX_mkdir,
// PVX_fgets) and take the same arguments with Windows-style paths; they
// return what the C function returns. A path whose translation is refused
// (too long) fails with errno ENAMETOOLONG. Windows functions keep their
// Windows names.
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

#include "PVXWinTypes.h"

namespace PVX {
// The warnings log in the user's application-support folder (a translated
// path): the base library's warnings and start-up failures are appended.
extern const char kWarningsLogPath[];
}  // namespace PVX

FILE* PVX_fopen(const char* path, const char* mode);
int PVX_remove(const char* path);
int PVX_unlink(const char* path);
int PVX_chdir(const char* path);
int PVX_rename(const char* from, const char* to);
int PVX_stat(const char* path, struct stat* info);
int PVX_chmod(const char* path, mode_t mode);
int PVX_mkdir(const char* path, mode_t mode);

// One line of any ending: CR, LF and CR LF each end a line and are stored as
// a single '\n'. At most size - 1 bytes, then a terminator. Null at end of
// file when nothing was read (buf unchanged), or for size <= 0.
char* PVX_fgets(char* buf, int size, FILE* f);

// Creates a POSIX folder (no translation) and every missing parent; an
// existing folder counts as success. 1 on success, 0 on failure.
int MacCreateDirectories(const char* path);

// 1 after deleting a file; 0 with last error 2 when it does not exist or is
// a folder, 5 when access is denied.
BOOL DeleteFileA(LPCSTR path);

// Creates the folder and its missing parents; 0 with last error 183 when it
// already exists as a folder. The security attributes are ignored.
BOOL CreateDirectoryA(LPCSTR path, void* securityAttributes = nullptr);
