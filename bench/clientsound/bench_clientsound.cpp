// The client's per-frame sound step, UpdateSoundEngine, with the follow
// camera behind the player creature (the engine itself off, so that the
// client's part is measured), counting the allocations it makes; beside it
// the baseline: reading the camera's place and orientation alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "CClientQelAppInternal.h"
#include "CQVCameraOnAStick.h"
#include "CQelSound.h"
#include "CameraWorld.h"
#include "AllocationCounter.h"

namespace {

struct Fixture {
    Fixture() {
        g_bDisableSound = 1;
        g_pQelSound = new CQelSound(24, 16, 0, 0);
        cameratest::CameraCreature* leader = world.AddCreature(0x21, Vector(10.0f, 20.0f, 0.0f));
        world.m_cApp.m_oidPlayerCreature = leader->m_idSelf;
        camera = world.m_pCamera->AsCOzmObject();
        auto* follow = new CQVCameraOnAStick(camera, &leader->m_cBody);
        follow->m_fTargetHeightOffset = 1.8f;
        camera->SetBehavior(follow);
        camera->SetPosition(Vector(10.0f, 16.0f, 2.0f));
    }
    ~Fixture() {
        delete g_pQelSound;
        g_pQelSound = nullptr;
        g_bDisableSound = 0;
    }
    cameratest::CameraWorld world;
    COzmObject* camera = nullptr;
};

void BM_UpdateSoundEngine(benchmark::State& state) {
    Fixture f;
    f.world.m_cApp.UpdateSoundEngine();
    const long before = static_cast<long>(qeltest::AllocationCount());
    for (auto _ : state) {
        f.world.m_cApp.UpdateSoundEngine();
    }
    const long made = static_cast<long>(qeltest::AllocationCount()) - before;
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) {
        state.SkipWithError("UpdateSoundEngine allocated");
    }
}
BENCHMARK(BM_UpdateSoundEngine);

void BM_BaselineCameraReads(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        Vector position = f.camera->GetPosition();
        Quaternion orientation = f.camera->GetOrientation();
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(orientation);
    }
}
BENCHMARK(BM_BaselineCameraReads);

}  // namespace

BENCHMARK_MAIN();
