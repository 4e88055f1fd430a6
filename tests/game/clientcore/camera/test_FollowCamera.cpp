// The follow camera: heading arithmetic, the distance and tilt rules, the
// framing of a look-at object, the style table, the clearance test, and
// whole frames behind a moving target in a walled area.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CQVCArea.h"
#include "CQVCameraOnAStick.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CameraWorld.h"
#include "TwoDAWriter.h"

namespace {

using cameratest::CameraWorld;

// The camera globals a test changes, put back afterwards.
class FollowCameraTest : public ::testing::Test {
protected:
    FollowCameraTest() : m_fLookUp(CameraLookUp), m_fLookDown(CameraLookDown), m_bToggle(g_bMouseCameraRotateToggle) {
        m_pCameraObject = m_cWorld.m_pCamera->AsCOzmObject();
    }
    ~FollowCameraTest() override {
        CameraLookUp = m_fLookUp;
        CameraLookDown = m_fLookDown;
        g_bMouseCameraRotateToggle = m_bToggle;
    }
    // A follow camera installed on the game camera, on a plain target.
    CQVCameraOnAStick* Install(COzmObject* target) {
        auto* camera = new CQVCameraOnAStick(m_pCameraObject, target);
        m_pCameraObject->SetBehavior(camera);
        return camera;
    }
    void UseStyleTable(const std::vector<std::vector<std::string>>& rows) {
        qeltest::TwoDATable table;
        table.columns = {"DISTANCE", "SPEED", "PITCH", "TILTUP", "TILTDOWN", "HEIGHT", "TILTSPEED", "VIEWANGLE"};
        for (size_t i = 0; i < rows.size(); ++i)
            table.rowLabels.push_back(std::to_string(i));
        table.cells = rows;
        const std::string bytes = qeltest::WriteTwoDAText(table);
        C2DA* loaded = new C2DA();
        loaded->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
        delete arrays->m_pCameraStyleTable;
        arrays->m_pCameraStyleTable = loaded;
    }

