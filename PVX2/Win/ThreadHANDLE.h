#pragma once
// A Windows-style thread over a POSIX thread: a Windows thread id unique for
// the run, an optional suspended start, waits for the end of the thread, and
// the thread's window-message queue.
#include <condition_variable>
#include <mutex>
#include <pthread.h>

#include "HANDLE_Mac.h"

class CWin32MSGQueue;

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

class ThreadHANDLE : public HANDLE_Mac {
public:
    typedef DWORD (*StartFunction)(LPVOID);

    static const DWORD kMinimumStackSize = 524288;

    // With a start function: starts a thread (stack at least 512 KiB) that
    // waits for ResumeThread first when suspended. Without one: stands for
    // the calling thread. Check Started() before use.
    ThreadHANDLE(StartFunction start, LPVOID argument, DWORD stackSize, bool suspended);

    // 0 once the thread has ended; WAIT_TIMEOUT when it still runs after ms
    // (INFINITE waits for the end).
    DWORD WaitForSingleObject(DWORD ms) override;

    // Blocks the calling thread until the next ResumeThread on this handle.
    void DisableRunnableState();
    void EnableRunnableState();

    bool Started() const { return mStarted; }
    DWORD GetID() const { return mID; }
    DWORD GetExitCode() const;
    bool IsRunning() const;

    // The thread's window-message queue, built and destroyed with the handle.
    CWin32MSGQueue* mpMsgQueue = nullptr;

    // Thread registry and per-thread values shared with the thread services.
    static DWORD CurrentID();  // 0 when none yet
    static void SetCurrentID(DWORD id);
    static ThreadHANDLE* CurrentHandle();  // null for threads not made here
    static DWORD NextID();                 // hands out the next id
    static DWORD IDsIssued();
    static ThreadHANDLE* FindByID(DWORD id);           // under the registry lock
    [[noreturn]] static void ExitCurrent(DWORD code);  // ends the calling thread with code
    static bool TakeFreshThreadFlag();                 // true once on a thread started here

protected:
    ~ThreadHANDLE() override;

private:
    static void* ThreadProc(void* handle);
    void RunOnThread();
    void Ended(DWORD code);
    void Register();
    void Unregister();

    DWORD mID;
    pthread_t mThread;
    bool mStarted = false;
    bool mSuspendedAtStart;
    bool mRunnable = true;
    std::mutex mGateLock;
    std::condition_variable mGateCondition;
    mutable std::mutex mEndLock;
    std::condition_variable mEndCondition;
    bool mRunning = false;  // the thread reference: cleared when the thread ends
    DWORD mExitCode = STILL_ACTIVE;
    StartFunction mStart;
    LPVOID mArgument;
};
