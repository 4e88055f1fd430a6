// The client's per-frame sound step, UpdateSoundEngine, with the follow
// camera behind the player creature (the engine itself off, so that the
// client's part is measured), counting the allocations it makes; beside it
// the baseline: reading the camera's place and orientation alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CClientQelAppInternal.h"
#include "CQVCameraOnAStick.h"
#include "CQelSound.h"
#include "CameraWorld.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

// The replaced operator new takes its memory from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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
    const long before = g_allocations.load();
    for (auto _ : state) {
        f.world.m_cApp.UpdateSoundEngine();
    }
    const long made = g_allocations.load() - before;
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
