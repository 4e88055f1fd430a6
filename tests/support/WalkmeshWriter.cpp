/*
 * Produces model text with walkmesh geometry. The room, floor and grid writers each fill one node
 * with vertices and faces and pass it to OneWalkmeshModel, which computes the tree, adds a root
 * dummy and calls WriteWalkmeshText. Called directly, WriteWalkmeshText writes the given nodes as
 * they are, without checking tree lines against faces. Faces name vertices, and tree lines name
 * faces, by list position, so reordering either list means rebuilding what points into it.
 */
#include "WalkmeshWriter.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace qeltest {

namespace {

std::string Number(float v) {
    char text[32];
    // Nine significant digits are enough for a float to read back as the same value.
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

std::string Numbers(const float* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += (i ? " " : "") + Number(values[i]);
    }
    return out;
}

std::string AabbLine(const WalkmeshAabbLine& line) {
    return Numbers(line.corner1.data(), 3) + " " + Numbers(line.corner2.data(), 3) + " " +
           std::to_string(line.triangle);
}

// Appends one node to out. An empty list leaves out its keyword line as well, rather than writing
// a count of 0.
void WriteNode(const WalkmeshNode& node, const WalkmeshText& text, std::string& out) {
    const std::string& in = text.indent;
    const std::string& nl = text.lineEnd;
    out += "node " + node.header + nl;
    for (const std::string& line : node.lines) {
        out += in + line + nl;
    }
    if (node.hasPosition) {
        out += in + "position " + Numbers(node.position.data(), 3) + nl;
    }
    if (node.hasOrientation) {
        out += in + "orientation " + Numbers(node.orientation.data(), 4) + nl;
    }
    if (!node.verts.empty()) {
        out += in + node.vertsKeyword + " " + std::to_string(node.verts.size()) + nl;
        for (const WalkmeshVertex& v : node.verts) {
            out += in + in + Numbers(v.data(), 3) + nl;
        }
    }
    if (!node.faces.empty()) {
        out += in + "faces " + std::to_string(node.faces.size()) + nl;
        for (const WalkmeshFace& f : node.faces) {
            out += in + in + std::to_string(f.a) + " " + std::to_string(f.b) + " " + std::to_string(f.c) +
                   " 1 0 0 0 " + std::to_string(f.material) + nl;
        }
    }
    for (size_t i = 0; i < node.aabb.size(); ++i) {
        // The keyword shares a line with the root box; later boxes get a second indent in its
        // place.
        out += in + (i == 0 ? "aabb  " : in) + AabbLine(node.aabb[i]) + nl;
    }
    out += "endnode" + nl;
}

// Starts inside out, so that the first vertex added sets both corners.
struct Box {
    WalkmeshVertex lo{1e30f, 1e30f, 1e30f};
    WalkmeshVertex hi{-1e30f, -1e30f, -1e30f};
    void Add(const WalkmeshVertex& v) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
};

// Appends the subtree for the faces in ids, parent before children; n faces give 2n - 1 lines. ids
// must not be empty, since halving an empty list gives two empty lists and the recursion would not
// end. It is taken by value because the sort below reorders it.
void Build(const std::vector<WalkmeshVertex>& verts, const std::vector<WalkmeshFace>& faces,
           std::vector<int> ids, std::vector<WalkmeshAabbLine>& out) {
    Box box;
    for (int id : ids) {
        for (int v : {faces[id].a, faces[id].b, faces[id].c}) {
            // A face may name a missing vertex on purpose; it adds nothing.
            if (v >= 0 && static_cast<size_t>(v) < verts.size()) {
                box.Add(verts[v]);
            }
        }
    }
    if (ids.size() == 1) {
        out.push_back({box.lo, box.hi, ids[0]});
        return;
    }
    out.push_back({box.lo, box.hi, -1});
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        // Strictly greater, so equal extents keep the earlier axis: a 4 x 4 floor is split along
        // x.
        if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) {
            axis = k;
        }
    }
    // The sum of the three corners is three times the centre, which sorts the same without a
    // division. A missing corner counts as 0.
    auto centre = [&](int id) {
        float sum = 0.0f;
        for (int v : {faces[id].a, faces[id].b, faces[id].c}) {
            sum += v >= 0 && static_cast<size_t>(v) < verts.size() ? verts[v][axis] : 0.0f;
        }
        return sum;
    };
    // The stable sort keeps faces with equal centres in their earlier order, so the same input
    // gives the same tree.
    std::stable_sort(ids.begin(), ids.end(), [&](int x, int y) { return centre(x) < centre(y); });
    size_t half = ids.size() / 2;
    // Five faces split into 2 and 3. With at least two faces here, neither half is empty.
    Build(verts, faces, std::vector<int>(ids.begin(), ids.begin() + half), out);
    Build(verts, faces, std::vector<int>(ids.begin() + half, ids.end()), out);
}

