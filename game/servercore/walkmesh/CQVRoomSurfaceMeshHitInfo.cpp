/*
 * Resets a query record, either whole or just its hit result, keeping mask, direction flags and
 * triangle.
 */
#include "CQVRoomSurfaceMeshHitInfo.h"

void CQVRoomSurfaceMeshHitInfo::ClearAll(uint32_t mask) {
    m_nMaterialMask = mask;
    m_nDirectionFlags = 0;
    m_bHit = 0;
    m_nTriangle = -1;
    m_vHitPoint = Vector();
    m_nMaterialBit = 0;
}

void CQVRoomSurfaceMeshHitInfo::ClearOutput() {
    m_bHit = 0;
    m_vHitPoint = Vector();
    m_nMaterialBit = 0;
}
