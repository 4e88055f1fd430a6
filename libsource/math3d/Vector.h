#pragma once

#include "List.h"

// A position or direction in world units. World z is up; a yaw of 0 faces +y.
class Vector {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector() = default;
    Vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vector& operator+=(const Vector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector& operator-=(const Vector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // Scales to unit length; (1, 0, 0) when shorter than 1e-9.
    void Normalize();

    bool operator==(const Vector& v) const { return x == v.x && y == v.y && z == v.z; }
};

inline Vector operator+(const Vector& a, const Vector& b) {
    return Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector operator-(const Vector& a, const Vector& b) {
    return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector operator-(const Vector& a) {
    return Vector(-a.x, -a.y, -a.z);
}
inline Vector operator*(const Vector& a, float s) {
    return Vector(a.x * s, a.y * s, a.z * s);
}
inline Vector operator*(float s, const Vector& a) {
    return Vector(a.x * s, a.y * s, a.z * s);
}
inline Vector operator/(const Vector& a, float s) {
    return Vector(a.x / s, a.y / s, a.z / s);
}
inline float dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector cross(const Vector& a, const Vector& b) {
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

extern const Vector xaxis;
extern const Vector yaxis;
extern const Vector zaxis;

float magnitude(const Vector& v);
// Unit vector; (1, 0, 0) when shorter than 1e-9.
Vector normalize(const Vector& v);
// Unit normal of (b - a) x (c - b); (1, 0, 0) when that product is exactly zero.
Vector NormalOf(const Vector& a, const Vector& b, const Vector& c);
int equal(const Vector& a, const Vector& b);
Vector VectorMin(const Vector& a, const Vector& b);
Vector VectorMax(const Vector& a, const Vector& b);
// Over a list, starting from its first element; (0, 0, 0) for an empty list.
Vector VectorMin(List<Vector>& list);
Vector VectorMax(List<Vector>& list);
// Nearest point on the line through a and b (a when a equals b).
Vector lineproject(const Vector& a, const Vector& b, const Vector& p);
// Nearest point on the segment a..b.
Vector segmentproject(const Vector& a, const Vector& b, const Vector& p);
// Cubic Bezier from p0 (t = 0) to p1 (t = 1) with p2 and p3 as inner control points.
Vector InterpolateBezier(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float t);
// Four floats (v.x, v.y, v.z, w) in a per-thread record that the next call on
// the same thread overwrites.
float* Homogenize(const Vector& v, const float& w);
