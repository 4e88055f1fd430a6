// The free-look, death, navigate and combat cameras, each stepped on the
// game camera in a walled area.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CQVBehaviorCameraCombat.h"
#include "CQVCameraDeath.h"
#include "CQVCameraFreeLook.h"
#include "CQVCameraNavigate.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CameraWorld.h"
#include "TwoDAWriter.h"

namespace {

using cameratest::CameraCreature;
using cameratest::CameraWorld;

// The party keeps the client's video effect; this one records it.
class EffectParty : public CQVParty {
public:
    void EnableVideoEffect(int effect) override { m_vEffects.push_back(effect); }
    void DisableVideoEffect() override { m_vEffects.push_back(-2); }
    std::vector<int> m_vEffects;
};

// The combat camera with the player character and the last target named by
// the test.
class TestCombatCamera : public CQVBehaviorCameraCombat {
public:
    using CQVBehaviorCameraCombat::CQVBehaviorCameraCombat;
    CQVCCreature* GetPlayerCharacter() override { return m_pPlayer; }
    uint64_t GetLastTarget() override { return m_oidTarget; }
    CQVCCreature* m_pPlayer = nullptr;
    uint64_t m_oidTarget = 0x7F000000;
};

// The navigate camera in the mode the test sets.
class TestNavigateCamera : public CQVCameraNavigate {
public:
    using CQVCameraNavigate::CQVCameraNavigate;
    int GetMode() override { return m_nMode; }
    int m_nMode = 0;
};

class SpecialCameraTest : public ::testing::Test {
protected:
    SpecialCameraTest() : m_bToggle(g_bMouseCameraRotateToggle) {
        m_pCamera = m_cWorld.m_pCamera->AsCOzmObject();
        m_pSavedParty = m_cWorld.m_cApp.m_pParty;
    }
    ~SpecialCameraTest() override {
        g_bMouseCameraRotateToggle = m_bToggle;
        m_cWorld.m_cApp.m_pParty = m_pSavedParty;
    }
    template <class T, class... Args>
    T* Install(Args... args) {
        T* behavior = new T(m_pCamera, args...);
        m_pCamera->SetBehavior(behavior);
        return behavior;
    }
    // A "CameraStyle" table of nine rows; row 8 holds the values given.
    void UseStyleTable(const std::vector<std::string>& columns, const std::vector<std::string>& row8) {
        qeltest::TwoDATable table;
        table.columns = columns;
        for (int i = 0; i < 9; ++i) {
            table.rowLabels.push_back(std::to_string(i));
            table.cells.push_back(i == 8 ? row8 : std::vector<std::string>(columns.size(), "1"));
        }
        const std::string bytes = qeltest::WriteTwoDAText(table);
        C2DA* loaded = new C2DA();
        loaded->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
        delete arrays->m_pCameraStyleTable;
        arrays->m_pCameraStyleTable = loaded;
    }
    int Rays() const { return m_cWorld.m_pScene->m_nTests; }

