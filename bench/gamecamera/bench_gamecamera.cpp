// The game camera's per-frame work: one step of the held-input integrator
// (beside a plain Euler step as the baseline), and one follow-camera frame
// behind a moving target in an area whose scene is a wall the clearance
// rays meet, beside a frame in an empty scene.
#include <benchmark/benchmark.h>

#include "CQVCameraOnAStick.h"
#include "CQVRK4Acceleration.h"
#include "CameraWorld.h"

namespace {

void BM_EulerStepBaseline(benchmark::State& state) {
    Vector velocity;
    Vector position;
    const Vector input(0.0f, 1.0f, 0.0f);
    for (auto _ : state) {
        const Vector a = input * 100.0f - velocity;
        velocity += a * (1.0f / 60.0f);
        position += velocity * (1.0f / 60.0f);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_EulerStepBaseline);

void BM_RK4SplitStep(benchmark::State& state) {
    CQVRK4SplitAcceleration integrator;
    float input = 1.0f;
    for (auto _ : state) {
        input = -input;
        const CQVPhysicsState step = integrator.Update(Vector(0.0f, input, 0.0f), 1.0f / 60.0f, 1, 0, 0, 0);
        benchmark::DoNotOptimize(step);
    }
}
BENCHMARK(BM_RK4SplitStep);

void FollowFrames(benchmark::State& state, bool wall) {
    cameratest::CameraWorld world;
    if (wall)
        world.m_pScene->m_vWalls.push_back({-2.0f, 1});
    COzmObject target;
    COzmObject* camera = world.m_pCamera->AsCOzmObject();
    auto* follow = new CQVCameraOnAStick(camera, &target);
    camera->SetBehavior(follow);
    float y = 0.0f;
    for (auto _ : state) {
        y = y > 100.0f ? 0.0f : y + 0.05f;
        target.SetPosition(Vector(0.0f, y, 0.0f));
        if (wall)
            world.m_pScene->m_vWalls[0].m_fAt = y - 2.0f;
        follow->Control(1.0f / 60.0f);
        benchmark::DoNotOptimize(camera->GetPosition());
    }
}

void BM_FollowCameraFrameOpen(benchmark::State& state) {
    FollowFrames(state, false);
}
BENCHMARK(BM_FollowCameraFrameOpen);

void BM_FollowCameraFrameWalled(benchmark::State& state) {
    FollowFrames(state, true);
}
BENCHMARK(BM_FollowCameraFrameWalled);

}  // namespace

BENCHMARK_MAIN();
