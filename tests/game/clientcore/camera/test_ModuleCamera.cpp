// The client module's game camera: shakes, the mode table of the camera
// selectors and the restore, input routing, the automatic styles, the
// collision of the built-in follow camera, and the module load.
#include <cmath>

#include <gtest/gtest.h>

#include "AreaMessageWriter.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCObjectServices.h"
#include "CQVBehaviorCameraCombat.h"
#include "CQVCameraFreeLook.h"
#include "CQVCameraNavigate.h"
#include "CQVCameraOnAStick.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQelResMan.h"
#include "CameraWorld.h"
#include "WinRuntimeExtras.h"

namespace {

using cameratest::CameraCreature;
using cameratest::CameraWorld;

// The options' camera-shake flag.
constexpr int kShakeFlag = CClientOptions::GENERAL_CAMERA_BUMP;

// A direction of the given heading (degrees).
Vector Heading(float yaw) {
    // Heading 0 points along +y and angles grow counterclockwise, so 90 gives (-1, 0, 0) and -90
    // gives (1, 0, 0). The factor turns degrees into radians.
    const float r = yaw * 0.017453292f;
    return Vector(-std::sin(r), std::cos(r), 0.0f);
}

// Holds a complete world with a loaded module and its camera. The test framework builds a new
// fixture for each test, so module, option and camera state does not leak between tests, but
// globals such as the collision state and the mouse toggle do.
class ModuleCameraTest : public ::testing::Test {
protected:
    ModuleCameraTest() : m(*m_cWorld.m_pModule), m_pCamera(m_cWorld.m_pModule->m_pCamera) {
        m_nSavedMode = m_cWorld.m_cApp.m_cOptions.m_nCameraMode;
    }
    CClientOptions& Options() { return m_cWorld.m_cApp.m_cOptions; }
    // A follow camera on a new creature, in mode 3.
    CQVCameraOnAStick* FollowOn(CameraCreature* creature) {
        // The mode is held twice, in the module, which routes input by it, and in the options,
        // which the selectors and the frame update read. Both must say follow, or a later call may
        // act on a different camera than the one installed here. The result can be null, so tests
        // assert on it before using it.
        m.m_nCameraMode = QV_CAMERA_MODE_FOLLOW;
        Options().SetCameraMode(QV_CAMERA_MODE_FOLLOW);
        m.SetCameraFollow(creature->m_idSelf, 0);
        return m.FollowCamera();
    }

