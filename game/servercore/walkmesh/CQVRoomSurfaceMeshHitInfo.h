#pragma once
#include <cstdint>

#include "Vector.h"

// Input and result of a segment query against a room walkmesh's tree.
class CQVRoomSurfaceMeshHitInfo {
public:
    explicit CQVRoomSurfaceMeshHitInfo(uint32_t mask = 0xFFFFFFFF) { ClearAll(mask); }

    // Sets the mask, no triangle, everything else 0.
    void ClearAll(uint32_t mask);
    void ClearOutput();

    // Input: only triangles whose material bit is set are tested.
    uint32_t m_nMaterialMask;
    // Input: a node whose split flag is set here visits its left child first.
    uint32_t m_nDirectionFlags;
    int32_t m_bHit;
    int32_t m_nTriangle;
    Vector m_vHitPoint;
    // 1 << material of the triangle hit.
    uint32_t m_nMaterialBit;
};
