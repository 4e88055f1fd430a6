/*
 * Checks room walkmeshes from text to binary and back, along with vertex snapping, face
 * reordering, tree renumbering, damaged input and the line reader underneath. The round trip
 * builds two adjoining rooms from text, saves them, rescans the data folder so the same room names
 * now find binary files, and compares both forms through Describe. The smaller tests feed text
 * straight to LoadMeshText and look at the arrays it fills.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVRoomSurfaceMesh.h"
#include "CQVSRoom.h"
#include "CWalkHitInfo.h"
#include "RoomFixtures.h"
#include "WalkmeshWorld.h"

namespace {

using namespace qeltest;

TEST(RoomWalkmesh, TextSavedAsBinaryReloadsWithEveryQueryEqual) {
    WalkmeshWorld world;
    AddTwoRoomModels(world);
    TwoRooms text;
    BuildTwoRooms(text);
    // The rooms share two corners, which are welded, and the one edge between them, which is
    // linked.
    EXPECT_EQ(text.welds, 2);
    EXPECT_EQ(text.links, 1);
    CQVRoomSurfaceMesh& a = *text.rooms[0].m_pWalkMesh;
    CQVRoomSurfaceMesh& b = *text.rooms[1].m_pWalkMesh;
    ASSERT_EQ(a.GetTriangleCount(), 5);
    EXPECT_EQ(a.GetWalkableTriangleCount(), 4);
    // The outer edges of the four floor triangles form a single loop, whose end is at 4; the wall
    // adds nothing.
    EXPECT_EQ(a.m_lPerimeters, std::vector<int32_t>{4});
    EXPECT_FLOAT_EQ(a.ComputeHeight(Vector(5, 5, 0), 1), 1.0f);
    // The floor climbs from 0 at x = 0 to 1 at x = 5, so halfway up it is 0.5.
    EXPECT_FLOAT_EQ(a.ComputeHeight(Vector(2.5f, 5, 0), 1), 0.5f);
    EXPECT_FLOAT_EQ(b.ComputeHeight(Vector(15, 5, 0), 1), 1.0f);
    // Off the mesh the height is -9.
    EXPECT_EQ(a.ComputeHeight(Vector(15, 5, 0), 1), -9.0f);
    // Among these four indices, each room must name the other exactly once.
    int linked[2] = {0, 0};
    for (int i = 0; i < 4; ++i) {
        linked[0] += a.GetAdjacentRoom(i) == 1;
        linked[1] += b.GetAdjacentRoom(i) == 0;
    }
    EXPECT_EQ(linked[0], 1);
    EXPECT_EQ(linked[1], 1);

    const char* files[2] = {"rooma.wok", "roomb.wok"};
    for (int i = 0; i < 2; ++i) {
        std::string path = world.DataPath(files[i]);
        ASSERT_EQ(text.rooms[i].m_pWalkMesh->SaveBinaryMesh(path.c_str()), 1);
        std::string saved = world.ReadData(files[i]);
        // The second save must be refused and must leave the bytes of the first one untouched.
        EXPECT_EQ(text.rooms[i].m_pWalkMesh->SaveBinaryMesh(path.c_str()), -1) << "existing file";
        EXPECT_EQ(world.ReadData(files[i]), saved);
    }
    // After this rescan BuildTwoRooms finds the .wok files, which take precedence over the
    // registered model texts.
    world.Remount();
    TwoRooms binary;
    BuildTwoRooms(binary);
    // Nothing is welded or linked this time, because the files already hold the result; the equal
    // descriptions below show that the transitions came back with them.
    EXPECT_EQ(binary.welds, 0);
    EXPECT_EQ(binary.links, 0);
    for (int i = 0; i < 2; ++i) {
        CQVRoomSurfaceMesh& reloaded = *binary.rooms[i].m_pWalkMesh;
        EXPECT_EQ(reloaded.m_bResourceBacked, 1);
        EXPECT_EQ(Describe(reloaded), Describe(*text.rooms[i].m_pWalkMesh)) << files[i];
        // The file name is new here, so the refusal comes from the mesh being backed by a
        // resource.
        EXPECT_EQ(reloaded.SaveBinaryMesh(world.DataPath("again.wok").c_str()), -1) << "resource-backed";
    }
    EXPECT_EQ(binary.rooms[0].LoadWalkMesh(1), 0) << "text only refuses a binary mesh";
}

TEST(RoomWalkmesh, TextResourceUnderTheBinaryTypeIsReadAsText) {
    WalkmeshWorld world;
    // The bytes are model text although the name has the binary extension. The loader must go by
    // the content, which m_bResourceBacked being 0 confirms.
    world.WriteData("rooma.wok", PeakRoomText("rooma", 0.0f, {0, 0, 0}));
    CQVSRoom room;
    room.SetRoomInfo(CResRef("rooma"), Vector(100, 50, 0));
    ASSERT_EQ(room.LoadWalkMesh(0), 1);
    EXPECT_EQ(room.m_pWalkMesh->m_bResourceBacked, 0);
    EXPECT_EQ(room.m_pWalkMesh->GetTriangleCount(), 5);

    // Before it is moved into the world the mesh answers in room coordinates;
    // the room reports the hit in world coordinates either way.
    room.ComputeMeshNormals();
    CQVRoomSurfaceMeshHitInfo hit;
    // The ray is given in room coordinates, (5, 5), and the hit comes back with the room position
    // (100, 50) added, as (105, 55).
    ASSERT_EQ(room.CheckAABBWalkable(Vector(5, 5, 10), Vector(5, 5, -10), hit), 1);
    EXPECT_FLOAT_EQ(hit.m_vHitPoint.x, 105.0f);
    EXPECT_FLOAT_EQ(hit.m_vHitPoint.y, 55.0f);
    room.TransformToWorld();
    // Clearing the result makes sure the second hit is not left over from the first.
    hit.ClearAll(0xFFFFFFFF);
    ASSERT_EQ(room.CheckAABBWalkable(Vector(105, 55, 10), Vector(105, 55, -10), hit), 1);
    EXPECT_FLOAT_EQ(hit.m_vHitPoint.x, 105.0f);
    EXPECT_FLOAT_EQ(hit.m_vHitPoint.y, 55.0f);
    EXPECT_NEAR(hit.m_vHitPoint.z, 1.0f, 1e-4);
    // An index that names no triangle gives a normal pointing straight up.
    EXPECT_EQ(room.GetNormalOfPoint(-1), Vector(0, 0, 1));

    CQVSRoom empty;
    // This name yields no mesh. The room must still answer: nothing to weld, and a clear line of
    // sight.
    empty.SetRoomInfo(CResRef("****"), Vector());
    EXPECT_EQ(empty.LoadWalkMesh(0), 0);
    EXPECT_EQ(empty.WeldRoom(&room, 0.01f), 0);
    EXPECT_EQ(empty.ClearLineOfSight(Vector(0, 0, 0), Vector(1, 1, 1), nullptr, nullptr), 1);
}

TEST(RoomWalkmesh, TextVertexSnapping) {
    // Snapping is not symmetric around zero: 2.0009 becomes 2 and 2.0011 stays, whereas -2.0009
    // stays and -2.0015 becomes -2.
    struct Case {
        float in;
        float out;
    } cases[] = {{2.0009f, 2.0f}, {2.0011f, 2.0011f}, {2.0f, 2.0f}, {-2.0009f, -2.0009f}, {-2.0015f, -2.0f}};
    WalkmeshWorld world;
    for (const Case& c : cases) {
        // The same number is used for x, y and z, so one vertex shows both the snapped and the
        // unsnapped axes.
        std::string text =
            RoomText({{c.in, c.in, c.in}, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 2, WalkmeshWorld::kFloor}});
        CQVRoomSurfaceMesh mesh;
        ASSERT_EQ(mesh.LoadMeshText(text.data(), static_cast<uint32_t>(text.size())), 1);
        ASSERT_EQ(mesh.GetVertexCount(), 3);
        EXPECT_EQ(mesh.m_lVertices[0].x, c.out) << c.in;
        EXPECT_EQ(mesh.m_lVertices[0].y, c.out) << c.in;
        EXPECT_EQ(mesh.m_lVertices[0].z, c.in) << "z is not snapped";
    }
}

TEST(RoomWalkmesh, TextStoresWalkableTrianglesFirstAndRenumbersTheTree) {
    WalkmeshWorld world;
    std::vector<WalkmeshVertex> verts = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {8, 0, 0}, {8, 4, 0}};
    // Walkable faces move to the front and the order within each group is kept: faces 1 and 3
    // become triangles 0 and 1, the wall goes from 0 to 2 and the glass from 2 to 3.
    std::vector<WalkmeshFace> faces = {{1, 4, 5, WalkmeshWorld::kWall},
                                       {0, 1, 2, WalkmeshWorld::kFloor},
                                       {1, 5, 2, WalkmeshWorld::kGlass},
                                       {0, 2, 3, WalkmeshWorld::kFloor}};
    std::string text = RoomText(verts, faces);
    CQVRoomSurfaceMesh mesh;
    ASSERT_EQ(mesh.LoadMeshText(text.data(), static_cast<uint32_t>(text.size())), 1);
    EXPECT_EQ(mesh.GetWalkableTriangleCount(), 2);
    EXPECT_EQ(mesh.m_lMaterials, (std::vector<int32_t>{1, 1, 2, 3}));
    EXPECT_EQ(mesh.m_lTriangleIndices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}));
    int leaves = 0;
    for (const CQVRoomSurfaceMeshAABBNode& node : mesh.m_lAABBTree) {
        // Inner nodes carry -1 in place of a triangle number.
        if (node.m_nTriangle == -1) {
            continue;
        }
        ++leaves;
        for (int k = 0; k < 3; ++k) {
            // A leaf that kept its old number would fail here: the wall's box covers x from 4 to
            // 8, but triangle 0 is now a floor triangle with x from 0 to 4.
            const Vector& v = mesh.TriangleVertex(node.m_nTriangle, k);
            EXPECT_TRUE(v.x >= node.m_vMin.x && v.x <= node.m_vMax.x && v.y >= node.m_vMin.y &&
                        v.y <= node.m_vMax.y)
                << "leaf for triangle " << node.m_nTriangle;
        }
    }
    EXPECT_EQ(leaves, 4);
    // The floor's outer edge chains into one loop of four.
    EXPECT_EQ(mesh.m_lPerimeters, std::vector<int32_t>{4});
}

TEST(RoomWalkmesh, DamagedTextStopsCleanly) {
    WalkmeshWorld world;
    std::string good = RoomText({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 2, WalkmeshWorld::kFloor}});
    // Three vertices allow indices 0 to 2, so 3 is out of range.
    std::string badIndex = RoomText({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 3, WalkmeshWorld::kFloor}});
    // Two triangles sharing an edge that runs the same way in both: the
    // rest of their border never closes.
    std::string chain = RoomText({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {5, 5, 0}},
                                 {{0, 1, 2, WalkmeshWorld::kFloor}, {0, 1, 3, WalkmeshWorld::kFloor}});
    // Keeps the text up to the end of the first tree line. Searching for two spaces after aabb
    // skips the node header, which has only one.
    std::string noTreeEnd = chain.substr(0, chain.find('\n', chain.find("aabb  ")) + 1);
    std::string deep =
        "node aabb x\nverts 3\n0 0 0\n1 0 0\n0 1 0\nfaces 1\n0 1 2 1 0 0 0 1\naabb 0 0 0 1 1 1 -1\n";
    // Every line is an inner node, so each becomes a child of the one before and the tree would be
    // 2001 levels deep. It is dropped whole, while the triangle stays.
    for (int i = 0; i < 2000; ++i) {
        deep += "0 0 0 1 1 1 -1\n";
    }
    struct Case {
        const char* what;
        std::string text;
        int triangles;
        int treeNodes;
        int loops;
    } cases[] = {
        {"whole", good, 1, 1, 1},
        {"face names a missing vertex", badIndex, 0, 0, 0},
        {"ends inside the tree", noTreeEnd, 2, 0, 0},
        {"ends inside the vertices", good.substr(0, good.find("verts 3") + 12), 0, 0, 0},
        {"border that does not close", chain, 2, 3, 2},
        {"tree deeper than the limit", deep, 1, 0, 0},
        {"count far beyond the data", "node aabb x\nverts 2000000000\n1 2 3\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        CQVRoomSurfaceMesh mesh;
        // Unlike placeables, rooms report 1 for damaged text as well; what could not be read is
        // left empty.
        EXPECT_EQ(mesh.LoadMeshText(c.text.data(), static_cast<uint32_t>(c.text.size())), 1) << c.what;
        EXPECT_EQ(mesh.GetTriangleCount(), c.triangles) << c.what;
        EXPECT_EQ(static_cast<int>(mesh.m_lAABBTree.size()), c.treeNodes) << c.what;
        EXPECT_EQ(static_cast<int>(mesh.m_lPerimeters.size()), c.loops) << c.what;
        // The vertex count must be bounded by the data present, not by the declared number, which
        // is 2000000000 in the last case.
        EXPECT_LE(mesh.GetVertexCount(), static_cast<int>(c.text.size())) << c.what;
        // These calls have no expected value; they only have to return on a partly filled mesh.
        mesh.ComputeMeshNormals();
        mesh.ComputeHeight(Vector(1, 1, 0), 1);
    }
}

TEST(RoomWalkmesh, LineReaderSplitsLongLines) {
    // The buffer takes 255 characters and a terminator. From 300 letters come pieces of 255 and
    // 44, and the one letter at the split is in neither. Data that ends without a newline gives
    // its last line one character short, so abc reads as ab.
    struct Case {
        std::string data;
        std::vector<std::string> lines;
    } cases[] = {
        {std::string(300, 'a') + "\n", {std::string(255, 'a'), std::string(44, 'a')}},
        {"abc", {"ab"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const char* cursor = c.data.data();
        uint32_t remaining = static_cast<uint32_t>(c.data.size());
        char buffer[CQVCollisionMesh::kLineBufferSize];
        std::vector<std::string> got;
        // Each call moves cursor forward and reduces remaining. An empty line still counts as
        // read, so only the end of the data stops the loop.
        while (CQVCollisionMesh::LoadMeshString(cursor, remaining, buffer, sizeof(buffer))) {
            got.push_back(buffer);
        }
        EXPECT_EQ(got, c.lines) << c.data.size();
    }
}

}  // namespace
