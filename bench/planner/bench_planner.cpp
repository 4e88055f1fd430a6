// Path planning in a real area: the direct-line test across a 30 m maze, a
// whole corner-to-corner request through the maze's path points, the grid
// search around a U-shaped wall, and the restartable smoothing of a long raw
// path. The planning requests run on the steady clock with the 1000 µs slice
// and report how many calls they took and the longest single call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSModule.h"
#include "CQVSObject.h"
#include "GffWriter.h"
#include "LipLytWriter.h"
#include "MazeWorld.h"
#include "ServerWorld.h"
#include "WalkmeshWriter.h"

namespace {

// A 14 x 14 floor with a cup of wall cells open to the west around (5.5, 8.5).
const std::vector<std::string> kCup = {
    "..............", "..............", "..............", "....####......", ".......#......",
    ".......#......", ".......#......", "....####......", "..............", "..............",
    "..............", "..............", "..............", "..............",
};

// One area of a single room drawn by rows, wall cells of material 2.
void WriteArea(const qeltest::TempDir& data, const std::string& area, const std::string& room,
               const std::vector<std::string>& rows) {
    qeltest::LytLayout layout;
    layout.rooms.push_back({room, 0, 0, 0});
    data.WriteFile(area + ".lyt", qeltest::WriteLayout(layout));
    data.WriteFile(area + ".are", qeltest::WriteGffBytes("ARE ", nullptr));
    data.WriteFile(room + ".wok", qeltest::WriteGridWalkmesh(room, rows, 1, 2));
}

void WritePlannerData(const qeltest::TempDir& data) {
    WriteArea(data, "plannermaze", "mazeroom", qeltest::MazeRows());
    data.WriteFile("plannermaze.pth", qeltest::WriteMazePathPointBytes());
    WriteArea(data, "plannercup", "cuproom", kCup);
}

// A running server over the maze area (with path points) and the cup area
// (without), and a module.
struct World {
    qeltest::ServerWorld server{"PLANBENCH", qeltest::FloorAndWallMaterials(), WritePlannerData};
    CQVSArea* maze = nullptr;
    CQVSArea* cup = nullptr;
    std::unique_ptr<CQVSModule> module;

    World() {
        maze = new CQVSArea(CResRef("plannermaze"), 0, 0x7F000000);
        cup = new CQVSArea(CResRef("plannercup"), 0, 0x7F000000);
        module.reset(new CQVSModule("planbench", 0));
    }
    ~World() {
        module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
        module->ClearAreaCache();
        module.reset();
        delete maze;
        delete cup;
    }
    // Loads the area and makes it the module's current one; false when it
    // did not load as written.
    bool Use(CQVSArea* area, uint32_t pathPoints) {
        if (area->m_nRoomCount == 0 && !area->LoadArea(0)) {
            return false;
        }
        module->m_oidArea = area->m_idSelf;
        module->ClearAreaCache();
        return area->m_nRoomCount == 1 && area->m_nPathPointCount == pathPoints;
    }
};

using qeltest::kMazeEnd;
using qeltest::kMazePathPointCount;
using qeltest::kMazeStart;

void Request(CPathfindInformation& s, CQVSArea* area, const Vector& from, const Vector& to) {
    qeltest::StartPlannerRequest(s, area->m_idSelf, from, to);
}

// Runs one request to its end on the steady clock with the AI slice. In an
// area with path points, the calls that reach the join and smoothing have
// SmoothTime instead of the slice; every other call is a search call.
struct Solve {
    int result = 1;
    int calls = 0;
    double longestUs = 0.0;
    double longestSearchUs = 0.0;

