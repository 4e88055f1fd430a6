/*
 * Times BoxIntersect on 1,024 repeatable pseudo-random segments against the unit box. The points
 * are made before timing starts, and the timed loop cycles through them in pairs, keeping the
 * summed results and the last hit observable so the calls cannot be optimised away.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Intersect.h"

namespace {

// A fixed mix of segments against the unit box: starts inside, misses beyond
// one face, misses passing by, and entries through every face.
std::vector<Vector> MakeSegments(int pairs) {
    std::vector<Vector> points;
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        // Fifteen bits of the state are scaled to -1.5 to 2.5, a range centred on the box.
        return static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f * 4.0f - 1.5f;
    };
    for (int i = 0; i < 2 * pairs; ++i) {
        float x = next(), y = next(), z = next();
        points.emplace_back(x, y, z);
    }
    return points;
}

void BM_BoxIntersect10M(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    const std::vector<Vector> points = MakeSegments(1024);
    const Vector lo(0, 0, 0), hi(1, 1, 1);
    for (auto _ : state) {
        int sum = 0;
        Vector hit;
        for (int i = 0; i < calls; ++i) {
            // The mask wraps at the 1,024 pairs made above, so call 1025 uses points 2 and 3; the
            // two sizes must change together.
            int k = (i & 1023) * 2;
            sum += BoxIntersect(points[k], points[k + 1], lo, hi, &hit);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

}  // namespace

BENCHMARK(BM_BoxIntersect10M)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
