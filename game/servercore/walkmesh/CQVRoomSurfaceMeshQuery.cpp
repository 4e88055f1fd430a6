// Segment and point queries of a room walkmesh through its bounding-box tree.
#include "CQVRoomSurfaceMesh.h"
#include "Intersect.h"
#include "PVXPerformanceCounter.h"
#include "Plane.h"

namespace {

// The unit vector; the zero vector below length 1e-9.
Vector RoomSurfaceMeshQueryUnit(const Vector& v) {
    float length = magnitude(v);
    return length < 1e-9f ? Vector() : v / length;
}

}  // namespace

double CQVRoomSurfaceMesh::QueryTimer() {
    // Read once, on the first call; 1.0 stands in if the read fails, so the division stays
    // defined. At 10,000,000 ticks per second, a count of 5,000,000 gives 500,000 microseconds.
    static const double frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<double>(f.QuadPart) : 1.0;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1000000.0 / frequency;
}

// Each hit moves end back to the hit point, so whatever is visited later must be nearer to start
// to count. After the whole tree, end is the nearest hit. The return value counts these
// shortenings, not the triangles the segment crosses.
int CQVRoomSurfaceMesh::CheckAABBNode(int node, const Vector& start, Vector& end,
                                      CQVRoomSurfaceMeshHitInfo& hit) {
    const CQVRoomSurfaceMeshAABBNode& n = m_lAABBTree[node];
    if (!BoxIntersect(start, end, n.m_vMin, n.m_vMax)) {
        return 0;
    }
    if (n.m_nTriangle == -1) {
        // The order matters for speed: a near hit found early shortens the segment and lets more
        // boxes be skipped. With no direction flags set, the right child goes first.
        bool leftFirst = (static_cast<uint32_t>(n.m_nSplitPlane) & hit.m_nDirectionFlags) != 0;
        int first = leftFirst ? n.m_nLeft : n.m_nRight;
        int second = leftFirst ? n.m_nRight : n.m_nLeft;
        int hits = CheckAABBNode(first, start, end, hit);
        return hits + CheckAABBNode(second, start, end, hit);
    }
    uint32_t bit = MaterialBit(m_lMaterials[n.m_nTriangle]);
    // The cheap material test comes before the geometry.
    if ((bit & hit.m_nMaterialMask) == 0) {
        return 0;
    }
    Vector corners[3] = {TriangleVertex(n.m_nTriangle, 0), TriangleVertex(n.m_nTriangle, 1),
                         TriangleVertex(n.m_nTriangle, 2)};
    Vector point;
    if (!polyhit(corners, 3, start, end, &point, nullptr)) {
        return 0;
    }
    end = point;
    hit.m_nTriangle = n.m_nTriangle;
    hit.m_nMaterialBit = bit;
    return 1;
}

// On a miss, hit keeps what it held and its old m_bHit is returned, so a fresh answer needs a
// record reset with ClearAll. The retry also depends on that, as it runs just while m_nTriangle is
// -1. An empty tree leaves hit untouched.
int CQVRoomSurfaceMesh::CheckTree(const Vector& start, const Vector& end, uint32_t mask, int retry,
                                  CQVRoomSurfaceMeshHitInfo& hit) {
    if (m_lAABBTree.empty()) {
        return 0;
    }
    hit.m_nMaterialMask = mask;
    // A copy, because CheckAABBNode shortens the end it is given.
    Vector stop = end;
    int hits = CheckAABBNode(m_nRootNode, start, stop, hit);
    if (retry && hit.m_nTriangle == -1) {
        // Nudged off an edge or a vertex that the segment passes exactly through.
        static const Vector kNudge = normalize(Vector(1.0f, 1.0f, 0.0f)) * 0.001f;
        // Both ends shift by the same 0.001 diagonal, about 0.0007 in x and in y, so the segment
        // keeps its direction and the hit point is off by that much.
        stop = end + kNudge;
        hits = CheckAABBNode(m_nRootNode, start + kNudge, stop, hit);
    }
    if (hits == 0) {
        return hit.m_bHit;
    }
    hit.m_bHit = 1;
    hit.m_vHitPoint = stop;
    return 1;
}

// No retry here: a miss exactly along an edge stands.
int CQVRoomSurfaceMesh::CheckAABBLineOfSight(const Vector& start, const Vector& end,
                                             CQVRoomSurfaceMeshHitInfo& hit) {
    return CheckTree(start, end, m_nLOSMask, 0, hit);
}

