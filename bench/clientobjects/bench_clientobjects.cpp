// The client object updater's pass over 1,000 twins with empty updates, and
// the twin's animation classification through the resolved column, each
// beside a baseline: a plain loop over the same twins through a vector of
// pointers, and the same cell read by its column name.
#include <benchmark/benchmark.h>

#include <vector>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CTwoDimArrays.h"
#include "TwinWorld.h"

namespace {

const int kTwins = 1000;

// Each twin is entered in the world under its id before the updater receives it, and the vector
// keeps the same pointers in the same order for the baseline.
struct Fixture {
    Fixture() {
        for (int i = 0; i < kTwins; ++i) {
            twintest::TestTwin* twin = new twintest::TestTwin(CGameObject::OBJECT_TYPE_PLACEABLE);
            // Ids are spaced by seven, from 1000 and 1007 up to 7993, so they are not consecutive.
            world.Enter(twin, 1000 + static_cast<uint64_t>(i) * 7);
            world.m_cApp.m_pClientAIMaster->AddObject(twin);
            twins.push_back(twin);
        }
        // The first twin alone gets a row for animation 10000, which is why the animation
        // benchmarks below use twins[0].
        twins[0]->Wrapper()->m_mRows[10000] = twintest::kLoopingRow;
    }
    twintest::TwinWorld world;
    std::vector<twintest::TestTwin*> twins;
};

void BM_UpdateStatePass1000(benchmark::State& state) {
    Fixture f;
    CClientAIMaster* master = f.world.m_cApp.m_pClientAIMaster;
    for (auto _ : state) {
        master->UpdateState();
    }
    state.counters["twins"] = kTwins;
}
BENCHMARK(BM_UpdateStatePass1000)->Unit(benchmark::kMicrosecond);

void BM_BaselineVectorPass1000(benchmark::State& state) {
    Fixture f;
    // The copy converts the pointers to the base class, so the loop makes its calls through
    // CQVCObject rather than the concrete twin type.
    std::vector<CQVCObject*> objects(f.twins.begin(), f.twins.end());
    for (auto _ : state) {
        for (CQVCObject* object : objects) {
            object->AIUpdate();
        }
        // The updates are empty, so this barrier makes the compiler treat memory as observed after
        // each pass.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineVectorPass1000)->Unit(benchmark::kMicrosecond);

void BM_AnimationLooping(benchmark::State& state) {
    Fixture f;
    twintest::TestTwin* twin = f.twins[0];
    for (auto _ : state) {
        // Animation 10000 leads to kLoopingRow through the mapping set in the fixture, the same
        // row the column-name baseline reads.
        benchmark::DoNotOptimize(twin->AnimationLooping(10000));
    }
}
BENCHMARK(BM_AnimationLooping);

void BM_AnimationStationary(benchmark::State& state) {
    Fixture f;
    twintest::TestTwin* twin = f.twins[0];
    for (auto _ : state) {
        benchmark::DoNotOptimize(twin->AnimationStationary(10000));
    }
}
BENCHMARK(BM_AnimationStationary);

void BM_BaselineCellByColumnName(benchmark::State& state) {
    Fixture f;
    C2DA* table = f.world.m_pRules->m_p2DArrays->m_pAnimationsTable;
    // The name is built once outside the loop, so constructing the string is not part of the
    // measured read.
    const CQelString column("Looping");
    for (auto _ : state) {
        // The value is reset per iteration and passed to DoNotOptimize along with the call's
        // result, so neither can be discarded.
        int value = 0;
        benchmark::DoNotOptimize(table->GetINTEntry(twintest::kLoopingRow, column, &value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_BaselineCellByColumnName);

}  // namespace

BENCHMARK_MAIN();
