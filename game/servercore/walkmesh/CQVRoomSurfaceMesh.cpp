/*
 * Extends the collision mesh with what a room needs: material masks, edge adjacency, border edges
 * grouped into perimeters, and a tree of bounding boxes. The binary loader lets the base class
 * read and check the triangles first, because the sizes and ranges of the room blocks depend on
 * the walkable count. Saving works in the same order: the base class writes the file, then the
 * room blocks are appended and the header is updated. MeshDataValid guards the links that later
 * walks follow without checking.
 */
#include "CQVRoomSurfaceMesh.h"

#include <cstdio>
#include <cstdlib>

#include "C2DA.h"
#include "CQVRules.h"
#include "CResQWM.h"
#include "CTwoDimArrays.h"
#include "PVXFiles.h"
#include "QWMFormat.h"

using namespace QWMFormat;

float checkaabbtime = 0.0f;

namespace {

// Null as long as the rules or their arrays do not exist; callers must allow for that.
C2DA* SurfaceMaterialTable() {
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr) {
        return nullptr;
    }
    return g_pRules->m_p2DArrays->m_pSurfaceMaterialTable;
}

// Only a stored 1 counts; a missing entry or another number gives 0. The table must not be null.
int EntryIsOne(const C2DA* table, int row, const char* column) {
    int value = 0;
    table->GetINTEntry(row, CQelString(column), &value);
    return value == 1 ? 1 : 0;
}

}  // namespace

CQVRoomSurfaceMesh::CQVRoomSurfaceMesh()
    : CQVCollisionMesh(RESTYPE_MDL, RESTYPE_WOK),
      m_bBorderEdgesFromResource(0),
      m_bPerimetersFromResource(0),
      m_bAABBTreeFromResource(0),
      m_nRootNode(-1),
      m_nLOSMask(0),
      m_nWalkableMask(0),
      m_nWalkCheckMask(0),
      m_nAllMask(0) {
    // The masks are filled once, here. A mesh constructed while there is no table keeps zero
    // masks, except for m_nAllMask, which gets all 32 bits.
    const C2DA* table = SurfaceMaterialTable();
    for (int i = 0; i < 32; ++i) {
        // Row i of the table owns bit i, so material 3 is represented by the value 8.
        uint32_t bit = 1u << i;
        if (table != nullptr) {
            m_nLOSMask |= EntryIsOne(table, i, "LineOfSight") ? bit : 0;
            m_nWalkableMask |= EntryIsOne(table, i, "Walk") ? bit : 0;
            m_nWalkCheckMask |= EntryIsOne(table, i, "WalkCheck") ? bit : 0;
        }
        m_nAllMask |= bit;
    }
}

// Reads the table on each call instead of using the mask, and accepts any nonzero entry where the
// mask wants exactly 1. Without a table nothing is walkable.
int CQVRoomSurfaceMesh::MaterialWalkable(int32_t material) {
    const C2DA* table = SurfaceMaterialTable();
    int value = 0;
    if (table != nullptr) {
        table->GetINTEntry(material, CQelString("Walk"), &value);
    }
    return value != 0 ? 1 : 0;
}

// The flags and the root index are reset along with the arrays, since they describe contents that
// are gone.
void CQVRoomSurfaceMesh::ClearMesh() {
    CQVCollisionMesh::ClearMesh();
    m_lAdjacency.clear();
    m_lBorderEdges.clear();
    m_lPerimeters.clear();
    m_lAABBTree.clear();
    m_bBorderEdgesFromResource = 0;
    m_bPerimetersFromResource = 0;
    m_bAABBTreeFromResource = 0;
    m_nRootNode = -1;
}

