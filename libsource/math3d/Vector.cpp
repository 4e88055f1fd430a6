/*
 * Vector helpers for lengths, normals, component-wise bounds, projections and curves. Divisions by
 * a length or squared length are guarded first, and degenerate input gets a fixed answer such as
 * xaxis, so callers see no error signal. The list overloads fold their elements through the
 * two-vector versions.
 */
#include "Vector.h"

#include <cmath>

const Vector xaxis(1.0f, 0.0f, 0.0f);
const Vector yaxis(0.0f, 1.0f, 0.0f);
const Vector zaxis(0.0f, 0.0f, 1.0f);

namespace {

constexpr float kShortest = 1e-9f;

Vector Lerp(const Vector& a, const Vector& b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void Vector::Normalize() {
    *this = normalize(*this);
}

float magnitude(const Vector& v) {
    return std::sqrt(dot(v, v));
}

Vector normalize(const Vector& v) {
    float len = magnitude(v);
    if (len < kShortest) {
        return xaxis;
    }
    return v / len;
}

Vector NormalOf(const Vector& a, const Vector& b, const Vector& c) {
    Vector n = cross(b - a, c - b);
    float len = magnitude(n);
    // Only an exact zero falls back here, without the kShortest limit of normalize, so a very
    // small triangle still gets its own normal.
    if (len == 0.0f) {
        return xaxis;
    }
    return n / len;
}

int equal(const Vector& a, const Vector& b) {
    return a == b ? 1 : 0;
}

Vector VectorMin(const Vector& a, const Vector& b) {
    return Vector(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

Vector VectorMax(const Vector& a, const Vector& b) {
    return Vector(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

Vector VectorMin(List<Vector>& list) {
    if (list.count == 0) {
        return Vector();
    }
    Vector m = list.items[0];
    for (int i = 1; i < list.count; ++i) {
        m = VectorMin(m, list.items[i]);
    }
    return m;
}

Vector VectorMax(List<Vector>& list) {
    if (list.count == 0) {
        return Vector();
    }
    Vector m = list.items[0];
    for (int i = 1; i < list.count; ++i) {
        m = VectorMax(m, list.items[i]);
    }
    return m;
}

Vector lineproject(const Vector& a, const Vector& b, const Vector& p) {
    Vector ab = b - a;
    float len2 = dot(ab, ab);
    // t is the fraction of ab at the foot of the perpendicular: a = (0,0,0), b = (10,0,0), p =
    // (3,4,0) gives 30 / 100 = 0.3 and the point (3,0,0).
    float t = len2 == 0.0f ? 0.0f : dot(p - a, ab) / len2;
    return a + ab * t;
}

Vector segmentproject(const Vector& a, const Vector& b, const Vector& p) {
    if (a == b) {
        return a;
    }
    Vector ab = b - a;
    float len2 = dot(ab, ab);
    // Distinct points can lie so close that the squared length underflows to 0, so the a == b test
    // does not make this one redundant.
    float t = len2 == 0.0f ? 0.0f : dot(p - a, ab) / len2;
    // A point beyond an end lands on that end: t = 1.5 becomes 1.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + ab * t;
}

Vector InterpolateBezier(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float t) {
    Vector a = Lerp(p0, p2, t);
    Vector b = Lerp(p2, p3, t);
    Vector c = Lerp(p3, p1, t);
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

float* Homogenize(const Vector& v, const float& w) {
    thread_local float record[4];
    record[0] = v.x;
    record[1] = v.y;
    record[2] = v.z;
    record[3] = w;
    return record;
}
