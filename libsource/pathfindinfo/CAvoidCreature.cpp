/*
 * Leads a walker around a blocking creature by laying a hexagon about the blocker and splicing a
 * detour along its corners into the walker's waypoints. PlotPathAroundCreature drives the work: it
 * builds the corners, finds where the route crosses them, tests the detour both ways round and
 * inserts the better one. Corners, crossings and the side flag are shared members, so
 * ComputeHexPoints must run before FindEntryAndExit, and that before FindPath. Waypoints are flat
 * x, y pairs: m_nWayPoints and m_nCurrentWayPoint count floats, while segments count points.
 */
#include "CAvoidCreature.h"

#include <algorithm>

#include "CAvoidCreatureServices.h"
#include "CPathfindInformation.h"
#include "Intersect.h"
#include "Quaternion.h"

// Added to both creatures' personal spaces, so the detour keeps a gap beyond their sum.
float fPlotAroundCreatureAditionalSpace = 0.2f;

namespace {

const char kPathFailScript[] = "k_def_pathfail01";
// Cosine of 30 degrees: a corner distance of R / cos 30 puts the sides R from the centre.
const float kCornerScale = 0.866025f;
// Compared with squared distances, so points within about 0.032 of each other count as touching.
const float kTouch = 0.001f;

float DistanceSquared(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return dot(d, d);
}

// Point 3 reads floats 6 and 7; callers keep point below m_nWayPoints / 2.
Vector WayPoint(const CPathfindInformation& info, int point) {
    return Vector(info.m_pfWayPoints[2 * point], info.m_pfWayPoints[2 * point + 1], 0.0f);
}

}  // namespace

// Reset leaves m_nSide alone, so the side choice carries over from one plot to the next.
CAvoidCreature::CAvoidCreature() : m_nSide(0) {
    Reset();
}

void CAvoidCreature::Reset() {
    for (Vector& c : m_vCorners) {
        c = Vector();
    }
    // -1 means that no crossing has been found, which FindEntryAndExit tests for.
    m_nEntrySegment = m_nEntrySide = m_nExitSegment = m_nExitSide = -1;
    m_vEntry = m_vExit = Vector();
}

void CAvoidCreature::ComputeHexPoints(const Vector& centre, const Vector& direction, float radius) {
    Reset();
    // Corner 0 lies straight behind the given direction. The radius is measured to the sides, so a
    // radius of 1.0 puts the corners about 1.155 from the centre.
    Vector offset = normalize(-direction) * (radius / kCornerScale);
    // A turn of minus 60 degrees orders the corners clockwise, which IsPointInHex relies on.
    Quaternion turn(zaxis, -1.0471976f);
    m_vCorners[0] = centre + offset;
    for (int i = 1; i < 6; ++i) {
        offset = turn * offset;
        m_vCorners[i] = centre + offset;
        m_vCorners[i].z =
            g_pAvoidCreatureServices ? g_pAvoidCreatureServices->ComputeHeight(m_vCorners[i]) : 0.0f;
    }
}

int CAvoidCreature::IsPointInHex(const Vector& p) const {
    for (int s = 0; s < 6; ++s) {
        Vector e = m_vCorners[(s + 1) % 6] - m_vCorners[s];
        // With clockwise corners, (e.y, -e.x) points into the hexagon, so a negative product means
        // p is outside this side. A point exactly on a side counts as inside, and the zero z keeps
        // height from affecting the sign.
        if (dot(normalize(p - m_vCorners[s]), normalize(Vector(e.y, -e.x, 0.0f))) < 0.0f) {
            return 0;
        }
    }
    return 1;
}

int CAvoidCreature::GetClosestPointTo(const Vector& p) const {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (DistanceSquared(p, m_vCorners[i]) < DistanceSquared(p, m_vCorners[best])) {
            best = i;
        }
    }
    return best;
}

// The first crossing waits in the exit fields until a later one pushes it
// into the entry fields.
void CAvoidCreature::RecordCrossing(int side, int segment, const Vector& p, int& count) {
    // After crossings A, B and C, the entry holds B and the exit holds C.
    if (count > 0) {
        m_nEntrySide = m_nExitSide;
        m_nEntrySegment = m_nExitSegment;
        m_vEntry = m_vExit;
    }
    m_nExitSide = side;
    m_nExitSegment = segment;
    m_vExit = p;
    ++count;
}

