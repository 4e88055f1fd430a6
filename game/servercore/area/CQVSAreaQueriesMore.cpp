/*
 * Answers spatial questions about an area: which room lies under a point, which door a move
 * crosses, which sub-areas a point or line touches, and where a creature could stand. The location
 * searches build candidate points, set their z with ComputeHeight and drop those that
 * TestSafeLocationPoint refuses. They store the caller's SearchState in m_pCurrentSearchState and
 * leave it there on return, so that state has to live as long as the member is used. The sub-area
 * queries append to the caller's list and skip ids it already holds, so one list can be carried
 * through several calls.
 */
#include <algorithm>
#include <cmath>

#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSRoom.h"
#include "CQVSTrigger.h"
#include "Intersect.h"

namespace {

bool Contains(const CQelArrayList<uint64_t>* ids, uint64_t id) {
    for (int i = 0; i < ids->m_nCount; ++i) {
        if (ids->m_pData[i] == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

CQVSRoom* CQVSArea::GetRoom(int index) {
    return index >= 0 && index < m_nRoomCount ? &m_pRooms[index] : nullptr;
}

// Drops a vertical segment from 1000 above p to 1000 below, so p.z need not match the floor. Rooms
// are tested in index order: where two overlap in plan, the lower index wins, whatever its height.
// The answer is -1 when no room is hit.
int CQVSArea::GetRoomIndex(const Vector& p, int allTriangles) {
    const Vector from(p.x, p.y, p.z + 1000.0f);
    const Vector to(p.x, p.y, p.z - 1000.0f);
    for (int i = 0; i < m_nRoomCount; ++i) {
        CQVRoomSurfaceMeshHitInfo hit;
        if (allTriangles ? m_pRooms[i].CheckAABBAll(from, to, hit)
                         : m_pRooms[i].CheckAABBWalkable(from, to, hit)) {
            return i;
        }
    }
    return -1;
}

// The point gives a layout room index, and m_pLayoutToAreRoom turns that into an index into the
// per-room arrays: layout room 3 mapped to 1 reads m_pAreRoomPsiRating[1]. A 0 also stands for no
// room, no map, or an entry at or past m_nAreRoomCount.
int32_t CQVSArea::GetRoomPsiRating(const Vector& p) {
    int index = GetRoomIndex(p, 0);
    if (m_nAreRoomCount <= 0 || index < 0 || m_pLayoutToAreRoom == nullptr ||
        m_pLayoutToAreRoom[index] >= m_nAreRoomCount) {
        return 0;
    }
    return m_pAreRoomPsiRating[m_pLayoutToAreRoom[index]];
}

uint8_t CQVSArea::GetRoomDisableWeather(const Vector& p) {
    int index = GetRoomIndex(p, 0);
    if (m_nAreRoomCount <= 0 || index < 0 || m_pLayoutToAreRoom == nullptr ||
        m_pLayoutToAreRoom[index] >= m_nAreRoomCount) {
        return 0;
    }
    return m_pAreRoomDisableWeather[m_pLayoutToAreRoom[index]];
}

uint64_t CQVSArea::GetDoorCrossed(const Vector& from, const Vector& to) {
    const Vector a(from.x, from.y, from.z + 0.5f);
    const Vector b(to.x, to.y, to.z + 0.5f);
    for (const StaticBox& box : m_aStaticBoxes) {
        CGameObject* object = LookUp(box.m_oid);
        CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr;
        if (door == nullptr || !BoxIntersect(a, b, box.m_vMin, box.m_vMax)) {
            continue;
        }
        const Vector& o = door->m_vOrientation;
        Vector da = a - door->m_vPosition;
        Vector db = b - door->m_vPosition;
        float sa = da.x * o.x + da.y * o.y + da.z * o.z;
        float sb = db.x * o.x + db.y * o.y + db.z * o.z;
        // The dot products tell on which side of the door each end lies, measured along its
        // orientation. Values of 0.4 and -0.2 are a crossing; 0.4 and 0.1 are not, even though the
        // segment meets the box. Exactly 0 counts with the negative side.
        if ((sa > 0.0f) != (sb > 0.0f)) {
            return box.m_oid;
        }
    }
    return kNoObject;
}

int CQVSArea::ComputeSafeLocationInDirection(const Vector& p, const Vector& direction, float distance,
                                             SearchState* state, int doorCheck, Vector* out) {
    if (state == nullptr) {
        return 0;
    }
    m_pCurrentSearchState = state;
    Vector q = p + direction;
    q.z = ComputeHeight(q, 0);
    if (TestSafeLocationPoint(q, state)) {
        *out = q;
        return 1;
    }
    // The door test is dropped for the whole search when q itself does not pass it.
    doorCheck = doorCheck && DoorCheckHolds(q, state);
    const float s = state->m_fPersonalSpace;
    Vector n(direction.x, direction.y, 0.0f);
    n.Normalize();
    const Vector m(n.y, -n.x, 0.0f);
    for (int i = 1; s > 0.0f && float(i) * s < distance; ++i) {
        // Row i lies i units ahead along n and has 2i + 1 points one unit apart, so row 2 tries
        // offsets -2 to 2. The points form a wedge that widens with distance, tried from left to
        // right because m is n turned clockwise.
        for (int j = -i; j <= i; ++j) {
            Vector c = p + n * float(i) + m * float(j);
            c.z = ComputeHeight(c, 0);
            if (!TestSafeLocationPoint(c, state)) {
                continue;
            }
            if (doorCheck &&
                !NoNonWalkPolysInDoors(p, c, std::min(p.z, c.z) - 0.1f, std::min(p.z, c.z) + state->m_fHeight,
                                       s, nullptr, nullptr, 0)) {
                continue;
            }
            *out = c;
            return 1;
        }
    }
    // Nothing in the wedge fits, so search in rings on all sides of p, with distance as the
    // radius.
    return ComputeSafeLocation(p, distance, state, doorCheck, out);
}

int CQVSArea::CountVisibleToPlayers(const Vector& p, int maximum) {
    if (m_pClientArea == nullptr) {
        return 0;
    }
    int count = 0;
    const Vector eye(p.x, p.y, p.z + 1.5f);
    for (int i = 0; i < m_aGameObjects.m_nCount && count < maximum; ++i) {
        CGameObject* object = LookUp(m_aGameObjects.m_pData[i]);
        CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (c == nullptr) {
            continue;
        }
        Vector d = c->m_vPosition - p;
        if (d.x * d.x + d.y * d.y + d.z * d.z > 900.0f) {
            continue;
        }
        Vector other(c->m_vPosition.x, c->m_vPosition.y, c->m_vPosition.z + 1.5f);
        if (ClearLineOfSight(eye, other, nullptr, nullptr, kNoObject, kNoObject, 0, 0)) {
            ++count;
        }
    }
    return count;
}

// Looks for the safe spot seen by the fewest creatures and returns 1 as soon as one is seen by
// none. A return of 0 can still leave the best partly seen spot in out; (-1, -1, -1) there means
// no spot was accepted.
int CQVSArea::ComputeNonVisibleLocation(const Vector& p, SearchState* state, int, Vector* out, float) {
    *out = Vector(-1.0f, -1.0f, -1.0f);
    if (state == nullptr) {
        return 0;
    }
    m_pCurrentSearchState = state;
    int best = 96;
    Vector start(p.x, p.y, ComputeHeight(p, 1));
    if (TestSafeLocationPoint(start, state)) {
        int c = CountVisibleToPlayers(p, 96);
        if (c < 96) {
            *out = start;
            best = c;
        }
        if (c == 0) {
            return 1;
        }
    }
    const float s = state->m_fPersonalSpace;
    auto consider = [&](float x, float y) {
        Vector c(x, y, p.z);
        c.z = ComputeHeight(c, 0);
        Vector d = c - p;
        if (!TestSafeLocationPoint(c, state) || d.x * d.x + d.y * d.y + d.z * d.z > 900.0f ||
            !ClearLineOfSight(p, c, nullptr, nullptr, kNoObject, kNoObject, 0, 0)) {
            return false;
        }
        // Using best as the cap ends the count once the candidate can't win: with best at 3 it
        // stops at 3, 3 < 3 fails, and the earlier spot stays.
        int seen = CountVisibleToPlayers(c, best);
        if (seen < best) {
            *out = c;
            best = seen;
        }
        return seen == 0;
    };
    for (int ring = 0; s > 0.0f && 1.0f + ring * s < 20.0f; ++ring) {
        const float d = 1.0f + ring * s;
        // Walks the two horizontal edges of the square ring. With s = 0.5 and d = 1 this gives
        // five x positions, and the small tolerance keeps rounding from losing the last one.
        for (int i = 0; p.x - d + i * s <= p.x + d + s * 0.001f; ++i) {
            if (consider(p.x - d + i * s, p.y - d) || consider(p.x - d + i * s, p.y + d)) {
                return 1;
            }
        }
        // The vertical edges start one step in and end one step short, since the rows above
        // already covered the corners.
        for (float x : {p.x - d, p.x + d}) {
            for (int j = 1; p.y - d + j * s <= p.y + d - s + s * 0.001f; ++j) {
                if (consider(x, p.y - d + j * s)) {
                    return 1;
                }
            }
        }
    }
    return 0;
}

int CQVSArea::IntersectingLineSegment(const Vector& from, const Vector& to, CQelArrayList<uint64_t>* ids) {
    int added = 0;
    for (int i = 0; i < m_aSubAreas.m_nCount; ++i) {
        uint64_t id = m_aSubAreas.m_pData[i];
        CGameObject* object = Contains(ids, id) ? nullptr : LookUp(id);
        if (object == nullptr) {
            continue;
        }
        int hit = 0;
        if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
            hit = trigger->LineSegmentIntersectTrigger(from, to);
        } else if (CQVSAreaOfEffectObject* aoe = object->AsQVSAreaOfEffectObject()) {
            hit = aoe->LineSegmentIntersectAreaOfEffect(from, to);
        } else if (CQVSEncounter* encounter = object->AsQVSEncounter()) {
            hit = encounter->LineSegmentIntersectActivateArea(from, to);
        }
        if (hit) {
            ids->Add(id);
            added = 1;
        }
    }
    return added;
}

// Unlike IntersectingLineSegment, this also tests doors found among the sub-areas. Returns 1 when
// at least one id was added, not when p is merely inside one already listed.
int CQVSArea::InSubAreas(const Vector& p, CQelArrayList<uint64_t>* ids) {
    int added = 0;
    int gone = -1;
    for (int i = 0; i < m_aSubAreas.m_nCount; ++i) {
        uint64_t id = m_aSubAreas.m_pData[i];
        if (Contains(ids, id)) {
            continue;
        }
        CGameObject* object = LookUp(id);
        if (object == nullptr) {
            gone = i;
            continue;
        }
        int inside = 0;
        if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
            inside = trigger->InTrigger(p);
        } else if (CQVSAreaOfEffectObject* aoe = object->AsQVSAreaOfEffectObject()) {
            inside = aoe->InAreaOfEffect(p);
        } else if (CQVSEncounter* encounter = object->AsQVSEncounter()) {
            inside = encounter->GetInActivateArea(p);
        } else if (CQVSDoor* door = object->AsQVSDoor()) {
            inside = door->InDoor(p);
        }
        if (inside) {
            ids->Add(id);
            added = 1;
        }
    }
    // Removal waits until the loop is over so that indices don't shift during the walk. Since gone
    // keeps the last stale index seen, one call drops at most one entry.
    if (gone >= 0) {
        m_aSubAreas.DelIndex(gone);
    }
    return added;
}
