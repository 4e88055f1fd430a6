/*
 * Tests segments and lines against polygons, boxes, spheres and each other, keeping no state
 * between calls. The polygon tests find where the signed distance to the plane reaches zero, then
 * check that point against the edges. The box test first classifies both ends and tries only the
 * faces the segment can enter through. The sphere and segment distance tests find the closest
 * points on the infinite lines and pull them back to the segment ends.
 */
#include "Intersect.h"

#include <cmath>

#include "Plane.h"

namespace {

// For each edge the cross product points along n when the point is on the inner side. Its size is
// edge length times distance from the edge, so with a unit n a tolerance of -1e-5 allows 1e-5
// units outside an edge of length 1, but 1e-6 outside one of length 10.
bool InsidePolygon(const Vector* poly, int count, const Vector& n, const Vector& point, float tolerance) {
    for (int i = 0; i < count; ++i) {
        const Vector& v0 = poly[i];
        const Vector& v1 = poly[(i + 1) % count];
        Vector side = cross(v1 - v0, point - v0);
        if (dot(side, n) < tolerance) {
            return false;
        }
    }
    return true;
}

// Outcode bits: 32/16 beyond min/max x, 8/4 for y, 2/1 for z.
int OutCode(const Vector& p, const Vector& lo, const Vector& hi) {
    int code = 0;
    for (int k = 0; k < 3; ++k) {
        int shift = 2 * (2 - k);
        if (p[k] < lo[k]) {
            code |= 2 << shift;
        } else if (p[k] > hi[k]) {
            code |= 1 << shift;
        }
    }
    return code;
}

bool FaceAccepts(const Vector& p0, const Vector& p1, const Vector& lo, const Vector& hi, int k, float f,
                 Vector* hit) {
    // The caller has ruled out that both ends lie beyond this face, so the divisor is not zero.
    // From -2 to 2 with the face at -1, t is 0.25.
    float t = (f - p0[k]) / (p1[k] - p0[k]);
    int a = (k + 1) % 3;
    int b = (k + 2) % 3;
    float ca = (1.0f - t) * p0[a] + t * p1[a];
    float cb = (1.0f - t) * p0[b] + t * p1[b];
    if (ca < lo[a] || ca > hi[a] || cb < lo[b] || cb > hi[b]) {
        return false;
    }
    if (hit) {
        (*hit)[k] = f;
        (*hit)[a] = ca;
        (*hit)[b] = cb;
    }
    return true;
}

// Accepts the ends in either order and includes them. A NaN value fails both comparisons and is
// out of range.
bool InRange(float v, float e0, float e1) {
    return e0 <= e1 ? (v >= e0 && v <= e1) : (v >= e1 && v <= e0);
}

float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

}  // namespace

int polyhit(const Vector* poly, int count, const Vector& n, const float& d, const Vector& p0,
            const Vector& p1, Vector* hit) {
    float d0 = dot(n, p0) + d;
    float d1 = dot(n, p1) + d;
    // Equal distances that pass the first two checks are both zero: the segment lies in the plane,
    // and the division below would be 0 / 0.
    if (d0 < 0.0f || d1 > 0.0f || d0 == d1) {
        return 0;
    }
    // With d0 = 3 and d1 = -1, t is 0.75. The length of n cancels out here.
    float t = d0 / (d0 - d1);
    Vector point = p1 * t + p0 * (1.0f - t);
    if (!InsidePolygon(poly, count, n, point, -1e-5f)) {
        return 0;
    }
    if (hit) {
        *hit = point;
    }
    return 1;
}

int polyhit(const Vector* poly, int count, const Vector& p0, const Vector& p1, Vector* hit, Vector* normal) {
    Vector sum;
    for (int i = 2; i < count; ++i) {
        // For a convex polygon these corner products all point the same way, so adding them gives
        // a steadier normal than one corner that may be nearly straight. Fewer than three vertices
        // add nothing and end in the length check.
        sum += cross(poly[i - 1] - poly[i - 2], poly[i] - poly[i - 1]);
    }
    float len = magnitude(sum);
    if (len < 1e-8f) {
        return 0;
    }
    Vector n = sum / len;
    float base = dot(n, poly[0]);
    float m = dot(n, p0) - base;
    float e = dot(n, p1) - base;
    if (m < 0.0f || e > 0.0f || m == e) {
        return 0;
    }
    float t = m / (m - e);
    Vector point = p1 * t + p0 * (1.0f - t);
    if (!InsidePolygon(poly, count, n, point, 0.0f)) {
        return 0;
    }
    if (normal) {
        *normal = n;
    }
    if (hit) {
        *hit = point;
    }
    return 1;
}

