// The feat chart of the feat screen built over a table of 2,000 feats in
// lines of three (a base feat, its improvement, its mastery), the class
// taking every one (goal: under 10 ms), beside the baseline that only
// walks the table once per base feat, as the chart's successor scan must.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CQVCLevelUpStats.h"
#include "CQVFeat.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQVRules.h"
#include "RulesWorld.h"

namespace {

constexpr int kChartFeats = 2000;

struct ChartWorld {
    qeltest::RulesWorld world;
    std::unique_ptr<CQVRules> rules;
    ChartWorld() {
        world.AddCachedTables();
        world.Add("CLASSES", qeltest::NumberedTable({"Name", "FeatsTable"}, {{"1", "A"}}));
        std::vector<std::vector<std::string>> feats;
        for (int feat = 0; feat < kChartFeats; ++feat) {
            const int rank = feat % 3;
            const int base = feat - rank;
            feats.push_back({"1", "0", rank == 0 ? "****" : std::to_string(base),
                             rank == 2 ? std::to_string(base + 1) : "****"});
        }
        world.Add("Feat", qeltest::NumberedTable({"Name", "A_List", "PrereqFeat1", "PrereqFeat2"}, feats));
        world.Mount();
        rules = std::make_unique<CQVRules>();
        g_pRules = rules.get();
    }
    ~ChartWorld() { g_pRules = nullptr; }
};

void BM_CreateFeatChart(benchmark::State& state) {
    ChartWorld world;
    CQVCLevelUpStats stats;
    CQVGuiSkillFlowChart chart;
    for (auto _ : state) {
        chart.CreateFeatChart(&stats, 0);
        benchmark::DoNotOptimize(chart.GetRowCount());
    }
}

// One pass over the table for each base feat, reading only the records.
void BM_BaselineScanPerBaseFeat(benchmark::State& state) {
    ChartWorld world;
    for (auto _ : state) {
        int found = 0;
        for (int f = 0; f < kChartFeats; f += 3) {
            for (int g = f + 1; g < kChartFeats; ++g) {
                const CQVFeat* record = g_pRules->GetFeat(static_cast<uint16_t>(g));
                found += record != nullptr && record->m_nRequiredFeats[0] == f ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

BENCHMARK(BM_CreateFeatChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineScanPerBaseFeat)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
