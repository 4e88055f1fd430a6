/*
 * Keeps two lists for one thread, posted messages and messages sent from other threads, and hands
 * them to that thread when it asks. Send puts an entry on the sent list, wakes the owner and waits
 * on a shared result. The owner's ProcessSendQ runs the window procedure and fulfils that result.
 * GetNext serves the sent list first, then picks a posted message by priority. Both ways of adding
 * end in Wake, which moves a counter that idle threads watch, so a message arriving just before
 * the wait is not missed.
 */
#include "CWin32MSGQueue.h"

#include <chrono>

#include "PVXRuntime.h"
#include "PVXThreadAPI.h"
#include "WinMessages.h"
#include "WinMsgWndProc.h"

namespace {

// How long a waiting sender sleeps between services of its own sent list.
const std::chrono::nanoseconds kSendWaitSlice(8000000);

// Looks the procedure up when the message is served, not when it was sent, so a procedure replaced
// in between is the one that runs. The lookup and the call use the same character width.
LRESULT CallProcOf(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide) {
    if (wide) {
        WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        return CallWindowProcW(proc, window, message, wParam, lParam);
    }
    WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    return CallWindowProcA(proc, window, message, wParam, lParam);
}

bool InRange(UINT message, UINT lo, UINT hi) {
    return message >= lo && message <= hi;
}

}  // namespace

// The first value stands and a later call changes nothing. Waiters are notified after the lock is
// released, so a woken sender does not run straight into a held mutex.
void CWin32MSGQueue::SendResult::Fulfil(LRESULT value) {
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mFulfilled)
            return;
        mValue = value;
        mFulfilled = true;
    }
    mDone.notify_all();
}

bool CWin32MSGQueue::SendResult::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mLock);
    // The predicate is tested before sleeping, so a result fulfilled before the wait began is seen
    // at once, and a spurious wake-up does not count as an answer.
    return mDone.wait_until(lock, deadline, [this] { return mFulfilled; });
}

LRESULT CWin32MSGQueue::SendResult::Value() {
    std::lock_guard<std::mutex> lock(mLock);
    return mValue;
}

CWin32MSGQueue::~CWin32MSGQueue() {
    for (SendMsg& entry : mSent)
        entry.result->Fulfil(0);
}

void CWin32MSGQueue::Add(const MSG& msg, bool posted) {
    {
        std::lock_guard<std::mutex> lock(mPostedLock);
        // Timers would pile up if the thread retrieved more slowly than they fire. With window A
        // and wParam 1 waiting, a second such timer is dropped while wParam 2 is queued. The early
        // return skips Wake because the waiting entry already caused one.
        if (msg.message == WM_TIMER) {
            for (const MSG_Mac_t& queued : mPosted) {
                if (queued.msg.message == WM_TIMER && queued.msg.hwnd == msg.hwnd &&
                    queued.msg.wParam == msg.wParam)
                    return;
            }
        }
        mPosted.push_back(MSG_Mac_t{msg, posted});
    }
    Wake();
}

LRESULT CWin32MSGQueue::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide,
                             bool notify) {
    auto result = std::make_shared<SendResult>();
    {
        std::lock_guard<std::mutex> lock(mSentLock);
        mSent.push_back(SendMsg{window, message, wParam, lParam, wide, result});
    }
    Wake();
    if (notify)
        return 1;
    ThreadHANDLE* self = PVX::GetCurrentThreadHANDLE();
    // Serving our own sent list while we wait keeps two threads that send to
    // each other from blocking for good.
    for (;;) {
        // If the sender owns this very queue, this call serves the message just added and the wait
        // below ends at once. A thread without a handle or queue just waits in slices.
        if (self != nullptr && self->mpMsgQueue != nullptr)
            self->mpMsgQueue->ProcessSendQ();
        if (!PVX::Internal::mWinMainRunning.load())
            break;
        if (result->WaitUntil(std::chrono::steady_clock::now() + kSendWaitSlice))
            break;
    }
    if (PVX::Internal::mWinMainRunning.load())
        return result->Value();
    // Nobody pumps any more: take the message back so it is never served
    // with parameters that pointed into this caller's frame.
    Withdraw(result.get());
    return 0;
}

