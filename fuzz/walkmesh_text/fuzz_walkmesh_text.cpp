/*
 * Parses one input as a text walkmesh in turn as a room, a door of three types and a placeable,
 * then runs the steps and queries that follow a load. The room is finished before a second copy of
 * it is welded and linked to it.
 */
#include <cstddef>
#include <cstdint>

#include "CQVDoorSurfaceMesh.h"
#include "CQVPlaceableSurfaceMesh.h"
#include "CQVRoomSurfaceMesh.h"
#include "WalkmeshFuzzQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    uint32_t length = static_cast<uint32_t>(size);

    CQVRoomSurfaceMesh room;
    room.LoadMeshText(text, length);
    // Without the rule tables nothing is walkable; take the first half of the
    // triangles as walkable to reach the links, the border and the walk.
    if (room.m_lAdjacency.empty()) {
        // Integer division: 5 triangles give 2 walkable ones, and a single triangle gives none.
        room.m_nWalkableTriangleCount = room.GetTriangleCount() / 2;
        room.ComputeTriangleAdjacency();
        room.ComputeRoomBorder();
    }
    room.m_nWalkCheckMask = room.m_nLOSMask = room.m_nWalkableMask = 0xFFFFFFFF;
    room.TransformToWorld(Vector(1, 2, 3));
    room.ComputeMeshNormals();
    ExerciseRoom(room);
    CQVRoomSurfaceMesh other;
    other.LoadMeshText(text, length);
    room.WeldEdgeVertices(&other, 0.5f);
    room.SetRoomAdjacency(&other, 0, 1);

    for (int state = 0; state < 3; ++state) {
        CQVDoorSurfaceMesh door;
        // The type is set before the load, so the same text is parsed under another door type in
        // each pass.
        door.SetDoorType(state);
        door.LoadMeshText(text, length);
        door.ComputeMeshNormals();
        CWalkHitInfo hit;
        door.NoNonWalkPolys(Vector(-5, -5, 0), Vector(5, 5, 0), -10, 10, 0.5f, &hit);
    }
    CQVPlaceableSurfaceMesh placeable;
    if (placeable.LoadMeshText(text, length)) {
        placeable.ComputeMeshNormals();
        Vector c[4];
        placeable.GetMeshOutline(c[0], c[1], c[2], c[3]);
        CWalkHitInfo hit;
        placeable.NoNonWalkPolys(c[0], c[2], -10, 10, 0.5f, &hit);
    }
    return 0;
}
