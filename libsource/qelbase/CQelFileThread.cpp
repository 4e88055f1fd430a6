/*
 * Runs one stdio read at a time on a worker thread, handing it over through fields guarded by one
 * lock. Request fills them and wakes the worker, whose loop calls AsyncRead; that publishes the
 * byte count and sets the done flag, which the requester polls without the lock. Without a worker
 * thread, Request does the read itself before returning.
 */
#include "CQelFileThread.h"

#include <mutex>

#include "PVXThreadAPI.h"

CQelFileThread* g_QelFileThread = nullptr;

namespace {

// Lets the condition variable release and retake the critical section.
class LockRef {
public:
    explicit LockRef(CQelCriticalSection& lock) : m_lock(lock) {}
    void lock() { m_lock.EnterCriticalSection(); }
    void unlock() { m_lock.LeaveCriticalSection(); }

private:
    CQelCriticalSection& m_lock;
};

}  // namespace

CQelFileThread::CQelFileThread()
    : m_hThread(nullptr),
      m_nThreadId(0),
      m_bDone(1),
      m_bExit(0),
      m_pRequestStream(nullptr),
      m_nRequestSize(0),
      m_nRequestCount(0),
      m_nBytesRead(0),
      m_pRequestBuffer(nullptr),
      m_bPending(false),
      m_bResumed(false) {
    m_hThread =
        CreateThread(nullptr, 0, &CQelFileThread::AsyncReadThreadProc, this, CREATE_SUSPENDED, &m_nThreadId);
    if (m_hThread != nullptr) {
        SetThreadPriority(m_hThread, 0);
    }
}

CQelFileThread::~CQelFileThread() {
    if (m_hThread != nullptr) {
        // Waits here while a read is in progress, since AsyncRead holds the lock throughout.
        m_Lock.EnterCriticalSection();
        m_bExit = 1;
        m_Lock.LeaveCriticalSection();
        Wake();
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
}

void CQelFileThread::Request(FILE* stream, void* buffer, unsigned size, unsigned count) {
    m_Lock.EnterCriticalSection();
    m_bDone.store(0, std::memory_order_release);
    m_pRequestStream = stream;
    m_pRequestBuffer = buffer;
    m_nRequestSize = size;
    m_nRequestCount = count;
    m_bPending = true;
    m_Lock.LeaveCriticalSection();
    if (m_hThread == nullptr) {
        // No worker could be started: a poller would wait for ever, so the
        // read is carried out here.
        AsyncRead();
        return;
    }
    Wake();
}

void CQelFileThread::AsyncRead() {
    m_Lock.EnterCriticalSection();
    m_nBytesRead = 0;
    if (m_pRequestStream != nullptr && m_pRequestBuffer != nullptr) {
        size_t read = std::fread(m_pRequestBuffer, m_nRequestSize, m_nRequestCount, m_pRequestStream);
        // Only whole elements count: size 4 and count 10 with 30 bytes left gives 7 elements, so
        // 28.
        m_nBytesRead = static_cast<int32_t>(m_nRequestSize * static_cast<unsigned>(read));
    }
    m_pRequestStream = nullptr;
    m_pRequestBuffer = nullptr;
    m_nRequestSize = 0;
    m_nRequestCount = 0;
    m_bPending = false;
    // Stored last with release order, so a poller that sees 1 also sees the filled buffer.
    m_bDone.store(1, std::memory_order_release);
    m_Lock.LeaveCriticalSection();
}

// Game thread only.
void CQelFileThread::Wake() {
    // The thread starts suspended, so the first call must resume it, even from the destructor,
    // whose wait would otherwise never end.
    if (!m_bResumed) {
        m_bResumed = true;
        ResumeThread(m_hThread);
    }
    m_Wake.notify_one();
}

DWORD CQelFileThread::AsyncReadThreadProc(LPVOID self) {
    return static_cast<CQelFileThread*>(self)->Run();
}

DWORD CQelFileThread::Run() {
    LockRef lock(m_Lock);
    std::unique_lock<LockRef> hold(lock);
    while (!m_bExit) {
        if (m_bPending) {
            // The lock is already held here and AsyncRead enters it again, so it must be
            // re-entrant.
            AsyncRead();
        } else {
            // Releases the lock while asleep; a spurious wake-up just rechecks both flags.
            m_Wake.wait(hold);
        }
    }
    return 1;
}