    // Must stay declared ahead of m and m_pCamera: members are initialised in declaration order,
    // and both are taken from the world's module.
    CameraWorld m_cWorld;
    CQVCModule& m;
    // A copy of the module's camera pointer taken at construction. It does not follow later
    // changes, so once a failed module load has set m.m_pCamera to null this copy must not be
    // used.
    COzmObject* m_pCamera;
    uint8_t m_nSavedMode;
};

// The client's object services start installs what the camera asks of the
// application.
TEST(CameraServices, InstalledByTheClientStart) {
    {
        // The inner scope ends the world's life before the last check, which expects its teardown
        // to have emptied the services table.
        twintest::TwinWorld world;
        const CQVCameraServices& s = g_cQVCameraServices;
        EXPECT_TRUE(s.GetOptions != nullptr && s.GetCombatMode != nullptr && s.HideMouse != nullptr &&
                    s.ShowMouse != nullptr && s.StoreMousePosition != nullptr && s.RestoreMousePosition != nullptr &&
                    s.ShrinkLineByCreatures != nullptr && s.GetPartyLeader != nullptr &&
                    s.GetPlayerCharacter != nullptr && s.EnableVideoEffect != nullptr &&
                    s.DisableVideoEffect != nullptr);
        EXPECT_NE(g_cQVCObjectServices.GetGuiManager, nullptr);
        EXPECT_EQ(s.GetOptions(), &world.m_cApp.m_cOptions);
        // Hide reasons are bits of a mask, so only bit 0x20 is compared and other reasons that
        // happen to be set do not matter.
        s.HideMouse(0x20);
        EXPECT_EQ(world.m_cApp.m_nMouseHideReasons & 0x20u, 0x20u);
        s.ShowMouse(0x20);
        EXPECT_EQ(world.m_cApp.m_nMouseHideReasons & 0x20u, 0u);
    }
    EXPECT_EQ(g_cQVCameraServices.GetOptions, nullptr);
}

// ---- Shakes ---------------------------------------------------------------

TEST_F(ModuleCameraTest, LongerShakeIsNotCutShort) {
    m.ShakeCamera(0, 3000);
    // A shake shorter than the remaining 3000 ms is dropped whole: neither its length nor its
    // delay of 50 is taken over.
    m.ShakeCamera(50, 2000);
    EXPECT_EQ(m.m_nShakeRemaining, 3000);
    EXPECT_EQ(m.m_nShakeDelay, 0);
    // Equal length is enough to replace the running shake, which shows here only through the new
    // delay of 70.
    m.ShakeCamera(70, 3000);
    EXPECT_EQ(m.m_nShakeDuration, 3000);
    EXPECT_EQ(m.m_nShakeDelay, 70);
    // A shake of length 0 does not stop the running one; it is just another shorter request.
    m.ShakeCamera(0, 0);
    EXPECT_EQ(m.m_nShakeDelay, 70);
}

TEST_F(ModuleCameraTest, DelayedShakeStartsWithTheRemainder) {
    CameraCreature* leader = m_cWorld.AddCreature(0x20, Vector());
    CQVCameraOnAStick* follow = FollowOn(leader);
    ASSERT_NE(follow, nullptr);
    // The offsets depend on random numbers, so the seed makes the run repeatable.
    srand_wincompatible(7);
    m.ShakeCamera(100, 500);
    m.UpdateCameraBumpAndShake(0.04f);
    EXPECT_EQ(m.m_nShakeDelay, 60);
    m.UpdateCameraBumpAndShake(0.04f);
    EXPECT_EQ(m.m_nShakeDelay, 20);
    EXPECT_EQ(m.m_nShakeRemaining, 500);
    // This 40 ms step is longer than the 20 ms of delay left. The other 20 ms already count as
    // shaking, hence 500 - 20 = 480; dropping them would make the start depend on the frame rate.
    m.UpdateCameraBumpAndShake(0.04f);
    EXPECT_EQ(m.m_nShakeDelay, 0);
    EXPECT_EQ(m.m_nShakeRemaining, 480);
    // Each offset is 0 or minus the amplitude at t = 500 of 500.
    const float a = 20.0f * 2.0f * std::sin(2.0f * 3.14159265f * 500.0f / 30.0f) * 3.14159265f / 180.0f;
    // The amplitude is taken before the step is subtracted. 500 / 30 is 16.67 periods, whose sine
    // is about -0.866, so a is about -0.605 radians and an offset is either 0 or about +0.605.
    for (float offset : {follow->m_fYawShake, follow->m_fPitchShake})
        EXPECT_TRUE(offset == 0.0f || std::fabs(offset + a) < 1e-4f) << offset;
    // The last step of a shake ends it with the offsets at 0.
    m.m_nShakeRemaining = 30;
    // A step of 40 ms against 30 ms left. The remainder may end at or below zero, so the check
    // allows both, but the offsets must be exactly 0 or the view would stay tilted after the
    // shake.
    m.UpdateCameraBumpAndShake(0.04f);
    EXPECT_EQ(follow->m_fYawShake, 0.0f);
    EXPECT_LE(m.m_nShakeRemaining, 0);
}

TEST_F(ModuleCameraTest, ShakeOptionOffCancelsBumpThenShake) {
    FollowOn(m_cWorld.AddCreature(0x21, Vector()));
    // The option is looked at during the update, not when a bump or shake is requested: both calls
    // below still store their values.
    Options().SetGeneralFlag(kShakeFlag, 0);
    m.BumpCamera(40);
    m.BumpCamera(90);  // ignored while one is pending
    EXPECT_EQ(m.m_nBumpDelay, 40);
    m.ShakeCamera(0, 1000);
    // One update cancels only one effect, and the bump goes first. The shake therefore still runs
    // for this frame, 1000 - 20 = 980, and is cancelled by the next update.
    m.UpdateCameraBumpAndShake(0.02f);
    EXPECT_EQ(m.m_nBumpPending, 0);
    EXPECT_EQ(m.m_nShakeRemaining, 980);
    m.UpdateCameraBumpAndShake(0.02f);
    EXPECT_EQ(m.m_nShakeRemaining, 0);
    Options().SetGeneralFlag(kShakeFlag, 1);
}

TEST_F(ModuleCameraTest, SpecialCamerasTakeTheShake) {
    m.SetCombatCamera();
    auto* combat = static_cast<CQVBehaviorCameraCombat*>(m_pCamera->GetBehavior(QV_CAMERA_COMBAT));
    ASSERT_NE(combat, nullptr);
    m.ShakeCamera(0, 900);
    srand_wincompatible(3);
    // Either offset can come out as 0 in a single step, so movement is gathered over four steps.
    // These take 4 × 50 = 200 ms from the 900.
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        m.UpdateCameraBumpAndShake(0.05f);
        moved = moved || combat->m_fYawShake != 0.0f || combat->m_fPitchShake != 0.0f;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(m.m_nShakeRemaining, 700);
}

// ---- Mode table -------------------------------------------------------------

TEST_F(ModuleCameraTest, RestoreWithNothingSavedFallsBackToFollow) {
    Options().SetCameraMode(QV_CAMERA_MODE_CHASE);
    // The result 0 reports that there was nothing to restore, yet the options' mode is changed to
    // follow all the same.
    EXPECT_EQ(m.RestoreCamera(), 0);
    EXPECT_EQ(Options().m_nCameraMode, QV_CAMERA_MODE_FOLLOW);
}

TEST_F(ModuleCameraTest, RestoreInCombatMakesAFreshCombatCamera) {
    // Combat mode is asked first: restoring succeeds here although no settings were saved, unlike
    // in the test above.
    m_cWorld.m_cApp.m_bCombatMode = 1;
    EXPECT_EQ(m.RestoreCamera(), 1);
    COzmBehavior* first = m_pCamera->GetBehavior(QV_CAMERA_COMBAT);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m.RestoreCamera(), 1);
    COzmBehavior* second = m_pCamera->GetBehavior(QV_CAMERA_COMBAT);
    ASSERT_NE(second, nullptr);
    // Type -1 asks for the current behaviour, so this proves that the combat camera found by its
    // type is also the one in control.
    EXPECT_EQ(m_pCamera->GetBehavior(-1), second);
    EXPECT_EQ(Options().m_nCameraMode, QV_CAMERA_MODE_COMBAT);
    m_cWorld.m_cApp.m_bCombatMode = 0;
}

