/*
 * Projects triangles through a matrix into clip space, clips their edges just in front of the eye
 * and keeps the smallest and largest device coordinates of what remains. AddStrip and AddFan pass
 * corners down through AddTriangle and AddEdge to AddPoint, and Span turns the bounds into whole
 * pixels when position or size is asked for. m_bAny tells whether the bounds mean anything; while
 * it is false their old values are ignored. Reset has to come first, since it supplies the
 * viewport that Span works in.
 */
#include "ShadowScreenRect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Points closer to the eye plane than this are clipped away; the drawing
// clips at the near plane, which lies further out.
constexpr float kEyePlaneW = 1e-5f;
// Device coordinates past this are outside the viewport whatever the margin
// (clamping keeps the bounds' part inside the viewport as it is).
constexpr float kDeviceLimit = 4.0f;

// Takes p as a point with w 1. The matrix is column major, so row r reads elements r, 4 + r, 8 + r
// and 12 + r.
void Transform(const float m[16], const float* p, float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
}

}  // namespace

void ShadowScreenRect::Reset(const int viewport[4]) {
    std::memcpy(m_aViewport, viewport, sizeof(m_aViewport));
    m_bAny = false;
}

// Uses the clamping limits rather than -1 to 1, so later points cannot widen the bounds and
// intersecting with a filled rectangle changes nothing.
void ShadowScreenRect::Fill() {
    m_bAny = true;
    m_aMin[0] = m_aMin[1] = -kDeviceLimit;
    m_aMax[0] = m_aMax[1] = kDeviceLimit;
}

// out is written while a and b are still being read, so it must not overlap either of them.
void ShadowScreenRect::Multiply(const float a[16], const float b[16], float out[16]) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + row] * b[4 * column + k];
            out[4 * column + row] = sum;
        }
}

void ShadowScreenRect::AddPoint(float x, float y, float w) {
    // A quotient that is infinite or not a number gives no usable bound, so the whole viewport is
    // taken rather than a rectangle that might be too small.
    if (!std::isfinite(x / w) || !std::isfinite(y / w)) {
        Fill();
        return;
    }
    const float device[2] = {std::clamp(x / w, -kDeviceLimit, kDeviceLimit),
                             std::clamp(y / w, -kDeviceLimit, kDeviceLimit)};
    for (int axis = 0; axis < 2; ++axis) {
        m_aMin[axis] = m_bAny ? std::min(m_aMin[axis], device[axis]) : device[axis];
        m_aMax[axis] = m_bAny ? std::max(m_aMax[axis], device[axis]) : device[axis];
    }
    m_bAny = true;
}

// The edge's part in front of the eye plane: its start when in front, and
// where it crosses the plane.
void ShadowScreenRect::AddEdge(const float* from, const float* to) {
    const bool fromIn = from[3] >= kEyePlaneW;
    const bool toIn = to[3] >= kEyePlaneW;
    if (fromIn)
        AddPoint(from[0], from[1], from[3]);
    // The ends lie on opposite sides of the plane, so the divisor is not zero. With w 1 at the
    // start and -1 at the end, t is just under 0.5.
    if (fromIn != toIn) {
        const float t = (kEyePlaneW - from[3]) / (to[3] - from[3]);
        AddPoint(from[0] + t * (to[0] - from[0]), from[1] + t * (to[1] - from[1]), kEyePlaneW);
    }
}

// Each corner starts one of the three edges, so a corner in front is added once, and a triangle
// wholly behind the plane adds nothing.
void ShadowScreenRect::AddTriangle(const float* a, const float* b, const float* c) {
    AddEdge(a, b);
    AddEdge(b, c);
    AddEdge(c, a);
}