int BoxIntersect(const Vector& p0, const Vector& p1, const Vector& boxMin, const Vector& boxMax,
                 Vector* hit) {
    int c0 = OutCode(p0, boxMin, boxMax);
    if (c0 == 0) {
        return -1;
    }
    // A shared bit means both ends lie beyond the same face, so the segment cannot reach the box.
    if (c0 & OutCode(p1, boxMin, boxMax)) {
        return 0;
    }
    // Per axis, only the face on the side p0 lies beyond can be the entry.
    for (int k = 0; k < 3; ++k) {
        int shift = 2 * (2 - k);
        if (c0 & (2 << shift)) {
            if (FaceAccepts(p0, p1, boxMin, boxMax, k, boxMin[k], hit)) {
                // Axis 1 gives 3 for its minimum face and 4 for its maximum. When the entry is on
                // an edge shared by two faces, the lower axis wins.
                return 2 * k + 1;
            }
        } else if (c0 & (1 << shift)) {
            if (FaceAccepts(p0, p1, boxMin, boxMax, k, boxMax[k], hit)) {
                return 2 * k + 2;
            }
        }
    }
    return 0;
}

int BoxIntersect(const Vector& p0, const Vector& p1, const Vector& boxMin, const Vector& boxMax) {
    return BoxIntersect(p0, p1, boxMin, boxMax, nullptr);
}

int SphereIntersect(const Vector& p0, const Vector& p1, const Vector& centre, float radius) {
    Vector d = p1 - p0;
    float len2 = dot(d, d);
    if (len2 < 1e-9f) {
        return 0;
    }
    // Clamping keeps the closest point on the segment. For a segment from x = 0 to 10 and a centre
    // at x = 12, t is 1.2 and becomes 1, so the distance is 2.
    float t = Clamp01(dot(centre - p0, d) / len2);
    Vector q = p0 + d * t;
    return radius > magnitude(q - centre) ? 1 : 0;
}

float DistanceBetweenLines(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2, Vector* c1,
                           Vector* c2) {
    // The common normal exists only if d1 and d2 are not parallel; the distance is the gap between
    // the two lines measured along it.
    Vector n = cross(d1, d2);
    n.Normalize();
    float dist = std::fabs(dot(n, p2) - dot(n, p1));
    if (c1) {
        // This plane contains the second line and the common normal, so the first line meets it at
        // its point closest to the second.
        Vector pn = normalize(cross(d2, n));
        *c1 = planelineintersection(pn, -dot(pn, p2), p1, p1 + d1);
    }
    if (c2) {
        Vector pn = normalize(cross(d1, n));
        *c2 = planelineintersection(pn, -dot(pn, p1), p2, p2 + d2);
    }
    return dist;
}

