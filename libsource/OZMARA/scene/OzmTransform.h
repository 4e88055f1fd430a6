#pragma once
// Rotations of the scene graph's transform steps, honouring the identity
// switch: while quaternionidentityoptimization is on, a quaternion whose w
// is exactly 1 or -1 is taken as the identity and the rotation is skipped.
#include "Quaternion.h"
#include "Vector.h"

inline bool OzmSkipsRotation(const Quaternion& q) {
    return quaternionidentityoptimization != 0 && (q.w == 1.0f || q.w == -1.0f);
}

inline Vector OzmRotate(const Quaternion& q, const Vector& v) {
    return OzmSkipsRotation(q) ? v : q * v;
}

inline Vector OzmInverseRotate(const Quaternion& q, const Vector& v) {
    return OzmSkipsRotation(q) ? v : conjugate(q) * v;
}
