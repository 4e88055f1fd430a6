#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "AreaSightWorld.h"
#include "CPathfindInformation.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"

namespace areatest {
namespace {

// Hands the graph to the area, which owns the arrays from then on.
void Build(CQVSArea* area, const std::vector<std::pair<float, float>>& xy,
           const std::vector<std::vector<uint32_t>>& links) {
    area->m_nPathPointCount = static_cast<uint32_t>(xy.size());
    area->m_pPathPoints = new CQVSPathPoint[xy.size()];
    uint32_t total = 0;
    for (const auto& l : links) {
        total += static_cast<uint32_t>(l.size());
    }
    area->m_nConnectionCount = total;
    area->m_pConnections = new uint32_t[total > 0 ? total : 1];
    uint32_t at = 0;
    for (size_t i = 0; i < xy.size(); ++i) {
        CQVSPathPoint& p = area->m_pPathPoints[i];
        p.m_fX = xy[i].first;
        p.m_fY = xy[i].second;
        p.m_nFirstConnection = at;
        p.m_nConnections = i < links.size() ? static_cast<uint32_t>(links[i].size()) : 0;
        for (uint32_t k = 0; k < p.m_nConnections; ++k) {
            area->m_pConnections[at++] = links[i][k];
        }
    }
}

class PathPointTest : public SightTest {
public:
    CQVSArea* Floor(bool wall) {
        WriteData("floorp.wok", FloorRoomText("floorp", 10.0f, 0.0f));
        WriteData("wallp.wok", FanRoomText("wallp", true));
        return LoadRooms(wall ? "pwall" : "pfloor", {{wall ? "wallp" : "floorp", 0, 0}});
    }
    // Runs one deepening iteration the way the chain search does.
    int Search(CQVSArea* area, uint32_t start, uint32_t end, float bound) {
        area->PathPointDFSTransTableInitialize();
        area->m_nPathPointExpansions = 0;
        area->m_bPathPointAbort = 0;
        return area->PathPointDFSearch(0, 0.0f, bound, start, end);
    }
};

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
    for (const Case& k : keys) {
        area.PathPointDFSTransTablePut(k.x, k.y, k.g, k.c);
    }
    for (const Case& k : keys) {
        ASSERT_EQ(area.PathPointDFSTransTableGet(k.x, k.y, &g, &c), 1) << k.x;
        EXPECT_EQ(g, k.g);
        EXPECT_EQ(c, k.c);
    }
    EXPECT_EQ(area.PathPointDFSTransTableGet(0.25f, 0.5f, &g, &c), 0) << "keys compare as exact floats";
    EXPECT_EQ(g, 0.0f);
    // (0.5, 0.5), (-23.5, 17.5) and (23.5, -17.5) share a bucket: a cheaper first
    // slot stays and the newcomer takes the second; a cheaper newcomer
    // takes the first.
    const struct {
        float x, y, g, c;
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
    EXPECT_EQ(area.m_pConnections[area.m_pPathPoints[1].m_nFirstConnection], 0u);
}

TEST_F(PathPointTest, ClosestPointSeenFromThePosition) {
    CQVSArea* area = Floor(true);  // a wall at x = 7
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
        int32_t index = 99;
        EXPECT_EQ(area->ClosestPathPoint(k.at, &index), k.found) << k.at.x;
        EXPECT_EQ(index, k.index) << k.at.x;
    }
    area->m_pCurrentSearchState = nullptr;
    int32_t index = 99;
    EXPECT_EQ(area->ClosestPathPoint(Vector(30, 30, 0), &index), 1) << "no search state";
    EXPECT_EQ(index, 0);
}

TEST_F(PathPointTest, SuccessorsNearestToTheEndFirstAndBlockersSkipped) {
    CQVSArea* area = Floor(false);
    // Point 0 links to 1, 2, 3; 3 is the end, 2 lies behind a placeable.
    Build(area, {{1, 1}, {5, 1}, {1, 9}, {9, 9}}, {{1, 2, 3}});
    AddStatic(area, new CQVSPlaceable(), Vector(0.5f, 4, -5), Vector(1.5f, 5, 5));
    CQVSArea::CQVSPathPointSuccessors* list = nullptr;
    ASSERT_EQ(area->PathPointDFSGenerateSuccessors(0, 3, &list), 2);
    EXPECT_EQ(list[0].m_nPathPoint, 3u);
    EXPECT_EQ(list[1].m_nPathPoint, 1u);
    EXPECT_NEAR(list[1].m_fCost, 4.0f, 1e-4);
    EXPECT_NEAR(list[1].m_fDistanceToEnd, std::sqrt(16.0f + 64.0f), 1e-4);
    delete[] list;
}

TEST_F(PathPointTest, ChainSearch) {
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
        EXPECT_EQ(area->m_bPathPointAbort, 0);
        if (k.found) {
            EXPECT_EQ(area->m_aPathPointChain, k.chain);
        }
    }
}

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
        CPathfindInformation state;
        state.m_vStart = k.start;
        state.m_vEnd = k.end;
        EXPECT_EQ(area->PathPointStartStage(&state, 1000, 0.0), k.result) << k.end.x;
        EXPECT_EQ(state.m_nPathPointStage, k.stage);
        EXPECT_EQ(state.m_nStartPathPoint, k.startPoint);
        EXPECT_EQ(state.m_nEndPathPoint, k.endPoint);
    }
}