int CQVRoomSurfaceMesh::CheckAABBWalkable(const Vector& start, const Vector& end,
                                          CQVRoomSurfaceMeshHitInfo& hit) {
    return CheckTree(start, end, m_nWalkCheckMask, 1, hit);
}

int CQVRoomSurfaceMesh::CheckAABBAll(const Vector& start, const Vector& end, CQVRoomSurfaceMeshHitInfo& hit) {
    // The time covers the retry too, and each call overwrites the last value.
    double before = QueryTimer();
    int result = CheckTree(start, end, m_nAllMask, 1, hit);
    checkaabbtime = static_cast<float>(QueryTimer() - before);
    return result;
}

// Drops a vertical line from z 1000 to -1000 in local coordinates, so the highest matching
// triangle wins and surfaces beyond that range are not found. Returns -1 for none.
int CQVRoomSurfaceMesh::FindTriangle(const Vector& point, int walkableOnly, const Vector& direction) {
    Vector p = WorldToLocal(point);
    Vector top(p.x, p.y, 1000.0f);
    Vector bottom(p.x, p.y, -1000.0f);
    CQVRoomSurfaceMeshHitInfo hit(0xFFFFFFFF);
    auto query = [&] {
        if (walkableOnly) {
            CheckAABBWalkable(top, bottom, hit);
        } else {
            CheckAABBAll(top, bottom, hit);
        }
    };
    query();
    if (hit.m_nTriangle == -1) {
        // A second try, moved 0.001 along the caller's direction after the diagonal retry has
        // missed. A zero direction repeats the same query.
        Vector nudge = RoomSurfaceMeshQueryUnit(direction) * 0.001f;
        top += nudge;
        bottom += nudge;
        query();
    }
    return hit.m_nTriangle;
}

float CQVRoomSurfaceMesh::ComputeHeight(const Vector& point, int walkableOnly) {
    int triangle = FindTriangle(point, walkableOnly, Vector(1.0f, 1.0f, 0.0f));
    if (triangle == -1) {
        return -9.0f;
    }
    return ComputeHeight(triangle, point);
}

float CQVRoomSurfaceMesh::ComputeHeight(int triangle, const Vector& point) const {
    if (triangle < 0 || triangle >= GetTriangleCount()) {
        return -9.0f;
    }
    return PlaneHeightAtPoint(m_lNormals[triangle], m_lPlaneDistances[triangle], point);
}

// 0 is returned when nothing lies under the point, the same value as material number 0.
int CQVRoomSurfaceMesh::GetSurfaceMaterial(const Vector& point) {
    Vector p = WorldToLocal(point);
    CQVRoomSurfaceMeshHitInfo hit(0xFFFFFFFF);
    CheckAABBAll(Vector(p.x, p.y, 1000.0f), Vector(p.x, p.y, -1000.0f), hit);
    return hit.m_nTriangle == -1 ? 0 : m_lMaterials[hit.m_nTriangle];
}

int CQVRoomSurfaceMesh::GetSurfaceMaterialWalkCheckOnly(const Vector& point) {
    Vector p = WorldToLocal(point);
    CQVRoomSurfaceMeshHitInfo hit(0xFFFFFFFF);
    CheckAABBWalkable(Vector(p.x, p.y, 1000.0f), Vector(p.x, p.y, -1000.0f), hit);
    return hit.m_nTriangle == -1 ? 0 : m_lMaterials[hit.m_nTriangle];
}

// The list holds codes for walkable triangles alone. Those are stored first, so the code of any
// other triangle lies past its end and gives -1.
int32_t CQVRoomSurfaceMesh::Neighbour(int code) const {
    if (code < 0 || static_cast<size_t>(code) >= m_lAdjacency.size()) {
        return -1;
    }
    return m_lAdjacency[code];
}

void CQVRoomSurfaceMesh::GetTriangleAdjacency(int triangle, int& a, int& b, int& c) const {
    int out[3] = {-1, -1, -1};
    if (triangle >= 0 && triangle < m_nWalkableTriangleCount) {
        for (int k = 0; k < 3; ++k) {
            int32_t code = Neighbour(3 * triangle + k);
            // A code divided by 3 is its triangle: 7 belongs to triangle 2.
            out[k] = code == -1 ? -1 : code / 3;
        }
    }
    a = out[0];
    b = out[1];
    c = out[2];
}
