// The texture memory budget check over 2000 constructed textures of mixed
// sizes and formats.
// - Down-sampling: the list is 4x over its budget; every check starts from
//   level 0 and shrinks the largest textures until the threshold holds.
// - Within budget: the check only counts (sizes cached).
// - Baseline: counting alone (OzmTextureCalculateNewTexMem).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "COzmTextureBasic.h"
#include "OzmTextureMemory.h"

namespace {

// The same textures are held twice: owned keeps them alive, while list holds the plain pointers
// that the memory functions take. total is their size at down-sample level 0, and the budgets
// below are derived from it.
struct Textures {
    std::vector<std::unique_ptr<COzmTextureBasic>> owned;
    List<COzmTextureBasic*> list;
    uint64_t total = 0;

    Textures() {
        char name[32];
        for (int i = 0; i < 2000; ++i) {
            std::snprintf(name, sizeof name, "bench%d", i);
            auto t = std::make_unique<COzmTextureBasic>(name, name);
            // 6 is a multiple of both 2 and 3, so m_nBPP and m_bMipMap follow the side: sides 16
            // and 128 get 3, and sides 16, 64 and 256 get the mip flag. Only the compressed size,
            // set on every fifth texture, varies independently of the side.
            const int side = 16 << (i % 6);  // 16 to 512
            t->m_nWidth = side;
            t->m_nHeight = side;
            t->m_nBPP = i % 3 == 0 ? 3 : 4;
            t->m_nCompressedSize = i % 5 == 0 ? side * side / 2 : 0;
            t->m_bMipMap = i % 2 == 0;
            t->m_bConstructed = true;
            // Must come before the move below, which leaves t null. The object itself stays at its
            // address, so the pointer in list remains valid.
            list.Add(t.get());
            owned.push_back(std::move(t));
        }
        TEXTUREMEMORYSTATS stats;
        OzmTextureCalculateNewTexMem(list, &stats);
        total = stats.total;
    }
    // Undoes a check: without it the next one would start from levels already lowered and have
    // little left to shrink. The stale flag goes with the level, since a size cached for the old
    // level no longer fits.
    void ResetLevels() {
        for (int i = 0; i < list.count; ++i) {
            list[i]->m_nDownSampleLevel = 0;
            list[i]->m_bMemorySizeStale = true;
        }
        RefreshTextures.Reset();
    }
};

Textures& Set() {
    static Textures textures;
    return textures;
}

void BM_MemCheckDownSampling(benchmark::State& state) {
    Textures& t = Set();
    const int budget = static_cast<int>(t.total / 4);
    TEXTUREMEMORYSTATS stats;
    for (auto _ : state) {
        state.PauseTiming();
        t.ResetLevels();
        state.ResumeTiming();
        OzmTextureMemCheck(t.list, budget, &stats, 1.0f);
        benchmark::DoNotOptimize(stats.total);
    }
    // The set is one static shared by all three benchmarks, so it is handed on at level 0, the
    // state total was taken in.
    t.ResetLevels();
}
BENCHMARK(BM_MemCheckDownSampling)->Unit(benchmark::kMillisecond);

void BM_MemCheckWithinBudget(benchmark::State& state) {
    Textures& t = Set();
    TEXTUREMEMORYSTATS stats;
    for (auto _ : state) {
        OzmTextureMemCheck(t.list, static_cast<int>(t.total * 2), &stats, 0.8f);
        benchmark::DoNotOptimize(stats.total);
    }
}
BENCHMARK(BM_MemCheckWithinBudget)->Unit(benchmark::kMicrosecond);

void BM_CountOnly(benchmark::State& state) {
    Textures& t = Set();
    TEXTUREMEMORYSTATS stats;
    for (auto _ : state) {
        OzmTextureCalculateNewTexMem(t.list, &stats);
        benchmark::DoNotOptimize(stats.total);
    }
}
BENCHMARK(BM_CountOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