void ShadowScreenRect::AddStrip(const float matrix[16], const float* points, int pointCount,
                                const uint16_t* indices, int indexCount) {
    if (points == nullptr || indices == nullptr || pointCount <= 0)
        return;
    float window[3][4];
    int held = 0;
    for (int i = 0; i < indexCount; ++i) {
        // An index past the points reads what the drawing would: anything.
        if (indices[i] >= pointCount) {
            Fill();
            return;
        }
        // The last three corners, oldest first.
        if (held == 3) {
            // Indices 0 1 2 3 give corners 0 1 2, then 1 2 3. The rows overlap, hence memmove. The
            // alternating winding of a strip is ignored, as bounds have no facing.
            std::memmove(window[0], window[1], sizeof(window[0]) * 2);
            held = 2;
        }
        Transform(matrix, points + 3 * indices[i], window[held++]);
        if (held == 3)
            AddTriangle(window[0], window[1], window[2]);
    }
}

void ShadowScreenRect::AddFan(const float matrix[16], const void* points, int stride, int count) {
    if (points == nullptr || count < 3)
        return;
    const auto* bytes = static_cast<const unsigned char*>(points);
    auto at = [&](int i, float out[4]) {
        float p[3];
        // Copied bytewise because an arbitrary stride may leave the floats unaligned.
        std::memcpy(p, bytes + static_cast<long>(i) * stride, sizeof(p));
        Transform(matrix, p, out);
    };
    float centre[4], previous[4], next[4];
    at(0, centre);
    at(1, previous);
    for (int i = 2; i < count; ++i) {
        at(i, next);
        AddTriangle(centre, previous, next);
        std::memcpy(previous, next, sizeof(next));
    }
}

void ShadowScreenRect::Intersect(const ShadowScreenRect& other) {
    if (!m_bAny)
        return;
    if (!other.m_bAny) {
        m_bAny = false;
        return;
    }
    for (int axis = 0; axis < 2; ++axis) {
        m_aMin[axis] = std::max(m_aMin[axis], other.m_aMin[axis]);
        m_aMax[axis] = std::min(m_aMax[axis], other.m_aMax[axis]);
        // Bounds that merely touch still count as covered; crossed ones make the rectangle empty.
        if (m_aMax[axis] < m_aMin[axis])
            m_bAny = false;
    }
}

void ShadowScreenRect::Unite(const ShadowScreenRect& other) {
    if (!other.m_bAny)
        return;
    for (int axis = 0; axis < 2; ++axis) {
        m_aMin[axis] = m_bAny ? std::min(m_aMin[axis], other.m_aMin[axis]) : other.m_aMin[axis];
        m_aMax[axis] = m_bAny ? std::max(m_aMax[axis], other.m_aMax[axis]) : other.m_aMax[axis];
    }
    m_bAny = true;
}

// With origin 0, size 800 and bounds -0.5 to 0.5, low is 200 and high 600; the margin makes first
// 199 and end 601, a width of 402.
void ShadowScreenRect::Span(int axis, int& first, int& end) const {
    const int origin = m_aViewport[axis];
    const int size = m_aViewport[axis + 2];
    first = end = origin;
    if (!m_bAny || size <= 0)
        return;
    const float scale = 0.5f * static_cast<float>(size);
    const float low = static_cast<float>(origin) + (m_aMin[axis] + 1.0f) * scale;
    const float high = static_cast<float>(origin) + (m_aMax[axis] + 1.0f) * scale;
    // A pixel of margin each way for the rasteriser's rounding.
    first = std::max(origin, static_cast<int>(std::floor(low)) - 1);
    end = std::min(origin + size, static_cast<int>(std::ceil(high)) + 1);
    // Bounds beyond one side cross here and collapse to zero size: -3 to -2 in a viewport 800 wide
    // gives first 0 and end -399.
    if (end < first)
        end = first;
}

int ShadowScreenRect::X() const {
    int first = 0, end = 0;
    Span(0, first, end);
    return first;
}

int ShadowScreenRect::Y() const {
    int first = 0, end = 0;
    Span(1, first, end);
    return first;
}

int ShadowScreenRect::Width() const {
    int first = 0, end = 0;
    Span(0, first, end);
    return end - first;
}

int ShadowScreenRect::Height() const {
    int first = 0, end = 0;
    Span(1, first, end);
    return end - first;
}
