// The player's controls of the mini-game: the lateral integration of the
// axes, the mouse, and the race's steering value and bank steps.
#include <cmath>

#include "CQVMiniGame.h"
#include "CQVMiniPlayer.h"

namespace {

const float kGravity = 9.8f;
// A magnitude that reaches 0.25 is stored as 0.255, so later input to the same side finds the
// limit passed and leaves the value alone.
const float kSteerLimit = 0.25f;
const float kSteerHeld = 0.255f;

// The bank step of a steering magnitude.
int BankStepOf(float magnitude) {
    // Rows run from the largest threshold down and the first match wins, so the order matters:
    // 0.18 fails 0.2 and takes 0.17, giving step 6. Below 0.021 the result is 0.
    static const struct {
        float from;
        int step;
    } kSteps[] = {{0.25f, 10}, {0.24f, 9}, {0.23f, 8}, {0.2f, 7},    {0.17f, 6},
                  {0.135f, 5}, {0.1f, 4},  {0.071f, 3}, {0.042f, 2}, {0.021f, 1}};
    for (const auto& row : kSteps) {
        if (magnitude >= row.from) {
            return row.step;
        }
    }
    return 0;
}

// Released steering settles on the value of a bank step.
float SnapSteering(float magnitude) {
    // Each band is half open: 0.232 becomes 0.235 and 0.044 becomes 0.042, while 0.2 lies in no
    // band and is returned unchanged.
    static const struct {
        float from;
        float to;
        float snapped;
    } kSnaps[] = {{0.23f, 0.235f, 0.235f}, {0.17f, 0.175f, 0.175f}, {0.1f, 0.105f, 0.105f}, {0.042f, 0.047f, 0.042f}};
    for (const auto& row : kSnaps) {
        if (magnitude >= row.from && magnitude < row.to) {
            return row.snapped;
        }
    }
    return magnitude;
}

}  // namespace

// Fourth-order Runge-Kutta step of dv/dt = k * input - r * v, from the previous state into the
// current one. The drag r is the acceleration divided by the movement per second, so full input
// settles at that speed: with 60 and 30, r is 2 and v tends to 60 / 2 = 30.
void CQVMiniGame::UpdateAxis(Vector input, float dt) {
    if (m_nGameType == GAME_RACE) {
        input.y = -input.y;
        input.z = 0.0f;
    } else if (m_nGameType == GAME_TURRET) {
        // The turret swaps x and z with their signs turned: a stick (x, y), passed in as (x, 0,
        // y), becomes (-y, 0, -x).
        input = Vector(-input.z, -input.y, -input.x);
    }
    CQVMGPhysicsState& previous = m_aPhysics[0];
    CQVMGPhysicsState& current = m_aPhysics[1];
    // Without a positive movement per second there is no drag to work
    // with: the lateral motion stays as it was.
    if (!(m_fMovementPerSec > 0.0f)) {
        current = previous;
        // Still stored on this early way out, because Steer reads its x.
        m_vLastInput = input;
        return;
    }
    const float k = m_fLateralAccel;
    const float r = k / m_fMovementPerSec;
    for (int axis = 0; axis < 3; ++axis) {
        const float u0 = m_vLastInput[axis];
        const float u1 = input[axis];
        // Input is known only at both ends of the frame, so the middle stages use the mean.
        const float uh = (u0 + u1) / 2.0f;
        const float v = previous.m_vVelocity[axis];
        const float e1 = dt * (k * u0 - r * v);
        const float e2 = dt * (k * uh - r * (v + e1 / 2.0f));
        const float e3 = dt * (k * uh - r * (v + e2 / 2.0f));
        const float e4 = dt * (k * u1 - r * (v + e3));
        current.m_vVelocity[axis] = v + e1 / 6.0f + e2 / 3.0f + e3 / 3.0f + e4 / 6.0f;
        current.m_vPosition[axis] = previous.m_vPosition[axis] +
                                    dt * (v / 6.0f + (v + e1 / 2.0f) / 3.0f + (v + e2 / 2.0f) / 3.0f + (v + e3) / 6.0f);
    }
    if (m_nGameType == GAME_RACE) {
        // Replaces the z velocity integrated above. The test uses the new position, so an upward
        // speed starting at height 0 lifts the player before it could be zeroed.
        current.m_vVelocity.z = current.m_vPosition.z <= 0.0f ? 0.0f : previous.m_vVelocity.z - kGravity * dt;
    }
    m_vLastInput = input;
}

void CQVMiniGame::UpdateJoystick(float x, float y, float dt) {
    UpdateAxis(Vector(x, 0.0f, y), dt);
}

void CQVMiniGame::UpdateMouse(float dx, float dy, float dt) {
    const float s = dt * m_fMovementPerSec;
    const struct {
        int32_t axis;
        float move;
    } moves[2] = {{m_nMouseAxisX, dx}, {m_nMouseAxisY, dy}};
    for (const auto& m : moves) {
        if (m.axis == 0 || m.axis < -3 || m.axis > 3) {
            continue;
        }
        // Axis codes 1 to 3 pick x, y or z and a negative code reverses the move: -2 adds the
        // scaled move to y.
        const int component = std::abs(m.axis) - 1;
        m_aPhysics[1].m_vPosition[component] -= (m.axis < 0 ? -m.move : m.move) * s;
    }
}

void CQVMiniGame::Control(float dt) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->Control(dt, m_aPhysics[1], m_aPhysics[0]);
    }
    // Copied only after the player has seen both states; the next UpdateAxis integrates from this
    // copy.
    m_aPhysics[0] = m_aPhysics[1];
    if (m_nGameType == GAME_RACE) {
        Steer(dt);
    }
}

void CQVMiniGame::Steer(float dt) {
    float s = m_fSteering;
    const float sign = s < 0.0f ? -1.0f : 1.0f;
    const float x = m_vLastInput.x;
    if (x != 0.0f) {
        m_bSteeringSettled = 0;
        const float v = dt * x;
        if ((x > 0.0f && s > 0.0f) || (x < 0.0f && s < 0.0f)) {
            if (std::fabs(s) < kSteerLimit) {
                s += v;
                if (std::fabs(s) >= kSteerLimit) {
                    s = sign * kSteerHeld;
                }
            }
        } else {
            // Steering against the current side, or from zero, starts afresh: 0.2 with input -1
            // and dt 0.02 becomes -0.02 at once.
            s = v;
        }
    } else if (s != 0.0f) {
        // Snapped once per release. Repeating it each frame could hold the value: 0.235 less 0.001
        // is 0.234, which would snap back to 0.235.
        if (!m_bSteeringSettled) {
            s = sign * SnapSteering(std::fabs(s));
            m_bSteeringSettled = 1;
        }
        // A remainder smaller than dt goes to exactly zero, so the decay can't cross to the other
        // side.
        s = std::fabs(s) < dt ? 0.0f : s - sign * dt;
    }
    m_fSteering = s;
    if (m_pPlayer != nullptr) {
        m_pPlayer->AdjustPosition(static_cast<int>(sign) * BankStepOf(std::fabs(s)));
    }
}