int CQVRoomSurfaceMesh::MeshDataValid() const {
    if (!CQVCollisionMesh::MeshDataValid()) {
        return 0;
    }
    // Each walkable triangle has three edge codes, so two triangles allow 0 to 5. The 64-bit
    // product cannot overflow.
    int64_t codes = 3 * static_cast<int64_t>(m_nWalkableTriangleCount);
    // An empty adjacency is accepted as not computed; otherwise it needs one entry per edge code,
    // with -1 for no neighbour.
    if (!m_lAdjacency.empty()) {
        if (static_cast<int64_t>(m_lAdjacency.size()) != codes) {
            return 0;
        }
        for (int32_t code : m_lAdjacency) {
            if (code < -1 || code >= codes) {
                return 0;
            }
        }
    }
    for (const CQVRoomSurfaceExternalEdge& edge : m_lBorderEdges) {
        if (edge.m_nEdge < 0 || edge.m_nEdge >= codes || edge.m_nTransition < -1) {
            return 0;
        }
    }
    // Each entry is the index just past the last border edge of a perimeter, so the values must
    // rise strictly. With 10 border edges, 4 and 10 pass, while 4 and 4 or 4 and 11 are refused.
    int32_t previous = 0;
    for (int32_t end : m_lPerimeters) {
        if (end <= previous || end > GetBorderEdgeCount()) {
            return 0;
        }
        previous = end;
    }
    return TreeValid();
}

// An empty tree is valid whatever the root index says. The walk keeps its own stack, so a damaged,
// very deep tree cannot exhaust the call stack during the check.
int CQVRoomSurfaceMesh::TreeValid() const {
    int nodes = static_cast<int>(m_lAABBTree.size());
    if (nodes == 0) {
        return 1;
    }
    if (m_nRootNode < 0 || m_nRootNode >= nodes) {
        return 0;
    }
    // Every node is reached at most once (no cycle, no shared subtree) and
    // no deeper than the queries may recurse.
    std::vector<char> seen(nodes, 0);
    std::vector<std::pair<int, int>> pending{{m_nRootNode, 1}};
    while (!pending.empty()) {
        auto [index, depth] = pending.back();
        pending.pop_back();
        if (seen[index] || depth > kMaxTreeDepth) {
            return 0;
        }
        seen[index] = 1;
        const CQVRoomSurfaceMeshAABBNode& node = m_lAABBTree[index];
        // A triangle index of -1 marks an inner node, which needs two children in range. Other
        // nodes are leaves and must name an existing triangle; their child fields are not looked
        // at.
        if (node.m_nTriangle == -1) {
            if (node.m_nLeft < 0 || node.m_nLeft >= nodes || node.m_nRight < 0 || node.m_nRight >= nodes) {
                return 0;
            }
            pending.push_back({node.m_nLeft, depth + 1});
            pending.push_back({node.m_nRight, depth + 1});
        } else if (node.m_nTriangle < 0 || node.m_nTriangle >= GetTriangleCount()) {
            return 0;
        }
    }
    return 1;
}

// Must follow the base read, which has made sure of a full header and set the walkable count that
// sizes the adjacency block. The four blocks are checked before any array is resized, so their
// counts are bounded by the data.
int CQVRoomSurfaceMesh::ReadBinaryRoom(const uint8_t* data, uint32_t size) {
    uint32_t nodes = GetU32(data + kNodeCount);
    uint32_t nodeOffset = GetU32(data + kNodeOffset);
    uint32_t walkable = static_cast<uint32_t>(m_nWalkableTriangleCount);
    uint32_t adjacencyOffset = GetU32(data + kAdjacencyOffset);
    uint32_t edges = GetU32(data + kEdgeCount);
    uint32_t edgeOffset = GetU32(data + kEdgeOffset);
    uint32_t perimeters = GetU32(data + kPerimeterCount);
    uint32_t perimeterOffset = GetU32(data + kPerimeterOffset);
    if (!BlockInside(size, nodeOffset, nodes, kNodeSize) ||
        !BlockInside(size, adjacencyOffset, walkable, 12) || !BlockInside(size, edgeOffset, edges, 8) ||
        !BlockInside(size, perimeterOffset, perimeters, 4)) {
        return 0;
    }
    m_lAdjacency.resize(3 * static_cast<size_t>(walkable));
    for (size_t i = 0; i < m_lAdjacency.size(); ++i) {
        m_lAdjacency[i] = GetI32(data + adjacencyOffset + 4 * i);
    }
    m_nRootNode = GetI32(data + kRootIndex);
    m_lBorderEdges.resize(edges);
    for (uint32_t i = 0; i < edges; ++i) {
        m_lBorderEdges[i].m_nEdge = GetI32(data + edgeOffset + 8 * i);
        m_lBorderEdges[i].m_nTransition = GetI32(data + edgeOffset + 8 * i + 4);
    }
    m_bBorderEdgesFromResource = 1;
    m_lAABBTree.resize(nodes);
    for (uint32_t i = 0; i < nodes; ++i) {
        // The two box corners fill the first 24 bytes and five 4-byte integers follow.
        // SaveBinaryMesh writes the same layout, so the two must change together.
        const uint8_t* p = data + nodeOffset + kNodeSize * i;
        CQVRoomSurfaceMeshAABBNode& node = m_lAABBTree[i];
        node.m_vMin = GetVector(p);
        node.m_vMax = GetVector(p + 12);
        node.m_nTriangle = GetI32(p + 24);
        node.m_nCarried = GetI32(p + 28);
        node.m_nSplitPlane = GetI32(p + 32);
        node.m_nLeft = GetI32(p + 36);
        node.m_nRight = GetI32(p + 40);
    }
    m_bAABBTreeFromResource = 1;
    m_lPerimeters.resize(perimeters);
    for (uint32_t i = 0; i < perimeters; ++i) {
        m_lPerimeters[i] = GetI32(data + perimeterOffset + 4 * i);
    }
    m_bPerimetersFromResource = 1;
    return 1;
}

