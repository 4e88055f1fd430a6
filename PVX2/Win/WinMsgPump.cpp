/*
 * Carries messages from senders to window procedures through per-thread queues. A posted message
 * is routed by PostMessage_Core, stamped and queued by AddToQueue, taken out by the receiving
 * thread with GetMessageA or PeekMessageA, and run by DispatchMessageA. A sent message runs at
 * once when the caller owns the window; otherwise it goes through the owner's queue. Reading uses
 * the calling thread's own queue, while adding and sending reach a queue by thread id through
 * HeldQueue.
 */
#include "WinMsgPump.h"

#include <chrono>
#include <thread>
#include <vector>

#include "CWin32MSGQueue.h"
#include "PVXClock.h"
#include "PVXLastError.h"
#include "PVXThreadAPI.h"
#include "WinMsgWindowHooks.h"
#include "WinMsgWndProc.h"

namespace {

// Another thread's queue, with a reference on its thread handle so the
// queue outlives the call even when that thread ends meanwhile.
class HeldQueue {
public:
    // If the thread is unknown or its handle is no longer live, both members stay null and Get
    // returns null, which callers must check.
    explicit HeldQueue(DWORD threadId) {
        ThreadHANDLE* thread = PVX::GetThreadHANDLEByID(threadId);
        if (thread == nullptr)
            return;
        // Acquire re-checks that the handle is still live.
        mHeld = HANDLE_Mac::Acquire(static_cast<HANDLE>(static_cast<HANDLE_Mac*>(thread)));
        if (mHeld != nullptr)
            mQueue = thread->mpMsgQueue;
    }
    ~HeldQueue() {
        if (mHeld != nullptr)
            mHeld->Release();
    }
    // A copy would release the same reference twice.
    HeldQueue(const HeldQueue&) = delete;
    HeldQueue& operator=(const HeldQueue&) = delete;

    CWin32MSGQueue* Get() const { return mQueue; }

private:
    HANDLE_Mac* mHeld = nullptr;
    // Borrowed from the thread handle, so it must not be used after this object is gone.
    CWin32MSGQueue* mQueue = nullptr;
};

// The calling thread's queue; its own handle lives while it runs.
CWin32MSGQueue* CurrentQueue() {
    ThreadHANDLE* self = PVX::GetCurrentThreadHANDLE();
    return self != nullptr ? self->mpMsgQueue : nullptr;
}

// Reads the procedure at the time of the call, so one replaced through the window's GWLP_WNDPROC
// value takes effect for the next message.
LRESULT CallOwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide) {
    if (wide)
        return CallWindowProcW(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), window,
                               message, wParam, lParam);
    return CallWindowProcA(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), window,
                           message, wParam, lParam);
}

}  // namespace

BOOL PeekMessageW(MSG* msg, HWND window, UINT min, UINT max, UINT flags) {
    if (msg == nullptr)
        return 0;
    CWin32MSGQueue* queue = CurrentQueue();
    if (queue == nullptr)
        return 0;
    return queue->GetNext(msg, window, min, max, (flags & PM_REMOVE) != 0) ? 1 : 0;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT min, UINT max, UINT flags) {
    if (!PeekMessageW(msg, window, min, max, flags))
        return 0;
    // Converts the caller's record only after a message was found; on 0 there is nothing to
    // convert.
    msg->wParam = ConvertWPARAM_WtoA(msg->message, msg->wParam, nullptr);
    return 1;
}

// Returns 1 for a message, 0 for WM_QUIT and -1 on error, so a loop should test for a result above
// 0: -1 counts as true.
BOOL GetMessageA(MSG* msg, HWND window, UINT min, UINT max) {
    CWin32MSGQueue* queue = CurrentQueue();
    if (msg == nullptr || queue == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Take the wake count before looking, so a message added between the
    // look and the wait still ends the wait.
    for (;;) {
        uint64_t seen = queue->WakeCount();
        if (PeekMessageA(msg, window, min, max, PM_REMOVE))
            return msg->message == WM_QUIT ? 0 : 1;
        // If the count was 5 at the look and a new message has made it 6, this returns at once. A
        // wake need not bring a message that passes the filter, so the loop looks again.
        queue->WaitForWake(seen);
    }
}

// Reports whether a message is waiting and leaves it in the queue; the local record is only
// scratch space.
BOOL WaitMessageTimeout(DWORD ms) {
    CWin32MSGQueue* queue = CurrentQueue();
    if (queue == nullptr) {
        // Nothing can arrive: the whole time passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 0;
    }
    // A fixed end point keeps repeated wakes from extending the wait: with 100 ms, a wake after 60
    // ms that brings no message leaves 40.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MSG msg{};
    for (;;) {
        const uint64_t seen = queue->WakeCount();
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            return 1;
        // One last look after the time runs out catches a message that arrived right at the
        // deadline.
        if (!queue->WaitForWakeUntil(seen, deadline))
            return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) ? 1 : 0;
    }
}

