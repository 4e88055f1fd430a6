#pragma once
// Windows-style thread services. Thread ids: the main (UI) thread is 1, the
// game thread 2, later threads count up from 3; threads that reach these
// services without being created here get the next id on first use.
#include <string>

#include "PVXWinTypes.h"
#include "ThreadHANDLE.h"

// Null while the platform layer is not initialised or when the thread can't
// be started (then *id is 0). Flags: CREATE_SUSPENDED. security is ignored.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID argument, DWORD flags, LPDWORD id);
// Blocks the calling thread until the next ResumeThread on handle (a worker
// suspends itself this way). Returns 1.
DWORD SuspendThread(HANDLE handle);
// Releases the handle's thread from its suspended start or SuspendThread.
// Returns 0.
DWORD ResumeThread(HANDLE handle);
BOOL SetThreadPriority(HANDLE handle, int priority);
[[noreturn]] void ExitThread(DWORD code);
[[noreturn]] void _endthreadex(unsigned code);
HANDLE GetCurrentThread_Win32();
DWORD GetCurrentThreadId();
void Sleep(DWORD ms);
// Completion routines are not supported, so alertable changes nothing.
DWORD SleepEx(DWORD ms, BOOL alertable);

// Null or INVALID_HANDLE_VALUE: 1, nothing done. A handle that isn't live:
// 0 with ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle);
// Null: 0. A handle that isn't live: WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);

namespace PVX {

// Gives the calling thread its Windows id if it has none, then names it
// (unless it already carries a name of its own): name, then for ids above 1
// " (Win <id>)"; cut to the system's 15 bytes.
void OnCreateThread(const char* name);
// Registers the main thread first, so it receives id 1.
void PrepareMainThread();
ThreadHANDLE* GetCurrentThreadHANDLE();
ThreadHANDLE* GetThreadHANDLEByID(DWORD id);

// The text OnCreateThread gives a thread (before the 15-byte cut).
std::string ThreadNameFor(const char* name, DWORD id);

}  // namespace PVX
