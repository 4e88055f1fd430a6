// One frame of per-object lighting: 500 objects each choosing among the
// same 50 room lights (candidates, ranking, per-object fades) as the object
// pass does, without a GL context.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "COzmObjectLightContainer.h"
#include "LightManager.h"
#include "MdlNodeLight.h"
#include "OzmGlobals.h"
#include "Part.h"

namespace {

constexpr int kObjects = 500;
constexpr int kLights = 50;

struct BenchLight {
    // The part is given the node's address, so node must stay declared ahead of part: members are
    // constructed in declaration order.
    BenchLight() : part(&node) {}
    MdlNodeLight node;
    PartLight part;
};

struct BenchScene {
    BenchScene() {
        for (int i = 0; i < kLights; ++i) {
            // Each light gets its own heap block, so the pointers handed to the manager below stay
            // valid while the vector grows.
            lights.push_back(std::make_unique<BenchLight>());
            PartLight& light = lights.back()->part;
            // Ten lights to a row, 4 apart in x, with rows 8 apart in y: light 23 stands at (12,
            // 16).
            light.m_vWorldPosition = Vector(static_cast<float>(i % 10) * 4.0f, static_cast<float>(i / 10) * 8.0f, 0);
            light.m_fRadius = 30.0f;
            light.m_nDynamicType = i % 3;
            light.m_bAffectDynamic = 1;
            light.m_bCastShadows = i % 4 == 0;
            light.m_vColor = Vector(0.5f, 0.6f, 0.7f);
            // Priorities cycle 0 to 3 in step with the shadow test above, so the shadow casters
            // are exactly the lights of priority 0.
            lights.back()->node.m_nLightPriority = i % 4;
            manager.AddLight(&light);
            manager.m_pRoomLights.Add(&light);
        }
        for (int i = 0; i < kObjects; ++i) {
            // Objects stand 25 to a row: object 30 is at (8, 2).
            positions.push_back(Vector(static_cast<float>(i % 25) * 1.6f, static_cast<float>(i / 25) * 2.0f, 0));
            containers.push_back(std::make_unique<COzmObjectLightContainer>());
        }
    }
    LightManager manager;
    std::vector<std::unique_ptr<BenchLight>> lights;
    std::vector<Vector> positions;
    std::vector<std::unique_ptr<COzmObjectLightContainer>> containers;
};

void BM_ObjectLightsPerFrame(benchmark::State& state) {
    BenchScene scene;
    DeltaT = 1.0f / 60.0f;
    for (auto _ : state) {
        // Reset once per frame and not per object, so whatever one object leaves in these lists is
        // still there for the next.
        scene.manager.m_pLastGobLights.Reset();
        scene.manager.m_pLastGobWeights.Reset();
        for (int i = 0; i < kObjects; ++i) {
            scene.manager.SetupLightsForThisGob(scene.positions[i], 1.0f);
            scene.manager.PrioritizeLights(scene.positions[i], false);
            // Each object keeps its own container across frames, so only the first frame starts
            // from fresh ones.
            scene.manager.EnableHighestPriorityLightsFade(3, scene.containers[i].get());
        }
        benchmark::DoNotOptimize(scene.manager.m_pSortedLights.count);
    }
    state.SetLabel("500 objects x 50 candidate lights");
}
BENCHMARK(BM_ObjectLightsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
