// A door's three walkmeshes and the points and tests built on them.
#include <algorithm>

#include "CQVSArea.h"
#include "CQVSDoor.h"

namespace {

// Marks a missing action point. It lies so far off that, from an ordinary position, its squared
// distance cannot beat kNoPointDistanceSquared.
const float kNoPoint = -9999999.0f;
const float kNoPointDistanceSquared = 1000.0f;

float DoorGeometryDistanceSquared(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

int StateOfAnimation(int32_t animation) {
    switch (animation) {
        case CQVSDoor::ANIMATION_CLOSED:
            return CQVSDoor::DOOR_STATE_CLOSED;
        case CQVSDoor::ANIMATION_OPEN1:
            return CQVSDoor::DOOR_STATE_OPEN1;
        case CQVSDoor::ANIMATION_OPEN2:
            return CQVSDoor::DOOR_STATE_OPEN2;
        default:
            return -1;
    }
}

}  // namespace

// Frees the old set first, so a door that loads twice does not leak. m_sModelName has to be set by
// then, as the three meshes are loaded under that one name and told apart by their state.
void CQVSDoor::BuildWalkMeshes() {
    FreeWalkMeshes();
    for (int state = DOOR_STATE_CLOSED; state <= DOOR_STATE_OPEN2; ++state) {
        CQVDoorSurfaceMesh* mesh = new CQVDoorSurfaceMesh;
        mesh->SetDoorType(state);
        mesh->m_cMeshName = CResRef(m_sModelName);
        mesh->LoadMesh(0);
        mesh->ComputeMeshNormals();
        m_pWalkMeshes[state] = mesh;
    }
}

void CQVSDoor::FreeWalkMeshes() {
    for (CQVDoorSurfaceMesh*& mesh : m_pWalkMeshes) {
        delete mesh;
        mesh = nullptr;
    }
}

// Moves the stored mesh to the door's current place on each call, so a moved door needs no
// rebuild. The door keeps ownership, and BuildWalkMeshes or FreeWalkMeshes invalidates the
// pointer.
CQVDoorSurfaceMesh* CQVSDoor::PlacedMesh(int state) {
    if (state < DOOR_STATE_CLOSED || state > DOOR_STATE_OPEN2 || m_pWalkMeshes[state] == nullptr) {
        return nullptr;
    }
    CQVDoorSurfaceMesh* mesh = m_pWalkMeshes[state];
    mesh->m_vPosition = m_vPosition;
    mesh->m_qOrientation = m_qOrientation;
    return mesh;
}

// Joins the boxes of all three states, so the result covers the door closed and in both open
// positions. min and max stay untouched on failure.
int CQVSDoor::GetMeshBoundingBox(const Vector& position, const Quaternion& orientation, Vector& min,
                                 Vector& max) {
    Vector lo;
    Vector hi;
    for (int state = DOOR_STATE_CLOSED; state <= DOOR_STATE_OPEN2; ++state) {
        CQVDoorSurfaceMesh* mesh = m_pWalkMeshes[state];
        if (mesh == nullptr) {
            return 0;
        }
        mesh->m_vPosition = position;
        mesh->m_qOrientation = orientation;
        Vector a;
        Vector b;
        if (!mesh->GetMeshBoundingBox(a, b)) {
            return 0;
        }
        // The first pass seeds the box; merging with the starting lo and hi would stretch it
        // toward whatever they held. Lowest x values of 5, 4 and 6 give 4.
        lo = state == 0 ? a : Vector(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = state == 0 ? b : Vector(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    min = lo;
    max = hi;
    return 1;
}

// An animation other than closed, open1 or open2 maps to state -1, which PlacedMesh rejects, so
// the far-off marker is returned, as it is for a bad index.
Vector CQVSDoor::GetActionPoint(int32_t animation, int index) {
    CQVDoorSurfaceMesh* mesh = PlacedMesh(StateOfAnimation(animation));
    if (mesh == nullptr || index < 0 || index > 1) {
        return Vector(kNoPoint, kNoPoint, kNoPoint);
    }
    return mesh->LocalToWorld(index == 0 ? mesh->m_vUsePosition1 : mesh->m_vUsePosition2);
}

// Works on the use points of the current state, then on the closed ones if the door is not shown
// closed. If no point is accepted it returns (0, 0, 0) with a squared distance of 1000, so callers
// need the distance to tell. With no area or walkable hook, no point is accepted.
Vector CQVSDoor::GetNearestActionPoint(const Vector& position, int closedOnly, float* distanceSquared) {
    int32_t animation = closedOnly ? ANIMATION_CLOSED : m_nAnimation;
    CQVSArea* area = GetArea();
    auto walkable = [&](const Vector& p) {
        return area != nullptr && s_cCalls.PositionWalkable && s_cCalls.PositionWalkable(area, p);
    };
    Vector p0 = GetActionPoint(animation, 0);
    Vector p1 = GetActionPoint(animation, 1);
    float d0 = DoorGeometryDistanceSquared(position, p0);
    float d1 = DoorGeometryDistanceSquared(position, p1);
    Vector best(0.0f, 0.0f, 0.0f);
    float bestDistance = kNoPointDistanceSquared;
    if (d1 > d0) {
        if (walkable(p0)) {
            best = p0;
            bestDistance = d0;
        } else if (walkable(p1)) {
            best = p1;
            bestDistance = d1;
        }
    } else if (walkable(p1)) {
        best = p1;
        bestDistance = d1;
    }
    if (animation != ANIMATION_CLOSED) {
        for (int i = 0; i < 2; ++i) {
            Vector p = GetActionPoint(ANIMATION_CLOSED, i);
            float d = DoorGeometryDistanceSquared(position, p);
            if (d < bestDistance && walkable(p)) {
                best = p;
                bestDistance = d;
                break;
            }
        }
    }
    if (distanceSquared != nullptr) {
        *distanceSquared = bestDistance;
    }
    return best;
}

// Counts footprint edges to the right of the point, ignoring z. For a square from (0,0) to (4,4)
// and point (1,1), the edge at x=4 flips inside and the edge at x=0 does not, giving 1. The first
// test also guarantees that a.y and b.y differ, so the division is not by zero. An empty footprint
// gives 0.
int CQVSDoor::InDoor(const Vector& point) const {
    int inside = 0;
    for (int i = 0, j = m_nFootprintCount - 1; i < m_nFootprintCount; j = i++) {
        const Vector& a = m_vFootprint[i];
        const Vector& b = m_vFootprint[j];
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

int CQVSDoor::NoNonWalkPolysInDoor(const Vector& from, const Vector& to, float lowestZ, float highestZ,
                                   float radius, CWalkHitInfo* hit) {
    CQVDoorSurfaceMesh* mesh = PlacedMesh(m_nOpenState);
    if (mesh == nullptr) {
        return 0;
    }
    return mesh->NoNonWalkPolys(from, to, lowestZ, highestZ, radius, hit);
}
