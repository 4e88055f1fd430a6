/*
 * Drives the area's path planner against a fake world whose walls, line length limit and clock are
 * set by each test. A request and its results live in one CPathfindInformation, which the area
 * reaches through m_pPlannerState. Raw points go in for smoothing, and way points come out as flat
 * x, y floats. The grid search is tested both through PlotGridPath, which may need several calls,
 * and through its inner steps, for which the tests must prepare the cell buffers and the table
 * themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "FakeLineWorld.h"

namespace areatest {
namespace {

using W = FakeLineWorld;

class AreaPlannerTest : public ::testing::Test {
protected:
    // The fake world is installed before a test makes a query. The area only borrows the request
    // state, which is a member of this fixture.
    void SetUp() override {
        W::Install();
        info.m_fPersonalSpace = 0.5f;
        info.m_fHeight = 1.8f;
        info.m_nStepTolerance = 0;
        area.m_pPlannerState = &info;
    }
    // Detaches the borrowed state before the members are destroyed, so the area does not keep a
    // pointer into the fixture.
    void TearDown() override {
        W::Uninstall();
        area.m_pPlannerState = nullptr;
    }
    // Replaces the raw path that info holds, freeing the former array first. m_nRawPath counts
    // floats, not points, so five points give 10.
    void SetRaw(const std::vector<float>& raw) {
        delete[] info.m_pfRawPath;
        info.m_pfRawPath = new float[raw.size()];
        for (size_t i = 0; i < raw.size(); ++i) {
            info.m_pfRawPath[i] = raw[i];
        }
        info.m_nRawPath = static_cast<int32_t>(raw.size());
    }
    // Copies the result out, so that a later smoothing run can replace the array. m_nWayPoints
    // also counts floats.
    std::vector<float> WayPoints() const {
        return std::vector<float>(info.m_pfWayPoints, info.m_pfWayPoints + info.m_nWayPoints);
    }
    void Request(float sx, float sy, float ex, float ey) {
        info.m_vStart = Vector(sx, sy, 0.0f);
        info.m_vEnd = Vector(ex, ey, 0.0f);
    }

    CPathfindInformation info;
    CQVSArea area;
};

// The size is compared first so that the loop stays within both vectors. A failed ASSERT leaves
// this helper, not the calling test.
void ExpectPoints(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-4f) << "float " << i;
    }
}

TEST_F(AreaPlannerTest, SmoothingKeepsEndsOfClearPaths) {
    struct Case {
        const char* name;
        std::vector<float> raw;
        std::vector<float> want;
    };
    // When the whole path is in clear view, the five points shrink to the two ends. A lone point
    // stays one point and is not doubled as both start and end.
    const Case cases[] = {
        {"two points", {0, 0, 7, 3}, {0, 0, 7, 3}},
        {"all visible", {0, 0, 1, 0.5f, 2, 0, 3, 0.4f, 6, 0}, {0, 0, 6, 0}},
        {"one point", {2, 2}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRaw(c.raw);
        EXPECT_EQ(area.SmoothPointsOnPath(), 1);
        ExpectPoints(WayPoints(), c.want);
        // Stage 1 starts the restartable variant from the beginning. It works on the raw path set
        // above, so both variants must give the same way points from the same input.
        info.m_nSmoothStage = 1;
        while (area.SmoothPointsOnPathRestartable() == 1) {
        }
        ExpectPoints(WayPoints(), c.want);
    }
}

TEST_F(AreaPlannerTest, RestartableSmoothingKeepsToItsBudgetAcrossPasses) {
    // Long straight paths where only short lines are clear: every kept point
    // costs a jump search, and passes end at different points of a call.
    W::maxClear = 3.5f;
    W::usPerTest = 400.0;
    for (int length = 30; length <= 80; length += 5) {
        SCOPED_TRACE(length);
        std::vector<float> raw;
        for (int i = 0; i <= length; ++i) {
            raw.push_back(static_cast<float>(i));
            raw.push_back(0.0f);
        }
        SetRaw(raw);
        info.m_nSmoothStage = 1;
        int calls = 0;
        double longest = 0.0;
        int unfinished = 1;
        // The cap of 100 calls turns a smoother that never finishes into a failed check on
        // unfinished instead of a hang.
        while (unfinished == 1 && calls < 100) {
            // Time is read from the fake clock, so the budget check does not depend on the speed
            // of the machine. Ten tests of 400 allow 4000 beyond the smoothing budget.
            const double before = W::nowUs;
            unfinished = area.SmoothPointsOnPathRestartable();
            longest = std::max(longest, W::nowUs - before);
            ++calls;
        }
        EXPECT_EQ(unfinished, 0);
        EXPECT_GT(calls, 1);
        // One point's jump search at most past the budget.
        EXPECT_LE(longest, CQVSArea::s_nSmoothTime + 10 * W::usPerTest);
        const std::vector<float> way = WayPoints();
        // Four floats are two points, the fewest that can hold both ends. The x of the last point
        // stands at size - 2.
        ASSERT_GE(way.size(), 4u);
        EXPECT_EQ(way[0], 0.0f);
        EXPECT_EQ(way[way.size() - 2], static_cast<float>(length));
    }
}

TEST_F(AreaPlannerTest, SubdivisionSpacesPointsOneUnitApart) {
    struct Case {
        float threshold;
        std::vector<float> want;
    };
    // The odd remainder comes first: a line of 3.5 gets points at 0.5, 1.5, 2.5 and 3.5, so the
    // unit steps end exactly on the far point. With a threshold of 5.0 the line is too short to be
    // divided and keeps its two ends.
    const Case cases[] = {
        {1.1f, {0, 0, 0.5f, 0, 1.5f, 0, 2.5f, 0, 3.5f, 0}},
        {5.0f, {0, 0, 3.5f, 0}},
    };
    const float in[] = {0, 0, 3.5f, 0};
    for (const Case& c : cases) {
        int32_t n = 0;
        float* out = nullptr;
        // The value 1.1 only picks this branch, since SmoothSelectNodes takes no threshold. The
        // 5.0 case passes its threshold on to the restartable variant.
        if (c.threshold < 2.0f) {
            area.SmoothSelectNodes(4, in, &n, &out, 1, 0);
        } else {
            EXPECT_EQ(area.SmoothSelectNodesRestartable(4, in, &n, &out, 1, 0, c.threshold), 0);
        }
        // The first argument above is 4 because lengths are in floats. The output array comes from
        // the call and is the caller's to delete.
        ExpectPoints(std::vector<float>(out, out + n), c.want);
        delete[] out;
    }
}

TEST_F(AreaPlannerTest, CornersAreCutOnlyAtSharpTurns) {
    struct Case {
        const char* name;
        Vector c;
        int found;
    };
    // The first leg runs from (0, 0) to (4, 0) and c ends the second. Going on to (8, 1) turns by
    // about 14 degrees, which is too little to cut, while (4, 4) turns by 90.
    const Case cases[] = {
        {"right angle", Vector(4, 4, 0), 1},
        {"shallow turn", Vector(8, 1, 0), 0},
        {"straight on", Vector(8, 0, 0), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Vector p1, p2;
        EXPECT_EQ(area.ComputeBestCorner(Vector(0, 0, 0), Vector(4, 0, 0), k.c, 0.5f, 1.8f, &p1, &p2),
                  k.found);
    }
    // A wall across the inside of the corner leaves the corner point.
    W::walls = {{3.99f, 0.01f, 2, 2}};
    const float path[] = {0, 0, 4, 0, 4, 4};
    int32_t n = 0;
    float* out = nullptr;
    area.SmoothCornerOptimize(6, path, &n, &out);
    ExpectPoints(std::vector<float>(out, out + n), {0, 0, 4, 0, 4, 4});
    delete[] out;
}

TEST_F(AreaPlannerTest, StepToleranceCountsAsArrival) {
    struct Case {
        int tolerance;
        int x, y, budget;
        int want;
    };
    // With a budget of -1 the search gives up at once unless the cell counts
    // as arrived: a distance exactly at the tolerance does.
    const Case cases[] = {{2, 1, 1, 0, 1},  {1, 1, 1, 0, 0},  {0, 1, 1, 0, 0},
                          {0, 0, 0, 0, 1},  {2, 2, 0, -1, 1}, {2, 2, 1, -1, 0}};
    for (const Case& c : cases) {
        info.m_nStepTolerance = c.tolerance;
        // GridDFSearch is called directly here, so the test does the preparation. The start
        // distance must agree with the two buffers, which hold two ints per cell for that distance
        // plus the extra cells.
        info.m_nGridStartDistance = 4;
        info.m_pnCellPath = new int32_t[2 * (4 + CQVSArea::kGridExtraCells)];
        info.m_pnBestPartial = new int32_t[2 * (4 + CQVSArea::kGridExtraCells)];
        area.GridDFSTransTableInitialize();
        EXPECT_EQ(area.GridDFSearch(1, 3, c.budget, c.x, c.y, 0), c.want) << c.tolerance << " " << c.x;
        delete[] info.m_pnCellPath;
        // Cleared after the delete so that info is not left holding a freed array when the next
        // case or the teardown comes.
        info.m_pnCellPath = nullptr;
        delete[] info.m_pnBestPartial;
        info.m_pnBestPartial = nullptr;
    }
    delete[] area.m_pGridTable;
    area.m_pGridTable = nullptr;
}

// The jump toward the goal is tried with a budget of 4, and with a larger
// budget every sixth step (g mod 6 = 4); other steps take the neighbours.
TEST_F(AreaPlannerTest, JumpTowardTheGoalComesEverySixthStep) {
    struct Case {
        int g, c;
        int successors;
    };
    // With c at 4 the jump comes even at g 0, while a c of 3 gives neighbours even at g 4. Above 4
    // the step decides: 16 mod 6 is 4, so {16, 40} jumps, but 6 mod 6 is 0, so {6, 9} yields the
    // eight neighbours.
    const Case cases[] = {{0, 4, 1},  {4, 5, 1}, {10, 9, 1}, {16, 40, 1}, {3, 5, 8},
                          {5, 9, 8},  {6, 9, 8}, {9, 9, 8},  {0, 3, 8},   {4, 3, 8}};
    for (const Case& c : cases) {
        CQVSArea::CQVSAreaGridSuccessors* list = nullptr;
        const int n = area.GridDFSGenerateSuccessors(c.g, c.c, 3, 2, 0, &list);
        EXPECT_EQ(n, c.successors) << "g " << c.g << " c " << c.c;
        // A single successor is the jump itself. It lands on cell (0, 0) and costs the steps it
        // covers: 3 + 2 = 5 from cell (3, 2).
        if (n == 1) {
            EXPECT_EQ(list[0].m_nX, 0);
            EXPECT_EQ(list[0].m_nY, 0);
            EXPECT_EQ(list[0].m_nCost, 5);
        }
        delete[] list;
    }
}

// A bucket's first slot keeps its key unless the new entry costs no more
// (lower g, or equal g with a larger budget); otherwise the new key goes to
// the second slot. Cells (0, 0) and (23, -17) share a bucket.
TEST_F(AreaPlannerTest, TableSecondSlotTakesTheCostlierKey) {
    struct Case {
        int g, c;
        int firstKept;
    };
    // The entry already in the bucket has g 5 and c 5. {4, 9} displaces it by its lower g, and {5,
    // 4} by a smaller c at equal g. {6, 1}, {5, 7} and the equal {5, 5} leave it in place and go
    // to the second slot.
    const Case cases[] = {{6, 1, 1}, {5, 7, 1}, {5, 5, 1}, {5, 4, 0}, {4, 9, 0}};
    for (const Case& k : cases) {
        area.GridDFSTransTableInitialize();
        area.GridDFSTransTablePut(0, 0, 5, 5);
        area.GridDFSTransTablePut(23, -17, k.g, k.c);
        int g = 0, c = 0;
        // The new key must be found in every case, whichever slot it took.
        EXPECT_EQ(area.GridDFSTransTableGet(23, -17, &g, &c), 1);
        EXPECT_EQ(g, k.g);
        // A lookup that misses sets g to 0, so the values left by the lookup above cannot pass for
        // a kept entry.
        area.GridDFSTransTableGet(0, 0, &g, &c);
        EXPECT_EQ(g == 5 && c == 5, k.firstKept == 1) << "g " << k.g << " c " << k.c;
    }
    delete[] area.m_pGridTable;
    area.m_pGridTable = nullptr;
}

TEST_F(AreaPlannerTest, TableKeepsFarNegativeCellsInBounds) {
    area.GridDFSTransTableInitialize();
    // Negative coordinates must still give an index inside the table. Each cell is read back
    // straight after its own put, so a later cell landing in the same bucket cannot disturb the
    // check.
    const int cells[][2] = {{0, 0}, {3, -2}, {-400, -300}, {-100000, 5}};
    for (const auto& c : cells) {
        area.GridDFSTransTablePut(c[0], c[1], 7, 9);
        int g = 0, k = 0;
        EXPECT_EQ(area.GridDFSTransTableGet(c[0], c[1], &g, &k), 1);
        EXPECT_EQ(g, 7);
        EXPECT_EQ(k, 9);
    }
    // Starting from 1 shows that a miss really writes 0 to g rather than leaving the caller's
    // value.
    int g = 1, k = 1;
    EXPECT_EQ(area.GridDFSTransTableGet(5, 5, &g, &k), 0);
    EXPECT_EQ(g, 0);
    delete[] area.m_pGridTable;
    area.m_pGridTable = nullptr;
}

TEST_F(AreaPlannerTest, GridSearchOutcomes) {
    struct Case {
        const char* name;
        float ex, ey;
        int reversed;
        int want;
        size_t wayFloats;
    };
    // Result 2 comes with way points: one point (2 floats) within the same cell, two points (4
    // floats) over open ground. A reversed request ends with 3 and leaves the way points empty.
    const Case cases[] = {
        {"same cell", 5.1f, 5.0f, 0, 2, 2},
        {"open ground", 10.0f, 5.0f, 0, 2, 4},
        {"reversed", 10.0f, 5.0f, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request(5.0f, 5.0f, c.ex, c.ey);
        // Drops the points of the previous case, so the count below belongs to this one alone.
        info.ResetWayPointData();
        info.m_bReversed = c.reversed;
        EXPECT_EQ(area.PlotGridPath(&info, 1000), c.want);
        EXPECT_EQ(WayPoints().size(), c.wayFloats);
        // Once the search has ended, the area no longer holds a table. The searches that return 1
        // keep theirs in info instead.
        EXPECT_EQ(area.m_pGridTable, nullptr);
        if (c.want == 2) {
            EXPECT_NEAR(info.m_pfRawPath[0], 5.0f, 1e-5f);
        }
        info.m_bReversed = 0;
    }
}

TEST_F(AreaPlannerTest, GridSearchFindsAWayAroundAWall) {
    // A U-shaped wall open away from the goal, around the start.
    W::walls = {{1.1f, -1.3f, 1.1f, 1.3f}, {-0.6f, 1.1f, 1.3f, 1.1f}, {-0.6f, -1.1f, 1.3f, -1.1f}};
    W::usPerTest = 3.0;
    Request(0, 0, 5, 0);
    int result = 1;
    int calls = 0;
    int lastBound = -1;
    // Result 1 means the search has stopped for now and wants another call with the same info. The
    // cap keeps a search that makes no progress from looping forever.
    while (result == 1 && calls < 20) {
        result = area.PlotGridPath(&info, 1000);
        ++calls;
        if (result == 1) {
            // A strictly rising bound shows that each call goes on from the saved one instead of
            // repeating earlier passes.
            EXPECT_GT(info.m_nGridSavedBound, lastBound);
            EXPECT_NE(info.m_pGridSavedTable, nullptr);
            lastBound = info.m_nGridSavedBound;
        }
    }
    ASSERT_EQ(result, 2);
    const std::vector<float> w = WayPoints();
    // Six floats are three points. Two points would be the straight line, which the wall blocks.
    ASSERT_GE(w.size(), 6u);
    for (size_t i = 2; i < w.size(); i += 2) {
        Vector a(w[i - 2], w[i - 1], 0), b(w[i], w[i + 1], 0);
        for (const Wall& wall : W::walls) {
            EXPECT_FALSE(W::Crosses(a, b, wall)) << "leg " << i / 2;
        }
    }
    EXPECT_NEAR(w[w.size() - 2], 5.0f, 1e-3f);
}

TEST_F(AreaPlannerTest, AResumedSearchOnASlowClockGoesOnToTheGoal) {
    // The goal lies in a U-shaped wall whose closed side faces the start.
    // The first call keeps its search; on a slow clock (a loaded machine)
    // the passes after it each outlast the first pass's limits without yet
    // getting closer, which must not end a search already under way.
    W::walls = {{4.0f, -2.3f, 4.0f, 2.3f}, {4.0f, 2.0f, 8.0f, 2.0f}, {4.0f, -2.0f, 8.0f, -2.0f}};
    W::usPerTest = 3.0;
    Request(0, 0, 5, 0);
    ASSERT_EQ(area.PlotGridPath(&info, 1000), 1) << "the first call keeps its search";
    // The clock is slowed only after the first call has saved its search. Slowing it earlier would
    // test the start of a search, not its continuation.
    W::usPerTest = 1000.0;
    int result = 1;
    for (int calls = 0; result == 1 && calls < 20; ++calls) {
        result = area.PlotGridPath(&info, 1000);
    }
    ASSERT_EQ(result, 2);
    const std::vector<float> w = WayPoints();
    ASSERT_GE(w.size(), 6u);
    EXPECT_EQ(W::CrossingLegs(w.data(), static_cast<int>(w.size())), 0);
    EXPECT_NEAR(w[w.size() - 2], 5.0f, 1e-3f);
    EXPECT_NEAR(w[w.size() - 1], 0.0f, 1e-3f);
}

TEST_F(AreaPlannerTest, MovedStartRestartsTheSearch) {
    // The start is boxed in on the goal's side, so one call cannot finish and there is a saved
    // search to resume or drop.
    W::walls = {{3, -2.5f, 3, 2.5f}, {-1, 2, 3.5f, 2}, {-1, -2, 3.5f, -2}};
    W::usPerTest = 5.0;
    struct Case {
        float moveBy;
        bool resumed;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.01f, false}}) {
        // Clears the search saved by the previous case, so both cases begin with the same first
        // pass.
        info.ResetGridSearchData();
        Request(0, 0, 8, 0);
        ASSERT_EQ(area.PlotGridPath(&info, 1000), 1);
        const int first = info.m_nGridSavedBound;
        Request(c.moveBy, 0, 8, 0);
        ASSERT_EQ(area.PlotGridPath(&info, 1000), 1);
        // A resumed search gets past its first bound. A shift of 0.01 in the start makes the
        // second call begin anew, and on the same fake clock it gets no further than the first
        // call did.
        EXPECT_EQ(info.m_nGridSavedBound > first, c.resumed) << c.moveBy;
    }
}

TEST_F(AreaPlannerTest, IterationStopsAfterSixtyFourExpansions) {
    W::blockBelowY = 2.0f;  // the goal side of the grid is closed off
    Request(0, 20, 0, 0);
    // The axes are half a unit long, so the start at (0, 20) is cell (0, 40), 40 steps from the
    // origin. The cell buffers below are sized from the same 40.
    info.m_nGridStartDistance = 40;
    info.m_vGridOrigin = Vector(0, 0, 0);
    info.m_vGridV = Vector(0, 0.5f, 0);
    info.m_vGridU = Vector(0.5f, 0, 0);
    info.m_pnCellPath = new int32_t[2 * (40 + CQVSArea::kGridExtraCells)];
    info.m_pnBestPartial = new int32_t[2 * (40 + CQVSArea::kGridExtraCells)];
    area.GridDFSTransTableInitialize();
    // Both are cleared by hand because the inner search is entered directly. A count or flag left
    // over would end it early.
    area.m_bGridAbort = 0;
    area.m_nGridExpansions = 0;
    // The budget of 60 exceeds the 40 steps needed, so it is not what ends the search. The result
    // 0 alone does not tell a stop from a failure; m_bGridAbort does.
    EXPECT_EQ(area.GridDFSearch(0, 0, 60, 0, 40, 0), 0);
    EXPECT_EQ(area.m_bGridAbort, 1);
    EXPECT_EQ(area.m_nGridExpansions, CQVSArea::kGridMaxExpansions);
    delete[] area.m_pGridTable;
    area.m_pGridTable = nullptr;
}

}  // namespace
}  // namespace areatest
