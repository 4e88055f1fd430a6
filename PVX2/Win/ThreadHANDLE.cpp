/*
 * Runs a start function on a detached POSIX thread and tracks that thread by id and by pthread_t.
 * The constructor starts and registers the thread; RunOnThread then sets the thread-local values,
 * waits at the gate if created suspended, and calls the start function, after which Ended records
 * the exit code and wakes the waiters. The gate lock serves suspend and resume, while the end lock
 * guards the exit code and running flag. A started thread holds a reference to its own handle, so
 * the object outlives a creator that closes it early.
 */
#include "ThreadHANDLE.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "CWin32MSGQueue.h"
#include "PVXCriticalSection.h"
#include "PVXThreadAPI.h"

namespace {

struct ThreadRegistry {
    std::atomic<DWORD> sWinThreadIDCounter{0};
    // Must allow re-entry by its owner: the constructor holds it while Register takes it again on
    // the same thread.
    PVXCriticalSection sOpenThreadsLock;
    std::map<pthread_t, ThreadHANDLE*> sPThreadToThreadHandle;
    std::map<DWORD, ThreadHANDLE*> sWinThreadIDToThreadHandle;
};

// Never destroyed: worker threads may still end while the process exits.
ThreadRegistry& Registry() {
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

thread_local DWORD stWinThreadID = 0;
thread_local ThreadHANDLE* stThreadHandle = nullptr;
thread_local bool stFreshThread = false;
// Carries the exit code to Ended, set either from the start function's return value or by
// ExitCurrent before it unwinds.
thread_local DWORD stExitCode = STILL_ACTIVE;

}  // namespace

ThreadHANDLE::ThreadHANDLE(StartFunction start, LPVOID argument, DWORD stackSize, bool suspended)
    : mpMsgQueue(new CWin32MSGQueue),
      mID(NextID()),
      mSuspendedAtStart(suspended),
      mRunnable(!suspended),
      mStart(start),
      mArgument(argument) {
    // Held across the start so a short-lived thread can't unregister itself
    // before it is registered.
    PVXScopeLock lock(Registry().sOpenThreadsLock);
    if (start == nullptr) {
        mThread = pthread_self();
        mStarted = true;
        mRunning = true;
        Register();
        return;
    }
    AddRef();  // the running thread's own reference, dropped when it ends
    mRunning = true;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, kMinimumStackSize));
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int failed = pthread_create(&mThread, &attributes, ThreadProc, this);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        // No thread will run to drop the reference taken above, so it is dropped here; Started()
        // stays false.
        mRunning = false;
        Release();
        return;
    }
    mStarted = true;
    Register();
}

ThreadHANDLE::~ThreadHANDLE() {
    delete mpMsgQueue;
}

void* ThreadHANDLE::ThreadProc(void* handle) {
    static_cast<ThreadHANDLE*>(handle)->RunOnThread();
    return nullptr;
}

void ThreadHANDLE::RunOnThread() {
    // Set before OnCreateThread, which gives an id to a thread that has none.
    stWinThreadID = mID;
    stThreadHandle = this;
    stFreshThread = true;
    PVX::OnCreateThread(mID <= 2 ? "WinMain" : "Win");
    if (mSuspendedAtStart) {
        std::unique_lock<std::mutex> gate(mGateLock);
        // The predicate makes a resume that arrives before this wait count: mRunnable is already
        // true and the thread passes straight through.
        mGateCondition.wait(gate, [this] { return mRunnable; });
    }
    // Runs on return and on ExitThread's unwinding alike.
    struct EndGuard {
        ThreadHANDLE* handle;
        ~EndGuard() { handle->Ended(stExitCode); }
    } guard{this};
    stExitCode = mStart(mArgument);
}