TEST_F(PathPointTest, ChainStageResumesItsSearch) {
    CQVSArea* area = Floor(false);
    // Without a clock each call runs one deepening iteration.
    Build(area, {{1, 1}, {5, 1}, {9, 1}, {9, 9}, {1, 9}}, {{1}, {0, 2}, {1, 3}, {2}, {}});
    CPathfindInformation state;
    state.m_vStart = Vector(1, 1, 0);
    state.m_vEnd = Vector(9, 9, 0);
    const float step = 0.25f * std::sqrt(128.0f);
    state.m_nStartPathPoint = 0;
    state.m_nEndPathPoint = 3;
    state.m_nPathPointStage = 4;
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, 0.0), 1);
    EXPECT_EQ(state.m_nPathPointStage, 4) << "the 16 m way is longer than the first bound";
    EXPECT_NEAR(state.m_fPathPointSavedBound, 10.0f + 2 * step, 1e-3);
    ASSERT_NE(state.m_pPathPointSavedTable, nullptr);
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, 0.0), 1);
    EXPECT_EQ(state.m_nPathPointStage, 2);
    ASSERT_EQ(state.m_nPathPointChain, 4);
    EXPECT_EQ(state.m_pnPathPointChain[3], 3);
    EXPECT_EQ(state.m_pPathPointSavedTable, nullptr);

    // Unconnected: each call widens the bound until the start moves.
    state.m_nEndPathPoint = 4;
    state.m_vEnd = Vector(1, 9, 0);
    const float step2 = 0.25f * 8.0f;
    const struct {
        float moveX;
        float bound;
    } calls[] = {{0, 10 + 2 * step2}, {0, 10 + 4 * step2}, {0.005f, 10 + 6 * step2}, {0.02f, 10 + 2 * step2}};
    for (const auto& k : calls) {
        state.m_vStart.x += k.moveX;
        EXPECT_EQ(area->PathPointChainStage(&state, 1000, 0.0), 1);
        EXPECT_NEAR(state.m_fPathPointSavedBound, k.bound, 1e-2) << k.moveX;
    }
    state.m_nStartPathPoint = state.m_nEndPathPoint = 1;
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, 0.0), 0) << "a shared point goes on at once";
    EXPECT_EQ(state.m_nPathPointStage, 2);
    EXPECT_EQ(state.m_nPathPointChain, 1);
}

