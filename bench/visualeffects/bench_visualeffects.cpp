// One frame of the visual-effect lists of 200 twins carrying three lasting
// effects each (a light, a fading alpha and a model effect): the lists'
// update with the priority choice among competing effects, beside a
// baseline that runs only the effects' own updates.
#include <benchmark/benchmark.h>

#include <vector>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCVisualEffectOnObject.h"
#include "CTwoDimArrays.h"
#include "TwinWorld.h"

namespace {

const int kTwins = 200;

// Ignores both names and returns a new, empty object, so no model has to be read from disk.
COzmObject* NeutralModel(const char*, const char*) {
    return new COzmObject();
}

// Builds the whole scene before timing starts. The model factory is a global, so the old one is
// saved and the destructor puts it back; each benchmark makes its own Fixture and starts from
// fresh effects.
struct Fixture {
    Fixture() {
        saved = g_pfnNewAnimModel;
        // Has to be set before the LoadModel and AddVisualEffect calls below, which may ask for
        // models.
        g_pfnNewAnimModel = NeutralModel;
        qeltest::TwoDATable rows;
        rows.columns = {"Imp_Impact_Node", "ProgFX_Duration"};
        rows.rowLabels = {"1", "2", "3"};
        // "****" marks an empty cell: rows 1 and 2 have only a ProgFX_Duration, row 3 only a node
        // model. The labels match the rows 1 to 3 added to each twin.
        rows.cells = {{"****", "300"}, {"****", "401"}, {"fx_glow", "****"}};
        world.SetTable(&CTwoDimArrays::m_pVisualEffectTable, rows);
        for (int i = 0; i < kTwins; ++i) {
            twintest::TestTwin* twin = new twintest::TestTwin(CGameObject::OBJECT_TYPE_PLACEABLE);
            // Steps of 7 give distinct ids from 1000 to 2393. The array entry and the twin's own
            // id must agree.
            uint64_t id = 1000 + static_cast<uint64_t>(i) * 7;
            world.m_cApp.m_pGameObjectArray->AddExternalObject(id, twin, 0);
            twin->SetId(id);
            twin->m_pAnimBase = new CQVCAnimBase();
            twin->m_pAnimBase->LoadModel(CResRef("body"), 255);
            for (int row = 1; row <= 3; ++row) {
                twin->AddVisualEffect(row, 0, 0x7F000000, 0x7F000000, 0, 0, Vector());
            }
            // The same 33 that the baseline passes to Update, so both benchmarks advance the
            // effects by equal steps.
            twin->m_nFrameTime = 33;
            twins.push_back(twin);
        }
    }
    ~Fixture() { g_pfnNewAnimModel = saved; }
    twintest::TwinWorld world;
    std::vector<twintest::TestTwin*> twins;
    AnimModelFactory saved;
};

void BM_EffectListsFrame200x3(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        for (twintest::TestTwin* twin : f.twins) {
            twin->UpdateVisualEffectsList();
        }
    }
    // 200 twins with three effects each give 600. A lower figure would mean that effects ended
    // during the run and the timing covers less work.
    state.counters["effects"] = static_cast<double>(f.twins.size() * f.twins[0]->GetVisualEffects().size());
}
BENCHMARK(BM_EffectListsFrame200x3)->Unit(benchmark::kMicrosecond);

void BM_BaselineEffectUpdatesOnly200x3(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        for (twintest::TestTwin* twin : f.twins) {
            for (CQVCVisualEffectOnObject* effect : twin->GetVisualEffects()) {
                effect->Update(33);
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineEffectUpdatesOnly200x3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