TEST_F(ModuleCameraTest, SelectorsInstallBehavioursByType) {
    CameraCreature* leader = m_cWorld.AddCreature(0x22, Vector(1.0f, 2.0f, 0.0f));
    CQVCameraOnAStick* follow = FollowOn(leader);
    ASSERT_NE(follow, nullptr);
    // A marker value that a newly built camera would have to copy from the saved settings. It has
    // to survive all three rounds of saving and restoring below.
    follow->m_fTilt = 12.0f;

    // One row for each selector. The lambdas capture nothing, so they convert to plain function
    // pointers and the module is passed in.
    struct Step {
        int (*select)(CQVCModule&);
        int type;
        uint8_t optionsMode;
    };
    const Step steps[] = {
        {[](CQVCModule& module) { return module.SetCombatCamera(); }, QV_CAMERA_COMBAT, QV_CAMERA_MODE_COMBAT},
        {[](CQVCModule& module) { return module.SetNavigateCamera(); }, QV_CAMERA_NAVIGATE, QV_CAMERA_MODE_NAVIGATE},
        {[](CQVCModule& module) {
             // The result 1 is supplied by the lambda, so for the dialog camera the installed
             // behaviour and the mode are the real checks.
             module.SetDialogCamera(1);
             return 1;
         },
         QV_CAMERA_DIALOG, QV_CAMERA_MODE_DIALOG},
    };
    for (const Step& step : steps) {
        // Each special camera replaces the follow camera, whose state is kept.
        FollowOn(leader);
        EXPECT_EQ(step.select(m), 1);
        EXPECT_NE(m_pCamera->GetBehavior(step.type), nullptr);
        EXPECT_EQ(m_pCamera->GetBehavior(QV_CAMERA_FOLLOW), nullptr);
        EXPECT_EQ(Options().m_nCameraMode, step.optionsMode);
        EXPECT_EQ(m.m_cSavedSettings.m_bValid, 1);
        // The saved target is the creature's body object, not the creature itself.
        EXPECT_EQ(m.m_cSavedSettings.m_pTarget.Get(), &leader->m_cBody);
        // Restoring builds the follow camera again from the kept state.
        EXPECT_EQ(m.RestoreCamera(), 1);
        CQVCameraOnAStick* rebuilt = m.FollowCamera();
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_FLOAT_EQ(rebuilt->m_fTilt, 12.0f);
        EXPECT_EQ(Options().m_nCameraMode, QV_CAMERA_MODE_FOLLOW);
    }
}

TEST_F(ModuleCameraTest, SelectorRefusals) {
    // Navigate in follow mode without a follow camera.
    Options().SetCameraMode(QV_CAMERA_MODE_FOLLOW);
    // The options say follow, but FollowOn was not called, so there is no follow camera to take
    // over from. A refusal must leave the mode as it was.
    EXPECT_EQ(m.SetNavigateCamera(), 0);
    EXPECT_EQ(Options().m_nCameraMode, QV_CAMERA_MODE_FOLLOW);
    // Free look on an object that is not a creature, or on none.
    twintest::TestTwin* door = new twintest::TestTwin(10);
    m_cWorld.Enter(door, 0x30);
    EXPECT_EQ(m.SetFreeLookCamera(door->m_idSelf), 0);
    EXPECT_EQ(m.SetFreeLookCamera(0x7F000000), 0);
    EXPECT_EQ(m_pCamera->GetBehavior(QV_CAMERA_FREELOOK), nullptr);
    // Free look on a creature turns it away from the camera.
    CameraCreature* leader = m_cWorld.AddCreature(0x23, Vector(0.0f, 5.0f, 0.0f));
    // With the camera at the origin and the creature at y = 5, the direction away from the camera
    // is +y, hence the expected 1.
    m_pCamera->SetPosition(Vector());
    EXPECT_EQ(m.SetFreeLookCamera(leader->m_idSelf), 1);
    EXPECT_EQ(m.m_nCameraMode, QV_CAMERA_MODE_FREELOOK);
    EXPECT_NEAR(leader->m_vOrientation.y, 1.0f, 1e-5f);
}