// The model `name`: its root dummy and the walkmesh node with its tree.
std::string OneWalkmeshModel(const std::string& name, WalkmeshNode& node) {
    // The vertices and faces must be complete by now, because the tree is computed from them and
    // stored in the caller's node.
    node.aabb = BuildAabbTree(node.verts, node.faces);
    WalkmeshNode root;
    root.header = "dummy " + name;
    WalkmeshText text;
    text.model = name;
    text.nodes = {root, node};
    return WriteWalkmeshText(text);
}

}  // namespace

std::string WriteWalkmeshText(const WalkmeshText& text) {
    std::string out = "newmodel " + text.model + text.lineEnd;
    out += "beginmodelgeom " + text.model + text.lineEnd;
    for (const WalkmeshNode& node : text.nodes) {
        WriteNode(node, text, out);
    }
    out += "endmodelgeom " + text.model + text.lineEnd;
    out += "donemodel " + text.model + text.lineEnd;
    return out;
}

std::vector<WalkmeshAabbLine> BuildAabbTree(const std::vector<WalkmeshVertex>& verts,
                                            const std::vector<WalkmeshFace>& faces) {
    std::vector<WalkmeshAabbLine> out;
    if (faces.empty()) {
        return out;
    }
    std::vector<int> ids(faces.size());
    std::iota(ids.begin(), ids.end(), 0);
    Build(verts, faces, ids, out);
    return out;
}

std::string WriteRoomWalkmesh(const std::string& name, const std::vector<WalkmeshVertex>& verts,
                              const std::vector<WalkmeshFace>& faces) {
    WalkmeshNode node;
    node.header = "aabb " + name + "_wok";
    node.lines = {"parent " + name};
    node.hasPosition = true;
    node.hasOrientation = true;
    node.verts = verts;
    node.faces = faces;
    return OneWalkmeshModel(name, node);
}

std::string WriteFlatFloorWalkmesh(const std::string& name, float size) {
    WalkmeshNode node;
    node.header = "aabb " + name + "_wok";
    node.hasPosition = true;
    node.verts = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
    // With a positive size the corner sums along x are 2 * size for face 0 and size for face 1, so
    // the tree lists the root, then face 1, then face 0.
    node.faces = {{0, 1, 2, 1}, {0, 2, 3, 1}};
    return OneWalkmeshModel(name, node);
}

std::string WriteGridWalkmesh(const std::string& name, const std::vector<std::string>& rows,
                              int floorMaterial, int wallMaterial) {
    const int height = static_cast<int>(rows.size());
    size_t width = 0;
    for (const std::string& row : rows) {
        width = std::max(width, row.size());
    }
    const int w = static_cast<int>(width);
    WalkmeshNode node;
    node.header = "aabb " + name + "_wok";
    node.hasPosition = true;
    // Neighbouring cells share their corner vertices, so the floor cells form
    // one connected walkable surface.
    for (int y = 0; y <= height; ++y) {
        // Both bounds are inclusive because n cells in a line have n + 1 corners. Corner (x, y)
        // lands at index y * (w + 1) + x, which the faces below rely on.
        for (int x = 0; x <= w; ++x) {
            node.verts.push_back({float(x), float(y), 0.0f});
        }
    }
    for (int y = 0; y < height; ++y) {
        // The text runs from the top down while y grows upward, so y = 0 reads the last row.
        const std::string& row = rows[height - 1 - y];
        for (int x = 0; x < w; ++x) {
            // Cells past the end of a short row become floor.
            const int material = x < int(row.size()) && row[x] == '#' ? wallMaterial : floorMaterial;
            // With w = 3, cell (1, 1) has a = 5, b = 6, c = 10 and d = 9. Both triangles run
            // counter-clockwise seen from above, so they face up.
            const int a = y * (w + 1) + x;
            const int b = a + 1;
            const int c = a + w + 2;
            const int d = a + w + 1;
            node.faces.push_back({a, b, c, material});
            node.faces.push_back({a, c, d, material});
        }
    }
    return OneWalkmeshModel(name, node);
}

}  // namespace qeltest
