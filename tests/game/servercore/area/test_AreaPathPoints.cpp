/*
 * Tests route planning over an area's graph of path points, from single steps up to whole searches
 * spread over many calls. Build puts a graph straight into the area, so no path file is needed.
 * The fixture swaps the clock and the line test in CQVSArea::s_cPlannerCalls for TickingNow and
 * PitLine, which makes time slices and blocked lines repeatable. Lower tests call one stage
 * directly; later ones call PlotPathPointPath until it stops returning 1, with one
 * CPathfindInformation carrying stage, bound, chain and path between the calls. In these tests a
 * result of 2 means a finished path and 3 a failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AreaSightWorld.h"
#include "CPathfindInformation.h"
#include "CQVSPlaceable.h"
#include "WalkmeshWriter.h"

namespace areatest {
namespace {

// Hands the graph to the area, which owns the arrays from then on; a graph
// it held before is freed.
void Build(CQVSArea* area, const std::vector<std::pair<float, float>>& xy,
           const std::vector<std::vector<uint32_t>>& links) {
    // Frees the old arrays before the pointers are replaced; delete[] accepts null, so an area
    // without a graph needs no special case.
    delete[] area->m_pPathPoints;
    delete[] area->m_pConnections;
    area->m_nPathPointCount = static_cast<uint32_t>(xy.size());
    area->m_pPathPoints = new CQVSPathPoint[xy.size()];
    uint32_t total = 0;
    for (const auto& l : links) {
        total += static_cast<uint32_t>(l.size());
    }
    area->m_nConnectionCount = total;
    area->m_pConnections = new uint32_t[total > 0 ? total : 1];
    uint32_t at = 0;
    // Flattens the links into one array. {{1, 2}, {0}, {1}} becomes 1, 2, 0, 1, with runs that
    // begin at 0, 2 and 3.
    for (size_t i = 0; i < xy.size(); ++i) {
        CQVSPathPoint& p = area->m_pPathPoints[i];
        p.m_fX = xy[i].first;
        p.m_fY = xy[i].second;
        p.m_nFirstConnection = at;
        // links may be shorter than xy: points past its end get an empty run, so {} builds a graph
        // with no connections.
        p.m_nConnections = i < links.size() ? static_cast<uint32_t>(links[i].size()) : 0;
        for (uint32_t k = 0; k < p.m_nConnections; ++k) {
            area->m_pConnections[at++] = links[i][k];
        }
    }
}

// The planner clock: every reading moves it on by gTick microseconds.
double gNowUs = 0.0;
double gTick = 0.0;

// Steps before it answers, so the first reading after a reset to 0 already returns one tick. Time
// stands still between readings, which makes the cost of a call depend on how often it looks at
// the clock.
double TickingNow() {
    gNowUs += gTick;
    return gNowUs;
}

// Lines with an end within 1 m of gPit are blocked; the others take the
// area's own test.
bool gHasPit = false;
Vector gPit;

// Looks at the ends of the line and not at its middle, so a line that merely crosses the pit is
// left to the area's test. The answer -1 is the one that test also gives for a wall.
int PitLine(CQVSArea* area, const Vector& from, const Vector& to, float radius, float height) {
    auto near = [](const Vector& p) {
        // Compares the squared distance with 1 squared, so no root is needed; a point exactly 1 m
        // away is not near.
        return (p.x - gPit.x) * (p.x - gPit.x) + (p.y - gPit.y) * (p.y - gPit.y) < 1.0f;
    };
    if (gHasPit && (near(from) || near(to))) {
        return -1;
    }
    return area->TestDirectLine(from, to, radius, height, nullptr);
}

class PathPointTest : public SightTest {
public:
    void SetUp() override {
        SightTest::SetUp();
        gNowUs = 0.0;
        gTick = 1000.0;  // one reading uses up a 1000 us slice
        gHasPit = false;
        // The calls are static and so shared by all areas; whatever is set here stays until
        // TearDown replaces it.
        CQVSArea::s_cPlannerCalls.NowUs = TickingNow;
        CQVSArea::s_cPlannerCalls.LineTest = PitLine;
    }
    void TearDown() override {
        // A default-made value brings back the standard calls, so that later tests do not run on
        // the ticking clock or the pit.
        CQVSArea::s_cPlannerCalls = CQVSArea::PlannerCalls();
        SightTest::TearDown();
    }
    // Writes both rooms but loads one of them, at the origin. The two variants use different area
    // names.
    CQVSArea* Floor(bool wall) {
        WriteData("floorp.wok", FloorRoomText("floorp", 10.0f, 0.0f));
        WriteData("wallp.wok", FanRoomText("wallp", true));
        return LoadRooms(wall ? "pwall" : "pfloor", {{wall ? "wallp" : "floorp", 0, 0}});
    }
    // Runs one deepening iteration the way the chain search does.
    int Search(CQVSArea* area, uint32_t start, uint32_t end, float bound) {
        // Table, expansion count and abort flag must start fresh, otherwise entries or a count
        // from the search before would influence this one.
        area->PathPointDFSTransTableInitialize();
        area->m_nPathPointExpansions = 0;
        area->m_bPathPointAbort = 0;
        return area->PathPointDFSearch(0, 0.0f, bound, start, end);
    }
};

// Checks the table of visited positions on a bare area, since neither rooms nor planner calls are
// needed.
TEST(PathPointTable, KeysAndSlots) {
    CQVSArea area;
    float g = -1.0f;
    float c = -1.0f;
    EXPECT_EQ(area.PathPointDFSTransTableGet(1, 1, &g, &c), 0) << "no table yet";
    area.PathPointDFSTransTableInitialize();
    EXPECT_EQ(area.m_aPathPointTable[2], CQVSArea::kPathPointEmptyCost);
    // Keys far left of or below the origin give a negative sum before the
    // remainder.
    struct Case {
        float x, y, g, c;
    } keys[] = {{-300.5f, -200.25f, 4, 9}, {-1000, 3, 1, 2}, {12.5f, -7, 3, 3}, {0.5f, 0.5f, 2, 8}};
    // All four are stored before any is read back, so the reads also show that these keys do not
    // push each other out.
    for (const Case& k : keys) {
        area.PathPointDFSTransTablePut(k.x, k.y, k.g, k.c);
    }
    for (const Case& k : keys) {
        ASSERT_EQ(area.PathPointDFSTransTableGet(k.x, k.y, &g, &c), 1) << k.x;
        EXPECT_EQ(g, k.g);
        EXPECT_EQ(c, k.c);
    }
    EXPECT_EQ(area.PathPointDFSTransTableGet(0.25f, 0.5f, &g, &c), 0) << "keys compare as exact floats";
    // A miss must overwrite the output as well, so that a caller does not go on with a value from
    // an earlier hit.
    EXPECT_EQ(g, 0.0f);
    // (0.5, 0.5), (-23.5, 17.5) and (23.5, -17.5) share a bucket: a cheaper first
    // slot stays and the newcomer takes the second; a cheaper newcomer
    // takes the first.
    const struct {
        float x, y, g, c;
        // Tells whether the entry at (0.5, 0.5), stored with g 2, can still be found. The newcomer
        // with g 5 goes to the second slot and leaves it alone; the one with g 1 replaces it. Both
        // have c 1, below the 8 stored there, so g is what counts.
        int firstStays;
    } collisions[] = {{-23.5f, 17.5f, 5, 1, 1}, {23.5f, -17.5f, 1, 1, 0}};
    for (const auto& k : collisions) {
        area.PathPointDFSTransTablePut(k.x, k.y, k.g, k.c);
        EXPECT_EQ(area.PathPointDFSTransTableGet(k.x, k.y, &g, &c), 1);
        EXPECT_EQ(area.PathPointDFSTransTableGet(0.5f, 0.5f, &g, &c), k.firstStays) << k.x;
    }
}

TEST(PathPointTable, SortByXRemapsConnections) {
    CQVSArea area;
    // Sorting moves old point 0 to 2, 1 to 0 and 2 to 1. Connections are stored as point indices,
    // so they must be renumbered too, or they would lead to the wrong points.
    Build(&area, {{5, 0}, {1, 1}, {3, 2}}, {{1, 2}, {0}, {1}});
    area.SortPathPoints();
    const float xs[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(area.m_pPathPoints[i].m_fX, xs[i]);
    }
    // The point at x 5 (now 2) still links to x 1 and x 3 (now 0 and 1).
    const CQVSPathPoint& p = area.m_pPathPoints[2];
    ASSERT_EQ(p.m_nConnections, 2u);
    EXPECT_EQ(area.m_pConnections[p.m_nFirstConnection], 0u);
    EXPECT_EQ(area.m_pConnections[p.m_nFirstConnection + 1], 1u);
    // The point at x 3 linked to old index 1, the point at x 1, which is now index 0.
    EXPECT_EQ(area.m_pConnections[area.m_pPathPoints[1].m_nFirstConnection], 0u);
}

TEST_F(PathPointTest, ClosestPointSeenFromThePosition) {
    CQVSArea* area = Floor(true);  // a wall at x = 7
    // From (6, 6) the point (8, 5) is nearest, at a squared distance of 5 against 9 for (6, 9),
    // but the wall at x = 7 hides it and index 1 must win.
    Build(area, {{2, 5}, {6, 9}, {8, 5}}, {});
    const struct {
        Vector at;
        int found;
        int32_t index;
    } cases[] = {
        {Vector(7.5f, 5, 0), 1, 2},  // nearest
        {Vector(6, 6, 0), 1, 1},     // the nearest lies behind the wall
        {Vector(1, 5, 0), 1, 0},
        {Vector(30, 30, 0), 0, -1},  // outside every room: none is seen
    };
    for (const auto& k : cases) {
        // 99 is not a valid answer here, so the checks show that index is written in every case,
        // with -1 when nothing is found.
        int32_t index = 99;
        EXPECT_EQ(area->ClosestPathPoint(k.at, &index), k.found) << k.at.x;
        EXPECT_EQ(index, k.index) << k.at.x;
    }
    // Repeats the position that just failed. Without a search state it is answered with 1 and
    // index 0.
    area->m_pCurrentSearchState = nullptr;
    int32_t index = 99;
    EXPECT_EQ(area->ClosestPathPoint(Vector(30, 30, 0), &index), 1) << "no search state";
    EXPECT_EQ(index, 0);
}

TEST_F(PathPointTest, SuccessorsNearestToTheEndFirstAndBlockersSkipped) {
    CQVSArea* area = Floor(false);
    // Point 0 links to 1, 2, 3; 3 is the end, 2 lies behind a placeable.
    Build(area, {{1, 1}, {5, 1}, {1, 9}, {9, 9}}, {{1, 2, 3}});
    // The box covers x 0.5 to 1.5 and y 4 to 5, so it cuts the line from (1, 1) up to (1, 9) and
    // leaves the other two links open.
    AddStatic(area, new CQVSPlaceable(), Vector(0.5f, 4, -5), Vector(1.5f, 5, 5));
    CQVSArea::CQVSPathPointSuccessors* list = nullptr;
    // The list is allocated by the call and belongs to the caller, hence the delete[] at the end.
    ASSERT_EQ(area->PathPointDFSGenerateSuccessors(0, 3, &list), 2);
    EXPECT_EQ(list[0].m_nPathPoint, 3u);
    EXPECT_EQ(list[1].m_nPathPoint, 1u);
    // The step from (1, 1) to (5, 1) is 4 m long, and from there to (9, 9) it is the root of 16 +
    // 64, about 8.94. The end point itself has 0 left to go and therefore comes first.
    EXPECT_NEAR(list[1].m_fCost, 4.0f, 1e-4);
    EXPECT_NEAR(list[1].m_fDistanceToEnd, std::sqrt(16.0f + 64.0f), 1e-4);
    delete[] list;
}

TEST_F(PathPointTest, ChainSearch) {
    // The way from 0 to 3 measures 4 + 4 + 8 = 16 m, so a bound of 20 admits it and a bound of 15
    // does not.
    CQVSArea* area = Floor(false);
    // 0 - 1 - 2 - 3 along the bottom and up; 4 is unconnected.
    Build(area, {{1, 1}, {5, 1}, {9, 1}, {9, 9}, {1, 9}}, {{1}, {0, 2}, {1, 3}, {2}, {}});
    const struct {
        uint32_t start, end;
        float bound;
        int found;
        std::vector<int32_t> chain;
    } cases[] = {
        {2, 2, 0.0f, 1, {2}},  // a shared point is the whole chain
        {0, 3, 20.0f, 1, {0, 1, 2, 3}},
        {0, 3, 15.0f, 0, {}},   // the bound is shorter than the way
        {0, 4, 100.0f, 0, {}},  // not connected
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Search(area, k.start, k.end, k.bound), k.found) << k.end << " " << k.bound;
        // Finding nothing within the bound is an ordinary outcome and must not raise the abort
        // flag, which is kept for searches that go too deep.
        EXPECT_EQ(area->m_bPathPointAbort, 0);
        if (k.found) {
            EXPECT_EQ(area->m_aPathPointChain, k.chain);
        }
    }
}

// Success returns 1 and moves on to stage 4, the chain search; failure returns 3 and goes back to
// stage 1.
TEST_F(PathPointTest, StartStagePicksTheNearestPoints) {
    CQVSArea* area = Floor(false);
    Build(area, {{1, 1}, {5, 1}, {9, 9}}, {{1}, {0, 2}, {1}});
    const struct {
        Vector start, end;
        int result, stage;
        int32_t startPoint, endPoint;
    } cases[] = {
        {Vector(2, 2, 0), Vector(8, 8, 0), 1, 4, 0, 2},
        {Vector(4, 2, 0), Vector(6, 1, 0), 1, 4, 1, 1},
        {Vector(2, 2, 0), Vector(40, 40, 0), 3, 1, -1, -1},  // no point is seen from the end
    };
    for (const auto& k : cases) {
        // Each case starts from a new state, so a point found earlier cannot hide a failure to set
        // one.
        CPathfindInformation state;
        state.m_vStart = k.start;
        state.m_vEnd = k.end;
        EXPECT_EQ(area->PathPointStartStage(&state, 1000, CQVSArea::PlannerNowUs()), k.result) << k.end.x;
        EXPECT_EQ(state.m_nPathPointStage, k.stage);
        // In the failing case the start point must be -1 as well, although a point can be seen
        // from the start.
        EXPECT_EQ(state.m_nStartPathPoint, k.startPoint);
        EXPECT_EQ(state.m_nEndPathPoint, k.endPoint);
    }
}

TEST_F(PathPointTest, ChainStageResumesItsSearch) {
    CQVSArea* area = Floor(false);
    // The clock passes the slice at its first reading, so each call runs one
    // deepening iteration.
    Build(area, {{1, 1}, {5, 1}, {9, 1}, {9, 9}, {1, 9}}, {{1}, {0, 2}, {1, 3}, {2}, {}});
    CPathfindInformation state;
    state.m_vStart = Vector(1, 1, 0);
    state.m_vEnd = Vector(9, 9, 0);
    // The straight distance is the root of 8 squared + 8 squared, about 11.31 m, and the step is a
    // quarter of it, about 2.83. The bound saved after the first call is 10 + 2 * 2.83 = 15.66,
    // just short of the 16 m way.
    const float step = 0.25f * std::sqrt(128.0f);
    state.m_nStartPathPoint = 0;
    state.m_nEndPathPoint = 3;
    // Enters at the chain stage by hand, with both end points filled in as the start stage would
    // have done.
    state.m_nPathPointStage = 4;
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, CQVSArea::PlannerNowUs()), 1);
    EXPECT_EQ(state.m_nPathPointStage, 4) << "the 16 m way is longer than the first bound";
    EXPECT_NEAR(state.m_fPathPointSavedBound, 10.0f + 2 * step, 1e-3);
    // The unfinished search keeps its table in the state for the next call; once the chain is
    // found it must be gone again.
    ASSERT_NE(state.m_pPathPointSavedTable, nullptr);
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, CQVSArea::PlannerNowUs()), 1);
    EXPECT_EQ(state.m_nPathPointStage, 2);
    ASSERT_EQ(state.m_nPathPointChain, 4);
    EXPECT_EQ(state.m_pnPathPointChain[3], 3);
    EXPECT_EQ(state.m_pPathPointSavedTable, nullptr);

    // Unconnected: each call widens the bound until the start moves.
    state.m_nEndPathPoint = 4;
    state.m_vEnd = Vector(1, 9, 0);
    // The distance from (1, 1) to (1, 9) is 8, so the step is 2 and the bounds to expect are 14,
    // 18 and 22.
    const float step2 = 0.25f * 8.0f;
    const struct {
        float moveX;
        float bound;
    } calls[] = {{0, 10 + 2 * step2}, {0, 10 + 4 * step2}, {0.005f, 10 + 6 * step2}, {0.02f, 10 + 2 * step2}};
    for (const auto& k : calls) {
        // Moves add up. A shift of 0.005 is small enough for the search to carry on to 22, while
        // the further 0.02 makes it start over at 14.
        state.m_vStart.x += k.moveX;
        EXPECT_EQ(area->PathPointChainStage(&state, 1000, CQVSArea::PlannerNowUs()), 1);
        EXPECT_NEAR(state.m_fPathPointSavedBound, k.bound, 1e-2) << k.moveX;
    }
    // With one point for both ends there is nothing to search. The result 0 lets the caller enter
    // the next stage in the same call, where 1 would have made it wait.
    state.m_nStartPathPoint = state.m_nEndPathPoint = 1;
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, CQVSArea::PlannerNowUs()), 0)
        << "a shared point goes on at once";
    EXPECT_EQ(state.m_nPathPointStage, 2);
    EXPECT_EQ(state.m_nPathPointChain, 1);
}

TEST_F(PathPointTest, DeepChainsAbort) {
    CQVSArea* area = Floor(false);
    // A 60-point zigzag reaches depth 51 before its end.
    std::vector<std::pair<float, float>> xy;
    std::vector<std::vector<uint32_t>> links;
    // Each point links just to the one after it, so there is a single way. Its 59 links are about
    // 1 m long each, far below the bound of 1000, so depth and not length has to stop the search.
    for (uint32_t i = 0; i < 60; ++i) {
        xy.push_back({1.0f + 0.1f * static_cast<float>(i), (i % 2) ? 2.0f : 1.0f});
        links.push_back(i + 1 < 60 ? std::vector<uint32_t>{i + 1} : std::vector<uint32_t>{});
    }
    Build(area, xy, links);
    EXPECT_EQ(Search(area, 0, 59, 1000.0f), 0);
    EXPECT_EQ(area->m_bPathPointAbort, 1);
    CPathfindInformation state;
    state.m_vStart = Vector(1, 1, 0);
    // The start to end distance of 199 gives a step of about 50 and a bound of at least 100,
    // enough for the 59 m zigzag.
    state.m_vEnd = Vector(200, 1, 0);  // a bound well past the zigzag
    state.m_nStartPathPoint = 0;
    state.m_nEndPathPoint = 59;
    state.m_nPathPointStage = 4;
    // A chain that is too deep ends the request with 3 instead of asking for another call, because
    // a wider bound would not help.
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, CQVSArea::PlannerNowUs()), 3);
    EXPECT_EQ(state.m_nPathPointStage, 1);
    EXPECT_EQ(state.m_pPathPointSavedTable, nullptr);
}

// m_nRawPath counts floats, two for each point, so it serves directly as the length of the copy.
std::vector<float> RawPath(const CPathfindInformation& info) {
    return std::vector<float>(info.m_pfRawPath, info.m_pfRawPath + info.m_nRawPath);
}

// Calls the search until it ends; the number of calls is written to calls.
int PlotUntilDone(CQVSArea* area, CPathfindInformation* info, int* calls) {
    int result = 1;
    // The limit of 200 keeps a search that never ends from hanging the test; the function then
    // returns 1, which callers see as a wrong result.
    for (*calls = 0; result == 1 && *calls < 200; ++*calls) {
        result = area->PlotPathPointPath(info, 1000);
    }
    return result;
}

// A 10 x 10 floor with a wall standing at x = 5 from y = 0 to y = 7: the
// way from the lower left to the lower right goes over its top.
std::string PartWallRoomText(const std::string& name) {
    // The first two faces form the floor. The third has all its corners at x = 5 and so stands
    // upright, highest at y = 3.5 with 3 m.
    return qeltest::WriteRoomWalkmesh(
        name, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 0, 0}, {5, 7, 0}, {5, 3.5f, 3}},
        {{0, 1, 2, 1}, {0, 2, 3, 1}, {4, 5, 6, 2}});
}

TEST_F(PathPointTest, WholeSearchLeadsAroundAWallOverSeveralCalls) {
    WriteData("partwall.wok", PartWallRoomText("partwall"));
    CQVSArea* area = LoadRooms("ppartwall", {{"partwall", 0, 0}});
    // Two points above the wall's end.
    Build(area, {{2, 8.5f}, {8, 8.5f}}, {{1}, {0}});
    const Vector start(2, 2.5f, 0);
    const Vector end(8, 2.5f, 0);
    // Makes sure that the direct way is really closed; otherwise a straight path would meet the
    // checks on the legs without any search.
    ASSERT_EQ(area->TestDirectLine(start, end, 0.6f, 1.8f, nullptr), -1) << "the wall stands in the way";
    // Two readings of the clock fill a slice of 1000, so the search has to be spread over several
    // calls.
    gTick = 500.0;
    CPathfindInformation info;
    info.m_vStart = start;
    info.m_vEnd = end;
    info.m_fHeight = 1.8f;
    int result = 1;
    int calls = 0;
    for (; result == 1 && calls < 50; ++calls) {
        const int stage = info.m_nPathPointStage;
        const double before = gNowUs;
        result = area->PlotPathPointPath(&info, 1000);
        // The call's own time runs from its first reading of the clock.
        // Smoothing keeps its own budget, s_nSmoothTime.
        const double used = gNowUs - before - gTick;
        if (info.m_nPathPointStage != 5 && result != 2) {
            EXPECT_LE(used, 1000) << "call " << calls << " from stage " << stage;
        }
    }
    ASSERT_EQ(result, 2);
    EXPECT_GE(calls, 3);
    // Counts floats: 6 are three points, while a straight path would have 4.
    ASSERT_GE(info.m_nWayPoints, 6) << "at least one turn over the wall";
    const float* w = info.m_pfWayPoints;
    const int n = info.m_nWayPoints;
    EXPECT_EQ(Vector(w[0], w[1], 0), start);
    EXPECT_EQ(Vector(w[n - 2], w[n - 1], 0), end);
    // A leg needs four floats, from i to i + 3. With n = 6 the loop tests the legs at i = 0 and i
    // = 2.
    for (int i = 0; i + 3 < n; i += 2) {
        EXPECT_EQ(area->TestDirectLine(Vector(w[i], w[i + 1], 0), Vector(w[i + 2], w[i + 3], 0), 0.6f, 1.8f,
                                       nullptr),
                  1)
            << "leg " << i / 2 << " from " << w[i] << ", " << w[i + 1];
    }
}

TEST_F(PathPointTest, ACreatureOnTheFirstLegIsWalkedAroundOnTheGrid) {
    CQVSArea* area = Floor(false);
    Build(area, {{4, 5}}, {{}});
    // Stands on the straight line between the start (1, 5) and the path point (4, 5), and not on
    // the leg from there to the end.
    AddCreature(area, 2.5f, 5);
    gTick = 10.0;
    CPathfindInformation info;
    info.m_vStart = Vector(1, 5, 0);
    info.m_vEnd = Vector(8, 5, 0);
    int calls = 0;
    ASSERT_EQ(PlotUntilDone(area, &info, &calls), 2);
    const std::vector<float> raw = RawPath(info);
    // A path through start, point and end alone would have 6 floats; more than that means that
    // extra points were put in.
    ASSERT_GT(raw.size(), 6u) << "the first leg goes round the creature";
    EXPECT_EQ(std::vector<float>(raw.begin(), raw.begin() + 2), (std::vector<float>{1, 5}));
    EXPECT_EQ(std::vector<float>(raw.end() - 4, raw.end()), (std::vector<float>{4, 5, 8, 5}));
    // Stops at i + 5, one leg earlier than a full walk would, so the last leg from the path point
    // to the end is left out. With 8 floats the legs at i = 0 and i = 2 are tested.
    for (size_t i = 0; i + 5 < raw.size(); i += 2) {
        EXPECT_EQ(area->TestDirectLine(Vector(raw[i], raw[i + 1], 0), Vector(raw[i + 2], raw[i + 3], 0), 0.6f,
                                       0.5f, nullptr),
                  1)
            << "grid leg " << i / 2;
    }
    EXPECT_EQ(info.m_bGridLeg, 0);
    EXPECT_EQ(info.m_vEnd, Vector(8, 5, 0)) << "the request's end is back";
}

TEST_F(PathPointTest, UnsafeStartMovesTheWalker) {
    CQVSArea* area = Floor(false);
    Build(area, {{3, 5}}, {{}});
    // Another creature stands where the walker would start.
    AddCreature(area, 6.5f, 5.5f);
    // The walker is 0.2 m from the other creature, too close for a valid start.
    CQVSCreature* owner = AddCreature(area, 6.7f, 5.5f);
    CPathfindInformation info;
    info.m_oidOwner = owner->m_idSelf;
    info.m_vStart = Vector(6.7f, 5.5f, 0);
    info.m_vEnd = Vector(2, 5, 0);
    // At the fixture's tick of 1000 the call runs out of time after the start stage, so it returns
    // 1 with the chain search still ahead.
    EXPECT_EQ(area->PlotPathPointPath(&info, 1000), 1);
    EXPECT_EQ(info.m_nPathPointStage, 4);
    EXPECT_NE(info.m_vStart, Vector(6.7f, 5.5f, 0));
    EXPECT_LE(std::hypot(info.m_vStart.x - 6.7f, info.m_vStart.y - 5.5f), 2.0f);
    // The creature itself must be moved along with the request, or the path would begin where its
    // walker is not.
    EXPECT_EQ(owner->m_vPosition, info.m_vStart);
    EXPECT_EQ(info.m_vEnd, Vector(2, 5, 0)) << "a safe end stays";
}

TEST_F(PathPointTest, UnconnectedPointsKeepSearching) {
    CQVSArea* area = Floor(false);
    Build(area, {{2, 3}, {8, 7}}, {{}, {}});
    gTick = 100.0;
    CPathfindInformation info;
    info.m_vStart = Vector(1, 3, 0);
    info.m_vEnd = Vector(9, 7, 0);
    // Points without a connection do not end the request: unlike a chain that is too deep, they
    // keep the result at 1 while the bound grows.
    for (int call = 0; call < 20; ++call) {
        ASSERT_EQ(area->PlotPathPointPath(&info, 1000), 1) << call;
        EXPECT_EQ(info.m_nPathPointStage, 4);
    }
}

// Checks the joining of start, chain and end into the raw path. A pit on a path point closes every
// line to or from it, so the path must do without that point. If no point is left, the request
// fails with 3.
TEST_F(PathPointTest, LegsConnectTheChainToBothEnds) {
    CQVSArea* area = Floor(false);
    gTick = 10.0;
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> points;
        std::vector<std::vector<uint32_t>> links;
        Vector start, end;
        bool pit;
        Vector pitAt;
        bool creature;
        int result;
        // Holds x and y in turn, as the raw path stores them; it stays empty where the request
        // fails.
        std::vector<float> raw;
    };
    const Case cases[] = {
        {"start and end share their nearest point",
         {{5, 5}, {9, 1}},
         {{1}, {0}},
         Vector(3, 5, 0),
         Vector(7, 5, 0),
         false,
         Vector(),
         false,
         2,
         {3, 5, 5, 5, 7, 5}},
        {"a creature on the last leg is walked past",
         {{3, 5}},
         {{}},
         Vector(1, 5, 0),
         Vector(8, 5, 0),
         false,
         Vector(),
         true,
         2,
         {1, 5, 3, 5, 8, 5}},
        {"an unreachable first point is dropped",
         {{5, 2}, {5, 8}},
         {{1}, {0}},
         Vector(1, 1.5f, 0),
         Vector(9, 8.5f, 0),
         true,
         Vector(5, 2, 0),
         false,
         2,
         {1, 1.5f, 5, 8, 9, 8.5f}},
        {"an unreachable last point is dropped",
         {{5, 2}, {5, 8}},
         {{1}, {0}},
         Vector(1, 1.5f, 0),
         Vector(9, 8.5f, 0),
         true,
         Vector(5, 8, 0),
         false,
         2,
         {1, 1.5f, 5, 2, 9, 8.5f}},
        {"the only point is unreachable",
         {{5, 5}},
         {{}},
         Vector(1, 1.5f, 0),
         Vector(9, 8.5f, 0),
         true,
         Vector(5, 5, 0),
         false,
         3,
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // All cases share one area, so each replaces the graph of the case before it.
        Build(area, k.points, k.links);
        gHasPit = k.pit;
        gPit = k.pitAt;
        CQVSCreature* blocker = k.creature ? AddCreature(area, 6, 5) : nullptr;
        if (blocker != nullptr) {
            // Confirms that the creature at (6, 5) blocks the last leg, reported as -3 where a
            // wall gives -1. The path is still expected to run straight through, unlike a creature
            // on the first leg, which causes a detour.
            ASSERT_EQ(area->TestDirectLine(k.end, Vector(3, 5, 0), 0.6f, 1.8f, nullptr), -3);
        }
        CPathfindInformation info;
        info.m_vStart = k.start;
        info.m_vEnd = k.end;
        int calls = 0;
        EXPECT_EQ(PlotUntilDone(area, &info, &calls), k.result);
        // Holds for success and failure alike: a request that has ended is back at stage 1, ready
        // for reuse.
        EXPECT_EQ(info.m_nPathPointStage, 1);
        EXPECT_EQ(info.m_bIgnoreCreatures, 0);
        if (k.result == 2) {
            EXPECT_EQ(RawPath(info), k.raw);
            EXPECT_EQ(info.m_nPathPointChain, 0) << "the chain is joined into the raw path";
            ASSERT_GE(info.m_nWayPoints, 4);
            EXPECT_EQ(info.m_pfWayPoints[0], k.start.x);
            EXPECT_EQ(info.m_pfWayPoints[info.m_nWayPoints - 1], k.end.y);
        }
        EXPECT_EQ(area->m_pPlannerState, nullptr);
        EXPECT_EQ(area->m_pCurrentSearchState, &state) << "the caller's search state is back";
        if (blocker != nullptr) {
            // The area lives on, so a creature left behind would stand in the way of the next
            // case.
            area->RemoveObjectFromArea(blocker->m_idSelf);
        }
    }
}

}  // namespace
}  // namespace areatest