// ---- Input routing ------------------------------------------------------------

TEST_F(ModuleCameraTest, InputGoesToTheBehaviourOfTheMode) {
    CameraCreature* leader = m_cWorld.AddCreature(0x24, Vector());
    CQVCameraOnAStick* follow = FollowOn(leader);
    m.TiltCamera(2.0f);
    EXPECT_FLOAT_EQ(follow->m_fTiltInput, 2.0f);
    m.AcclTiltCamera(2.0f);
    // The accelerated tilt is stored with its sign reversed, in the same field as the direct one.
    EXPECT_FLOAT_EQ(follow->m_fTiltInput, -2.0f);
    m.TurnCamera(3.0f, 0.1f);
    // The follow camera stores the turn as given; the frame time of 0.1 is not multiplied in at
    // this point.
    EXPECT_FLOAT_EQ(follow->m_fDirectYawInput, 3.0f);
    m.AcclTurnCamera(4.0f, 0.1f);
    // The two kinds of turn exclude each other: an accelerated turn clears the direct one,
    // otherwise both would add up in the next update.
    EXPECT_FLOAT_EQ(follow->m_fDirectYawInput, 0.0f);
    EXPECT_FLOAT_EQ(follow->m_fAcclYawInput, 4.0f);

    // Navigate: tilt and turn times -60; no accelerated tilt.
    ASSERT_EQ(m.SetNavigateCamera(), 1);
    // Input is routed by the module's own mode, so the test sets it to match the behaviour just
    // installed.
    m.m_nCameraMode = QV_CAMERA_MODE_NAVIGATE;
    auto* navigate = static_cast<CQVCameraNavigate*>(m_pCamera->GetBehavior(QV_CAMERA_NAVIGATE));
    ASSERT_NE(navigate, nullptr);
    m.TiltCamera(1.0f);
    // Must have no effect. Were it scaled like the direct tilt, 2 × -60 would disturb the -60
    // expected below.
    m.AcclTiltCamera(2.0f);
    m.TurnCamera(0.5f, 0.1f);
    EXPECT_FLOAT_EQ(navigate->m_fTilt, -60.0f);
    EXPECT_FLOAT_EQ(navigate->m_fTurn, -30.0f);

    // Combat: a direct turn (rotate mode) clears the accelerated one and the
    // accelerated turn clears the direct one.
    const bool toggle = g_bMouseCameraRotateToggle;
    g_bMouseCameraRotateToggle = true;
    m.SetCombatCamera();
    auto* combat = static_cast<CQVBehaviorCameraCombat*>(m_pCamera->GetBehavior(QV_CAMERA_COMBAT));
    ASSERT_NE(combat, nullptr);
    m_cWorld.m_cApp.m_bCombatMode = 1;
    // A nonzero start value, so that the clearing by the direct turn can be seen. Combat stores
    // both kinds of turn with the sign reversed.
    combat->m_fAcclTurn = 5.0f;
    m.TurnCamera(2.0f, 0.1f);
    EXPECT_FLOAT_EQ(combat->m_fAcclTurn, 0.0f);
    EXPECT_FLOAT_EQ(combat->m_fDirectTurn, -2.0f);
    m.AcclTurnCamera(3.0f, 0.1f);
    EXPECT_FLOAT_EQ(combat->m_fDirectTurn, 0.0f);
    EXPECT_FLOAT_EQ(combat->m_fAcclTurn, -3.0f);
    m_cWorld.m_cApp.m_bCombatMode = 0;
    g_bMouseCameraRotateToggle = toggle;

    // Any other mode: the built-in follow camera's rates.
    m.m_nCameraMode = QV_CAMERA_MODE_CHASE;
    COzmBehaviorCameraFollow* builtIn = m_cWorld.BuiltIn(&leader->m_cBody, 0.0f, 30.0f, 10.0f);
    // Cleared first, so the 1 found below must come from the tilt, turn and zoom calls.
    m.m_bCameraMoved = 0;
    m.TiltCamera(1.5f);
    m.TurnCamera(2.5f, 0.1f);
    m.ZoomCamera(0.5f);
    EXPECT_FLOAT_EQ(builtIn->m_fTilt, 1.5f);
    EXPECT_FLOAT_EQ(m.m_fTiltRate, 1.5f);
    EXPECT_FLOAT_EQ(m.m_fTurnRate, 2.5f);
    EXPECT_FLOAT_EQ(m.m_fZoomRate, 0.5f);
    EXPECT_EQ(m.m_bCameraMoved, 1);
    // Scrolling moves the camera only past a small threshold.
    const Vector before = m_pCamera->GetPosition();
    // The threshold lies between this step and the next one. Below it the position must stay
    // exactly equal, not merely close.
    m.ScrollCamera(Vector(0.001f, 0.001f, 0.001f));
    EXPECT_EQ(m_pCamera->GetPosition(), before);
    m.ScrollCamera(Vector(0.01f, 0.0f, 0.0f));
    EXPECT_NEAR(m_pCamera->GetPosition().x, before.x + 0.01f, 1e-6f);
}

