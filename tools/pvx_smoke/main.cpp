// Starts the runtime with a stand-in game entry that checks the game thread,
// the UI task queue and the command line. Exit code 0 when every check
// passed and the code went through the exit hook.
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <vector>

#include "Hooks.h"
#include "PVXMain.h"
#include "PVXRuntime.h"
#include "PVXThreadAPI.h"
#include "PVXUITasks.h"

namespace {

// Neither 0 nor one of the failure codes 10 to 15, so a pass that skips BeforeExit still ends as
// nonzero.
const int kPassed = 3;
const int kTaskCount = 1000;
bool sAfterWinMain = false;

// Asks for the attributes of the running thread itself; if they cannot be read the size stays 0
// and the stack check fails.
size_t CurrentStackSize() {
    pthread_attr_t attributes;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return size;
}

int Fail(int code, const char* what) {
    std::fprintf(stderr, "pvx_smoke: %s\n", what);
    return code;
}

int SmokeWinMain(HINSTANCE, HINSTANCE, char* commandLine, int show) {
    if (GetCurrentThreadId() != 2)
        return Fail(10, "the entry function is not on thread 2");
    if (CurrentStackSize() < PVX::Internal::kGameThreadStackSize)
        return Fail(11, "the game thread's stack is below 8 MiB");
    if (std::strcmp(commandLine, "alpha beta") != 0 || show != 5)
        return Fail(12, "unexpected command line");
    if (!PVX::Initialized() || !PVX::Internal::mWinMainRunning.load())
        return Fail(13, "runtime not marked running");

    // The tasks fill both vectors by reference and without a lock, so each must have finished when
    // DoUITask returns.
    std::vector<int> order;
    std::vector<DWORD> ids;
    for (int i = 0; i < kTaskCount; ++i) {
        PVX::Internal::DoUITask(std::packaged_task<void()>([&order, &ids, i] {
            order.push_back(i);
            ids.push_back(GetCurrentThreadId());
        }));
    }
    if (order.size() != static_cast<size_t>(kTaskCount))
        return Fail(14, "UI tasks lost");
    // The size check above comes first, which keeps these indexes in range.
    for (int i = 0; i < kTaskCount; ++i) {
        if (order[i] != i || ids[i] != 1)
            return Fail(15, "UI task out of order or not on thread 1");
    }
    return kPassed;
}

class SmokeHooks : public Hooks {
public:
    void AfterWinMain() override { sAfterWinMain = true; }
    // Turns the entry's code into the exit code: 3 becomes 0 only if AfterWinMain ran before, and
    // otherwise stays 3; 12 stays 12; a plain 0 becomes 1, since the entry never returns it.
    int BeforeExit(int code, bool) override {
        if (code == kPassed && sAfterWinMain)
            return 0;
        return code != 0 ? code : 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Static, so the hooks last until the process exits rather than living in main's frame.
    static SmokeHooks hooks;
    PVX::Main(argc, argv, hooks, SmokeWinMain);
}
