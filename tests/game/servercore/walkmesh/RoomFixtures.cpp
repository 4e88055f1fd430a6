/*
 * Builds the room walkmeshes that the tests share and turns a finished mesh into text for
 * comparison. PeakRoomNode makes the geometry, PeakRoomText wraps it as a model, and
 * AddTwoRoomModels registers two such models with a WalkmeshWorld, which has to happen before
 * BuildTwoRooms loads rooms by those names. Describe prints the stored data through DescribeData
 * and then the answers to a fixed set of queries, so two meshes can be compared as strings.
 */
#include "RoomFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "CWalkHitInfo.h"

namespace qeltest {

namespace {

// The %a conversion prints in hexadecimal without rounding, so two different numbers never give
// the same text. The format must contain exactly one conversion for a double.
void Add(std::string& out, const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof(text), format, v);
    out += text;
}

void AddVector(std::string& out, const Vector& v) {
    Add(out, " %a", v.x);
    Add(out, " %a", v.y);
    Add(out, " %a", v.z);
}

void DescribeData(const CQVRoomSurfaceMesh& m, std::string& out) {
    out += "world " + std::to_string(m.m_bWorldCoordinates) + " offset";
    AddVector(out, m.m_vMeshOffset);
    out += "\nverts";
    for (const Vector& v : m.m_lVertices) {
        AddVector(out, v);
    }
    out += "\nwalkable " + std::to_string(m.GetWalkableTriangleCount()) + " faces";
    // Triangles are printed in stored order, so the same surface with its faces in another order
    // counts as different.
    for (int t = 0; t < m.GetTriangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            out += " " + std::to_string(m.m_lTriangleIndices[3 * t + k]);
        }
        out += "/" + std::to_string(m.m_lMaterials[t]);
        AddVector(out, m.m_lNormals[t]);
        Add(out, " %a", m.m_lPlaneDistances[t]);
    }
    out += "\nadjacency";
    for (int32_t code : m.m_lAdjacency) {
        out += " " + std::to_string(code);
    }
    out += "\nborder";
    for (const CQVRoomSurfaceExternalEdge& e : m.m_lBorderEdges) {
        out += " " + std::to_string(e.m_nEdge) + ">" + std::to_string(e.m_nTransition);
    }
    out += "\nperimeters";
    for (int32_t p : m.m_lPerimeters) {
        out += " " + std::to_string(p);
    }
    out += "\ntree root " + std::to_string(m.m_nRootNode);
    // Child links are printed as stored indices, which makes the comparison cover the layout of
    // the node array as well as the boxes.
    for (const CQVRoomSurfaceMeshAABBNode& n : m.m_lAABBTree) {
        AddVector(out, n.m_vMin);
        AddVector(out, n.m_vMax);
        out += " " + std::to_string(n.m_nTriangle) + " " + std::to_string(n.m_nCarried) + " " +
               std::to_string(n.m_nSplitPlane) + " " + std::to_string(n.m_nLeft) + " " +
               std::to_string(n.m_nRight);
    }
    out += "\n";
}

}  // namespace

WalkmeshNode PeakRoomNode(const std::string& name, float dx, const WalkmeshVertex& offset) {
    WalkmeshNode node;
    node.header = "aabb " + name;
    node.lines = {"parent " + name};
    node.hasPosition = true;
    node.position = offset;
    node.hasOrientation = true;
    node.orientation = {0, 0, 0, 0};
    // Vertices 0 to 3 are the floor's corners, 4 is the peak, and 5 to 7 form the wall, which
    // spans x from 3 to 4 and reaches z = 2.
    node.verts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                  {5, 5, 1}, {3, 2, 0},  {4, 2, 0},   {3.5f, 2, 2}};
    for (WalkmeshVertex& v : node.verts) {
        v[0] += dx;
    }
    // Each floor face runs counterclockwise seen from above and ends at the peak. With the wall
    // second, a loader that stores walkable triangles first has to reorder the faces.
    node.faces = {{0, 1, 4, WalkmeshWorld::kFloor},
                  {5, 6, 7, WalkmeshWorld::kWall},
                  {1, 2, 4, WalkmeshWorld::kFloor},
                  {2, 3, 4, WalkmeshWorld::kFloor},
                  {3, 0, 4, WalkmeshWorld::kFloor}};
    // The tree's boxes come from the vertices, so this has to follow the shift by dx.
    node.aabb = BuildAabbTree(node.verts, node.faces);
    return node;
}

std::string PeakRoomText(const std::string& name, float dx, const WalkmeshVertex& offset) {
    WalkmeshText text;
    text.model = name;
    WalkmeshNode root;
    root.header = "dummy " + name;
    root.hasPosition = true;
    // The root's own position must have no effect on the mesh: the tests expect rooma's peak at
    // (5, 5), not moved by 7.
    root.position = {7, 7, 7};
    text.nodes = {root, PeakRoomNode(name + "_wok", dx, offset)};
    return WriteWalkmeshText(text);
}