int CQVRoomSurfaceMesh::LoadMeshBinary(CResQWM* res) {
    if (!CQVCollisionMesh::LoadMeshBinary(res)) {
        return 0;
    }
    // The second check covers the adjacency, border edges, perimeters and tree just read. If it
    // fails, the triangles that the base class accepted are dropped too.
    if (!ReadBinaryRoom(res->GetQWMDataPtr(), res->GetQWMSize()) || !MeshDataValid()) {
        ClearMesh();
        return 0;
    }
    return 1;
}

int CQVRoomSurfaceMesh::SaveBinaryMesh(const char* path) {
    int result = CQVCollisionMesh::SaveBinaryMesh(path);
    if (result != 1) {
        return result;
    }
    FILE* file = PVX_fopen(path, "rb+");
    if (file == nullptr) {
        return 0;
    }
    uint8_t header[kHeaderSize];
    // Stays negative if the header cannot be read or the file end cannot be found, so a single
    // test covers these failures.
    long end = -1;
    if (std::fread(header, 1, kHeaderSize, file) == kHeaderSize && std::fseek(file, 0, SEEK_END) == 0) {
        end = std::ftell(file);
    }
    if (end < 0) {
        std::fclose(file);
        return 0;
    }
    size_t walkableCodes = 3 * static_cast<size_t>(m_nWalkableTriangleCount);
    // The blocks are laid out as nodes, adjacency, border edges, perimeters. With 2 walkable
    // triangles and 4 border edges, the adjacency takes 24 bytes and the edges 32, so the
    // perimeters start 56 bytes after the nodes.
    size_t nodeBytes = kNodeSize * m_lAABBTree.size();
    size_t adjacencyBytes = 4 * walkableCodes;
    size_t edgeBytes = 8 * m_lBorderEdges.size();
    std::vector<uint8_t> blocks(nodeBytes + adjacencyBytes + edgeBytes + 4 * m_lPerimeters.size());
    uint8_t* out = blocks.data();
    for (const CQVRoomSurfaceMeshAABBNode& node : m_lAABBTree) {
        PutVector(out, node.m_vMin);
        PutVector(out + 12, node.m_vMax);
        PutI32(out + 24, node.m_nTriangle);
        PutI32(out + 28, node.m_nCarried);
        PutI32(out + 32, node.m_nSplitPlane);
        PutI32(out + 36, node.m_nLeft);
        PutI32(out + 40, node.m_nRight);
        out += kNodeSize;
    }
    // A mesh whose adjacency was never computed is written without neighbours.
    for (size_t i = 0; i < walkableCodes; ++i, out += 4) {
        PutI32(out, i < m_lAdjacency.size() ? m_lAdjacency[i] : -1);
    }
    for (const CQVRoomSurfaceExternalEdge& edge : m_lBorderEdges) {
        PutI32(out, edge.m_nEdge);
        PutI32(out + 4, edge.m_nTransition);
        out += 8;
    }
    for (int32_t perimeter : m_lPerimeters) {
        PutI32(out, perimeter);
        out += 4;
    }
    // The file length left by the base class is where the first room block begins; the other
    // offsets are added up from it.
    uint32_t nodeOffset = static_cast<uint32_t>(end);
    PutU32(header + kNodeCount, static_cast<uint32_t>(m_lAABBTree.size()));
    PutU32(header + kNodeOffset, nodeOffset);
    PutI32(header + kRootIndex, m_nRootNode);
    PutU32(header + kAdjacencyOffset, static_cast<uint32_t>(nodeOffset + nodeBytes));
    PutU32(header + kEdgeCount, static_cast<uint32_t>(m_lBorderEdges.size()));
    PutU32(header + kEdgeOffset, static_cast<uint32_t>(nodeOffset + nodeBytes + adjacencyBytes));
    PutU32(header + kPerimeterCount, static_cast<uint32_t>(m_lPerimeters.size()));
    PutU32(header + kPerimeterOffset,
           static_cast<uint32_t>(nodeOffset + nodeBytes + adjacencyBytes + edgeBytes));
    // The stream still stands at the file end, so the blocks are appended. The header goes last:
    // if appending fails, it is left as the base class wrote it and does not point to incomplete
    // blocks.
    bool written = std::fwrite(blocks.data(), 1, blocks.size(), file) == blocks.size() &&
                   std::fseek(file, 0, SEEK_SET) == 0 &&
                   std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize;
    written = std::fclose(file) == 0 && written;
    return written ? 1 : 0;
}

