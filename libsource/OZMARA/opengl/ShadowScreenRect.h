#pragma once
// The window rectangle that triangles cover once transformed: the stencil
// shadows keep their volumes and their darkening inside the part of the
// window the shadow light can touch. The rectangle is conservative (the
// bounds of the triangles' corners clipped in front of the eye, and a pixel
// of margin); it never leaves out a pixel a triangle covers. Pixels from
// X() to X() + Width() - 1 and Y() to Y() + Height() - 1, in window
// coordinates (y up), inside the viewport it was reset with.
#include <cstdint>

class ShadowScreenRect {
public:
    // Empty, inside the viewport (x, y, width, height).
    void Reset(const int viewport[4]);
    // The whole viewport.
    void Fill();
    // The triangles of a strip of indexCount indices over points (three
    // floats each), seen through matrix (column major, projection times
    // model view). An index past pointCount fills the whole viewport.
    void AddStrip(const float matrix[16], const float* points, int pointCount, const uint16_t* indices,
                  int indexCount);
    // The triangles of a fan over count points spaced stride bytes apart
    // (a position of three floats first).
    void AddFan(const float matrix[16], const void* points, int stride, int count);
    // Keeps the part inside other (reset with the same viewport).
    void Intersect(const ShadowScreenRect& other);
    // Takes in other (reset with the same viewport).
    void Unite(const ShadowScreenRect& other);
    bool Empty() const { return Width() == 0 || Height() == 0; }
    int X() const;
    int Y() const;
    int Width() const;
    int Height() const;

    // out = a * b (column major).
    static void Multiply(const float a[16], const float b[16], float out[16]);

private:
    void AddTriangle(const float* a, const float* b, const float* c);
    void AddEdge(const float* from, const float* to);
    void AddPoint(float x, float y, float w);
    // The pixel bounds on one axis: first and one past the last.
    void Span(int axis, int& first, int& end) const;

    int m_aViewport[4] = {0, 0, 0, 0};
    bool m_bAny = false;
    // Device coordinates (-1 to 1 across the viewport).
    float m_aMin[2] = {0.0f, 0.0f};
    float m_aMax[2] = {0.0f, 0.0f};
};
