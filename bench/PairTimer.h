#pragma once
// Times a path of ours and a baseline doing the same work on the same input,
// alternately within each iteration of one benchmark loop, and reports both
// per iteration and their ratio (ours / baseline). The loop's own time is
// ours alone (run with manual time). Wall time by default; a timer made
// with Clock::Thread measures the calling thread's CPU time instead, which
// a loaded machine disturbs far less for work that never waits.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

namespace qelbench {

class PairTimer {
public:
    enum class Clock { Wall, Thread };
    PairTimer() = default;
    explicit PairTimer(Clock clock) : m_clock(clock) {}

    template <typename F>
    double Ours(F&& work) {
        double seconds = Time(work);
        m_ours += seconds;
        return seconds;
    }
    template <typename F>
    double Baseline(F&& work) {
        double seconds = Time(work);
        m_baseline += seconds;
        return seconds;
    }
    void Report(benchmark::State& state) const {
        double n = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
        state.counters["ours_us"] = m_ours / n * 1e6;
        state.counters["baseline_us"] = m_baseline / n * 1e6;
        state.counters["ratio"] = m_baseline > 0 ? m_ours / m_baseline : 0.0;
    }

private:
    static double ThreadSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    template <typename F>
    double Time(F& work) const {
        if (m_clock == Clock::Thread) {
            const double start = ThreadSeconds();
            work();
            return ThreadSeconds() - start;
        }
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Clock m_clock = Clock::Wall;
    double m_ours = 0;
    double m_baseline = 0;
};

}  // namespace qelbench
