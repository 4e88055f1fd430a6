/*
 * Checks the area's location queries on small generated floors: finding a free spot, moving away,
 * shortening a line at creatures, getting out of sight, and detecting a crossed door. Each test
 * loads one room, adds objects as boxes or creatures, and asks the area directly. Most queries
 * take the search radii from the fixture's state, while the creature form fetches them through a
 * hook. One test swaps the static-object hook for a recorder to see the order in which points are
 * tried.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AreaSightWorld.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CWalkHitInfo.h"
#include "Intersect.h"

namespace areatest {
namespace {

// Kept at file scope because the hook is a plain function with no place for a context. The test
// clears it before its search.
std::vector<Vector> gProbed;

// Every static box blocks; the points whose fit is asked are recorded.
int RecordingTest(CQVSArea*, uint64_t, const Vector& from, const Vector& to, float, float, float,
                  CWalkHitInfo*) {
    // A fit check arrives as a very short line around the point, under 0.05 in both x and y, so
    // the midpoint gives the point tried. Longer lines are blocked as well but not recorded.
    if (std::fabs(to.x - from.x) < 0.05f && std::fabs(to.y - from.y) < 0.05f) {
        gProbed.push_back((from + to) * 0.5f);
    }
    return 0;
}

class SafeLocationTest : public SightTest {
public:
    CQVSArea* Floor(bool wall) {
        WriteData("floora.wok", FloorRoomText("floora", 10.0f, 0.0f));
        WriteData("walled.wok", FanRoomText("walled", true));
        return LoadRooms("safe", {{wall ? "walled" : "floora", 0, 0}});
    }
};

TEST_F(SafeLocationTest, RingsGrowByThePersonalSpaceRowsFirst) {
    CQVSArea* area = Floor(false);
    // The box covers the whole floor, so each candidate has to pass the replaced static test,
    // which refuses it.
    AddStatic(area, new CQVSPlaceable(), Vector(0, 0, -5), Vector(10, 10, 5));
    CQVSArea::s_cSightCalls.StaticObjectTest = RecordingTest;
    gProbed.clear();
    Vector out;
    // With a personal space of 0.6, a range of 2.0 has room for rings at 0.6, 1.2 and 1.8 but not
    // 2.4. Since nothing fits, they are searched to the end.
    EXPECT_EQ(area->ComputeSafeLocation(Vector(5, 5, 0), -2.0f, &state, 0, &out), 0);
    ASSERT_EQ(gProbed.size(), 1u + 8u + 16u + 24u) << "the start, then rings 0.6, 1.2 and 1.8";
    const float firstRing[8][2] = {{-0.6f, -0.6f}, {-0.6f, 0.6f}, {0, -0.6f}, {0, 0.6f},
                                   {0.6f, -0.6f},  {0.6f, 0.6f},  {-0.6f, 0}, {0.6f, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(gProbed[1 + i].x - 5, firstRing[i][0], 1e-3) << i;
        EXPECT_NEAR(gProbed[1 + i].y - 5, firstRing[i][1], 1e-3) << i;
    }
    // The third ring tries its two rows first, 7 points each with the corners, and then its side
    // columns, 5 points each. That makes 24, and the last is (1.8, 1.2).
    EXPECT_NEAR(gProbed.back().x - 5, 1.8f, 1e-3);
    EXPECT_NEAR(gProbed.back().y - 5, 1.2f, 1e-3);
}

TEST_F(SafeLocationTest, WithTheDoorCheckNothingIsPlacedBehindAWall) {
    CQVSArea* area = Floor(true);
    // Blocks the start, the first ring and all of the second but its
    // right-hand column, which lies behind the wall at x = 7.
    const Vector boxes[][2] = {{{5.8f, 4.3f, -5}, {7.2f, 5.7f, 5}},
                               {{5, 3.7f, -5}, {8, 3.9f, 5}},
                               {{5, 6.1f, -5}, {8, 6.3f, 5}},
                               {{5.2f, 4.3f, -5}, {5.4f, 5.7f, 5}}};
    for (const auto& b : boxes) {
        AddStatic(area, new CQVSPlaceable(), b[0], b[1]);
    }
    const Vector start(6.5f, 5, 0);
    Vector out;
    ASSERT_EQ(area->ComputeSafeLocation(start, -1.2f, &state, 0, &out), 1);
    EXPECT_GT(out.x, 7.0f) << "without the door check the far side is taken";
    int found = area->ComputeSafeLocation(start, -1.2f, &state, 1, &out);
    // Finding nothing is as good an answer as a spot on the near side; only a spot beyond the wall
    // is wrong.
    EXPECT_TRUE(found == 0 || out.x < 7.0f) << out.x;
}

// Far from the origin a personal space is lost to a coordinate's precision
// (the file's own figures: a creature listed at -1.7e38); the search still
// ends after its rings and finds nothing there.
TEST_F(SafeLocationTest, AStartBeyondTheStepsPrecisionEndsTheSearch) {
    CQVSArea* area = Floor(false);
    // At 1.7e38 adding 0.6 gives the same float again, so a loop that waits for the coordinate to
    // pass a limit would never end. Infinity behaves the same way.
    const Vector starts[] = {{-1.7e38f, 5, 0}, {5, 3e37f, 0}, {INFINITY, 5, 0}, {5, -INFINITY, 0}};
    for (const Vector& start : starts) {
        Vector out;
        EXPECT_EQ(area->ComputeSafeLocation(start, 20.0f, &state, 1, &out), 0) << start.x << " " << start.y;
        EXPECT_EQ(area->ComputeSafeLocation(start, -3.0f, &state, 0, &out), 0) << start.x << " " << start.y;
    }
}

TEST_F(SafeLocationTest, AwayVectorPrefersStraightAway) {
    CQVSArea* area = Floor(false);
    Vector to = area->ComputeAwayVector(Vector(5, 5, 0), Vector(4, 5, 0), 2.0f, &state);
    EXPECT_NEAR(to.x, 7.0f, 1e-3);
    EXPECT_NEAR(to.y, 5.0f, 1e-3);
    // Without a search state nothing can be tested, so the starting point comes back unchanged.
    EXPECT_EQ(area->ComputeAwayVector(Vector(5, 5, 0), Vector(4, 5, 0), 2.0f, nullptr), Vector(5, 5, 0));
}

TEST_F(SafeLocationTest, ShrinkingStopsShortOfACreature) {
    CQVSArea* area = Floor(false);
    AddCreature(area, 6, 5);
    Vector end;
    EXPECT_EQ(area->ShrinkLineByCreatures(Vector(1, 5, 0), Vector(6.2f, 5, 2), &end), 1)
        << "an end inside a creature is pulled back";
    // The creature stands at x = 6, and the line stops 0.5 before its centre and a further 0.001
    // short. The line climbs towards its end, so the shortened end is also lower than 2.
    EXPECT_NEAR(end.x, 5.5f - 0.001f, 1e-3);
    EXPECT_LT(end.z, 2.0f);
    EXPECT_EQ(area->ShrinkLineByCreatures(Vector(6, 5, 0), Vector(6, 5, 0), &end), 0)
        << "a line of no length is left alone";
}

TEST_F(SafeLocationTest, NonVisibleLocationReturnsAtOnceWhenTheStartIsUnseen) {
    CQVSArea* area = Floor(false);
    Vector out;
    EXPECT_EQ(area->ComputeNonVisibleLocation(Vector(5, 5, 3), &state, 0, &out, 0.0f), 1);
    // The start is given at height 3 but the answer lies on the floor at 0. Without a state, the
    // output is set to (-1, -1, -1) along with the result 0.
    EXPECT_EQ(out, Vector(5, 5, 0));
    EXPECT_EQ(area->ComputeNonVisibleLocation(Vector(5, 5, 3), nullptr, 0, &out, 0.0f), 0);
    EXPECT_EQ(out, Vector(-1, -1, -1));
}

TEST_F(SafeLocationTest, DoorCrossedOnlyWhenTheSidesDiffer) {
    CQVSArea* area = Floor(false);
    CQVSDoor* door = new CQVSDoor();
    uint64_t id = AddStatic(area, door, Vector(4.8f, 3, -1), Vector(5.2f, 7, 3));
    door->m_vPosition = Vector(5, 5, 0);
    door->m_vOrientation = Vector(1, 0, 0);
    struct Case {
        Vector from, to;
        uint64_t expected;
    } cases[] = {
        {{2, 5, 0}, {8, 5, 0}, id},
        {{8, 5, 0}, {2, 5, 0}, id},
        {{2, 5, 0}, {4.9f, 5, 0}, CQVSArea::kNoObject},
        {{2, 1, 0}, {8, 1, 0}, CQVSArea::kNoObject},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(area->GetDoorCrossed(c.from, c.to), c.expected)
            << c.from.x << " " << c.to.x << " " << c.from.y;
    }
}

TEST_F(SafeLocationTest, ACreatureSearchNeedsItsRadii) {
    CQVSArea* area = Floor(false);
    Vector out(9, 9, 9);
    // The uint64_t selects the overload that takes a creature id. With no radii to be had it must
    // return before writing to the output.
    EXPECT_EQ(area->ComputeSafeLocation(Vector(5, 5, 2), 5.0f, uint64_t(1), 0, &out), 0);
    EXPECT_EQ(out, Vector(9, 9, 9)) << "left alone without the creature's radii";
    CQVSArea::s_cSightCalls.GetSearchState = [](uint64_t, CQVSArea::SearchState* s) {
        s->m_fPersonalSpace = 0.6f;
        return 1;
    };
    EXPECT_EQ(area->ComputeSafeLocation(Vector(5, 5, 2), 5.0f, uint64_t(1), 0, &out), 1);
    EXPECT_EQ(out, Vector(5, 5, 0));
    // The creature form works with radii of its own, so afterwards the area must point at the
    // fixture's state again.
    EXPECT_EQ(area->m_pCurrentSearchState, &state);
}

}  // namespace
}  // namespace areatest
