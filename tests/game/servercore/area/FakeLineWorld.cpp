/*
 * Answers the planner's line tests from a list of wall segments and counts time instead of reading
 * a clock. Each test first adds to the count and the time, then gives its answer from the shared
 * static settings. Install() resets those settings, so walls and limits are set after it.
 */
#include "FakeLineWorld.h"

#include "CQVSArea.h"

namespace areatest {

std::vector<Wall> FakeLineWorld::walls;
double FakeLineWorld::nowUs = 0.0;
double FakeLineWorld::usPerTest = 0.0;
int FakeLineWorld::tests = 0;
float FakeLineWorld::blockBelowY = -1e9f;
float FakeLineWorld::maxClear = 1e9f;

namespace {

float Cross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

int LineTest(CQVSArea*, const Vector& from, const Vector& to, float, float) {
    ++FakeLineWorld::tests;
    FakeLineWorld::nowUs += FakeLineWorld::usPerTest;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // Only the end point is held against blockBelowY. Lengths are compared squared, which needs no
    // root.
    if (to.y < FakeLineWorld::blockBelowY || dx * dx + dy * dy > FakeLineWorld::maxClear * FakeLineWorld::maxClear) {
        return -1;
    }
    for (const Wall& w : FakeLineWorld::walls) {
        if (FakeLineWorld::Crosses(from, to, w)) {
            return w.result;
        }
    }
    return 1;
}

double Now() {
    return FakeLineWorld::nowUs;
}

}  // namespace

// Segments cross when the ends of each lie on opposite sides of the other. For (0,0)-(10,0) and a
// wall (5,-1)-(5,1), d1 and d2 are -10 and 10, d3 and d4 are 10 and -10, so they cross.
bool FakeLineWorld::Crosses(const Vector& p, const Vector& q, const Wall& w) {
    const float d1 = Cross(q.x - p.x, q.y - p.y, w.ax - p.x, w.ay - p.y);
    const float d2 = Cross(q.x - p.x, q.y - p.y, w.bx - p.x, w.by - p.y);
    const float d3 = Cross(w.bx - w.ax, w.by - w.ay, p.x - w.ax, p.y - w.ay);
    const float d4 = Cross(w.bx - w.ax, w.by - w.ay, q.x - w.ax, q.y - w.ay);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Six floats are three points, so two legs. A leg across two walls counts twice.
int FakeLineWorld::CrossingLegs(const float* points, int floats) {
    int crossing = 0;
    for (int i = 2; i + 1 < floats; i += 2) {
        const Vector a(points[i - 2], points[i - 1], 0.0f);
        const Vector b(points[i], points[i + 1], 0.0f);
        for (const Wall& w : walls) {
            crossing += Crosses(a, b, w) ? 1 : 0;
        }
    }
    return crossing;
}

void FakeLineWorld::Install() {
    walls.clear();
    nowUs = 0.0;
    usPerTest = 0.0;
    tests = 0;
    blockBelowY = -1e9f;
    maxClear = 1e9f;
    CQVSArea::s_cPlannerCalls.LineTest = LineTest;
    CQVSArea::s_cPlannerCalls.NowUs = Now;
}

void FakeLineWorld::Uninstall() {
    CQVSArea::s_cPlannerCalls = CQVSArea::PlannerCalls();
    walls.clear();
}

}  // namespace areatest
