// The conversation camera: the remembered sides of the line of action, the
// shot arithmetic under both rule sets, blocked shots, fixed shots and the
// rays each step costs.
#include <cmath>

#include <gtest/gtest.h>

#include "CQVBehaviorCameraDialog.h"
#include "CameraWorld.h"
#include "ConversationCameraOverrides.h"

namespace {

using cameratest::CameraCreature;
using cameratest::CameraWorld;

class DialogCameraTest : public ::testing::Test {
protected:
    DialogCameraTest() {
        m_pCamera = m_cWorld.m_pCamera->AsCOzmObject();
        m_pFirst = m_cWorld.AddCreature(0x50, Vector(0.0f, 0.0f, 0.0f));
        m_pSecond = m_cWorld.AddCreature(0x51, Vector(4.0f, 0.0f, 0.0f));
        a = m_pFirst->m_idSelf;
        b = m_pSecond->m_idSelf;
    }
    ~DialogCameraTest() override {
        OrvekHackCameraFocus = 0.0f;
        OrvekHackCameraDistance = 0.0f;
        OrvekHackCameraYaw = 0.0f;
    }
    CQVBehaviorCameraDialog* Install(int oldHitCheck) {
        auto* camera = new CQVBehaviorCameraDialog(m_pCamera, oldHitCheck);
        m_pCamera->SetBehavior(camera);
        return camera;
    }
    void Shot(CQVBehaviorCameraDialog* camera, uint64_t first, uint64_t second, int kind, float cameraHeight = 0.0f) {
        const float look = 0.0f;
        camera->SetShot(first, second, kind, cameraHeight, look, 0.0f);
    }
    int Rays() const { return m_cWorld.m_pScene->m_nTests; }

