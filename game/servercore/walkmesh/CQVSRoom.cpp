/*
 * Answers walkmesh questions about one room by passing them to a surface mesh that is created with
 * the room and deleted with it. The room itself adds the guards, the model name and the position.
 * Loading, moving, welding, linking, normals and line of sight also stop at an empty room, while
 * the remaining queries test only the mesh pointer. Whether TransformToWorld has moved the mesh
 * matters later, because CheckAABBWalkable shifts its hit point only for a mesh still in room
 * coordinates.
 */
#include "CQVSRoom.h"

#include "CWalkHitInfo.h"

CQVSRoom::CQVSRoom() : m_pWalkMesh(new CQVRoomSurfaceMesh()) {}

CQVSRoom::~CQVSRoom() {
    delete m_pWalkMesh;
}

int CQVSRoom::LoadWalkMesh(int textOnly) {
    if (m_bNullRoom || m_pWalkMesh == nullptr) {
        return 0;
    }
    // The mesh gets the room's model name before LoadMesh runs, so it already carries that name
    // while loading.
    m_pWalkMesh->m_cMeshName = m_cModelName;
    return m_pWalkMesh->LoadMesh(textOnly);
}

void CQVSRoom::TransformToWorld() {
    if (!m_bNullRoom && m_pWalkMesh != nullptr) {
        m_pWalkMesh->TransformToWorld(m_vPosition);
    }
}

// Both rooms must be non-empty; otherwise nothing is welded and the result is 0.
int CQVSRoom::WeldRoom(CQVSRoom* other, float tolerance) {
    if (other == nullptr || m_bNullRoom || other->m_bNullRoom || m_pWalkMesh == nullptr) {
        return 0;
    }
    return m_pWalkMesh->WeldEdgeVertices(other->m_pWalkMesh, tolerance);
}

int CQVSRoom::SetRoomAdjacency(CQVSRoom* other, int thisRoomIndex, int otherRoomIndex) {
    if (other == nullptr || m_bNullRoom || other->m_bNullRoom || m_pWalkMesh == nullptr) {
        return 0;
    }
    return m_pWalkMesh->SetRoomAdjacency(other->m_pWalkMesh, thisRoomIndex, otherRoomIndex);
}

void CQVSRoom::ComputeMeshNormals() {
    if (!m_bNullRoom && m_pWalkMesh != nullptr) {
        m_pWalkMesh->ComputeMeshNormals();
    }
}

int CQVSRoom::GetAdjacentRoom(int edge) const {
    return m_pWalkMesh != nullptr ? m_pWalkMesh->GetAdjacentRoom(edge) : -1;
}

// Without a mesh the answer is 0.0, which a caller cannot tell from ground at height zero.
float CQVSRoom::ComputeHeight(const Vector& point, int walkableOnly) {
    return m_pWalkMesh != nullptr ? m_pWalkMesh->ComputeHeight(point, walkableOnly) : 0.0f;
}

float CQVSRoom::ComputeHeight(int triangle, const Vector& point) const {
    return m_pWalkMesh != nullptr ? m_pWalkMesh->ComputeHeight(triangle, point) : 0.0f;
}

Vector CQVSRoom::GetNormalOfPoint(int triangle) const {
    // The pointer is tested before the size is read through it. With 10 normals, triangles 0 to 9
    // are looked up, while -1 and 10 give straight up.
    if (triangle < 0 || m_pWalkMesh == nullptr ||
        triangle >= static_cast<int>(m_pWalkMesh->m_lNormals.size())) {
        return Vector(0.0f, 0.0f, 1.0f);
    }
    return m_pWalkMesh->m_lNormals[triangle];
}

int CQVSRoom::CheckAABBWalkable(const Vector& from, const Vector& to, CQVRoomSurfaceMeshHitInfo& hit) {
    if (m_pWalkMesh == nullptr || !m_pWalkMesh->CheckAABBWalkable(from, to, hit)) {
        return 0;
    }
    // A mesh moved into world coordinates already answers in them; one still
    // in room coordinates is offset by the room's position and its own offset.
    if (!m_pWalkMesh->m_bWorldCoordinates) {
        // For example, a room at (10, 20, 0) with a zero mesh offset turns a hit at (1, 2, 0) into
        // (11, 22, 0). A miss returns earlier, so no offset is added then.
        hit.m_vHitPoint += m_vPosition + m_pWalkMesh->m_vMeshOffset;
    }
    return 1;
}

int CQVSRoom::CheckAABBAll(const Vector& from, const Vector& to, CQVRoomSurfaceMeshHitInfo& hit) {
    return m_pWalkMesh != nullptr ? m_pWalkMesh->CheckAABBAll(from, to, hit) : 0;
}

int CQVSRoom::ClippedLineSegmentWalkable(const Vector& start, const Vector& end, Vector& clippedStart,
                                         Vector& clippedEnd, float& lowestZ, float& highestZ, int& edge) {
    if (m_pWalkMesh == nullptr) {
        return 0;
    }
    return m_pWalkMesh->ClippedLineSegmentWalkable(start, end, clippedStart, clippedEnd, lowestZ, highestZ,
                                                   edge);
}

int CQVSRoom::NoNonWalkPolysOnRoom(const Vector& from, const Vector& to, float lowestZ, float highestZ,
                                   float radius, CWalkHitInfo* hit) {
    if (m_pWalkMesh == nullptr) {
        // No mesh means no blocking polygons, so the answer here is 1, not the 0 other queries
        // give.
        return 1;
    }
    return m_pWalkMesh->NoNonWalkPolys(from, to, lowestZ, highestZ, radius, hit);
}

int CQVSRoom::ClearLineOfSight(const Vector& from, const Vector& to, Vector* hitPoint, uint64_t* /*object*/) {
    if (m_bNullRoom || m_pWalkMesh == nullptr) {
        return 1;
    }
    CQVRoomSurfaceMeshHitInfo hit(0xFFFFFFFF);
    // The sense flips here: a hit in the mesh means the line is blocked, so only a miss returns 1.
    if (!m_pWalkMesh->CheckAABBLineOfSight(from, to, hit)) {
        return 1;
    }
    if (hitPoint != nullptr) {
        *hitPoint = hit.m_vHitPoint;
    }
    return 0;
}
