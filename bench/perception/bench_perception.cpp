// One full perception pass: every creature of a crowd updates its visible
// list on everyone (UpdateVisibleList(0)), in a 100 m by 10 m area with
// sight and hearing at 20 m. The anchor is 2 ms for 100 creatures; line of
// sight is asked only for pairs inside the x window, which the counters
// show next to the n * (n - 1) pairs of the crowd. One creature alone is
// the baseline. Crowds of 50, 100 and 200 show the growth, and
// los_per_pair_in_window the segment tests each pair in range costs;
// allocations_per_pass counts the heap allocations of a pass (goal: none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "AllocationCounter.h"
#include "CreatureSandbox.h"

namespace {

struct Crowd {
    qeltest::CreatureSandbox sandbox{qeltest::DefaultCreatureRules(), 10};
    std::vector<CQVSCreature*> creatures;
    long lineOfSightCalls = 0;
    long pairsInWindow = 0;

    explicit Crowd(int count) {
        qeltest::SandboxArea* area = sandbox.Area();
        area->m_fnLineOfSight = [this, area](const Vector& from, const Vector& to, Vector* hit, uint64_t* by) {
            ++lineOfSightCalls;
            return area->CQVSArea::ClearLineOfSight(from, to, hit, by, CGameObject::INVALID_OBJECT_ID,
                                                    CGameObject::INVALID_OBJECT_ID, 0, 0);
        };
        for (int i = 0; i < count; ++i) {
            // Spread evenly along the area's 100 m, in mixed order.
            CQVSCreature* c = sandbox.NewCreature(area, 0.5f + float((i * 37) % 100) * 0.99f, 1.0f + float(i % 8));
            c->m_pStats->m_bIsPC = 0;
            c->m_nCurrentHitPoints = c->m_nBaseHitPoints = 20;
            c->m_fSpotRange = 20.0f;
            c->m_fListenRange = 20.0f;
            creatures.push_back(c);
        }
        for (CQVSCreature* a : creatures) {
            for (CQVSCreature* b : creatures) {
                pairsInWindow += a != b && std::fabs(a->m_vPosition.x - b->m_vPosition.x) <= 20.0f;
            }
        }
    }
};

void BM_FullPerceptionPass(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    // The first pass fills the lists; the passes timed find the crowd as it was.
    for (CQVSCreature* c : crowd.creatures) {
        c->UpdateVisibleList(0);
    }
    crowd.lineOfSightCalls = 0;
    qeltest::AllocationCounting();
    const size_t allocationsBefore = qeltest::AllocationCount();
    long passes = 0;
    for (auto _ : state) {
        for (CQVSCreature* c : crowd.creatures) {
            c->UpdateVisibleList(0);
        }
        ++passes;
    }
    const double allocations = static_cast<double>(qeltest::AllocationCount() - allocationsBefore);
    const double n = static_cast<double>(crowd.creatures.size());
    state.counters["allocations_per_pass"] = passes > 0 ? allocations / static_cast<double>(passes) : 0.0;
    state.counters["allocations_per_pair_in_window"] =
        passes > 0 && crowd.pairsInWindow > 0
            ? allocations / static_cast<double>(passes) / static_cast<double>(crowd.pairsInWindow)
            : 0.0;
    state.counters["creatures"] = n;
    state.counters["pairs"] = n * (n - 1.0);
    state.counters["pairs_in_window"] = static_cast<double>(crowd.pairsInWindow);
    const double los = passes > 0 ? static_cast<double>(crowd.lineOfSightCalls) / static_cast<double>(passes) : 0.0;
    state.counters["los_per_pass"] = los;
    state.counters["los_per_pair_in_window"] =
        crowd.pairsInWindow > 0 ? los / static_cast<double>(crowd.pairsInWindow) : 0.0;
    state.counters["time_per_pair_in_window"] =
        benchmark::Counter(static_cast<double>(crowd.pairsInWindow > 0 ? crowd.pairsInWindow : 1),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullPerceptionPass)->Arg(1)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
