/*
 * Checks the scalar, vector, quaternion, matrix, plane and intersection functions against small
 * cases worked out by hand. Most tests loop over a table of inputs and expected results, with
 * degenerate input next to ordinary input. Exact comparison is used where a fixed fallback or a
 * table entry is expected, and the two Near helpers where rounding may enter. Angles are in
 * degrees for yaw, pitch and roll but in radians for the axis-angle constructor and the lookup
 * tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "math3d.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kEps = 1e-5f;

::testing::AssertionResult Near(const Vector& got, const Vector& want, float eps = kEps) {
    // Written as differences that must be within eps, so a NaN component fails the comparison
    // instead of slipping through.
    if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps &&
        std::fabs(got.z - want.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") vs ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

::testing::AssertionResult Near(const Quaternion& got, const Quaternion& want, float eps = kEps) {
    // Compares components, not rotations: q and -q turn vectors alike but count as different here,
    // which the slerp tests rely on.
    if (std::fabs(got.w - want.w) <= eps && std::fabs(got.x - want.x) <= eps &&
        std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << got.w << ", " << got.x << ", " << got.y << ", " << got.z << ") vs (" << want.w << ", "
           << want.x << ", " << want.y << ", " << want.z << ")";
}

}  // namespace

TEST(Math3dScalar, TableLookupsTruncateAndWrap) {
    // The tables have 32 steps to a turn, about 0.196 radians each. -0.1 is -0.51 steps and
    // truncates to 0, where rounding down would give 31; -0.2 is -1.02 steps, truncates to -1 and
    // wraps to 31. Huge and NaN angles must land on entry 0.
    struct Row {
        float rad;
        int entry;
    } rows[] = {
        {0.0f, 0},  {-0.1f, 0}, {0.2f, 1}, {-0.2f, 31}, {-0.3f, 31}, {kPi + 0.01f, 16}, {2.0f * kPi + 0.01f, 0},
        {1e30f, 0}, {NAN, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(cosineLUT(r.rad), cosinetable[r.entry]) << r.rad;
        EXPECT_EQ(sineLUT(r.rad), sinetable[r.entry]) << r.rad;
    }
    EXPECT_FLOAT_EQ(sinetable[8], 1.0f);
    EXPECT_FLOAT_EQ(cosinetable[16], -1.0f);
}

TEST(Math3dScalar, RoundAndBezier) {
    // Halves go upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2. In steps of 0.5, 0.74
    // is 1.48 steps and becomes one step.
    EXPECT_EQ(Round(2.5f, 1.0f), 3.0f);
    EXPECT_EQ(Round(-2.5f, 1.0f), -2.0f);
    EXPECT_FLOAT_EQ(Round(0.74f, 0.5f), 0.5f);
    // Argument order: start, end, then the two inner control points.
    EXPECT_FLOAT_EQ(InterpolateBezier(0.0f, 8.0f, 1.0f, 2.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(InterpolateBezier(0.0f, 8.0f, 1.0f, 2.0f, 1.0f), 8.0f);
    // At the midpoint the weights are 1, 3, 3, 1 over 8, so this is 17 / 8 = 2.125, the same as x
    // in the vector case below.
    EXPECT_FLOAT_EQ(InterpolateBezier(0.0f, 8.0f, 1.0f, 2.0f, 0.5f), (0.0f + 3 * 1.0f + 3 * 2.0f + 8.0f) / 8);
    EXPECT_TRUE(
        Near(InterpolateBezier(Vector(0, 0, 0), Vector(8, 0, 8), Vector(1, 0, 0), Vector(2, 0, 8), 0.5f),
             Vector(2.125f, 0, 4)));
}

TEST(Math3dVectorMath, DegenerateInputsGiveXAxis) {
    Vector tiny(1e-10f, 0, 0);
    EXPECT_EQ(normalize(Vector()), xaxis);
    EXPECT_EQ(normalize(tiny), xaxis);
    Vector v;
    v.Normalize();
    EXPECT_EQ(v, xaxis);
    // Three points on one line span no plane, so the fallback axis is returned.
    EXPECT_EQ(NormalOf(Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2)), xaxis);
    // Points running counter-clockwise as seen from +z give a normal towards +z.
    EXPECT_TRUE(Near(NormalOf(Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0)), zaxis));
    EXPECT_TRUE(Near(normalize(Vector(0, 3, 4)), Vector(0, 0.6f, 0.8f)));
}

TEST(Math3dVectorMath, Projections) {
    Vector a(0, 0, 0), b(2, 0, 0);
    // The line form may run past b, to x = 5, while the segment form stops at the nearer end
    // point.
    EXPECT_TRUE(Near(lineproject(a, b, Vector(5, 3, 0)), Vector(5, 0, 0)));
    EXPECT_TRUE(Near(segmentproject(a, b, Vector(5, 3, 0)), b));
    EXPECT_TRUE(Near(segmentproject(a, b, Vector(-5, 3, 0)), a));
    EXPECT_TRUE(Near(segmentproject(a, b, Vector(1, 3, 0)), Vector(1, 0, 0)));
    // With both ends equal there is no direction to project on, and the shared point is returned.
    EXPECT_EQ(lineproject(a, a, Vector(5, 3, 0)), a);
    EXPECT_EQ(segmentproject(b, b, Vector(5, 3, 0)), b);
}

TEST(Math3dVectorMath, MinMaxOverList) {
    List<Vector> list;
    EXPECT_EQ(VectorMin(list), Vector());
    list.Add(Vector(1, -2, 3));
    list.Add(Vector(-1, 5, 0));
    list.Add(Vector(0, 0, 9));
    // The extremes are taken per component, so the result need not be an item of the list.
    EXPECT_EQ(VectorMin(list), Vector(-1, -2, 0));
    EXPECT_EQ(VectorMax(list), Vector(1, 5, 9));
}

TEST(Math3dVectorMath, HomogenizeRecordIsPerThread) {
    float* mine = Homogenize(Vector(1, 2, 3), 4.0f);
    // The returned pointer refers to storage kept by the function, so a call on another thread
    // must leave this thread's values alone. Joining first makes sure that the other call has
    // finished.
    std::thread other([] { Homogenize(Vector(9, 9, 9), 9.0f); });
    other.join();
    EXPECT_EQ(mine[0], 1.0f);
    EXPECT_EQ(mine[1], 2.0f);
    EXPECT_EQ(mine[2], 3.0f);
    EXPECT_EQ(mine[3], 4.0f);
}

TEST(Math3dAngles, YawAndPitchOfVectors) {
    // Yaw is 0 along +y and grows counter-clockwise seen from above, so -x is 90 and +x is -90.
    // Pitch is the angle above the xy plane. Straight up has no heading, and yaw is then 0.
    struct Row {
        Vector v;
        float yaw, pitch;
    } rows[] = {
        {Vector(0, 1, 0), 0, 0},  {Vector(-1, 0, 0), 90, 0},   {Vector(1, 0, 0), -90, 0},
        {Vector(0, 0, 1), 0, 90}, {Vector(-1, -1, 0), 135, 0}, {Vector(0, 1, -1), 0, -45},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(Yaw(r.v), r.yaw, 1e-4f) << r.v.x << "," << r.v.y << "," << r.v.z;
        EXPECT_NEAR(Pitch(r.v), r.pitch, 1e-4f) << r.v.x << "," << r.v.y << "," << r.v.z;
    }
}

TEST(Math3dAngles, YawPitchRollRoundTrips) {
    EXPECT_TRUE(Near(YawPitchRoll(90, 0, 0) * yaxis, -xaxis));
    // Pitch stays clear of 90 and -90, where yaw and roll turn about the same axis and could not
    // be recovered separately.
    const float rows[][3] = {{0, 0, 0}, {30, 0, 0}, {-120, 20, 0}, {45, -30, 15}, {170, 60, -80}};
    for (const auto& r : rows) {
        Quaternion q = YawPitchRoll(r[0], r[1], r[2]);
        EXPECT_NEAR(Yaw(q), r[0], 1e-3f);
        EXPECT_NEAR(Pitch(q), r[1], 1e-3f);
        EXPECT_NEAR(Roll(q), r[2], 1e-3f);
    }
}

TEST(Math3dOrientation, EdgeCases) {
    EXPECT_EQ(Quaternion(Vector(3, 4, 5), 0.0f), Quaternion());
    EXPECT_EQ(normalize(Quaternion(0, 0, 0, 0)), Quaternion());
    EXPECT_TRUE(Near(normalize(Quaternion(2, 0, 0, 0)), Quaternion()));
    EXPECT_EQ(RotationArc(Vector(1, 0, 0), Vector(-3, 0, 0)), Quaternion(0, 1, 0, 0));
    // Straight down is a half turn about x. The cosine of half of kPi is not exactly 0 in floats,
    // hence the tolerance.
    EXPECT_TRUE(Near(pointto(Vector(0, 0, -5)), Quaternion(xaxis, kPi)));
    EXPECT_TRUE(Near(pointto(Vector(0, 0, -5)), Quaternion(0, 1, 0, 0)));
    EXPECT_EQ(pointto(Vector(0, 0, 2)), Quaternion());
    Quaternion a = normalize(Quaternion(0.5f, 0.1f, -0.7f, 0.2f));
    for (float t : {0.0f, 0.25f, 1.0f}) {
        // a and -a are the same rotation, so there is nothing to turn through, and the result
        // carries the sign of the second argument even at t = 0.
        EXPECT_TRUE(Near(slerp(a, -a, t), -a)) << t;
    }
}

TEST(Math3dOrientation, TurnsDirectionsOntoTargets) {
    // The directions are deliberately not of unit length; both functions must cope with that, and
    // only the result is compared with the normalized direction.
    const Vector dirs[] = {Vector(1, 2, 3), Vector(0, -1, 0.2f), Vector(-4, 0, -1), Vector(0.3f, 0.3f, -5)};
    for (const Vector& d : dirs) {
        EXPECT_TRUE(Near(pointto(d) * zaxis, normalize(d)));
        EXPECT_TRUE(Near(RotationArc(yaxis, d) * yaxis, normalize(d)));
    }
}

TEST(Math3dOrientation, SlerpRunsFromAToB) {
    Quaternion a = Quaternion(zaxis, 0.2f);
    Quaternion b = Quaternion(zaxis, 1.4f);
    EXPECT_TRUE(Near(slerp(a, b, 0), a));
    EXPECT_TRUE(Near(slerp(a, b, 1), b));
    // Both rotations share an axis, so halfway is simply the mean angle, (0.2 + 1.4) / 2 = 0.8.
    EXPECT_TRUE(Near(slerp(a, b, 0.5f), Quaternion(zaxis, 0.8f)));
    EXPECT_TRUE(Near(slerp(a, -b, 0.5f), -Quaternion(zaxis, 0.8f)));  // a is flipped, not b
}

TEST(Math3dOrientation, MatrixMatchesQuaternionRotation) {
    const Quaternion rotations[] = {Quaternion(), YawPitchRoll(90, 0, 0), YawPitchRoll(33, -71, 12),
                                    Quaternion(Vector(1, 1, 1), 2.0f), pointto(Vector(0.2f, -3, 1))};
    const Vector pos(4, -5, 6);
    for (const Quaternion& q : rotations) {
        float m[16];
        MakeMatrix4x4(m, pos, q);
        for (const Vector& v : {xaxis, yaxis, zaxis, Vector(1, -2, 0.5f)}) {
            // The matrix is stored column by column: the turned x, y and z axes start at 0, 4 and
            // 8, and the translation at 12.
            Vector viaMatrix(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
                             m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                             m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
            EXPECT_TRUE(Near(viaMatrix, q * v + pos));
        }
        EXPECT_EQ(m[3], 0.0f);
        EXPECT_EQ(m[7], 0.0f);
        EXPECT_EQ(m[11], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
        // The 3x3 form with the same axes gives the same rotation.
        Matrix r(Vector(m[0], m[1], m[2]), Vector(m[4], m[5], m[6]), Vector(m[8], m[9], m[10]));
        EXPECT_TRUE(Near(r * Vector(1, -2, 0.5f), q * Vector(1, -2, 0.5f)));
        // For a pure rotation the transpose is the inverse, so it must bring the turned vector
        // back.
        EXPECT_TRUE(Near(Transpose(r) * (q * Vector(1, -2, 0.5f)), Vector(1, -2, 0.5f)));
    }
}

TEST(Math3dPlanes, TransformIntoObjectFrame) {
    const Plane world(normalize(Vector(1, 2, -1)), 3.0f);
    const Vector pos(2, -1, 4);
    const Vector local(0.5f, 1.5f, -2);
    for (const Quaternion& q : {YawPitchRoll(40, 10, -25), Quaternion()}) {
        Plane p = world;
        p.Transform(pos, q);
        // The transformed plane must give a point in object coordinates the same distance as the
        // world plane gives that point once it is turned and moved into the world.
        EXPECT_NEAR(p.Distance(local), world.Distance(q * local + pos), 1e-4f);
    }
    // With the switch off, w == 1 with a non-zero vector part is not skipped.
    Quaternion odd(1.0f, 0.0f, 0.0f, 1.0f);
    Plane skipped = world, rotated = world;
    skipped.Transform(Vector(), odd);
    // This switch is global, so it is set back to 1 right after the one call that needs it off;
    // otherwise later transforms in the same run would be affected.
    quaternionidentityoptimization = 0;
    rotated.Transform(Vector(), odd);
    quaternionidentityoptimization = 1;
    EXPECT_EQ(skipped.normal, world.normal);
    EXPECT_FALSE(rotated.normal == world.normal);
}

TEST(Math3dPlanes, HeightsCornersAndCrossings) {
    Vector n = normalize(Vector(0, 1, 1));
    // The plane is y + z = 2 scaled to unit length, so above y = 1 its height is 1.
    EXPECT_NEAR(PlaneHeightAtPoint(n, -n.z * 2, Vector(7, 1, 0)), 1.0f, 1e-5f);
    // A vertical plane has no single height over a point, and 0 is returned.
    EXPECT_EQ(PlaneHeightAtPoint(xaxis, 1.0f, Vector(7, 1, 0)), 0.0f);
    Plane p(Vector(1, -1, 0), 0.0f);
    // A positive normal component takes its coordinate from the first corner and a negative one
    // from the second: x = 1 and y = 5 give -4. Swapping the corners therefore yields the highest
    // corner instead.
    EXPECT_EQ(BoxAbovePlane(Vector(1, 2, 3), Vector(4, 5, 6), p), 1.0f - 5.0f);  // lowest corner
    EXPECT_EQ(BoxAbovePlane(Vector(4, 5, 6), Vector(1, 2, 3), p), 4.0f - 2.0f);  // highest corner
    EXPECT_EQ(SphereAbovePlane(Vector(3, 0, 0), 1.0f, Plane(xaxis, -1.0f)), 1.0f);
    EXPECT_TRUE(Near(planelineintersection(zaxis, -1.0f, Vector(0, 0, 0), Vector(2, 2, 2)), Vector(1, 1, 1)));
    // This segment runs parallel to the plane, so there is no crossing, and the first point is
    // returned.
    EXPECT_EQ(planelineintersection(zaxis, -1.0f, Vector(5, 0, 0), Vector(6, 0, 0)), Vector(5, 0, 0));
}

TEST(Math3dIntersect, BoxCodes) {
    const Vector lo(0, 0, 0), hi(1, 1, 1);
    // The code is -1 for a start inside the box, 0 for a miss, and otherwise the face entered: 1
    // and 2 for low and high x, 3 and 4 for y, 5 and 6 for z. In the last row the segment meets x
    // = 0 at y = -1, off the box, and then y = 0 at x = 0.5, which gives 3.
    struct Row {
        Vector p0, p1;
        int code;
        Vector hit;
    } rows[] = {
        {Vector(0.5f, 0.5f, 0.5f), Vector(5, 5, 5), -1, Vector()},
        {Vector(1, 0, 0.5f), Vector(5, 5, 5), -1, Vector()},  // on the box counts as inside
        {Vector(-1, 0.5f, 0.5f), Vector(-2, 3, 3), 0, Vector()},
        {Vector(-1, 3.5f, 0.5f), Vector(3.5f, -1, 0.5f), 0, Vector()},  // passes by
        {Vector(-1, 0.5f, 0.5f), Vector(2, 0.5f, 0.5f), 1, Vector(0, 0.5f, 0.5f)},
        {Vector(2, 0.25f, 0.5f), Vector(0.5f, 0.25f, 0.5f), 2, Vector(1, 0.25f, 0.5f)},
        {Vector(0.5f, -1, 0.5f), Vector(0.5f, 2, 0.5f), 3, Vector(0.5f, 0, 0.5f)},
        {Vector(0.5f, 3, 0.5f), Vector(0.5f, 0, 0.5f), 4, Vector(0.5f, 1, 0.5f)},
        {Vector(0.5f, 0.5f, -2), Vector(0.5f, 0.5f, 0.5f), 5, Vector(0.5f, 0.5f, 0)},
        {Vector(0.5f, 0.5f, 2), Vector(0.5f, 0.5f, 0), 6, Vector(0.5f, 0.5f, 1)},
        {Vector(-1, -3, 0.5f), Vector(1, 1, 0.5f), 3, Vector(0.5f, 0, 0.5f)},  // x face misses, y accepts
    };
    for (const Row& r : rows) {
        Vector hit(-9, -9, -9);
        EXPECT_EQ(BoxIntersect(r.p0, r.p1, lo, hi, &hit), r.code) << r.p0.x << "," << r.p0.y << "," << r.p0.z;
        // The hit point is optional, and leaving it out must not change the code.
        EXPECT_EQ(BoxIntersect(r.p0, r.p1, lo, hi), r.code);
        if (r.code > 0) {
            EXPECT_TRUE(Near(hit, r.hit));
        }
    }
}

TEST(Math3dIntersect, Spheres) {
    const Vector c(0, 0, 0);
    // A segment of no length gives 0 even when it lies inside the sphere.
    EXPECT_EQ(SphereIntersect(c, c, c, 5.0f), 0);
    EXPECT_EQ(SphereIntersect(Vector(-3, 0.5f, 0), Vector(3, 0.5f, 0), c, 1.0f), 1);
    EXPECT_EQ(SphereIntersect(Vector(-3, 1, 0), Vector(3, 1, 0), c, 1.0f), 0);  // strictly within
    // The line would pass through the centre, but the segment starts at distance 2, outside the
    // radius of 1.5.
    EXPECT_EQ(SphereIntersect(Vector(2, 0, 0), Vector(3, 0, 0), c, 1.5f), 0);
}

TEST(Math3dIntersect, PolyhitTolerance) {
    // Unit square in z = 0, counter-clockwise seen from +z.
    const Vector square[] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};
    const float d = 0.0f;
    struct Row {
        float x;
        bool down;
        int given, computed;
    } rows[] = {
        {0.5f, true, 1, 1},
        {1.000005f, true, 1, 0},  // just outside an edge: within the given plane's tolerance
        {1.0001f, true, 0, 0},
        {0.5f, false, 0, 0},  // from the back side
    };
    for (const Row& r : rows) {
        Vector top(r.x, 0.5f, 1), bottom(r.x, 0.5f, -1);
        Vector p0 = r.down ? top : bottom, p1 = r.down ? bottom : top;
        Vector hit, normal;
        EXPECT_EQ(polyhit(square, 4, zaxis, d, p0, p1, &hit), r.given) << r.x;
        EXPECT_EQ(polyhit(square, 4, p0, p1, &hit, &normal), r.computed) << r.x;
        if (r.computed) {
            EXPECT_TRUE(Near(hit, Vector(r.x, 0.5f, 0)));
            EXPECT_TRUE(Near(normal, zaxis));
        }
    }
    // With no edges there is nothing to reject the crossing point, so crossing the given plane
    // from its front is enough. The other form has to derive the plane from the vertices, and two
    // are too few.
    EXPECT_EQ(polyhit(square, 0, zaxis, d, Vector(9, 9, 1), Vector(9, 9, -1), nullptr), 1);
    EXPECT_EQ(polyhit(square, 2, Vector(0.5f, 0.5f, 1), Vector(0.5f, 0.5f, -1), nullptr, nullptr), 0);
}

TEST(Math3dIntersect, LineAndSegmentDistances) {
    EXPECT_EQ(
        ClosestDistanceBetweenSegments(Vector(0, 0, 0), Vector(0, 0, 1), Vector(3, 4, 0), Vector(3, 4, 1)),
        4.0f);
    EXPECT_NEAR(
        ClosestDistanceBetweenSegments(Vector(-1, 0, 0), Vector(1, 0, 0), Vector(0, -1, 2), Vector(0, 1, 2)),
        2.0f, 1e-6f);
    EXPECT_NEAR(
        ClosestDistanceBetweenSegments(Vector(0, 0, 0), Vector(1, 0, 0), Vector(3, 1, 0), Vector(5, 1, 0)),
        2.0f, 1e-6f);
    Vector c1, c2;
    // The lines run along x at z = 0 and along y at z = 2. Their closest points lie above each
    // other at the origin, away from both of the points passed in.
    EXPECT_NEAR(DistanceBetweenLines(Vector(5, 0, 0), xaxis, Vector(0, 7, 2), yaxis, &c1, &c2), 2.0f, 1e-6f);
    EXPECT_TRUE(Near(c1, Vector(0, 0, 0)));
    EXPECT_TRUE(Near(c2, Vector(0, 0, 2)));
}

TEST(Math3dIntersect, Segments2d) {
    // The crossing is found in x and y only, and the hit's z comes from the second segment. In the
    // third row that segment climbs from 0 to 6 and is met halfway, giving 3, while the first
    // one's z of 9 plays no part. Overlapping segments on one line count as no hit.
    struct Row {
        Vector a0, a1, b0, b1;
        int result;
        Vector hit;
    } rows[] = {
        {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0.5f, 0, 0), Vector(3, 0, 0), 0, Vector()},  // same line
        {Vector(1, -1, 0), Vector(1, 1, 0), Vector(0, 0, 0), Vector(2, 0, 4), 1, Vector(1, 0, 2)},
        {Vector(0, 0, 9), Vector(2, 0, 9), Vector(1, -1, 0), Vector(1, 1, 6), 1, Vector(1, 0, 3)},
        {Vector(0, 0, 0), Vector(2, 2, 0), Vector(0, 2, 0), Vector(2, 0, 8), 1, Vector(1, 1, 4)},
        {Vector(0, 0, 0), Vector(1, 1, 0), Vector(3, 0, 0), Vector(2, 1, 0), 0, Vector()},
        {Vector(1, -1, 0), Vector(1, 1, 0), Vector(2, 0, 0), Vector(3, 0, 0), 0, Vector()},
    };
    for (const Row& r : rows) {
        Vector hit;
        EXPECT_EQ(IntersectLineSegments2d(r.a0, r.a1, r.b0, r.b1, hit), r.result);
        if (r.result) {
            EXPECT_TRUE(Near(hit, r.hit));
        }
    }
}

TEST(Math3dIntersect, Circles) {
    // With two crossings the one further along from a is reported first, so going from x = -2 to 2
    // gives 1 and then -1. In the second row the other crossing, at z = -1, lies before the start
    // and is not counted. A segment of no length gives 0.
    struct Row {
        Vector a, b;
        int count;
        Vector hit1, hit2;
    } rows[] = {
        {Vector(-2, 0, 0), Vector(2, 0, 0), 2, Vector(1, 0, 0), Vector(-1, 0, 0)},
        {Vector(0, 0, 0), Vector(0, 0, 3), 1, Vector(0, 0, 1), Vector()},   // leaves the sphere
        {Vector(-2, 1, 0), Vector(2, 1, 0), 1, Vector(0, 1, 0), Vector()},  // tangent
        {Vector(-2, 3, 0), Vector(2, 3, 0), 0, Vector(), Vector()},
        {Vector(0, 0, 5), Vector(0, 0, 5), 0, Vector(), Vector()},
    };
    for (const Row& r : rows) {
        Vector h1, h2;
        EXPECT_EQ(IntersectCircle2d(Vector(), 1.0f, r.a, r.b, h1, h2, true), r.count);
        if (r.count > 0) {
            EXPECT_TRUE(Near(h1, r.hit1));
        }
        // The second hit point is compared only when two crossings are reported.
        if (r.count > 1) {
            EXPECT_TRUE(Near(h2, r.hit2));
        }
    }
}
