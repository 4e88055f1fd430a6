/*
 * Times one detour plan around a blocking creature in a world where every line test succeeds.
 * OpenWorld answers the planner's queries through a global pointer and owns both creatures' path
 * data. Each pass rebuilds the walker's route, then plans for walker 1 and blocker 2.
 */
#include <benchmark/benchmark.h>

#include <algorithm>

#include "CAvoidCreature.h"
#include "CAvoidCreatureServices.h"
#include "CPathfindInformation.h"

namespace {

// Two creatures in an open area: every line is clear.
class OpenWorld : public CAvoidCreatureServices {
public:
    CPathfindInformation* GetPathfindInformation(uint64_t id) override {
        return id == 1 ? &walker : (id == 2 ? &blocker : nullptr);
    }
    Vector GetPosition(uint64_t) override { return Vector(); }
    Vector GetOrientation(uint64_t) override { return Vector(0, 1, 0); }
    int GetReputation(uint64_t, uint64_t) override { return 50; }
    int GetCommandable(uint64_t) override { return 0; }
    void RunScript(const char*, uint64_t) override {}
    float ComputeHeight(const Vector&) override { return 0.0f; }
    int TestDirectLine(uint64_t, const Vector&, const Vector&, float, float, uint64_t*) override { return 1; }

    CPathfindInformation walker;
    CPathfindInformation blocker;
};

void BM_PlotPathAroundCreature(benchmark::State& state) {
    OpenWorld world;
    g_pAvoidCreatureServices = &world;
    CAvoidCreature plan;
    // Four x, y points; the middle leg runs along x = 0.3, close to the origin where both
    // creatures stand.
    const float path[] = {-4, -9, 0.3f, -5, 0.3f, 5, 4, 9};
    for (auto _ : state) {
        world.walker.ResetWayPointData();
        world.walker.m_pfWayPoints = new float[8];
        std::copy(path, path + 8, world.walker.m_pfWayPoints);
        // Counts floats, not points: 8 for four points.
        world.walker.m_nWayPoints = 8;
        world.walker.m_nCurrentWayPoint = 4;
        benchmark::DoNotOptimize(plan.PlotPathAroundCreature(1, 2));
    }
    // The world is a local, so the global must not outlive it.
    g_pAvoidCreatureServices = nullptr;
}
BENCHMARK(BM_PlotPathAroundCreature);

}  // namespace
BENCHMARK_MAIN();
