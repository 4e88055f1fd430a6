// The depth-first chain search over the area's path points and the successor
// lists it expands.
#include <algorithm>
#include <cmath>
#include <utility>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSObject.h"
#include "CWalkHitInfo.h"

namespace {

// Searches depth first for a chain of connected path points whose cost stays within a given bound.
// Each step asks for the successors of a point, priced by length or by a detour around a blocking
// creature or object and ordered by distance to the end point, and then descends into them in that
// order. The transposition table stops repeated work on points reached before, and the chain under
// construction is shared by all levels of the recursion. An abort flag, raised by the depth or
// expansion limit, unwinds the whole search.
float Distance2D(float ax, float ay, float bx, float by) {
    const float dx = bx - ax;
    const float dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Returns the number of usable successors and hands the list to the caller, who must delete it
// even when the count is 0. Out is null only when the point or the end is out of range.
int CQVSArea::PathPointDFSGenerateSuccessors(uint32_t point, uint32_t end, CQVSPathPointSuccessors** out) {
    *out = nullptr;
    if (m_pPathPoints == nullptr || point >= m_nPathPointCount || end >= m_nPathPointCount) {
        return 0;
    }
    const CQVSPathPoint& a = m_pPathPoints[point];
    const CQVSPathPoint& e = m_pPathPoints[end];
    SearchState* state = m_pCurrentSearchState;
    const float r = state != nullptr ? state->m_fPersonalSpace : 0.0f;
    CQVSPathPointSuccessors* list = new CQVSPathPointSuccessors[a.m_nConnections > 0 ? a.m_nConnections : 1];
    int count = 0;
    for (uint32_t k = 0; k < a.m_nConnections; ++k) {
        const uint32_t slot = a.m_nFirstConnection + k;
        if (m_pConnections == nullptr || slot >= m_nConnectionCount ||
            m_pConnections[slot] >= m_nPathPointCount) {
            continue;
        }
        const uint32_t next = m_pConnections[slot];
        const CQVSPathPoint& b = m_pPathPoints[next];
        const Vector from(a.m_fX, a.m_fY, 0.0f);
        const Vector to(b.m_fX, b.m_fY, 0.0f);
        float cost = Distance2D(a.m_fX, a.m_fY, b.m_fX, b.m_fY);
        uint64_t blocker = kNoObject;
        CWalkHitInfo creatureHit;
        if (!NoCreaturesOnLine(from, to, state, 0, &blocker, 0, &creatureHit)) {
            CGameObject* object = blocker != kNoObject ? LookUp(blocker) : nullptr;
            CQVSObject* blocking = object != nullptr ? object->AsQVSObject() : nullptr;
            // Without a known blocking object there is no position to plan a detour around, so the
            // connection is dropped.
            if (blocking == nullptr) {
                continue;
            }
            float space = 0.0f;
            CQVSCreature* creature = object->AsQVSCreature();
            if (creature != nullptr && s_cSightCalls.GetPersonalSpace != nullptr) {
                space = s_cSightCalls.GetPersonalSpace(creature);
            }
            // Around the blocker on the left of the way.
            Vector n(-(b.m_fY - a.m_fY), b.m_fX - a.m_fX, 0.0f);
            const float length = std::sqrt(n.x * n.x + n.y * n.y);
            // Two points at the same place give a zero normal; it is left as it is to avoid
            // dividing by zero.
            if (length > 0.0f) {
                n.x /= length;
                n.y /= length;
            }
            // The way from (0,0) to (8,0) has the left normal (0,1). With a blocker at (4,0) and
            // space + r = 3 the detour passes (4,3), so the cost is 5 + 5 = 10 instead of 8. The
            // connection stays usable but becomes dearer.
            const float dx = blocking->m_vPosition.x + n.x * (space + r);
            const float dy = blocking->m_vPosition.y + n.y * (space + r);
            cost = Distance2D(a.m_fX, a.m_fY, dx, dy) + Distance2D(dx, dy, b.m_fX, b.m_fY);
        }
        uint64_t staticId = kNoObject;
        CWalkHitInfo staticHit;
        const float lowZ = std::min(from.z, to.z) - 1000.0f;
        const float highZ = std::max(from.z, to.z) + 1000.0f;
        if (!NoNonWalkPolysDetailed(from, to, lowZ, highZ, r, &staticId, nullptr, 0, &staticHit, 0)) {
            CGameObject* object = staticId != kNoObject ? LookUp(staticId) : nullptr;
            CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr;
            // Placeables and static doors close the connection. Other hits, such as a door that is
            // not static, leave it open at the cost found above.
            if (object != nullptr &&
                (object->AsQVSPlaceable() != nullptr || (door != nullptr && door->m_bStatic))) {
                continue;
            }
        }
        list[count].m_nPathPoint = next;
        list[count].m_fCost = cost;
        list[count].m_fDistanceToEnd = Distance2D(b.m_fX, b.m_fY, e.m_fX, e.m_fY);
        ++count;
        // Moves the new entry forward until the list is again in ascending distance to the end.
        // Adding 5 to {3, 7} gives {3, 5, 7}, so the search tries the most promising point first.
        for (int i = count - 1; i > 0; --i) {
            if (!(list[i].m_fDistanceToEnd > list[i - 1].m_fDistanceToEnd)) {
                std::swap(list[i], list[i - 1]);
            }
        }
    }
    *out = list;
    return count;
}

// Here g is the cost spent so far and c is the budget left; what one gains the other loses, so
// their sum stays near the bound of the first call. Returns 1 once the end is reached within the
// budget.
int CQVSArea::PathPointDFSearch(int depth, float g, float c, uint32_t point, uint32_t end) {
    if (depth < 0 || m_pPathPoints == nullptr || point >= m_nPathPointCount || end >= m_nPathPointCount) {
        return 0;
    }
    // Resizing cuts off entries left by deeper failed branches. Once the end is found no level
    // writes again, so the chain holds exactly the points from start to end.
    m_aPathPointChain.resize(depth + 1);
    m_aPathPointChain[depth] = static_cast<int32_t>(point);
    if (point == end) {
        return 1;
    }
    const CQVSPathPoint& p = m_pPathPoints[point];
    const CQVSPathPoint& e = m_pPathPoints[end];
    // No route is shorter than the straight line, and detours only add cost. With 30 left and the
    // end 40 away, this branch cannot succeed.
    if (Distance2D(p.m_fX, p.m_fY, e.m_fX, e.m_fY) > c) {
        return 0;
    }
    float storedG = 0.0f;
    float storedC = 0.0f;
    // Skips a point already reached more cheaply, or already searched with at least this much
    // budget. When the bound rises from 60 to 85, the start is stored with g = 0 and c = 60, so
    // neither test holds and it is opened again.
    if (PathPointDFSTransTableGet(p.m_fX, p.m_fY, &storedG, &storedC) && (storedG < g || storedC >= c)) {
        return 0;
    }
    if (depth >= kPathPointMaxDepth) {
        m_bPathPointAbort = 1;
        return 0;
    }
    // The flag set here keeps the loop below from descending, and the loops of the callers stop on
    // it as well.
    if (++m_nPathPointExpansions >= kPathPointMaxExpansions) {
        m_bPathPointAbort = 1;
    }
    CQVSPathPointSuccessors* list = nullptr;
    const int count = PathPointDFSGenerateSuccessors(point, end, &list);
    // Stored before descending, so that a branch that loops back here with a higher g is cut off
    // while the entry remains in the table.
    PathPointDFSTransTablePut(p.m_fX, p.m_fY, g, c);
    int result = 0;
    for (int i = 0; i < count && result == 0 && !m_bPathPointAbort; ++i) {
        result =
            PathPointDFSearch(depth + 1, g + list[i].m_fCost, c - list[i].m_fCost, list[i].m_nPathPoint, end);
    }
    delete[] list;
    return result;
}