    CameraWorld m_cWorld;
    COzmObject* m_pCameraObject;
    float m_fLookUp;
    float m_fLookDown;
    bool m_bToggle;
};

TEST(FollowCameraHeadings, ShortWayRound) {
    struct Case {
        float current, desired, expected;
    };
    const Case cases[] = {
        {10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f}, {0.0f, 180.0f, 180.0f},
        {180.0f, 0.0f, 180.0f},  {90.0f, 100.0f, 10.0f}, {200.0f, 10.0f, 170.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CQVCameraOnAStick::HeadingDifference(c.current, c.desired), c.expected)
            << c.current << " -> " << c.desired;
}

TEST_F(FollowCameraTest, NoStyleTableGivesFixedDefaults) {
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    EXPECT_FLOAT_EQ(camera->m_fDist, 6.25f);
    EXPECT_FLOAT_EQ(camera->m_fSpeed, 20.0f);
    EXPECT_FLOAT_EQ(camera->m_fPresetPitch, 80.0f);
    EXPECT_FLOAT_EQ(camera->m_fHeight, 3.5f);
    EXPECT_EQ(camera->m_nStyleRow, -1);
}

TEST_F(FollowCameraTest, StyleRowsFromTheTable) {
    // Row 0 leaves the view angle empty (55 then), row 1 names one.
    UseStyleTable({{"7", "10", "70", "25", "35", "2.5", "4", "****"}, {"9", "10", "70", "20", "40", "3", "0", "70"}});
    m_cWorld.m_pModule->m_pArea->m_nCameraStyle = 0;
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    EXPECT_EQ(camera->m_nStyleRow, 0);
    EXPECT_FLOAT_EQ(camera->m_fDist, 7.0f);
    EXPECT_FLOAT_EQ(CameraLookUp, 25.0f);
    EXPECT_FLOAT_EQ(CameraLookDown, 35.0f);
    EXPECT_FLOAT_EQ(m_cWorld.m_pCamera->GetViewAngle(), 55.0f);
    EXPECT_FLOAT_EQ(camera->m_fTiltSpeed, 0.0f);  // the two-object constructor clears it
    camera->SetCameraStyle(1);
    EXPECT_FLOAT_EQ(camera->m_fDist, 9.0f);
    EXPECT_FLOAT_EQ(m_cWorld.m_pCamera->GetViewAngle(), 70.0f);
    EXPECT_FLOAT_EQ(camera->m_fReferenceDistance, 9.0f);
    // A row outside the table changes nothing.
    camera->SetCameraStyle(5);
    EXPECT_EQ(camera->m_nStyleRow, 1);
    EXPECT_FLOAT_EQ(camera->m_fDist, 9.0f);
}

TEST_F(FollowCameraTest, DistanceErrorHalvesWhateverTheFrame) {
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    camera->m_fDist = 6.0f;
    camera->m_bFirstFrame = 0;
    const Vector origin;
    for (float dt : {0.01f, 0.5f}) {
        camera->m_bSnap = 1;
        const Vector next = camera->Control_ComputeNewCameraPosition(Vector(), Vector(0.0f, -10.0f, 0.0f), origin, dt);
        EXPECT_NEAR(std::hypot(next.x, next.y), 8.0f, 1e-4f);
        EXPECT_FLOAT_EQ(next.z, camera->m_fHeight);
    }
}

TEST_F(FollowCameraTest, TiltStaysWithinTheLookLimits) {
    CameraLookUp = 30.0f;
    CameraLookDown = 20.0f;
    g_bMouseCameraRotateToggle = true;  // rotate mode: tilt input acts directly
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    camera->m_fTilt = 0.0f;
    camera->m_fTiltInput = 5.0f;
    camera->Control_SetCameraOrientation(0.1f);
    EXPECT_FLOAT_EQ(camera->m_fTilt, 20.0f);
    camera->m_fTiltInput = -50.0f;
    camera->Control_SetCameraOrientation(0.1f);
    EXPECT_FLOAT_EQ(camera->m_fTilt, -30.0f);
    // Outside rotate mode the input does not move the tilt directly.
    g_bMouseCameraRotateToggle = false;
    camera->m_fTilt = 0.0f;
    camera->m_fTiltInput = 5.0f;
    camera->Control_SetCameraOrientation(0.1f);
    EXPECT_FLOAT_EQ(camera->m_fTilt, 0.0f);
}

TEST_F(FollowCameraTest, LookAtFramingSwingsAndClearsAhead) {
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    cameratest::CameraCreature* side = m_cWorld.AddCreature(0x10, Vector(-5.0f, 0.0f, 0.0f));
    camera->SetLookAtTarget(side);
    // Heading +y; the object lies to the left, well off the line.
    const Quaternion ahead = YawPitchRoll(0.0f, 0.0f, 0.0f);
    Quaternion q = camera->Control_UpdateCameraDesiredOrientation(ahead, 0.05f);
    EXPECT_NEAR(Yaw(q), Yaw(Vector(-5.0f, 0.0f, 0.0f)) - 15.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->m_fMaxPositionRate, CameraInterpAmt2);
    EXPECT_EQ(camera->m_bSnap, 0);
    EXPECT_EQ(camera->m_oidLookAt, side->m_idSelf);
    // Nearly ahead (within 0.866 of the line): framed once more, then cleared.
    side->m_vPosition = Vector(-0.5f, 5.0f, 0.0f);
    q = camera->Control_UpdateCameraDesiredOrientation(ahead, 0.05f);
    EXPECT_NEAR(Yaw(q), Yaw(Vector(-0.5f, 5.0f, 0.0f)) - 15.0f, 1e-3f);
    EXPECT_EQ(camera->m_oidLookAt, 0x7F000000u);
    // Turning clears it at once.
    camera->SetLookAtTarget(side);
    camera->m_fAcclYawInput = 1.0f;
    camera->Control_UpdateCameraDesiredOrientation(ahead, 0.05f);
    EXPECT_EQ(camera->m_oidLookAt, 0x7F000000u);
}

TEST_F(FollowCameraTest, ClearanceStopsShortOfWallsAndSlidesOffThem) {
    // The target at the origin, the camera wanted 10 m behind it (-y).
    struct Case {
        const char* what;
        std::vector<cameratest::Wall> walls;
        Vector expected;
    };
    const float w = CameraPersonalSpace;
    const Case cases[] = {
        {"nothing in the way", {}, Vector(0.0f, -10.0f, 0.0f)},
        // Short of a wall across the way by the personal space, however
        // far the wall stands past the camera's side rays.
        {"a wall across the way", {{-6.0f}}, Vector(0.0f, -6.0f + w, 0.0f)},
        {"a wall across one side only", {{-6.0f, 1}}, Vector(0.0f, -10.0f, 0.0f)},
        // A wall along the way, 0.2 m to the side: the camera keeps its
        // distance and moves off the wall, not onto the target.
        {"a wall along the way", {{0.2f, 0, 0, 0}}, Vector(0.2f - w, -10.0f, 0.0f)},
        {"a wall across and one along", {{-6.0f}, {0.2f, 0, 0, 0}}, Vector(0.2f - w, -6.0f + w, 0.0f)},
    };
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    camera->m_fTargetHeightOffset = 0.0f;
    for (const Case& c : cases) {
        m_cWorld.m_pScene->m_vWalls = c.walls;
        const Vector result = camera->Control_HitCheckCamera(Vector(0.0f, -10.0f, 0.0f));
        EXPECT_NEAR(result.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(result.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(result.z, c.expected.z, 1e-4f) << c.what;
    }
    // A crate's side 1.7 m high across the way: the way from the head, 2 m
    // up, passes over it, the line to the body's middle (1 m up) meets it;
    // the camera closes in before it.
    camera->m_fTargetHeightOffset = 2.0f;
    m_cWorld.m_pScene->m_vWalls = {{-6.0f, 0, 0, 1, 1.7f}};
    const Vector before = camera->Control_HitCheckCamera(Vector(0.0f, -10.0f, 2.0f));
    EXPECT_NEAR(before.y, -6.0f + w, 1e-4f);
    EXPECT_NEAR(before.z, 2.0f, 1e-4f);
    // One lower than the line to the body does not bring it in.
    m_cWorld.m_pScene->m_vWalls = {{-6.0f, 0, 0, 1, 1.5f}};
    EXPECT_NEAR(camera->Control_HitCheckCamera(Vector(0.0f, -10.0f, 2.0f)).y, -10.0f, 1e-4f);
    camera->m_fTargetHeightOffset = 0.0f;
    // A camera on its target has no way to clear.
    m_cWorld.m_pScene->m_vWalls = {{-6.0f}};
    const Vector on = camera->Control_HitCheckCamera(Vector(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(on.x) && std::isfinite(on.y) && std::isfinite(on.z));
}

TEST_F(FollowCameraTest, ABroughtInCameraLooksDownOnTheBody) {
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    CameraLookUp = 30.0f;
    CameraLookDown = -15.0f;
    camera->m_fTilt = -15.0f;
    camera->m_fTargetHeightOffset = 0.6f;
    struct Case {
        Vector camera;
        float pitch;  // of the view; 90 looks level
    };
    // The body's middle 0.3 m up. From 4 m back and 1 m over it the tilt
    // (15 degrees down) holds it in view; from 2 m back the view looks down
    // until it lies 8 degrees below the view's axis; from 1 m back it looks
    // down 12 degrees more than the tilt, no further. Closed on the body,
    // nearly over it, where no such turn brings it into view, the camera
    // keeps the tilt and shows the room ahead, not the floor.
    const float nearer = 90.0f - (std::atan2(1.0f, 2.0f) * 57.29578f - 8.0f);
    const Case cases[] = {{Vector(0.0f, -4.0f, 1.3f), 75.0f},
                          {Vector(0.0f, -2.0f, 1.3f), nearer},
                          {Vector(0.0f, -1.0f, 1.3f), 90.0f - 15.0f - 12.0f},
                          {Vector(0.0f, -0.1f, 1.3f), 75.0f}};
    for (const Case& c : cases) {
        m_cWorld.m_pCamera->SetPosition(c.camera);
        EXPECT_NEAR(Pitch(camera->Control_SetCameraOrientation(0.0f)), c.pitch, 1e-2f) << c.camera.y;
    }
}

TEST_F(FollowCameraTest, ViewAngleCompensationKeepsTheSize) {
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    camera->m_fReferenceDistance = 6.0f;
    camera->m_fReferenceViewAngle = 60.0f;
    camera->m_bViewAngleCompensation = 1;
    m_cWorld.m_pCamera->SetViewAngle(2.0f * std::atan(std::tan(30.0f * 0.017453292f) * 0.5f) / 0.017453292f);
    camera->Control(0.02f);
    EXPECT_NEAR(camera->m_fDist, 12.0f, 1e-3f);
    // An orthographic camera keeps the distance.
    m_cWorld.m_pCamera->SetViewAngle(0.0f);
    camera->Control(0.02f);
    EXPECT_NEAR(camera->m_fDist, 12.0f, 1e-3f);
}

TEST_F(FollowCameraTest, TrailsAMovingTargetAndStopsShortOfAWall) {
    COzmObject target;
    CQVCameraOnAStick* camera = Install(&target);
    camera->m_fTargetHeightOffset = 0.0f;
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 90; ++frame) {
        target.SetPosition(Vector(0.0f, frame * 0.1f, 0.0f));
        m_pCameraObject->Animate(dt);
        camera->Control(dt);
    }
    const Vector at = m_pCameraObject->GetPosition();
    const Vector followed = target.GetPosition();
    EXPECT_NEAR(at.x, followed.x, 1e-3f);
    EXPECT_NEAR(followed.y - at.y, camera->m_fDist, 0.05f);  // behind it, at its distance
    EXPECT_NEAR(at.z, camera->m_fHeight, 0.05f);

    // A wall two units behind the target pulls the camera along the line
    // to the target in front of it, and lifts it off that line a little.
    m_cWorld.m_pScene->m_vWalls.push_back({followed.y - 2.0f, 0});
    camera->Control(dt);
    const Vector pulled = m_pCameraObject->GetPosition();
    EXPECT_GT(pulled.y, followed.y - 2.0f);
    EXPECT_LT(pulled.y, followed.y);
    const float onLine = at.z * (followed.y - pulled.y) / (followed.y - at.y);
    EXPECT_GT(pulled.z, onLine);
    EXPECT_LT(pulled.z, onLine + 0.5f);
}

TEST_F(FollowCameraTest, GoneTargetRemovesTheCamera) {
    auto target = std::make_unique<COzmObject>();
    CQVCameraOnAStick* camera = Install(target.get());
    CCameraSettings saved;
    camera->SaveCameraSettings(saved);
    EXPECT_EQ(saved.m_pTarget.Get(), target.get());
    EXPECT_EQ(saved.m_nFreeLookVideoEffect, -1);
    target.reset();
    EXPECT_EQ(saved.m_pTarget.Get(), nullptr);
    camera->Control(0.02f);
    EXPECT_EQ(m_pCameraObject->GetBehavior(-1), nullptr);
}

}  // namespace
