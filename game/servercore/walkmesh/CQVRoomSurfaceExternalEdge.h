#pragma once
#include <cstdint>

// A walkable-triangle edge on a room's border: its edge code (3 x triangle +
// edge) and the index of the room reached across it, -1 for none.
struct CQVRoomSurfaceExternalEdge {
    int32_t m_nEdge = -1;
    int32_t m_nTransition = -1;
};
