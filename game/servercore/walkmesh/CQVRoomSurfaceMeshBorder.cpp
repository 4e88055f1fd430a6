// The border of a room walkmesh: point-in-room tests along a ray, clipping
// and walking a segment across the room, and linking neighbouring rooms.
#include "CQVRoomSurfaceMesh.h"
#include "Intersect.h"
#include "Plane.h"

namespace {

// Below a length of 1e-9 the result is the zero vector, which avoids dividing by zero.
Vector RoomSurfaceMeshBorderUnit(const Vector& v) {
    float length = magnitude(v);
    return length < 1e-9f ? Vector() : v / length;
}

// Squared and without z, so two distances can be compared without a square root. Heights play no
// part in clipping.
float HorizontalDistance2(const Vector& a, const Vector& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Squared, so the thresholds it is compared with are squared too: 0.01 stands for 0.1 units.
float Distance2(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return dot(d, d);
}

// Whether p lies on the segment from a to b in the horizontal plane.
bool OnSegment2d(const Vector& p, const Vector& a, const Vector& b) {
    // t is the place of p's projection along the segment, 0 at a and 1 at b. A segment with no
    // horizontal length has no such place and gives false.
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float length2 = ex * ex + ey * ey;
    if (length2 <= 0.0f) {
        return false;
    }
    const float t = ((p.x - a.x) * ex + (p.y - a.y) * ey) / length2;
    if (t < 0.0f || t > 1.0f) {
        return false;
    }
    const float dx = a.x + ex * t - p.x, dy = a.y + ey * t - p.y;
    // The limit is squared as well: p may be off the segment by 0.0001 units.
    return dx * dx + dy * dy <= 1e-8f;
}

}  // namespace

// An edge code is 3 * triangle + corner, which is also the place of the edge's start vertex in the
// index list. Code 7 is corner 1 of triangle 2.
int CQVRoomSurfaceMesh::EdgeStartIndex(int edge) const {
    return m_lTriangleIndices[m_lBorderEdges[edge].m_nEdge];
}

Vector CQVRoomSurfaceMesh::EdgeStart(int edge) const {
    return m_lVertices[EdgeStartIndex(edge)];
}

// m_lPerimeters holds running totals, so each loop begins where the one before it ends. With
// totals 4 and 7, edge 3 is followed by 0, edge 6 by 4, and edge 7 gives -1.
int CQVRoomSurfaceMesh::NextEdgeInLoop(int edge) const {
    int loopStart = 0;
    for (int32_t loopEnd : m_lPerimeters) {
        if (edge < loopEnd) {
            return edge + 1 < loopEnd ? edge + 1 : loopStart;
        }
        loopStart = loopEnd;
    }
    return -1;
}

// Inserts by distance along the direction, after entries of equal distance. Both lists take the
// insertion at the same place, because entry i of one belongs to entry i of the other.
void CQVRoomSurfaceMesh::AddCrossing(const Vector& direction, const Vector& point, int& count, int edge) {
    float key = dot(point, direction);
    size_t at = 0;
    while (at < m_lCrossingPoints.size() && dot(m_lCrossingPoints[at], direction) <= key) {
        ++at;
    }
    m_lCrossingPoints.insert(m_lCrossingPoints.begin() + at, point);
    m_lCrossingEdges.insert(m_lCrossingEdges.begin() + at, edge);
    ++count;
}

// Counts how often the border crosses the horizontal ray from start through end, which runs on
// beyond end. An odd count means start is inside. The crossings stay in the scratch lists for
// ComputeClippedLineSegment until the next call; edge is left alone when there are none.
int CQVRoomSurfaceMesh::IsPointInPolygon(const Vector& start, const Vector& end, int& edge) {
    m_lCrossingPoints.clear();
    m_lCrossingEdges.clear();
    int count = 0;
    // With start and end at the same x and y this is the zero vector, every offset below is 0 and
    // no crossing is found, so callers must pass two horizontally distinct points.
    Vector d = RoomSurfaceMeshBorderUnit(Vector(end.x - start.x, end.y - start.y, 0.0f));
    auto along = [&d](const Vector& p) { return dot(d, p); };
    // Signed offset from the ray's line: points with equal values lie on one line parallel to the
    // ray.
    auto side = [&d](const Vector& p) { return p.y * d.x - p.x * d.y; };
    auto add = [&](const Vector& point, int index) {
        if (count == 0) {
            edge = index;
        }
        AddCrossing(d, point, count, index);
    };
    float startSide = side(start);
    float startAlong = along(start);
    int loopStart = 0;
    for (int32_t loopEnd : m_lPerimeters) {
        for (int i = loopStart; i < loopEnd; ++i) {
            Vector a = EdgeStart(i);
            Vector b = EdgeStart(i + 1 < loopEnd ? i + 1 : loopStart);
            Vector previous = EdgeStart(i > loopStart ? i - 1 : loopEnd - 1);
            float sa = side(a), sb = side(b), sp = side(previous);
            // Strict on both sides, so a vertex exactly on the ray is left to the test below, and
            // sb - sa cannot be 0 in the division.
            if ((sa < startSide && startSide < sb) || (sb < startSide && startSide < sa)) {
                Vector crossing = a + (b - a) * ((startSide - sa) / (sb - sa));
                if (along(crossing) >= startAlong) {
                    add(crossing, i);
                }
            }
            if (sa == startSide) {
                // Each vertex is handled once, as the start of its own edge. One whose two
                // neighbours also lie on the ray's line is the middle of a straight run and adds
                // nothing.
                if (along(a) >= startAlong && !(sp == startSide && sb == startSide)) {
                    add(a, i);
                }
                // A vertex the border only touches counts twice.
                if (along(a) > startAlong && (sp - startSide) * (sb - startSide) > 0.0f) {
                    // Neighbours at offsets 2 and 3 give 6, so both lie on one side and the second
                    // entry keeps the parity; -2 and 3 give -6, a real crossing that counts once.
                    add(a, i);
                }
            }
        }
        loopStart = loopEnd;
    }
    // Edges are visited in loop order, not by distance, so the first one added need not be the
    // nearest; the front of the sorted list is.
    if (count >= 2) {
        edge = m_lCrossingEdges[0];
    }
    return count;
}

// Finds the first stretch of the segment that lies in the room and returns 0 when there is none.
// On success with a horizontal segment, edge names the border edge of the nearest crossing, even
// when end falls short of it.
int CQVRoomSurfaceMesh::ComputeClippedLineSegment(const Vector& start, const Vector& end,
                                                  Vector& clippedStart, Vector& clippedEnd, int& edge) {
    clippedStart = start;
    clippedEnd = end;
    Vector flatStart(start.x, start.y, 0.0f);
    Vector flatEnd(end.x, end.y, 0.0f);
    // A vertical segment gives no ray direction, so start is tested along +Y instead, and the
    // clipped points stay as given.
    if (flatStart == flatEnd) {
        return IsPointInPolygon(flatStart, flatStart + Vector(0.0f, 1.0f, 0.0f), edge) % 2 == 1 ? 1 : 0;
    }
    int crossings = IsPointInPolygon(flatStart, flatEnd, edge);
    if (crossings == 0) {
        return 0;
    }
    float toEnd = HorizontalDistance2(start, end);
    const Vector& first = m_lCrossingPoints[0];
    // Start is inside: with the first crossing at distance 4, an end at distance 6 is cut back to
    // the crossing, and an end at 3 is kept.
    if (crossings % 2 == 1) {
        clippedEnd = toEnd < HorizontalDistance2(start, first) ? end : first;
        return 1;
    }
    // Start is outside, and the segment stops before it reaches the border.
    if (toEnd < HorizontalDistance2(start, first)) {
        return 0;
    }
    // The count is even and not 0 here, so a second crossing exists.
    const Vector& second = m_lCrossingPoints[1];
    clippedStart = first;
    clippedEnd = toEnd < HorizontalDistance2(start, second) ? end : second;
    return 1;
}

// Walks from triangle to triangle towards end, collecting the lowest and highest surface heights.
// Returns 1 when end is reached or the walk leaves through an edge without a neighbour, else 0.
// The outputs may already be partly written when it returns 0.
int CQVRoomSurfaceMesh::ClippedLineSegmentWalkable(const Vector& start, Vector end, Vector& clippedStart,
                                                   Vector& clippedEnd, float& lowestZ, float& highestZ,
                                                   int& edge) {
    if (!ComputeClippedLineSegment(start, end, clippedStart, clippedEnd, edge)) {
        return 0;
    }
    // The direction of travel decides which triangle is taken when start lies on a shared edge.
    int triangle = FindTriangle(start, 1, end - start);
    if (triangle == -1) {
        return 0;
    }
    // Height of a triangle's surface under p, from a vertical segment.
    auto surface = [this](int t, const Vector& p, float& height) {
        Vector corners[3] = {TriangleVertex(t, 0), TriangleVertex(t, 1), TriangleVertex(t, 2)};
        Vector point;
        if (!polyhit(corners, 3, Vector(p.x, p.y, 1000.0f), Vector(p.x, p.y, -1000.0f), &point, nullptr)) {
            return false;
        }
        height = point.z;
        return true;
    };
    bool first = true;
    auto extremes = [&](float height) {
        if (first) {
            lowestZ = highestZ = height;
            first = false;
        } else if (height >= highestZ) {
            highestZ = height;
        } else if (height <= lowestZ) {
            lowestZ = height;
        }
    };
    float height = start.z;
    // FindTriangle may have found the triangle with a nudged point, so the vertical segment
    // through start itself can miss it; the triangle's plane then gives the height.
    if (!surface(triangle, start, height)) {
        height = ComputeHeight(triangle, start);
    }
    clippedStart.z = height;
    Vector current(start.x, start.y, height);
    for (int visited = 1;; ++visited) {
        extremes(height);
        const Vector* v[3] = {&TriangleVertex(triangle, 0), &TriangleVertex(triangle, 1),
                              &TriangleVertex(triangle, 2)};
        bool inside[3];
        int insideCount = 0;
        for (int k = 0; k < 3; ++k) {
            Vector side = *v[(k + 1) % 3] - *v[k];
            Vector toEnd = end - *v[k];
            // The cross product is at least 0 when end is left of the edge or on it, which is the
            // inner side of a counter-clockwise triangle. Edge (1,0) with toEnd (0.5,2) gives 2.
            inside[k] = side.x * toEnd.y - side.y * toEnd.x >= 0.0f;
            insideCount += inside[k] ? 1 : 0;
        }
        if (insideCount == 3) {
            float endHeight = end.z;
            if (surface(triangle, end, endHeight)) {
                end.z = endHeight;
                clippedEnd.z = endHeight;
            }
            extremes(endHeight);
            return 1;
        }
        // No point is outside all three edges of a counter-clockwise triangle, so this one is
        // wound the other way seen from above, and the walk cannot go on.
        if (insideCount == 0) {
            return 0;
        }
        static const int kTryOrder[3] = {2, 1, 0};
        int crossed = -1;
        Vector crossing;
        for (int k : kTryOrder) {
            if (inside[k]) {
                continue;
            }
            const Vector& a = *v[k];
            const Vector& b = *v[(k + 1) % 3];
            if (IntersectLineSegments2d(current, end, a, b, crossing)) {
                crossed = k;
                break;
            }
            // A walk that starts on this edge leaves through it at once; the
            // intersection of segments that touch at an end is lost to rounding.
            if (OnSegment2d(current, a, b)) {
                // The position does not change in this step; just the triangle does.
                crossing = current;
                crossed = k;
                break;
            }
            // One edge alone has end on its outer side, and it has just failed, so there is no
            // other candidate.
            if (insideCount == 2) {
                break;
            }
        }
        // The limit ends a walk that keeps circling. The last permitted triangle may still contain
        // end, but it cannot be left.
        if (crossed == -1 || visited >= kMaxWalkTriangles) {
            return 0;
        }
        height = crossing.z;
        current = crossing;
        // No neighbour means an open edge: the walk stops there and counts as a success.
        int32_t neighbour = Neighbour(3 * triangle + crossed);
        if (neighbour == -1) {
            extremes(height);
            return 1;
        }
        triangle = neighbour / 3;
    }
}

int CQVRoomSurfaceMesh::GetEdgeVertex(int edge, Vector& v) const {
    if (edge < 0 || edge >= GetBorderEdgeCount()) {
        v = Vector();
        return 0;
    }
    v = LocalToWorld(EdgeStart(edge));
    return 1;
}

int CQVRoomSurfaceMesh::GetEdgeVertices(int edge, Vector& a, Vector& b) const {
    if (edge < 0 || edge >= GetBorderEdgeCount()) {
        a = Vector();
        b = Vector();
        return 0;
    }
    a = LocalToWorld(EdgeStart(edge));
    b = LocalToWorld(EdgeStart(edge + 1 < GetBorderEdgeCount() ? edge + 1 : 0));
    return 1;
}

int CQVRoomSurfaceMesh::GetAdjacentRoom(int edge) const {
    if (edge < 0 || edge >= GetBorderEdgeCount()) {
        return -1;
    }
    return m_lBorderEdges[edge].m_nTransition;
}

// Links border edges that coincide in world space. Two rooms run along a shared edge in opposite
// directions, so the start of one is matched with the end of the other, within 0.1 units. Both
// meshes are written, and a later match replaces an earlier one while still being counted.
int CQVRoomSurfaceMesh::SetRoomAdjacency(CQVRoomSurfaceMesh* other, int thisRoomIndex, int otherRoomIndex) {
    if (m_bResourceBacked || other == nullptr) {
        return 0;
    }
    // Each edge from its start vertex to the start of the next edge of its loop.
    auto ends = [](const CQVRoomSurfaceMesh& mesh, std::vector<Vector>& from, std::vector<Vector>& to) {
        int count = mesh.GetBorderEdgeCount();
        for (int i = 0; i < count; ++i) {
            int next = mesh.NextEdgeInLoop(i);
            from.push_back(mesh.LocalToWorld(mesh.EdgeStart(i)));
            // An edge in no loop gets a zero-length entry to keep the lists in step with the
            // border edges; the matching below skips it.
            to.push_back(next == -1 ? from.back() : mesh.LocalToWorld(mesh.EdgeStart(next)));
        }
    };
    std::vector<Vector> thisFrom, thisTo, otherFrom, otherTo;
    ends(*this, thisFrom, thisTo);
    ends(*other, otherFrom, otherTo);
    int pairs = 0;
    for (size_t i = 0; i < thisFrom.size(); ++i) {
        if (NextEdgeInLoop(static_cast<int>(i)) == -1) {
            continue;
        }
        for (size_t j = 0; j < otherFrom.size(); ++j) {
            if (other->NextEdgeInLoop(static_cast<int>(j)) != -1 &&
                Distance2(thisFrom[i], otherTo[j]) < 0.01f && Distance2(thisTo[i], otherFrom[j]) < 0.01f) {
                m_lBorderEdges[i].m_nTransition = otherRoomIndex;
                other->m_lBorderEdges[j].m_nTransition = thisRoomIndex;
                ++pairs;
            }
        }
    }
    return pairs;
}

// Pulls the other room's border vertices onto this room's. tolerance is compared with a squared
// distance, so 0.01 reaches 0.1 units. A vertex already in place still counts as a move when
// tolerance is above 0.
int CQVRoomSurfaceMesh::WeldEdgeVertices(CQVRoomSurfaceMesh* other, float tolerance) {
    if (m_bResourceBacked || other == nullptr) {
        return 0;
    }
    int moves = 0;
    int otherEdges = other->GetBorderEdgeCount();
    for (int i = 0; i < GetBorderEdgeCount(); ++i) {
        Vector here = LocalToWorld(EdgeStart(i));
        for (int j = 0; j < otherEdges; ++j) {
            // A reference to the shared vertex itself, so every triangle that uses its index moves
            // along.
            Vector& there = other->m_lVertices[other->EdgeStartIndex(j)];
            if (Distance2(here, other->LocalToWorld(there)) < tolerance) {
                there = other->WorldToLocal(here);
                ++moves;
            }
        }
    }
    return moves;
}
