/*
 * Checks the geometric queries of room and placeable walkmeshes against small hand-made shapes
 * whose answers can be worked out on paper. LoadRoom and LoadWalls turn vertex and face lists into
 * mesh text, load it and compute the normals, after which the tests query the mesh directly. The
 * room tests cover heights, border crossings, clipped segments and the joining of two neighbouring
 * rooms. The placeable tests cover the obstacle check, with its contact kind and stop position,
 * and a last case runs that check on a room.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVPlaceableSurfaceMesh.h"
#include "CQVRoomSurfaceMesh.h"
#include "CQVSRoom.h"
#include "CWalkHitInfo.h"
#include "RoomFixtures.h"
#include "WalkmeshWorld.h"

namespace {

using namespace qeltest;

const int F = WalkmeshWorld::kFloor;

void LoadRoom(CQVRoomSurfaceMesh& mesh, const std::vector<WalkmeshVertex>& verts,
              const std::vector<WalkmeshFace>& faces) {
    // The text has to outlive only the load call, since later steps work on the mesh itself.
    std::string text = RoomText(verts, faces);
    // A failed ASSERT leaves only this helper, not the calling test, which then carries on with an
    // unloaded mesh.
    ASSERT_EQ(mesh.LoadMeshText(text.data(), static_cast<uint32_t>(text.size())), 1);
    mesh.TransformToWorld(Vector());
    // Normals come last, so they are computed from the vertices in their final place.
    mesh.ComputeMeshNormals();
}

TEST(WalkmeshQueries, HeightsHolesAndSharedEdges) {
    WalkmeshWorld world;
    // Two floor squares with a gap between x = 4 and x = 6; each square is
    // split along its diagonal, and the right one slopes up to z = 2.
    CQVRoomSurfaceMesh mesh;
    // The right square rises by 2 over 4 units of x, so its height is (x - 6) / 2, which gives 1
    // at x = 8.
    LoadRoom(mesh, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {6, 0, 0}, {10, 0, 2}, {10, 4, 2}, {6, 4, 0}},
             {{0, 1, 2, F}, {0, 2, 3, F}, {4, 5, 6, F}, {4, 6, 7, F}});
    struct Case {
        Vector point;
        float height;
    } cases[] = {
        {Vector(1, 3, 0), 0.0f},    // inside a triangle
        {Vector(5, 2, 0), -9.0f},   // the hole
        {Vector(2, 2, 0), 0.0f},    // exactly on the shared diagonal
        {Vector(8, 2, 0), 1.0f},    // sloped, on its diagonal
        {Vector(4, 4, 0), 0.0f},    // a corner vertex
        {Vector(12, 2, 0), -9.0f},  // outside the room
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(mesh.ComputeHeight(c.point, 1), c.height) << c.point.x << "," << c.point.y;
        // FindTriangle and ComputeHeight must agree on where there is floor. Comparing with -9
        // works because none of the floor in this mesh lies at that height.
        EXPECT_EQ(mesh.FindTriangle(c.point, 0, Vector(1, 0, 0)) != -1, c.height != -9.0f);
    }
    EXPECT_EQ(mesh.GetSurfaceMaterial(Vector(1, 3, 0)), F);
    // In the gap there is no triangle to take a material from, and the answer is 0.
    EXPECT_EQ(mesh.GetSurfaceMaterial(Vector(5, 2, 0)), 0);
}

TEST(WalkmeshQueries, RayCrossingsCountTouchingVerticesTwice) {
    WalkmeshWorld world;
    // A house-shaped floor: its apex at (5, 10) only touches a level ray.
    CQVRoomSurfaceMesh mesh;
    // Five triangles fan out from the centre (5, 5). The spokes are shared by two triangles, so
    // only the five outer edges belong to the border.
    LoadRoom(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {5, 10, 0}, {0, 6, 0}, {5, 5, 0}},
             {{0, 1, 5, F}, {1, 2, 5, F}, {2, 3, 5, F}, {3, 4, 5, F}, {4, 0, 5, F}});
    // The crossing counts below assume exactly one border loop with five edges.
    ASSERT_EQ(mesh.m_lPerimeters, std::vector<int32_t>{5});
    struct Case {
        Vector start;
        // Only gives the direction; the ray does not end there. From (-5, 3) toward (1, 3) it also
        // crosses the far wall at x = 10, which makes 2 crossings.
        Vector toward;
        // An odd count means that the start is inside. The apex therefore counts twice, once for
        // each edge meeting there, while at y = 6 the two passed vertices count once each.
        int crossings;
    } cases[] = {
        {Vector(-5, 10, 0), Vector(1, 10, 0), 2},  // through the apex, which it only touches
        {Vector(-5, 6, 0), Vector(1, 6, 0), 2},    // through two vertices it passes
        {Vector(2, 6, 0), Vector(3, 6, 0), 1},     // from inside
        {Vector(-5, 3, 0), Vector(1, 3, 0), 2},   {Vector(2, 3, 0), Vector(1, 3, 0), 1},  // towards -x
        {Vector(-5, 12, 0), Vector(1, 12, 0), 0},
    };
    for (const Case& c : cases) {
        int edge = -1;
        EXPECT_EQ(mesh.IsPointInPolygon(c.start, c.toward, edge), c.crossings)
            << c.start.x << "," << c.start.y;
        // The edge output keeps its starting -1 exactly when nothing was crossed.
        EXPECT_EQ(edge == -1, c.crossings == 0);
    }
}

TEST(WalkmeshQueries, ClippedSegmentsFollowTheFloor) {
    WalkmeshWorld world;
    // A ramp from z = 0 at x = 0 to z = 4 at x = 8, two triangles.
    CQVRoomSurfaceMesh mesh;
    // The height on this ramp is x / 2, so a segment from x = 5 to x = 7 spans 2.5 to 3.5.
    LoadRoom(mesh, {{0, 0, 0}, {8, 0, 4}, {8, 8, 4}, {0, 8, 0}}, {{0, 1, 2, F}, {0, 2, 3, F}});
    struct Case {
        Vector start;
        Vector end;
        int result;
        // The lowest and highest floor under the clipped segment. The third case leaves the room
        // at x = 8 and so tops out at 4, although its end lies at x = 12.
        float low;
        float high;
        float endZ;
    } cases[] = {
        {Vector(5, 1, 9), Vector(7, 2, 9), 1, 2.5f, 3.5f, 3.5f},      // same triangle
        {Vector(1, 6, 0), Vector(7, 2, 0), 1, 0.5f, 3.5f, 3.5f},      // across the diagonal
        {Vector(6, 4, 0), Vector(12, 4, 0), 1, 3.0f, 4.0f, 4.0f},     // leaves the room
        {Vector(-4, 4, 0), Vector(-2, 4, 0), 0, -1.0f, -1.0f, 0.0f},  // never enters
    };
    for (const Case& c : cases) {
        Vector from, to;
        float low = -1, high = -1;
        int edge = -1;
        EXPECT_EQ(mesh.ClippedLineSegmentWalkable(c.start, c.end, from, to, low, high, edge), c.result)
            << c.start.x << "," << c.start.y;
        // When the segment never enters the room there is no clipped part, so the outputs are not
        // compared and the last row's numbers are only placeholders.
        if (c.result == 1) {
            // Heights come from vertical segments 2000 units long.
            EXPECT_NEAR(low, c.low, 1e-3);
            EXPECT_NEAR(high, c.high, 1e-3);
            EXPECT_NEAR(to.z, c.endZ, 1e-3);
        }
    }
}

TEST(WalkmeshQueries, SegmentsFromAnInnerEdgeCrossIt) {
    WalkmeshWorld world;
    // Flat and ramped squares split along the diagonal from (0, 0) to (10, 10).
    for (float rise : {0.0f, 4.0f}) {
        CQVRoomSurfaceMesh mesh;
        LoadRoom(mesh, {{0, 0, 0}, {10, 0, rise}, {10, 10, rise}, {0, 10, 0}}, {{0, 1, 2, F}, {0, 2, 3, F}});
        // Each start lies exactly on the shared diagonal, where both triangles touch it. Three
        // ends lie below the diagonal and (3, 6) lies above it, so both sides are tried.
        const Vector cases[][2] = {{Vector(1, 1, 0), Vector(5, 2, 0)},
                                   {Vector(2, 2, 0), Vector(5, 3, 0)},
                                   {Vector(2, 2, 0), Vector(3, 6, 0)},
                                   {Vector(2, 2, 0), Vector(7, 1, 0)}};
        for (const auto& c : cases) {
            Vector from, to;
            float low = -1, high = -1;
            int edge = -1;
            EXPECT_EQ(mesh.ClippedLineSegmentWalkable(c[0], c[1], from, to, low, high, edge), 1)
                << "rise " << rise << " from " << c[0].x << " to " << c[1].x << "," << c[1].y;
            // The ends are inside the square and nothing is clipped off. With a rise of 4, the end
            // (5, 2) has to come out at 5 * 4 / 10 = 2.
            EXPECT_NEAR(to.z, c[1].x * rise / 10.0f, 1e-3);
        }
    }
}

TEST(WalkmeshQueries, RoomsWeldAndLinkOnlyNearAndOpposite) {
    // Welding needs only corners that are close, while linking also needs the shared edges to run
    // in opposite directions. The flipped room therefore welds both corners but gets no link.
    struct Case {
        float gap;
        bool flip;
        int welds;
        int links;
    } cases[] = {{0.05f, false, 2, 1}, {0.2f, false, 0, 0}, {0.0f, true, 2, 0}};
    for (const Case& c : cases) {
        WalkmeshWorld world;
        world.AddModel("left",
                       RoomText({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{0, 1, 2, F}, {0, 2, 3, F}}));
        // The right room's shared edge runs the same way as the left's when flipped.
        std::vector<WalkmeshFace> faces = {{0, 1, 2, F}, {0, 2, 3, F}};
        if (c.flip) {
            // Swapping two corners reverses the winding. The left side of this square then runs
            // from (0, 0) up to (0, 4), the same way as the right side of the other room.
            faces = {{0, 2, 1, F}, {0, 3, 2, F}};
        }
        world.AddModel("right", RoomText({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, faces));
        CQVSRoom rooms[2];
        rooms[0].SetRoomInfo(CResRef("left"), Vector(0, 0, 0));
        rooms[1].SetRoomInfo(CResRef("right"), Vector(4 + c.gap, 0, 0));
        for (CQVSRoom& room : rooms) {
            ASSERT_EQ(room.LoadWalkMesh(0), 1);
            // Both rooms must be in world coordinates before they are compared, because their
            // model vertices are identical and only the room positions tell them apart.
            room.TransformToWorld();
        }
        // The limit of 0.01 is not a plain distance, as a gap of 0.05 still welds. The cases fit a
        // squared one: 0.05 gives 0.0025, which is below it, and 0.2 gives 0.04, which is above.
        EXPECT_EQ(rooms[0].WeldRoom(&rooms[1], 0.01f), c.welds) << c.gap;
        EXPECT_EQ(rooms[0].SetRoomAdjacency(&rooms[1], 0, 1), c.links) << c.gap;
    }
}

// A placeable mesh of upright walls, all non-walkable, placed at the origin.
void LoadWalls(CQVPlaceableSurfaceMesh& mesh, const std::vector<WalkmeshVertex>& verts,
               const std::vector<WalkmeshFace>& faces) {
    WalkmeshText text;
    WalkmeshNode node;
    node.header = "trimesh walls";
    node.verts = verts;
    node.faces = faces;
    text.nodes = {node};
    std::string bytes = WriteWalkmeshText(text);
    ASSERT_EQ(mesh.LoadMeshText(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    // Unlike LoadRoom there is no transform step. A placeable keeps its local vertices and is
    // placed by its position and orientation, which a test can change after loading.
    mesh.ComputeMeshNormals();
}

TEST(WalkmeshQueries, SegmentTestFindsTheNearestObstacle) {
    WalkmeshWorld world;
    const int W = WalkmeshWorld::kWall;
    // Two upright triangles across the path, at x = 2 and x = 1.5. Only the face order differs
    // between the cases, so a check that stopped at the first hit in the list would fail one of
    // them.
    std::vector<WalkmeshVertex> walls = {{2, -1, 0},    {2, 1, 0},    {2, 0, 2},
                                         {1.5f, -1, 0}, {1.5f, 1, 0}, {1.5f, 0, 2}};
    struct Case {
        const char* what;
        std::vector<WalkmeshFace> faces;
    } cases[] = {{"far wall first", {{0, 1, 2, W}, {3, 4, 5, W}}},
                 {"near wall first", {{3, 4, 5, W}, {0, 1, 2, W}}}};
    for (const Case& c : cases) {
        CQVPlaceableSurfaceMesh mesh;
        LoadWalls(mesh, walls, c.faces);
        CWalkHitInfo hit;
        EXPECT_EQ(mesh.NoNonWalkPolys(Vector(0, 0, 0.5f), Vector(5, 0, 0.5f), 0, 1, 0.25f, &hit), 0)
            << c.what;
        EXPECT_EQ(hit.m_nResult, CWalkHitInfo::RESULT_BLOCKED);
        EXPECT_EQ(hit.m_nContactKind, CWalkHitInfo::CONTACT_EDGE);
        EXPECT_FLOAT_EQ(hit.m_vContact1.x, 1.5f) << c.what;
        EXPECT_FLOAT_EQ(hit.m_vContact2.x, 1.5f) << c.what;
        // The stop lies short of the wall by the radius of 0.25 and a margin of 0.03, at x = 1.22.
        EXPECT_FLOAT_EQ(hit.m_vStopPosition.x, 1.5f - 0.25f - 0.03f) << c.what;
        // The hit record is optional, and leaving it out must not change the verdict.
        EXPECT_EQ(mesh.NoNonWalkPolys(Vector(0, 0, 0.5f), Vector(5, 0, 0.5f), 0, 1, 0.25f, nullptr), 0);
    }
}

TEST(WalkmeshQueries, SegmentTestCases) {
    WalkmeshWorld world;
    const int W = WalkmeshWorld::kWall;
    // A flat wedge at z = 0.5 pointing its tip (3, 0) back along the move;
    // its corners run clockwise seen from above.
    CQVPlaceableSurfaceMesh wedge;
    LoadWalls(wedge, {{3, 0, 0.5f}, {4, 1, 0.5f}, {4, -1, 0.5f}}, {{0, 1, 2, W}});
    CWalkHitInfo hit;
    ASSERT_EQ(wedge.NoNonWalkPolys(Vector(0, 0, 0), Vector(10, 0, 0), 0, 1, 0.25f, &hit), 0);
    EXPECT_EQ(hit.m_nContactKind, CWalkHitInfo::CONTACT_VERTEX);
    EXPECT_EQ(hit.m_vContact1, Vector(3, 0, 0.5f));
    // At a vertex the offset differs from that of an edge contact: the stop is 0.001 past the tip
    // less the radius, so x = 2.751.
    EXPECT_FLOAT_EQ(hit.m_vStopPosition.x, 3.0f + 0.001f - 0.25f);
    EXPECT_FLOAT_EQ(hit.m_vStopPosition.y, 0.0f);

    // The band from low to high is measured from the height of the move. The wedge at 0.5 is hit
    // with a band of 0 to 1 and missed with 1 to 2, and an inverted band contains nothing.
    struct Case {
        const char* what;
        Vector start;
        Vector end;
        float low;
        float high;
        int clear;
        int result;
    } cases[] = {
        {"vertical move over the wedge", Vector(3.5f, 0, 0), Vector(3.5f, 0, 5), 0, 1, 1, 0},
        {"body above the wedge", Vector(0, 0, 0), Vector(10, 0, 0), 1, 2, 1, 0},
        {"inverted band", Vector(0, 0, 0), Vector(10, 0, 0), 1, 0, 1, 0},
        {"wedge behind the start", Vector(5, 0, 0), Vector(8, 0, 0), 0, 1, 1, 0},
        {"start inside the wedge", Vector(3.8f, 0, 0), Vector(8, 0, 0), 0, 1, 0,
         CWalkHitInfo::RESULT_START_INSIDE},
        {"passing beside it", Vector(0, 2, 0), Vector(10, 2, 0), 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // A new record for each case, so a result of 0 cannot hide behind values left by an
        // earlier hit.
        CWalkHitInfo record;
        EXPECT_EQ(wedge.NoNonWalkPolys(c.start, c.end, c.low, c.high, 0.25f, &record), c.clear) << c.what;
        EXPECT_EQ(record.m_nResult, c.result) << c.what;
    }

    // Turned a quarter to the left and moved to (100, 0): the tip lies at
    // (100, 3) and the stop point is reported in world coordinates.
    wedge.m_vPosition = Vector(100, 0, 0);
    // The mesh is not reloaded: the new placement has to take effect on the next query by itself.
    wedge.m_qOrientation = Quaternion(Vector(0, 0, 1), 1.5707964f);
    CWalkHitInfo placed;
    ASSERT_EQ(wedge.NoNonWalkPolys(Vector(100, 0, 0), Vector(100, 10, 0), 0, 1, 0.25f, &placed), 0);
    EXPECT_NEAR(placed.m_vStopPosition.x, 100.0f, 1e-4);
    // The same 2.751 as in the unturned case, now along y. The tolerance allows for rounding in
    // the rotation.
    EXPECT_NEAR(placed.m_vStopPosition.y, 3.0f + 0.001f - 0.25f, 1e-4);

    // Room moves ignore materials that are not walk-checked.
    CQVRoomSurfaceMesh room;
    LoadRoom(room, {{3, -1, 0}, {3, 1, 0}, {3, 0, 2}}, {{0, 1, 2, WalkmeshWorld::kFence}});
    // This wall stands squarely across the path and within the band, so only its fence material
    // can make the move clear.
    EXPECT_EQ(room.NoNonWalkPolys(Vector(0, 0, 0.5f), Vector(5, 0, 0.5f), 0, 1, 0.25f, nullptr), 1);
}

}  // namespace
