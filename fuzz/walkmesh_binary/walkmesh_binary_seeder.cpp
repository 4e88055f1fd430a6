// Writes a small seed corpus of binary walkmeshes (a room, a door) into the
// folder given as the only argument.
#include <filesystem>
#include <string>

#include "CQVDoorSurfaceMesh.h"
#include "CQVRoomSurfaceMesh.h"
#include "WalkmeshWriter.h"

namespace {

qeltest::WalkmeshNode Floor(const std::string& header) {
    qeltest::WalkmeshNode node;
    node.header = header;
    node.verts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                  {5, 5, 1}, {3, 2, 0},  {4, 2, 0},   {3.5f, 2, 2}};
    node.faces = {{0, 1, 4, 1}, {1, 2, 4, 1}, {2, 3, 4, 1}, {3, 0, 4, 1}, {5, 6, 7, 2}};
    node.aabb = qeltest::BuildAabbTree(node.verts, node.faces);
    return node;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    qeltest::WalkmeshText room;
    room.nodes = {Floor("aabb room_wok")};
    std::string text = qeltest::WriteWalkmeshText(room);
    CQVRoomSurfaceMesh mesh;
    mesh.LoadMeshText(text.data(), static_cast<uint32_t>(text.size()));
    // Without the rule tables nothing counts as walkable; take the floor as
    // walkable so that the seed carries links and a border.
    mesh.m_nWalkableTriangleCount = 4;
    mesh.ComputeTriangleAdjacency();
    mesh.ComputeRoomBorder();
    mesh.TransformToWorld(Vector(20, 0, 0));
    mesh.ComputeMeshNormals();
    std::filesystem::remove(folder / "room.wok");
    if (mesh.SaveBinaryMesh((folder / "room.wok").c_str()) != 1) {
        return 1;
    }
    qeltest::WalkmeshText door;
    door.nodes = {Floor("trimesh dr_DWK_wg_closed")};
    text = qeltest::WriteWalkmeshText(door);
    CQVDoorSurfaceMesh doorMesh;
    doorMesh.LoadMeshText(text.data(), static_cast<uint32_t>(text.size()));
    doorMesh.m_vUsePosition1 = Vector(1, 2, 0);
    std::filesystem::remove(folder / "door.dwk");
    return doorMesh.SaveBinaryMesh((folder / "door.dwk").c_str()) == 1 ? 0 : 1;
}
