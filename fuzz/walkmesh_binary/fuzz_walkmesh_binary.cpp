/*
 * Feeds one input to the binary loaders of a room and a door walkmesh, both reading the same
 * resource, and queries whichever mesh loads. The masks are fully set so that surfaces pass the
 * room's checks.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "CQVDoorSurfaceMesh.h"
#include "CQVRoomSurfaceMesh.h"
#include "CResQWM.h"
#include "WalkmeshFuzzQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy, so that the reader sees data at no particular alignment.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CResQWM res;
    res.m_pResource = bytes.empty() ? nullptr : &bytes[0];
    res.m_nSize = static_cast<uint32_t>(bytes.size());
    res.OnResourceServiced();

    CQVRoomSurfaceMesh room;
    room.m_nWalkCheckMask = room.m_nLOSMask = room.m_nWalkableMask = 0xFFFFFFFF;
    if (room.LoadMeshBinary(&res)) {
        ExerciseRoom(room);
    }
    CQVDoorSurfaceMesh door;
    if (door.LoadMeshBinary(&res)) {
        CWalkHitInfo hit;
        door.NoNonWalkPolys(Vector(-5, -5, 0), Vector(5, 5, 0), -10, 10, 0.5f, &hit);
    }
    // The buffer belongs to bytes, so res lets go of it before both are destroyed.
    res.m_pResource = nullptr;
    return 0;
}
