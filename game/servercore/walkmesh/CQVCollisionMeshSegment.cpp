// The obstacle test of a walkmesh: can a mover of a given radius go straight
// from one point to another without touching a non-walkable triangle?
#include <cfloat>
#include <cmath>

#include "CQVCollisionMesh.h"
#include "CWalkHitInfo.h"
#include "Intersect.h"

namespace {

Vector Horizontal(const Vector& v) {
    return Vector(v.x, v.y, 0.0f);
}

// The unit vector; the zero vector below length 1e-9.
Vector Unit(const Vector& v) {
    float length = magnitude(v);
    return length < 1e-9f ? Vector() : v / length;
}

// v x (0, 0, 1).
Vector CrossUp(const Vector& v) {
    // For a horizontal vector this is a quarter turn clockwise seen from above: (1, 0) becomes (0,
    // -1).
    return Vector(v.y, -v.x, 0.0f);
}

// The z part of the cross product; zero means the two directions are parallel in the plane.
float Cross2(const Vector& a, const Vector& b) {
    return a.x * b.y - a.y * b.x;
}

enum ContactKind { kVertexContact, kEdgeContact };

// The move region and the nearest obstacle found so far, in mesh coordinates.
struct SweepState {
    Vector start;
    Vector end;
    Vector dir;
    float length;
    float radius;
    // Height band of the mover's body and the box that filters triangles.
    float lowestZ;
    float highestZ;
    Vector boxMin;
    Vector boxMax;
    // Left of the start, left of the end, right of the end, right of the start, seen in the
    // direction of the move. VertexInside and EdgeBlocks depend on this order.
    Vector corner[4];
    float best = FLT_MAX;
    bool found = false;
    Vector contact;
    int index = 0;
    int triangle = -1;
    ContactKind kind = kVertexContact;

