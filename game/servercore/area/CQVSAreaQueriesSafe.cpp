/*
 * Finds spots near a point where a creature can stand, picks a retreat point away from another
 * position, and shortens a line that ends too close to creatures. ComputeSafeLocation tries the
 * start itself, then square rings growing outward, and passes each ring point to SafeCandidate for
 * the standing, line and door tests. The searches set m_pCurrentSearchState before testing points;
 * the overload that takes a creature id uses a local state and puts the previous pointer back.
 * Search states and creature sizes come through s_cSightCalls, whose entries are checked for null
 * before use.
 */
#include <algorithm>
#include <cmath>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CWalkHitInfo.h"
#include "Intersect.h"

namespace {

float AreaQueriesSafeDist2d(const Vector& a, const Vector& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Whole steps of the given length within a span, no more than a float
// counts exactly.
int StepsAcross(float span, float step) {
    const float steps = span / step;
    // Written as a negated comparison so that NaN, as from 0 / 0, also ends up as 0 steps instead
    // of reaching the integer cast.
    if (!(steps >= 0.0f)) {
        return 0;
    }
    return steps < 16777216.0f ? static_cast<int>(steps) : 16777216;
}

}  // namespace

int CQVSArea::ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag,
                                  Vector* out) {
    SearchState state;
    if (s_cSightCalls.GetSearchState == nullptr || !s_cSightCalls.GetSearchState(creatureId, &state)) {
        return 0;
    }
    // The search below writes to its output even when it fails, so a local takes the result and
    // the caller's out changes on success alone.
    Vector found;
    SearchState* previous = m_pCurrentSearchState;
    int result = ComputeSafeLocation(position, radius, &state, flag, &found);
    // The local state must not outlive this call as the current one.
    m_pCurrentSearchState = previous;
    if (!result) {
        return 0;
    }
    *out = found;
    return 1;
}

// Tests the point as a tiny diagonal segment, 0.01 to each side, because the door test works on a
// line. ComputeSafeLocation turns its door check off when the start fails here.
int CQVSArea::DoorCheckHolds(const Vector& p, SearchState* state) {
    const Vector a(p.x - 0.01f, p.y - 0.01f, p.z);
    const Vector b(p.x + 0.01f, p.y + 0.01f, p.z);
    return PositionWalkable(p) && NoNonWalkPolysInDoors(a, b, p.z, p.z + state->m_fHeight,
                                                        state->m_fPersonalSpace, nullptr, nullptr, 0);
}

int CQVSArea::SafeCandidate(const Vector& p, const Vector& c, SearchState* state, int doorCheck) {
    if (!TestSafeLocationPoint(c, state)) {
        return 0;
    }
    if (!doorCheck) {
        return 1;
    }
    // Rows and columns alike: only a clear line, or one that only a
    // creature blocks, leads back to the start; a wall or door between
    // would put the creature on its far side.
    int line = TestDirectLine(c, p, state->m_fPersonalSpace, state->m_fHeight, nullptr);
    if (line != 1 && line != -3) {
        return 0;
    }
    // The height band runs from just under the lower end to a full creature height above the
    // higher one: with ends at 1 and 3 and a height of 2, it spans 0.9 to 5.
    return NoNonWalkPolysInDoors(c, p, std::min(c.z, p.z) - 0.1f, std::max(c.z, p.z) + state->m_fHeight,
                                 state->m_fPersonalSpace, nullptr, nullptr, 0);
}

