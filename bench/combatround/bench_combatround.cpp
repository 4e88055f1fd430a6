// Two fighters ordered against each other, stepped in 50 ms frames until
// both have fought 100 rounds, from a fixed random seed. The frame of one
// idle creature is the baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVVisibilityNode.h"
#include "CreatureSandbox.h"

namespace {

constexpr int kRounds = 100;
constexpr uint32_t kFrameMs = 50;

struct Duel {
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* a;
    CQVSCreature* b;
    int rounds[2] = {0, 0};
    int wasStarted[2] = {0, 0};

    Duel() {
        a = sandbox.NewCreature(sandbox.Area(), 1.0f, 5.0f);
        b = sandbox.NewCreature(sandbox.Area(), 3.0f, 5.0f);
        a->AddToVisibleList(b->m_idSelf, CQVVisibilityNode::kSeen);
        b->AddToVisibleList(a->m_idSelf, CQVVisibilityNode::kSeen);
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
        for (int i = 0; i < 2; ++i) {
            const int started = fighters[i]->m_pcCombatRound->m_bRoundStarted != 0;
            rounds[i] += wasStarted[i] && !started;
            wasStarted[i] = started;
        }
    }
};

void BM_TwoFightersHundredRounds(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::srand(45);
        Duel* duel = new Duel();
        state.ResumeTiming();
        while (duel->rounds[0] < kRounds || duel->rounds[1] < kRounds) {
            duel->Frame();
            ++frames;
            if (frames > 1000000) {
                state.SkipWithError("the fighters stopped fighting");
                break;
            }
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
