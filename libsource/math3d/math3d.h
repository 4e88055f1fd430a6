#pragma once

// The whole geometry library: value types, conversions, intersection tests
// and the space-partitioning tree routines.
#include "BSPNode.h"
#include "Intersect.h"
#include "List.h"
#include "Matrix.h"
#include "Plane.h"
#include "Quaternion.h"
#include "Scalar.h"
#include "Vector.h"
