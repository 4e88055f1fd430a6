/*
 * Checks whether a walker can move along a straight line or stand at a point. TestDirectLine
 * follows the line from room to room, testing the walk mesh, the non-walkable polygons and then
 * creatures in each. TestSafeLocationPoint walks a tiny line around its point in the same way, but
 * runs the detailed polygon test and the creature test once, after the rooms. Both use
 * NoCreaturesOnLine, which scans the area's objects by x and leaves the geometry to
 * CreatureBlocks.
 */
#include <algorithm>
#include <cmath>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSRoom.h"
#include "CWalkHitInfo.h"
#include "Intersect.h"

namespace {

// Widens the scanned box around the line. A creature's space plus the walker's has to stay below
// 6, or its centre could lie outside the box while it still reaches the line.
const float kCreatureMargin = 6.0f;

float Dist2d(const Vector& a, const Vector& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

float Call(float (*f)(CQVSCreature*), CQVSCreature* c, float neutral) {
    return f != nullptr ? f(c) : neutral;
}

// The next room's walk starts this far past the border crossed, inside that
// room, so that the border is not taken for its way out; less than the
// 0.0001 within which the target counts as reached.
const float kBorderStep = 0.00005f;

// Takes the direction of the whole line rather than of one clipped piece, so every room continues
// the same course.
Vector PastBorder(const Vector& point, const Vector& from, const Vector& to) {
    Vector direction(to.x - from.x, to.y - from.y, 0.0f);
    direction.Normalize();
    return Vector(point.x + direction.x * kBorderStep, point.y + direction.y * kBorderStep, point.z);
}

bool HasWalkMesh(const CQVSRoom* room) {
    return room != nullptr && !room->m_bNullRoom && room->m_pWalkMesh != nullptr;
}

}  // namespace

// Returns 1 when the line is clear to its end. 0 means it could not be followed: no room, no
// usable walk mesh, no neighbour or too many rooms. -1 and -2 report a failed mesh or polygon
// test, -3 a creature or a missing search state. hit may be null.
int CQVSArea::TestDirectLine(const Vector& from, const Vector& to, float radius, float height,
                             CWalkHitInfo* hit) {
    int triangle = -1;
    int roomIndex = -1;
    CQVSRoom* room = GetRoom(from, &triangle, &roomIndex);
    if (room == nullptr) {
        return 0;
    }
    const float band = height + 0.1f;
    SearchState* state = m_pCurrentSearchState;
    CQelArrayList<CGameObject*> ignore;
    CGameObject* ignored = state != nullptr && state->m_oidIgnoreStatic != kNoObject
                               ? LookUp(state->m_oidIgnoreStatic)
                               : nullptr;
    if (ignored != nullptr) {
        ignore.Add(ignored);
    }
    Vector start = from;
    // The cap ends the walk even if the neighbours lead round in a circle.
    for (int visited = 0; visited < kMaxDirectLineRooms; ++visited) {
        if (!HasWalkMesh(room)) {
            return 0;
        }
        Vector clippedStart;
        Vector clippedEnd;
        float lowZ = 0.0f;
        float highZ = 0.0f;
        int edge = -1;
        if (!room->ClippedLineSegmentWalkable(start, to, clippedStart, clippedEnd, lowZ, highZ, edge)) {
            return -1;
        }
        lowZ -= 0.1f;
        highZ += band;
        if (!room->NoNonWalkPolysOnRoom(clippedStart, clippedEnd, lowZ, highZ, radius, hit)) {
            return -1;
        }
        if (!NoNonWalkPolysDetailed(clippedStart, clippedEnd, lowZ - 1000.0f, highZ + 1000.0f, radius,
                                    nullptr, &ignore, 0, hit, 0)) {
            return -2;
        }
        // Comes after the mesh and polygon tests, so -1 and -2 are still reported without a search
        // state.
        if (state == nullptr) {
            return -3;
        }
        // A radius of 0 skips creatures altogether; otherwise they are measured with
        // m_fCreatureSpace, not with radius.
        if (!state->m_bIgnoreCreatures && radius > 0.0f &&
            !NoCreaturesOnLine(clippedStart, clippedEnd, state, 0, nullptr, 1, hit)) {
            return -3;
        }
        if (std::fabs(clippedEnd.x - to.x) <= 0.0001f && std::fabs(clippedEnd.y - to.y) <= 0.0001f) {
            return 1;
        }
        int next = room->GetAdjacentRoom(edge);
        if (next < 0 || next >= m_nRoomCount) {
            return 0;
        }
        room = &m_pRooms[next];
        start = PastBorder(clippedEnd, from, to);
    }
    return 0;
}

int CQVSArea::TestSafeLocationPoint(const Vector& p, SearchState* state) {
    if (state == nullptr) {
        return 0;
    }
    m_pCurrentSearchState = state;
    const Vector a(p.x - 0.01f, p.y - 0.01f, p.z - 0.1f);
    const Vector b(p.x + 0.01f, p.y + 0.01f, p.z + 0.1f);
    const float lowZ = p.z - 0.1f;
    const float highZ = p.z + state->m_fHeight;
    int triangle = -1;
    CQVSRoom* room = GetRoom(p, &triangle, nullptr);
    Vector start = a;
    bool reached = false;
    for (int visited = 0; room != nullptr && !reached && visited < kMaxDirectLineRooms; ++visited) {
        Vector cs;
        Vector ce;
        float lo = 0.0f;
        float hi = 0.0f;
        int edge = -1;
        if (!HasWalkMesh(room) || !room->ClippedLineSegmentWalkable(start, b, cs, ce, lo, hi, edge) ||
            !room->NoNonWalkPolysOnRoom(cs, ce, lowZ, highZ, state->m_fPersonalSpace, nullptr)) {
            return 0;
        }
        reached = std::fabs(ce.x - b.x) <= 0.0001f && std::fabs(ce.y - b.y) <= 0.0001f;
        int next = reached ? -1 : room->GetAdjacentRoom(edge);
        room = next >= 0 && next < m_nRoomCount ? &m_pRooms[next] : nullptr;
        start = PastBorder(ce, a, b);
    }
    // Also catches a point that lies in no room, since the loop then does not run.
    if (!reached) {
        return 0;
    }
    CQelArrayList<CGameObject*> ignore;
    CGameObject* ignored = state->m_oidIgnoreStatic != kNoObject ? LookUp(state->m_oidIgnoreStatic) : nullptr;
    if (ignored != nullptr) {
        ignore.Add(ignored);
    }
    if (!NoNonWalkPolysDetailed(a, b, lowZ, highZ, state->m_fPersonalSpace, nullptr, &ignore, 0, nullptr,
                                0)) {
        return 0;
    }
    return NoCreaturesOnLine(a, b, state, 0, nullptr, 0, nullptr);
}

int CQVSArea::CreatureBlocks(CQVSCreature* c, const Vector& from, const Vector& to, float r,
                             SearchState* state, int targetOverlap) {
    const float space = Call(s_cSightCalls.GetCreatureSpace, c, 0.0f);
    // Radius of a circle around the creature that the segment must not enter. From (0, 0) to (10,
    // 0) with a creature at (5, 1) and both spaces 0.5, big is 1.01, e is 1 and w is 0.14; the
    // circle covers x from 4.86 to 5.14 on the line, so the creature blocks.
    const float big = space + r + 0.01f;
    const Vector& p = c->m_vPosition;
    bool blocks = false;
    if (from.x != to.x) {
        const float k = (to.y - from.y) / (to.x - from.x);
        const float q = from.y - k * from.x;
        const float root = std::sqrt(k * k + 1.0f);
        const float e = std::fabs(p.y - (k * p.x + q)) / root;
        // Keeps the square root below from being taken of a negative number.
        if (e < big) {
            const float sigma = p.y < k * p.x + q ? -1.0f : 1.0f;
            const float xf = p.x + sigma * e * k / root;
            const float w = std::sqrt(big * big - e * e) / root;
            blocks = xf - w < std::max(from.x, to.x) && xf + w > std::min(from.x, to.x);
        }
    } else {
        // A line of constant x has no slope, so the distance is measured to the nearer end, or
        // straight across in x when the creature lies between the ends.
        const Vector& low = from.y <= to.y ? from : to;
        const Vector& high = from.y <= to.y ? to : from;
        if (p.y < low.y) {
            blocks = Dist2d(p, low) < big;
        } else if (p.y > high.y) {
            blocks = Dist2d(p, high) < big;
        } else {
            blocks = std::fabs(p.x - from.x) < big;
        }
    }
    if (!blocks) {
        return 0;
    }
    // A creature pressed against the target (or the target itself) does not
    // stop a walker whose start lies clear of it.
    if (Dist2d(from, p) > big && targetOverlap && state->m_oidTarget != kNoObject) {
        CGameObject* object = LookUp(state->m_oidTarget);
        CQVSCreature* target = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (target != nullptr &&
            space + Call(s_cSightCalls.GetCreatureSpace, target, 0.0f) > Dist2d(p, target->m_vPosition)) {
            return 0;
        }
    }
    return 1;
}

// Returns 1 when no creature blocks. Equal ends and a null state return early and leave blocker
// unwritten; after a scan it holds the creature's id or kNoObject.
int CQVSArea::NoCreaturesOnLine(const Vector& from, const Vector& to, SearchState* state, int bump,
                                uint64_t* blocker, int targetOverlap, CWalkHitInfo* hit) {
    if (from == to) {
        return 1;
    }
    if (state == nullptr) {
        return 0;
    }
    const float r = state->m_fCreatureSpace;
    const float minY = std::min(from.y, to.y) - kCreatureMargin;
    const float maxY = std::max(from.y, to.y) + kCreatureMargin;
    const float maxX = std::max(from.x, to.x) + kCreatureMargin;
    int index = 0;
    if (!state->m_bIgnoreCreatures &&
        GetFirstObjectIndiceByX(&index, std::min(from.x, to.x) - kCreatureMargin)) {
        for (; index < m_aGameObjects.m_nCount; ++index) {
            CGameObject* object = LookUp(m_aGameObjects.m_pData[index]);
            CQVSObject* so = object != nullptr ? object->AsQVSObject() : nullptr;
            // Relies on the object list being ordered by x: once one object is past the box, the
            // rest are too.
            if (so != nullptr && so->m_vPosition.x > maxX) {
                break;
            }
            CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
            // Passes over the owner, the two ignored ids, the dead, the dying with less than 1 hit
            // point and, with bump set, creatures that MayBump accepts. A hook that is not set
            // excludes nobody. The geometry test comes last, after the cheaper ones.
            if (c == nullptr || c->m_vPosition.y < minY || c->m_vPosition.y > maxY ||
                c->m_idSelf == state->m_oidOwner || c->m_idSelf == state->m_oidIgnored[0] ||
                c->m_idSelf == state->m_oidIgnored[1] || c->GetDead() ||
                (s_cSightCalls.IsDying != nullptr && s_cSightCalls.IsDying(c) &&
                 c->GetCurrentHitPoints(0) < 1) ||
                (bump && state->m_oidOwner != kNoObject && s_cSightCalls.MayBump != nullptr &&
                 s_cSightCalls.MayBump(state->m_oidOwner, c)) ||
                (s_cSightCalls.CollidesWithOthers != nullptr && !s_cSightCalls.CollidesWithOthers(c)) ||
                !CreatureBlocks(c, from, to, r, state, targetOverlap)) {
                continue;
            }
            if (hit != nullptr) {
                float big = Call(s_cSightCalls.GetCreatureSpace, c, 0.0f) + r + 0.01f;
                Vector centre(c->m_vPosition.x, c->m_vPosition.y, from.z);
                Vector end(to.x, to.y, from.z);
                Vector h1;
                Vector h2;
                int n = IntersectCircle2d(centre, big, from, end, h1, h2, false);
                if (n > 0) {
                    // Picks the crossing nearer to from, where the walker meets the circle first.
                    // A normal of (1, 0, 0) puts the two contact points one unit to either side,
                    // offset by (0, -1, 0) and (0, 1, 0).
                    Vector contact = n == 2 && Dist2d(h2, from) < Dist2d(h1, from) ? h2 : h1;
                    Vector normal = contact - centre;
                    normal.z = 0.0f;
                    normal.Normalize();
                    hit->m_nResult = 1;
                    hit->m_vStopPosition = contact;
                    hit->m_vNormal = normal;
                    hit->m_vContact1 = contact + Vector(normal.y, -normal.x, -normal.z);
                    hit->m_vContact2 = contact + Vector(-normal.y, normal.x, normal.z);
                    hit->m_vFaceNormal = normal;
                    hit->m_nContactKind = 1;
                }
                // Set even when no crossing was found and the fields above were left alone.
                hit->m_oidObject = c->m_idSelf;
            }
            if (blocker != nullptr) {
                *blocker = c->m_idSelf;
            }
            // Ends at the first blocking creature in list order, which need not be the one nearest
            // to from.
            return 0;
        }
    }
    if (blocker != nullptr) {
        *blocker = kNoObject;
    }
    return 1;
}
