// Two fighters ordered against each other, stepped in 50 ms frames until
// both have fought 100 rounds, from a fixed random seed. The frame of one
// idle creature is the baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CreatureSandbox.h"

namespace {

constexpr int kRounds = 100;
constexpr uint32_t kFrameMs = 50;

struct Duel {
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* a;
    CQVSCreature* b;
    int rounds[2] = {0, 0};

    Duel() {
        a = sandbox.NewCreature(sandbox.Area(), 1.0f, 5.0f);
        b = sandbox.NewCreature(sandbox.Area(), 3.0f, 5.0f);
        // Party members always know where their targets are.
        for (CQVSCreature* c : {a, b}) {
            c->m_bPartyMember = 1;
            c->m_nCurrentHitPoints = 10;
            c->m_sScripts[CQVSCreature::SCRIPT_END_ROUND] = CQelString("end_round");
        }
    }

    // Orders each fighter to attack again whenever its round queue runs dry.
    void Frame() {
        CQVSCreature* fighters[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            CQVSCreature* c = fighters[i];
            CQVSCombatRound* round = c->m_pcCombatRound;
            if (!round->m_bRoundStarted && round->m_lstScheduledActions.empty() && !c->HasAction(12)) {
                c->AddAttackActions(fighters[1 - i]->m_idSelf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            }
        }
        sandbox.Step(kFrameMs, {a, b});
        // Each round's end runs the fighter's end-of-round script once.
        for (const auto& run : sandbox.m_cVirtualMachine.m_lRuns) {
            rounds[0] += run.caller == static_cast<uint32_t>(a->m_idSelf);
            rounds[1] += run.caller == static_cast<uint32_t>(b->m_idSelf);
        }
        sandbox.m_cVirtualMachine.m_lRuns.clear();
    }
};

void BM_TwoFightersHundredRounds(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::srand(45);
        Duel* duel = new Duel();
        state.ResumeTiming();
        int64_t budget = 100000;
        while ((duel->rounds[0] < kRounds || duel->rounds[1] < kRounds) && budget-- > 0) {
            duel->Frame();
            ++frames;
        }
        state.PauseTiming();
        state.counters["rounds_a"] = duel->rounds[0];
        state.counters["rounds_b"] = duel->rounds[1];
        delete duel;
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TwoFightersHundredRounds)->Unit(benchmark::kMillisecond);

// Baseline: the frames of one creature that does nothing.
void BM_IdleCreatureFrames(benchmark::State& state) {
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 1.0f, 5.0f);
    for (auto _ : state) {
        sandbox.Step(kFrameMs, {c});
    }
}
BENCHMARK(BM_IdleCreatureFrames);

}  // namespace

BENCHMARK_MAIN();
