#pragma once

#include "Vector.h"

// Three axis vectors: elements 0-2, 3-5 and 6-8.
class Matrix {
public:
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Matrix() = default;
    Matrix(const Vector& axis0, const Vector& axis1, const Vector& axis2)
        : m{axis0.x, axis0.y, axis0.z, axis1.x, axis1.y, axis1.z, axis2.x, axis2.y, axis2.z} {}

    Vector Axis(int i) const { return Vector(m[3 * i], m[3 * i + 1], m[3 * i + 2]); }
};

Matrix Transpose(const Matrix& a);
// v.x * axis0 + v.y * axis1 + v.z * axis2.
Vector operator*(const Matrix& a, const Vector& v);