int CAvoidCreature::FindEntryAndExit(const CPathfindInformation& info) {
    int points = info.m_nWayPoints / 2;
    if (info.m_pfWayPoints == nullptr || points <= 0) {
        return 0;
    }
    int count = 0;
    // Segment k runs from point k - 1 to point k; InsertPathSegmentBetween relies on this
    // numbering.
    for (int k = 1; k < points; ++k) {
        Vector prev = WayPoint(info, k - 1);
        Vector cur = WayPoint(info, k);
        for (int s = 0; s < 6; ++s) {
            const Vector& c0 = m_vCorners[s];
            const Vector& c1 = m_vCorners[(s + 1) % 6];
            bool prevTouch = DistanceSquared(prev, c0) < kTouch || DistanceSquared(prev, c1) < kTouch;
            bool curTouch = DistanceSquared(cur, c0) < kTouch || DistanceSquared(cur, c1) < kTouch;
            int touching = (DistanceSquared(prev, c0) < kTouch) + (DistanceSquared(prev, c1) < kTouch) +
                           (DistanceSquared(cur, c0) < kTouch) + (DistanceSquared(cur, c1) < kTouch);
            // A segment with both ends on this side's corners runs along the side instead of
            // across it, so its own end points serve as the crossings.
            if (touching >= 2) {
                // The start is taken only while nothing is recorded; otherwise a point already
                // stored as the end of the previous segment would be pushed in twice.
                if (count == 0 && prevTouch) {
                    RecordCrossing(s, k, prev, count);
                }
                if (curTouch) {
                    RecordCrossing(s, k, cur, count);
                }
            }
            Vector hit;
            if (IntersectLineSegments2d(prev, cur, c0, c1, hit)) {
                RecordCrossing(s, k, hit, count);
                break;
            }
        }
    }
    // A lone crossing sits in the exit fields. The entry is then made up from the hexagon corner
    // nearest the waypoint before the current one: with m_nCurrentWayPoint at 6, that is point 2,
    // and the entry segment is 2 as well.
    if (m_nEntrySide == -1) {
        if (m_nExitSide == -1) {
            return 0;
        }
        int before = std::max(info.m_nCurrentWayPoint - 2, 0) / 2;
        before = std::min(before, points - 1);
        m_nEntrySide = GetClosestPointTo(WayPoint(info, before));
        m_vEntry = m_vCorners[m_nEntrySide];
        m_nEntrySegment = info.m_nCurrentWayPoint - 2 > 1 ? (info.m_nCurrentWayPoint - 2) / 2 : 0;
        ++count;
    }
    if (m_nExitSide == -1) {
        m_nExitSide = GetClosestPointTo(WayPoint(info, points - 1));
        m_vExit = m_vCorners[m_nExitSide];
        m_nExitSegment = points;
        ++count;
    }
    return count >= 2;
}

CAvoidCreaturePath CAvoidCreature::FindPath() const {
    // Two crossings on one side need no corner between them, so both values of m_nSide give the
    // same straight path.
    if (m_nEntrySide == m_nExitSide) {
        CAvoidCreaturePath path;
        path.points[path.count++] = m_vEntry;
        path.points[path.count++] = m_vExit;
        return path;
    }
    return m_nSide ? FindPath_Left() : FindPath_Right();
}

CAvoidCreaturePath CAvoidCreature::FindPath_Left() const {
    CAvoidCreaturePath path;
    path.points[path.count++] = m_vEntry;
    // Side s runs from corner s to corner s + 1, so walking downwards reaches the exit side at its
    // higher corner. Entry side 1 and exit side 3 give corners 1, 0, 5, 4.
    int last = (m_nExitSide + 1) % 6;
    // Adding 5 modulo 6 steps back by one without going negative.
    for (int c = m_nEntrySide, n = 0; n < 6; c = (c + 5) % 6, ++n) {
        path.points[path.count++] = m_vCorners[c];
        if (c == last) {
            break;
        }
    }
    path.points[path.count++] = m_vExit;
    return path;
}