    CameraWorld m_cWorld;
    COzmObject* m_pCamera;
    EffectParty m_cParty;
    CQVParty* m_pSavedParty;
    bool m_bToggle;
};

// Heading of a direction, degrees in [0, 360).
float Heading360(float yaw) {
    const float h = std::fmod(yaw, 360.0f);
    return h < 0.0f ? h + 360.0f : h;
}

// ---- Free look ----------------------------------------------------------------

TEST_F(SpecialCameraTest, FreeLookSitsAtTheFirstHookFound) {
    struct Case {
        std::vector<std::string> parts;
        Vector expected;
    };
    const Case cases[] = {
        {{"FreeLookHook", "CameraHook", "root"}, Vector(1.0f, 0.0f, 0.0f)},
        {{"CameraHook", "root"}, Vector(0.0f, 2.0f, 0.0f)},
        {{"root"}, Vector(0.0f, 0.0f, 5.0f)},  // root raised by 2
        {{}, Vector(0.0f, 0.0f, 2.0f)},        // no hook at all
    };
    const std::map<std::string, Vector> at = {{"FreeLookHook", Vector(1.0f, 0.0f, 0.0f)},
                                              {"CameraHook", Vector(0.0f, 2.0f, 0.0f)},
                                              {"root", Vector(0.0f, 0.0f, 3.0f)}};
    for (const Case& c : cases) {
        twintest::FakeModel body;
        for (const std::string& part : c.parts)
            body.m_mParts[part] = at.at(part);
        Install<CQVCameraFreeLook>(&body, -1)->Control(0.02f);
        EXPECT_EQ(m_pCamera->GetPosition(), c.expected) << c.parts.size();
        m_pCamera->SetBehavior(nullptr);
    }
}

TEST_F(SpecialCameraTest, FreeLookPitchWrapsBeforeTheClamp) {
    COzmObject body;
    CQVCameraFreeLook* camera = Install<CQVCameraFreeLook>(&body, -1);
    // Without a style table: speeds 60, limits 30.
    EXPECT_FLOAT_EQ(camera->m_fTiltSpeed, 60.0f);
    EXPECT_FLOAT_EQ(camera->m_fRotateSpeed, 60.0f);
    EXPECT_FLOAT_EQ(camera->m_fLookUp, 30.0f);
    EXPECT_FLOAT_EQ(camera->m_fLookDown, 30.0f);
    camera->m_fPitch = 200.0f;  // -160 once wrapped: the lower limit
    camera->Control(0.02f);
    EXPECT_FLOAT_EQ(camera->m_fPitch, -30.0f);
    camera->m_fPitch = -200.0f;  // 160: the upper limit
    camera->Control(0.02f);
    EXPECT_FLOAT_EQ(camera->m_fPitch, 30.0f);
    // 120 looks 30 above level: the forward axis stands 60 above it.
    EXPECT_NEAR(Pitch(m_pCamera->GetOrientation()), 60.0f, 1e-3f);
}

TEST_F(SpecialCameraTest, FreeLookDirectTiltStopsTheGlide) {
    COzmObject body;
    CQVCameraFreeLook* camera = Install<CQVCameraFreeLook>(&body, -1);
    // Held accelerated tilt builds up a glide.
    for (int i = 0; i < 5; ++i) {
        camera->m_fAcclTiltInput = 1.0f;
        camera->Control(0.05f);
    }
    EXPECT_GT(camera->m_fPitch, 0.0f);
    EXPECT_GT(camera->m_cPitchIntegrator.m_cCurrentState.m_vVelocity.y, 0.0f);
    // A direct input moves the pitch by itself and drops the glide.
    const float before = camera->m_fPitch;
    camera->m_fTiltInput = -0.5f;
    camera->Control(0.1f);
    EXPECT_FLOAT_EQ(camera->m_fPitch, before - 0.5f * 0.1f * 60.0f);
    camera->m_fTiltInput = 0.0f;
    const float released = camera->m_fPitch;
    camera->Control(0.1f);
    EXPECT_FLOAT_EQ(camera->m_fPitch, released);
}

TEST_F(SpecialCameraTest, FreeLookVideoEffectLastsTheCamerasLife) {
    m_cWorld.m_cApp.m_pParty = &m_cParty;
    COzmObject body;
    Install<CQVCameraFreeLook>(&body, 7);
    EXPECT_EQ(m_cParty.m_vEffects, std::vector<int>{7});
    m_pCamera->SetBehavior(nullptr);
    EXPECT_EQ(m_cParty.m_vEffects, (std::vector<int>{7, -2}));

    // The module's free look replacing a free look leaves the effect on.
    CameraCreature* player = m_cWorld.AddCreature(0x40, Vector(0.0f, 5.0f, 0.0f));
    m_cParty.m_vEffects.clear();
    CQVCModule& module = *m_cWorld.m_pModule;
    ASSERT_EQ(module.SetFreeLookCamera(player->m_idSelf), 1);
    ASSERT_EQ(module.SetFreeLookCamera(player->m_idSelf), 1);
    ASSERT_FALSE(m_cParty.m_vEffects.empty());
    EXPECT_NE(m_cParty.m_vEffects.back(), -2);
    m_pCamera->SetBehavior(nullptr);
    EXPECT_EQ(m_cParty.m_vEffects.back(), -2);
}

TEST_F(SpecialCameraTest, FreeLookReadsTheAreaStyle) {
    UseStyleTable({"FL_PC_TiltSpeed", "FL_PC_RotateSpeed", "FL_LOOKUP", "FL_LOOKDOWN"}, {"45", "90", "50", "20"});
    m_cWorld.m_pModule->m_pArea->m_nCameraStyle = 8;
    COzmObject body;
    CQVCameraFreeLook* camera = Install<CQVCameraFreeLook>(&body, -1);
    EXPECT_FLOAT_EQ(camera->m_fTiltSpeed, 45.0f);
    EXPECT_FLOAT_EQ(camera->m_fRotateSpeed, 90.0f);
    EXPECT_FLOAT_EQ(camera->m_fLookUp, 50.0f);
    EXPECT_FLOAT_EQ(camera->m_fLookDown, 20.0f);
}

// ---- Death ----------------------------------------------------------------------

TEST_F(SpecialCameraTest, DeathOrbitGoesOnAcrossTheWrap) {
    COzmObject body;
    m_pCamera->SetPosition(Vector(0.0f, -3.0f, 2.0f));
    m_pCamera->SetOrientation(YawPitchRoll(-20.0f, 30.0f, 0.0f));
    CQVCameraDeath* camera = Install<CQVCameraDeath>(&body);
    EXPECT_NEAR(Heading360(camera->m_yaw), 0.0f, 1e-3f);
    camera->m_yaw = 340.0f;  // the camera's own heading
    float heading = Heading360(Yaw(m_pCamera->GetOrientation()));
    bool wrapped = false;
    for (int i = 0; i < 40; ++i) {
        const int rays = Rays();
        const float goal = camera->m_yaw;
        camera->Control(0.1f);
        EXPECT_EQ(Rays() - rays, 1);
        wrapped = wrapped || camera->m_yaw < goal;
        EXPECT_GE(camera->m_yaw, 0.0f);
        EXPECT_LT(camera->m_yaw, 360.0f);
        const float next = Heading360(Yaw(m_pCamera->GetOrientation()));
        const float step = Heading360(next - heading);
        EXPECT_GT(step, 0.0f) << i;
        EXPECT_LT(step, 90.0f) << i;
        heading = next;
    }
    EXPECT_TRUE(wrapped);
    // The distance settles a little beyond the goal of 3 from the point
    // above the body.
    const float settled = magnitude(m_pCamera->GetPosition());
    camera->Control(0.1f);
    EXPECT_NEAR(magnitude(m_pCamera->GetPosition()), settled, 1e-2f);
    EXPECT_GT(settled, 3.0f);
    EXPECT_LT(settled, 3.0f + 2.0f * camera->m_fLookHeight);
}

TEST_F(SpecialCameraTest, DeathCameraStopsShortOfAWallAndIdlesWithoutABody) {
    COzmObject body;
    m_pCamera->SetPosition(Vector(0.0f, -3.0f, 0.0f));
    m_pCamera->SetOrientation(YawPitchRoll(0.0f, 90.0f, 0.0f));
    CQVCameraDeath* camera = Install<CQVCameraDeath>(&body);
    camera->m_speedYaw = 0.0f;
    camera->m_logPitch = 0.0f;
    // A wall at y = -1 faces the body.
    m_cWorld.m_pScene->m_vWalls.push_back({-1.0f, 0, 1});
    camera->Control(0.1f);
    EXPECT_NEAR(m_pCamera->GetPosition().y, -1.0f + 0.25f, 1e-4f);

    // No body: the camera stays where it is and makes no ray.
    camera->SetTarget(nullptr);
    const Vector before = m_pCamera->GetPosition();
    const int rays = Rays();
    EXPECT_EQ(camera->Control(0.1f), 1);
    EXPECT_EQ(m_pCamera->GetPosition(), before);
    EXPECT_EQ(Rays(), rays);
}

TEST_F(SpecialCameraTest, MessagesMatchAnyCase) {
    COzmObject body;
    CQVCameraDeath* death = Install<CQVCameraDeath>(&body);
    death->Message("M_SPEEDYAW 45");
    death->Message("m_DesiredDistance 7.5");
    death->Message("m_speedYawx 9");  // not a keyword
    death->Message("m_logyaw nan");   // not a number
    EXPECT_FLOAT_EQ(death->m_speedYaw, 45.0f);
    EXPECT_FLOAT_EQ(death->m_desiredDistance, 7.5f);
    EXPECT_FLOAT_EQ(death->m_logYaw, 0.0f);
    m_pCamera->SetBehavior(nullptr);

    CQVCameraNavigate* navigate = Install<CQVCameraNavigate>();
    navigate->Message("  Speed 4");
    navigate->Message("STRAFE -2");
    navigate->Message("roll");
    EXPECT_FLOAT_EQ(navigate->m_fSpeed, 4.0f);
    EXPECT_FLOAT_EQ(navigate->m_fStrafe, -2.0f);
    EXPECT_FLOAT_EQ(navigate->m_fRoll, 0.0f);
}

// ---- Navigate ---------------------------------------------------------------------

TEST_F(SpecialCameraTest, NavigateWalkKeepsThePitchAboveStraightDown) {
    TestNavigateCamera* camera = Install<TestNavigateCamera>();
    m_pCamera->SetOrientation(YawPitchRoll(30.0f, 10.0f, 0.0f));
    camera->m_fTilt = 1000.0f;
    camera->Control(0.1f);
    EXPECT_NEAR(Pitch(m_pCamera->GetOrientation()), 0.0f, 1e-2f);
    EXPECT_EQ(camera->m_fTilt, 0.0f);

    // Walking at a speed that stays set.
    m_pCamera->SetOrientation(YawPitchRoll(0.0f, 80.0f, 0.0f));
    m_pCamera->SetPosition(Vector());
    camera->m_fSpeed = 2.0f;
    camera->Control(0.5f);
    camera->Control(0.5f);
    EXPECT_NEAR(magnitude(m_pCamera->GetPosition()), 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->m_fSpeed, 2.0f);
}

TEST_F(SpecialCameraTest, NavigateFlightSkipsTiltsPastStraightUpOrDown) {
    TestNavigateCamera* camera = Install<TestNavigateCamera>();
    camera->m_nMode = 1;
    m_pCamera->SetOrientation(YawPitchRoll(0.0f, 90.0f, 0.0f));
    // 3.33 × 30 × 1 s = 99.9 degrees: skipped.
    camera->m_fTilt = 30.0f;
    camera->Control(1.0f);
    EXPECT_NEAR(Pitch(m_pCamera->GetOrientation()), 90.0f, 1e-2f);
    EXPECT_EQ(camera->m_fTilt, 0.0f);
    // 3.33 × 3 × 1 s = 9.99 degrees: taken.
    camera->m_fTilt = 3.0f;
    camera->Control(1.0f);
    EXPECT_NEAR(std::fabs(Pitch(m_pCamera->GetOrientation()) - 90.0f), 9.99f, 1e-2f);

    // Flight moves along the view and spends the speed.
    m_pCamera->SetOrientation(YawPitchRoll(0.0f, 90.0f, 0.0f));
    m_pCamera->SetPosition(Vector());
    camera->m_fSpeed = 1.0f;
    camera->Control(0.1f);
    EXPECT_NEAR(m_pCamera->GetPosition().y, 0.5f, 1e-3f);
    EXPECT_EQ(camera->m_fSpeed, 0.0f);
}

// ---- Combat -------------------------------------------------------------------------

TEST_F(SpecialCameraTest, CombatCameraReadsRowEightOrFallsBack) {
    TestCombatCamera* camera = Install<TestCombatCamera>();
    EXPECT_FLOAT_EQ(camera->m_fDistance, 6.25f);
    EXPECT_FLOAT_EQ(camera->m_fSpeed, 20.0f);
    EXPECT_FLOAT_EQ(camera->m_fPitch, 80.0f);
    EXPECT_FLOAT_EQ(camera->m_fHeight, 3.5f);
    EXPECT_FLOAT_EQ(m_cWorld.m_pCamera->GetViewAngle(), 55.0f);
    m_pCamera->SetBehavior(nullptr);

    UseStyleTable({"DISTANCE", "HEIGHT", "PITCH", "ROTATION", "SPEED", "VIEWANGLE"},
                  {"4.5", "2", "70", "15", "12", "65"});
    camera = Install<TestCombatCamera>();
    EXPECT_FLOAT_EQ(camera->m_fDistance, 4.5f);
    EXPECT_FLOAT_EQ(camera->m_fHeight, 2.0f);
    EXPECT_FLOAT_EQ(camera->m_fPitch, 70.0f);
    EXPECT_FLOAT_EQ(camera->m_fRotation, 15.0f);
    EXPECT_FLOAT_EQ(camera->m_fSpeed, 12.0f);
    EXPECT_FLOAT_EQ(m_cWorld.m_pCamera->GetViewAngle(), 65.0f);
}

TEST_F(SpecialCameraTest, CombatMouseTurnHandsItsRateToTheKeys) {
    CameraCreature* player = m_cWorld.AddCreature(0x41, Vector());
    TestCombatCamera* camera = Install<TestCombatCamera>();
    camera->m_pPlayer = player;
    camera->m_cYawIntegrator.m_fMaxSpeed = 100.0f;
    camera->m_cYawIntegrator.m_fDecelerationGain = 100.0f;
    g_bMouseCameraRotateToggle = true;
    camera->SetTurn(10.0f);
    float yaw = 0.0f;
    camera->CalculateDesiredLocation(player, player, 0.05f, yaw);
    EXPECT_NEAR(yaw, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->m_cYawIntegrator.m_cCurrentState.m_vVelocity.y, 10.0f);
    // The mouse stops: the keyboard path glides on and slows down.
    camera->SetTurn(0.0f);
    float previous = 1e9f;
    for (int i = 0; i < 3; ++i) {
        camera->CalculateDesiredLocation(player, player, 0.05f, yaw);
        const float step = camera->m_cYawIntegrator.m_cCurrentState.m_vPosition.y;
        EXPECT_GT(step, 0.0f);
        EXPECT_LT(step, previous);
        previous = step;
    }
    // Outside rotate mode a direct turn is dropped.
    g_bMouseCameraRotateToggle = false;
    camera->SetTurn(10.0f);
    EXPECT_EQ(camera->m_fDirectTurn, 0.0f);
}

TEST_F(SpecialCameraTest, CombatCameraGivesThePointerBackWhileTheGuiHoldsTheInput) {
    // In rotate mode the combat camera keeps the pointer hidden; while the
    // GUI holds the input (class 2) it lets it go and shows it.
    CameraCreature* player = m_cWorld.AddCreature(0x41, Vector());
    TestCombatCamera* camera = Install<TestCombatCamera>();
    camera->m_pPlayer = player;
    const int savedClass = m_cWorld.m_cApp.m_nInputClass;
    g_bMouseCameraRotateToggle = true;
    const struct {
        int inputClass;
        int captured;
        bool hidden;
    } frames[] = {{0, 1, true}, {2, 0, false}, {2, 0, false}, {0, 1, true}};
    for (const auto& f : frames) {
        m_cWorld.m_cApp.m_nInputClass = f.inputClass;
        camera->Control(0.05f);
        EXPECT_EQ(camera->m_bCursorCaptured, f.captured) << f.inputClass;
        EXPECT_EQ((m_cWorld.m_cApp.m_nMouseHideReasons & 0x20u) != 0, f.hidden) << f.inputClass;
    }
    m_cWorld.m_cApp.m_nInputClass = savedClass;
    m_cWorld.m_cApp.ShowMouse(0x20);
}

TEST_F(SpecialCameraTest, CombatCameraStaysBehindAndSwingsToShowTheTarget) {
    CameraCreature* player = m_cWorld.AddCreature(0x42, Vector(1.0f, 1.0f, 0.0f));
    CameraCreature* target = m_cWorld.AddCreature(0x43, Vector(1.0f, 9.0f, 0.0f));
    m_pCamera->SetOrientation(YawPitchRoll(30.0f, 80.0f, 0.0f));
    TestCombatCamera* camera = Install<TestCombatCamera>();
    camera->m_pPlayer = player;
    camera->m_oidTarget = target->m_idSelf;
    // Left alone it swings round until the target (straight ahead, +y)
    // lies 15 degrees to the side the camera came from.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(camera->Control(0.05f), 1);
    EXPECT_NEAR(Heading360(Yaw(m_pCamera->GetOrientation())), 15.0f, 0.05f);
    const Vector at = m_pCamera->GetPosition();
    EXPECT_NEAR(std::hypot(at.x - 1.0f, at.y - 1.0f), 6.25f, 1e-3f);
    EXPECT_NEAR(at.z, 1.5f + 3.5f, 1e-3f);

    // Turned by the player, it follows the turn, not the target.
    g_bMouseCameraRotateToggle = true;
    camera->SetTurn(10.0f);
    camera->Control(0.05f);
    EXPECT_NEAR(Heading360(Yaw(m_pCamera->GetOrientation())), 25.0f, 0.05f);
    g_bMouseCameraRotateToggle = false;
    camera->SetTurn(0.0f);
    // Left alone again (the turn's glide run out), it keeps the heading the
    // player turned it to rather than swinging back to the target: the
    // player looks and walks that way.
    for (int i = 0; i < 100; ++i)
        camera->Control(0.05f);
    const float turned = Heading360(Yaw(m_pCamera->GetOrientation()));
    EXPECT_GT(turned, 24.0f);
    for (int i = 0; i < 100; ++i)
        camera->Control(0.05f);
    EXPECT_NEAR(Heading360(Yaw(m_pCamera->GetOrientation())), turned, 0.05f);
    // A new target starts the swing again: the target east of the player
    // ends 15 degrees beside the heading.
    CameraCreature* other = m_cWorld.AddCreature(0x46, Vector(9.0f, 1.0f, 0.0f));
    camera->m_oidTarget = other->m_idSelf;
    for (int i = 0; i < 200; ++i)
        camera->Control(0.05f);
    const float bearing = Heading360(Yaw(Vector(8.0f, 0.0f, 0.0f)));
    float off = Heading360(Yaw(m_pCamera->GetOrientation())) - bearing;
    off = std::fabs(off > 180.0f ? off - 360.0f : (off < -180.0f ? off + 360.0f : off));
    EXPECT_NEAR(off, 15.0f, 0.05f);

    // Back to the first target, the swing from the east comes round to 345
    // degrees, the camera west of the player; a tall wall there (the plane
    // x = 0) hides the target from that place: the swing takes the other
    // side.
    m_cWorld.m_pScene->m_vWalls = {{0.0f, 0, 0, 0}};
    camera->m_oidTarget = target->m_idSelf;
    for (int i = 0; i < 200; ++i)
        camera->Control(0.05f);
    EXPECT_NEAR(Heading360(Yaw(m_pCamera->GetOrientation())), 15.0f, 0.05f);
    m_cWorld.m_pScene->m_vWalls.clear();

    // No player character: the camera stays.
    camera->m_pPlayer = nullptr;
    const Vector still = m_pCamera->GetPosition();
    camera->Control(0.05f);
    EXPECT_EQ(m_pCamera->GetPosition(), still);
}

// A low wall behind the player (across y = -3.9, 5 m high: the camera's
// own height) hides the target from the places 15 and 37.5 degrees to
// either side; the place 60 degrees aside stands beyond it. That place
// shows a target near the player well inside the view, and is taken; a
// target 8 m off it would show at the view's edge, and the swing keeps
// its side.
TEST_F(SpecialCameraTest, CombatCameraTakesAWiderSideOnlyWithTheTargetWellInView) {
    m_cWorld.m_pScene->m_vWalls = {{-3.9f, 0, 0, 1, 5.0f}};
    const struct {
        float ahead;
        float heading;
    } cases[] = {{3.0f, 60.0f}, {8.0f, 15.0f}};
    unsigned id = 0x50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ahead);
        m_pCamera->SetBehavior(nullptr);
        m_pCamera->SetOrientation(YawPitchRoll(30.0f, 80.0f, 0.0f));
        CameraCreature* player = m_cWorld.AddCreature(id++, Vector(1.0f, 1.0f, 0.0f));
        CameraCreature* target = m_cWorld.AddCreature(id++, Vector(1.0f, 1.0f + c.ahead, 0.0f));
        TestCombatCamera* camera = Install<TestCombatCamera>();
        camera->m_pPlayer = player;
        camera->m_oidTarget = target->m_idSelf;
        for (int i = 0; i < 200; ++i)
            camera->Control(0.05f);
        EXPECT_NEAR(Heading360(Yaw(m_pCamera->GetOrientation())), c.heading, 0.05f);
    }
    m_cWorld.m_pScene->m_vWalls.clear();
}