TEST_F(ModuleCameraTest, FreeLookTurnTurnsThePlayer) {
    CameraCreature* player = m_cWorld.AddCreature(0x25, Vector());
    m_cWorld.SetPlayer(player);
    player->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    player->m_fFreeLookTurnInput = 7.0f;
    ASSERT_EQ(m.SetFreeLookCamera(player->m_idSelf), 1);
    // Installing free look turns the creature away from the camera, so its facing is set again to
    // give the turn a known start.
    player->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    // 900 degrees are two and a half turns, which leaves the player facing the opposite way, (0,
    // -1, 0). The stored turn input of 7 is cleared by the same call.
    m.TurnCamera(100.0f, 0.5f);  // clamp(50) to 30, × 0.5 × 60 = 900 degrees
    EXPECT_EQ(player->m_fFreeLookTurnInput, 0.0f);
    EXPECT_NEAR(player->m_vOrientation.x, 0.0f, 1e-4f);
    EXPECT_NEAR(player->m_vOrientation.y, -1.0f, 1e-4f);
}

// ---- Automatic styles ------------------------------------------------------------

TEST_F(ModuleCameraTest, ChaseStyleSwingsBehindTheCreature) {
    CameraCreature* player = m_cWorld.AddCreature(0x26, Vector());
    m_cWorld.SetPlayer(player);
    COzmBehaviorCameraFollow* builtIn = m_cWorld.BuiltIn(&player->m_cBody, 0.0f, 30.0f, 10.0f);
    struct Case {
        float facing, turn;
    };
    // With the camera at yaw 0 the facing is also the gap to close. A gap of 20 is tolerated, 31
    // starts a swing at its own size, and 120 is limited to 90 in either direction.
    for (const Case& c : {Case{20.0f, 0.0f}, Case{31.0f, 31.0f}, Case{120.0f, 90.0f}, Case{-120.0f, -90.0f}}) {
        m_pCamera->SetOrientation(YawPitchRoll(0.0f, 60.0f, 0.0f));
        player->m_vOrientation = Heading(c.facing);
        builtIn->m_fTurn = 0.0f;
        // The swing and input flags carry over from one call to the next, so each case resets
        // them.
        m.m_bSwinging = 0;
        m.m_bCameraMoved = 0;
        m.UpdateCameraModeChaseCam();
        EXPECT_NEAR(builtIn->m_fTurn, c.turn, 1e-3f) << c.facing;
    }
    // Manual input holds the swing until the creature walks again.
    m.m_bCameraMoved = 1;
    m.UpdateCameraModeChaseCam();
    EXPECT_EQ(m.m_bHoldSwing, 1);
    // The hold is a flag of its own and outlasts the input. The creature still faces -120 from the
    // last case, so without the hold the next update would turn by -90.
    m.m_bCameraMoved = 0;
    builtIn->m_fTurn = 0.0f;
    m.UpdateCameraModeChaseCam();
    EXPECT_EQ(builtIn->m_fTurn, 0.0f);
}

TEST_F(ModuleCameraTest, TailingStyleTurnsWithoutOvershoot) {
    CameraCreature* player = m_cWorld.AddCreature(0x27, Vector());
    m_cWorld.SetPlayer(player);
    COzmBehaviorCameraFollow* builtIn = m_cWorld.BuiltIn(&player->m_cBody, 0.0f, 30.0f, 6.0f);
    struct Case {
        float facing, dt, turn;
    };
    // The turn is a rate in degrees per second. 50 for 0.1 s covers 5 of the 10 degrees; over a
    // full second 50 would pass a gap of 30 by 20, so the rate drops to gap / time = 30.
    for (const Case& c : {Case{10.0f, 0.1f, 50.0f}, Case{30.0f, 1.0f, 30.0f}}) {
        builtIn->m_fYaw = 0.0f;
        player->m_vOrientation = Heading(c.facing);
        m.m_bCameraMoved = 0;
        m.UpdateCameraModeTailing(c.dt);
        EXPECT_NEAR(builtIn->m_fTurn, c.turn, 1e-3f) << c.facing;
    }
}