void AddTwoRoomModels(WalkmeshWorld& world) {
    world.AddModel("rooma", PeakRoomText("rooma", 0.0f, {0, 0, 0}));
    // The shift and the offset cancel out: the left edge has local x = -0.5, plus 0.5 for the
    // offset and 10 for the room gives 10, which is exactly rooma's right edge.
    world.AddModel("roomb", PeakRoomText("roomb", -0.5f, {0.5f, 0, 0}));
}

void BuildTwoRooms(TwoRooms& area) {
    const char* names[2] = {"rooma", "roomb"};
    const Vector positions[2] = {Vector(0, 0, 0), Vector(10, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        area.rooms[i].SetRoomInfo(CResRef(names[i]), positions[i]);
        EXPECT_EQ(area.rooms[i].LoadWalkMesh(0), 1) << names[i];
        area.rooms[i].TransformToWorld();
    }
    // Welding compares the two rooms' vertices, so both must already be in world coordinates,
    // where they meet at x = 10. Freshly read text gives two welds, the corners (10, 0, 0) and
    // (10, 10, 0), and one link; rooms loaded from binary files give 0 for both.
    area.welds = area.rooms[0].WeldRoom(&area.rooms[1], 0.01f);
    area.links = area.rooms[0].SetRoomAdjacency(&area.rooms[1], 0, 1);
    // Normals come last, so they are computed from the vertex positions that welding leaves.
    for (CQVSRoom& room : area.rooms) {
        room.ComputeMeshNormals();
    }
}

std::string Describe(CQVRoomSurfaceMesh& m) {
    std::string out;
    DescribeData(m, out);
    // The grid reaches half a unit beyond the two rooms together, so for either room it has points
    // on the floor and points off it.
    for (float y = -0.5f; y <= 10.5f; y += 0.75f) {
        for (float x = -0.5f; x <= 20.5f; x += 0.75f) {
            Vector p(x, y, 0.0f);
            // The starting value -7 makes it visible in the text when a query leaves the edge
            // unset; the outputs in the segment loop are preset for the same reason.
            int edge = -7;
            int crossings = m.IsPointInPolygon(p, p + Vector(1.0f, 0.3f, 0.0f), edge);
            Add(out, "%a", m.ComputeHeight(p, 1));
            Add(out, " %a", m.ComputeHeight(p, 0));
            out += " " + std::to_string(m.FindTriangle(p, 1, Vector(1, 1, 0))) + " " +
                   std::to_string(m.GetSurfaceMaterial(p)) + " " + std::to_string(crossings) + "@" +
                   std::to_string(edge) + "\n";
        }
    }
    // The first segment passes from one room into the other, the second runs through the wall at y
    // = 2, the third starts outside the floor, and the fourth goes diagonally over the peak.
    const Vector segments[][2] = {{Vector(2, 3, 0), Vector(18, 7, 0)},
                                  {Vector(3.5f, 0.5f, 0), Vector(3.5f, 6, 0)},
                                  {Vector(-3, 5, 0), Vector(8, 5, 0)},
                                  {Vector(9, 9, 0), Vector(1, 1, 0)}};
    for (const auto& s : segments) {
        Vector from, to;
        float low = -1, high = -1;
        int edge = -7;
        int walk = m.ClippedLineSegmentWalkable(s[0], s[1], from, to, low, high, edge);
        CWalkHitInfo hit;
        int clear = m.NoNonWalkPolys(s[0], s[1], -0.5f, 1.5f, 0.3f, &hit);
        out += std::to_string(walk) + " " + std::to_string(edge) + " " + std::to_string(clear) + " " +
               std::to_string(hit.m_nResult) + " " + std::to_string(hit.m_nContactKind);
        AddVector(out, from);
        AddVector(out, to);
        Add(out, " %a", low);
        Add(out, " %a", high);
        AddVector(out, hit.m_vStopPosition);
        AddVector(out, hit.m_vNormal);
        AddVector(out, hit.m_vContact1);
        AddVector(out, hit.m_vContact2);
        out += "\n";
    }
    return out;
}

std::string RoomText(const std::vector<WalkmeshVertex>& verts, const std::vector<WalkmeshFace>& faces) {
    WalkmeshText text;
    WalkmeshNode node;
    node.header = "aabb test_wok";
    node.verts = verts;
    node.faces = faces;
    // Leaves name faces by their position in this list, so a loader that reorders the faces must
    // renumber the leaves too.
    node.aabb = BuildAabbTree(verts, faces);
    text.nodes = {node};
    return WriteWalkmeshText(text);
}

}  // namespace qeltest
