// The total level of a client creature, which the HUD asks for every shown
// creature each frame (goal: under 100 ns): for a twin of a level-balanced
// creature (the longest path: the twin's values, the story global and the
// "LevelMult" cell by its resolved column) and for a party member (the
// plain sum); beside the baseline of the same balanced level with the
// column found by its name on every call.
#include <benchmark/benchmark.h>

#include "C2DA.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGlobalVariableTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "ClientObjectServerLink.h"
#include "CreatureSandbox.h"

namespace {

qeltest::SandboxRules StatsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.autoBalance = qeltest::NumberedTable({"ToHitMult", "VPMult", "LevelMult"},
                                               {{"1", "1", "0"}, {"1", "1", "0.5"}, {"1", "1", "0.75"}});
    return rules;
}

struct StatsWorld {
    qeltest::CreatureSandbox sandbox{StatsRules()};
    CQVSCreature* server = nullptr;
    CQVCCreature* creature = nullptr;
    StatsWorld() {
        InstallClientObjectServerLink();
        CQVGlobalVariableTable& globals = sandbox.Internal()->m_cGlobalVariableTable;
        globals.Declare(CQelString("G_PC_LEVEL"), CQelString("Number"));
        globals.SetValueNumber(CQelString("G_PC_LEVEL"), 9);
        server = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        server->m_pStats->m_bIsPC = 0;
        server->m_nMultiplierSet = 1;
        creature = new CQVCCreature(server->m_idSelf | 0x80000000u);
        creature->AttachmentFromServerObject(server);
        creature->m_pStats->m_nNumClasses = 2;
        creature->m_pStats->SetClass(1, 3);
        creature->m_pStats->SetClassLevel(0, 4);
        creature->m_pStats->SetClassLevel(1, 2);
    }
    ~StatsWorld() {
        creature->DetachFromServerObject();
        delete creature;
    }
};

void BM_GetLevelBalancedTwin(benchmark::State& state) {
    StatsWorld world;
    const CQVCCreatureStats& stats = *world.creature->m_pStats;
    if (stats.GetLevel() != 6 + 4 - 1) {
        state.SkipWithError("the balanced level is not 9");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(stats.GetLevel());
    }
}
BENCHMARK(BM_GetLevelBalancedTwin);

void BM_GetLevelPartyMember(benchmark::State& state) {
    StatsWorld world;
    world.server->m_bPartyMember = 1;
    const CQVCCreatureStats& stats = *world.creature->m_pStats;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stats.GetLevel());
    }
}
BENCHMARK(BM_GetLevelPartyMember);

// Baseline: the balanced level with "LevelMult" looked up by name.
void BM_BaselineLevelByColumnName(benchmark::State& state) {
    StatsWorld world;
    const CQVCCreatureStats& stats = *world.creature->m_pStats;
    CQVSCreature* server = world.server;
    const C2DA* table = g_pRules->m_p2DArrays->m_pAutoBalanceTable;
    for (auto _ : state) {
        int sum = stats.GetClassLevelSum();
        float multiplier = 0.0f;
        table->GetFLOATEntry(server->m_nMultiplierSet, CQelString("LevelMult"), &multiplier);
        int level = static_cast<int8_t>(server->m_nPCLevelAtSpawn);
        if (level == 0) {
            level = CQVSCreature::GetGlobalNumber("G_PC_LEVEL");
        }
        sum += static_cast<int>(static_cast<float>(level <= 0 ? 1 : level) * multiplier) - 1;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineLevelByColumnName);

}  // namespace

BENCHMARK_MAIN();
