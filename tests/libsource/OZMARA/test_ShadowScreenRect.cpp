// The window rectangle of transformed triangles: it holds every pixel the
// triangles cover (inside the window, beside its edges and corners, across
// the eye plane, around the window) and little more; what lies wholly
// outside the window or behind the eye leaves it empty.
#include <gtest/gtest.h>

#include <cstdint>

#include "ShadowScreenRect.h"

namespace {

const int kViewport[4] = {0, 0, 640, 480};

// A view from (0, 0, 10) down on the plane z = 0, through a frustum of
// -1..1 by -0.75..0.75 at 1 to 100: 32 pixels a unit on that plane, the
// window's centre over the origin.
void ViewMatrix(float out[16]) {
    const float n = 1.0f, f = 100.0f;
    const float projection[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 0.75f, 0.0f, 0.0f,
                                  0.0f, 0.0f, -(f + n) / (f - n), -1.0f, 0.0f, 0.0f, -2.0f * f * n / (f - n), 0.0f};
    const float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    ShadowScreenRect::Multiply(projection, modelView, out);
}

struct Box {
    int x0, y0, x1, y1;
};

TEST(ShadowScreenRectTest, HoldsWhatATriangleCoversAndLittleMore) {
    float matrix[16];
    ViewMatrix(matrix);
    // A triangle, the box its pixels need (x0, y0 to x1, y1, one past) and
    // the box the rectangle must stay in; an empty need means empty.
    struct Case {
        const char* name;
        float points[9];
        Box need;
        Box within;
    } cases[] = {
        {"middle", {-1, -1, 0, 1, -1, 0, 0, 1, 0}, {288, 208, 352, 272}, {285, 205, 355, 275}},
        {"over the left edge", {-15, -1, 0, -5, -1, 0, -5, 1, 0}, {0, 208, 160, 272}, {0, 205, 163, 275}},
        {"over the top right corner", {9, 7, 0, 12, 7, 0, 12, 9, 0}, {608, 464, 640, 480}, {605, 461, 640, 480}},
        {"around the window", {-100, -100, 0, 100, -100, 0, 0, 100, 0}, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"across the eye plane", {0, 0, 0, 1, 0, 0, 0, 0, 20}, {320, 240, 640, 240}, {317, 237, 640, 243}},
        {"right of the window", {15, 0, 0, 20, 0, 0, 20, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"behind the eye", {0, 0, 20, 1, 0, 20, 0, 1, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    const uint16_t strip[3] = {0, 1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowScreenRect rect;
        rect.Reset(kViewport);
        rect.AddStrip(matrix, c.points, 3, strip, 3);
        if (c.need.x1 == 0) {
            EXPECT_TRUE(rect.Empty());
            continue;
        }
        ASSERT_FALSE(rect.Empty());
        EXPECT_LE(rect.X(), c.need.x0);
        EXPECT_LE(rect.Y(), c.need.y0);
        EXPECT_GE(rect.X() + rect.Width(), c.need.x1);
        EXPECT_GE(rect.Y() + rect.Height(), c.need.y1);
        EXPECT_GE(rect.X(), c.within.x0);
        EXPECT_GE(rect.Y(), c.within.y0);
        EXPECT_LE(rect.X() + rect.Width(), c.within.x1);
        EXPECT_LE(rect.Y() + rect.Height(), c.within.y1);
    }
}

TEST(ShadowScreenRectTest, StripsFansAndTheirCombinations) {
    float matrix[16];
    ViewMatrix(matrix);
    // A strip of two triangles over the left half's middle band; the second
    // triangle alone reaches x = -2.
    const float band[12] = {-5, -1, 0, -5, 1, 0, -3, -1, 0, -2, 1, 0};
    const uint16_t strip[4] = {0, 1, 2, 3};
    ShadowScreenRect left;
    left.Reset(kViewport);
    left.AddStrip(matrix, band, 4, strip, 4);
    EXPECT_GE(left.X() + left.Width(), 256);
    EXPECT_LE(left.X() + left.Width(), 259);
    // An index past the points reads anything: the whole window.
    const uint16_t wrong[3] = {0, 1, 9};
    ShadowScreenRect all;
    all.Reset(kViewport);
    all.AddStrip(matrix, band, 4, wrong, 3);
    EXPECT_EQ(all.X(), 0);
    EXPECT_EQ(all.Y(), 0);
    EXPECT_EQ(all.Width(), 640);
    EXPECT_EQ(all.Height(), 480);

    // A fan of four points (with a byte of colour after each position, as
    // the darkening's vertices) over x = 1 to 3.
    struct Point {
        float position[3];
        unsigned char colour[4];
    } fan[4] = {{{2, 0, 0}, {}}, {{1, -1, 0}, {}}, {{3, -1, 0}, {}}, {{3, 1, 0}, {}}};
    ShadowScreenRect right;
    right.Reset(kViewport);
    right.AddFan(matrix, fan, static_cast<int>(sizeof(Point)), 4);
    EXPECT_LE(right.X(), 352);
    EXPECT_GE(right.X(), 349);
    EXPECT_GE(right.X() + right.Width(), 416);

    ShadowScreenRect both = left;
    both.Unite(right);
    EXPECT_EQ(both.X(), left.X());
    EXPECT_EQ(both.X() + both.Width(), right.X() + right.Width());
    ShadowScreenRect neither = left;
    neither.Intersect(right);
    EXPECT_TRUE(neither.Empty());
    ShadowScreenRect same = left;
    same.Intersect(both);
    EXPECT_EQ(same.X(), left.X());
    EXPECT_EQ(same.Width(), left.Width());
    ShadowScreenRect none;
    none.Reset(kViewport);
    EXPECT_TRUE(none.Empty());
    both.Intersect(none);
    EXPECT_TRUE(both.Empty());
}

}  // namespace
