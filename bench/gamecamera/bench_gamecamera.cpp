// The game camera's per-frame work: one step of the held-input integrator
// (beside a plain Euler step as the baseline), and one follow-camera frame
// behind a moving target in an area whose scene is a wall the clearance
// rays meet, beside a frame in an empty scene; a conversation-camera frame
// and shot (a new pair each time, with its side test), and a death-camera
// frame.
#include <benchmark/benchmark.h>

#include "CQVBehaviorCameraDialog.h"
#include "CQVCameraDeath.h"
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

// A conversation between two creatures in a walled area.
struct Conversation {
    Conversation() {
        world.m_pScene->m_vWalls.push_back({-3.0f});
        first = world.AddCreature(0x50, Vector());
        second = world.AddCreature(0x51, Vector(4.0f, 0.0f, 0.0f));
        camera = new CQVBehaviorCameraDialog(world.m_pCamera->AsCOzmObject(), 0);
        world.m_pCamera->AsCOzmObject()->SetBehavior(camera);
    }
    cameratest::CameraWorld world;
    cameratest::CameraCreature* first;
    cameratest::CameraCreature* second;
    CQVBehaviorCameraDialog* camera;
};

void BM_DialogCameraFrame(benchmark::State& state) {
    Conversation c;
    c.camera->SetShot(c.first->m_idSelf, c.second->m_idSelf, 2, 0.0f, 0.0f, 0.0f);
    float x = 4.0f;
    for (auto _ : state) {
        x = x > 8.0f ? 4.0f : x + 0.01f;
        c.second->m_cBody.SetPosition(Vector(x, 0.0f, 0.0f));
        c.camera->Control(1.0f / 60.0f);
        benchmark::DoNotOptimize(c.world.m_pCamera->GetPosition());
    }
}
BENCHMARK(BM_DialogCameraFrame);

void BM_DialogCameraNewPairShot(benchmark::State& state) {
    Conversation c;
    for (auto _ : state) {
        // Forgetting the pair makes every shot run the side test.
        for (CQVBehaviorCameraDialog::LineOfAction& record : c.camera->m_aLinesOfAction)
            record = CQVBehaviorCameraDialog::LineOfAction();
        c.camera->SetShot(c.first->m_idSelf, c.second->m_idSelf, 2, 0.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(c.world.m_pCamera->GetPosition());
    }
}
BENCHMARK(BM_DialogCameraNewPairShot);

void BM_DeathCameraFrame(benchmark::State& state) {
    cameratest::CameraWorld world;
    world.m_pScene->m_vWalls.push_back({-1.0f, 0, 1});
    COzmObject body;
    COzmObject* camera = world.m_pCamera->AsCOzmObject();
    camera->SetPosition(Vector(0.0f, -3.0f, 2.0f));
    auto* death = new CQVCameraDeath(camera, &body);
    camera->SetBehavior(death);
    for (auto _ : state) {
        death->Control(1.0f / 60.0f);
        benchmark::DoNotOptimize(camera->GetPosition());
    }
}
BENCHMARK(BM_DeathCameraFrame);

}  // namespace

BENCHMARK_MAIN();