// The sign of radius picks the ring layout. A positive radius gives half-sizes 1, 1 + s, 1 + 2s
// and so on, strictly below it: radius 3 with s = 0.5 tries 1, 1.5, 2 and 2.5. Zero or a negative
// one gives s, 2s, 3s up to and including its magnitude, with at least one ring: -2 tries 0.5, 1,
// 1.5 and 2. On failure out holds p.
int CQVSArea::ComputeSafeLocation(const Vector& p, float radius, SearchState* state, int doorCheck,
                                  Vector* out) {
    *out = p;
    if (state == nullptr) {
        return 0;
    }
    m_pCurrentSearchState = state;
    Vector start(p.x, p.y, ComputeHeight(p, 1));
    if (TestSafeLocationPoint(start, state)) {
        *out = start;
        return 1;
    }
    const float s = state->m_fPersonalSpace;
    // A zero or NaN spacing would leave the rings without a usable step, so the search ends here.
    if (!(s > 0.0f)) {
        return 0;
    }
    doorCheck = doorCheck && DoorCheckHolds(start, state);
    const float eps = s * 0.001f;
    const float limit = std::max(s, -radius);
    auto take = [&](float x, float y) {
        Vector c(x, y, p.z);
        c.z = ComputeHeight(c, 0);
        if (SafeCandidate(p, c, state, doorCheck)) {
            *out = c;
            return true;
        }
        return false;
    };
    for (int ring = 0;; ++ring) {
        const float d = radius > 0.0f ? 1.0f + ring * s : (ring + 1) * s;
        if (radius > 0.0f ? d >= radius : d > limit + eps) {
            break;
        }
        // The steps are counted from the ring's size alone: far from the
        // origin a step is lost to the coordinate's precision, and a walk
        // that compared the coordinates would never reach the ring's end.
        const int steps = StepsAcross(2.0f * d + eps, s);
        for (int i = 0; i <= steps; ++i) {
            const float x = p.x - d + i * s;
            if (take(x, p.y - d) || take(x, p.y + d)) {
                return 1;
            }
        }
        // One step less than the full edge, as the rows have done the corners: with s = 0.5 and d
        // = 1 the rows have steps 0 to 4 and the sides 1 to 3.
        const int sideSteps = StepsAcross(2.0f * d - s + eps, s);
        for (float x : {p.x - d, p.x + d}) {
            for (int j = 1; j <= sideSteps; ++j) {
                if (take(x, p.y - d + j * s)) {
                    return 1;
                }
            }
        }
    }
    *out = p;
    return 0;
}

