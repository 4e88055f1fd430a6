#pragma once
// A planner world made of wall segments, with a clock that advances by a
// set number of microseconds per line test. Install() points the area
// planner's line test and clock at it; Uninstall() restores the defaults.
#include <vector>

#include "Vector.h"

namespace areatest {

struct Wall {
    float ax, ay, bx, by;
    int result = -1;  // what a line crossing this wall gets
};

struct FakeLineWorld {
    static void Install();
    static void Uninstall();
    static bool Crosses(const Vector& p, const Vector& q, const Wall& w);
    // The legs of an x, y path that cross a wall.
    static int CrossingLegs(const float* points, int floats);

    static std::vector<Wall> walls;
    static double nowUs;
    static double usPerTest;
    static int tests;
    static float blockBelowY;  // points below this y are not walkable
    static float maxClear;     // longer lines are blocked
};

}  // namespace areatest