    // Adds the calls of another request and keeps the longest times.
    void Add(const Solve& other) {
        calls += other.calls;
        longestUs = std::max(longestUs, other.longestUs);
        longestSearchUs = std::max(longestSearchUs, other.longestSearchUs);
    }
};

Solve PlotUntilDone(CQVSModule* module, CPathfindInformation& s, bool pathPoints) {
    Solve solve;
    while (solve.result == 1 && solve.calls < 200) {
        const double before = CQVSArea::PlannerNowUs();
        solve.result = module->PlotPath(&s, CQVSArea::s_nAiTimeSlice);
        const double used = CQVSArea::PlannerNowUs() - before;
        solve.longestUs = std::max(solve.longestUs, used);
        const bool smoothing = pathPoints && (s.m_nPathPointStage == 5 || solve.result == 2);
        if (!smoothing) {
            solve.longestSearchUs = std::max(solve.longestSearchUs, used);
        }
        ++solve.calls;
    }
    return solve;
}

void Report(benchmark::State& state, int calls, double longestUs, int64_t requests) {
    state.counters["calls"] = requests > 0 ? double(calls) / double(requests) : 0.0;
    state.counters["longest_call_us"] = longestUs;
}

void Report(benchmark::State& state, const Solve& total, int64_t requests) {
    Report(state, total.calls, total.longestUs, requests);
    state.counters["longest_search_call_us"] = total.longestSearchUs;
}

void BM_DirectLineAcrossMaze(benchmark::State& state) {
    World world;
    if (!world.Use(world.maze, kMazePathPointCount)) {
        state.SkipWithError("the maze did not load");
        return;
    }
    CQVSArea::SearchState search;
    world.maze->m_pCurrentSearchState = &search;
    // 0: corner to corner through the walls; 1: the whole northern corridor.
    const Vector from = state.range(0) == 0 ? kMazeStart : Vector(0.6f, 28.0f, 0.0f);
    const Vector to = state.range(0) == 0 ? kMazeEnd : Vector(28.4f, 28.0f, 0.0f);
    const int expected = state.range(0) == 0 ? 0 : 1;
    int result = 0;
    for (auto _ : state) {
        result = world.maze->TestDirectLine(from, to, 0.5f, 1.8f, nullptr);
        benchmark::DoNotOptimize(result);
    }
    world.maze->m_pCurrentSearchState = nullptr;
    if ((result == 1) != (expected == 1)) {
        state.SkipWithError("unexpected line result");
    }
}
BENCHMARK(BM_DirectLineAcrossMaze)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlotPathThroughMaze(benchmark::State& state) {
    World world;
    if (!world.Use(world.maze, kMazePathPointCount)) {
        state.SkipWithError("the maze did not load");
        return;
    }
    CPathfindInformation s;
    Solve total;
    for (auto _ : state) {
        Request(s, world.maze, kMazeStart, kMazeEnd);
        const Solve solve = PlotUntilDone(world.module.get(), s, true);
        if (solve.result != 2) {
            state.SkipWithError("the maze was not solved");
            break;
        }
        total.Add(solve);
    }
    Report(state, total, state.iterations());
    state.counters["way_points"] = s.m_nWayPoints / 2;
    s.Shutdown();
}
BENCHMARK(BM_PlotPathThroughMaze)->Unit(benchmark::kMillisecond);

void BM_GridSearchAroundCup(benchmark::State& state) {
    World world;
    if (!world.Use(world.cup, 0)) {
        state.SkipWithError("the cup did not load");
        return;
    }
    CPathfindInformation s;
    Solve total;
    int reached = 0;
    for (auto _ : state) {
        Request(s, world.cup, Vector(5.5f, 8.5f, 0.0f), Vector(12.5f, 8.5f, 0.0f));
        const Solve solve = PlotUntilDone(world.module.get(), s, false);
        if (solve.result != 2) {
            state.SkipWithError("no way around the cup");
            break;
        }
        // A slow first iteration hands back the best partial path instead.
        const float* last = s.m_pfWayPoints + s.m_nWayPoints - 2;
        reached += std::hypot(last[0] - 12.5f, last[1] - 8.5f) < 0.1f ? 1 : 0;
        total.Add(solve);
    }
    Report(state, total, state.iterations());
    state.counters["reached_goal"] =
        state.iterations() > 0 ? double(reached) / double(state.iterations()) : 0.0;
    s.Shutdown();
}
BENCHMARK(BM_GridSearchAroundCup)->Unit(benchmark::kMillisecond);

// The restartable smoothing of the maze route as a grid search of 0.5 m
// cells would hand it over: about 250 points.
void BM_SmoothLongRawPath(benchmark::State& state) {
    World world;
    if (!world.Use(world.maze, kMazePathPointCount)) {
        state.SkipWithError("the maze did not load");
        return;
    }
    CPathfindInformation s;
    Request(s, world.maze, kMazeStart, kMazeEnd);
    if (PlotUntilDone(world.module.get(), s, true).result != 2 || s.m_nRawPath < 4) {
        state.SkipWithError("the maze was not solved");
        s.Shutdown();
        return;
    }
    std::vector<float> dense;
    for (int i = 0; i + 3 < s.m_nRawPath; i += 2) {
        const float ax = s.m_pfRawPath[i], ay = s.m_pfRawPath[i + 1];
        const float bx = s.m_pfRawPath[i + 2], by = s.m_pfRawPath[i + 3];
        const int steps = std::max(1, int(std::ceil(std::hypot(bx - ax, by - ay) / 0.5f)));
        for (int k = 0; k < steps; ++k) {
            dense.push_back(ax + (bx - ax) * k / steps);
            dense.push_back(ay + (by - ay) * k / steps);
        }
    }
    dense.push_back(s.m_pfRawPath[s.m_nRawPath - 2]);
    dense.push_back(s.m_pfRawPath[s.m_nRawPath - 1]);
    int calls = 0;
    double longest = 0.0;
    world.maze->m_pPlannerState = &s;
    for (auto _ : state) {
        delete[] s.m_pfRawPath;
        s.m_pfRawPath = new float[dense.size()];
        std::copy(dense.begin(), dense.end(), s.m_pfRawPath);
        s.m_nRawPath = static_cast<int32_t>(dense.size());
        s.m_nSmoothStage = 1;
        int unfinished = 1;
        for (int call = 0; unfinished && call < 100; ++call) {
            const double before = CQVSArea::PlannerNowUs();
            unfinished = world.maze->SmoothPointsOnPathRestartable();
            longest = std::max(longest, CQVSArea::PlannerNowUs() - before);
            ++calls;
        }
        if (unfinished) {
            state.SkipWithError("the smoothing did not finish");
            break;
        }
    }
    world.maze->m_pPlannerState = nullptr;
    Report(state, calls, longest, state.iterations());
    state.counters["raw_points"] = double(dense.size() / 2);
    state.counters["way_points"] = s.m_nWayPoints / 2;
    s.Shutdown();
}
BENCHMARK(BM_SmoothLongRawPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
