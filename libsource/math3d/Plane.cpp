/*
 * Moves planes between frames and measures points, boxes and spheres against them, assuming unit
 * normals where distances matter.
 */
#include "Plane.h"

void Plane::Transform(const Vector& pos, const Quaternion& q) {
    // normal * -d is a point on the plane only for a unit normal. For the plane z = 5 and pos.z =
    // 2, foot.z is 3 and d becomes -3.
    Vector foot = normal * -d - pos;
    if (!(quaternionidentityoptimization && q.w == 1.0f)) {
        Quaternion inverse = conjugate(q);
        normal = inverse * normal;
        foot = inverse * foot;
    }
    d = -dot(normal, foot);
}

Vector planelineintersection(const Vector& n, float d, const Vector& a, const Vector& b) {
    Vector ab = b - a;
    float denom = dot(n, ab);
    if (denom == 0.0f) {
        return a;
    }
    float t = -(dot(n, a) + d) / denom;
    return a + ab * t;
}

float PlaneHeightAtPoint(const Vector& n, float d, const Vector& p) {
    if (n.z == 0.0f) {
        return 0.0f;
    }
    return -(n.x * p.x + n.y * p.y + d) / n.z;
}

float BoxAbovePlane(const Vector& a, const Vector& b, const Plane& plane) {
    const Vector& n = plane.normal;
    Vector corner(n.x > 0.0f ? a.x : b.x, n.y > 0.0f ? a.y : b.y, n.z > 0.0f ? a.z : b.z);
    return plane.Distance(corner);
}

float SphereAbovePlane(const Vector& centre, float radius, const Plane& plane) {
    return plane.Distance(centre) - radius;
}