TEST_F(ModuleCameraTest, FollowUpdateInstallsTheOptionsMode) {
    CameraCreature* player = m_cWorld.AddCreature(0x28, Vector());
    m_cWorld.SetPlayer(player);
    m.m_oidFollowed = player->m_idSelf;
    struct Case {
        uint8_t mode;
        int type;  // of the current behaviour afterwards
    };
    // The order matters: each case starts from the behaviour the one before left behind, and
    // lofted comes last because the checks after the loop read the values it applied.
    const Case cases[] = {{QV_CAMERA_MODE_FOLLOW, QV_CAMERA_FOLLOW},
                          {QV_CAMERA_MODE_CHASE, 1005},
                          {QV_CAMERA_MODE_FREELOOK, QV_CAMERA_FREELOOK},
                          {QV_CAMERA_MODE_NAVIGATE, QV_CAMERA_NAVIGATE},
                          {QV_CAMERA_MODE_LOFTED, 1005}};
    for (const Case& c : cases) {
        Options().SetCameraMode(c.mode);
        m.UpdateCameraFollow(0.02f);
        ASSERT_NE(m_pCamera->GetBehavior(-1), nullptr) << int(c.mode);
        EXPECT_EQ(m_pCamera->GetBehavior(-1)->GetType(), c.type) << int(c.mode);
        EXPECT_EQ(m.m_nCameraMode, c.mode);
    }
    // The lofted style applied its values once on the change.
    EXPECT_EQ(m.m_bCameraModeChanged, 0);
    EXPECT_FLOAT_EQ(m_pCamera->AsCOzmCamera()->GetDist(), 20.0f);
    EXPECT_FLOAT_EQ(m.m_fSavedDist, 20.0f);
    EXPECT_EQ(m.m_nLastOptionCameraMode, QV_CAMERA_MODE_LOFTED);
}

// ---- Collision ------------------------------------------------------------------

class CollisionTest : public ModuleCameraTest {
protected:
    // The base constructor has already built the world. The player stands at the origin and the
    // camera 12 behind it on the y axis, so a wall's y value gives its distance from the player
    // directly.
    CollisionTest() {
        m_pPlayer = m_cWorld.AddCreature(0x29, Vector());
        m_cWorld.SetPlayer(m_pPlayer);
        // Raised ahead of the BuiltIn call, which asks for a pitch of 90.
        g_fMaxPitch = 90.0f;  // the camera straight behind, level
        m_pBuiltIn = m_cWorld.BuiltIn(&m_pPlayer->m_cBody, 0.0f, 90.0f, 12.0f);
        m_pCamera->SetOrientation(YawPitchRoll(0.0f, 90.0f, 0.0f));
        m_pCamera->SetPosition(Vector(0.0f, -12.0f, 1.0f));
    }
    CameraCreature* m_pPlayer;
    COzmBehaviorCameraFollow* m_pBuiltIn;
};

// The walls face the player: the tests from the player outward meet them.
TEST_F(CollisionTest, ObstructionInsideTheMinimumDropsTheClamp) {
    // The wall stands 3 behind the player, well inside the camera's 12. The camera is pulled in to
    // 3, and the requested zoom of 0.4 is used up, so 0 comes back.
    m_cWorld.m_pScene->m_vWalls.push_back({-3.0f, 0, 1});
    const float zoom = m.UpdateCameraCollision(0.05f, 0.4f);
    EXPECT_EQ(zoom, 0.0f);
    EXPECT_NEAR(m_pBuiltIn->m_fDist, 3.0f, 0.01f);
    EXPECT_EQ(m_pBuiltIn->m_fClampDist, 0.0f);
    EXPECT_EQ(m.m_bCameraMoved, 1);
    EXPECT_LE(m_cWorld.m_pScene->m_nTests, 5);
}

TEST_F(CollisionTest, EasesBackOutExactlyToTheRememberedDistance) {
    // A positive remembered distance means that the camera was pushed in and still has to ease
    // out; it returns to 0 when the way back is finished.
    g_cNormalCameraCollision.m_fOldDist = 12.0f;
    m_pBuiltIn->m_fDist = 6.0f;
    const float dt = 0.05f;
    float previous = 6.0f;
    int frames = 0;
    // The frame limit only keeps a failing run from looping forever.
    while (g_cNormalCameraCollision.m_fOldDist > 0.0f && frames < 200) {
        // Each frame covers 0.05 × 3.5 = 0.175 of the remaining way: 6 becomes 7.05, then about
        // 7.92. Such steps never reach 12 by themselves, so the last frame must set the distance
        // outright; it is left out of this check and tested for exact equality after the loop.
        const float expected = previous + (12.0f - previous) * 3.5f * dt;
        // The test counter is reset for each frame because the budget of 3 applies to one frame,
        // not to the whole way back.
        m_cWorld.m_pScene->m_nTests = 0;
        EXPECT_EQ(m.UpdateNormalCameraCollision(dt, 0.0f), 0.0f);
        EXPECT_LE(m_cWorld.m_pScene->m_nTests, 3);
        if (g_cNormalCameraCollision.m_fOldDist > 0.0f) {
            EXPECT_NEAR(m_pBuiltIn->m_fDist, expected, 1e-4f);
        }
        previous = m_pBuiltIn->m_fDist;
        ++frames;
    }
    EXPECT_EQ(m_pBuiltIn->m_fDist, 12.0f);
    EXPECT_GT(frames, 10);
}