// Matches by the address of the result, which is unique to one Send, since two entries may carry
// identical parameters. An entry already taken for serving is not found, and nothing happens.
void CWin32MSGQueue::Withdraw(const SendResult* result) {
    std::lock_guard<std::mutex> lock(mSentLock);
    for (auto it = mSent.begin(); it != mSent.end(); ++it) {
        if (it->result.get() == result) {
            mSent.erase(it);
            return;
        }
    }
}

void CWin32MSGQueue::ProcessSendQ() {
    for (;;) {
        SendMsg entry;
        {
            std::lock_guard<std::mutex> lock(mSentLock);
            if (mSent.empty())
                return;
            // The entry leaves the list before its procedure runs, with the lock released: the
            // procedure may itself send or retrieve messages, and a nested call then goes on with
            // the next entry instead of serving this one twice.
            entry = std::move(mSent.front());
            mSent.pop_front();
        }
        LRESULT value = CallProcOf(entry.window, entry.message, entry.wParam, entry.lParam, entry.wide);
        entry.result->Fulfil(value);
    }
}

// The window argument is unnamed and does not filter: messages for any window can qualify.
bool CWin32MSGQueue::GetNext(MSG* msg, HWND, UINT min, UINT max, bool remove) {
    ProcessSendQ();
    bool copied = false;
    {
        std::lock_guard<std::mutex> lock(mPostedLock);
        if (mPosted.empty())
            return false;
        // Min and max both 0 mean 1 to 0xFFFF; 0 and 0x0200 mean 1 to 0x0200. Starting at 1 is
        // what keeps message 0 out.
        UINT lo = min != 0 ? min : 1;
        UINT hi = (min != 0 || max != 0) ? max : 0xFFFF;
        auto qualifies = [lo, hi](int pass, const MSG_Mac_t& entry) {
            UINT message = entry.msg.message;
            switch (pass) {
                case 0:
                    return entry.posted && InRange(message, lo, hi);
                case 1:
                    return InRange(message, lo, hi) && message != WM_QUIT && message != WM_TIMER;
                case 2:
                    return message == WM_TIMER && InRange(message, lo, hi);
                default:
                    // The range is not consulted here, so a caller filtering for other messages
                    // still gets WM_QUIT once nothing else qualifies.
                    return message == WM_QUIT;
            }
        };
        // Each pass scans the whole list from its oldest entry, so priority comes before age and
        // age decides within a pass. Leaving both loops after a match also means the iterator is
        // not used after the erase.
        for (int pass = 0; pass < 4 && !copied; ++pass) {
            for (auto it = mPosted.begin(); it != mPosted.end(); ++it) {
                if (!qualifies(pass, *it))
                    continue;
                *msg = it->msg;
                if (remove)
                    mPosted.erase(it);
                copied = true;
                break;
            }
        }
    }
    ProcessSendQ();
    return copied;
}

// Touches the posted list only; messages already sent to the window stay queued, because their
// senders are waiting for an answer.
void CWin32MSGQueue::Purge(HWND window) {
    std::lock_guard<std::mutex> lock(mPostedLock);
    if (window == nullptr) {
        mPosted.clear();
        return;
    }
    std::erase_if(mPosted, [window](const MSG_Mac_t& entry) { return entry.msg.hwnd == window; });
}

uint64_t CWin32MSGQueue::WakeCount() {
    std::lock_guard<std::mutex> lock(mWakeLock);
    return mWakeCount;
}

void CWin32MSGQueue::WaitForWake(uint64_t seen) {
    std::unique_lock<std::mutex> lock(mWakeLock);
    // If seen is 5 and a message arrives before this wait, the count is already 6 and the call
    // returns without sleeping.
    mWakeCondition.wait(lock, [this, seen] { return mWakeCount != seen; });
}

bool CWin32MSGQueue::WaitForWakeUntil(uint64_t seen, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mWakeLock);
    return mWakeCondition.wait_until(lock, deadline, [this, seen] { return mWakeCount != seen; });
}

void CWin32MSGQueue::Wake() {
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
        // Counting under the lock closes the gap between a waiter's test of the count and its
        // sleep.
        ++mWakeCount;
    }
    mWakeCondition.notify_all();
}
