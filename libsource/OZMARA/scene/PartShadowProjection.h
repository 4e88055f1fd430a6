#pragma once
// Projection of shadow and beam volumes from mesh silhouettes: the plane
// clip of extruded points, the beam drawing state and its colour. Game
// thread only.
#include "Plane.h"
#include "Vector.h"

// The beam colour; the client's area sets the alpha for the time of day.
extern Vector projectioncolor;
extern float projectionalpha;

// When point is in front of plane, moves it to where the line from from
// through point meets the plane.
void ClipProjection(Vector& point, const Vector& from, const Plane& plane);
// Additive blending, colour writes on, lighting off, the beam colour and
// stencil writes off; nothing is restored.
void SetBeaming();
