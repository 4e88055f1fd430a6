// One client frame with a module, an area and 300 twins whose updates are
// empty (the renderer and GUI stand in neutrally), beside its baseline: the
// object updater's pass over the same twins alone. The frame's own work is
// the difference.
#include <benchmark/benchmark.h>

#include "CClientAIMaster.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "ClientFrameWorld.h"

namespace {

const int kTwins = 300;

struct Fixture {
    Fixture() {
        CClientQelAppInternal* app = world.App();
        app->CreateModule()->m_pArea = new CQVCArea();
        app->m_bAreaNotReady = 0;
        for (int i = 0; i < kTwins; ++i) {
            auto* twin = new clientframetest::NamedTwin(5, "twin");
            world.Enter(twin, 1000 + static_cast<uint64_t>(i) * 7);
            app->m_pClientAIMaster->AddObject(twin);
        }
        const uint64_t leader = 0x80000000u | 1000u;
        app->SetPlayerCreature(leader);
    }
    clientframetest::ClientFrameWorld world;
};

void BM_ClientFrame300(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.world.Frame(0.016);
    }
    state.counters["twins"] = kTwins;
}
BENCHMARK(BM_ClientFrame300)->Unit(benchmark::kMicrosecond);

void BM_BaselineUpdaterPass300(benchmark::State& state) {
    Fixture f;
    CClientAIMaster* master = f.world.App()->m_pClientAIMaster;
    for (auto _ : state) {
        master->UpdateState();
    }
}
BENCHMARK(BM_BaselineUpdaterPass300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
