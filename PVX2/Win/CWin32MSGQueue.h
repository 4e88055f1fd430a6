#pragma once
// A thread's Windows-style message queue: messages posted to it (by program
// calls or by the event translation) and messages sent to its windows from
// other threads. Any thread adds; only the owning thread retrieves and serves.
//
// Locks: the posted lock guards the posted list, the sent lock the sent
// list; they are never held together, nor while a window procedure runs.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "PVXWinTypes.h"

// One queued message; posted is false for input from the event translation.
struct MSG_Mac_t {
    MSG msg;
    bool posted;
};

class CWin32MSGQueue {
public:
    // The result a cross-thread sender waits on. Shared between the sender
    // and the queue, so either may go first.
    class SendResult {
    public:
        void Fulfil(LRESULT value);
        // True once fulfilled; waits no later than deadline.
        bool WaitUntil(std::chrono::steady_clock::time_point deadline);
        LRESULT Value();

    private:
        std::mutex mLock;
        std::condition_variable mDone;
        bool mFulfilled = false;
        LRESULT mValue = 0;
    };

    struct SendMsg {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool wide;
        std::shared_ptr<SendResult> result;
    };

    CWin32MSGQueue() = default;
    // Senders still waiting are answered 0.
    ~CWin32MSGQueue();
    CWin32MSGQueue(const CWin32MSGQueue&) = delete;
    CWin32MSGQueue& operator=(const CWin32MSGQueue&) = delete;

    // Appends to the posted list. A WM_TIMER whose window and wParam equal
    // those of a WM_TIMER already waiting is dropped.
    void Add(const MSG& msg, bool posted);

    // Called on the sending thread, this being the queue of the window's
    // thread. notify: returns 1 at once. Otherwise waits for the result,
    // serving the sender's own sent list every 8 ms; 0 once WinMain has
    // stopped running (the unserved message is then withdrawn).
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide, bool notify);

    // Owning thread: serves every message of the sent list, oldest first.
    void ProcessSendQ();

    // Owning thread: serves the sent list, then copies the first qualifying
    // posted message into msg (removing it when asked). Order: posted
    // messages, then input, then WM_TIMER, then WM_QUIT; message 0 never.
    bool GetNext(MSG* msg, HWND window, UINT min, UINT max, bool remove);

    // Removes every posted message of window, or all of them for null.
    void Purge(HWND window);

    // Wake-ups for a thread waiting for a message: take the count, look for
    // a message, then wait until the count moves on.
    uint64_t WakeCount();
    void WaitForWake(uint64_t seen);
    // As WaitForWake, no later than deadline: false when it passed first.
    bool WaitForWakeUntil(uint64_t seen, std::chrono::steady_clock::time_point deadline);

private:
    void Wake();
    void Withdraw(const SendResult* result);

    std::deque<MSG_Mac_t> mPosted;
    std::mutex mPostedLock;
    std::deque<SendMsg> mSent;
    std::mutex mSentLock;

    std::mutex mWakeLock;
    std::condition_variable mWakeCondition;
    uint64_t mWakeCount = 0;
};
