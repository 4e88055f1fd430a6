/*
 * Builds, combines and interpolates rotations and converts them to and from angles, directions and
 * matrices. Forward is the y axis and up is z; yaw, pitch and roll are in degrees, while the
 * axis-angle constructor takes radians. Directions and matrices come out right only for unit
 * quaternions, and products are not normalised again here.
 */
#include "Quaternion.h"

#include <cmath>

#include "Scalar.h"

int quaternionidentityoptimization = 1;

namespace {

constexpr float kPi = 3.14159265f;

// The y axis rotated by q, the same as elements 4 to 6 of MakeMatrix4x4.
Vector Forward(const Quaternion& q) {
    return Vector(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                  2.0f * (q.y * q.z + q.w * q.x));
}

}  // namespace

Quaternion::Quaternion(Vector axis, float angle) {
    // A zero angle never looks at the axis, so a zero axis is allowed here.
    if (angle == 0.0f) {
        return;
    }
    Vector n = normalize(axis);
    float s = std::sin(angle * 0.5f);
    w = std::cos(angle * 0.5f);
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
}

Vector Quaternion::axis() const {
    // A w a rounding step past 1 would give no angle at all.
    const float cw = w > 1.0f ? 1.0f : (w < -1.0f ? -1.0f : w);
    const float angle = 2.0f * std::acos(cw);
    // Near zero the sine below vanishes and the axis is undefined, so a fixed one is returned.
    if (std::fabs(angle) < 1e-7f)
        return Vector(1.0f, 0.0f, 0.0f);
    const float scale = 1.0f / std::sin(angle * 0.5f);
    return Vector(x * scale, y * scale, z * scale);
}

// The product applies b first, then a.
Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return Quaternion(
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
}

Vector operator*(const Quaternion& q, const Vector& v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector u(q.x, q.y, q.z);
    Vector t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

Quaternion normalize(Quaternion q) {
    float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (len == 0.0f) {
        return Quaternion();
    }
    return Quaternion(q.w / len, q.x / len, q.y / len, q.z / len);
}

Quaternion slerp(Quaternion a, const Quaternion& b, float t) {
    float k = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping a makes the blend take the shorter way round.
    if (k < 0.0f) {
        a = -a;
        k = -k;
    }
    // Also keeps a k rounded past 1 out of acos, which would return NaN.
    if (k >= 1.0f) {
        return a;
    }
    float theta = std::acos(k);
    if (theta == 0.0f) {
        return a;
    }
    float s = std::sin(theta);
    float fa = std::sin(theta - t * theta) / s;
    float fb = std::sin(t * theta) / s;
    return Quaternion(a.w * fa + b.w * fb, a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb);
}

Quaternion YawPitchRoll(float yaw, float pitch, float roll) {
    return Quaternion(zaxis, yaw * kDegToRad) * Quaternion(xaxis, pitch * kDegToRad) *
           Quaternion(yaxis, roll * kDegToRad);
}

float Yaw(const Quaternion& q) {
    return Yaw(Forward(q));
}

float Pitch(const Quaternion& q) {
    return Pitch(Forward(q));
}

// Removes yaw, then pitch, in the reverse order of YawPitchRoll. What remains is a turn about y,
// read from where it takes the x axis.
float Roll(Quaternion q) {
    Quaternion q1 = Quaternion(zaxis, -Yaw(q) * kDegToRad) * q;
    Quaternion q2 = Quaternion(xaxis, -Pitch(q1) * kDegToRad) * q1;
    return std::atan2(2.0f * (q2.w * q2.y - q2.x * q2.z), 1.0f - 2.0f * (q2.y * q2.y + q2.z * q2.z)) *
           kRadToDeg;
}

float Yaw(const Vector& v) {
    // For a vertical direction atan2 would see two zeros, whose signs could yield 180.
    if (v.x == 0.0f && v.y == 0.0f) {
        return 0.0f;
    }
    return std::atan2(-v.x, v.y) * kRadToDeg;
}

float Pitch(const Vector& v) {
    return std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)) * kRadToDeg;
}

// Turns the z axis onto v about their common perpendicular, whose length is the sine of the angle.
Quaternion pointto(const Vector& v) {
    Vector n = normalize(v);
    Vector axis(-n.y, n.x, 0.0f);
    float s = magnitude(axis);
    s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    if (s == 0.0f) {
        return Quaternion(xaxis, n.z > 0.0f ? 0.0f : kPi);
    }
    float angle = std::asin(s);
    // asin stops at 90 degrees. For n = (0.6, 0, -0.8) it gives about 36.9, and the true angle is
    // 143.1.
    if (n.z < 0.0f) {
        angle = kPi - angle;
    }
    return Quaternion(normalize(axis), angle);
}

Quaternion RotationArc(Vector u, Vector v) {
    u.Normalize();
    v.Normalize();
    float c = dot(u, v);
    if (c <= -1.0f) {
        return Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
    }
    // s is twice the cosine of half the angle, which avoids any trigonometric call. For a right
    // angle c is 0, s is 1.414 and the result's w is 0.707.
    float s = std::sqrt(2.0f * (1.0f + c));
    Vector axis = cross(u, v) / s;
    return Quaternion(s * 0.5f, axis.x, axis.y, axis.z);
}

// Each group of four holds one rotated axis, with the position in elements 12 to 14.
void MakeMatrix4x4(float* out, const Vector& pos, const Quaternion& q) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    out[0] = 1.0f - 2.0f * (y * y + z * z);
    out[1] = 2.0f * (x * y + w * z);
    out[2] = 2.0f * (x * z - w * y);
    out[3] = 0.0f;
    out[4] = 2.0f * (x * y - w * z);
    out[5] = 1.0f - 2.0f * (x * x + z * z);
    out[6] = 2.0f * (y * z + w * x);
    out[7] = 0.0f;
    out[8] = 2.0f * (x * z + w * y);
    out[9] = 2.0f * (y * z - w * x);
    out[10] = 1.0f - 2.0f * (x * x + y * y);
    out[11] = 0.0f;
    out[12] = pos.x;
    out[13] = pos.y;
    out[14] = pos.z;
    out[15] = 1.0f;
}
