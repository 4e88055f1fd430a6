// The mine detection pass of a server frame: 50 creatures searching (every
// pass due, 20 m reach) in a 100 m area holding 30 mines that none of them
// can find, so that no mine drops out of later passes. The same creatures
// in an area without mines are the baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSTrigger.h"
#include "CreatureSandbox.h"

namespace {

struct Minefield {
    qeltest::CreatureSandbox sandbox{qeltest::DefaultCreatureRules(), 10};
    std::vector<CQVSCreature*> creatures;

    Minefield(int creatureCount, int mineCount) {
        for (int i = 0; i < mineCount; ++i) {
            CQVSTrigger* mine = new CQVSTrigger();
            mine->m_bTrap = 1;
            mine->m_nDetectDCMod = 200;
            mine->m_nFactionId = 2;
            mine->AddToArea(sandbox.Area(), 2.0f + float((i * 37) % 96), 1.0f + float(i % 8), 0.0f, 1);
            sandbox.Area()->m_aTrapObjects.Add(mine->m_idSelf);
        }
        for (int i = 0; i < creatureCount; ++i) {
            CQVSCreature* c =
                sandbox.NewCreature(sandbox.Area(), float((i * 7919) % 1000) * 0.1f, 1.0f + float(i % 8));
            c->m_pStats->m_bIsPC = 0;
            c->m_pStats->m_nFactionId = 1;
            c->m_nDetectMode = 1;
            creatures.push_back(c);
        }
    }
};

void BM_MineCheckFrame(benchmark::State& state) {
    Minefield field(50, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Every creature's pass is due again.
        field.sandbox.Advance(100);
        for (CQVSCreature* c : field.creatures) {
            c->UpdateMineCheck();
        }
    }
    state.counters["mines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_MineCheckFrame)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
