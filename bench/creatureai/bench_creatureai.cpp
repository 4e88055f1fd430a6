// One server frame of creature updates: 200 creatures not in the party
// (half of them fighting) and 3 party members (one steered, with queued
// actions), all in one 100 m area. The AI master gives the whole pass
// 10,000 µs; the single creature is the baseline. Crowds of 100, 300 and
// 1000 show the growth: time_per_creature should stay flat.
#include <benchmark/benchmark.h>

#include <vector>

#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CreatureSandbox.h"

namespace {

struct Crowd {
    qeltest::CreatureSandbox sandbox{qeltest::DefaultCreatureRules(), 10};
    std::vector<CQVSCreature*> creatures;

    explicit Crowd(int npcs) {
        for (int i = 0; i < npcs; ++i) {
            CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), float((i * 7919) % 1000) * 0.1f,
                                                  1.0f + float(i % 8));
            c->m_pStats->m_bIsPC = 0;
            c->m_nCurrentHitPoints = c->m_nBaseHitPoints = 20;
            if (i % 2 == 0) {
                c->SetCombatState(1, 0, 1);
            }
            creatures.push_back(c);
        }
        for (int i = 0; i < 3; ++i) {
            CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 10.0f + i, 5.0f);
            c->m_bPartyMember = 1;
            c->m_pStats->m_bIsPC = i == 0;
            c->m_pStats->m_ClassInfo[0].m_nClass = 3;
            c->m_pStats->m_nBasePsiPoints = 50;
            c->m_nBaseHitPoints = 100;
            c->m_nCurrentHitPoints = 40;
            creatures.push_back(c);
        }
        creatures[npcs]->m_bPlayerControlled = 1;
        for (CQVSCreature* c : creatures) {
            c->ResetUpdateTimes(sandbox.Day(), sandbox.Time());
        }
    }
};

void BM_CreatureFrame(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        crowd.sandbox.Step(16, crowd.creatures);
    }
    const double n = static_cast<double>(crowd.creatures.size());
    state.counters["creatures"] = n;
    state.counters["time_per_creature"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreatureFrame)->Arg(0)->Arg(100)->Arg(200)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
