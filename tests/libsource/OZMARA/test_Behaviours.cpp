// Behaviours: attaching to parts, chains of attachments, dying with the
// parent, the attach kinds, and the camera follower.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "COzmBehavior.h"
#include "COzmCamera.h"
#include "Camera.h"
#include "NewCOzmObject.h"
#include "Scene.h"
#include "SceneModelBuilder.h"

using scenetest::ModelBuilder;

namespace {

void ExpectNear(const Vector& a, const Vector& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

// Objects of one model whose part "hand" sits one unit along x from the
// root. The model goes with the last object and is made again when needed.
class Behaviours : public ::testing::Test {
protected:
    // Registers the model only when the lookup finds none, so a second object shares the model of
    // the first. The nested Dummy call makes "root" first and hands it to "hand" as its parent.
    Gob* Make(const char* name) {
        if (FindModel("handmodel") == nullptr) {
            ModelBuilder b("handmodel");
            b.Dummy("hand", b.Dummy("root"));
        }
        Gob* gob = NewCOzmObject("handmodel", name, nullptr, nullptr);
        // The offset is written into this object's own part after creation; child 0 is "hand", the
        // root's one child. Attached objects are expected at the parent's position plus this unit
        // along x.
        gob->m_pRootPart->m_pChildren[0]->m_vPosition = Vector(1.0f, 0.0f, 0.0f);
        return gob;
    }
};

TEST_F(Behaviours, ChainsFollowAndColourShiftReachesEveryDepth) {
    Gob* a = Make("a");
    Gob* b = Make("b");
    Gob* c = Make("c");
    Scene scene("chain");
    a->SetScene(&scene);
    ASSERT_NE(b->AttachToObject(a, "hand", 0), nullptr);
    ASSERT_NE(c->AttachToObject(b, "hand", 0), nullptr);
    EXPECT_EQ(b->GetScene(), &scene) << "the child joins the parent's scene";
    EXPECT_EQ(c->GetScene(), &scene);
    // No event or step has run yet, so attaching alone must place the child: a at 0, b at 0+1, c
    // at 1+1.
    ExpectNear(c->GetPosition(), Vector(2, 0, 0), "placed at attach time");
    a->SetPosition(Vector(10, 0, 0));
    // The event pushes the new position down the chain: b lands on 10+1 and c on 11+1.
    a->DoEvent("UpdateDependentPosition", nullptr);
    ExpectNear(b->GetPosition(), Vector(11, 0, 0), "b");
    ExpectNear(c->GetPosition(), Vector(12, 0, 0), "c");
    a->SetColorShifting(Vector(1, 0, 0), 0.5f, 1);
    // Set on a and read on c, so the value has to pass through b.
    EXPECT_EQ(c->m_vColourShift, Vector(1, 0, 0));
    EXPECT_EQ(c->m_fAlpha, 0.5f);
    a->SetIllumination(Vector(0, 1, 0), 1);
    EXPECT_EQ(c->m_vIlluminationOverrideColour, Vector(0, 1, 0));
    // Moving the parent's scene moves the children.
    Scene other("chain");
    a->SetScene(&other);
    EXPECT_EQ(c->GetScene(), &other);
    // The animation step follows too: the parent animates first.
    a->SetPosition(Vector(0, 5, 0));
    // Only c is stepped. The y of 5 reaches it through a and b, giving (0+1+1, 5, 0).
    c->AnimateExternal(0.1f);
    ExpectNear(c->GetPosition(), Vector(2, 5, 0), "after a step");
    EXPECT_EQ(a->m_pAttachments.count, 1);
    // Deleting from the leaf upwards lets the parent's list be checked after each death, and every
    // object is gone before the local scenes go out of scope.
    delete c;
    EXPECT_EQ(b->m_pAttachments.count, 0) << "a destroyed child leaves its parent's list";
    delete b;
    delete a;
}

TEST_F(Behaviours, DyingWithAndWithoutTheParent) {
    Gob* parent = Make("parent");
    Gob* child = Make("child");
    child->AttachToObject(parent, "hand", 0);
    child->BehaviorMessage("diewithoutparent 1");
    // The safe pointer reads null once its object is destroyed, so the check below never touches
    // the deleted child.
    SafePointer<COzmObject> watch(child);
    delete parent;
    EXPECT_EQ(watch.Get(), nullptr) << "deleted through the parent's Dying event";

    parent = Make("parent");
    child = Make("child");
    child->AttachToObject(parent, "hand", 0);
    // The upper case spelling checks that commands match in any case; the 0 lets the child outlive
    // its parent.
    child->BehaviorMessage("DIEWITHOUTPARENT 0");
    parent->SetPosition(Vector(3, 0, 0));
    delete parent;
    // Read after the parent's death, so the comparison below shows that the step which drops the
    // behaviour does not also move the child.
    const Vector before = child->GetPosition();
    child->AnimateExternal(0.1f);
    EXPECT_EQ(child->GetBehavior(-1), nullptr) << "the next step drops the behaviour";
    EXPECT_EQ(child->GetPosition(), before);
    delete child;
}

TEST_F(Behaviours, AttachingAsksForAPartAndReplacingKeepsTheAttachment) {
    Gob* parent = Make("parent");
    Gob* child = Make("child");
    EXPECT_EQ(child->AttachToPart(parent, nullptr, 0), nullptr);
    EXPECT_EQ(child->AttachToObject(parent, "nohand", 0), nullptr);
    EXPECT_EQ(child->AttachToObject(parent, "hand", 7), nullptr) << "no such kind";
    // A part name without an object is refused too; none of these four calls gives the child a
    // behaviour.
    EXPECT_EQ(child->AttachToObject(nullptr, "hand", 0), nullptr);
    COzmBehavior* first = child->AttachToObject(parent, "hand", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(child->GetBehavior(1001), first);
    // -1 asks for whichever behaviour is present, while 1001 is the type that kind 0 creates.
    // 1005, the camera follower's type, finds nothing here.
    EXPECT_EQ(child->GetBehavior(-1), first);
    EXPECT_EQ(child->GetBehavior(1005), nullptr);
    COzmBehavior* second = child->AttachToPart(parent, parent->GetPart("root"), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetType(), 1002);
    ASSERT_EQ(parent->m_pAttachments.count, 1) << "the replacement keeps the child listed";
    // Attaching to null detaches: the behaviour goes and the parent's list empties.
    child->AttachToObject(nullptr, nullptr, 0);
    EXPECT_EQ(child->GetBehavior(-1), nullptr);
    EXPECT_EQ(parent->m_pAttachments.count, 0);
    delete child;
    delete parent;
}

TEST_F(Behaviours, AttachKinds) {
    // The parent ends at (1,-1,0), turned 90 degrees, so the hand's unit x becomes unit y and
    // gives (1,0,0). Kind 1 turns its (0,2,0) into (-2,0,0), giving (-1,0,0). Kind 2 adds its own
    // 90 to reach 180. Kind 3 takes the position but keeps the child's own orientation.
    struct Case {
        int kind;
        const char* message;
        Vector position;
        Quaternion orientation;
    } cases[] = {
        {0, "", Vector(1, 0, 0), YawPitchRoll(90, 0, 0)},
        {1, "m_vTranslation 0 2 0", Vector(-1, 0, 0), YawPitchRoll(90, 0, 0)},
        {2, "m_vRotation 0 0 90", Vector(1, 0, 0), YawPitchRoll(180, 0, 0)},
        {3, "", Vector(1, 0, 0), Quaternion()},
    };
    for (const Case& c : cases) {
        Gob* parent = Make("parent");
        Gob* child = Make("child");
        COzmBehavior* behavior = child->AttachToObject(parent, "hand", c.kind);
        ASSERT_NE(behavior, nullptr);
        // Clears whatever attaching did to the orientation, so that kind 3 can be compared with
        // the identity.
        child->SetOrientation(Quaternion());
        behavior->Message(c.message);
        parent->SetOrientation(YawPitchRoll(90, 0, 0));
        parent->SetPosition(Vector(1, -1, 0));
        child->AnimateExternal(0.1f);
        const std::string what = "kind " + std::to_string(c.kind);
        ExpectNear(child->GetPosition(), c.position, what.c_str());
        const Quaternion q = child->GetOrientation();
        // q and -q are the same rotation, so the size of their dot product is compared with 1
        // instead of the components.
        EXPECT_NEAR(std::fabs(q.w * c.orientation.w + q.x * c.orientation.x + q.y * c.orientation.y +
                              q.z * c.orientation.z),
                    1.0f, 1e-4f)
            << what;
        delete child;
        delete parent;
    }
}

TEST(CameraFollow, SpringSpeedClampsAndMessages) {
    // Declared before the camera, so the camera is destroyed first and its follower never outlasts
    // this target.
    Gob target("target");
    target.SetPosition(Vector(10, 0, 0));
    std::unique_ptr<COzmCamera> camera(NewCOzmCamera("followcam"));
    EXPECT_EQ(camera->GetDist(), 0.0f) << "no follower";
    camera->SetFollow(&target);
    COzmBehavior* behavior = camera->GetBehavior(1005);
    ASSERT_NE(behavior, nullptr);
    COzmBehaviorCameraFollow* follow = behavior->AsBehaviorCameraFollow();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(camera->GetPitch(), 45.0f);
    EXPECT_EQ(camera->GetDist(), 8.0f);
    EXPECT_EQ(follow->m_vFocus, Vector(10, 0, 0));
    camera->BehaviorMessage("offset 0 0 0");
    camera->BehaviorMessage("speed 2");
    camera->BehaviorMessage("YAW 30");
    // "yawn" starts with "yaw", so matching by prefix would set the yaw to 99; it must stay at 30.
    camera->BehaviorMessage("yawn 99");
    camera->BehaviorMessage("maxyaw 300");
    EXPECT_EQ(follow->m_fYaw, 30.0f);
    EXPECT_EQ(follow->m_fMaxYaw, 300.0f);
    target.SetPosition(Vector(20, 0, 0));
    EXPECT_EQ(follow->Control(1.0f), 1);
    // The focus was at 10 and the target is at 20, so covering half of the gap in one second gives
    // 15.
    ExpectNear(follow->m_vFocus, Vector(15, 0, 0), "half the way with spring 1");
    EXPECT_FLOAT_EQ(camera->GetDist(), 4.0f) << "speed 2 halves the distance";
    // The distance went from 8 to 4 and the speed is used up, so a further step would not zoom
    // again.
    EXPECT_EQ(follow->m_fSpeed, 0.0f);
    const Quaternion q = camera->GetOrientation();
    // The camera sits its distance of 4 from the focus, along its own turned z axis.
    ExpectNear(camera->GetPosition(), follow->m_vFocus + (q * Vector(0, 0, 1)) * 4.0f, "behind the focus");
    // Clamps hold the turned values.
    camera->BehaviorMessage("clampyaw 1");
    // Far beyond the limit of 300 set earlier, which takes hold now that the clamp is on.
    camera->BehaviorMessage("turn 1000");
    follow->Control(1.0f);
    EXPECT_EQ(camera->GetYaw(), 300.0f);
    camera->BehaviorMessage("clampdist 1");
    // The distance is 4 at this point, below the new minimum, so the next step has to raise it to
    // 6.
    camera->BehaviorMessage("mindist 6");
    follow->Control(1.0f);
    EXPECT_EQ(camera->GetDist(), 6.0f);
    // This is the target's true place, not the focus that trails behind it.
    EXPECT_EQ(follow->GetTargetWorldPosition(), Vector(20, 0, 0));
    // The target goes: the next step removes the follower.
    {
        // Destroyed at the end of the block while still followed, which leaves the follower
        // without a target.
        Gob second("second");
        camera->SetFollow(&second);
    }
    camera->Animate(0.1f);
    EXPECT_EQ(camera->GetBehavior(-1), nullptr);
    // Clearing a follower that is already gone must be harmless, and the yaw then reads 0.
    camera->SetFollow(nullptr);
    EXPECT_EQ(camera->GetYaw(), 0.0f);
}
