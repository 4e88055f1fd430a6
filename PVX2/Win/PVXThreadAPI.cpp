/*
 * Implements Win32 thread, sleep and handle calls on top of ThreadHANDLE, HANDLE_Mac and pthreads.
 * Calls that act on a handle first turn it into an object with HANDLE_Mac::Acquire, and each
 * successful Acquire is paired with a Release. Threads that were not started through CreateThread
 * can receive an id and a name when they first ask for their own handle or id.
 */
#include "PVXThreadAPI.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <pthread.h>

#include "PVXLastError.h"
#include "PVXRuntime.h"

namespace {

// Linux allows 16 bytes for a thread name, including the terminating zero.
const size_t kThreadNameBytes = 15;

// Cut to the system's limit without splitting a UTF-8 sequence.
std::string CutThreadName(const std::string& name) {
    if (name.size() <= kThreadNameBytes)
        return name;
    size_t end = kThreadNameBytes;
    // name[end] is the first byte dropped; if it is a continuation byte, the cut would split a
    // character. With 14 ASCII letters and a two-byte character, end goes from 15 to 14.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// A thread still carrying the name it inherited from the process has none of
// its own.
bool HasOwnName() {
    char current[32] = {0};
    if (pthread_getname_np(pthread_self(), current, sizeof(current)) != 0)
        return false;
    // The process name is cut in the same way before comparing, since a longer one could never
    // equal the stored thread name.
    return CutThreadName(program_invocation_short_name) != current;
}

}  // namespace

namespace PVX {

// "Loader" with id 5 gives "Loader (Win 5)"; ids 0 and 1 add no suffix.
std::string ThreadNameFor(const char* name, DWORD id) {
    std::string text = name != nullptr ? name : "";
    if (id > 1) {
        if (!text.empty())
            text += ' ';
        text += "(Win " + std::to_string(id) + ")";
    }
    return text;
}

void OnCreateThread(const char* name) {
    if (ThreadHANDLE::CurrentID() == 0)
        ThreadHANDLE::SetCurrentID(ThreadHANDLE::NextID());
    bool fresh = ThreadHANDLE::TakeFreshThreadFlag();
    // A thread that is not fresh keeps a name set elsewhere, but it has already received its id
    // above.
    if (!fresh && HasOwnName())
        return;
    std::string text = CutThreadName(ThreadNameFor(name, ThreadHANDLE::CurrentID()));
    pthread_setname_np(pthread_self(), text.c_str());
}

void PrepareMainThread() {
    OnCreateThread("PVX::Main");
}

ThreadHANDLE* GetCurrentThreadHANDLE() {
    return ThreadHANDLE::FindByID(ThreadHANDLE::CurrentID());
}

ThreadHANDLE* GetThreadHANDLEByID(DWORD id) {
    return ThreadHANDLE::FindByID(id);
}

}  // namespace PVX

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID argument,
                    DWORD flags, LPDWORD id) {
    if (id != nullptr)
        *id = 0;
    if (!PVX::Initialized() || start == nullptr)
        return nullptr;
    // Clamped because a plain cast would drop the high bits: 0x140000000 would become 0x40000000.
    DWORD size = stackSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(stackSize);
    ThreadHANDLE* handle = new ThreadHANDLE(start, argument, size, (flags & CREATE_SUSPENDED) != 0);
    if (!handle->Started()) {
        handle->Release();
        return nullptr;
    }
    if (id != nullptr)
        *id = handle->GetID();
    // Converted to the base class first, so the value handed out is the HANDLE_Mac pointer, as in
    // GetCurrentThread_Win32.
    return static_cast<HANDLE>(static_cast<HANDLE_Mac*>(handle));
}

DWORD SuspendThread(HANDLE handle) {
    HANDLE_Mac* acquired = HANDLE_Mac::Acquire(handle);
    if (acquired == nullptr)
        return 1;
    // Handles of other kinds are left alone, and the result is 1 either way.
    if (ThreadHANDLE* thread = dynamic_cast<ThreadHANDLE*>(acquired))
        thread->DisableRunnableState();
    acquired->Release();
    return 1;
}

DWORD ResumeThread(HANDLE handle) {
    HANDLE_Mac* acquired = HANDLE_Mac::Acquire(handle);
    if (acquired == nullptr)
        return 0;
    if (ThreadHANDLE* thread = dynamic_cast<ThreadHANDLE*>(acquired))
        thread->EnableRunnableState();
    acquired->Release();
    return 0;
}

BOOL SetThreadPriority(HANDLE, int) {
    return 1;
}

void ExitThread(DWORD code) {
    ThreadHANDLE::ExitCurrent(code);
}

void _endthreadex(unsigned code) {
    ThreadHANDLE::ExitCurrent(code);
}

HANDLE GetCurrentThread_Win32() {
    if (ThreadHANDLE* handle = ThreadHANDLE::CurrentHandle())
        return static_cast<HANDLE_Mac*>(handle);
    // A thread without an id is registered here but still gets null, as it has no ThreadHANDLE of
    // its own.
    if (ThreadHANDLE::CurrentID() == 0 && ThreadHANDLE::IDsIssued() >= 2) {
        PVX::OnCreateThread("Non-PVX");
        return nullptr;
    }
    // The UI thread acts for the game thread.
    return static_cast<HANDLE_Mac*>(ThreadHANDLE::FindByID(2));
}

DWORD GetCurrentThreadId() {
    DWORD id = ThreadHANDLE::CurrentID();
    if (id != 0)
        return id;
    // Before two ids exist the caller is told 2, the id GetCurrentThread_Win32 falls back to, and
    // none is assigned.
    if (ThreadHANDLE::IDsIssued() < 2)
        return 2;
    PVX::OnCreateThread("Non-PVX");
    return ThreadHANDLE::CurrentID();
}

void Sleep(DWORD ms) {
    SleepEx(ms, FALSE);
}

DWORD SleepEx(DWORD ms, BOOL) {
    timespec remaining;
    remaining.tv_sec = ms / 1000;
    // 1500 ms becomes 1 s and 500000000 ns. Zero becomes 1 ns, so the call still asks for a sleep.
    remaining.tv_nsec = ms == 0 ? 1 : static_cast<long>(ms % 1000) * 1000000L;
    // nanosleep writes the unslept time back, so a sleep interrupted by a signal resumes with the
    // rest instead of starting over.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
    return 0;
}

BOOL CloseHandle(HANDLE handle) {
    // Null and INVALID_HANDLE_VALUE count as closed already: success, with the last error
    // untouched.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return 1;
    HANDLE_Mac* acquired = HANDLE_Mac::Acquire(handle);
    if (acquired == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int result = acquired->CloseHandle();
    acquired->Release();
    return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    if (handle == nullptr)
        return 0;
    HANDLE_Mac* acquired = HANDLE_Mac::Acquire(handle);
    if (acquired == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The acquired reference is held for the whole wait and given up only afterwards.
    DWORD result = acquired->WaitForSingleObject(ms);
    acquired->Release();
    return result;
}
