// The held-input integrators: step limits, the approach to the top speed,
// the release test of the split variant and the hand-over of a direct rate.
#include <cmath>

#include <gtest/gtest.h>

#include "CQVRK4Acceleration.h"

namespace {

const Vector kUnitY(0.0f, 1.0f, 0.0f);

TEST(RK4Acceleration, StepLengthIsLimited) {
    // dt 0 keeps the start state and still records the input.
    CQVRK4Acceleration still;
    still.SetVelocity(5.0f);
    const CQVPhysicsState kept = still.Update(kUnitY, 0.0f, 1, 0, 0, 0);
    EXPECT_EQ(kept.m_vVelocity, Vector(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(kept.m_vPosition, Vector());
    EXPECT_EQ(still.m_vPreviousInput, kUnitY);

    // A stalled frame integrates as 0.2 s.
    CQVRK4Acceleration stalled;
    CQVRK4Acceleration limit;
    const CQVPhysicsState a = stalled.Update(kUnitY, 0.5f, 0, 0, 0, 0);
    const CQVPhysicsState b = limit.Update(kUnitY, 0.2f, 0, 0, 0, 0);
    EXPECT_EQ(a.m_vVelocity, b.m_vVelocity);
    EXPECT_EQ(a.m_vPosition, b.m_vPosition);
    EXPECT_GT(a.m_vVelocity.y, 0.0f);
}

TEST(RK4Acceleration, ConstantInputApproachesTheTopSpeed) {
    CQVRK4Acceleration integrator;  // V = g = 100: time constant 1 s
    const float dt = 1.0f / 60.0f;
    float t = 0.0f;
    CQVPhysicsState state;
    while (state.m_vVelocity.y < 99.0f && t < 10.0f) {
        state = integrator.Update(kUnitY, dt, 1, 0, 0, 0);
        t += dt;
    }
    EXPECT_NEAR(t, 4.6f, 0.05f);
    // The input ramps in over the first frame: the closed form starts half
    // a frame late.
    const float closed = 100.0f * (1.0f - std::exp(-(t - dt * 0.5f)));
    EXPECT_NEAR(state.m_vVelocity.y, closed, 1e-3f * 100.0f);
    EXPECT_NEAR(state.m_vPosition.y, state.m_vVelocity.y * dt, 0.02f);
    EXPECT_EQ(state.m_vVelocity.x, 0.0f);
}

TEST(RK4Acceleration, SplitVariantDeceleratesOnReleaseOnly) {
    // Deceleration 0: a released input glides on; -0 counts as released.
    CQVRK4SplitAcceleration glide;
    glide.m_fDecelerationGain = 0.0f;
    glide.SetVelocity(40.0f);
    const CQVPhysicsState released = glide.Update(Vector(-0.0f, -0.0f, 0.0f), 0.1f, 1, 0, 0, 0);
    EXPECT_FLOAT_EQ(released.m_vVelocity.y, 40.0f);
    EXPECT_FLOAT_EQ(released.m_vPosition.y, 4.0f);

    // A held input uses the acceleration gain.
    CQVRK4SplitAcceleration held;
    held.m_fDecelerationGain = 0.0f;
    held.m_vPreviousInput = kUnitY;
    const CQVPhysicsState pushed = held.Update(kUnitY, 0.1f, 1, 0, 0, 0);
    EXPECT_GT(pushed.m_vVelocity.y, 5.0f);
}

TEST(RK4Acceleration, HandedOverRateShrinksFrameByFrame) {
    CQVRK4SplitAcceleration yaw;
    yaw.SetVelocity(90.0f);
    const float dt = 1.0f / 30.0f;
    float last = 90.0f * dt;
    for (int frame = 0; frame < 5; ++frame) {
        const float step = yaw.Update(Vector(), dt, 1, 0, 0, 0).m_vPosition.y;
        EXPECT_GT(step, 0.0f);
        EXPECT_LT(step, last + 1e-5f);
        last = step;
    }
    EXPECT_LT(last, 90.0f * dt * 0.9f);
}

TEST(RK4Acceleration, NoTopSpeedMeansNoMotion) {
    // A keyboard speed option of 0 stops the camera.
    CQVRK4SplitAcceleration zero;
    zero.m_fMaxSpeed = 0.0f;
    zero.SetVelocity(30.0f);
    const CQVPhysicsState state = zero.Update(kUnitY, 0.1f, 1, 0, 0, 0);
    EXPECT_EQ(state.m_vVelocity, Vector());
    EXPECT_EQ(state.m_vPosition, Vector());
    EXPECT_TRUE(std::isfinite(zero.Update(kUnitY, 0.1f, 1, 0, 0, 0).m_vVelocity.y));
}

TEST(RK4Acceleration, ResetsActBeforeTheStart) {
    CQVRK4Acceleration integrator;
    integrator.SetVelocity(10.0f);
    integrator.m_cCurrentState.m_vPosition = Vector(0.0f, 3.0f, 0.0f);
    const CQVPhysicsState state = integrator.Update(Vector(), 0.1f, 0, 0, 1, 1);
    EXPECT_EQ(state.m_vVelocity, Vector());
    EXPECT_EQ(state.m_vPosition, Vector());
    EXPECT_EQ(integrator.m_cStartState.m_vVelocity, Vector());
}

}  // namespace
