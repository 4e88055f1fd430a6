#pragma once

#include "Quaternion.h"
#include "Vector.h"

// The signed distance of p is dot(normal, p) + d; the positive side is the
// plane's front (above).
class Plane {
public:
    Vector normal;
    float d = 0.0f;

    Plane() = default;
    Plane(const Vector& n, float dist) : normal(n), d(dist) {}

    float Distance(const Vector& p) const { return dot(normal, p) + d; }
    // Re-expresses a world-space plane in the frame of an object at pos with
    // orientation q.
    void Transform(const Vector& pos, const Quaternion& q);

    bool operator==(const Plane& p) const { return normal == p.normal && d == p.d; }
};

// Where the line through a and b meets the plane (n, d); a when the line is
// parallel to it.
Vector planelineintersection(const Vector& n, float d, const Vector& a, const Vector& b);
// The plane's z above (p.x, p.y); 0 for a vertical plane.
float PlaneHeightAtPoint(const Vector& n, float d, const Vector& p);
// Signed distance of the corner taking a's coordinate where the normal is
// positive and b's elsewhere. With (min, max): the lowest corner, so the box
// lies wholly in front when the result is >= 0. With (max, min): the highest.
float BoxAbovePlane(const Vector& a, const Vector& b, const Plane& plane);
float SphereAbovePlane(const Vector& centre, float radius, const Plane& plane);