CAvoidCreaturePath CAvoidCreature::FindPath_Right() const {
    CAvoidCreaturePath path;
    path.points[path.count++] = m_vEntry;
    // Walking upwards leaves the entry side by its higher corner: entry side 1 and exit side 3
    // give corners 2 and 3.
    for (int c = (m_nEntrySide + 1) % 6, n = 0; n < 6; c = (c + 1) % 6, ++n) {
        path.points[path.count++] = m_vCorners[c];
        if (c == m_nExitSide) {
            break;
        }
    }
    path.points[path.count++] = m_vExit;
    return path;
}

int CAvoidCreature::SideClearOfObstructions(uint64_t walkerId, const Vector& from, const Vector& to,
                                            uint64_t* blockingId) const {
    CPathfindInformation* info =
        g_pAvoidCreatureServices ? g_pAvoidCreatureServices->GetPathfindInformation(walkerId) : nullptr;
    if (info == nullptr) {
        return 0;
    }
    uint64_t hit = CPathfindInformation::INVALID_OBJECT_ID;
    int result = g_pAvoidCreatureServices->TestDirectLine(walkerId, from, to, info->m_fPersonalSpace,
                                                          info->m_fHeight, &hit);
    // Only -3 passes on an object id; other failures leave blockingId as the caller set it.
    if (result == -3) {
        *blockingId = hit;
    }
    return result == 1;
}

int CAvoidCreature::IsPathClear(uint64_t walkerId, const CAvoidCreaturePath& path,
                                uint64_t* blockingId) const {
    *blockingId = CPathfindInformation::INVALID_OBJECT_ID;
    // Stops at the first blocked leg. An id still invalid after a return of 0 means that no
    // particular object was named.
    for (int i = 1; i < path.count; ++i) {
        if (!SideClearOfObstructions(walkerId, path.points[i - 1], path.points[i], blockingId)) {
            return 0;
        }
    }
    return 1;
}

void CAvoidCreature::InsertPathSegmentBetween(int entrySegment, int exitSegment,
                                              const CAvoidCreaturePath& path,
                                              CPathfindInformation& info) const {
    int points = info.m_pfWayPoints ? info.m_nWayPoints / 2 : 0;
    int head = std::clamp(entrySegment, 0, points);
    // Entry and exit share a segment only when the exit point is that
    // segment's end point or the walker has already passed it.
    int tail = std::clamp(exitSegment + (entrySegment == exitSegment ? 1 : 0), 0, points);
    // With 5 points, entry segment 2, exit segment 3 and a path of 4, points 0 and 1 are kept,
    // point 2 is replaced, and points 3 and 4 follow: 8 points, or 16 floats.
    int total = head + path.count + (points - tail);
    float* out = new float[2 * total];
    float* p = out;
    for (int i = 0; i < head; ++i) {
        *p++ = info.m_pfWayPoints[2 * i];
        *p++ = info.m_pfWayPoints[2 * i + 1];
    }
    for (int i = 0; i < path.count; ++i) {
        *p++ = path.points[i].x;
        *p++ = path.points[i].y;
    }
    for (int i = tail; i < points; ++i) {
        *p++ = info.m_pfWayPoints[2 * i];
        *p++ = info.m_pfWayPoints[2 * i + 1];
    }
    // The old array is freed only after its points are copied. Pointers into it are dead from here
    // on, and the caller must adjust m_nCurrentWayPoint itself.
    delete[] info.m_pfWayPoints;
    info.m_pfWayPoints = out;
    info.m_nWayPoints = 2 * total;
}

// Needs the services to be set. The id is stored before the script runs, and an invalid id clears
// an earlier one.
void CAvoidCreature::NoteFoundEnemy(uint64_t walkerId, uint64_t creatureId) const {
    CPathfindInformation* info = g_pAvoidCreatureServices->GetPathfindInformation(walkerId);
    if (info) {
        info->m_oidFoundEnemy = creatureId;
    }
    g_pAvoidCreatureServices->RunScript(kPathFailScript, walkerId);
}

