// The shell's own cost per frame (an empty client, no renderer device, no
// window) and the 30 frames-per-second cap: its mean frame and the share of
// a core it takes (cpu_share = processor time / wall time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "CAppManager.h"
#include "FrameRateCap.h"
#include "WinMain.h"
#include "WinMainFrameLoop.h"

namespace {

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_EmptyFrame(benchmark::State& state) {
    g_pAppManager = new CAppManager();
    FrameLoopStart();
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameLoopPass(nullptr));
    delete g_pAppManager;
    g_pAppManager = nullptr;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_Cap30(benchmark::State& state) {
    FrameRateCap cap;
    cap.Wait(30.0f);
    const double cpuStart = ProcessSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state)
        cap.Wait(30.0f);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["cpu_share"] = wall > 0 ? (ProcessSeconds() - cpuStart) / wall : 0;
}
BENCHMARK(BM_Cap30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
