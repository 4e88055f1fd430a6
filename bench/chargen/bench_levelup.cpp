// The feat screen's list of available feats, rebuilt on every pick: every
// defined feat not held or chosen is tested with CanChooseFeat, over a
// table of 2,000 feats with 20 chosen (goal: under 2 ms); beside the
// baseline walk that only skips the held and chosen feats.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CQVCLevelUpStats.h"
#include "CQVRules.h"
#include "RulesWorld.h"

namespace {

constexpr int kFeats = 2000;
constexpr int kChosen = 20;

struct LevelUpWorld {
    qeltest::RulesWorld world;
    std::unique_ptr<CQVRules> rules;
    std::vector<uint16_t> chosen;
    LevelUpWorld() {
        world.AddCachedTables();
        world.Add("CLASSES", qeltest::NumberedTable({"Name", "FeatsTable"}, {{"1", "A"}}));
        // Normal feats in lines of ten: each needs the one before it, every
        // fifth one of two alternatives and a character level.
        std::vector<std::vector<std::string>> feats;
        for (int feat = 0; feat < kFeats; ++feat) {
            const bool first = feat % 10 == 0;
            feats.push_back({"1", feat % 3 == 0 ? "1" : "0", first ? "****" : std::to_string(feat - 1),
                             feat % 5 == 4 ? std::to_string(feat - 3) : "****",
                             feat % 5 == 4 ? std::to_string(feat - 2) : "****", feat % 7 == 0 ? "3" : "****"});
        }
        world.Add("Feat",
                  qeltest::NumberedTable({"Name", "A_List", "PrereqFeat1", "OrReqFeat0", "OrReqFeat1", "MinCharLevel"},
                                         feats));
        world.Mount();
        rules = std::make_unique<CQVRules>();
        g_pRules = rules.get();
        for (int i = 0; i < kChosen; ++i) {
            chosen.push_back(static_cast<uint16_t>(10 * i));
        }
    }
    ~LevelUpWorld() { g_pRules = nullptr; }
};

bool Skipped(const CQVCLevelUpStats& stats, const std::vector<uint16_t>& chosen, uint16_t feat) {
    return stats.FeatAcquired(feat, &chosen) != 0;
}

void BM_BuildAvailableList(benchmark::State& state) {
    LevelUpWorld world;
    CQVCLevelUpStats stats;
    stats.AddFeat(1);
    std::vector<uint16_t> available;
    for (auto _ : state) {
        available.clear();
        for (int i = 0; i < g_pRules->m_nNumValidFeats; ++i) {
            const uint16_t feat = g_pRules->m_pnValidFeats[i];
            if (!Skipped(stats, world.chosen, feat) && stats.CanChooseFeat(feat, 30, 0, &world.chosen)) {
                available.push_back(feat);
            }
        }
        benchmark::DoNotOptimize(available.data());
    }
    state.counters["available"] = static_cast<double>(available.size());
}
BENCHMARK(BM_BuildAvailableList)->Unit(benchmark::kMicrosecond);

// Baseline: the walk over the defined feats with the skip test alone.
void BM_BaselineWalkDefinedFeats(benchmark::State& state) {
    LevelUpWorld world;
    CQVCLevelUpStats stats;
    stats.AddFeat(1);
    std::vector<uint16_t> available;
    for (auto _ : state) {
        available.clear();
        for (int i = 0; i < g_pRules->m_nNumValidFeats; ++i) {
            const uint16_t feat = g_pRules->m_pnValidFeats[i];
            if (!Skipped(stats, world.chosen, feat)) {
                available.push_back(feat);
            }
        }
        benchmark::DoNotOptimize(available.data());
    }
}
BENCHMARK(BM_BaselineWalkDefinedFeats)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
