#pragma once

// Degrees to radians and back, as the geometry code rounds them.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

// sin(k * pi / 16) and cos(k * pi / 16) for k = 0 .. 31.
extern const float sinetable[32];
extern const float cosinetable[32];

float DegToRad(float deg);
// Table look-ups in steps of pi/16: the angle over pi/16, truncated toward
// zero, taken modulo 32 by its low five bits.
float cosineLUT(float rad);
float sineLUT(float rad);
// Nearest multiple of step, halves rounded up.
float Round(float v, float step);
// Cubic Bezier from p0 (t = 0) to p1 (t = 1) with p2 and p3 as the inner
// control points.
float InterpolateBezier(float p0, float p1, float p2, float p3, float t);
