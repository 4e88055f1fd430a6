// The client's rumble frame: one curve lookup of a 64-key looping curve
// played forward frame by frame, against the baseline of the same lookup
// searched from the first key every frame; and UpdateRumble over a number
// of playing instances of such patterns.
#include <benchmark/benchmark.h>

#include <vector>

#include "CClientQelAppInternal.h"
#include "CQVRumblePattern.h"

namespace {

constexpr int kKeys = 64;
constexpr float kFrame = 1.0f / 60.0f;

CQVRumbleMotorData LongCurve() {
    std::vector<float> times, magnitudes;
    for (int i = 0; i < kKeys; ++i) {
        times.push_back(0.1f * static_cast<float>(i));
        magnitudes.push_back(static_cast<float>(i % 2));
    }
    CQVRumbleMotorData curve;
    curve.SetKeys(times.data(), magnitudes.data(), kKeys);
    return curve;
}

void BM_CurveLookupFromHint(benchmark::State& state) {
    CQVRumbleMotorData curve = LongCurve();
    float time = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.GetMagnitude(time, 1));
        time += kFrame;
    }
}
BENCHMARK(BM_CurveLookupFromHint);

void BM_CurveLookupFromStart(benchmark::State& state) {
    CQVRumbleMotorData curve = LongCurve();
    float time = 0.0f;
    for (auto _ : state) {
        curve.m_nSegmentHint = 0;
        benchmark::DoNotOptimize(curve.GetMagnitude(time, 1));
        time += kFrame;
    }
}
BENCHMARK(BM_CurveLookupFromStart);

void BM_UpdateRumble(benchmark::State& state) {
    CClientQelAppInternal app;
    app.m_bAreaNotReady = 0;
    CQVRumblePattern pattern;
    pattern.m_cFirstMotor = LongCurve();
    pattern.m_cSecondMotor = LongCurve();
    const int instances = static_cast<int>(state.range(0));
    for (int i = 0; i < instances; ++i) {
        app.m_aRumblePatterns.Add(pattern);
        app.PlayRumblePattern(i);
    }
    for (int i = 0; i < instances; ++i)
        app.m_aRumblePatterns[i].m_bLooping = 1;
    for (auto _ : state) {
        app.UpdateRumble(kFrame);
        benchmark::DoNotOptimize(app.m_aRumbleMotors[0]);
    }
    state.SetItemsProcessed(state.iterations() * instances);
}
BENCHMARK(BM_UpdateRumble)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
