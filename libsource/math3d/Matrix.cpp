/*
 * Transposes matrices and applies them to vectors, with the axes as columns; for perpendicular
 * unit axes the transpose is the inverse.
 */
#include "Matrix.h"

Matrix Transpose(const Matrix& a) {
    Matrix t;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            t.m[3 * c + r] = a.m[3 * r + c];
        }
    }
    return t;
}

Vector operator*(const Matrix& a, const Vector& v) {
    return Vector(a.m[0] * v.x + a.m[3] * v.y + a.m[6] * v.z, a.m[1] * v.x + a.m[4] * v.y + a.m[7] * v.z,
                  a.m[2] * v.x + a.m[5] * v.y + a.m[8] * v.z);
}
