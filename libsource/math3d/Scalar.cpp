/*
 * Scalar maths helpers: angle conversion, coarse sine and cosine by table, rounding to a step and
 * a cubic Bezier. Both look-ups go through TableIndex, so for one angle they read the same entry
 * number and the two results stay a matching pair. Nothing here keeps state between calls.
 */
#include "Scalar.h"

#include <cmath>

const float sinetable[32] = {
    0.0f,          0.195090324f,  0.382683426f,    0.555570245f,  0.707106769f,  0.831469595f,  0.923879504f,
    0.980785251f,  1.0f,          0.980785251f,    0.923879504f,  0.831469595f,  0.707106769f,  0.555570245f,
    0.382683426f,  0.195090324f,  1.22464685e-16f, -0.195090324f, -0.382683426f, -0.555570245f, -0.707106769f,
    -0.831469595f, -0.923879504f, -0.980785251f,   -1.0f,         -0.980785251f, -0.923879504f, -0.831469595f,
    -0.707106769f, -0.555570245f, -0.382683426f,   -0.195090324f,
};

const float cosinetable[32] = {
    1.0f,          0.980785251f,  0.923879504f,  0.831469595f,    0.707106769f,
    0.555570245f,  0.382683426f,  0.195090324f,  6.12323426e-17f, -0.195090324f,
    -0.382683426f, -0.555570245f, -0.707106769f, -0.831469595f,   -0.923879504f,
    -0.980785251f, -1.0f,         -0.980785251f, -0.923879504f,   -0.831469595f,
    -0.707106769f, -0.555570245f, -0.382683426f, -0.195090324f,   -1.83697015e-16f,
    0.195090324f,  0.382683426f,  0.555570245f,  0.707106769f,    0.831469595f,
    0.923879504f,  0.980785251f,
};

namespace {

constexpr float kStep = 0.19634955f;  // pi / 16

int TableIndex(float rad) {
    float q = rad / kStep;
    // Out-of-range and NaN quotients take entry 0, as the x86 truncating
    // conversion (which yields 0x80000000) would give, without relying on
    // an undefined float-to-int conversion.
    if (!(q > -2147483648.0f && q < 2147483648.0f)) {
        return 0;
    }
    // The mask wraps negative angles as well as large ones: -0.3 over the step is -1.53, truncated
    // to -1, and -1 & 31 is 31, whose sine entry is -0.195.
    return static_cast<int>(q) & 31;
}

}  // namespace

float DegToRad(float deg) {
    return deg * kDegToRad;
}

float cosineLUT(float rad) {
    return cosinetable[TableIndex(rad)];
}

float sineLUT(float rad) {
    return sinetable[TableIndex(rad)];
}

float Round(float v, float step) {
    // Taking the floor sends halves upward for negative values too: Round(-2.5, 5) is floor(0) * 5
    // = 0. The step must not be 0.
    return std::floor(v / step + 0.5f) * step;
}

float InterpolateBezier(float p0, float p1, float p2, float p3, float t) {
    // Repeated linear interpolation over p0, p2, p3, p1.
    float a = p0 + (p2 - p0) * t;
    float b = p2 + (p3 - p2) * t;
    float c = p3 + (p1 - p3) * t;
    float ab = a + (b - a) * t;
    float bc = b + (c - b) * t;
    return ab + (bc - ab) * t;
}
