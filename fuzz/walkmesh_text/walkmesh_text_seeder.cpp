// Writes a small seed corpus of text walkmeshes (room, door, placeable) into
// the folder given as the only argument.
#include <string>

#include "SeedCorpus.h"
#include "WalkmeshWriter.h"

namespace {

// Builds a node with position, orientation, faces and tree, so one header string is what sets the
// seeds' meshes apart.
qeltest::WalkmeshNode Mesh(const std::string& header) {
    qeltest::WalkmeshNode node;
    node.header = header;
    node.hasPosition = true;
    node.position = {0.5f, 0, 0};
    node.hasOrientation = true;
    node.orientation = {0, 0, 1, 0.25f};
    node.verts = {{0, 0, 0}, {2.0009f, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 1}, {3, 0, 0}, {3, 2, 0}};
    node.faces = {{0, 1, 4, 1}, {5, 6, 2, 2}, {1, 2, 4, 1}, {2, 3, 4, 1}, {3, 0, 4, 1}, {1, 5, 2, 3}};
    // Built last, because the tree is computed from the finished verts and faces.
    node.aabb = qeltest::BuildAabbTree(node.verts, node.faces);
    return node;
}

// A node with a name and a position but no geometry, used for the points that go with a door or
// placeable.
qeltest::WalkmeshNode Dummy(const std::string& name, const qeltest::WalkmeshVertex& at) {
    qeltest::WalkmeshNode node;
    node.header = "dummy " + name;
    node.hasPosition = true;
    node.position = at;
    return node;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::WalkmeshText room;
    room.nodes = {Mesh("aabb room_wok")};
    qeltest::WalkmeshText door;
    // The door text is indented with tabs and the placeable text below ends its lines in CR LF, so
    // the seeds differ in layout too.
    door.indent = "\t";
    door.nodes = {Mesh("trimesh dr_DWK_wg_closed"), Mesh("trimesh dr_DWK_WG_open1"),
                  Dummy("dr_DWK_dp_closed_01", {1, 2, 0}), Dummy("dr_DWK_dp_open1_02", {1, -2, 0})};
    qeltest::WalkmeshText placeable;
    placeable.lineEnd = "\r\n";
    placeable.nodes = {Mesh("trimesh plc_pwk"), Dummy("plc_pwk_use01", {1, 2, 3}),
                       Dummy("plc_pwk_dp_use_02", {3, 2, 1})};
    return qeltest::WriteSeedCorpus(
        argc, argv,
        qeltest::NumberedSeeds({qeltest::WriteWalkmeshText(room), qeltest::WriteWalkmeshText(door),
                                qeltest::WriteWalkmeshText(placeable)}));
}