// Solves for s = sN / sD on the first segment and t = tN / tD on the second, keeping the fractions
// undivided until both are clamped. Clamping one parameter moves the best value of the other, so
// that one is worked out again. For (0,0,0)-(4,0,0) and (1,3,1)-(1,5,1), t starts negative and
// becomes 0, s becomes 4 / 16, and the difference (0,-3,-1) gives 3.
float ClosestDistanceBetweenSegments(const Vector& p0, const Vector& p1, const Vector& q0, const Vector& q1) {
    Vector u = p1 - p0;
    Vector v = q1 - q0;
    Vector w = p0 - q0;
    float a = dot(u, u);
    float b = dot(u, v);
    float c = dot(v, v);
    float dd = dot(u, w);
    float e = dot(v, w);
    float D = a * c - b * b;
    float sN, sD = D, tN, tD = D;
    if (D < 1e-8f) {
        sN = 0.0f;
        sD = 1.0f;
        tN = e;
        tD = c;
    } else {
        sN = b * e - c * dd;
        tN = a * e - b * dd;
        if (sN < 0.0f) {
            sN = 0.0f;
            tN = e;
            tD = c;
        } else if (sN > sD) {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    if (tN < 0.0f) {
        tN = 0.0f;
        if (-dd < 0.0f) {
            sN = 0.0f;
        } else if (-dd > a) {
            sN = sD;
        } else {
            sN = -dd;
            sD = a;
        }
    } else if (tN > tD) {
        tN = tD;
        if (-dd + b < 0.0f) {
            sN = 0.0f;
        } else if (-dd + b > a) {
            sN = sD;
        } else {
            sN = -dd + b;
            sD = a;
        }
    }
    // A numerator near zero skips the division, which would be 0 / 0 for a segment of no length.
    float sc = std::fabs(sN) < 1e-8f ? 0.0f : sN / sD;
    float tc = std::fabs(tN) < 1e-8f ? 0.0f : tN / tD;
    Vector diff = w + u * sc - v * tc;
    float m = std::fabs(diff.x);
    m = std::fmax(m, std::fabs(diff.y));
    return std::fmax(m, std::fabs(diff.z));
}

int IntersectLineSegments2d(const Vector& a0, const Vector& a1, const Vector& b0, const Vector& b1,
                            Vector& hit) {
    float dAx = a1.x - a0.x, dAy = a1.y - a0.y;
    float dBx = b1.x - b0.x, dBy = b1.y - b0.y;
    float lenA = std::sqrt(dAx * dAx + dAy * dAy);
    float lenB = std::sqrt(dBx * dBx + dBy * dBy);
    if ((dAx * dBx + dAy * dBy) / (lenA * lenB) == 1.0f) {
        return 0;
    }
    // Slopes of vertical segments are infinite or NaN; they are used only
    // where the range tests below reject such values.
    float sA = dAy / dAx;
    float sB = dBy / dBx;
    if (a0.x == a1.x) {
        hit.x = a0.x;
        hit.y = b0.y + (a0.x - b0.x) * sB;
        if (!InRange(hit.y, b0.y, b1.y) || !InRange(hit.y, a0.y, a1.y) || !InRange(hit.x, b0.x, b1.x)) {
            return 0;
        }
    } else if (b0.x == b1.x) {
        hit.x = b0.x;
        hit.y = a0.y + (b0.x - a0.x) * sA;
        if (!InRange(hit.y, a0.y, a1.y) || !InRange(hit.y, b0.y, b1.y) || !InRange(hit.x, a0.x, a1.x)) {
            return 0;
        }
    } else {
        if (sB - sA == 0.0f) {
            return 0;
        }
        // This is a vertical plane through a, so the line of b meets it right where the two cross
        // in x-y.
        Vector n(dAy / lenA, -dAx / lenA, 0.0f);
        hit = planelineintersection(n, -dot(n, a0), b0, b1);
        // Each range is tested on the axis where the segment is longer. A level segment has a
        // single y value, and rounding in hit.y would reject a good crossing.
        bool onB = std::fabs(sB) > 1.0f ? InRange(hit.y, b0.y, b1.y) : InRange(hit.x, b0.x, b1.x);
        bool onA = std::fabs(sA) > 1.0f ? InRange(hit.y, a0.y, a1.y) : InRange(hit.x, a0.x, a1.x);
        if (!onB || !onA) {
            return 0;
        }
    }
    // Dividing by the larger extent avoids a zero divisor when b is level or vertical.
    float s = std::fabs(b0.x - b1.x) >= std::fabs(b0.y - b1.y) ? (hit.x - b0.x) / (b1.x - b0.x)
                                                               : (hit.y - b0.y) / (b1.y - b0.y);
    hit.z = b0.z + (b1.z - b0.z) * s;
    return 1;
}

// Solves |a + t * d - centre| = radius for t and keeps the roots from 0 to 1. From x = -5 to 5
// around the origin with radius 3, t1 is 0.8 and t2 is 0.2, so hit1 is the crossing further from
// a. When only one lies on the segment, it goes to hit1. A segment wholly inside gives 0.
int IntersectCircle2d(const Vector& centre, float radius, const Vector& a, const Vector& b, Vector& hit1,
                      Vector& hit2, bool /*flag*/) {
    Vector d = b - a;
    Vector f = a - centre;
    float A = dot(d, d);
    float B = 2.0f * dot(f, d);
    float C = dot(f, f) - radius * radius;
    float disc = B * B - 4.0f * A * C;
    if (disc == 0.0f) {
        float t = -B / (2.0f * A);
        if (t >= 0.0f && t <= 1.0f) {
            hit1 = a + d * t;
            return 1;
        }
        return 0;
    }
    if (disc < 0.0f) {
        return 0;
    }
    float s = std::sqrt(disc);
    int taken = 0;
    float t1 = (s - B) / (2.0f * A);
    if (t1 >= 0.0f && t1 <= 1.0f) {
        hit1 = a + d * t1;
        taken = 1;
    }
    float t2 = (-B - s) / (2.0f * A);
    if (t2 >= 0.0f && t2 <= 1.0f) {
        (taken ? hit2 : hit1) = a + d * t2;
        ++taken;
    }
    return taken;
}