// Returns a position, not a direction, and gives back from when no direction works. Eight
// directions are tried in 45 degree turns, the first pointing straight at away, so index 4 points
// directly away from it and carries the top weight. With away 5 units off and distance 10, that
// spot lies 15 from away and scores 256 * 15 = 3840, against about 64 * 14 for its neighbours.
Vector CQVSArea::ComputeAwayVector(const Vector& from, const Vector& away, float distance,
                                   SearchState* state) {
    if (state == nullptr) {
        return from;
    }
    m_pCurrentSearchState = state;
    Vector l(away.x - from.x, away.y - from.y, 0.0f);
    l.Normalize();
    static const float kWeights[8] = {1, 4, 16, 64, 256, 64, 16, 4};
    const float sinCos = std::sqrt(0.5f);
    const float fromAway = AreaQueriesSafeDist2d(from, away);
    Vector best = from;
    float bestScore = -1.0f;
    Vector dir = l;
    for (int i = 0; i < 8; ++i) {
        if (i > 0) {
            // Clockwise by 45 degrees.
            dir = Vector(sinCos * (dir.x + dir.y), sinCos * (dir.y - dir.x), 0.0f);
        }
        Vector c(from.x + distance * dir.x, from.y + distance * dir.y, from.z);
        // A step that lands too near away is doubled to pass beyond it: with away 5 ahead and
        // distance 10, the point moves from 10 to 20.
        if (AreaQueriesSafeDist2d(c, away) < distance) {
            c = Vector(from.x + 2.0f * distance * dir.x, from.y + 2.0f * distance * dir.y, from.z);
        }
        bool found = TestDirectLine(from, c, state->m_fPersonalSpace, state->m_fHeight, nullptr) == 1;
        // Halves the step from full length down to 1/128 until the line is clear. The first clear
        // point ends the loop, but it counts only if it is no closer to away than the start was.
        for (float scale = 1.0f; !found && scale >= 0.0078125f; scale *= 0.5f) {
            c = Vector(from.x + scale * distance * dir.x, from.y + scale * distance * dir.y, from.z);
            if (TestDirectLine(from, c, state->m_fPersonalSpace, state->m_fHeight, nullptr) == 1) {
                found = AreaQueriesSafeDist2d(c, away) >= fromAway;
                break;
            }
        }
        if (!found) {
            continue;
        }
        Vector d = c - away;
        float score = kWeights[i] * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (score >= bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// Pulls the end of the line back towards from until it is clear of nearby creatures' camera
// circles. Returns 1 if the end moved; otherwise end equals to. Creatures are judged against the
// end point, so one standing midway does not cut the line by itself.
int CQVSArea::ShrinkLineByCreatures(const Vector& from, const Vector& to, Vector* end) {
    CQelArrayList<CQVSCreature*> near;
    const float minY = std::min(from.y, to.y) - 3.0f;
    const float maxY = std::max(from.y, to.y) + 3.0f;
    const float maxX = std::max(from.x, to.x) + 3.0f;
    int index = 0;
    if (GetFirstObjectIndiceByX(&index, std::min(from.x, to.x) - 3.0f)) {
        for (; index < m_aGameObjects.m_nCount; ++index) {
            CGameObject* object = LookUp(m_aGameObjects.m_pData[index]);
            CQVSObject* so = object != nullptr ? object->AsQVSObject() : nullptr;
            // The walk relies on m_aGameObjects being ordered by x: past maxX no later object can
            // be in range.
            if (so != nullptr && so->m_vPosition.x > maxX) {
                break;
            }
            CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
            float personal =
                c != nullptr && s_cSightCalls.GetPersonalSpace ? s_cSightCalls.GetPersonalSpace(c) : 0.0f;
            // A creature whose personal space already contains the start is left out.
            if (c != nullptr && c->m_vPosition.y >= minY && c->m_vPosition.y <= maxY &&
                AreaQueriesSafeDist2d(c->m_vPosition, from) > personal) {
                near.Add(c);
            }
        }
    }
    const float minZ = std::min(from.z, to.z);
    const float maxZ = std::max(from.z, to.z);
    *end = to;
    bool moved = false;
    // Repeats until a full pass changes nothing, since moving the end out of one circle can put it
    // inside another that was checked earlier.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < near.m_nCount; ++i) {
            CQVSCreature* c = near.m_pData[i];
            float camera = s_cSightCalls.GetCameraSpace ? s_cSightCalls.GetCameraSpace(c) : 0.0f;
            if (AreaQueriesSafeDist2d(*end, c->m_vPosition) > camera) {
                continue;
            }
            Vector centre(c->m_vPosition.x, c->m_vPosition.y, from.z);
            Vector flatEnd(end->x, end->y, from.z);
            Vector h1;
            Vector h2;
            int n = IntersectCircle2d(centre, camera, from, flatEnd, h1, h2, false);
            // With two crossings, keep the one nearer the start; the step back of 0.001 below then
            // puts the end just outside the circle.
            Vector cut =
                n == 2 && AreaQueriesSafeDist2d(h2, from) < AreaQueriesSafeDist2d(h1, from) ? h2 : h1;
            if (n == 0 || (n == 1 && AreaQueriesSafeDist2d(cut, *end) == 0.0f)) {
                continue;
            }
            Vector back = *end - from;
            back.Normalize();
            Vector previous = *end;
            Vector next = cut - back * 0.001f;
            Vector a = from - next;
            Vector b = from - previous;
            float before = b.x * b.x + b.y * b.y + b.z * b.z;
            // A line already shrunk to its start has no length to scale by.
            if (before > 0.0f) {
                next.z = minZ + (maxZ - minZ) * ((a.x * a.x + a.y * a.y + a.z * a.z) / before) - 0.01f;
            }
            if (next == *end) {
                continue;
            }
            *end = next;
            changed = true;
            moved = true;
        }
    }
    return moved ? 1 : 0;
}