    // Signed distance from the start in the direction of the move. dir is a horizontal unit
    // vector, so height has no influence.
    float Along(const Vector& p) const { return dot(dir, p - start); }
    void Offer(const Vector& point, float along, int k, int t, ContactKind how) {
        // Strictly nearer, so of two contacts at the same distance the one offered first stays.
        if (along < best) {
            best = along;
            found = true;
            contact = point;
            index = k;
            triangle = t;
            kind = how;
        }
    }
};

// A vertex alongside the path is judged by the rectangle alone, the others by their distance from
// the end.
bool VertexInside(const SweepState& s, const Vector& v) {
    float along = s.Along(v);
    if (along >= 0.0f && along <= s.length) {
        // Distance to the right of the left-hand side. Moving along +x from the origin with radius
        // 0.5, a vertex at (2, 0.2) gives 0.3, which lies within 0 to 1.
        float side = s.dir.y * (v.x - s.corner[0].x) - s.dir.x * (v.y - s.corner[0].y);
        return side >= 0.0f && side <= 2.0f * s.radius;
    }
    Vector w = v - s.end;
    return dot(w, w) <= s.radius * s.radius;
}

// Tests one edge against the rectangle's sides and the circle around the
// end. Returns true when, without a record, the move is blocked.
bool EdgeBlocks(SweepState& s, const Vector& a, const Vector& b, int k, int t, bool record) {
    // The left, right and start sides. The end side, from corner 1 to corner 2, is a diameter of
    // the end circle, which is tested below.
    static const int kSides[3][2] = {{0, 1}, {2, 3}, {3, 0}};
    for (const auto& side : kSides) {
        Vector crossing;
        if (IntersectLineSegments2d(a, b, s.corner[side[0]], s.corner[side[1]], crossing)) {
            if (!record) {
                return true;
            }
            s.Offer(crossing, s.Along(crossing), k, t, kEdgeContact);
        }
    }
    Vector first, second;
    // The extra 0.001 lets an edge that only just touches the circle count.
    int points = IntersectCircle2d(Horizontal(s.end), s.radius + 0.001f, Horizontal(a), Horizontal(b), first,
                                   second, true);
    if (points > 0 && !record) {
        return true;
    }
    // The second point is offered before the first, so it wins when both are equally far along.
    // Absent points are null and skipped.
    const Vector* order[2] = {points == 2 ? &second : nullptr, points >= 1 ? &first : nullptr};
    for (const Vector* p : order) {
        if (p != nullptr) {
            float along = s.Along(*p);
            // A circle point behind the start is no obstacle to this move.
            if (along >= 0.0f) {
                s.Offer(*p, along, k, t, kEdgeContact);
            }
        }
    }
    // With a record the result is false even when contacts were offered; the caller learns of them
    // through s.found.
    return false;
}

// The cheap filters on raw coordinates: the triangle lies wholly beyond the
// filter box or wholly above or below the mover's body.
inline bool OutsideFilter(const Vector& a, const Vector& b, const Vector& c, const SweepState& s) {
    // Drops a triangle only if all three vertices lie beyond the same limit. For a body from 0 to
    // 2, heights 3, 4 and 5 are dropped, but 1, 4 and 5 go on to the exact tests.
    return (a.x > s.boxMax.x && b.x > s.boxMax.x && c.x > s.boxMax.x) ||
           (a.x < s.boxMin.x && b.x < s.boxMin.x && c.x < s.boxMin.x) ||
           (a.y > s.boxMax.y && b.y > s.boxMax.y && c.y > s.boxMax.y) ||
           (a.y < s.boxMin.y && b.y < s.boxMin.y && c.y < s.boxMin.y) ||
           (a.z > s.highestZ && b.z > s.highestZ && c.z > s.highestZ) ||
           (a.z < s.lowestZ && b.z < s.lowestZ && c.z < s.lowestZ);
}

// Tests one non-walkable triangle: its vertices, its edges, and whether the
// start lies inside it. Records obstacles in s; returns true when the move
// is blocked at once (an obstacle without a record, or the start inside).
bool TriangleBlocks(const CQVCollisionMesh& mesh, SweepState& s, int t, bool record, CWalkHitInfo* hit) {
    const Vector* v[3] = {&mesh.TriangleVertex(t, 0), &mesh.TriangleVertex(t, 1), &mesh.TriangleVertex(t, 2)};
    if (OutsideFilter(*v[0], *v[1], *v[2], s)) {
        return false;
    }
    bool inside[3];
    for (int k = 0; k < 3; ++k) {
        inside[k] = VertexInside(s, *v[k]);
        // A vertex within the region but above or below the body is not offered as a contact,
        // although inside[k] stays set for the edge loop.
        if (inside[k] && v[k]->z >= s.lowestZ && v[k]->z <= s.highestZ) {
            if (!record) {
                return true;
            }
            s.Offer(*v[k], s.Along(*v[k]), k, t, kVertexContact);
        }
    }
    // Edge k runs from vertex k to the next one, with 2 wrapping to 0. FillWalkHit rebuilds the
    // edge from the same number.
    for (int k = 0; k < 3; ++k) {
        int next = (k + 1) % 3;
        if (!(inside[k] && inside[next]) && EdgeBlocks(s, *v[k], *v[next], k, t, record)) {
            return true;
        }
    }
    for (int k = 0; k < 3; ++k) {
        Vector toStart = *v[k] - s.start;
        Vector edge = *v[(k + 1) % 3] - *v[k];
        // One negative product is enough to say that the start is not inside; the outcome then
        // rests on the contacts offered above.
        if (dot(CrossUp(toStart), edge) < 0.0f) {
            return false;
        }
    }
    // hit may be written only under record, which the caller sets exactly when hit is not null.
    // This result ends the search, so no stop position is filled in and contacts found earlier are
    // dropped.
    if (record) {
        hit->m_nResult = CWalkHitInfo::RESULT_START_INSIDE;
        hit->m_nContactKind = CWalkHitInfo::CONTACT_START_INSIDE;
    }
    return true;
}

// Describes the recorded obstacle: where the mover stops and how the
// obstacle faces it.
void FillWalkHit(const CQVCollisionMesh& mesh, const SweepState& s, CWalkHitInfo* hit) {
    float radius = s.radius;
    // a is the touched vertex or the first end of the touched edge; b and c follow in the order of
    // the triangle.
    const Vector& a = mesh.TriangleVertex(s.triangle, s.index);
    const Vector& b = mesh.TriangleVertex(s.triangle, (s.index + 1) % 3);
    const Vector& c = mesh.TriangleVertex(s.triangle, (s.index + 2) % 3);
    const Vector& faceNormal = mesh.m_lNormals[s.triangle];
    hit->m_nResult = CWalkHitInfo::RESULT_BLOCKED;
    hit->m_vFaceNormal = faceNormal;
    // A vertical edge is a single point seen from above and has no horizontal direction, so it is
    // handled as a vertex.
    if (s.kind == kVertexContact || (a.x == b.x && a.y == b.y && a.z != b.z)) {
        // Combines the perpendiculars of the two edges that meet at a. Each is made a unit vector
        // first, so the longer edge does not dominate.
        Vector n = Unit(Unit(CrossUp(a - b)) + Unit(CrossUp(c - a)));
        // For a vertical or downward face, the normal is turned to the side the face normal points
        // to.
        if (faceNormal.z <= 0.0f && dot(n, faceNormal) < 0.0f) {
            n = -n;
        }
        // Stops one radius short of the contact, less 0.001: a contact 5 units along with radius
        // 0.5 gives 4.501.
        Vector stop = s.start + s.dir * (s.best + 0.001f - radius);
        hit->m_vStopPosition = mesh.LocalToWorld(stop);
        hit->m_vNormal = mesh.NormalLocalToWorld(n);
        hit->m_vContact1 = hit->m_vContact2 = mesh.LocalToWorld(s.contact);
        hit->m_nContactKind = CWalkHitInfo::CONTACT_VERTEX;
        return;
    }
    Vector e = Unit(Horizontal(a - b));
    Vector p = Horizontal(s.end - s.start);
    Vector edge = Horizontal(b - a);
    // A move parallel to the edge would make the divisor of f zero, so it is settled first and the
    // mover stays at the start.
    if (Cross2(p, edge) == 0.0f) {
        hit->m_vStopPosition = mesh.LocalToWorld(s.start);
        hit->m_vNormal = mesh.NormalLocalToWorld(faceNormal);
        hit->m_vContact1 = hit->m_vContact2 = hit->m_vStopPosition;
        hit->m_nContactKind = CWalkHitInfo::CONTACT_VERTEX;
        return;
    }
    // The cotangent of the angle between edge and move: 0 when they meet head-on, 1 or -1 at 45
    // degrees.
    float f = dot(e, p) / (e.x * p.y - e.y * p.x);
    Vector meet;
    DistanceBetweenLines(Horizontal(s.start), p, Horizontal(a), edge, &meet, nullptr);
    Vector back = Unit(s.start - s.end);
    // How far the centre must stay back along the path for the circle to clear the edge line, plus
    // a gap of 0.03. With radius 0.5 this is 0.53 head-on and about 0.737 at 45 degrees.
    float k = std::sqrt((f * radius) * (f * radius) + radius * radius) + 0.03f;
    Vector stop(meet.x + k * back.x, meet.y + k * back.y, s.start.z);
    Vector toStop = stop - s.start;
    Vector toEnd = s.end - s.start;
    // If that stop is farther from the start than the goal itself, the gap goes inside the root
    // instead, which gives a smaller k: about 0.501 rather than 0.53 head-on with radius 0.5.
    if (dot(toStop, toStop) > dot(toEnd, toEnd)) {
        float g = f * radius + 0.03f;
        k = std::sqrt(radius * radius + g * g);
        stop = Vector(meet.x + k * back.x, meet.y + k * back.y, s.start.z);
    }
    hit->m_vStopPosition = mesh.LocalToWorld(stop);
    hit->m_vNormal = mesh.NormalLocalToWorld(Vector(-e.y, e.x, 0.0f));
    hit->m_vContact1 = mesh.LocalToWorld(a);
    hit->m_vContact2 = mesh.LocalToWorld(b);
    hit->m_nContactKind = CWalkHitInfo::CONTACT_EDGE;
}

}  // namespace

