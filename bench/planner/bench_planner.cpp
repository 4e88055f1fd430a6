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
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSModule.h"
#include "CQVSObject.h"
#include "CQVReentrantServerStats.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "LipLytWriter.h"
#include "TempDir.h"
#include "TwoDAWriter.h"
#include "WalkmeshWriter.h"

namespace {

// 10 x 10 rooms of 2 x 2 cells between walls one cell thick; rows[0] is the
// north edge (y 29). The same maze is solved by the area tests.
const std::vector<std::string> kMaze = {
    "##############################", ".............................#", ".............................#",
    "..##########..#############..#", ".....#.....#.....#.....#.....#", ".....#.....#.....#.....#.....#",
    "###..#..#..####..#..#..#..####", ".....#..#.....#..#..#..#..#..#", ".....#..#.....#..#..#..#..#..#",
    "..####..####..#..#..#..#..#..#", "..#.....#.....#..#..#..#..#..#", "..#.....#.....#..#..#..#..#..#",
    "..#..####..####..#..####..#..#", "..#..#..#.....#..#...........#", "..#..#..#.....#..#...........#",
    "..#..#..####..#..#############", ".....#..#.....#..............#", ".....#..#.....#..............#",
    "######..#..################..#", ".......................#.....#", ".......................#.....#",
    "..######################..#..#", "..#..#..............#.....#..#", "..#..#..............#.....#..#",
    "..#..#..##########..#..####..#", ".....#..#...........#.....#..#", ".....#..#...........#.....#..#",
    "######..#..#############..#..#", "........#.................#..#", "........#.................#..#",
};
constexpr int kRooms = 10;

// A 14 x 14 floor with a cup of wall cells open to the west around (5.5, 8.5).
const std::vector<std::string> kCup = {
    "..............", "..............", "..............", "....####......", ".......#......",
    ".......#......", ".......#......", "....####......", "..............", "..............",
    "..............", "..............", "..............", "..............",
};

bool MazeOpen(int x, int y) {
    return x >= 0 && y >= 0 && x < 30 && y < 30 && kMaze[29 - y][x] != '#';
}

// Room (i, j) spans cells 3i .. 3i + 1, 3j .. 3j + 1; its centre is
// (3i + 1, 3j + 1). Direction k: east, north, west, south.
bool RoomOpen(int i, int j, int k) {
    static const int dx[4] = {2, 0, -1, 0};
    static const int dy[4] = {0, 2, 0, -1};
    static const int di[4] = {1, 0, -1, 0};
    static const int dj[4] = {0, 1, 0, -1};
    const int ni = i + di[k];
    const int nj = j + dj[k];
    return ni >= 0 && nj >= 0 && ni < kRooms && nj < kRooms && MazeOpen(3 * i + dx[k], 3 * j + dy[k]);
}

// A path point in every room that is not a straight corridor, linked to
// the next path point down each open corridor.
struct MazePathPoints {
    std::vector<float> xy;
    std::vector<uint32_t> first, count, links;
};

MazePathPoints BuildMazePathPoints() {
    static const int di[4] = {1, 0, -1, 0};
    static const int dj[4] = {0, 1, 0, -1};
    std::vector<int> index(kRooms * kRooms, -1);
    auto straight = [](int i, int j) {
        const bool ew = RoomOpen(i, j, 0) && RoomOpen(i, j, 2) && !RoomOpen(i, j, 1) && !RoomOpen(i, j, 3);
        const bool ns = RoomOpen(i, j, 1) && RoomOpen(i, j, 3) && !RoomOpen(i, j, 0) && !RoomOpen(i, j, 2);
        return ew || ns;
    };
    MazePathPoints out;
    for (int j = 0; j < kRooms; ++j) {
        for (int i = 0; i < kRooms; ++i) {
            if (!straight(i, j)) {
                index[j * kRooms + i] = static_cast<int>(out.xy.size() / 2);
                out.xy.push_back(float(3 * i + 1));
                out.xy.push_back(float(3 * j + 1));
            }
        }
    }
    for (int j = 0; j < kRooms; ++j) {
        for (int i = 0; i < kRooms; ++i) {
            if (index[j * kRooms + i] < 0) {
                continue;
            }
            out.first.push_back(static_cast<uint32_t>(out.links.size()));
            for (int k = 0; k < 4; ++k) {
                int a = i;
                int b = j;
                while (RoomOpen(a, b, k)) {
                    a += di[k];
                    b += dj[k];
                    if (index[b * kRooms + a] >= 0) {
                        out.links.push_back(static_cast<uint32_t>(index[b * kRooms + a]));
                        break;
                    }
                }
            }
            out.count.push_back(static_cast<uint32_t>(out.links.size()) - out.first.back());
        }
    }
    return out;
}

std::string Gff(const char* type, void (*fill)(CResGFF&, CResStruct&)) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, type, "V3.2");
    fill(gff, top);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.WriteGFFData(bytes, size);
    return std::string(bytes.begin(), bytes.end());
}

void PathPoints(CResGFF& g, CResStruct& top) {
    const MazePathPoints points = BuildMazePathPoints();
    CResList list;
    g.AddList(&list, &top, "Path_Points");
    for (size_t i = 0; i < points.first.size(); ++i) {
        CResStruct s;
        g.AddListElement(&s, &list, 2);
        g.WriteFieldFLOAT(&s, points.xy[2 * i], "X");
        g.WriteFieldFLOAT(&s, points.xy[2 * i + 1], "Y");
        g.WriteFieldDWORD(&s, points.count[i], "Conections");
        g.WriteFieldDWORD(&s, points.first[i], "First_Conection");
    }
    CResList links;
    g.AddList(&links, &top, "Path_Conections");
    for (uint32_t to : points.links) {
        CResStruct s;
        g.AddListElement(&s, &links, 3);
        g.WriteFieldDWORD(&s, to, "Destination");
    }
}

