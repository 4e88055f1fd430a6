// One client frame of 100 creatures walking a path the server moves them
// along: the position and orientation sync handlers the server's pass calls
// and the creature's own per-frame update, per creature. Beside it, the
// object base's sync handlers and an empty update as the baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "CGameObjectArray.h"
#include "CQVCAnimBase.h"
#include "CWorldTimer.h"
#include "CQVCCreature.h"
#include "TwinWorld.h"

namespace {

const int kCreatures = 100;

// The object base's handlers with an update that does nothing.
class PlainTwin : public CQVCObject {
public:
    PlainTwin() : CQVCObject(5) {}
    ~PlainTwin() override { PlainTwin::UnloadModel(); }
    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
    void UnloadModel(uint8_t) override { PlainTwin::UnloadModel(); }
};

template <class T>
struct Walkers {
    Walkers() {
        for (int i = 0; i < kCreatures; ++i) {
            T* twin = new T();
            uint64_t id = 1000 + i;
            world.m_cApp.m_pGameObjectArray->AddExternalObject(id, twin, 0);
            twin->SetId(id);
            twin->m_pAnimBase = new CQVCAnimBase();
            twin->m_vPosition = Vector(static_cast<float>(i), 0.0f, 0.0f);
            twin->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
            if (CQVCCreature* creature = twin->AsQVCCreature()) {
                Vector path[4];
                for (int p = 0; p < 4; ++p) {
                    path[p] = Vector(static_cast<float>(i), 5.0f * (p + 1), 0.0f);
                }
                creature->SetWayPoints(4, path);
                creature->m_fWalkRate = 1750.0f;
                creature->ResetDesiredPositionTimer();
            }
            twins.push_back(twin);
        }
    }
    // One 16 ms frame: the server's pushes, then the client's update.
    void Frame() {
        ms += 16;
        const unsigned dayLength = world.m_cApp.m_pWorldTimer->m_nDayLengthMs;
        world.SetTime(10 + ms / dayLength, ms % dayLength);
        // The server walks the creatures up and down their 20-unit paths.
        const float y = static_cast<float>((ms / 16) % 1000) * 0.02f;
        for (size_t i = 0; i < twins.size(); ++i) {
            T* twin = twins[i];
            twin->ClientServerSyncHandler_Position(Vector(static_cast<float>(i), y, 0.0f), 10002, 1.0f);
            twin->ClientServerSyncHandler_Orientation(Vector(0.1f, 1.0f, 0.0f));
            twin->AIUpdate();
        }
    }
    twintest::TwinWorld world;
    std::vector<T*> twins;
    unsigned ms = 1000;
};

void BM_CreaturesWalkOneFrame(benchmark::State& state) {
    Walkers<CQVCCreature> walkers;
    for (auto _ : state) {
        walkers.Frame();
    }
    state.counters["per_creature_ns"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCreatures,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreaturesWalkOneFrame)->Unit(benchmark::kMicrosecond);

void BM_BaselineObjectBaseHandlers(benchmark::State& state) {
    Walkers<PlainTwin> walkers;
    for (auto _ : state) {
        walkers.Frame();
    }
    state.counters["per_creature_ns"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCreatures,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselineObjectBaseHandlers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