TEST_F(PathPointTest, DeepChainsAbort) {
    CQVSArea* area = Floor(false);
    // A 60-point zigzag reaches depth 51 before its end.
    std::vector<std::pair<float, float>> xy;
    std::vector<std::vector<uint32_t>> links;
    for (uint32_t i = 0; i < 60; ++i) {
        xy.push_back({1.0f + 0.1f * static_cast<float>(i), (i % 2) ? 2.0f : 1.0f});
        links.push_back(i + 1 < 60 ? std::vector<uint32_t>{i + 1} : std::vector<uint32_t>{});
    }
    Build(area, xy, links);
    EXPECT_EQ(Search(area, 0, 59, 1000.0f), 0);
    EXPECT_EQ(area->m_bPathPointAbort, 1);
    CPathfindInformation state;
    state.m_vStart = Vector(1, 1, 0);
    state.m_vEnd = Vector(200, 1, 0);  // a bound well past the zigzag
    state.m_nStartPathPoint = 0;
    state.m_nEndPathPoint = 59;
    state.m_nPathPointStage = 4;
    EXPECT_EQ(area->PathPointChainStage(&state, 1000, 0.0), 3);
    EXPECT_EQ(state.m_nPathPointStage, 1);
    EXPECT_EQ(state.m_pPathPointSavedTable, nullptr);
}

}  // namespace
}  // namespace areatest

namespace areatest {
namespace {

std::map<std::string, uint64_t> gWaypointAreas;

uint64_t WaypointArea(const CQelString& tag) {
    auto it = gWaypointAreas.find(tag.CStr());
    return it != gWaypointAreas.end() ? it->second : CGameObject::INVALID_OBJECT_ID;
}

class TransitionTest : public AreaTest {
public:
    void SetUp() override {
        AreaTest::SetUp();
        saved = CQVSTrigger::GetCalls();
        CQVSTrigger::Calls calls = saved;
        calls.GetWaypointArea = WaypointArea;
        CQVSTrigger::SetCalls(calls);
        gWaypointAreas.clear();
    }
    void TearDown() override {
        CQVSTrigger::SetCalls(saved);
        AreaTest::TearDown();
    }
    uint64_t Trigger(CQVSArea* area, float x, int flag, const char* target) {
        CQVSTrigger* t = new CQVSTrigger();
        t->m_bAreaTransition = flag;
        t->m_sLinkedTo = target;
        uint64_t id = Put(t, x);
        area->AddObjectToArea(id, 0);
        return id;
    }
    uint64_t Door(CQVSArea* area, float x, uint8_t linkFlags, uint64_t linked) {
        CQVSDoor* d = new CQVSDoor();
        d->m_nLinkedToFlags = linkFlags;
        d->m_oidLinkedObject = linked;
        uint64_t id = Put(d, x);
        area->AddObjectToArea(id, 0);
        d->SetAreaId(area->m_idSelf);
        return id;
    }
    CQVSTrigger::Calls saved{};
};

TEST_F(TransitionTest, ListsEachReachableAreaOnce) {
    CQVSArea* a = NewArea("froma");
    CQVSArea* b = NewArea("tob");
    CQVSArea* c = NewArea("toc");
    CQVSArea* e = NewArea("toe");
    gWaypointAreas = {{"wpb", b->m_idSelf}, {"wpe", e->m_idSelf}};
    const uint64_t farDoor = Door(c, 1, 0, CGameObject::INVALID_OBJECT_ID);
    const uint64_t t1 = Trigger(a, 1, 1, "wpb");
    const uint64_t t2 = Trigger(a, 2, 1, "wpb");  // the same area again
    Trigger(a, 3, 0, "wpe");                      // not a transition
    Trigger(a, 4, 1, "nowhere");
    Door(a, 5, 0, farDoor);  // not linked
    const uint64_t d2 = Door(a, 6, 1, farDoor);
    const uint64_t t4 = Trigger(a, 7, 1, "wpe");
    struct Case {
        std::vector<uint64_t> excluded;
        int counted;
        std::vector<uint64_t> listed;
    };
    const Case table[] = {
        {{}, 4, {t1, d2, t4}},  // the second trigger into b is counted, not listed
        {{t4, t1}, 2, {t2, d2}},
    };
    for (const Case& k : table) {
        for (CQVSArea* area : {a, b, c, e}) {
            area->m_nRouteVisited = 0;
        }
        const int n = static_cast<int>(k.excluded.size());
        EXPECT_EQ(a->CountAreaTransitionTriggers(nullptr, 0, n, k.excluded.data()), k.counted);
        std::vector<uint64_t> out(k.counted);
        const int listed = a->CountAreaTransitionTriggers(out.data(), k.counted, n, k.excluded.data());
        out.resize(listed);
        EXPECT_EQ(out, k.listed);
    }
}

}  // namespace
}  // namespace areatest
