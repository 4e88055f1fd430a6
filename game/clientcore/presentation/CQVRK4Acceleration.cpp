/*
 * Integrates velocity and displacement under a law that pulls the velocity toward the input times
 * the top speed. Update prepares the start state from the current one and calls Accelerate, which
 * caps the time and passes it to AccelerateStep; an owner may also call that directly and manage
 * the start state itself. The four stages ask the virtual GetAccelerationVector, so a derived
 * class changes the law without touching the integration. The previous input is kept between
 * steps.
 */
#include "CQVRK4Acceleration.h"

#include <algorithm>

namespace {
// Time past this is dropped, not carried over: a step of 0.5 advances the motion by 0.2.
constexpr float kMaxStep = 0.2f;
constexpr float kSixth = 0.16666667f;
constexpr float kThird = 0.33333334f;
}  // namespace

CQVPhysicsState CQVRK4Acceleration::Update(Vector input, float dt, int resetStartPosition, int resetStartVelocity,
                                           int resetPosition, int resetVelocity) {
    if (resetPosition)
        m_cCurrentState.m_vPosition = Vector();
    if (resetVelocity)
        m_cCurrentState.m_vVelocity = Vector();
    m_cStartState = m_cCurrentState;
    if (resetStartPosition)
        m_cStartState.m_vPosition = Vector();
    if (resetStartVelocity)
        m_cStartState.m_vVelocity = Vector();
    Accelerate(input, dt);
    return m_cCurrentState;
}

void CQVRK4Acceleration::Accelerate(const Vector& input, float dt) {
    AccelerateStep(input, std::min(dt, kMaxStep));
}

void CQVRK4Acceleration::AccelerateStep(const Vector& input, float h) {
    // Written as a negated comparison so that a NaN top speed also ends here.
    if (!(m_fMaxSpeed > 0.0f)) {
        // No top speed: nothing moves.
        m_cCurrentState.m_vVelocity = Vector();
        m_cCurrentState.m_vPosition = m_cStartState.m_vPosition;
        m_vPreviousInput = input;
        return;
    }
    const Vector previous = m_vPreviousInput;
    // The input is taken to change evenly over the step: the first stage uses the old one, the two
    // middle stages this mean, the last the new one.
    const Vector mean = (input + previous) * 0.5f;
    const Vector vs = m_cStartState.m_vVelocity;
    const Vector ps = m_cStartState.m_vPosition;

    CQVPhysicsState stage = m_cStartState;
    const Vector dv1 = GetAccelerationVector(stage, previous) * h;
    const Vector dp1 = vs * h;

    const Vector vel2 = vs + dv1 * 0.5f;
    stage.m_vVelocity = vel2;
    stage.m_vPosition = ps + dp1 * 0.5f;
    const Vector dv2 = GetAccelerationVector(stage, mean) * h;
    const Vector dp2 = vel2 * h;

    const Vector vel3 = vs + dv2 * 0.5f;
    stage.m_vVelocity = vel3;
    stage.m_vPosition = ps + dp2 * 0.5f;
    const Vector dv3 = GetAccelerationVector(stage, mean) * h;
    const Vector dp3 = vel3 * h;

    const Vector vel4 = vs + dv3;
    stage.m_vVelocity = vel4;
    stage.m_vPosition = ps + dp3;
    const Vector dv4 = GetAccelerationVector(stage, input) * h;
    const Vector dp4 = vel4 * h;

    // From rest with gain and top speed 100, a held input of 1 and h = 0.1, the velocity changes
    // are 10, 9.5, 9.525 and 9.0475, which blend to about 9.516.
    m_cCurrentState.m_vVelocity = vs + dv1 * kSixth + dv2 * kThird + dv3 * kThird + dv4 * kSixth;
    m_cCurrentState.m_vPosition = ps + dp1 * kSixth + dp2 * kThird + dp3 * kThird + dp4 * kSixth;
    m_vPreviousInput = input;
}

Vector CQVRK4Acceleration::Law(const CQVPhysicsState& state, const Vector& input, float gain, float maxSpeed) {
    if (!(maxSpeed > 0.0f))
        return Vector();
    return input * gain - state.m_vVelocity * (gain / maxSpeed);
}

Vector CQVRK4Acceleration::GetAccelerationVector(CQVPhysicsState& state, const Vector& input) {
    return Law(state, input, m_fAccelerationGain, m_fMaxSpeed);
}

// Works through Update, which copies the current state into the start state. AccelerateStep alone
// would still begin from the older state saved here.
void CQVRK4Acceleration::SetVelocity(float v) {
    m_cStartState = m_cCurrentState;
    m_cCurrentState.m_vVelocity = Vector(0.0f, v, 0.0f);
    m_cCurrentState.m_vPosition = Vector();
}

// The gain is chosen per stage. When the input drops from 1 to 0, the first three stages still see
// 1 or 0.5 and use the acceleration gain; only the last uses the deceleration gain.
Vector CQVRK4SplitAcceleration::GetAccelerationVector(CQVPhysicsState& state, const Vector& input) {
    const bool released = input.x == 0.0f && input.y == 0.0f && input.z == 0.0f;
    return Law(state, input, released ? m_fDecelerationGain : m_fAccelerationGain, m_fMaxSpeed);
}
