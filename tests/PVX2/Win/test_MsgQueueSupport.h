#pragma once
// Stand-ins for the window objects the message functions reach through
// their hooks, and threads that own message queues.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "PVXWinTypes.h"
#include "WinMessages.h"
#include "WinMsgWindowHooks.h"

namespace msgtest {

struct Call {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Call&) const = default;
};

// A window list behind the hooks for the object's life (the hooks found
// are restored after). Windows are plain records; the window values follow
// the rules of the real window object (index -4 keeps a procedure handle).
class FakeWindows {
public:
    FakeWindows();
    ~FakeWindows();

    HWND Create(DWORD ownerThread, WNDPROC proc, bool wide = false, bool hasSDLWindow = true,
                const WNDCLASSEXA* windowClass = nullptr);
    void Kill(HWND window);

    std::vector<HWND> destroyed;
    std::vector<std::pair<HWND, int>> shown;
    std::vector<HCURSOR> cursors;

    static FakeWindows* sCurrent;

private:
    struct Window {
        DWORD owner;
        bool wideProc;
        bool hasSDLWindow;
        const WNDCLASSEXA* windowClass;
        std::map<int, LONG_PTR> values;
    };
    static Window* Find(HWND window);

    PVX::WinMsgWindowHooks mSaved;
    std::mutex mLock;
    std::vector<std::unique_ptr<Window>> mWindows;
    std::vector<Window*> mLive;
};

// A thread made through CreateThread (so it owns a queue) running body.
class QueueThread {
public:
    explicit QueueThread(std::function<void()> body);
    ~QueueThread();  // waits for the end
    DWORD Id() const { return mId; }
    void Join();

private:
    static DWORD Run(LPVOID self);
    std::function<void()> mBody;
    HANDLE mHandle = nullptr;
    DWORD mId = 0;
};

// Records every call of the window procedures below.
struct Recorder {
    std::mutex lock;
    std::vector<Call> calls;
    void Add(const Call& call);
    std::vector<Call> Take();
};
extern Recorder gRecorder;

// Records, then hands the message to DefWindowProcA.
LRESULT RecordingProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Record and return wParam + 1000 (ANSI) or + 2000 (wide).
LRESULT AnsiEchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WideEchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Pumps with GetMessageA and DispatchMessageA until WM_QUIT.
void PumpUntilQuit();

}  // namespace msgtest
