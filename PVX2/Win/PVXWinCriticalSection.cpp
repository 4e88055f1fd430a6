/*
 * Backs each section with a heap-allocated recursive pthread mutex kept in its LockSemaphore
 * field, so a section must be initialised before it is entered and deleted only when no thread
 * holds or waits for it.
 */
#include "PVXWinCriticalSection.h"

#include <cstring>
#include <pthread.h>

#include "PVXCriticalSection.h"

namespace {

pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section) {
    return static_cast<pthread_mutex_t*>(section->LockSemaphore);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    std::memset(section, 0, sizeof(*section));
    pthread_mutex_t* mutex = new pthread_mutex_t;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    section->LockSemaphore = mutex;
    section->SpinCount = PVXCriticalSection::kSpinCount;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_t* mutex = MutexOf(section);
    // Short holds are ridden out here without sleeping; a SpinCount of 0 skips the loop and goes
    // straight to the blocking lock.
    for (ULONG_PTR i = 0; i < section->SpinCount; ++i) {
        if (pthread_mutex_trylock(mutex) == 0)
            return;
    }
    pthread_mutex_lock(mutex);
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_unlock(MutexOf(section));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_t* mutex = MutexOf(section);
    // A zeroed section has no mutex, so deleting the same section twice does nothing the second
    // time.
    if (mutex != nullptr) {
        pthread_mutex_destroy(mutex);
        delete mutex;
    }
    std::memset(section, 0, sizeof(*section));
}
