/*
 * Drives the module's PlotPath over a fake world in which walls are plain line segments and time
 * is charged per line test. A test fills one search state through Request, calls PlotPath once or
 * until it stops reporting 1, then reads the way points, route and flags back from the same state.
 * In these tests 1 means still searching, 2 a finished way and 3 a failure. Areas are joined by
 * triggers, resolved through a table of waypoint tags, and by doors linked to other doors. SetUp
 * swaps in the fake line tests and the trigger hook, and TearDown has to put both back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AreaWorld.h"
#include "CPathfindInformation.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSTrigger.h"
#include "FakeLineWorld.h"

namespace areatest {
namespace {

using W = FakeLineWorld;

// WaypointArea is a free function without access to the fixture, so its table lives at namespace
// scope. SetUp empties it, which keeps one test's tags from reaching the next.
std::map<std::string, uint64_t> gWaypointAreas;

uint64_t WaypointArea(const CQelString& tag) {
    auto it = gWaypointAreas.find(tag.CStr());
    // An unknown tag gives the invalid id; this is how the trigger to "nowhere" in the transition
    // test comes to lead to no area.
    return it != gWaypointAreas.end() ? it->second : CGameObject::INVALID_OBJECT_ID;
}

// A module whose current area is "here", with walls for the planner's line
// test, triggers and doors leading to other areas, and a walker's search
// state filled the way the move action fills it.
class PlannerTest : public AreaTest {
public:
    void SetUp() override {
        AreaTest::SetUp();
        W::Install();
        savedTrigger = CQVSTrigger::GetCalls();
        // Starts from a copy of the current calls, so that replacing one entry leaves the others
        // as they were.
        CQVSTrigger::Calls calls = savedTrigger;
        calls.GetWaypointArea = WaypointArea;
        CQVSTrigger::SetCalls(calls);
        gWaypointAreas.clear();
        here = NewArea("here");
        module.reset(new CQVSModule("planmod", 0));
        module->m_oidArea = here->m_idSelf;
    }
    void TearDown() override {
        state.Shutdown();
        // The fixture owns the areas, not the module.
        module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
        module->ClearAreaCache();
        module.reset();
        CQVSTrigger::SetCalls(savedTrigger);
        W::Uninstall();
        AreaTest::TearDown();
    }
    // An endArea of 0 stands for the current area. Only the fields below are set: the owner and
    // the partial-path, keep-end and reversed flags carry over from an earlier request on the same
    // state, so tests that loop over cases set the ones they need after this call.
    void Request(Vector from, Vector to, uint64_t endArea = 0) {
        state.m_vStart = from;
        state.m_vEnd = to;
        state.m_oidStartArea = here->m_idSelf;
        state.m_oidEndArea = endArea != 0 ? endArea : here->m_idSelf;
        state.m_fPersonalSpace = 0.5f;
        state.m_fHeight = 1.8f;
        state.m_fEndTolerance = 0.0f;
        // Runs while the end tolerance is 0. A test that raises m_fEndTolerance does so afterwards
        // and keeps the step tolerance computed here.
        state.ComputeStepTolerance();
        // Without this a state that is already complete would just report its old result, as the
        // repeated call in the clear-line test shows.
        state.m_bNewSearch = 1;
    }
    // A square trigger of side 2 around (x, y) leading to the waypoint tag.
    uint64_t Trigger(CQVSArea* area, float x, float y, const char* target, int flag = 1) {
        CQVSTrigger* t = new CQVSTrigger();
        t->m_bAreaTransition = flag;
        t->m_sLinkedTo = target;
        const Vector square[4] = {Vector(x - 1, y - 1, 0), Vector(x + 1, y - 1, 0), Vector(x + 1, y + 1, 0),
                                  Vector(x - 1, y + 1, 0)};
        t->SetPolygon(square, 4);
        const uint64_t id = Put(t, x);
        // Objects join the area in the order of these calls, and the tests on rerouting and
        // listing rely on that order.
        area->AddObjectToArea(id, 0);
        return id;
    }
    // A door leads to the area of the door it is linked to, not to a waypoint. Link flags of 0
    // make a door that is no transition itself but can still serve as the far end of another door.
    uint64_t Door(CQVSArea* area, float x, uint64_t linked, uint8_t linkFlags = 1) {
        CQVSDoor* d = new CQVSDoor();
        d->m_nLinkedToFlags = linkFlags;
        d->m_oidLinkedObject = linked;
        const uint64_t id = Put(d, x);
        area->AddObjectToArea(id, 0);
        // The door must know its own area, since a door linked to it finds its destination that
        // way.
        d->SetAreaId(area->m_idSelf);
        return id;
    }
    // Calls PlotPath until it stops reporting 1; the number of calls.
    int PlotUntilDone(int* result, int limit = 200) {
        // The limit keeps a search that never finishes from hanging the test. In that case the
        // result is still 1, so callers must check it and not just the count.
        int calls = 0;
        *result = 1;
        while (*result == 1 && calls < limit) {
            *result = module->PlotPath(&state, CQVSArea::s_nAiTimeSlice);
            ++calls;
        }
        return calls;
    }
    std::vector<float> WayPoints() const {
        // m_nWayPoints counts floats, not points: each point is an x, y pair, so a straight way
        // has 4 entries.
        return std::vector<float>(state.m_pfWayPoints, state.m_pfWayPoints + state.m_nWayPoints);
    }

    CQVSArea* here = nullptr;
    std::unique_ptr<CQVSModule> module;
    CPathfindInformation state;
    CQVSTrigger::Calls savedTrigger{};
};

TEST_F(PlannerTest, ClearLineEndsShortOfTheTolerance) {
    // The line is 8 long, from x 1 to x 9. A tolerance of 2 stops the way at 9 - 2 + 0.001 =
    // 7.001, a hair inside the tolerance, while 9 exceeds the whole length and leaves the end on
    // the start.
    const struct {
        const char* name;
        float tolerance;
        int keepEnd, reversed;
        std::vector<float> way;
    } cases[] = {
        {"exact end", 0.0f, 0, 0, {1, 1, 9, 1}},
        {"pulled back", 2.0f, 0, 0, {1, 1, 7.001f, 1}},
        {"keep end", 2.0f, 1, 0, {1, 1, 9, 1}},
        {"within tolerance", 9.0f, 0, 0, {1, 1, 1, 1}},
        {"reversed", 0.0f, 0, 1, {9, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request(Vector(1, 1, 0), Vector(9, 1, 0));
        // Set after Request, which resets the tolerance to 0.
        state.m_fEndTolerance = c.tolerance;
        state.m_bKeepEnd = c.keepEnd;
        state.m_bReversed = c.reversed;
        EXPECT_EQ(module->PlotPath(&state, 1000), 2);
        EXPECT_EQ(state.m_bComplete, 1);
        EXPECT_EQ(state.m_bReversed, 0);
        const std::vector<float> way = WayPoints();
        ASSERT_EQ(way.size(), c.way.size());
        for (size_t i = 0; i < way.size(); ++i) {
            EXPECT_NEAR(way[i], c.way[i], 1e-4f) << i;
        }
        EXPECT_EQ(state.m_vStart.x, c.reversed ? 9.0f : 1.0f) << "start and end swap back";
        EXPECT_EQ(module->PlotPath(&state, 1000), 2) << "a complete request is not planned again";
        // One line test for both calls together: the first call needs a single test for a clear
        // line, and the repeated call adds none.
        EXPECT_EQ(W::tests, 1);
        W::tests = 0;
    }
}

TEST_F(PlannerTest, FailuresFallBackToAPartialWalk) {
    // A wall across the line at x 6; the owner is at AI level 0 or absent.
    const struct {
        const char* name;
        int wallResult;
        int aiLevel;  // -2: no owner
        int noPartial;
        int partialLine;
        int result;
        int tests;  // line tests after the first
    } cases[] = {
        {"level 0, not walkable", -1, 0, 0, 0, 3, 0},
        {"level 0, door in the way", -2, 0, 0, 0, 2, 6},
        {"level 0, no partial path", -2, 0, 1, 0, 3, 0},
        {"partial-line mode", -1, -2, 0, 1, 2, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fifth value is what a line test reports when it hits this wall: -1 for not walkable,
        // -2 for a door in the way.
        W::walls = {{6, -5, 6, 5, c.wallResult}};
        Request(Vector(1, 0, 0), Vector(11, 0, 0));
        state.m_bNoPartialPath = c.noPartial;
        state.m_bPartialLine = c.partialLine;
        state.m_oidOwner = CGameObject::INVALID_OBJECT_ID;
        if (c.aiLevel != -2) {
            CQVSCreature* owner = new CQVSCreature();
            owner->m_nAILevel = c.aiLevel;
            state.m_oidOwner = Put(owner, 1);
        }
        // Request does not reset the counter, so it is cleared here to count this case alone.
        W::tests = 0;
        EXPECT_EQ(module->PlotPath(&state, 1000), c.result);
        // The first test is the direct line itself; what remains is the six bisection steps or
        // nothing.
        EXPECT_EQ(W::tests - 1, c.tests);
        EXPECT_EQ(state.m_nPathPointStage, 1);
        if (c.result == 2) {
            const std::vector<float> way = WayPoints();
            ASSERT_EQ(way.size(), 4u);
            // The farthest of the six bisection points short of the wall:
            // u = 0.5, 0.25, 0.375, 0.4375, 0.46875, 0.484375.
            EXPECT_NEAR(way[2], 1 + 10 * 0.484375f, 1e-4f);
            // The wall stands at u = 0.5, x 6. The last point tried, u = 0.484375, gives x
            // 5.84375, so the walk stops just before it.
            EXPECT_EQ(W::CrossingLegs(way.data(), 4), 0);
        }
    }
}

TEST_F(PlannerTest, SearchesEndAfterAHundredCallsOrWhenReversed) {
    // Nothing passes: each call runs one slow deepening iteration and the
    // search stays in progress until its depth runs out.
    W::blockBelowY = 1e9f;
    // A high price per test uses up the time slice quickly, so a call returns with the search
    // unfinished.
    W::usPerTest = 100.0;
    Request(Vector(0, 0, 0), Vector(5, 0, 0));
    // With partial paths allowed, giving up could end in a shortened walk; here it has to show as
    // a failure.
    state.m_bNoPartialPath = 1;
    EXPECT_EQ(module->PlotPath(&state, 1000), 1);
    EXPECT_EQ(module->PlotPath(&state, 1000), 1);
    EXPECT_EQ(state.m_bComplete, 0);
    // Setting the counter directly stands in for the calls between the second and the hundredth.
    state.m_nSearchCalls = 100;
    EXPECT_EQ(module->PlotPath(&state, 1000), 3) << "call 101 of one search";
    EXPECT_EQ(state.m_bComplete, 1);

    Request(Vector(0, 0, 0), Vector(5, 0, 0));
    state.m_bNoPartialPath = 1;
    state.m_bReversed = 1;
    W::tests = 0;
    EXPECT_EQ(module->PlotPath(&state, 1000), 3) << "a reversed grid search fails at once";
    // Only the direct line was tested, so the failure comes before any grid search.
    EXPECT_EQ(W::tests, 1);
}

TEST_F(PlannerTest, WayPointsAroundAUShapedWallOverSeveralCalls) {
    // The closed side of the U lies at x 1.1, between the start at x 0 and the goal at x 5, and
    // the arms reach back to x -0.6. The walker must first move away from the goal to get out.
    W::walls = {{1.1f, -1.3f, 1.1f, 1.3f}, {-0.6f, 1.1f, 1.3f, 1.1f}, {-0.6f, -1.1f, 1.3f, -1.1f}};
    // Cheap enough for the search to succeed, yet dear enough that it does not fit into one time
    // slice.
    W::usPerTest = 3.0;
    Request(Vector(0, 0, 0), Vector(5, 0, 0));
    int result = 0;
    const int calls = PlotUntilDone(&result);
    ASSERT_EQ(result, 2);
    EXPECT_GT(calls, 1);
    EXPECT_LE(state.m_nSearchCalls, 100);
    const std::vector<float> way = WayPoints();
    // Six floats are three points, so the way has at least one bend.
    ASSERT_GE(way.size(), 6u);
    EXPECT_EQ(W::CrossingLegs(way.data(), static_cast<int>(way.size())), 0);
    EXPECT_NEAR(way[way.size() - 2], 5.0f, 1e-3f);
    EXPECT_EQ(state.m_nRouteLength, 1) << "one area";
}

TEST_F(PlannerTest, RoutesThroughOtherAreas) {
    CQVSArea* b = NewArea("beyond");
    CQVSArea* c = NewArea("farther");
    gWaypointAreas = {{"wpb", b->m_idSelf}, {"wpc", c->m_idSelf}};
    // This trigger would lead straight to the last area, but its transition flag is 0. If it were
    // followed, the route would have two areas instead of three.
    const uint64_t flagless = Trigger(here, 3, 3, "wpc", 0);
    const uint64_t toB = Trigger(here, 8, 2, "wpb");
    Vector inside;
    // The expected end of the first leg: the point in the trigger's square, x 7 to 9 and y 1 to 3,
    // nearest to the start.
    ASSERT_EQ(static_cast<CQVSTrigger*>(server->GetGameObject(toB))->GetClosestPointWithinTrigger(Vector(1, 1, 0),
                                                                                                   inside),
              1);
    const uint64_t farDoor = Door(c, 1, CGameObject::INVALID_OBJECT_ID, 0);
    const uint64_t bToC = Door(b, 2, farDoor);
    (void)flagless;
    Request(Vector(1, 1, 0), Vector(4, 4, 0), c->m_idSelf);
    EXPECT_EQ(module->PlotPath(&state, 1000), 2);
    // The length counts areas, start and end included; transition i leads from area i to area i +
    // 1.
    ASSERT_EQ(state.m_nRouteLength, 3) << "two transitions away";
    EXPECT_EQ(state.m_poidRouteAreas[1], b->m_idSelf);
    EXPECT_EQ(state.m_poidRouteTransitions[0], toB);
    EXPECT_EQ(state.m_poidRouteTransitions[1], bToC);
    EXPECT_EQ(state.m_oidTarget, toB);
    // Between calls the end fields hold the final destination and the leg
    // end is parked: the nearest point inside the trigger.
    EXPECT_EQ(state.m_oidEndArea, c->m_idSelf);
    EXPECT_EQ(state.m_vEnd.x, 4.0f);
    EXPECT_EQ(state.m_oidParkedEndArea, here->m_idSelf);
    EXPECT_EQ(state.m_vParkedEnd, inside);
    EXPECT_NEAR(WayPoints()[2], inside.x, 1e-4f);
    for (CQVSArea* area : {here, b, c}) {
        EXPECT_EQ(area->m_nRouteVisited, 0) << "marks are cleared after the search";
    }

    // No trigger or door leads into this area, so no route exists and the request fails.
    Request(Vector(1, 1, 0), Vector(4, 4, 0), NewArea("unreachable")->m_idSelf);
    EXPECT_EQ(module->PlotPath(&state, 1000), 3);
}

TEST_F(PlannerTest, FailedLegIsExcludedAndRerouted) {
    CQVSArea* b = NewArea("beyond");
    gWaypointAreas = {{"wpb", b->m_idSelf}};
    // Two triggers into b: the first in the object list is walled off.
    const uint64_t walled = Trigger(here, -10, 0, "wpb");
    const uint64_t open = Trigger(here, 0, 10, "wpb");
    Vector inside;
    ASSERT_EQ(static_cast<CQVSTrigger*>(server->GetGameObject(open))->GetClosestPointWithinTrigger(Vector(0, 0, 0),
                                                                                                    inside),
              1);
    // Cuts the line from the origin to the first trigger at x -10 and leaves the way to the
    // second, at y 10, open.
    W::walls = {{-7, -5, -7, 5}};
    CQVSCreature* owner = new CQVSCreature();
    owner->m_nAILevel = 0;  // fails at once where the line is blocked
    const struct {
        const char* name;
        bool secondOpen;
        int second;
    } cases[] = {{"another way", true, 2}, {"no other way", false, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (!k.secondOpen) {
            // Closes the second way too, with a wall at y 7 before the trigger.
            W::walls.push_back({-5, 7, 5, 7});
        }
        Request(Vector(0, 0, 0), Vector(20, 20, 0), b->m_idSelf);
        // Keeps a blocked leg from being accepted as a partial walk; it has to fail for its
        // transition to be excluded.
        state.m_bNoPartialPath = 1;
        state.m_oidOwner = Put(owner, 0);
        // The first call fails on the walled leg, excludes that trigger and finds the next route,
        // but leaves planning the new leg to the next call, hence 1 and not 2.
        EXPECT_EQ(module->PlotPath(&state, 1000), 1) << "re-routed in the same call";
        ASSERT_EQ(state.m_nExcludedTransitions, 1);
        EXPECT_EQ(state.m_poidExcludedTransitions[0], walled);
        EXPECT_EQ(state.m_poidRouteTransitions[0], open);
        EXPECT_EQ(state.m_bComplete, 0);
        EXPECT_EQ(module->PlotPath(&state, 1000), k.second);
        EXPECT_EQ(state.m_vEnd.x, 20.0f) << "the final destination stays in the end fields";
        EXPECT_EQ(state.m_oidEndArea, b->m_idSelf);
        if (k.secondOpen) {
            EXPECT_NEAR(WayPoints()[3], inside.y, 1e-4f);
        } else {
            // With both triggers excluded no route into b is left.
            EXPECT_EQ(state.m_nExcludedTransitions, 2);
            EXPECT_EQ(state.m_bRouteFound, 0);
        }
    }
}

TEST_F(PlannerTest, TransitionsListEachReachableAreaOnce) {
    CQVSArea* a = NewArea("froma");
    CQVSArea* b = NewArea("tob");
    CQVSArea* c = NewArea("toc");
    CQVSArea* e = NewArea("toe");
    gWaypointAreas = {{"wpb", b->m_idSelf}, {"wpe", e->m_idSelf}};
    const uint64_t farDoor = Door(c, 1, CGameObject::INVALID_OBJECT_ID, 0);
    const uint64_t t1 = Trigger(a, 1, 0, "wpb");
    const uint64_t t2 = Trigger(a, 2, 0, "wpb");  // the same area again
    Trigger(a, 3, 0, "wpe", 0);                   // not a transition
    Trigger(a, 4, 0, "nowhere");
    Door(a, 5, farDoor, 0);  // not linked
    const uint64_t d2 = Door(a, 6, farDoor);
    const uint64_t t4 = Trigger(a, 7, 0, "wpe");
    struct Case {
        std::vector<uint64_t> excluded;
        int counted;
        std::vector<uint64_t> listed;
    };
    // Of the seven objects, the flagless trigger, the one to nowhere and the unlinked door drop
    // out, which leaves four. The second case excludes in an order other than the list's, and with
    // t1 gone t2 becomes the way into b.
    const Case table[] = {
        {{}, 4, {t1, d2, t4}},  // the second trigger into b is counted, not listed
        {{t4, t1}, 2, {t2, d2}},
    };
    for (const Case& k : table) {
        for (CQVSArea* area : {a, b, c, e}) {
            // Visited marks are what keeps an area from being listed twice, so marks left by the
            // previous case would hide areas from this one.
            area->m_nRouteVisited = 0;
        }
        const int n = static_cast<int>(k.excluded.size());
        // A null buffer of size 0 only counts. The count is an upper bound for the listing,
        // because triggers into the same area are counted separately.
        EXPECT_EQ(a->CountAreaTransitionTriggers(nullptr, 0, n, k.excluded.data()), k.counted);
        std::vector<uint64_t> out(k.counted);
        const int listed = a->CountAreaTransitionTriggers(out.data(), k.counted, n, k.excluded.data());
        // The listing can be shorter than the count, 3 of 4 in the first case, so the unused tail
        // is cut before comparing.
        out.resize(listed);
        EXPECT_EQ(out, k.listed);
    }
}

TEST_F(PlannerTest, WrongAreaFails) {
    CQVSArea* other = NewArea("other");
    Request(Vector(1, 1, 0), Vector(2, 2, 0));
    // Start and end agree with each other but not with the module's current area, which is enough
    // to fail.
    state.m_oidStartArea = state.m_oidEndArea = other->m_idSelf;
    EXPECT_EQ(module->PlotPath(&state, 1000), 3);
    module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
    Request(Vector(1, 1, 0), Vector(2, 2, 0));
    EXPECT_EQ(module->PlotPath(&state, 1000), 3);
    EXPECT_EQ(module->PlotPath(nullptr, 1000), 3);
}

}  // namespace
}  // namespace areatest
