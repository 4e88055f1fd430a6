#pragma once
#include <array>
#include <string>
#include <vector>

namespace qeltest {

using WalkmeshVertex = std::array<float, 3>;

// One "faces" line: three vertex indices and the surface material (the four
// values between them are written as 1 0 0 0).
struct WalkmeshFace {
    int a, b, c;
    int material;
};

// One tree line: two opposite box corners and a triangle index (-1 for an
// inner node). Lines are written in pre-order.
struct WalkmeshAabbLine {
    WalkmeshVertex corner1;
    WalkmeshVertex corner2;
    int triangle;
};

// One node of model text: "node <header>", the optional keyword blocks in
// the order below, then "endnode". Each field is written only when set.
struct WalkmeshNode {
    std::string header;                // "aabb room01_wok", "trimesh dr_DWK_wg_closed", "dummy ..."
    std::vector<std::string> lines{};  // written first, verbatim (e.g. "parent NULL")
    bool hasPosition = false;
    WalkmeshVertex position{};
    bool hasOrientation = false;
    std::array<float, 4> orientation{};  // axis x, y, z and angle (radians)
    std::string vertsKeyword = "verts";
    std::vector<WalkmeshVertex> verts{};
    std::vector<WalkmeshFace> faces{};
    std::vector<WalkmeshAabbLine> aabb{};
};

// Model text holding walkmesh nodes. Lines below a node are indented with
// indent (the room reader skips blanks only, the door and placeable readers
// tabs too) and end with lineEnd.
struct WalkmeshText {
    std::string model = "model";
    std::vector<WalkmeshNode> nodes{};
    std::string indent = "  ";
    std::string lineEnd = "\n";
};

std::string WriteWalkmeshText(const WalkmeshText& text);

// A bounding-box tree over the faces: each inner node splits its faces at
// the median of their centres along the box's longest axis. Triangle
// indices are the faces' places in the list; faces naming missing vertices
// are allowed (their missing corners are passed over).
std::vector<WalkmeshAabbLine> BuildAabbTree(const std::vector<WalkmeshVertex>& verts,
                                            const std::vector<WalkmeshFace>& faces);

// A room's model text: a model named `name` whose one walkmesh node, parented
// to the model's root dummy at the origin with no turn, holds the faces over
// verts and their bounding-box tree.
std::string WriteRoomWalkmesh(const std::string& name, const std::vector<WalkmeshVertex>& verts,
                              const std::vector<WalkmeshFace>& faces);

// A model named `name` whose one walkmesh is a flat, walkable square floor
// from (0, 0) to (size, size) at height 0.
std::string WriteFlatFloorWalkmesh(const std::string& name, float size);

// A model named `name` whose one walkmesh is a flat floor of 1 x 1 cells at
// height 0, drawn by rows: rows[0] is the northern row (the highest y), a
// '#' is a cell of wallMaterial and any other character one of
// floorMaterial. Cell (x, y) spans x .. x + 1, y .. y + 1.
std::string WriteGridWalkmesh(const std::string& name, const std::vector<std::string>& rows,
                              int floorMaterial, int wallMaterial);

}  // namespace qeltest