TEST_F(SpecialCameraTest, CombatPutAtDesiredLocationFacesTheLastTarget) {
    CameraCreature* player = m_cWorld.AddCreature(0x44, Vector());
    CameraCreature* target = m_cWorld.AddCreature(0x45, Vector(10.0f, 0.0f, 0.0f));
    TestCombatCamera* camera = Install<TestCombatCamera>();
    camera->m_pPlayer = player;
    // Without a last target nothing moves.
    m_pCamera->SetPosition(Vector(5.0f, 5.0f, 5.0f));
    camera->PutAtDesiredLocation();
    EXPECT_EQ(m_pCamera->GetPosition(), Vector(5.0f, 5.0f, 5.0f));
    camera->m_oidTarget = target->m_idSelf;
    camera->PutAtDesiredLocation();
    EXPECT_NEAR(Heading360(Yaw(m_pCamera->GetOrientation())), 270.0f, 1e-3f);
    EXPECT_NEAR(Pitch(m_pCamera->GetOrientation()), 80.0f, 1e-3f);
    const Vector at = m_pCamera->GetPosition();
    EXPECT_NEAR(at.x, -6.25f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    // A wall behind the player stops the camera short of it.
    m_cWorld.m_pScene->m_vWalls.push_back({-3.0f, 0, 0, 0});
    camera->PutAtDesiredLocation();
    EXPECT_NEAR(m_pCamera->GetPosition().x, -3.0f + CameraPersonalSpace, 1e-4f);
    EXPECT_NEAR(m_pCamera->GetPosition().z, 0.0f, 1e-4f);
}

}  // namespace
