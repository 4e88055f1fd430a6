// One frame of area-transition offers: 50 transition triggers ahead of the
// player, each crossed by the facing ray and so tested for a scene hit and
// for non-walkable faces, beside a baseline of the same triggers' crossing
// test alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCObjectServices.h"
#include "CQVCTrigger.h"
#include "CQVCWorldObjectServices.h"
#include "TwinWorld.h"

namespace {

const int kTriggers = 50;

// The service lambdas capture nothing, so the player, the camera and the count of walk tests live
// at file scope.
CQVCCreature* s_pPlayer = nullptr;
COzmObject* s_pCamera = nullptr;
int s_nWalkTests = 0;

// The world is declared first and so destroyed last, after the area and the camera that the
// services and triggers point to.
struct Fixture {
    Fixture() : camera(new COzmObject()) {
        player = new CQVCCreature();
        world.Enter(player, 900);
        s_pPlayer = player;
        s_pCamera = camera.get();
        g_cQVCObjectServices.GetPlayerCreature = [] { return s_pPlayer; };
        g_cQVCAnimScreen.GetCamera = [] { return s_pCamera; };
        // This replacement reports success without looking at any geometry and just counts the
        // call, so the cost of a real walk test is not in the figures.
        g_cQVCWorldObjectServices.NoNonWalkPolys = [](CQVCArea*, const Vector&, const Vector&, float, float) {
            ++s_nWalkTests;
            return 1;
        };
        for (int i = 0; i < kTriggers; ++i) {
            CQVCTrigger* trigger = new CQVCTrigger();
            world.Enter(trigger, 1000 + static_cast<uint64_t>(i));
            // The triggers are strips 2 wide and 0.05 deep, placed 0.1 apart along y. The first
            // covers 1.0 to 1.05 and the last, i = 49, covers 5.9 to 5.95, so they do not overlap.
            const float y = 1.0f + 0.1f * static_cast<float>(i);
            trigger->m_aPoints = {Vector(-1.0f, y, 0.05f), Vector(1.0f, y, 0.05f), Vector(1.0f, y + 0.05f, 0.05f),
                                  Vector(-1.0f, y + 0.05f, 0.05f)};
            trigger->m_bAreaTransition = 1;
            trigger->m_pArea = &area;
            triggers.push_back(trigger);
        }
    }
    // The area is a member and is destroyed before the world, so the triggers must let go of it
    // here or they would keep a dangling pointer during the world's teardown.
    ~Fixture() {
        for (CQVCTrigger* trigger : triggers) {
            trigger->m_pArea = nullptr;
        }
        g_cQVCObjectServices.GetPlayerCreature = nullptr;
        g_cQVCAnimScreen.GetCamera = nullptr;
    }
    twintest::TwinWorld world;
    twintest::RecordingArea area;
    std::unique_ptr<COzmObject> camera;
    CQVCCreature* player;
    std::vector<CQVCTrigger*> triggers;
};

void BM_TransitionOffers50(benchmark::State& state) {
    Fixture f;
    CGuiInGame* gui = f.world.m_cApp.m_pInGameGui;
    // The counter is static and the library may call this function more than once, so without the
    // reset the tests of an earlier run would be added in.
    s_nWalkTests = 0;
    for (auto _ : state) {
        // Clearing the offer first makes each frame start without the one left by the frame
        // before.
        gui->ClearAreaTransition();
        for (CQVCTrigger* trigger : f.triggers) {
            trigger->UpdateAreaTransitionDisplay();
        }
        benchmark::DoNotOptimize(gui->GetAreaTransition());
    }
    // The total is divided by the frames run: 50,000 tests in 1,000 iterations give 50, one for
    // each trigger.
    state.counters["walk tests per frame"] =
        static_cast<double>(s_nWalkTests) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TransitionOffers50)->Unit(benchmark::kMicrosecond);

void BM_BaselineCrossings50(benchmark::State& state) {
    Fixture f;
    const Vector start(0.0f, 0.0f, 0.0f);
    // The segment runs along y from 0 to 8 at x = 0, past the far edge of the last strip at 5.95,
    // so its length takes in all 50 triggers.
    const Vector end(0.0f, 8.0f, 0.0f);
    for (auto _ : state) {
        int crossed = 0;
        for (CQVCTrigger* trigger : f.triggers) {
            Vector hit;
            // Summing the results gives the loop an outcome to keep, so the calls cannot be
            // dropped as unused.
            crossed += trigger->LineSegmentIntersectTrigger(start, end, &hit);
        }
        benchmark::DoNotOptimize(crossed);
    }
}
BENCHMARK(BM_BaselineCrossings50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
