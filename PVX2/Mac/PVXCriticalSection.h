#pragma once
// A recursive lock that spins with non-blocking tries before it blocks.
// The owning thread may lock it again and must unlock it as often.
#include <pthread.h>

class PVXCriticalSection {
public:
    static const int kSpinCount = 150;

    PVXCriticalSection();  // ready to use: calls Init
    ~PVXCriticalSection();
    PVXCriticalSection(const PVXCriticalSection&) = delete;
    PVXCriticalSection& operator=(const PVXCriticalSection&) = delete;

    // Creates the recursive mutex and sets the spin count; once only.
    void Init();
    void Lock();
    bool TryLock();
    void Unlock();

private:
    pthread_mutex_t mMutex;
    int mSpinCount = 0;
    bool mInitialized = false;
};

// Holds a PVXCriticalSection locked for its lifetime.
class PVXScopeLock {
public:
    explicit PVXScopeLock(PVXCriticalSection& section) : mSection(section) { mSection.Lock(); }
    ~PVXScopeLock() { mSection.Unlock(); }
    PVXScopeLock(const PVXScopeLock&) = delete;
    PVXScopeLock& operator=(const PVXScopeLock&) = delete;

private:
    PVXCriticalSection& mSection;
};