    CameraWorld m_cWorld;
    COzmObject* m_pCamera;
    CameraCreature* m_pFirst;
    CameraCreature* m_pSecond;
    uint64_t a;
    uint64_t b;
};

// ---- Sides --------------------------------------------------------------------

TEST_F(DialogCameraTest, AnsweringShotKeepsThePhysicalSide) {
    CQVBehaviorCameraDialog* camera = Install(0);
    Shot(camera, a, b, 2);
    // Both sides clear: the tie picks side 2. A new pair costs ten rays (two
    // wide shots of three, four shoulder shots of one), the shot one more.
    EXPECT_EQ(Rays(), 11);
    EXPECT_EQ(camera->GetLineOfActionSide(a, b), 2);
    EXPECT_EQ(camera->GetLineOfActionSide(b, a), 1);
    // Behind the second participant, looking at the first.
    const float across = m_pCamera->GetPosition().y;
    EXPECT_NE(across, 0.0f);
    EXPECT_GT(m_pCamera->GetPosition().x, 4.0f);

    Shot(camera, b, a, 2);
    EXPECT_EQ(Rays(), 12);  // a known pair: the shot's own ray only
    EXPECT_EQ(camera->m_aLinesOfAction[1].m_nSide, 0);
    // Now behind the first one, on the same side of the line.
    EXPECT_GT(m_pCamera->GetPosition().y * across, 0.0f);
    EXPECT_LT(m_pCamera->GetPosition().x, 0.0f);

    // Old rules hand back the stored side as it is, in either order.
    CQVBehaviorCameraDialog* old = Install(1);
    Shot(old, a, b, 2);
    EXPECT_EQ(old->AddCalculatedLineOfAction(b, a), 2);
}

TEST_F(DialogCameraTest, SideTestPicksTheClearSide) {
    // Where the side-1 wide shot stands.
    CQVBehaviorCameraDialog* probe = Install(0);
    Vector place;
    Quaternion q;
    probe->GetCameraParameters(3, 1, Vector(0.0f, 0.0f, 1.6f), Vector(4.0f, 0.0f, 1.6f), place, q);
    const float sideOne = place.y > 0.0f ? 1.0f : -1.0f;
    struct Case {
        float wallY;  // 0: no wall
        int oldRules;
        int side;
        int rays;  // of the side test
    };
    const Case cases[] = {{0.0f, 0, 2, 10},           {0.5f * sideOne, 0, 2, 10}, {-0.5f * sideOne, 0, 1, 10},
                          {0.5f * sideOne, 1, 2, 6}, {-0.5f * sideOne, 1, 1, 6}};
    for (const Case& c : cases) {
        m_cWorld.m_pScene->m_vWalls.clear();
        if (c.wallY != 0.0f)
            m_cWorld.m_pScene->m_vWalls.push_back({c.wallY});
        CQVBehaviorCameraDialog* camera = Install(c.oldRules);
        Shot(camera, a, b, 1);
        const int before = Rays();
        EXPECT_EQ(camera->GetSideUnobstructed(), c.side) << c.wallY << " old " << c.oldRules;
        EXPECT_EQ(Rays() - before, c.rays);
        EXPECT_EQ(camera->GetLineOfActionSide(a, b), c.side);
    }
}

TEST_F(DialogCameraTest, FifthPairOverwritesTheFirstRecord) {
    CQVBehaviorCameraDialog* camera = Install(0);
    Shot(camera, a, b, 2);
    for (uint64_t i = 0; i < 4; ++i)
        camera->AddCalculatedLineOfAction(100 + i, 200 + i);
    EXPECT_EQ(camera->m_aLinesOfAction[0].m_oidFirst, 103u);
    EXPECT_EQ(camera->m_aLinesOfAction[0].m_oidSecond, 203u);
    EXPECT_EQ(camera->GetLineOfActionSide(a, b), 0);
    EXPECT_NE(camera->GetLineOfActionSide(101, 201), 0);
    // The pair's side is gone: the camera stays until a new shot of it.
    m_pCamera->SetPosition(Vector(9.0f, 9.0f, 9.0f));
    camera->Control(0.05f);
    EXPECT_EQ(m_pCamera->GetPosition(), Vector(9.0f, 9.0f, 9.0f));
}

// ---- Shots --------------------------------------------------------------------

TEST_F(DialogCameraTest, IgnoredShots) {
    CQVBehaviorCameraDialog* camera = Install(0);
    Shot(camera, a, b, 2);
    int before = Rays();
    Shot(camera, a, b, 3);
    EXPECT_EQ(camera->m_nShotKind, 3);
    EXPECT_EQ(Rays() - before, 3);  // from the middle and from both participants
    // A second wide shot while one is current, and kind 6 through the
    // two-participant form.
    before = Rays();
    Shot(camera, a, b, 3, 2.0f);
    Shot(camera, a, b, 6, 2.0f);
    EXPECT_EQ(camera->m_nShotKind, 3);
    EXPECT_EQ(camera->m_fCameraHeight, 0.0f);
    EXPECT_EQ(Rays(), before);
    // A participant that is neither creature, placeable nor door.
    twintest::TestTwin* other = new twintest::TestTwin(10);
    m_cWorld.Enter(other, 0x52);
    Shot(camera, a, other->m_idSelf, 2, 2.0f);
    EXPECT_EQ(camera->m_oidSecond, b);
    EXPECT_EQ(camera->m_fCameraHeight, 0.0f);
    // Old rules: a wide shot tests one ray.
    CQVBehaviorCameraDialog* old = Install(1);
    Shot(old, a, b, 2);
    before = Rays();
    Shot(old, a, b, 3);
    EXPECT_EQ(Rays() - before, 1);
}

TEST_F(DialogCameraTest, ParticipantsOnOnePointAreSpreadAndObstructed) {
    CQVBehaviorCameraDialog* camera = Install(0);
    const Vector p(1.0f, 2.0f, 0.5f);
    Vector one, two;
    Quaternion q1, q2;
    camera->m_bObstructed = 0;
    camera->GetCameraParameters(2, 1, p, p, one, q1);
    EXPECT_EQ(camera->m_bObstructed, 1);
    camera->GetCameraParameters(2, 1, p, p + Vector(1.5f, 1.5f, 0.1f), two, q2);
    EXPECT_EQ(one, two);
    EXPECT_TRUE(std::isfinite(one.x) && std::isfinite(one.y) && std::isfinite(one.z));
}

// Golden places of each kind under both rule sets, from A = (0, 0, 0) and
// B = (4, 0, 0) with heads 1.5 and 1, look height 0.2, camera height 0.3,
// extra distance 0.5, side 1 and an incoming position (1, 2, 3).
TEST_F(DialogCameraTest, ShotPlacesUnderBothRules) {
    struct Case {
        unsigned kind;
        int oldRules;
        Vector place;
    };
    const Case cases[] = {
        {1, 0, Vector(1.06603f, 0.5f, 0.46f)},       {2, 0, Vector(5.70102f, 1.67491f, 0.40749f)},
        {3, 0, Vector(2.0f, 6.0f, 0.9f)},            {4, 0, Vector(1.0f, 2.0f, 3.3f)},
        {1, 1, Vector(0.63301f, 0.25f, 1.96f)},      {2, 1, Vector(5.70082f, 1.67479f, 1.13878f)},
        {3, 1, Vector(2.0f, 6.0f, 1.4f)},            {4, 1, Vector(1.0f, 2.0f, 3.3f)},
    };
    for (const Case& c : cases) {
        CQVBehaviorCameraDialog* camera = Install(c.oldRules);
        camera->m_fFirstHeadOffset = 1.5f;
        camera->m_fSecondHeadOffset = 1.0f;
        camera->m_fLookHeight = 0.2f;
        camera->m_fCameraHeight = 0.3f;
        camera->m_fExtraDistance = 0.5f;
        Vector place(1.0f, 2.0f, 3.0f);
        Quaternion q;
        camera->GetCameraParameters(c.kind, 1, Vector(), Vector(4.0f, 0.0f, 0.0f), place, q);
        EXPECT_NEAR(place.x, c.place.x, 1e-4f) << c.kind << " old " << c.oldRules;
        EXPECT_NEAR(place.y, c.place.y, 1e-4f) << c.kind << " old " << c.oldRules;
        EXPECT_NEAR(place.z, c.place.z, 1e-4f) << c.kind << " old " << c.oldRules;
    }
}

TEST_F(DialogCameraTest, OverridesNeverChangeTheCloseShot) {
    CQVBehaviorCameraDialog* camera = Install(0);
    const auto place = [&](unsigned kind) {
        Vector p;
        Quaternion q;
        camera->GetCameraParameters(kind, 1, Vector(), Vector(4.0f, 0.0f, 0.0f), p, q);
        return p;
    };
    const Vector close = place(1);
    const Vector shoulder = place(2);
    const Vector wide = place(3);
    OrvekHackCameraFocus = 0.6f;
    OrvekHackCameraDistance = 1.2f;
    OrvekHackCameraYaw = 45.0f;
    EXPECT_EQ(place(1), close);
    EXPECT_NE(place(2), shoulder);
    EXPECT_NE(place(3), wide);
}

TEST_F(DialogCameraTest, BlockedShotsUnderEachRuleSet) {
    // New rules: a blocked shot of any kind is the first participant's close
    // shot without the extra distance.
    CQVBehaviorCameraDialog* camera = Install(0);
    camera->m_fExtraDistance = 0.5f;
    Vector blocked, close;
    Quaternion q;
    camera->m_bObstructed = 1;
    camera->GetCameraParameters(3, 2, Vector(), Vector(4.0f, 0.0f, 0.0f), blocked, q);
    camera->m_bObstructed = 0;
    camera->m_fExtraDistance = 0.0f;
    camera->GetCameraParameters(1, 2, Vector(), Vector(4.0f, 0.0f, 0.0f), close, q);
    EXPECT_EQ(blocked, close);

    // Old rules: the shot keeps its kind and is pulled 0.1 in front of the
    // first hit on the line from the point looked at.
    m_cWorld.m_pScene->m_vWalls.push_back({3.0f});
    CQVBehaviorCameraDialog* old = Install(1);
    old->m_bObstructed = 1;
    Vector pulled;
    old->GetCameraParameters(3, 1, Vector(), Vector(4.0f, 0.0f, 0.0f), pulled, q);
    // The wide shot stands at (2, 6, 0.4) looking at (2, 0, -0.8); the wall
    // meets that line at (2, 3, -0.2).
    const Vector back = normalize(Vector(0.0f, 3.0f, 0.6f));
    EXPECT_NEAR(pulled.x, 2.0f, 1e-4f);
    EXPECT_NEAR(pulled.y, 3.0f - 0.1f * back.y, 1e-4f);
    EXPECT_NEAR(pulled.z, -0.2f - 0.1f * back.z, 1e-4f);
}

TEST_F(DialogCameraTest, ShotFollowsMovingParticipants) {
    CQVBehaviorCameraDialog* camera = Install(0);
    Shot(camera, a, b, 2);
    const Vector first = m_pCamera->GetPosition();
    m_pSecond->m_cBody.SetPosition(Vector(6.0f, 0.0f, 0.0f));
    const int before = Rays();
    camera->Control(0.05f);
    EXPECT_NE(m_pCamera->GetPosition(), first);
    EXPECT_EQ(Rays(), before);  // steps cast no rays
    // The shake offsets turn the camera, not the stored shot.
    const float yaw = Yaw(m_pCamera->GetOrientation());
    camera->m_fYawShake = 2.0f;
    camera->Control(0.05f);
    EXPECT_NEAR(Yaw(m_pCamera->GetOrientation()), yaw + 2.0f, 1e-3f);
}

TEST_F(DialogCameraTest, FixedShotHoldsItsPlace) {
    CQVBehaviorCameraDialog* camera = Install(0);
    const Vector place(3.0f, -2.0f, 4.0f);
    const Quaternion facing = YawPitchRoll(40.0f, 70.0f, 0.0f);
    camera->SetShot(5, place, facing, 30.0f);  // only kind 6 counts
    EXPECT_EQ(camera->m_nShotKind, 0);
    camera->SetShot(6, place, facing, 30.0f);
    EXPECT_FLOAT_EQ(m_cWorld.m_pCamera->GetViewAngle(), 30.0f);
    camera->ApplyCameraShot();
    EXPECT_EQ(m_pCamera->GetPosition(), place);
    m_pCamera->SetPosition(Vector());
    camera->Control(0.05f);
    EXPECT_EQ(m_pCamera->GetPosition(), place);
    EXPECT_NEAR(Yaw(m_pCamera->GetOrientation()), 40.0f, 1e-3f);
    // A two-participant shot after it sets the usual view angle again.
    Shot(camera, a, b, 2);
    EXPECT_FLOAT_EQ(m_cWorld.m_pCamera->GetViewAngle(), 55.0f);
}

}  // namespace
