#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AreaWorld.h"
#include "CPathfindInformation.h"
#include "CQVRules.h"
#include "CQVSModule.h"
#include "CResList.h"
#include "CTwoDimArrays.h"
#include "LipLytWriter.h"
#include "TwoDAWriter.h"
#include "WalkmeshWriter.h"

namespace areatest {
namespace {

// 10 x 10 rooms of 2 x 2 cells between walls one cell thick; rows[0] is the
// north edge (y 29). The same maze is timed by the planner benchmark.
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

bool MazeOpen(int x, int y) {
    return x >= 0 && y >= 0 && x < 30 && y < 30 && kMaze[29 - y][x] != '#';
}

// Room (i, j) spans cells 3i .. 3i + 1, 3j .. 3j + 1; its centre is
// (3i + 1, 3j + 1). Direction k: east, north, west, south.
const int kDi[4] = {1, 0, -1, 0};
const int kDj[4] = {0, 1, 0, -1};

bool RoomOpen(int i, int j, int k) {
    static const int dx[4] = {2, 0, -1, 0};
    static const int dy[4] = {0, 2, 0, -1};
    const int ni = i + kDi[k];
    const int nj = j + kDj[k];
    return ni >= 0 && nj >= 0 && ni < kRooms && nj < kRooms && MazeOpen(3 * i + dx[k], 3 * j + dy[k]);
}

bool Straight(int i, int j) {
    const bool e = RoomOpen(i, j, 0), n = RoomOpen(i, j, 1), w = RoomOpen(i, j, 2), s = RoomOpen(i, j, 3);
    return (e && w && !n && !s) || (n && s && !e && !w);
}

// The path points as a designer would place them: one in every room that is
// not a straight corridor, linked to the next one down each open corridor.
void PathPoints(CResGFF& g, CResStruct& top) {
    std::vector<int> index(kRooms * kRooms, -1);
    CResList list;
    g.AddList(&list, &top, "Path_Points");
    std::vector<CResStruct> points;
    for (int j = 0; j < kRooms; ++j) {
        for (int i = 0; i < kRooms; ++i) {
            if (!Straight(i, j)) {
                index[j * kRooms + i] = static_cast<int>(points.size());
                points.emplace_back();
                g.AddListElement(&points.back(), &list, 2);
                g.WriteFieldFLOAT(&points.back(), float(3 * i + 1), "X");
                g.WriteFieldFLOAT(&points.back(), float(3 * j + 1), "Y");
            }
        }
    }
    std::vector<uint32_t> links;
    for (int room = 0; room < kRooms * kRooms; ++room) {
        if (index[room] < 0) {
            continue;
        }
        const uint32_t first = static_cast<uint32_t>(links.size());
        for (int k = 0; k < 4; ++k) {
            for (int a = room % kRooms, b = room / kRooms; RoomOpen(a, b, k);) {
                a += kDi[k];
                b += kDj[k];
                if (index[b * kRooms + a] >= 0) {
                    links.push_back(static_cast<uint32_t>(index[b * kRooms + a]));
                    break;
                }
            }
        }
        g.WriteFieldDWORD(&points[index[room]], static_cast<uint32_t>(links.size()) - first, "Conections");
        g.WriteFieldDWORD(&points[index[room]], first, "First_Conection");
    }
    CResList connections;
    g.AddList(&connections, &top, "Path_Conections");
    for (uint32_t to : links) {
        CResStruct s;
        g.AddListElement(&s, &connections, 3);
        g.WriteFieldDWORD(&s, to, "Destination");
    }
}

// The planner's clock advances by a fixed cost per direct-line test, each
// test being the area's real one. The planner benchmark measured 3.2 µs
// for a blocked line across the maze and 6.2 µs for the clear 28 m
// corridor; 20 µs leaves a margin of three for slower machines and builds.
constexpr double kUsPerLineTest = 20.0;

struct Clock {
    static double nowUs;
    static int tests;
    static double Now() { return nowUs; }
    static int LineTest(CQVSArea* area, const Vector& from, const Vector& to, float radius, float height) {
        CQVSArea::SearchState search = CQVSArea::SearchStateFor(area->m_pPlannerState);
        CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
        area->m_pCurrentSearchState = &search;
        const int result = area->TestDirectLine(from, to, radius, height, nullptr);
        area->m_pCurrentSearchState = saved;
        nowUs += kUsPerLineTest;
        ++tests;
        return result;
    }
};
double Clock::nowUs = 0.0;
int Clock::tests = 0;

class PlannerMazeTest : public AreaTest {
public:
    void SetUp() override {
        AreaTest::SetUp();
        qeltest::TwoDATable table;
        table.columns = {"Label", "Walk", "WalkCheck", "LineOfSight"};
        table.rowLabels = {"0", "1", "2"};
        table.cells = {{"Nothing", "0", "0", "0"}, {"Floor", "1", "1", "0"}, {"Wall", "0", "1", "1"}};
        WriteData("surfacemat.2da", qeltest::WriteTwoDAText(table));
        g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
        qeltest::LytLayout layout;
        layout.rooms.push_back({"mazeroom", 0, 0, 0});
        WriteData("maze.lyt", qeltest::WriteLayout(layout));
        WriteData("maze.are", WriteGff("ARE ", [](CResGFF&, CResStruct&) {}));
        WriteData("maze.pth", WriteGff("PTH ", PathPoints));
        WriteData("mazeroom.wok", qeltest::WriteGridWalkmesh("mazeroom", kMaze, 1, 2));
        maze = NewArea("maze");
        ASSERT_EQ(maze->LoadArea(0), 1);
        ASSERT_EQ(maze->m_nRoomCount, 1);
        ASSERT_EQ(maze->m_nPathPointCount, 57u);
        module.reset(new CQVSModule("mazemod", 0));
        module->m_oidArea = maze->m_idSelf;
        Clock::nowUs = 0.0;
        Clock::tests = 0;
        CQVSArea::s_cPlannerCalls.LineTest = Clock::LineTest;
        CQVSArea::s_cPlannerCalls.NowUs = Clock::Now;
    }
    void TearDown() override {
        CQVSArea::s_cPlannerCalls = CQVSArea::PlannerCalls();
        state.Shutdown();
        module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
        module->ClearAreaCache();
        module.reset();
        AreaTest::TearDown();
    }