TEST_F(CollisionTest, LockOffLeavesTheCameraAlone) {
    m_cWorld.m_pScene->m_vWalls.push_back({-3.0f, 0, 1});
    lockcamera("0");
    EXPECT_EQ(lockcamera("x"), 0);
    // With the lock off both procedures hand the zoom back untouched, whatever its sign, and the
    // wall at 3 does not pull the camera in.
    EXPECT_FLOAT_EQ(m.UpdateNormalCameraCollision(0.05f, 0.7f), 0.7f);
    EXPECT_FLOAT_EQ(m.UpdatePushCameraCollision(0.05f, -0.7f), -0.7f);
    EXPECT_FLOAT_EQ(m_pBuiltIn->m_fDist, 12.0f);
    // The lock is not part of the fixture, so it has to be switched on again for the tests that
    // follow.
    EXPECT_EQ(lockcamera("1"), 1);
}

TEST_F(CollisionTest, HitTestBudgets) {
    struct Case {
        const char* what;
        float zoom;
        std::vector<cameratest::Wall> walls;
        int tailing;
        int budget;
    };
    // Blocked in front and open behind, zooming out: the most the normal
    // procedure makes; the push procedure makes at most two.
    const Case cases[] = {{"normal zoom out, clear", -0.5f, {}, 0, 5},
                          {"normal zoom out, blocked", -0.5f, {{-5.0f, 0, 1}}, 0, 5},
                          {"normal easing", 0.0f, {}, 0, 5},
                          {"push blocked", 0.0f, {{-5.0f, 0, 1}}, 1, 2},
                          {"push easing", 0.0f, {}, 1, 2}};
    for (const Case& c : cases) {
        // The collision state is global and would carry the previous case's progress into this
        // one. Both remembered distances are then set to 15, so whichever procedure runs has a way
        // to ease back.
        ResetCameraCollisionState();
        g_cNormalCameraCollision.m_fOldDist = 15.0f;
        g_cPushCameraCollision.m_fOldDist = 15.0f;
        m_cWorld.m_pScene->m_vWalls = c.walls;
        m_cWorld.m_pScene->m_nTests = 0;
        // The options' mode picks the procedure: tailing leads to the push one with its budget of
        // 2, chase to the normal one with 5.
        Options().SetCameraMode(c.tailing ? QV_CAMERA_MODE_TAILING : QV_CAMERA_MODE_CHASE);
        m.UpdateCameraCollision(0.05f, c.zoom);
        EXPECT_GE(m_cWorld.m_pScene->m_nTests, 1) << c.what;
        EXPECT_LE(m_cWorld.m_pScene->m_nTests, c.budget) << c.what;
    }
    // The clear-view search: one test from the predicted place, three round it.
    m_cWorld.m_pScene->m_vWalls = {{-1.0f}, {1.0f}, {-1.0f, 0, 0, 0}, {1.0f, 0, 0, 0}};
    m_cWorld.m_pScene->m_nTests = 0;
    m.m_oidFollowed = m_pPlayer->m_idSelf;
    float yaw = 0.0f;
    float pitch = 0.0f;
    // Walls on all four sides block the first test and the three candidates, which makes 4. With
    // no open side the angles are not to be used, and the swing is held instead.
    EXPECT_EQ(m.FindClearView(0.05f, &yaw, &pitch), 0);
    EXPECT_EQ(m_cWorld.m_pScene->m_nTests, 4);
    EXPECT_EQ(m.m_bHoldSwing, 1);
}

TEST_F(CollisionTest, ClearViewTurnsToTheOpenSide) {
    m_cWorld.m_pScene->m_vWalls = {{-1.0f}};
    m.m_oidFollowed = m_pPlayer->m_idSelf;
    // Gives the search a known facing along +y, with the only wall behind the player.
    m_pPlayer->m_vStandingFacing = Vector(0.0f, 1.0f, 0.0f);
    float yaw = 0.0f;
    float pitch = 0.0f;
    ASSERT_EQ(m.FindClearView(0.05f, &yaw, &pitch), 1);
    // The open side is straight across from the blocked camera, so the yaw turns by half a circle
    // and the pitch is kept.
    EXPECT_FLOAT_EQ(yaw, m_pBuiltIn->m_fYaw + 180.0f);
    EXPECT_FLOAT_EQ(pitch, m_pBuiltIn->m_fPitch);
    // A clear view: nothing to do.
    m_cWorld.m_pScene->m_vWalls.clear();
    // The result 0 means that no turn is wanted, which covers a clear view as well as one blocked
    // on every side.
    EXPECT_EQ(m.FindClearView(0.05f, &yaw, &pitch), 0);
}

