#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>

#include "CQelCriticalSection.h"
#include "PVXWinTypes.h"

// The process-wide worker that carries out one file read at a time in the
// background while the game thread polls for completion. The client creates
// it when it starts its services and destroys it when it stops them.
class CQelFileThread {
public:
    CQelFileThread();
    // Ends the worker (a sleeping one needs no request to notice) and waits
    // for it.
    ~CQelFileThread();
    CQelFileThread(const CQelFileThread&) = delete;
    CQelFileThread& operator=(const CQelFileThread&) = delete;

    // Game thread: takes over a request and wakes the worker. The previous
    // request must be done.
    void Request(FILE* stream, void* buffer, unsigned size, unsigned count);
    int IsDone() const { return m_bDone.load(std::memory_order_acquire); }

    // Carries out the pending request under the lock and clears it.
    void AsyncRead();

    HANDLE m_hThread;
    DWORD m_nThreadId;
    CQelCriticalSection m_Lock;  // guards the request, the result and the pending flag
    std::atomic<int32_t> m_bDone;
    int32_t m_bExit;
    FILE* m_pRequestStream;
    unsigned m_nRequestSize;
    unsigned m_nRequestCount;
    int32_t m_nBytesRead;
    void* m_pRequestBuffer;

private:
    static DWORD AsyncReadThreadProc(LPVOID self);
    DWORD Run();
    void Wake();

    // Set with each request and cleared by AsyncRead, both under the lock;
    // the worker sleeps only while it is clear, so no wake-up is lost.
    bool m_bPending;
    bool m_bResumed;  // the suspended start has been released
    std::condition_variable_any m_Wake;
};

// Null while the client's services are stopped; a file then reads at once.
extern CQelFileThread* g_QelFileThread;
