/*
 * Replaces the global table of window hooks with lambdas that work on an in-memory list of window
 * records, so message code can be tested without real windows. The lambdas capture nothing and
 * reach the list through sCurrent, so one FakeWindows at a time can be in use. Window procedures
 * log their calls in gRecorder, which a test empties with Take, while QueueThread and
 * PumpUntilQuit provide threads that pump messages.
 */
#include "test_MsgQueueSupport.h"

#include <algorithm>

#include "PVXThreadAPI.h"
#include "WinMsgPump.h"
#include "WinMsgWindowHooks.h"
#include "WinMsgWndProc.h"

namespace msgtest {

FakeWindows* FakeWindows::sCurrent = nullptr;
Recorder gRecorder;

// Compares the handle as a plain address before anything dereferences it, so a killed or made-up
// handle gives null. Callers use the record after the lock is gone, which works because mWindows
// keeps even killed records allocated.
FakeWindows::Window* FakeWindows::Find(HWND window) {
    FakeWindows* self = sCurrent;
    Window* record = reinterpret_cast<Window*>(window);
    std::lock_guard<std::mutex> lock(self->mLock);
    return std::find(self->mLive.begin(), self->mLive.end(), record) != self->mLive.end() ? record : nullptr;
}

FakeWindows::FakeWindows() : mSaved(PVX::gWinMsgWindowHooks) {
    sCurrent = this;
    PVX::WinMsgWindowHooks& hooks = PVX::gWinMsgWindowHooks;
    hooks.IsLive = [](HWND window) { return Find(window) != nullptr; };
    hooks.OwnerThread = [](HWND window) {
        Window* record = Find(window);
        return record != nullptr ? record->owner : 0u;
    };
    hooks.ListWindowsWithSDLWindow = [](std::vector<HWND>& out) {
        std::lock_guard<std::mutex> lock(sCurrent->mLock);
        for (Window* record : sCurrent->mLive)
            if (record->hasSDLWindow)
                out.push_back(reinterpret_cast<HWND>(record));
    };
    hooks.GetWindowValue = [](HWND window, int index) -> LONG_PTR {
        Window* record = Find(window);
        return record != nullptr ? record->values[index] : 0;
    };
    hooks.SetWindowValue = [](HWND window, bool wide, int index, LONG_PTR value) -> LONG_PTR {
        Window* record = Find(window);
        if (record == nullptr)
            return 0;
        LONG_PTR previous = record->values[index];
        // This index holds a procedure handle, so both values are wrapped. The old one needs the
        // old width, which is why wideProc changes only after previous is computed.
        if (index == GWLP_WNDPROC) {
            previous = PVXAllocWndProc(record->wideProc, reinterpret_cast<WNDPROC>(previous));
            value = PVXAllocWndProc(wide, reinterpret_cast<WNDPROC>(value));
            record->wideProc = wide;
        }
        record->values[index] = value;
        return previous;
    };
    hooks.WindowClass = [](HWND window) -> const WNDCLASSEXA* {
        Window* record = Find(window);
        return record != nullptr ? record->windowClass : nullptr;
    };
    hooks.DestroyWindow = [](HWND window) -> BOOL {
        sCurrent->destroyed.push_back(window);
        sCurrent->Kill(window);
        return 1;
    };
    hooks.ShowWindow = [](HWND window, int command) -> BOOL {
        sCurrent->shown.emplace_back(window, command);
        return 0;
    };
    hooks.SetCursor = [](HCURSOR cursor) { sCurrent->cursors.push_back(cursor); };
    hooks.LogicalMousePosition = [] { return POINT{12, 34}; };
}

FakeWindows::~FakeWindows() {
    // The hooks go back first, because the lambdas dereference sCurrent.
    PVX::gWinMsgWindowHooks = mSaved;
    sCurrent = nullptr;
}

HWND FakeWindows::Create(DWORD ownerThread, WNDPROC proc, bool wide, bool hasSDLWindow,
                         const WNDCLASSEXA* windowClass) {
    auto record = std::make_unique<Window>(Window{ownerThread, wide, hasSDLWindow, windowClass, {}});
    HWND window = reinterpret_cast<HWND>(record.get());
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLive.push_back(record.get());
        mWindows.push_back(std::move(record));
    }
    // Uses the hook so that the procedure is stored as a handle. It must stay outside the block
    // above: Find locks the same non-recursive mutex.
    PVX::gWinMsgWindowHooks.SetWindowValue(window, wide, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    return window;
}

void FakeWindows::Kill(HWND window) {
    std::lock_guard<std::mutex> lock(mLock);
    // The record stays owned by mWindows, so a later Create cannot reuse its address and revive a
    // stale handle.
    std::erase(mLive, reinterpret_cast<Window*>(window));
}

QueueThread::QueueThread(std::function<void()> body) : mBody(std::move(body)) {
    // The new thread gets this and may run at once, so mBody is set beforehand and the object must
    // not move.
    mHandle = CreateThread(nullptr, 0, Run, this, 0, &mId);
}

QueueThread::~QueueThread() {
    Join();
}

void QueueThread::Join() {
    // Null after an earlier Join or a failed creation, so the destructor can follow an explicit
    // Join.
    if (mHandle == nullptr)
        return;
    WaitForSingleObject(mHandle, INFINITE);
    CloseHandle(mHandle);
    mHandle = nullptr;
}

DWORD QueueThread::Run(LPVOID self) {
    static_cast<QueueThread*>(self)->mBody();
    return 0;
}

void Recorder::Add(const Call& call) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(call);
}

std::vector<Call> Recorder::Take() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Call> taken;
    // Swapping under the lock hands over and clears in one step, so no call is lost in between.
    taken.swap(calls);
    return taken;
}

LRESULT RecordingProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    gRecorder.Add(Call{window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT AnsiEchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    gRecorder.Add(Call{window, message, wParam, lParam});
    // A wParam of 5 gives 1005 here and 2005 from WideEchoProc, so the result tells which one ran.
    return static_cast<LRESULT>(wParam) + 1000;
}

LRESULT WideEchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    gRecorder.Add(Call{window, message, wParam, lParam});
    return static_cast<LRESULT>(wParam) + 2000;
}

void PumpUntilQuit() {
    MSG msg;
    // Stops on 0 and also on a negative result, which would otherwise loop forever.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace msgtest
