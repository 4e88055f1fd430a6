// Path-point graph search of the area: the nearest visible path point, the
// depth-first chain search with its transposition table, and successor
// generation around creatures and static objects.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "CQVSArea.h"
#include "CWalkHitInfo.h"

// The sum can be negative for points left of or below the origin; the bucket
// is taken as the non-negative remainder so it always lies in the table.
int CQVSArea::PathPointBucket(float x, float y) {
    // For x = -400 and y = -100 the sum is -6800 - 2300 + 6000 = -3100. Its remainder is -28, and
    // adding 256 gives bucket 228. The casts drop the fraction, so points in the same whole unit
    // share a bucket and are told apart by the stored key.
    const int v = static_cast<int>(x) * 17 + static_cast<int>(y) * 23 + 6000;
    return ((v % 256) + 256) % 256;
}

// The table is one flat float array with four floats per entry: x, y, g and c. The g written here
// is what a later put compares with when it meets an unused entry.
void CQVSArea::PathPointDFSTransTableInitialize() {
    m_aPathPointTable.resize(kPathPointTableEntries * 4);
    for (int i = 0; i < kPathPointTableEntries; ++i) {
        float* entry = &m_aPathPointTable[i * 4];
        entry[0] = 0.0f;
        entry[1] = 0.0f;
        entry[2] = kPathPointEmptyCost;
        entry[3] = 0.0f;
    }
}

// Each bucket has two places, h and h + 256, and both are tried. A miss, which includes a table
// that was cleared, returns 0 with g and c set to zero.
int CQVSArea::PathPointDFSTransTableGet(float x, float y, float* g, float* c) {
    *g = 0.0f;
    *c = 0.0f;
    if (m_aPathPointTable.empty()) {
        return 0;
    }
    const int h = PathPointBucket(x, y);
    for (int slot : {h, h + 256}) {
        const float* entry = &m_aPathPointTable[slot * 4];
        // Exact float comparison works because the search passes the coordinates of a path point
        // unchanged to both put and get.
        if (entry[0] == x && entry[1] == y) {
            *g = entry[2];
            *c = entry[3];
            return 1;
        }
    }
    return 0;
}

// Creates the table on first use, then chooses one of the two places of the bucket. An entry of
// another point stays in the first place if its g is smaller, or if g is equal and its c is not
// larger. With g = 10 stored there, another point with g = 12 goes to h + 256, overwriting what
// that place held, while one with g = 8 replaces the first entry.
void CQVSArea::PathPointDFSTransTablePut(float x, float y, float g, float c) {
    if (m_aPathPointTable.empty()) {
        PathPointDFSTransTableInitialize();
    }
    const int h = PathPointBucket(x, y);
    const float* first = &m_aPathPointTable[h * 4];
    const bool otherKey = first[0] != x || first[1] != y;
    const bool keepFirst = otherKey && (first[2] < g || (first[2] == g && first[3] <= c));
    float* entry = &m_aPathPointTable[(keepFirst ? h + 256 : h) * 4];
    entry[0] = x;
    entry[1] = y;
    entry[2] = g;
    entry[3] = c;
}

// Orders the points by ascending x, which ClosestPathPoint relies on for its x limits and its
// early break. Points with equal x keep their relative order.
void CQVSArea::SortPathPoints() {
    const uint32_t n = m_nPathPointCount;
    if (n < 2 || m_pPathPoints == nullptr) {
        return;
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return m_pPathPoints[a].m_fX < m_pPathPoints[b].m_fX;
    });
    std::vector<uint32_t> newIndex(n);
    std::vector<CQVSPathPoint> sorted(n);
    for (uint32_t i = 0; i < n; ++i) {
        // newIndex is the inverse of order. If order is {2, 0, 1}, old point 2 moves to place 0,
        // so newIndex becomes {1, 2, 0}.
        newIndex[order[i]] = i;
        sorted[i] = m_pPathPoints[order[i]];
    }
    for (uint32_t i = 0; i < n; ++i) {
        m_pPathPoints[i] = sorted[i];
    }
    // Connection runs keep their places; only the indices they hold change.
    for (uint32_t i = 0; m_pConnections != nullptr && i < m_nConnectionCount; ++i) {
        // An index outside the point array has no new place and stays as it is; successor
        // generation skips such connections.
        if (m_pConnections[i] < n) {
            m_pConnections[i] = newIndex[m_pConnections[i]];
        }
    }
}

// Searches outwards in square rings around p and stops at the first ring that holds a point with a
// usable direct line. Without points or a search state it reports index 0 as a success; if no ring
// yields a point it returns 0 with index -1. The points must be sorted by x.
int CQVSArea::ClosestPathPoint(const Vector& p, int32_t* index) {
    SearchState* state = m_pCurrentSearchState;
    if (m_nPathPointCount == 0 || m_pPathPoints == nullptr || state == nullptr) {
        *index = 0;
        return 1;
    }
    const int last = static_cast<int>(m_nPathPointCount) - 1;
    const float minX = m_pPathPoints[0].m_fX;
    const float maxX = m_pPathPoints[last].m_fX;
    int best = -1;
    float bestDistance = 0.0f;
    int from = last;
    for (int k = 0; k < kPathPointRings; ++k) {
        const float outer = kPathPointRingStep * static_cast<float>(k + 1);
        const float inner = kPathPointRingStep * static_cast<float>(k) - 0.01f;
        // Clamping to the range of the points lets a position outside it still reach the edge.
        // With minX = 10, p.x = 0 and outer = 4, both limits become 10, so points at x = 10 are
        // considered.
        const float lowX = std::clamp(p.x - outer, minX, maxX);
        const float highX = std::clamp(p.x + outer, minX, maxX);
        // lowX does not grow from ring to ring, so from can carry on leftwards from where the
        // previous ring left it.
        while (from > 0 && m_pPathPoints[from].m_fX >= lowX) {
            --from;
        }
        for (int i = from; i <= last; ++i) {
            const CQVSPathPoint& point = m_pPathPoints[i];
            if (point.m_fX > highX) {
                break;
            }
            const float dx = point.m_fX - p.x;
            const float dy = point.m_fY - p.y;
            if (point.m_fX < lowX || std::fabs(dy) > outer) {
                continue;
            }
            // Points well inside the previous ring have already failed the line test. The 0.01
            // taken off inner makes points on the border get tested again instead of slipping
            // between two rings.
            if (k > 0 && std::fabs(dx) < inner && std::fabs(dy) < inner) {
                continue;
            }
            const float d = dx * dx + dy * dy;
            // The cheap comparison of squared distances comes before the line test, so points that
            // cannot win cost no geometry work.
            if (best >= 0 && d >= bestDistance) {
                continue;
            }
            const Vector to(point.m_fX, point.m_fY, 0.0f);
            const Vector at(p.x, p.y, 0.0f);
            CWalkHitInfo hit;
            const int line = TestDirectLine(at, to, state->m_fPersonalSpace, state->m_fHeight, &hit);
            if (line == 1 || line == -3) {
                best = i;
                bestDistance = d;
            }
        }
        // The ring decides before the distance does. With a ring edge at 10, a visible point at
        // offset (9, 9) is taken at distance 12.7, although (11, 0) would be nearer but belongs to
        // the next ring.
        if (best >= 0) {
            *index = best;
            return 1;
        }
    }
    *index = -1;
    return 0;
}
