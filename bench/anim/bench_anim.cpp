// The model wrapper's server-id-to-row mapping over a spread of ids (fixed
// rows, dependent rows and unlisted ids) beside a baseline switch of the
// same size, and the animation name look-up through the resolved "Name"
// column beside the same cell read by its column name.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnimWorld.h"
#include "C2DA.h"
#include "CQVCAnimBase.h"
#include "CQVCAnimBasePlaceable.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

namespace {

std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    for (uint16_t id = 10000; id < 10520; id += 3) {
        ids.push_back(id);
    }
    ids.push_back(11001);
    ids.push_back(1500);
    return ids;
}

void BM_ServerToClientAnimation(benchmark::State& state) {
    CQVCAnimBase wrapper;
    wrapper.m_nCreatureType = static_cast<uint8_t>(state.range(0));
    wrapper.m_nWeaponWieldClass = 8;
    const std::vector<uint16_t> ids = Ids();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper.ServerToClientAnimation(ids[i]));
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_ServerToClientAnimation)->Arg(1)->Arg(2);

// A plain switch over a few ids: what any mapping costs at least.
__attribute__((noinline)) int BaselineSwitch(uint16_t id) {
    switch (id) {
        case 10000: return 6;
        case 10003: return 85;
        case 10006: return 81;
        case 10009: return 300;
        case 10012: return 301;
        default: return id;
    }
}

void BM_BaselineSwitch(benchmark::State& state) {
    const std::vector<uint16_t> ids = Ids();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BaselineSwitch(ids[i]));
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_BaselineSwitch);

std::map<int, std::string> Names() {
    std::map<int, std::string> names;
    for (int row = 0; row < 600; row += 2) {
        names[row] = "anim" + std::to_string(row);
    }
    return names;
}

void BM_GetAnimationName(benchmark::State& state) {
    animtest::AnimWorld world(Names());
    CQVCAnimBase wrapper;
    wrapper.m_nCreatureType = 1;
    const std::vector<uint16_t> ids = Ids();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper.GetAnimationName(ids[i]));
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_GetAnimationName);

void BM_BaselineNameByColumnName(benchmark::State& state) {
    animtest::AnimWorld world(Names());
    C2DA* table = world.m_pRules->m_p2DArrays->m_pAnimationsTable;
    const CQelString column("Name");
    CQVCAnimBase wrapper;
    wrapper.m_nCreatureType = 1;
    const std::vector<uint16_t> ids = Ids();
    size_t i = 0;
    for (auto _ : state) {
        CQelString name;
        table->GetCQelStringEntry(wrapper.ServerToClientAnimation(ids[i]), column, &name);
        benchmark::DoNotOptimize(name);
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_BaselineNameByColumnName);

}  // namespace

BENCHMARK_MAIN();
