#pragma once
#include <cstdint>

#include "Vector.h"

// One node of a room walkmesh's bounding-box tree; 44 bytes in the binary
// file, fields in this order.
struct CQVRoomSurfaceMeshAABBNode {
    enum {
        SPLIT_POS_X = 1,
        SPLIT_POS_Y = 2,
        SPLIT_POS_Z = 4,
        SPLIT_NEG_X = 8,
        SPLIT_NEG_Y = 16,
        SPLIT_NEG_Z = 32
    };

    Vector m_vMin;
    Vector m_vMax;
    // -1 for an inner node, which always has two children.
    int32_t m_nTriangle = -1;
    // 4 in every node built from text; carried through, never read.
    int32_t m_nCarried = 4;
    int32_t m_nSplitPlane = 0;
    int32_t m_nLeft = -1;
    int32_t m_nRight = -1;
};
