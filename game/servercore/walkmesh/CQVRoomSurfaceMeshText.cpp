// The text room walkmesh: the " aabb" node of a model's text, then the
// links between walkable triangles and the border loops.
#include <cstdio>
#include <unordered_map>

#include "CQVRoomSurfaceMesh.h"

// Lives for one LoadMeshText call. newIndex is needed because StoreRoomFaces reorders the
// triangles while the tree lines still use the numbering of the text.
struct CQVRoomSurfaceMesh::TextState {
    bool seenAabb = false;
    // Stored place of each triangle, by its place in the text.
    std::vector<int32_t> newIndex;
};

// Returns 1 on every path, so the result does not tell whether a mesh was read. A mesh that
// already has triangles is kept and the text is ignored.
int CQVRoomSurfaceMesh::LoadMeshText(const char* data, uint32_t size) {
    m_bResourceBacked = 0;
    if (!m_lTriangleIndices.empty()) {
        return 1;
    }
    TextState state;
    int finished = ParseRoomText(data, size, state);
    if (!MeshDataValid()) {
        // A face naming a vertex that is not there: nothing of it is usable.
        ClearMesh();
        return 1;
    }
    // Text that ended inside a block keeps what was read but gets no adjacency or border. Complete
    // text without an aabb node gets the default mesh.
    if (finished) {
        if (state.seenAabb) {
            ComputeTriangleAdjacency();
            ComputeRoomBorder();
        } else {
            LoadDefaultMesh();
        }
    }
    return 1;
}

// Returns 1 at the end of the data, 0 when the data ended inside a block.
int CQVRoomSurfaceMesh::ParseRoomText(const char* data, uint32_t size, TextState& state) {
    char line[kLineBufferSize];
    bool inNode = false;
    while (LoadMeshString(data, size, line, sizeof(line))) {
        const char* p = SkipBlanks(line, 0);
        if (!inNode) {
            // Lines outside an aabb node are skipped, so other nodes of the model add nothing.
            if (StartsWith(p, "node") && StartsWith(p + 4, " aabb")) {
                inNode = true;
                state.seenAabb = true;
            }
            continue;
        }
        if (StartsWith(p, "endnode")) {
            inNode = false;
        } else if (StartsWith(p, "position")) {
            // Starts from the present offset, so a component missing from the line keeps its
            // value.
            Vector v = m_vMeshOffset;
            std::sscanf(p + 8, "%f %f %f", &v.x, &v.y, &v.z);
            m_vMeshOffset = v;
        } else if (StartsWith(p, "orientation")) {
            float x = 0, y = 0, z = 0, angle = 0;
            std::sscanf(p + 11, "%f %f %f %f", &x, &y, &z, &angle);
            // A zero axis gives no direction to turn about, so the default quaternion is used.
            m_qOrientation = (x != 0 || y != 0 || z != 0) ? Quaternion(Vector(x, y, z), angle) : Quaternion();
        } else if (StartsWith(p, "verts")) {
            if (!ReadVertexLines(data, size, ReadCount(p + 5), 1)) {
                return 0;
            }
        } else if (StartsWith(p, "faces")) {
            std::vector<FaceLine> faces;
            int complete = ReadFaceLines(data, size, ReadCount(p + 5), faces);
            // Faces read before the data ran out are stored too, which is why LoadMeshText checks
            // the mesh even after an unfinished parse.
            StoreRoomFaces(faces, state);
            if (!complete) {
                return 0;
            }
        } else if (StartsWith(p, "aabb")) {
            // The faces must come before the tree in the text: until they are stored newIndex is
            // empty, and any leaf line is refused.
            if (!ReadTree(p + 4, data, size, state)) {
                return 0;
            }
        }
    }
    return 1;
}

