#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AreaWorld.h"
#include "CPathfindInformation.h"
#include "CQVRules.h"
#include "CQVSModule.h"
#include "CTwoDimArrays.h"
#include "LipLytWriter.h"
#include "MazeWorld.h"
#include "ServerWorld.h"
#include "WalkmeshWriter.h"

namespace areatest {
namespace {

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
        WriteData("surfacemat.2da", qeltest::SurfaceMaterialText(qeltest::FloorAndWallMaterials()));
        g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
        qeltest::LytLayout layout;
        layout.rooms.push_back({"mazeroom", 0, 0, 0});
        WriteData("maze.lyt", qeltest::WriteLayout(layout));
        WriteData("maze.are", WriteGff("ARE ", [](CResGFF&, CResStruct&) {}));
        WriteData("maze.pth", qeltest::WriteMazePathPointBytes());
        WriteData("mazeroom.wok", qeltest::WriteGridWalkmesh("mazeroom", qeltest::MazeRows(), 1, 2));
        maze = NewArea("maze");
        ASSERT_EQ(maze->LoadArea(0), 1);
        ASSERT_EQ(maze->m_nRoomCount, 1);
        ASSERT_EQ(maze->m_nPathPointCount, qeltest::kMazePathPointCount);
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
    const Vector start = qeltest::kMazeStart;
    const Vector end = qeltest::kMazeEnd;
    qeltest::StartPlannerRequest(state, maze->m_idSelf, start, end);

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
