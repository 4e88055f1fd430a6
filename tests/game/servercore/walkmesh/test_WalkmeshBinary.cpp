/*
 * Checks that a damaged binary walkmesh is refused as a whole instead of being loaded in part.
 * SavedRoom writes one good room to disk and returns its bytes as a string. The first test edits
 * one copy per case through Get, Set and NodeField, and the second cuts the string short at each
 * length. Each damaged copy goes to LoadMeshBinary on a fresh mesh, which has to return 0, and
 * ExpectEmpty then confirms that no geometry remains and that queries still give their answers for
 * an empty mesh.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CQVRoomSurfaceMesh.h"
#include "CWalkHitInfo.h"
#include "QWMFormat.h"
#include "RoomFixtures.h"
#include "WalkmeshWorld.h"

namespace {

using namespace qeltest;
using namespace QWMFormat;

// The offset counts bytes from the start of the file and is not checked against its length, so
// callers pass header fields or positions derived from them.
uint32_t Get(const std::string& b, uint32_t at) {
    return GetU32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

void Set(std::string& b, uint32_t at, uint32_t v) {
    PutU32(reinterpret_cast<uint8_t*>(&b[0]) + at, v);
}

// The saved binary of room "rooma" (world coordinates, one border loop).
std::string SavedRoom(WalkmeshWorld& world) {
    AddTwoRoomModels(world);
    TwoRooms area;
    BuildTwoRooms(area);
    std::string path = world.DataPath("saved.wok");
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string.
    EXPECT_EQ(area.rooms[0].m_pWalkMesh->SaveBinaryMesh(path.c_str()), 1);
    return world.ReadData("saved.wok");
}

// Field offset within node i of the tree.
uint32_t NodeField(const std::string& b, uint32_t node, uint32_t field) {
    // The start of the node block is read from the header on each call, so the result stays right
    // after ChainTree has moved the tree.
    return Get(b, kNodeOffset) + kNodeSize * node + field;
}

int FirstLeaf(const std::string& b) {
    for (uint32_t i = 0; i < Get(b, kNodeCount); ++i) {
        // Byte 24 of a node holds its triangle index, and -1 there marks an inner node. The value
        // is stored unsigned, hence the cast before the comparison.
        if (static_cast<int32_t>(Get(b, NodeField(b, i, 24))) != -1) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Replaces the tree with a chain: each inner node has a leaf on the left and
// the next inner node on the right, depth inner nodes deep.
void ChainTree(std::string& b, uint32_t depth) {
    // Taken before anything is appended: the old end of the file is where the new nodes will
    // start.
    uint32_t offset = static_cast<uint32_t>(b.size());
    // There are depth inner nodes, one leaf for each and a closing leaf, so a depth of 3 gives 7
    // nodes. Bytes that the lambda does not write stay zero.
    std::string nodes(kNodeSize * (2 * depth + 1), '\0');
    auto node = [&](uint32_t i, int32_t triangle, int32_t left, int32_t right) {
        uint8_t* p = reinterpret_cast<uint8_t*>(&nodes[kNodeSize * i]);
        PutVector(p, Vector(-100, -100, -100));
        PutVector(p + 12, Vector(100, 100, 100));
        PutI32(p + 24, triangle);
        PutI32(p + 36, left);
        PutI32(p + 40, right);
    };
    for (uint32_t i = 0; i < depth; ++i) {
        // Inner nodes take the even slots and their leaves the odd ones. For a depth of 2, node 0
        // links to 1 and 2, node 2 links to 3 and 4, and node 4 is the closing leaf.
        node(2 * i, -1, 2 * i + 1, 2 * i + 2);
        node(2 * i + 1, 0, -1, -1);
    }
    // Without this last leaf the right link of the deepest inner node would point past the block.
    node(2 * depth, 0, -1, -1);
    b += nodes;
    // The header is switched to the new block. The old nodes stay in the file, but nothing refers
    // to them any more.
    Set(b, kNodeCount, 2 * depth + 1);
    Set(b, kNodeOffset, offset);
    Set(b, kRootIndex, 0);
}

void ExpectEmpty(CQVRoomSurfaceMesh& mesh, const char* what) {
    EXPECT_EQ(mesh.GetVertexCount(), 0) << what;
    EXPECT_EQ(mesh.GetTriangleCount(), 0) << what;
    EXPECT_EQ(mesh.GetWalkableTriangleCount(), 0) << what;
    EXPECT_TRUE(mesh.m_lAABBTree.empty()) << what;
    EXPECT_TRUE(mesh.m_lAdjacency.empty()) << what;
    EXPECT_EQ(mesh.GetBorderEdgeCount(), 0) << what;
    EXPECT_TRUE(mesh.m_lPerimeters.empty()) << what;
    // -9 is the height reported where there is no floor. An intact room gives 1 at this same
    // point, so leftover triangles would show here.
    EXPECT_EQ(mesh.ComputeHeight(Vector(5, 5, 0), 1), -9.0f) << what;
    int edge = -1;
    EXPECT_EQ(mesh.IsPointInPolygon(Vector(5, 5, 0), Vector(6, 5, 0), edge), 0) << what;
    CWalkHitInfo hit;
    // A mesh without polygons has nothing to block the move, so the answer is 1, the same as for a
    // clear path.
    EXPECT_EQ(mesh.NoNonWalkPolys(Vector(3.5f, 0, 0), Vector(3.5f, 5, 0), -1, 3, 0.3f, &hit), 1) << what;
}

TEST(WalkmeshBinary, HostileFilesLeaveTheMeshEmpty) {
    WalkmeshWorld world;
    const std::string saved = SavedRoom(world);
    // The tree cases overwrite child links of the root and the border cases overwrite the first
    // edge, so the saved room must have both or those edits would hit unrelated bytes.
    ASSERT_GT(Get(saved, kNodeCount), 2u);
    ASSERT_GT(Get(saved, kEdgeCount), 0u);
    uint32_t size = static_cast<uint32_t>(saved.size());
    using Mutate = std::function<void(std::string&)>;
    // The wrapping counts are chosen so that a size computed in 32 bits looks harmless: 0x15555556
    // vertices of 12 bytes make 2^32 + 8, which wraps to 8, and 0x20000000 edges of 8 bytes wrap
    // to 0. Values such as 0xFFFFFFFE are negative numbers in stored form, here -2.
    struct Case {
        const char* what;
        Mutate mutate;
    } cases[] = {
        {"other version in the tag", [](std::string& b) { b[7] = '1'; }},
        {"vertex block past the end", [&](std::string& b) { Set(b, kVertexOffset, size - 4); }},
        {"vertex count wrapping 32 bits", [](std::string& b) { Set(b, kVertexCount, 0x15555556); }},
        {"triangle count at the maximum", [](std::string& b) { Set(b, kTriangleCount, 0xFFFFFFFF); }},
        {"index offset near 4 GiB", [](std::string& b) { Set(b, kIndexOffset, 0xFFFFFFF8); }},
        {"normal block past the end", [&](std::string& b) { Set(b, kNormalOffset, size - 8); }},
        {"walkable above triangles",
         [](std::string& b) { Set(b, kWalkableCount, Get(b, kTriangleCount) + 1); }},
        {"vertex index out of range",
         [](std::string& b) { Set(b, Get(b, kIndexOffset), Get(b, kVertexCount)); }},
        {"negative vertex index", [](std::string& b) { Set(b, Get(b, kIndexOffset) + 4, 0xFFFFFFFF); }},
        {"root out of range", [](std::string& b) { Set(b, kRootIndex, Get(b, kNodeCount)); }},
        {"negative root", [](std::string& b) { Set(b, kRootIndex, 0xFFFFFFFF); }},
        {"child out of range",
         [](std::string& b) { Set(b, NodeField(b, Get(b, kRootIndex), 36), Get(b, kNodeCount)); }},
        {"cyclic tree",
         [](std::string& b) { Set(b, NodeField(b, Get(b, kRootIndex), 36), Get(b, kRootIndex)); }},
        {"shared subtree",
         [](std::string& b) {
             uint32_t root = Get(b, kRootIndex);
             // The right link (byte 40) takes the target of the left link (byte 36), so one node
             // has two parents. All indices stay in range and no cycle arises, so neither of those
             // checks would notice it.
             Set(b, NodeField(b, root, 40), Get(b, NodeField(b, root, 36)));
         }},
        {"leaf triangle out of range",
         [](std::string& b) { Set(b, NodeField(b, FirstLeaf(b), 24), Get(b, kTriangleCount)); }},
        {"leaf triangle below -1",
         [](std::string& b) { Set(b, NodeField(b, FirstLeaf(b), 24), 0xFFFFFFFE); }},
        {"tree deeper than the limit",
         [](std::string& b) { ChainTree(b, CQVRoomSurfaceMesh::kMaxTreeDepth + 5); }},
        {"node block past the end", [&](std::string& b) { Set(b, kNodeOffset, size - 10); }},
        {"adjacency code past the walkable edges",
         [](std::string& b) { Set(b, Get(b, kAdjacencyOffset), 3 * Get(b, kWalkableCount)); }},
        {"adjacency block past the end", [&](std::string& b) { Set(b, kAdjacencyOffset, size - 12); }},
        {"border edge code past the walkable edges",
         [](std::string& b) { Set(b, Get(b, kEdgeOffset), 3 * Get(b, kWalkableCount)); }},
        {"negative border edge code", [](std::string& b) { Set(b, Get(b, kEdgeOffset), 0xFFFFFFFF); }},
        {"transition below -1", [](std::string& b) { Set(b, Get(b, kEdgeOffset) + 4, 0xFFFFFFFB); }},
        {"edge count wrapping 32 bits", [](std::string& b) { Set(b, kEdgeCount, 0x20000000); }},
        {"perimeter beyond the edges",
         [](std::string& b) { Set(b, Get(b, kPerimeterOffset), Get(b, kEdgeCount) + 1); }},
        {"empty loop", [](std::string& b) { Set(b, Get(b, kPerimeterOffset), 0); }},
        {"perimeter count past the end", [](std::string& b) { Set(b, kPerimeterCount, 1000); }},
    };
    {
        // The control run: if the unedited bytes did not load, the refusals below would prove
        // nothing about the edits.
        BytesRes res(saved);
        CQVRoomSurfaceMesh mesh;
        ASSERT_EQ(mesh.LoadMeshBinary(res.get()), 1) << "the untouched file loads";
        EXPECT_FLOAT_EQ(mesh.ComputeHeight(Vector(5, 5, 0), 1), 1.0f);
    }
    for (const Case& c : cases) {
        // Each case starts from the good bytes again, so edits never add up.
        std::string bytes = saved;
        c.mutate(bytes);
        BytesRes res(bytes);
        CQVRoomSurfaceMesh mesh;
        EXPECT_EQ(mesh.LoadMeshBinary(res.get()), 0) << c.what;
        ExpectEmpty(mesh, c.what);
    }
}

TEST(WalkmeshBinary, TruncationAtEveryLengthLeavesTheMeshEmpty) {
    WalkmeshWorld world;
    const std::string saved = SavedRoom(world);
    // The full length is left out because the complete file loads. Length 0 covers an empty
    // resource.
    for (size_t length = 0; length < saved.size(); ++length) {
        BytesRes res(saved.substr(0, length));
        CQVRoomSurfaceMesh mesh;
        std::string what = "length " + std::to_string(length);
        EXPECT_EQ(mesh.LoadMeshBinary(res.get()), 0) << what;
        ExpectEmpty(mesh, what.c_str());
    }
}

}  // namespace
