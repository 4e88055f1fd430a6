#pragma once
// Smooth motion from held input: each step integrates a velocity and a
// displacement with one fourth-order Runge-Kutta step under the law
// a = g u - (g / V) v, so a constant input u drives the velocity toward
// V u with the time constant V / g. Owners feed input along y and read the
// y displacement of the step. Plain values, embedded in their owners; no
// allocation. Game thread only.
#include "Vector.h"

class CQVPhysicsState {
public:
    Vector m_vVelocity;
    // Displacement since the owner last restarted it.
    Vector m_vPosition;
};

class CQVRK4Acceleration {
public:
    CQVRK4Acceleration() = default;

    // One step of dt seconds (at most 0.2 counts). The resets act in this
    // order: current position, current velocity (before the current state
    // becomes the start state), then start position and start velocity.
    // Returns the new current state.
    CQVPhysicsState Update(Vector input, float dt, int resetStartPosition, int resetStartVelocity,
                           int resetPosition, int resetVelocity);
    // One step from the start state into the current state; the input is
    // blended from the previous one across the step.
    void Accelerate(const Vector& input, float dt);
    // The same step over h seconds, uncapped.
    void AccelerateStep(const Vector& input, float h);
    // The acceleration law at a state under an input.
    virtual Vector GetAccelerationVector(CQVPhysicsState& state, const Vector& input);
    // Hands a directly driven rate to the integrator: the next step starts
    // with the velocity (0, v, 0) at displacement 0.
    void SetVelocity(float v);

    Vector m_vPreviousInput;
    CQVPhysicsState m_cStartState;
    CQVPhysicsState m_cCurrentState;
    // Terminal speed under a unit input; not above 0 means no motion.
    float m_fMaxSpeed = 100.0f;
    float m_fAccelerationGain = 100.0f;

protected:
    // a = gain u - (gain / V) v; zero when V is not above 0 (a speed
    // option of 0 stops the motion instead of dividing by it).
    static Vector Law(const CQVPhysicsState& state, const Vector& input, float gain, float maxSpeed);
};

// Slows with its own gain once the input is released: an input of exactly
// (0, 0, 0) (-0 included) uses the deceleration gain in place of the
// acceleration gain.
class CQVRK4SplitAcceleration : public CQVRK4Acceleration {
public:
    Vector GetAccelerationVector(CQVPhysicsState& state, const Vector& input) override;

    float m_fDecelerationGain = 100.0f;
};
