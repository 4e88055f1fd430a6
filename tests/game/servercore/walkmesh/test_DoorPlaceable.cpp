/*
 * Checks how door and placeable walkmeshes pick their geometry and use positions out of model
 * text, and how a door mesh survives being saved as a binary file. Group and UsePoint build single
 * nodes, which are written out as text and given to LoadMeshText or served through WalkmeshWorld.
 * Doors choose nodes by the name of their current state, while placeables take the mesh and
 * whichever use points are present.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVDoorSurfaceMesh.h"
#include "CQVPlaceableSurfaceMesh.h"
#include "QWMFormat.h"
#include "WalkmeshWorld.h"

namespace {

using namespace qeltest;

const int W = WalkmeshWorld::kWall;

// Makes an upright quad of wall triangles. The height z becomes the mesh offset, so a test can
// tell from it which group was loaded; triangles is 1 or 2 and cuts the face list to that length.
WalkmeshNode Group(const std::string& name, float z, int triangles) {
    WalkmeshNode node;
    node.header = "trimesh " + name;
    node.hasPosition = true;
    node.position = {0, 0, z};
    node.hasOrientation = true;
    node.orientation = {0, 0, 1, 0.5f};
    node.vertsKeyword = "vertices";
    node.verts = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {0, 0, 2}};
    node.faces = {{0, 1, 2, W}, {0, 2, 3, W}};
    node.faces.resize(triangles);
    return node;
}

WalkmeshNode UsePoint(const std::string& name, const WalkmeshVertex& at) {
    WalkmeshNode node;
    node.header = "dummy " + name;
    node.hasPosition = true;
    node.position = at;
    return node;
}

std::string DoorText(std::vector<WalkmeshNode> nodes) {
    WalkmeshText text;
    text.model = "dr";
    text.indent = "\t";
    text.nodes = std::move(nodes);
    return WriteWalkmeshText(text);
}

TEST(DoorWalkmesh, EachStateTakesItsOwnNodes) {
    WalkmeshWorld world;
    // Use positions are stored relative to the mesh offset: closed has offset z = 1, so (1, 2, 3)
    // becomes (1, 2, 2). For open1 both use nodes go to the second position, the one without a
    // number included, and the later one wins: (5, 5, 5) less the offset 2 gives (5, 5, 3). Letter
    // case in node names is ignored.
    std::string door =
        DoorText({UsePoint("dr", {9, 9, 9}), Group("dr_DWK_wg_closed", 1, 1), Group("dr_DWK_WG_open1", 2, 2),
                  Group("dr_dwk_wg_open2", 3, 1), UsePoint("dr_DWK_dp_closed_01", {1, 2, 3}),
                  UsePoint("dr_DWK_dp_closed_02", {4, 5, 6}), UsePoint("dr_DWK_DP_open1_02", {7, 8, 9}),
                  UsePoint("dr_DWK_dp_open1", {5, 5, 5})});
    // Only the first five letters of the state name are compared, so closeX still matches closed
    // through close.
    std::string shortName = DoorText({Group("xy_DWK_wg_closeX", 4, 2)});
    struct Case {
        const char* what;
        const std::string& text;
        int state;
        int triangles;
        float offsetZ;
        Vector use1;
        Vector use2;
    } cases[] = {
        {"closed", door, 0, 1, 1, Vector(1, 2, 2), Vector(4, 5, 5)},
        {"open1 in capitals", door, 1, 2, 2, Vector(), Vector(5, 5, 3)},
        {"open2 in lower case", door, 2, 1, 3, Vector(), Vector()},
        {"no such state", door, 5, 0, 0, Vector(), Vector()},
        {"five letters of closed", shortName, 0, 2, 4, Vector(), Vector()},
    };
    for (const Case& c : cases) {
        CQVDoorSurfaceMesh mesh;
        mesh.SetDoorType(c.state);
        // Loading succeeds even when no node fits the state; the mesh is then simply empty.
        EXPECT_EQ(mesh.LoadMeshText(c.text.data(), static_cast<uint32_t>(c.text.size())), 1) << c.what;
        EXPECT_EQ(mesh.GetTriangleCount(), c.triangles) << c.what;
        EXPECT_EQ(mesh.GetWalkableTriangleCount(), 0) << c.what;
        EXPECT_EQ(mesh.m_vMeshOffset.z, c.offsetZ) << c.what;
        EXPECT_EQ(mesh.m_vUsePosition1, c.use1) << c.what;
        EXPECT_EQ(mesh.m_vUsePosition2, c.use2) << c.what;
    }
    CQVDoorSurfaceMesh other;
    other.SetDoorType(7);
    // A state without a name of its own gets a single space.
    EXPECT_STREQ(other.m_szStateName, " ");
}

TEST(DoorWalkmesh, BinaryCarriesWorldUsePositions) {
    WalkmeshWorld world;
    world.AddModel("dr",
                   DoorText({Group("dr_DWK_wg_closed", 0, 2), UsePoint("dr_DWK_dp_closed_01", {1, 2, 0}),
                             UsePoint("dr_DWK_dp_closed_02", {1, -2, 0})}));
    CQVDoorSurfaceMesh text;
    text.SetDoorType(CQVDoorSurfaceMesh::DOOR_STATE_CLOSED);
    text.m_cMeshName = "dr";
    ASSERT_EQ(text.LoadMesh(0), 1);
    ASSERT_EQ(text.GetTriangleCount(), 2);
    text.ComputeMeshNormals();
    // The position has to be set before saving, because the file also stores the use positions in
    // world form: (1, 2) + (10, 20) = (11, 22) and (1, -2) + (10, 20) = (11, 18).
    text.m_vPosition = Vector(10, 20, 0);
    std::string path = world.DataPath("dr0.dwk");
    ASSERT_EQ(text.SaveBinaryMesh(path.c_str()), 1);
    // An existing file is not overwritten.
    EXPECT_EQ(text.SaveBinaryMesh(path.c_str()), -1);
    // Without the rescan the manager would not know the new file. With it, a closed door named dr
    // is read from dr0.dwk and no longer from the model text.
    world.Remount();

    CQVDoorSurfaceMesh binary;
    binary.SetDoorType(CQVDoorSurfaceMesh::DOOR_STATE_CLOSED);
    binary.m_cMeshName = "dr";
    ASSERT_EQ(binary.LoadMesh(0), 1);
    EXPECT_EQ(binary.m_bResourceBacked, 1);
    EXPECT_EQ(binary.m_lTriangleIndices, text.m_lTriangleIndices);
    EXPECT_EQ(binary.m_vUsePosition1, Vector(11, 22, 0)) << "the world form, as stored";
    EXPECT_EQ(binary.m_vUsePosition2, Vector(11, 18, 0));

    // Zero world use positions leave the mesh-local ones in place.
    std::string bytes = world.ReadData("dr0.dwk");
    // The range ends just before kMeshOffset and covers the world form of both use positions.
    std::fill(bytes.begin() + QWMFormat::kUse1World, bytes.begin() + QWMFormat::kMeshOffset, '\0');
    BytesRes res(bytes);
    CQVDoorSurfaceMesh local;
    ASSERT_EQ(local.LoadMeshBinary(res.get()), 1);
    EXPECT_EQ(local.m_vUsePosition1, Vector(1, 2, 0));
    EXPECT_EQ(local.m_vUsePosition2, Vector(1, -2, 0));
}

TEST(PlaceableWalkmesh, TextDialect) {
    WalkmeshWorld world;
    WalkmeshNode mesh = Group("plc_pwk", 1, 2);
    WalkmeshText full;
    full.indent = "\t";
    // The two use points are named in different styles and letter cases, and both must be
    // recognised.
    full.nodes = {mesh, UsePoint("abcdpwk_use01", {1, 2, 3}), UsePoint("abcdPWK_DP_USE_02", {4, 5, 6})};
    WalkmeshText bare;
    // With no mesh node there is no offset to subtract, so (1, 2, 3) is kept as it is.
    bare.nodes = {UsePoint("wxyzpwk_use02", {1, 2, 3})};
    WalkmeshText stray = bare;
    // A position in a node that is not a use point makes the load return 0, but the use position
    // read before it stays.
    stray.nodes.push_back(UsePoint("plc_root", {0, 0, 0}));
    WalkmeshText badFace = full;
    // The mesh has vertices 0 to 3 only. The bad index discards the triangles and makes the result
    // 0, yet the use points that follow are still read.
    badFace.nodes[0].faces[1].c = 9;
    std::string fullText = WriteWalkmeshText(full);
    std::string cutVerts = fullText.substr(0, fullText.find("vertices 4") + 20);
    // Cut inside the face rows, the load returns 0 while the triangle count still shows the 2
    // declared on the faces line.
    std::string cutFaces = fullText.substr(0, fullText.find("faces 2") + 20);
    struct Case {
        const char* what;
        std::string text;
        int result;
        int triangles;
        Vector use1;
        Vector use2;
    } cases[] = {
        {"mesh and two use points", fullText, 1, 2, Vector(1, 2, 2), Vector(4, 5, 5)},
        {"use point alone", WriteWalkmeshText(bare), 1, 0, Vector(), Vector(1, 2, 3)},
        {"position of another dummy", WriteWalkmeshText(stray), 0, 0, Vector(), Vector(1, 2, 3)},
        {"ends inside the vertices", cutVerts, 0, 0, Vector(), Vector()},
        {"ends inside the faces", cutFaces, 0, 2, Vector(), Vector()},
        {"face names a missing vertex", WriteWalkmeshText(badFace), 0, 0, Vector(1, 2, 2), Vector(4, 5, 5)},
    };
    for (const Case& c : cases) {
        CQVPlaceableSurfaceMesh placeable;
        EXPECT_EQ(placeable.LoadMeshText(c.text.data(), static_cast<uint32_t>(c.text.size())), c.result)
            << c.what;
        EXPECT_EQ(placeable.GetTriangleCount(), c.triangles) << c.what;
        EXPECT_EQ(placeable.m_vUsePosition1, c.use1) << c.what;
        EXPECT_EQ(placeable.m_vUsePosition2, c.use2) << c.what;
    }
}

}  // namespace
