// The sound listener of the client's frame: its axes from the camera and
// its place between the camera and what the camera keeps in view.
#include <gtest/gtest.h>

#include <cmath>

#include "CClientQelAppInternal.h"
#include "CQVBehaviorCameraCombat.h"
#include "CQVCameraOnAStick.h"
#include "CQVParty.h"
#include "CameraWorld.h"
#include "Quaternion.h"

namespace {

using cameratest::CameraCreature;
using cameratest::CameraWorld;

// Compares each component with a tolerance of 1e-5, because the values pass through float rotation
// and interpolation and may miss the exact number by a rounding step.
void ExpectNear(const Vector& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(SoundListenerAxes, TheIdentityFacesDownMinusZWithYUp) {
    Vector forward;
    Vector up;
    CClientQelAppInternal::ListenerAxes(Quaternion(), &forward, &up);
    ExpectNear(forward, 0.0f, 0.0f, -1.0f);
    ExpectNear(up, 0.0f, 1.0f, 0.0f);
    // Any other orientation gives the rotated -z and +y axes.
    const Quaternion turn(Vector(1.0f, 0.0f, 0.0f), static_cast<float>(M_PI / 2));
    CClientQelAppInternal::ListenerAxes(turn, &forward, &up);
    // The expected axes come from the quaternion's own product with -z and +y, so this checks that
    // ListenerAxes agrees with how Quaternion turns vectors.
    const Vector rotatedForward = turn * Vector(0.0f, 0.0f, -1.0f);
    const Vector rotatedUp = turn * Vector(0.0f, 1.0f, 0.0f);
    ExpectNear(forward, rotatedForward.x, rotatedForward.y, rotatedForward.z);
    ExpectNear(up, rotatedUp.x, rotatedUp.y, rotatedUp.z);
}

class SoundListenerTest : public ::testing::Test {
protected:
    CClientQelAppInternal& App() { return m_cWorld.m_cApp; }
    COzmObject* Camera() { return m_cWorld.m_pCamera->AsCOzmObject(); }

    CameraWorld m_cWorld;
};

TEST_F(SoundListenerTest, TheFollowCameraListensThreeQuartersOfTheWayToTheRaisedTarget) {
    Vector position;
    Vector forward;
    Vector up;
    // Without a player creature the listener stays where it is.
    EXPECT_EQ(App().ListenerPlace(&position, &forward, &up), 0);
    CameraCreature* leader = m_cWorld.AddCreature(0x21, Vector(10.0f, 20.0f, 0.0f));
    leader->m_cBody.SetPosition(Vector(10.0f, 20.0f, 0.0f));
    // ListenerPlace needs the player creature's id, which is why the same call returned 0 above
    // and returns 1 below.
    App().m_oidPlayerCreature = leader->m_idSelf;
    auto* follow = new CQVCameraOnAStick(Camera(), &leader->m_cBody);
    Camera()->SetBehavior(follow);
    follow->m_fTargetHeightOffset = 1.8f;
    // Four units behind and one below the target.
    Camera()->SetPosition(Vector(10.0f, 16.0f, -1.0f));
    ASSERT_EQ(App().ListenerPlace(&position, &forward, &up), 1);
    // The offset lifts the target from z 0 to 1.8. From the camera at (10, 16, -1) that is 4 in y
    // and 2.8 in z, so three quarters of the way is (10, 19, 1.1).
    ExpectNear(position, 10.0f, 16.0f + 0.75f * 4.0f, -1.0f + 0.75f * 2.8f);
}

TEST_F(SoundListenerTest, TheCombatCameraListensTowardTheLeadersHead) {
    CameraCreature* leader = m_cWorld.AddCreature(0x22, Vector(4.0f, 0.0f, 0.0f));
    // Here the creature's own position is set, while the follow camera's test also placed the body
    // handed to the behavior.
    leader->m_vPosition = Vector(4.0f, 0.0f, 0.0f);
    App().m_oidPlayerCreature = leader->m_idSelf;
    App().m_pParty->m_nCount = 1;
    App().m_pParty->m_aMembers[0].m_oidCharacter = leader->m_idSelf;
    Camera()->SetBehavior(new CQVBehaviorCameraCombat(Camera()));
    Camera()->SetPosition(Vector(0.0f, 0.0f, 0.0f));
    Vector position;
    Vector forward;
    Vector up;
    ASSERT_EQ(App().ListenerPlace(&position, &forward, &up), 1);
    // The head lies 1.5 above the leader's position. From a camera at the origin, three quarters
    // of (4, 0, 1.5) is (3, 0, 1.125).
    ExpectNear(position, 3.0f, 0.0f, 0.75f * 1.5f);
    // Count and member slot are both written, so the slot no longer names the leader.
    App().m_pParty->m_nCount = 0;
    App().m_pParty->m_aMembers[0].m_oidCharacter = 0x7F000000;
}

}  // namespace
