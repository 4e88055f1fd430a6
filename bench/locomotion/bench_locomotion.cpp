// One server frame of walking: walkers on 20-point paths across a 100 m
// area, each taking its AI-pass step (speed ramp, two line tests per
// step and the advance along the path). The single walker is the baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "CPathfindInformation.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CreatureSandbox.h"

namespace {

constexpr int kPathPoints = 20;

struct Walkers {
    qeltest::CreatureSandbox sandbox{qeltest::DefaultCreatureRules(), 10};
    std::vector<CQVSCreature*> walkers;

    explicit Walkers(int count) {
        for (int i = 0; i < count; ++i) {
            const float lane = 0.5f + 9.0f * float(i) / float(count > 1 ? count - 1 : 1);
            CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 1.0f, lane);
            c->m_pStats->m_fWalkRate = 1.5f;
            c->m_pStats->m_fRunRate = 4.0f;
            c->m_nAIStateMask |= 0x2;
            c->SetAnimation(10004);
            walkers.push_back(c);
        }
        Restart();
    }

    // A zig-zag of 20 points along the lane, 4.5 m apart in x.
    void Restart() {
        for (CQVSCreature* c : walkers) {
            const float lane = c->m_vPosition.y;
            c->SetPosition(Vector(1.0f, lane, 0.0f), 1, 0, 0);
            float xy[2 * kPathPoints];
            for (int p = 0; p < kPathPoints; ++p) {
                xy[2 * p] = 1.0f + 4.5f * float(p + 1);
                xy[2 * p + 1] = lane + (p % 2 == 0 ? 0.1f : -0.1f);
            }
            CPathfindInformation* s = c->m_pcPathfindInformation;
            s->ResetWayPointData();
            s->m_pfWayPoints = CPathfindInformation::CopyFloats(xy, 2 * kPathPoints);
            s->m_nWayPoints = 2 * kPathPoints;
            s->m_nCurrentWayPoint = 0;
            c->m_fSpeedFactor = 1.0f;
            c->m_nFrameDelta = 16;
        }
    }
};

void BM_WalkFrame(benchmark::State& state) {
    Walkers walkers(static_cast<int>(state.range(0)));
    int frames = 0;
    for (auto _ : state) {
        for (CQVSCreature* c : walkers.walkers) {
            c->WalkUpdateLocation();
        }
        // About 1400 frames take a runner to the end; start again well before.
        if (++frames == 1000) {
            state.PauseTiming();
            walkers.Restart();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["walkers"] = static_cast<double>(walkers.walkers.size());
}
BENCHMARK(BM_WalkFrame)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