void CQVRoomSurfaceMesh::TransformToWorld(const Vector& position) {
    if (m_bResourceBacked) {
        return;
    }
    // Computed before the base call, so the tree is shifted by the offset as it was on entry,
    // whatever that call does to it.
    Vector shift = position + m_vMeshOffset;
    CQVCollisionMesh::TransformToWorld(position);
    if (m_lAABBTree.empty()) {
        return;
    }
    // Visits the nodes from the root with an explicit stack. Each box must be shifted exactly
    // once, which depends on no subtree being shared, as TreeValid demands.
    std::vector<int> pending{m_nRootNode};
    while (!pending.empty()) {
        CQVRoomSurfaceMeshAABBNode& node = m_lAABBTree[pending.back()];
        pending.pop_back();
        node.m_vMin += shift;
        node.m_vMax += shift;
        if (node.m_nTriangle == -1) {
            pending.push_back(node.m_nLeft);
            pending.push_back(node.m_nRight);
        }
    }
}

void CQVRoomSurfaceMesh::SetSplitPlane(CQVRoomSurfaceMeshAABBNode& node,
                                       const CQVRoomSurfaceMeshAABBNode& left,
                                       const CQVRoomSurfaceMeshAABBNode& right) {
    // Twice the distance between the box centres; the factor does not affect the comparison or the
    // sign. A left box from 0 to 2 and a right one from 4 to 6 in x give 8, hence SPLIT_POS_X.
    Vector d = (right.m_vMin + right.m_vMax) - (left.m_vMin + left.m_vMax);
    float ax = std::abs(d.x), ay = std::abs(d.y), az = std::abs(d.z);
    // Ties go to the later axis: differences of (3, 3, 1) choose y, and equal y and z choose z.
    // Boxes with the same centre end up as SPLIT_NEG_Z.
    if (ax > ay && ax > az) {
        node.m_nSplitPlane =
            d.x > 0 ? CQVRoomSurfaceMeshAABBNode::SPLIT_POS_X : CQVRoomSurfaceMeshAABBNode::SPLIT_NEG_X;
    } else if (ay > az) {
        node.m_nSplitPlane =
            d.y > 0 ? CQVRoomSurfaceMeshAABBNode::SPLIT_POS_Y : CQVRoomSurfaceMeshAABBNode::SPLIT_NEG_Y;
    } else {
        node.m_nSplitPlane =
            d.z > 0 ? CQVRoomSurfaceMeshAABBNode::SPLIT_POS_Z : CQVRoomSurfaceMeshAABBNode::SPLIT_NEG_Z;
    }
}
