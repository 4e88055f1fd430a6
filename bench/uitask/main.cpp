// Round trip of a UI task: posted from another thread, run on the UI (main)
// thread, caller woken. The main thread serves the queue the way the UI loop
// does while the benchmarks run on a second thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "PVXUITasks.h"

namespace {

void BM_DoUITaskRoundTrip(benchmark::State& state) {
    std::vector<double> samples;
    samples.reserve(1 << 16);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        PVX::Internal::DoUITask(std::packaged_task<void()>([] {}));
        auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (!samples.empty()) {
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
        state.counters["median_us"] = samples[samples.size() / 2];
    }
}
BENCHMARK(BM_DoUITaskRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::atomic<bool> done{false};
    std::thread runner([&done] {
        benchmark::RunSpecifiedBenchmarks();
        done = true;
        PVX::Internal::WakeUIThread();
    });
    while (!done)
        PVX::Internal::RunUITasks(8);
    runner.join();
    benchmark::Shutdown();
    return 0;
}