// Returns 1 for the four key messages whether or not a character was posted; of these, only a
// backspace press posts WM_CHAR here.
BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr)
        return 0;
    switch (msg->message) {
        case WM_KEYDOWN:
            if (msg->wParam == VK_BACK)
                PostMessage_Core(0, msg->hwnd, WM_CHAR, VK_BACK, msg->lParam, false);
            return 1;
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return 1;
        default:
            return 0;
    }
}

LRESULT DispatchMessageA(const MSG* msg) {
    // The window may have been destroyed while its message sat in the queue.
    if (msg == nullptr || !PVX::WinMsg::IsLiveWindow(msg->hwnd))
        return 0;
    WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(msg->hwnd, GWLP_WNDPROC));
    if (proc == nullptr)
        return 0;
    return CallWindowProcA(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// The threadId counts only when the window is null or not live; a live window's message always
// goes to its owner thread.
BOOL PostMessage_Core(DWORD threadId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide) {
    // Handled before the conversion below, so each target's call receives the original wParam and
    // converts it once.
    if (window == HWND_BROADCAST) {
        std::vector<HWND> targets;
        PVX::WinMsg::WindowsWithSDLWindow(targets);
        for (HWND target : targets)
            PostMessage_Core(threadId, target, message, wParam, lParam, wide);
        return targets.empty() ? 0 : 1;
    }
    if (wide)
        wParam = ConvertWPARAM_WtoA(message, wParam, nullptr);
    if (!PVX::WinMsg::IsLiveWindow(window))
        window = nullptr;
    DWORD target = window != nullptr ? PVX::WinMsg::WindowOwnerThread(window) : threadId;
    // The zero time and point are filled in by AddToQueue.
    MSG msg = {window, message, wParam, lParam, 0, {0, 0}};
    MSG_Mac::AddToQueue(msg, target, true);
    return 1;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessage_Core(0, window, message, wParam, lParam, false);
}

// Queued for the calling thread, so it must be called on the thread whose GetMessageA loop is to
// end.
void PostQuitMessage(int) {
    PostMessage_Core(GetCurrentThreadId(), nullptr, WM_QUIT, 0, 0, false);
}

// The notify flag matters only when another thread owns the window; the owner itself calls the
// procedure directly either way. A broadcast drops the single results and returns 1 if there was a
// target.
LRESULT SendMessage_Core(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide, bool notify) {
    if (window == nullptr)
        return 0;
    if (window == HWND_BROADCAST) {
        std::vector<HWND> targets;
        PVX::WinMsg::WindowsWithSDLWindow(targets);
        for (HWND target : targets)
            SendMessage_Core(target, message, wParam, lParam, wide, notify);
        return targets.empty() ? 0 : 1;
    }
    if (!PVX::WinMsg::IsLiveWindow(window))
        return 0;
    DWORD owner = PVX::WinMsg::WindowOwnerThread(window);
    if (owner == GetCurrentThreadId())
        return CallOwnProc(window, message, wParam, lParam, wide);
    HeldQueue queue(owner);
    if (queue.Get() == nullptr)
        return 0;
    // The queue's reference is dropped only after Send has returned.
    return queue.Get()->Send(window, message, wParam, lParam, wide, notify);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage_Core(window, message, wParam, lParam, false, false);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage_Core(window, message, wParam, lParam, true, false);
}

BOOL SendNotifyMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return static_cast<BOOL>(SendMessage_Core(window, message, wParam, lParam, false, true));
}

namespace MSG_Mac {

// Time and pointer position are those of queuing, not of reading, and are written into the
// caller's msg.
void AddToQueue(MSG& msg, DWORD threadId, bool posted) {
    HeldQueue queue(threadId);
    if (queue.Get() == nullptr)
        return;
    msg.time = GetTickCount();
    msg.pt = PVX::WinMsg::LogicalMousePosition();
    queue.Get()->Add(msg, posted);
}

// Clears only the calling thread's queue, so it has to run on the window's owner thread, where
// posts to that window go.
void PurgeHWNDFromQueue(HWND window) {
    if (CWin32MSGQueue* queue = CurrentQueue())
        queue->Purge(window);
}

}  // namespace MSG_Mac
