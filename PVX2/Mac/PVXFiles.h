#pragma once
// File services over translated paths (see PVXPaths.h).
//
// Naming: the C library's file functions keep their names in libc, so their
// path-translating forms are named PVX_<function> (PVX_fopen, PVX_open,
// PVX_remove, PVX_unlink, PVX_chdir, PVX_rename, PVX_stat, PVX_chmod,
// PVX_mkdir, PVX_fgets) and take the same arguments with Windows-style paths; they
// return what the C function returns. A path whose translation is refused
// (too long) fails with errno ENAMETOOLONG. Windows functions keep their
// Windows names.
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

#include "PVXWinTypes.h"

#include <cstddef>
#include <string>

namespace PVX {
// The warnings log in the user's application-support folder (a translated
// path): the base library's warnings, scripts that stopped and start-up
// failures, one entry a line.
extern const char kWarningsLogPath[];

// Appends one entry to the warnings log as one line: each run of line
// breaks, tabs and other control characters becomes one space, and text
// past kMaxWarningsEntry bytes is cut (never inside a UTF-8 sequence). The
// log is opened, written in one call and closed per entry, so each entry is
// on disk as it arrives. A log
// that has reached kMaxWarningsLogBytes is started again, its first line
// saying so: the log keeps the latest entries and stays bounded. False when
// the log cannot be written (the entry is lost). No entry goes to one log
// more than once a minute (see WarningRepeats): a repeat within the minute
// is dropped (true). A repeat key makes all entries of that key one entry
// for the rule (every fault of one data file, say); without one the entry's
// own text is its key. Any thread: the writers take turns.
constexpr size_t kMaxWarningsEntry = 1024;
constexpr long kMaxWarningsLogBytes = 1024 * 1024;
bool AppendWarningsLog(const std::string& text, const std::string& repeatKey = std::string());
// A program that is not the game (the modder's tool) sends the warnings to
// the stream instead of the player's log, each on its line, under the same
// repeat rule; null sends them to the log again.
void SetWarningsStream(FILE* stream);
}  // namespace PVX

FILE* PVX_fopen(const char* path, const char* mode);
int PVX_remove(const char* path);
int PVX_unlink(const char* path);
int PVX_chdir(const char* path);
int PVX_rename(const char* from, const char* to);
int PVX_stat(const char* path, struct stat* info);
int PVX_chmod(const char* path, mode_t mode);
int PVX_mkdir(const char* path, mode_t mode);
// open(2) over a translated path. With O_CREAT, a path whose folder is
// missing gets its parent folders created (as PVX_fopen does for writing)
// and is opened once more; the flags, O_NOFOLLOW included, apply unchanged.
int PVX_open(const char* path, int flags, mode_t mode);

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
