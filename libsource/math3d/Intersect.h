#pragma once

#include "Vector.h"

// Segment p0 -> p1 against a convex polygon lying in the plane (n, d). The
// segment must run from the front side (or the plane) to the back side (or
// the plane); vertices run counter-clockwise seen from the front, with 1e-5
// of tolerance on the edges. Writes the hit point when hit is non-null.
int polyhit(const Vector* poly, int count, const Vector& n, const float& d, const Vector& p0,
            const Vector& p1, Vector* hit);
// The same on the polygon's own plane, without edge tolerance; writes the hit
// point and the unit normal, each when non-null.
int polyhit(const Vector* poly, int count, const Vector& p0, const Vector& p1, Vector* hit, Vector* normal);

// Segment against an axis-aligned box: -1 when p0 lies inside or on the box,
// 0 on a miss, else the face entered (1 min x, 2 max x, 3 min y, 4 max y,
// 5 min z, 6 max z), with the entry point written to hit.
int BoxIntersect(const Vector& p0, const Vector& p1, const Vector& boxMin, const Vector& boxMax, Vector* hit);
int BoxIntersect(const Vector& p0, const Vector& p1, const Vector& boxMin, const Vector& boxMax);

// Non-zero when the segment passes strictly within radius of the centre; a
// segment shorter than about 3e-5 never does.
int SphereIntersect(const Vector& p0, const Vector& p1, const Vector& centre, float radius);

// Distance between the lines p1 + s * d1 and p2 + t * d2; their closest
// points go to c1 and c2 when those are non-null.
float DistanceBetweenLines(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2, Vector* c1,
                           Vector* c2);

// Largest absolute component (Chebyshev distance) of the difference between
// the closest points of two segments.
float ClosestDistanceBetweenSegments(const Vector& p0, const Vector& p1, const Vector& q0, const Vector& q1);

// Crossing of two segments in the x-y plane, hit.z taken along b; hit's x and
// y may be written even when the result is 0.
int IntersectLineSegments2d(const Vector& a0, const Vector& a1, const Vector& b0, const Vector& b1,
                            Vector& hit);

// Number of points (0, 1 or 2) where the segment a -> b crosses the sphere
// (all three coordinates take part). The flag has no effect.
int IntersectCircle2d(const Vector& centre, float radius, const Vector& a, const Vector& b, Vector& hit1,
                      Vector& hit2, bool flag);
