/*
 * Keeps a ring of recent positions with their facings, and measures along it so that followers can
 * be placed on or moved over the same path. Distances are horizontal, while height is interpolated
 * along with the rest of the point. An index names the trail point ahead of a position, and both
 * walking methods keep to that.
 */
#include "CServerPartyFollow.h"

#include <cmath>

namespace {

float TrailDist2d(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Only slot 0 is rewritten; the count of 1 keeps GetPointBackFromStart off the older points.
void CServerFollowTrail::Reset(const Vector& point, float yawDegrees) {
    m_nNewest = 0;
    m_nCount = 1;
    m_vPoints[0] = point;
    m_fFacing[0] = yawDegrees;
}

void CServerFollowTrail::ProcessPoint(const Vector& point, float yawDegrees, float spacing) {
    if (m_nCount == 0 || m_nNewest < 0) {
        Reset(point, yawDegrees);
        return;
    }
    // Measured from the last recorded point, so short steps add up until they reach the spacing.
    if (TrailDist2d(point, m_vPoints[m_nNewest]) < spacing) {
        return;
    }
    m_nNewest = Next(m_nNewest);
    m_vPoints[m_nNewest] = point;
    m_fFacing[m_nNewest] = yawDegrees;
    if (m_nCount < kPoints) {
        ++m_nCount;
    }
}

float CServerFollowTrail::AdvancePointOnPath(Vector* point, int32_t* index, const Vector& target,
                                             int32_t targetIndex, float distance) const {
    Vector p = *point;
    int32_t i = *index < 0 || *index >= kPoints ? 0 : *index;
    float left = distance;
    // The guard ends the walk after one lap of the ring, even if targetIndex is never met.
    for (int guard = 0; guard < kPoints; ++guard) {
        const Vector goal = i == targetIndex ? target : m_vPoints[i];
        const float d = TrailDist2d(p, goal);
        if (d >= left) {
            if (d > 0.0f) {
                // With points at x 1 and 2 ahead, a start at 0.5 and distance 0.75, the first leg
                // uses 0.5 and the second ends at 1.25.
                p = p + (goal - p) * (left / d);
            }
            left = 0.0f;
            break;
        }
        p = goal;
        left -= d;
        if (i == targetIndex || i == m_nNewest) {
            break;
        }
        i = Next(i);
    }
    *point = p;
    *index = i;
    return left;
}

int CServerFollowTrail::GetPointBackFromStart(float distance, Vector* out, int32_t* index) const {
    if (m_nCount < 2 || m_nNewest < 0) {
        return 0;
    }
    int32_t i = m_nNewest;
    float left = distance;
    // A count of n points has n - 1 legs. With points at 10, 8 and 6 and distance 3, the result is
    // 7 and the index is that of 8.
    for (int n = 1; n < m_nCount; ++n) {
        const int32_t before = Prev(i);
        const float d = TrailDist2d(m_vPoints[i], m_vPoints[before]);
        if (d >= left) {
            *out = d > 0.0f ? m_vPoints[i] + (m_vPoints[before] - m_vPoints[i]) * (left / d) : m_vPoints[i];
            *index = i;
            return 1;
        }
        left -= d;
        i = before;
    }
    return 0;
}

Vector CServerFollowTrail::RotatedOffset(int32_t i, const Vector& offset) const {
    // Degrees to radians; an index outside the ring uses slot 0.
    const float radians = m_fFacing[i < 0 || i >= kPoints ? 0 : i] * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vector(offset.x * c - offset.y * s, offset.x * s + offset.y * c, offset.z);
}