// Returns 1 when a detour was inserted, -2 when the route ends inside the hexagon, and 0 when
// plotting stops for another reason.
int CAvoidCreature::PlotPathAroundCreature(uint64_t walkerId, uint64_t blockerId) {
    CAvoidCreatureServices* services = g_pAvoidCreatureServices;
    CPathfindInformation* walker = services ? services->GetPathfindInformation(walkerId) : nullptr;
    if (walker == nullptr) {
        return 0;
    }
    CPathfindInformation* blocker = services->GetPathfindInformation(blockerId);
    Vector blockerPos =
        blockerId != CPathfindInformation::INVALID_OBJECT_ID ? services->GetPosition(blockerId) : Vector();
    // Stored before the later exits, so the blocker is noted even if no detour follows.
    walker->m_oidBlockingCreature = blockerId;
    walker->m_vBlockerPosition = blockerPos;
    if (blocker == nullptr) {
        return 0;
    }
    if (services->GetReputation(blockerId, walkerId) <= 10) {
        NoteFoundEnemy(walkerId, blockerId);
        if (services->GetCommandable(walkerId)) {
            return 0;
        }
        // The script may have removed either creature.
        walker = services->GetPathfindInformation(walkerId);
        blocker = services->GetPathfindInformation(blockerId);
        if (walker == nullptr || blocker == nullptr) {
            return 0;
        }
    }
    // Personal spaces of 0.5 each and the starting gap of 0.2 give 1.2.
    float radius = blocker->m_fCreaturePersonalSpace + walker->m_fCreaturePersonalSpace +
                   fPlotAroundCreatureAditionalSpace;
    ComputeHexPoints(blockerPos, services->GetOrientation(walkerId), radius);
    if (walker->m_pfWayPoints && walker->m_nWayPoints >= 2 &&
        IsPointInHex(WayPoint(*walker, walker->m_nWayPoints / 2 - 1))) {
        return -2;
    }
    if (!FindEntryAndExit(*walker)) {
        return 0;
    }
    uint64_t blockA, blockB;
    CAvoidCreaturePath pathA = FindPath();
    int clearA = IsPathClear(walkerId, pathA, &blockA);
    // The flag is not flipped back, so the next plot by this object tries the other side first.
    m_nSide = !m_nSide;
    CAvoidCreaturePath pathB = FindPath();
    int clearB = IsPathClear(walkerId, pathB, &blockB);
    auto score = [](int clear, uint64_t block) {
        // A clear side beats one blocked by a named object, and a side blocked by anything else is
        // ruled out.
        return clear ? 2 : (block != CPathfindInformation::INVALID_OBJECT_ID ? 1 : 0);
    };
    int scoreA = score(clearA, blockA), scoreB = score(clearB, blockB);
    const CAvoidCreaturePath* taken = nullptr;
    uint64_t takenBlock = CPathfindInformation::INVALID_OBJECT_ID;
    // The comparison is strict, so a tie goes to the side tried first.
    if (scoreB > scoreA) {
        taken = &pathB;
        takenBlock = clearB ? takenBlock : blockB;
    } else if (scoreA > 0) {
        taken = &pathA;
        takenBlock = clearA ? takenBlock : blockA;
    }
    if (taken == nullptr) {
        NoteFoundEnemy(walkerId, CPathfindInformation::INVALID_OBJECT_ID);
        return 0;
    }
    InsertPathSegmentBetween(m_nEntrySegment, m_nExitSegment, *taken, *walker);
    // A walker already past the entry is sent back to the first detour point: entry segment 2
    // turns a current index of 8 into 4.
    if (2 * m_nEntrySegment < walker->m_nCurrentWayPoint) {
        walker->m_nCurrentWayPoint = std::max(2 * m_nEntrySegment, 0);
    }
    // A side blocked by a named creature is still taken, but a hostile one is reported after the
    // path is in place.
    if (takenBlock != CPathfindInformation::INVALID_OBJECT_ID &&
        services->GetReputation(takenBlock, walkerId) <= 10) {
        NoteFoundEnemy(walkerId, takenBlock);
    }
    return 1;
}