CQVReentrantServerStats g_stats;
CServerQelApp* g_server = nullptr;

// A game-data folder with the maze area (with path points) and the cup area
// (without), the rules' surface materials, a running server and a module.
struct World {
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir data;
    std::unique_ptr<CQelBase> base{new CQelBase()};
    std::unique_ptr<CQelResMan> resman;
    CQVSArea* maze = nullptr;
    CQVSArea* cup = nullptr;
    std::unique_ptr<CQVSModule> module;

    World() {
        g_pQelBase = base.get();
        base->m_pcAliasList->Add("PLANBENCH", data.Path().c_str());
        qeltest::TwoDATable table;
        table.columns = {"Label", "Walk", "WalkCheck", "LineOfSight"};
        table.rowLabels = {"0", "1", "2"};
        table.cells = {{"Nothing", "0", "0", "0"}, {"Floor", "1", "1", "0"}, {"Wall", "0", "1", "1"}};
        data.WriteFile("surfacemat.2da", qeltest::WriteTwoDAText(table));
        WriteArea("plannermaze", "mazeroom", kMaze);
        data.WriteFile("plannermaze.pth", Gff("PTH ", PathPoints));
        WriteArea("plannercup", "cuproom", kCup);
        resman.reset(new CQelResMan());
        g_pQelResMan = resman.get();
        g_pQelResMan->AddResourceDirectory("PLANBENCH:");
        g_pRules = new CQVRules();
        g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
        g_cServerQelAppServices.GetReentrantServerStats = [] { return &g_stats; };
        g_server = new CServerQelApp();
        g_server->StartServices();
        g_server->Initialize();
        CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
        calls.GetObjectArray = [] { return g_server->m_pcInternal->m_pGameObjectArray; };
        CQVSObject::SetServerCalls(calls);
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
        CQVSObject::SetServerCalls(CQVSObject::ServerCalls{});
        g_server->Uninitialize();
        g_server->StopServices();
        delete g_server;
        delete g_pRules;
        g_pRules = nullptr;
        resman.reset();
        g_pQelResMan = nullptr;
        base.reset();
        g_pQelBase = nullptr;
    }
    void WriteArea(const std::string& area, const std::string& room, const std::vector<std::string>& rows) {
        qeltest::LytLayout layout;
        layout.rooms.push_back({room, 0, 0, 0});
        data.WriteFile(area + ".lyt", qeltest::WriteLayout(layout));
        data.WriteFile(area + ".are", Gff("ARE ", [](CResGFF&, CResStruct&) {}));
        data.WriteFile(room + ".wok", qeltest::WriteGridWalkmesh(room, rows, 1, 2));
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

const Vector kMazeStart(1.2f, 0.9f, 0.0f);
const Vector kMazeEnd(27.7f, 28.3f, 0.0f);

void Request(CPathfindInformation& s, CQVSArea* area, const Vector& from, const Vector& to) {
    s.m_vStart = from;
    s.m_vEnd = to;
    s.m_oidStartArea = s.m_oidEndArea = area->m_idSelf;
    s.m_oidOwner = CGameObject::INVALID_OBJECT_ID;
    s.m_fPersonalSpace = 0.5f;
    s.m_fCreaturePersonalSpace = 0.5f;
    s.m_fHeight = 1.8f;
    s.m_fEndTolerance = 0.0f;
    s.m_bNoPartialPath = 1;
    s.ComputeStepTolerance();
    s.m_bNewSearch = 1;
}

// Runs one request to its end on the steady clock with the AI slice. In an
// area with path points, the calls that reach the join and smoothing have
// SmoothTime instead of the slice; every other call is a search call.
struct Solve {
    int result = 1;
    int calls = 0;
    double longestUs = 0.0;
    double longestSearchUs = 0.0;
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

void Report(benchmark::State& state, int calls, const Solve& longest, int64_t requests) {
    Report(state, calls, longest.longestUs, requests);
    state.counters["longest_search_call_us"] = longest.longestSearchUs;
}

void BM_DirectLineAcrossMaze(benchmark::State& state) {
    World world;
    if (!world.Use(world.maze, 57)) {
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
    if (!world.Use(world.maze, 57)) {
        state.SkipWithError("the maze did not load");
        return;
    }
    CPathfindInformation s;
    int calls = 0;
    Solve longest;
    for (auto _ : state) {
        Request(s, world.maze, kMazeStart, kMazeEnd);
        const Solve solve = PlotUntilDone(world.module.get(), s, true);
        if (solve.result != 2) {
            state.SkipWithError("the maze was not solved");
            break;
        }
        calls += solve.calls;
        longest.longestUs = std::max(longest.longestUs, solve.longestUs);
        longest.longestSearchUs = std::max(longest.longestSearchUs, solve.longestSearchUs);
    }
    Report(state, calls, longest, state.iterations());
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
    int calls = 0;
    Solve longest;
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
        calls += solve.calls;
        longest.longestUs = std::max(longest.longestUs, solve.longestUs);
        longest.longestSearchUs = std::max(longest.longestSearchUs, solve.longestSearchUs);
    }
    Report(state, calls, longest, state.iterations());
    state.counters["reached_goal"] =
        state.iterations() > 0 ? double(reached) / double(state.iterations()) : 0.0;
    s.Shutdown();
}
BENCHMARK(BM_GridSearchAroundCup)->Unit(benchmark::kMillisecond);

// The restartable smoothing of the maze route as a grid search of 0.5 m
// cells would hand it over: about 250 points.
void BM_SmoothLongRawPath(benchmark::State& state) {
    World world;
    if (!world.Use(world.maze, 57)) {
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
