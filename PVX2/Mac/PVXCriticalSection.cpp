/*
 * Wraps one recursive pthread mutex: the constructor builds it through Init, Lock makes up to
 * mSpinCount non-blocking tries before it waits, and the destructor destroys it if Init has run.
 */
#include "PVXCriticalSection.h"

PVXCriticalSection::PVXCriticalSection() {
    Init();
}

PVXCriticalSection::~PVXCriticalSection() {
    if (mInitialized)
        pthread_mutex_destroy(&mMutex);
}

void PVXCriticalSection::Init() {
    // Initialising the mutex again while a thread holds it would lose the lock.
    if (mInitialized)
        return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    mSpinCount = kSpinCount;
    mInitialized = true;
}

void PVXCriticalSection::Lock() {
    for (int i = 0; i < mSpinCount; ++i) {
        if (pthread_mutex_trylock(&mMutex) == 0)
            return;
    }
    pthread_mutex_lock(&mMutex);
}

bool PVXCriticalSection::TryLock() {
    return pthread_mutex_trylock(&mMutex) == 0;
}

void PVXCriticalSection::Unlock() {
    pthread_mutex_unlock(&mMutex);
}
