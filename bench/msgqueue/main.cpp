// 10,000 messages posted to the calling thread's queue, then taken out the
// way the game's pump does: a look without removing, then GetMessageA. Runs
// on a thread made by CreateThread, since only those own a queue.
#include <benchmark/benchmark.h>

#include "PVXRuntime.h"
#include "PVXThreadAPI.h"
#include "WinMsgPump.h"

namespace {

const int kMessages = 10000;

void BM_PostPeekRemove10k(benchmark::State& state) {
    DWORD self = GetCurrentThreadId();
    MSG msg;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            PostMessage_Core(self, nullptr, WM_USER, static_cast<WPARAM>(i), 0, false);
        int taken = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && GetMessageA(&msg, nullptr, 0, 0) > 0)
            ++taken;
        if (taken != kMessages)
            state.SkipWithError("messages lost");
    }
}
BENCHMARK(BM_PostPeekRemove10k)->Unit(benchmark::kMillisecond);

DWORD RunBenchmarks(LPVOID) {
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PVX::Internal::SetInitialized(true);
    PVX::PrepareMainThread();
    HANDLE thread = CreateThread(nullptr, 0, RunBenchmarks, nullptr, 0, nullptr);
    if (thread == nullptr)
        return 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    benchmark::Shutdown();
    return 0;
}