    CQVSArea* maze = nullptr;
    std::unique_ptr<CQVSModule> module;
    CPathfindInformation state;
};

TEST_F(PlannerMazeTest, CornerToCornerWithinTwentyCalls) {
    const Vector start(1.2f, 0.9f, 0.0f);
    const Vector end(27.7f, 28.3f, 0.0f);
    state.m_vStart = start;
    state.m_vEnd = end;
    state.m_oidStartArea = state.m_oidEndArea = maze->m_idSelf;
    state.m_oidOwner = CGameObject::INVALID_OBJECT_ID;
    state.m_fPersonalSpace = 0.5f;
    state.m_fCreaturePersonalSpace = 0.5f;
    state.m_fHeight = 1.8f;
    state.m_fEndTolerance = 0.0f;
    state.m_bNoPartialPath = 1;
    state.ComputeStepTolerance();
    state.m_bNewSearch = 1;

    // A chain deepening iteration tests no walls, so on this clock a search
    // call may pass its slice by one leg test at most; a call that reaches
    // the smoothing has SmoothTime, passed at most by the jump tests of one
    // smoothed point.
    constexpr double kLegTestUs = kUsPerLineTest;
    constexpr double kPointTestsUs = 12 * kUsPerLineTest;
    int result = 1;
    int calls = 0;
    while (result == 1 && calls < 100) {
        const double before = Clock::nowUs;
        result = module->PlotPath(&state, CQVSArea::s_nAiTimeSlice);
        ++calls;
        const double used = Clock::nowUs - before;
        const bool smoothing = state.m_nPathPointStage == 5 || result == 2;
        if (smoothing) {
            EXPECT_LE(used, CQVSArea::s_nSmoothTime + kPointTestsUs) << "call " << calls;
        } else {
            EXPECT_LE(used, CQVSArea::s_nAiTimeSlice + kLegTestUs) << "call " << calls;
        }
    }
    ASSERT_EQ(result, 2);
    EXPECT_LE(calls, 20);
    EXPECT_GT(state.m_nWayPoints, 20) << "the way winds through the maze";

    const std::vector<float> way(state.m_pfWayPoints, state.m_pfWayPoints + state.m_nWayPoints);
    ASSERT_GE(way.size(), 4u);
    EXPECT_NEAR(way[0], start.x, 1e-4f);
    EXPECT_NEAR(way[1], start.y, 1e-4f);
    EXPECT_NEAR(way[way.size() - 2], end.x, 1e-4f);
    EXPECT_NEAR(way[way.size() - 1], end.y, 1e-4f);
    CQVSArea::SearchState search;
    search.m_fPersonalSpace = state.m_fPersonalSpace;
    maze->m_pCurrentSearchState = &search;
    for (size_t i = 2; i + 1 < way.size(); i += 2) {
        const Vector a(way[i - 2], way[i - 1], 0.0f);
        const Vector b(way[i], way[i + 1], 0.0f);
        EXPECT_EQ(maze->TestDirectLine(a, b, state.m_fPersonalSpace, state.m_fHeight, nullptr), 1)
            << "leg " << i / 2 << " from " << a.x << ", " << a.y << " to " << b.x << ", " << b.y;
    }
    maze->m_pCurrentSearchState = nullptr;
}

}  // namespace
}  // namespace areatest
