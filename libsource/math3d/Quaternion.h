#pragma once

#include "Vector.h"

// While non-zero, rotations by a quaternion whose w is exactly 1 are skipped
// as the identity. The renderer reads the same switch. Game thread only.
extern int quaternionidentityoptimization;

// An orientation, stored scalar first. In a * b the rotation b applies first.
class Quaternion {
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Quaternion() = default;
    Quaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}
    // Turn by angle radians about axis; an angle of exactly 0 gives the identity.
    Quaternion(Vector axis, float angle);

    // The rotation axis of a unit quaternion; (1, 0, 0) for a turn below
    // 1e-7 radians.
    Vector axis() const;

    bool operator==(const Quaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
};

// Hamilton product: b applies first, then a.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
inline Quaternion operator-(const Quaternion& q) {
    return Quaternion(-q.w, -q.x, -q.y, -q.z);
}
inline Quaternion conjugate(const Quaternion& q) {
    return Quaternion(q.w, -q.x, -q.y, -q.z);
}
// The vector rotated by the unit quaternion q.
Vector operator*(const Quaternion& q, const Vector& v);

// Divided by its length; the identity when the length is exactly 0.
Quaternion normalize(Quaternion q);
// From a (t = 0) towards b (t = 1) the short way round; not renormalised.
Quaternion slerp(Quaternion a, const Quaternion& b, float t);
// Degrees in: Rz(yaw) * Rx(pitch) * Ry(roll).
Quaternion YawPitchRoll(float yaw, float pitch, float roll);
// Degrees of the orientation's forward vector (the rotated +y axis).
float Yaw(const Quaternion& q);
float Pitch(const Quaternion& q);
float Roll(Quaternion q);
// Degrees: turn from +y towards -x, and elevation above the x-y plane.
float Yaw(const Vector& v);
float Pitch(const Vector& v);
// Orientation turning +z onto the direction of v.
Quaternion pointto(const Vector& v);
// Shortest-arc orientation turning the direction of u onto that of v.
Quaternion RotationArc(Vector u, Vector v);
// Sixteen floats, column order: rotation of q in columns 0-2, pos in 12-14.
void MakeMatrix4x4(float* out, const Vector& pos, const Quaternion& q);
