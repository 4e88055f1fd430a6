/*
 * Checks the area map: how two pairs of matching map and world points turn a world position into a
 * pixel, and how pixels fall into a grid of explored cells kept as bits in 32-bit words. Most
 * tests set up a map whose scale is exact in floating point, so expected pixels and bits can be
 * compared without tolerance. Initialize has to come first; when it is disabled or its points
 * coincide, there is no map data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CQVSAreaMap.h"

namespace {

// Map pixel (0, 0) is world (0, 0) and pixel (588, 294) world (147, 73.5):
// a quarter metre per pixel, exact in floating point.
void QuarterMetreMap(CQVSAreaMap& map, int32_t columns, uint32_t northAxis = 0) {
    map.Initialize(1, columns, northAxis, 0, 0, 0.0f, 0.0f, 147.0f, 73.5f, 588, 294, 2);
}

// A map without data gives an empty vector, which differs from a grid with nothing explored, whose
// words are present and zero.
std::vector<uint32_t> Words(const CQVSAreaMap& map) {
    uint32_t count = 0;
    int32_t columns = 0, rows = 0;
    const uint32_t* words = map.GetMapData(count, columns, rows);
    return words != nullptr ? std::vector<uint32_t>(words, words + count) : std::vector<uint32_t>();
}

TEST(AreaMap, GridFollowsMapResX) {
    struct Case {
        int32_t resX;
        int32_t columns, rows;
        uint32_t words;
    };
    // Requests of 0, 100 and -3 columns all fall back to 88. The bits cover one column and one row
    // more than the grid: 89 x 45 = 4005 bits need 126 words, and 11 x 6 = 66 bits need 3.
    const Case cases[] = {{0, 88, 44, 126}, {100, 88, 44, 126}, {-3, 88, 44, 126}, {88, 88, 44, 126},
                          {1, 1, 1, 1},     {2, 2, 1, 1},       {10, 10, 5, 3}};
    for (const Case& c : cases) {
        CQVSAreaMap map;
        QuarterMetreMap(map, c.resX);
        uint32_t count = 0;
        int32_t columns = 0, rows = 0;
        ASSERT_NE(map.GetMapData(count, columns, rows), nullptr) << c.resX;
        EXPECT_EQ(columns, c.columns) << c.resX;
        EXPECT_EQ(rows, c.rows) << c.resX;
        EXPECT_EQ(count, c.words) << c.resX;
        // A fresh grid starts with nothing explored.
        EXPECT_EQ(Words(map), std::vector<uint32_t>(c.words, 0u)) << c.resX;
    }
}

TEST(AreaMap, WorldToPixelRoundsAndTestsTheImage) {
    struct Case {
        float x, y;
        int inside;
        int32_t px, py;
    };
    // The expected pixels fit adding a half and cutting towards zero: -1.4 becomes -0.9 and so 0,
    // still inside, while -1.6 becomes -1.1 and so -1, outside. Pixel 588 counts as inside, and
    // 1e30 must be refused though its pixel fits no 32-bit integer.
    const Case cases[] = {
        {75.0f, 37.5f, 1, 300, 150},  {0.1f, 0.0f, 1, 0, 0},      // pixel 0.4 -> 0
        {-0.35f, 0.0f, 1, 0, 0},      {-0.4f, 0.0f, 0, -1, -1},   // pixel -1.4 in, -1.6 out
        {147.1f, 73.6f, 1, 588, 294}, {147.3f, 0.0f, 0, -1, -1},  // pixel 589.7 out
        {0.0f, 74.0f, 0, -1, -1},     {1e30f, 0.0f, 0, -1, -1},
    };
    CQVSAreaMap map;
    QuarterMetreMap(map, 88);
    for (const Case& c : cases) {
        // Starting from 7 shows that a point outside has -1 written to both outputs.
        int32_t x = 7, y = 7;
        EXPECT_EQ(map.GetMapPixelFromWorldCoord(Vector(c.x, c.y, 0.0f), x, y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(y, c.py) << c.x << "," << c.y;
    }
}

TEST(AreaMap, NorthAxisTurnsWorldPointsAndHeadings) {
    struct Case {
        uint32_t axis;
        int32_t px, py;
        float heading;  // of the world direction -x (yaw 90)
    };
    // World (10, 0) with world points (0, 0) and (10, 20) on map pixels (0, 0)
    // and (200, 100).
    const Case cases[] = {{0, 200, 0, 90.0f}, {1, 200, 0, 270.0f}, {2, 0, 100, 180.0f}, {3, 0, 100, 360.0f}};
    // Axes 0 and 1 map world x to pixel x; axes 2 and 3 swap the two, so world x 10 moves the
    // pixel down by 100 instead. The heading adds 0, 180, 90 or 270 to the yaw, and for axis 3 the
    // sum stays 360 rather than wrapping to 0.
    for (const Case& c : cases) {
        CQVSAreaMap map;
        map.Initialize(1, 88, c.axis, 0, 0, 0.0f, 0.0f, 10.0f, 20.0f, 200, 100, 1);
        int32_t x = 0, y = 0;
        ASSERT_EQ(map.GetMapPixelFromWorldCoord(Vector(10.0f, 0.0f, 0.0f), x, y), 1) << c.axis;
        EXPECT_EQ(x, c.px) << c.axis;
        EXPECT_EQ(y, c.py) << c.axis;
        EXPECT_FLOAT_EQ(map.GetMapRotateCCWFromWorldOrientation(Vector(-1.0f, 0.0f, 0.0f)), c.heading)
            << c.axis;
    }
}

TEST(AreaMap, MarksTheCellAndItsNeighboursClampedToTheBorder) {
    struct Case {
        Vector point;
        std::vector<uint32_t> words;
    };
    // 10 x 5 cells of 58.8 pixels; neighbours are 58 pixels away. Pixel
    // (300, 150) is cell (5, 3), bit 11 * 3 + 5.
    const Case cases[] = {
        {Vector(75.0f, 37.5f, 0.0f), {1u << 27, (7u << 5) | (1u << 17), 0u}},
        {Vector(0.0f, 0.0f, 0.0f), {1u | 2u | (1u << 11), 0u, 0u}},
        {Vector(-5.0f, 0.0f, 0.0f), {0u, 0u, 0u}},
    };
    for (const Case& c : cases) {
        CQVSAreaMap map;
        QuarterMetreMap(map, 10);
        map.SetWorldPointExplored(c.point, 1);
        EXPECT_EQ(Words(map), c.words) << c.point.x;
        // The query must agree with the marking: explored where bits were set, not explored for
        // the point outside.
        EXPECT_EQ(map.IsWorldPointExplored(c.point), c.words[0] != 0 || c.words[1] != 0) << c.point.x;
    }
    CQVSAreaMap map;
    QuarterMetreMap(map, 10);
    map.SetEntireMapExplored();
    // Whole words are filled, including the bits past the 66 that the grid uses.
    EXPECT_EQ(Words(map), std::vector<uint32_t>(3, 0xFFFFFFFFu));
}

TEST(AreaMap, SavedBitsApplyOnlyToTheSameGrid) {
    CQVSAreaMap explored;
    QuarterMetreMap(explored, 10);
    explored.SetWorldPointExplored(Vector(75.0f, 37.5f, 0.0f), 1);
    const std::vector<uint32_t> saved = Words(explored);
    struct Case {
        uint32_t count;
        int32_t columns, rows;
        int applied;
    };
    // The first case matches in full; each of the others differs in just one of column count, row
    // count or word count and is refused.
    const Case cases[] = {{3, 10, 5, 1}, {3, 11, 5, 0}, {3, 10, 6, 0}, {2, 10, 5, 0}};
    for (const Case& c : cases) {
        CQVSAreaMap map;
        QuarterMetreMap(map, 10);
        map.LoadSavedAreaMapData(saved.data(), c.count, c.columns, c.rows);
        EXPECT_EQ(Words(map), c.applied ? saved : std::vector<uint32_t>(3, 0u)) << c.columns << "x" << c.rows;
        EXPECT_EQ(map.IsWorldPointExplored(Vector(75.0f, 37.5f, 0.0f)), c.applied);
    }
}

TEST(AreaMap, CoincidingPointsGiveNoMap) {
    struct Case {
        int32_t map2x, map2y;
        float world2x, world2y;
    };
    // Each case makes the two points agree in one coordinate, on the map or in the world, which
    // leaves no span to scale by.
    const Case cases[] = {
        {0, 294, 147.0f, 73.5f}, {588, 0, 147.0f, 73.5f}, {588, 294, 0.0f, 73.5f}, {588, 294, 147.0f, 0.0f}};
    for (const Case& c : cases) {
        CQVSAreaMap map;
        map.Initialize(1, 88, 0, 0, 0, 0.0f, 0.0f, c.world2x, c.world2y, c.map2x, c.map2y, 1);
        uint32_t count = 99;
        int32_t columns = 99, rows = 99;
        EXPECT_EQ(map.GetMapData(count, columns, rows), nullptr);
        // The 99 put in beforehand is still there: without a map the outputs are not written.
        EXPECT_EQ(count, 99u);
        int32_t x = 0, y = 0;
        EXPECT_EQ(map.GetMapPixelFromWorldCoord(Vector(1.0f, 1.0f, 0.0f), x, y), 0);
        map.SetWorldPointExplored(Vector(1.0f, 1.0f, 0.0f), 1);
        map.SetPartyMemberWorldLocation(0, Vector(1.0f, 1.0f, 0.0f));
        EXPECT_EQ(map.IsWorldPointExplored(Vector(1.0f, 1.0f, 0.0f)), 0);
        EXPECT_EQ(map.GetPartyMemberMapLocation(0, x, y), 0);
    }
}

TEST(AreaMap, PartyMembersKeepTheirLastPlaceInsideTheImage) {
    CQVSAreaMap map;
    QuarterMetreMap(map, 88, 1);
    int32_t x = 0, y = 0;
    EXPECT_EQ(map.GetPartyMemberMapLocation(0, x, y), 0);
    // North axis 1 turns the world half a turn; the fit follows it.
    map.SetPartyMemberWorldLocation(0, Vector(75.0f, 37.5f, 0.0f));
    // This point lies far to the right of the image, at pixel 2000, so the place set just before
    // is kept.
    map.SetPartyMemberWorldLocation(0, Vector(500.0f, 37.5f, 0.0f));
    // Index 3 is refused: below, its location reads as absent and its orientation as 0.
    map.SetPartyMemberWorldLocation(3, Vector(75.0f, 37.5f, 0.0f));
    map.SetPartyMemberWorldOrientation(1, Vector(0.0f, 1.0f, 0.0f));
    map.SetPartyMemberWorldOrientation(3, Vector(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(map.GetPartyMemberMapLocation(0, x, y), 1);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(map.GetPartyMemberMapLocation(3, x, y), 0);
    // World direction +y is yaw 0, and north axis 1 adds half a turn.
    EXPECT_FLOAT_EQ(map.GetPartyMemberMapOrientation(1), 180.0f);
    EXPECT_FLOAT_EQ(map.GetPartyMemberMapOrientation(3), 0.0f);
}

TEST(AreaMap, DisabledSetUpDoesNothing) {
    CQVSAreaMap map;
    map.Initialize(0, 10, 0, 0, 0, 0.0f, 0.0f, 147.0f, 73.5f, 588, 294, 1);
    uint32_t count = 0;
    int32_t columns = 0, rows = 0;
    EXPECT_EQ(map.GetMapData(count, columns, rows), nullptr);
    EXPECT_EQ(map.m_nColumns, 0);
}

}  // namespace