void ThreadHANDLE::Ended(DWORD code) {
    // The game thread (id 2) stays registered, and alive, for the whole run;
    // workers leave the registry before their waiters are released.
    if (mID > 2)
        Unregister();
    {
        std::lock_guard<std::mutex> lock(mEndLock);
        mExitCode = code;
        mRunning = false;
    }
    mEndCondition.notify_all();
    stThreadHandle = nullptr;
    // Must come last: it can drop the final reference, so no member may be touched after it.
    if (mID > 2)
        Release();
}

void ThreadHANDLE::ExitCurrent(DWORD code) {
    stExitCode = code;
    pthread_exit(nullptr);
}

DWORD ThreadHANDLE::WaitForSingleObject(DWORD ms) {
    std::unique_lock<std::mutex> lock(mEndLock);
    // The flag is tested before any wait, so a thread that has already ended gives WAIT_OBJECT_0
    // even with ms 0.
    auto ended = [this] { return !mRunning; };
    if (ms == INFINITE) {
        mEndCondition.wait(lock, ended);
        return WAIT_OBJECT_0;
    }
    return mEndCondition.wait_for(lock, std::chrono::milliseconds(ms), ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void ThreadHANDLE::DisableRunnableState() {
    std::unique_lock<std::mutex> gate(mGateLock);
    // Resumes are not counted: the flag is cleared first, so one made before this call does not
    // release it.
    mRunnable = false;
    mGateCondition.wait(gate, [this] { return mRunnable; });
}

void ThreadHANDLE::EnableRunnableState() {
    {
        std::lock_guard<std::mutex> gate(mGateLock);
        mRunnable = true;
    }
    mGateCondition.notify_all();
}

DWORD ThreadHANDLE::GetExitCode() const {
    std::lock_guard<std::mutex> lock(mEndLock);
    return mExitCode;
}

bool ThreadHANDLE::IsRunning() const {
    std::lock_guard<std::mutex> lock(mEndLock);
    return mRunning;
}

void ThreadHANDLE::Register() {
    ThreadRegistry& registry = Registry();
    PVXScopeLock lock(registry.sOpenThreadsLock);
    registry.sPThreadToThreadHandle[mThread] = this;
    registry.sWinThreadIDToThreadHandle[mID] = this;
}

void ThreadHANDLE::Unregister() {
    ThreadRegistry& registry = Registry();
    PVXScopeLock lock(registry.sOpenThreadsLock);
    auto byThread = registry.sPThreadToThreadHandle.find(mThread);
    // The system can reuse a pthread_t once its thread has ended, so an entry is removed only if
    // it still points at this handle.
    if (byThread != registry.sPThreadToThreadHandle.end() && byThread->second == this)
        registry.sPThreadToThreadHandle.erase(byThread);
    auto byID = registry.sWinThreadIDToThreadHandle.find(mID);
    if (byID != registry.sWinThreadIDToThreadHandle.end() && byID->second == this)
        registry.sWinThreadIDToThreadHandle.erase(byID);
}

DWORD ThreadHANDLE::CurrentID() {
    return stWinThreadID;
}

void ThreadHANDLE::SetCurrentID(DWORD id) {
    stWinThreadID = id;
}

ThreadHANDLE* ThreadHANDLE::CurrentHandle() {
    return stThreadHandle;
}

DWORD ThreadHANDLE::NextID() {
    // The atomic increment gives each caller a different id, starting with 1 from a counter of 0.
    return ++Registry().sWinThreadIDCounter;
}

DWORD ThreadHANDLE::IDsIssued() {
    return Registry().sWinThreadIDCounter.load();
}

ThreadHANDLE* ThreadHANDLE::FindByID(DWORD id) {
    ThreadRegistry& registry = Registry();
    PVXScopeLock lock(registry.sOpenThreadsLock);
    auto found = registry.sWinThreadIDToThreadHandle.find(id);
    return found != registry.sWinThreadIDToThreadHandle.end() ? found->second : nullptr;
}

bool ThreadHANDLE::TakeFreshThreadFlag() {
    bool fresh = stFreshThread;
    stFreshThread = false;
    return fresh;
}
