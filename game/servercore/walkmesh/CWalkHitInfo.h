#pragma once
#include <cstdint>

#include "Vector.h"

// What a walkmesh segment test reports about the obstacle it met.
class CWalkHitInfo {
public:
    enum { RESULT_BLOCKED = 1, RESULT_START_INSIDE = 2 };
    enum { CONTACT_EDGE = 1, CONTACT_VERTEX = 2, CONTACT_START_INSIDE = 3 };

    // 1 blocked with valid contact fields, 2 the start lies inside a blocking triangle.
    int32_t m_nResult = 0;
    // World coordinates: where the mover's centre must stop.
    Vector m_vStopPosition;
    // World direction in which the obstacle pushes back.
    Vector m_vNormal;
    // World: the touched vertex (both) or the two ends of the touched edge.
    Vector m_vContact1;
    Vector m_vContact2;
    // The blocking triangle's stored normal, in mesh directions.
    Vector m_vFaceNormal;
    // Filled in by the area, not by the walkmesh.
    uint64_t m_oidObject = 0;
    int32_t m_nContactKind = 0;
};