// Returns 1 for a free path and 0 for a blocked one. Without hit the first obstacle ends the
// search; with hit the remaining triangles are tested too, so that the nearest contact is
// described, unless the start lies inside one.
int CQVCollisionMesh::NoNonWalkPolys(const Vector& start, const Vector& end, float lowestZ, float highestZ,
                                     float radius, CWalkHitInfo* hit) {
    SweepState s;
    s.start = WorldToLocal(start);
    s.end = WorldToLocal(end);
    // The height band arrives in world coordinates like the two points, but WorldToLocal covers
    // only the points, so the band is lowered here for a mesh kept in local coordinates.
    if (!m_bWorldCoordinates) {
        float drop = m_vPosition.z + m_vMeshOffset.z;
        lowestZ -= drop;
        highestZ -= drop;
    }
    // A move without horizontal travel counts as free. Leaving here also keeps the division by
    // s.length below from dividing by zero.
    if (s.start.x == s.end.x && s.start.y == s.end.y) {
        return 1;
    }
    if (highestZ < lowestZ) {
        return 1;
    }
    Vector move = Horizontal(s.end - s.start);
    s.length = magnitude(move);
    s.dir = move / s.length;
    s.radius = radius;
    Vector side(-s.dir.y * radius, s.dir.x * radius, 0.0f);
    s.corner[0] = s.start + side;
    s.corner[1] = s.end + side;
    s.corner[2] = s.end - side;
    s.corner[3] = s.start - side;
    // The box reaches one radius beyond the end to take in the end circle. From (0, 0) to (4, 0)
    // with radius 0.5 it spans -0.01 to 4.51 in x and -0.51 to 0.51 in y.
    Vector tip = s.end + s.dir * radius;
    s.lowestZ = lowestZ;
    s.highestZ = highestZ;
    s.boxMin = VectorMin(VectorMin(s.corner[0], s.corner[3]), VectorMin(tip + side, tip - side));
    s.boxMax = VectorMax(VectorMax(s.corner[0], s.corner[3]), VectorMax(tip + side, tip - side));
    s.boxMin -= Vector(0.01f, 0.01f, 0.0f);
    s.boxMax += Vector(0.01f, 0.01f, 0.0f);
    uint32_t mask = GetWalkCheckMaterialMask();
    bool record = hit != nullptr;
    int triangles = GetTriangleCount();
    // The walkable triangles come first and are skipped. Of the rest, only those whose material
    // bit is in the mask can block.
    for (int t = m_nWalkableTriangleCount; t < triangles; ++t) {
        if ((MaterialBit(m_lMaterials[t]) & mask) != 0 && TriangleBlocks(*this, s, t, record, hit)) {
            return 0;
        }
    }
    // A contact is recorded only when hit was given, so hit is not null past this point.
    if (!s.found) {
        return 1;
    }
    FillWalkHit(*this, s, hit);
    return 0;
}