TEST_F(CollisionTest, OtherBehavioursDropTheZoom) {
    // Installs the follow camera in place of the built-in one. Although the options then say
    // chase, the installed behaviour decides: there is no built-in distance to change, so the zoom
    // is dropped.
    FollowOn(m_pPlayer);
    Options().SetCameraMode(QV_CAMERA_MODE_CHASE);
    EXPECT_EQ(m.UpdateCameraCollision(0.05f, 0.8f), 0.0f);
}

// ---- Load and frame ------------------------------------------------------------

std::vector<uint8_t> ModuleBody(const std::string& hak) {
    // The fields must be written in the order in which LoadModule reads them. The byte 2 turns up
    // later as m_nMinutesPerHour.
    qeltest::BodyWriter w;
    w.String("mod1");
    w.LocString("The Docks");
    w.Byte(2);
    w.ResRef(hak);
    w.ResRef("extra");
    return w.m_bytes;
}

TEST_F(ModuleCameraTest, ModuleLoadOutcomes) {
    CQVCMessage message;
    const auto load = [&](const std::vector<uint8_t>& body) {
        // The body passed in is often a temporary; it lives until the whole load call has
        // returned, so the message can read from it during LoadModule.
        message.SetReadMessage(body.data(), static_cast<uint32_t>(body.size()), 0, 0);
        return m.LoadModule(&message);
    };
    // Without a resource file the load never asks the resource manager.
    CQelResMan* saved = g_pQelResMan;
    // With the pointer null, a load that did ask the manager could not go unnoticed. It is put
    // back before the next cases, since the plain name among them has to be looked up.
    g_pQelResMan = nullptr;
    EXPECT_EQ(load(ModuleBody("")), 1);
    EXPECT_NE(m.m_pArea, nullptr);
    EXPECT_EQ(m.m_pCamera, m_pCamera);  // the camera stays
    EXPECT_EQ(Options().m_nCameraMode, QV_CAMERA_MODE_FOLLOW);
    EXPECT_EQ(m.m_nMinutesPerHour, 2);
    g_pQelResMan = saved;

    // Names that are not plain file names, and a file that is not there:
    // area and camera go.
    for (const char* hak : {"../x", "a/b", "a\\b", "c:x", "nosuchhak"}) {
        // From the second name on, area and camera are already null when the load starts, so a
        // failed load must also cope with finding nothing to remove.
        EXPECT_EQ(load(ModuleBody(hak)), 0) << hak;
        EXPECT_EQ(m.m_pArea, nullptr) << hak;
        EXPECT_EQ(m.m_pCamera, nullptr) << hak;
    }

    // A body read past its end, or not to its end: area and camera go.
    std::vector<uint8_t> shorter = ModuleBody("");
    // The cut falls inside the last resource name, so the reader runs out of data there.
    shorter.resize(shorter.size() - 3);
    EXPECT_EQ(load(shorter), 0);
    EXPECT_EQ(m.m_pArea, nullptr);
    EXPECT_EQ(m.m_pCamera, nullptr);
    std::vector<uint8_t> longer = ModuleBody("");
    // One byte left unread is enough to fail the load, even though each field was read correctly.
    longer.push_back(0);
    EXPECT_EQ(load(longer), 0);
    EXPECT_EQ(m.m_pArea, nullptr);
    EXPECT_EQ(m.m_pCamera, nullptr);
    // Without area or camera the frame does nothing.
    m.Update(0.1f);
    // The clock stays at 0, which shows that the update returned before reaching the area's time.
    EXPECT_EQ(m.m_fTimeOfDayElapsed, 0.0f);
}

TEST_F(ModuleCameraTest, FrameSkipsTheSceneUnderAFlagTwoPanel) {
    CQVGuiManager gui;
    m_cWorld.m_cApp.m_pGuiManager = &gui;
    // Without panels a frame does both parts: it advances the time by 0.5 and renders the scene
    // once.
    m.Update(0.5f);
    EXPECT_FLOAT_EQ(m.m_fTimeOfDayElapsed, 0.5f);
    EXPECT_EQ(m_cWorld.m_pCamera->m_nRendered, 1);
    gui.AddPanel(new CQVGuiPanel(&gui), 1, 1);
    EXPECT_EQ(gui.GetFullScreenPanelCount(), 0);
    // Flags 3 contain bit 2, which makes the panel count as full screen; the panel added with
    // flags 1 did not.
    gui.AddPanel(new CQVGuiPanel(&gui), 3, 1);
    EXPECT_EQ(gui.GetFullScreenPanelCount(), 1);
    m.Update(0.5f);
    EXPECT_FLOAT_EQ(m.m_fTimeOfDayElapsed, 1.0f);  // the area still updates
    EXPECT_EQ(m_cWorld.m_pCamera->m_nRendered, 1);
    // The manager is a local that dies before the fixture's world, so the application must let go
    // of it first.
    m_cWorld.m_cApp.m_pGuiManager = nullptr;
}

}  // namespace
