/*
 * Times loading the table cache and constructing the whole rules object from synthetic tables.
 * Both benchmarks add their tables to a RulesWorld, mount it once, then remount it with the timer
 * paused before each iteration, so that no iteration profits from what the last one loaded.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "RulesWorld.h"

namespace {

using qeltest::TwoDATable;

TwoDATable Synthetic(int rows, int columns) {
    TwoDATable table;
    for (int c = 0; c < columns; ++c) {
        table.columns.push_back("Column" + std::to_string(c));
    }
    for (int r = 0; r < rows; ++r) {
        table.rowLabels.push_back(std::to_string(r));
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) {
            // Mixes empty-marked, text and number cells by position. In row 2, column 5 holds ****
            // because 2 + 5 is divisible by 7, column 3 holds text_2 and column 4 holds 2 * 4 = 8.
            cells.push_back((r + c) % 7 == 0
                                ? "****"
                                : (c % 3 == 0 ? "text_" + std::to_string(r) : std::to_string(r * c)));
        }
        table.cells.push_back(cells);
    }
    return table;
}

// The 83 cached tables, 200 rows of 24 columns each, read from files by a
// fresh resource manager every iteration.
void BM_LoadCache(benchmark::State& state) {
    qeltest::RulesWorld world;
    for (const std::string& name : qeltest::CachedTableNames()) {
        world.Add(name, Synthetic(200, 24));
    }
    world.Mount();
    for (auto _ : state) {
        state.PauseTiming();
        world.Remount();
        CTwoDimArrays cache;
        state.ResumeTiming();
        if (cache.Load2DArrays() != 1) {
            state.SkipWithError("a table failed to load");
            break;
        }
        state.PauseTiming();
        // Unloading happens with the timer paused, so the figure covers loading alone.
        cache.UnLoad2DArrays();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// The whole rules object over the same cache plus feat, power and base-item
// tables of a full game's size.
void BM_ConstructRules(benchmark::State& state) {
    qeltest::RulesWorld world;
    for (const std::string& name : qeltest::CachedTableNames()) {
        world.Add(name, Synthetic(200, 24));
    }
    TwoDATable feats = Synthetic(1200, 40);
    feats.columns[0] = "Name";
    world.Add("Feat", feats);
    world.Add("Spells", Synthetic(900, 60));
    world.Add("BASEITEMS", Synthetic(120, 70));
    world.Mount();
    for (auto _ : state) {
        state.PauseTiming();
        world.Remount();
        state.ResumeTiming();
        // The object is destroyed at the end of the loop body while the timer runs, so teardown is
        // part of this figure.
        CQVRules rules;
        benchmark::DoNotOptimize(rules.m_nNumFeats);
    }
}
BENCHMARK(BM_ConstructRules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