// Stores the walkable faces first, keeping the text order within each group, so that a triangle is
// walkable exactly when its index is below m_nWalkableTriangleCount. Adjacency and border depend
// on this.
void CQVRoomSurfaceMesh::StoreRoomFaces(const std::vector<FaceLine>& faces, TextState& state) {
    std::unordered_map<int32_t, int> walkable;
    std::vector<char> isWalkable(faces.size());
    int walkableCount = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        auto found = walkable.find(faces[i].material);
        if (found == walkable.end()) {
            // The rule table is asked once per material. The answer has to be 0 or 1: it is summed
            // as a count and compared with the pass number, and any other value would drop the
            // face from both passes.
            found = walkable.emplace(faces[i].material, MaterialWalkable(faces[i].material)).first;
        }
        isWalkable[i] = static_cast<char>(found->second);
        walkableCount += found->second;
    }
    std::vector<FaceLine> ordered;
    ordered.reserve(faces.size());
    state.newIndex.assign(faces.size(), 0);
    for (int pass = 1; pass >= 0; --pass) {
        for (size_t i = 0; i < faces.size(); ++i) {
            if (isWalkable[i] == pass) {
                // Four faces, of which the second and fourth are walkable, get the new places 2,
                // 0, 3, 1.
                state.newIndex[i] = static_cast<int32_t>(ordered.size());
                ordered.push_back(faces[i]);
            }
        }
    }
    StoreFaces(ordered);
    m_nWalkableTriangleCount = walkableCount;
}

// The tree lines in pre-order, the first one after "aabb" on the same line.
// Returns 1 when the tree is complete; 0 (dropping what was read) when the
// data ends first or a line is not a tree line.
int CQVRoomSurfaceMesh::ReadTree(const char* firstLine, const char*& cursor, uint32_t& remaining,
                                 const TextState& state) {
    std::vector<CQVRoomSurfaceMeshAABBNode> nodes;
    // Inner nodes still waiting for a child, outermost first; they are the ancestors of the next
    // line's node.
    std::vector<int> open;
    char line[kLineBufferSize];
    const char* text = firstLine;
    for (;;) {
        float c[6];
        int triangle = 0;
        if (std::sscanf(text, "%f %f %f %f %f %f %d", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &triangle) !=
            7) {
            return 0;
        }
        if (triangle != -1) {
            if (triangle < 0 || static_cast<size_t>(triangle) >= state.newIndex.size()) {
                return 0;
            }
            triangle = state.newIndex[triangle];
        }
        CQVRoomSurfaceMeshAABBNode node;
        // The two corners may come in any order. The margin gives flat boxes some thickness: a
        // floor at z 0 spans -0.01 to 0.01.
        node.m_vMin =
            VectorMin(Vector(c[0], c[1], c[2]), Vector(c[3], c[4], c[5])) - Vector(0.01f, 0.01f, 0.01f);
        node.m_vMax =
            VectorMax(Vector(c[0], c[1], c[2]), Vector(c[3], c[4], c[5])) + Vector(0.01f, 0.01f, 0.01f);
        node.m_nTriangle = triangle;
        int done = static_cast<int>(nodes.size());
        nodes.push_back(node);
        if (triangle == -1) {
            // The node's children would lie two levels below the open ones. With 1022 nodes open
            // they land on level 1024, the deepest accepted; with 1023 open the text is refused.
            if (open.size() + 1 >= static_cast<size_t>(kMaxTreeDepth)) {
                return 0;
            }
            open.push_back(done);
        } else {
            // A leaf completes the open node on top; a node given its right
            // child is complete in turn.
            for (;;) {
                // Nothing waits any more, so done is the root, node 0 in pre-order. For an inner
                // line and two leaves, the first leaf becomes the left child, the second the right
                // one, and then node 0 arrives here. A lone leaf is a complete tree as well.
                if (open.empty()) {
                    m_lAABBTree = std::move(nodes);
                    m_nRootNode = done;
                    m_bAABBTreeFromResource = 0;
                    return 1;
                }
                // The reference holds because nodes does not grow inside this loop.
                CQVRoomSurfaceMeshAABBNode& top = nodes[open.back()];
                if (top.m_nLeft == -1) {
                    top.m_nLeft = done;
                    break;
                }
                top.m_nRight = done;
                // Both children are complete by now, so their boxes can be compared.
                SetSplitPlane(top, nodes[top.m_nLeft], nodes[top.m_nRight]);
                done = open.back();
                open.pop_back();
            }
        }
        if (!LoadMeshString(cursor, remaining, line, sizeof(line))) {
            return 0;
        }
        text = line;
    }
}

