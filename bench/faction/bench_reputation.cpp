// The faction-to-faction reputation read the AI asks for every pair of
// creatures it weighs: argument exchange, range checks and one cell of the
// flat matrix. The baseline reads the same values from a square table
// indexed directly, with no checks.
#include <benchmark/benchmark.h>

#include <vector>

#include "CFactionManager.h"
#include "CQVSFaction.h"

namespace {

const int kFactions = 64;

struct Matrix {
    Matrix() : square(kFactions + 1, std::vector<int>(kFactions + 1, 100)) {
        for (int i = 0; i <= kFactions; ++i) {
            new CQVSFaction(&manager);
        }
        manager.LoadReputations();
        for (int of = 0; of <= kFactions; ++of) {
            for (int toward = 1; toward <= kFactions; ++toward) {
                const int value = (of * 7 + toward * 13) % 101;
                manager.SetNPCFactionReputation(of, toward, value);
                square[of][toward] = value;
            }
        }
    }
    CFactionManager manager;
    std::vector<std::vector<int>> square;
};

void BM_GetNPCFactionReputation(benchmark::State& state) {
    Matrix m;
    for (auto _ : state) {
        int sum = 0;
        for (int of = 0; of <= kFactions; ++of) {
            for (int toward = 1; toward <= kFactions; ++toward) {
                sum += m.manager.GetNPCFactionReputation(toward, of);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kFactions + 1) * kFactions);
}
BENCHMARK(BM_GetNPCFactionReputation);

void BM_Baseline_SquareTable(benchmark::State& state) {
    Matrix m;
    for (auto _ : state) {
        int sum = 0;
        for (int of = 0; of <= kFactions; ++of) {
            for (int toward = 1; toward <= kFactions; ++toward) {
                sum += m.square[of][toward];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kFactions + 1) * kFactions);
}
BENCHMARK(BM_Baseline_SquareTable);

}  // namespace

BENCHMARK_MAIN();
