/*
 * Feeds stick input to a camera-relative player control and checks how it turns and speeds up a
 * client creature frame by frame. Each Control call reads the stored axes, the camera mode and the
 * state of the server twin, then updates the drive state in m_cDrive and the creature's facing and
 * forward speed. The fixture links one client creature to a server creature that is alive and
 * allowed to move; the tests then vary input, speed limits, hit points, target or mode. Axes and
 * drive state persist between frames, so tests that need a standing start reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "COzmCamera.h"
#include "CQVCCreature.h"
#include "CQVCCreatureAppearance.h"
#include "CQVPlayerControl.h"
#include "CQVSCreature.h"
#include "CQVSObjectActionHandlers.h"
#include "ClientObjectServerLink.h"
#include "FolderServerTest.h"
#include "Quaternion.h"
#include "TwinWorld.h"

namespace twintest {
namespace {

const uint64_t kPlayerControlNone = 0x7F000000;

// Looks along +y, so stick up means world +y and the expected directions need no camera rotation.
class FakeCamera : public COzmCamera {
public:
    Quaternion GetOrientation() override { return m_qOrientation; }
    Quaternion m_qOrientation = pointto(Vector(0.0f, 1.0f, 0.0f));
};

// Replaces the camera mode, turbo state and last target with plain fields, so a test can switch
// them between frames. Mode 3 is the default; the combat camera test uses 6 and the free look test
// 5.
class TestControl : public CQVPlayerControlCamRelative {
public:
    TestControl(uint64_t id, COzmCamera* camera) : CQVPlayerControlCamRelative(id, camera) {}
    int GetCameraMode() override { return m_nMode; }
    int GetTurbo() override { return m_bTurbo; }
    uint64_t GetLastTarget() override { return m_oidTarget; }
    int m_nMode = 3;
    int m_bTurbo = 0;
    uint64_t m_oidTarget = kPlayerControlNone;
};

// The direction of a yaw in degrees (0 facing +y).
Vector Direction(float yaw) {
    // Degrees to radians, pi / 180. Yaw grows to the left: 90 gives (-1, 0, 0) and -90 gives (1,
    // 0, 0).
    const float r = yaw * 0.017453292f;
    return Vector(-std::sin(r), std::cos(r), 0.0f);
}

class PlayerControlTest : public qeltest::FolderServerTest {
protected:
    void SetUp() override {
        m_world = std::make_unique<TwinWorld>();
        ASSERT_NO_FATAL_FAILURE(StartServer(&InstallClientObjectServerLink));
        m_pServer = NewServerCreature();
        m_pCreature = new CQVCCreature();
        m_world->Enter(m_pCreature, m_pServer->m_idSelf);
        // Top speed 4 with gain 8 gives the drive a time constant of 4 / 8 = 0.5 seconds, which
        // the speed curve below relies on.
        m_pCreature->m_pAppearance->m_fDriveMaxSpeed = 4.0f;
        m_pCreature->m_pAppearance->m_fDriveAcceleration = 8.0f;
        m_pCreature->m_pAppearance->m_fDriveAnimWalk = 1.2f;
        m_pCreature->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
        m_pControl = std::make_unique<TestControl>(m_pCreature->m_idSelf, &m_camera);
        m_pControl->m_bEnabled = 1;
        // The turn rate runs from 360 degrees a second at rest down to 90 at full speed.
        m_pControl->m_fMinTurnRate = 90.0f;
        m_pControl->m_fMaxTurnRate = 360.0f;
    }
    void TearDown() override {
        // The control works on the creature by its id, so it goes before the server and the world
        // that hold the creatures.
        m_pControl.reset();
        StopServer();
        m_world.reset();
    }
    CQVSCreature* NewServerCreature() {
        CQVSCreature* c = new CQVSCreature();
        // Control refuses a creature without hit points, and without the 0x2 state bit it does not
        // turn one. Both are set so that a new creature can be driven.
        c->m_nCurrentHitPoints = 10;
        c->m_nAIStateMask |= 0x2;
        c->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
        return c;
    }
    // One frame holding the stick toward the yaw, the creature moving at
    // the drive speed given; the creature's yaw after it.
    float TurnFrame(float wantedYaw, float driveSpeed, float dt) {
        const Vector d = Direction(wantedYaw);
        // A positive left-right value points to -x, hence the changed sign: yaw 90 has x = -1 and
        // needs an axis of 1.
        m_pControl->LeftRight(-d.x);
        m_pControl->UpDown(d.y);
        // Set before Control, because the frame decides from this speed whether the creature moves
        // enough to be turned.
        m_pCreature->m_fDriveForwardSpeed = driveSpeed;
        EXPECT_EQ(m_pControl->Control(dt), 1);
        return Yaw(m_pCreature->m_vOrientation);
    }
    float Speed() const { return m_pCreature->m_fDriveForwardSpeed; }

    std::unique_ptr<TwinWorld> m_world;
    FakeCamera m_camera;
    CQVSCreature* m_pServer = nullptr;
    CQVCCreature* m_pCreature = nullptr;
    std::unique_ptr<TestControl> m_pControl;
};

TEST_F(PlayerControlTest, AxesGiveAnInputOfAtMostUnitLengthAndWalkingHalvesIt) {
    const struct {
        float upDown, leftRight;
        int walk;
        Vector input;
    } cases[] = {
        {1.0f, 0.0f, 0, {0.0f, 1.0f, 0.0f}},     {0.5f, 0.0f, 0, {0.0f, 0.5f, 0.0f}},
        {0.0f, 0.5f, 0, {-0.5f, 0.0f, 0.0f}},    {1.0f, 1.0f, 0, {-0.70710677f, 0.70710677f, 0.0f}},
        {1.0f, 0.0f, 1, {0.0f, 0.5f, 0.0f}},     {-1.0f, -1.0f, 1, {0.35355338f, -0.35355338f, 0.0f}},
        {0.0f, 0.0f, 1, {0.0f, 0.0f, 0.0f}},
    };
    // Only inputs longer than 1 are shortened: (1, 1) becomes 0.7071 on each axis, while 0.5 stays
    // 0.5. Walking halves after that, so the diagonal gives 0.3536.
    for (const auto& c : cases) {
        m_pControl->UpDown(c.upDown);
        m_pControl->LeftRight(c.leftRight);
        m_pControl->SetPlayerWalking(c.walk);
        const Vector i = m_pControl->GetInput();
        EXPECT_NEAR(i.x, c.input.x, 1e-5f) << c.upDown << " " << c.leftRight << " " << c.walk;
        EXPECT_NEAR(i.y, c.input.y, 1e-5f) << c.upDown << " " << c.leftRight << " " << c.walk;
    }
}

// One frame at a time, the facing moves toward the stick by at most rate times dt. The rate
// depends on the drive's own velocity, so that is reset between cases.
TEST_F(PlayerControlTest, TurnsTheShortWayWithoutOvershootAndSlowerAtSpeed) {
    // 190 degrees to the left is reached by turning right: at rest the
    // maximum rate, 360 degrees a second.
    EXPECT_NEAR(TurnFrame(190.0f, 2.0f, 0.1f), -36.0f, 1e-3f);
    // A small difference is met exactly.
    m_pCreature->m_vOrientation = Direction(0.0f);
    m_pControl->ResetDriveAcceleration();
    // The 5 degrees are within the 36 allowed for this frame, so the turn stops on the wanted yaw
    // and does not pass it.
    EXPECT_NEAR(TurnFrame(5.0f, 2.0f, 0.1f), 5.0f, 1e-3f);
    // No turn within 0.1 degrees, nor while the creature hardly moves.
    m_pCreature->m_vOrientation = Direction(0.0f);
    m_pControl->ResetDriveAcceleration();
    EXPECT_NEAR(TurnFrame(0.05f, 2.0f, 0.1f), 0.0f, 1e-4f);
    m_pControl->ResetDriveAcceleration();
    EXPECT_NEAR(TurnFrame(90.0f, 0.1f, 0.1f), 0.0f, 1e-4f);
    // At full speed the minimum rate, 90 degrees a second.
    m_pControl->ResetDriveAcceleration();
    // The start velocity equals the top speed of 4, which brings the rate down to 90 x 0.1 = 9
    // degrees. The 2.0 passed to TurnFrame only has to be enough for turning to take place.
    m_pControl->m_cDrive.m_cStartState.m_vVelocity = Vector(0.0f, 4.0f, 0.0f);
    EXPECT_NEAR(TurnFrame(90.0f, 2.0f, 0.1f), 9.0f, 1e-3f);
    // Only a creature the server lets move is turned.
    m_pServer->m_nAIStateMask = 0;
    m_pCreature->m_vOrientation = Direction(0.0f);
    m_pControl->ResetDriveAcceleration();
    EXPECT_NEAR(TurnFrame(90.0f, 2.0f, 0.1f), 0.0f, 1e-4f);
}

// Compares the drive velocity with the exponential approach to top speed, first rising and then
// released. The creature's forward speed is checked separately, since it stays 0 until the drive
// passes 1.
TEST_F(PlayerControlTest, DriveSpeedRisesTowardTheTopSpeedAndMovesOnlyAboveOne) {
    const float V = 4.0f;
    const float A = 8.0f;
    const float dt = 0.02f;
    // The axis keeps its value between Control calls, so it is set once for the whole run.
    m_pControl->UpDown(1.0f);
    float t = 0.0f;
    for (int frame = 0; frame < 100; ++frame) {
        ASSERT_EQ(m_pControl->Control(dt), 1);
        t += dt;
        // The root of the square is the absolute value of y. The stick points straight ahead, so x
        // has no part in the speed.
        const float v = std::sqrt(m_pControl->m_cDrive.m_cCurrentState.m_vVelocity.y *
                                  m_pControl->m_cDrive.m_cCurrentState.m_vVelocity.y);
        if (v > 1.0f) {
            EXPECT_FLOAT_EQ(Speed(), v) << t;
        } else {
            EXPECT_EQ(Speed(), 0.0f) << t;
        }
        // Time constant V / A; the first step blends the input in from 0,
        // which delays the curve by half a step.
        EXPECT_NEAR(v, V * (1.0f - std::exp(-(t - dt / 2.0f) * A / V)), 0.01f) << t;
    }
    EXPECT_NEAR(m_pControl->GetCurSpeed(), V * (1.0f - std::exp(-(2.0f - dt / 2.0f) * A / V)), 0.01f);
    // Released, the speed decays under the same gain and snaps to 0 once
    // both components are below 0.25.
    m_pControl->UpDown(0.0f);
    float last = Speed();
    int frames = 0;
    // Pure decay only approaches 0, so the loop ends through the snap to 0. The limit of 1000
    // frames keeps a missing snap from hanging the test.
    while (m_pControl->m_cDrive.m_cStartState.m_vVelocity.y != 0.0f && frames < 1000) {
        ASSERT_EQ(m_pControl->Control(dt), 1);
        EXPECT_LE(Speed(), last);
        last = Speed();
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(Speed(), 0.0f);
    EXPECT_EQ(m_pControl->m_cDrive.m_cCurrentState.m_vVelocity, Vector(0.0f, 0.0f, 0.0f));
}

// Checks where the top speed and gain come from: the appearance normally, fixed values for
// sneaking and turbo, and defaults when the id names no creature.
TEST_F(PlayerControlTest, TopSpeedAndGainFollowTheCreatureTurboAndASlowTopSpeed) {
    EXPECT_FLOAT_EQ(m_pControl->GetMaxSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(m_pControl->GetAcceleration(), 8.0f);
    m_pCreature->m_nActivityFlags = 1;  // sneaking without the feat
    // Sneaking takes the appearance's walking speed of 1.2 as its top speed, with a gain of 15 in
    // place of 8.
    EXPECT_FLOAT_EQ(m_pControl->GetMaxSpeed(), 1.2f);
    EXPECT_FLOAT_EQ(m_pControl->GetAcceleration(), 15.0f);
    m_pControl->m_bTurbo = 1;
    // The sneaking flag is still set here, so turbo takes precedence over it.
    EXPECT_FLOAT_EQ(m_pControl->GetMaxSpeed(), 15.0f);
    m_pControl->m_bTurbo = 0;
    m_pCreature->m_nActivityFlags = 0;
    // A top speed of 1.5 scales the gain by 1.5 / 1.8.
    m_pCreature->m_pAppearance->m_fDriveMaxSpeed = 1.5f;
    // The same integrator is run directly with gain 8 x 1.5 / 1.8, about 6.67. Both start from
    // rest and take one step of 0.1 seconds, so their velocities must agree.
    CQVRK4Acceleration reference;
    reference.m_fMaxSpeed = 1.5f;
    reference.m_fAccelerationGain = 8.0f * 1.5f / 1.8f;
    reference.AccelerateStep(Vector(0.0f, 1.0f, 0.0f), 0.1f);
    m_pControl->UpDown(1.0f);
    ASSERT_EQ(m_pControl->Control(0.1f), 1);
    EXPECT_FLOAT_EQ(m_pControl->m_cDrive.m_cCurrentState.m_vVelocity.y, reference.m_cCurrentState.m_vVelocity.y);
    // No creature: the defaults.
    TestControl none(kPlayerControlNone, &m_camera);
    EXPECT_FLOAT_EQ(none.GetMaxSpeed(), 6.0f);
    EXPECT_FLOAT_EQ(none.GetAcceleration(), 25.0f);
    EXPECT_EQ(none.Control(0.1f), 0);
}

// A ratio with the top speed as divisor would be infinite or not a number here, and would spread
// into velocity and facing. The leftover drive velocity of 3 must be cleared on the first frame.
TEST_F(PlayerControlTest, ATopSpeedOfZeroStopsTheDriveInsteadOfDividingByIt) {
    m_pCreature->m_pAppearance->m_fDriveMaxSpeed = 0.0f;
    m_pControl->m_cDrive.m_cStartState.m_vVelocity = Vector(0.0f, 3.0f, 0.0f);
    m_pControl->UpDown(1.0f);
    // The slight sideways input and the forward speed of 3 give the turning code an angle to work
    // on, so the facing is tested along with the speed.
    m_pControl->LeftRight(0.3f);
    m_pCreature->m_fDriveForwardSpeed = 3.0f;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(m_pControl->Control(0.05f), 1);
        EXPECT_EQ(Speed(), 0.0f);
        EXPECT_EQ(m_pControl->m_cDrive.m_cStartState.m_vVelocity, Vector(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(std::isfinite(m_pCreature->m_vOrientation.x) && std::isfinite(m_pCreature->m_vOrientation.y));
    }
}

TEST_F(PlayerControlTest, ADeadOrDownedCreatureIsLeftUntouched) {
    m_pControl->UpDown(1.0f);
    // 7 is above the top speed of 4, so finding it unchanged afterwards shows that Control did not
    // write the speed.
    m_pCreature->m_fDriveForwardSpeed = 7.0f;
    m_pServer->m_nCurrentHitPoints = 0;
    EXPECT_EQ(m_pControl->Control(0.1f), 0);
    // A party member is not dead below 1 hit point, but is not driven.
    m_pServer->m_bPartyMember = 1;
    EXPECT_EQ(m_pControl->Control(0.1f), 0);
    EXPECT_EQ(Speed(), 7.0f);
    EXPECT_EQ(m_pControl->m_cDrive.m_cCurrentState.m_vVelocity, Vector(0.0f, 0.0f, 0.0f));
    // A single hit point is enough for the party member to be driven again.
    m_pServer->m_nCurrentHitPoints = 1;
    EXPECT_EQ(m_pControl->Control(0.1f), 1);
}

TEST_F(PlayerControlTest, StandingInTheCombatCameraFacesAHostileTargetAtMost900DegreesASecond) {
    const int32_t saved = CQVSObjectActionHandlers::s_nOverrideReputation;
    CQVSCreature* foe = NewServerCreature();
    // The foe stands on +x while the creature faces +y, so the wanted yaw is -90.
    foe->m_vPosition = Vector(10.0f, 0.0f, 0.0f);  // 90 degrees to the right
    m_pControl->m_nMode = 6;
    // The client id of an object is its server id with the 0x80000000 bit added, and the last
    // target is given in that form.
    m_pControl->m_oidTarget = foe->m_idSelf | 0x80000000u;
    CQVSObjectActionHandlers::s_nOverrideReputation = 50;  // neutral
    ASSERT_EQ(m_pControl->Control(0.05f), 1);
    // A neutral target is ignored; with the stick at rest, nothing else turns the creature.
    EXPECT_NEAR(Yaw(m_pServer->m_vOrientation), 0.0f, 1e-3f);
    CQVSObjectActionHandlers::s_nOverrideReputation = 5;  // hostile
    ASSERT_EQ(m_pControl->Control(0.05f), 1);
    // 900 degrees a second for 0.05 seconds is 45, half of the way. Server and client creature
    // must both show it.
    EXPECT_NEAR(Yaw(m_pServer->m_vOrientation), -45.0f, 1e-3f);
    EXPECT_NEAR(Yaw(m_pCreature->m_vOrientation), -45.0f, 1e-3f);
    // Half a second would allow 450 degrees, but only 45 are left, so the turn ends on the target.
    ASSERT_EQ(m_pControl->Control(0.5f), 1);
    EXPECT_NEAR(Yaw(m_pServer->m_vOrientation), -90.0f, 1e-3f);
    // The override is static, so the saved value is put back for later tests.
    CQVSObjectActionHandlers::s_nOverrideReputation = saved;
}

TEST_F(PlayerControlTest, FreeLookTurnInputTurnsTheCreatureAndIsConsumed) {
    m_pControl->m_nMode = 5;
    // The turn has its own speed limit and gain, apart from those of the drive.
    m_pControl->m_cTurn.m_fMaxSpeed = 90.0f;
    m_pControl->m_cTurn.m_fAccelerationGain = 900.0f;
    m_pCreature->m_fFreeLookTurnInput = 1.0f;
    ASSERT_EQ(m_pControl->Control(0.1f), 1);
    // The input is cleared once used, so one push does not go on turning the creature in later
    // frames.
    EXPECT_EQ(m_pCreature->m_fFreeLookTurnInput, 0.0f);
    const float yaw = Yaw(m_pCreature->m_vOrientation);
    // Only the size of the turn is checked, not its direction; the server creature must then show
    // the same yaw.
    EXPECT_GT(std::fabs(yaw), 0.5f);
    EXPECT_NEAR(m_pCreature->m_vOrientation.z, 0.0f, 1e-4f) << "the pitch is kept";
    EXPECT_NEAR(Yaw(m_pServer->m_vOrientation), yaw, 1e-3f);
}

}  // namespace
}  // namespace twintest