// Links walkable triangles that share an edge by vertex index; equal positions under different
// indices are not joined. Triangles (0,1,2) and (2,1,3) share edge 1-2, which is code 1 in the
// first and code 3 in the second, so entry 1 becomes 3 and entry 3 becomes 1.
void CQVRoomSurfaceMesh::ComputeTriangleAdjacency() {
    int walkable = m_nWalkableTriangleCount;
    if (walkable <= 0) {
        return;
    }
    m_lAdjacency.assign(3 * static_cast<size_t>(walkable), -1);
    // Edge by its two vertex indices (either direction): the first code met,
    // or -2 once two triangles share it.
    std::unordered_map<uint64_t, int32_t> firstCode;
    firstCode.reserve(3 * static_cast<size_t>(walkable));
    for (int t = 0; t < walkable; ++t) {
        for (int k = 0; k < 3; ++k) {
            uint32_t a = static_cast<uint32_t>(m_lTriangleIndices[3 * t + k]);
            uint32_t b = static_cast<uint32_t>(m_lTriangleIndices[3 * t + (k + 1) % 3]);
            // The smaller index goes in the upper half, so both directions of an edge give one
            // key.
            uint64_t key = a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
            int32_t code = 3 * t + k;
            auto [entry, added] = firstCode.emplace(key, code);
            // A third triangle on an edge finds -2 and stays unlinked there. A triangle that
            // repeats a vertex can meet its own edge again and must not become its own neighbour.
            if (added || entry->second < 0 || entry->second / 3 == t) {
                continue;
            }
            m_lAdjacency[code] = entry->second;
            m_lAdjacency[entry->second] = code;
            entry->second = -2;
        }
    }
}

// Chains the edges without a neighbour into loops by following each edge's end vertex to an unused
// edge that starts there. Needs ComputeTriangleAdjacency to have run first and does nothing when
// its list has the wrong size.
void CQVRoomSurfaceMesh::ComputeRoomBorder() {
    int walkable = m_nWalkableTriangleCount;
    if (walkable <= 0 || m_lAdjacency.size() != 3 * static_cast<size_t>(walkable)) {
        return;
    }
    std::vector<int32_t> collected;
    for (int32_t code = 0; code < 3 * walkable; ++code) {
        if (m_lAdjacency[code] == -1) {
            collected.push_back(code);
        }
    }
    // Code 5 is corner 2 of triangle 1; its end wraps round to corner 0, index entry 3.
    auto endVertex = [this](int32_t code) { return m_lTriangleIndices[3 * (code / 3) + (code % 3 + 1) % 3]; };
    // Collected edges by start vertex, in collection order; each list is
    // consumed from its front as its edges are used.
    std::unordered_map<int32_t, std::vector<int>> byStart;
    for (size_t i = 0; i < collected.size(); ++i) {
        byStart[m_lTriangleIndices[collected[i]]].push_back(static_cast<int>(i));
    }
    std::unordered_map<int32_t, size_t> consumed;
    std::vector<char> used(collected.size(), 0);
    std::vector<int32_t> taken;
    // Every open edge ends up in exactly one loop, and taken lists the loops one after another.
    for (size_t first = 0; first < collected.size(); ++first) {
        if (used[first]) {
            continue;
        }
        used[first] = 1;
        taken.push_back(collected[first]);
        int32_t loopStart = m_lTriangleIndices[collected[first]];
        int32_t at = endVertex(collected[first]);
        while (at != loopStart) {
            std::vector<int>& candidates = byStart[at];
            size_t& next = consumed[at];
            // The first edge of a loop is marked used without moving this counter, so used entries
            // have to be skipped here.
            while (next < candidates.size() && used[candidates[next]]) {
                ++next;
            }
            if (next == candidates.size()) {
                // The border does not close here: end the loop where it stops.
                break;
            }
            int chosen = candidates[next];
            used[chosen] = 1;
            taken.push_back(collected[chosen]);
            at = endVertex(collected[chosen]);
        }
        if (!m_bPerimetersFromResource) {
            // A running total: loops of 4 and 3 edges give 4 and 7.
            m_lPerimeters.push_back(static_cast<int32_t>(taken.size()));
        }
    }
    // Loops and edges have separate flags, so a list that came from the resource is kept while the
    // other is built. A new edge starts with -1, no adjacent room.
    if (!m_bBorderEdgesFromResource) {
        for (int32_t code : taken) {
            m_lBorderEdges.push_back(CQVRoomSurfaceExternalEdge{code, -1});
        }
    }
}
