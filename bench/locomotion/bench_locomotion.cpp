// One server frame of walking: walkers on 20-point paths in a 100 m area,
// in 7 rows 1.4 m apart and columns 12 m apart, each taking its AI-pass
// step (speed ramp, the walkmesh and creature line tests of each step and
// the advance along the path). The single walker is the baseline.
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
    double moved = 0.0;

    explicit Walkers(int count) {
        for (int i = 0; i < count; ++i) {
            const float lane = 0.7f + 1.4f * float(i % 7);
            const float column = 1.0f + 12.0f * float(i / 7);
            CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), column, lane);
            c->m_pStats->m_fWalkRate = 1.5f;
            c->m_pStats->m_fRunRate = 4.0f;
            c->m_nAIStateMask |= 0x2;
            c->SetAnimation(10004);
            walkers.push_back(c);
        }
        Restart();
    }

    // A zig-zag of 20 points along the lane, 0.5 m apart in x; the
    // distance walked since the last restart goes to moved.
    void Restart() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            CQVSCreature* c = walkers[i];
            const float lane = 0.7f + 1.4f * float(i % 7);
            const float column = 1.0f + 12.0f * float(i / 7);
            moved += c->m_vPosition.x - column;
            c->SetPosition(Vector(column, lane, 0.0f), 1, 0, 0);
            float xy[2 * kPathPoints];
            for (int p = 0; p < kPathPoints; ++p) {
                xy[2 * p] = column + 0.5f * float(p + 1);
                xy[2 * p + 1] = lane + (p % 2 == 0 ? 0.05f : -0.05f);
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
        // About 156 frames take a runner to the end; start again before.
        if (++frames == 100) {
            state.PauseTiming();
            walkers.Restart();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["walkers"] = static_cast<double>(walkers.walkers.size());
    walkers.Restart();
    // Metres a walker covers in 100 frames of 16 ms (6.4 at full speed).
    state.counters["metres"] = walkers.moved / static_cast<double>(walkers.walkers.size()) /
                               static_cast<double>(state.iterations() / 100 + 1);
}
BENCHMARK(BM_WalkFrame)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
