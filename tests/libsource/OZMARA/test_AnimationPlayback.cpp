// Object animation playback: starting, stepping, fading, events, queueing,
// out-of-order runs and the look-at animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "AnimationFixture.h"
#include "COzmScene.h"
#include "LookAtAnimation.h"
#include "ModelWriter.h"
#include "OzmResource.h"
#include "TempDir.h"
#include "WorkingFolder.h"
#include "Part.h"

using animtest::Count;
using animtest::Events;
using animtest::PlaybackTest;

TEST_F(PlaybackTest, NewRunsPassTheEventsAtTheirStartingEdge) {
    auto& m = NewModel("edges");
    m.AddAnimation("swing", 1.0f, 0.0f, {{0.0f, "atstart"}, {0.5f, "middle"}, {1.0f, "atend"}});
    Gob* forward = Show(m, "forward");
    Gob* backward = Show(m, "backward");
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->PlayAnimation("swing", 1.0f, AnimRun::kNoFadeIn, 0.0f), 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"startswing"}));
    Events().clear();
    forward->Animate(0.1f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"atstart"}));
    // The pose follows the track at the run's time.
    EXPECT_NEAR(ArmOf(forward)->m_vPosition.x, 0.1f, 1e-4f);

    Events().clear();
    backward->PlayAnimation("swing", -1.0f, AnimRun::kNoFadeIn, 0.0f);
    backward->Animate(0.1f);
    EXPECT_EQ(Count("atend"), 1);
    EXPECT_EQ(Count("atstart"), 0);
    // Backwards through the middle and over the wrap at 0: down to the start,
    // last to first, then down from the end.
    Events().clear();
    backward->Animate(0.95f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"middle", "atstart", "atend"}));
}

TEST_F(PlaybackTest, LoopingRunsWrapOnceAndClampLongSteps) {
    auto& m = NewModel("looper");
    m.AddAnimation("spin", 1.0f, 0.0f);
    Gob* gob = Show(m);
    gob->PlayAnimation("spin", 1.0f, AnimRun::kNoFadeIn | AnimRun::kLoopEvents, 0.0f);
    gob->Animate(0.6f);
    gob->Animate(0.6f);
    EXPECT_NEAR(Run(gob, "spin")->m_fTime, 0.2f, 1e-4f);
    EXPECT_EQ(Count("loopspin"), 1);
    // More than two lengths: one wrap, then clamped to the length.
    gob->Animate(2.5f);
    EXPECT_FLOAT_EQ(Run(gob, "spin")->m_fTime, 1.0f);
    EXPECT_EQ(Count("loopspin"), 2);
    // A start time beyond the length steps down by whole lengths.
    float time = 0.0f, length = 0.0f;
    gob->PlayAnimation("spin", 1.0f, AnimRun::kAlwaysNew, 2.25f);
    ASSERT_NE(gob->GetAnimation("spin", time, length), nullptr);
    EXPECT_FLOAT_EQ(time, 0.25f);
    EXPECT_FLOAT_EQ(length, 1.0f);
}

TEST_F(PlaybackTest, OnceRunsFadeOutAndEndWithTheirEvents) {
    auto& m = NewModel("oncer");
    m.AddAnimation("hit", 1.0f, 0.0f);
    m.AddAnimation("fade", 1.0f, 0.5f);
    Gob* gob = Show(m);
    // Transition 0: the last frame keeps full weight, the next step ends it.
    gob->PlayAnimation("hit", 1.0f, AnimRun::kOnce | AnimRun::kNoFadeIn, 0.0f);
    gob->Animate(1.5f);
    AnimRun* run = Run(gob, "hit");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->m_bDone);
    EXPECT_FLOAT_EQ(run->m_fWeight, 1.0f);
    EXPECT_NEAR(ArmOf(gob)->m_vPosition.x, 1.0f, 1e-4f);
    gob->Animate(0.1f);
    EXPECT_EQ(Run(gob, "hit"), nullptr);
    EXPECT_EQ(Count("donehit"), 1);
    // With a transition the run fades in over it, and out over it at the end.
    gob->PlayAnimation("fade", 1.0f, AnimRun::kOnce, 0.0f);
    run = Run(gob, "fade");
    EXPECT_FLOAT_EQ(run->m_fWeight, 0.0f);
    gob->Animate(0.25f);
    EXPECT_FLOAT_EQ(run->m_fWeight, 0.5f);
    gob->Animate(0.25f);
    EXPECT_FLOAT_EQ(run->m_fWeight, 1.0f);
    gob->Animate(0.6f);  // past the end: weight falls by 2 x 0.6 / 0.5, gains 0.6 / 0.5
    EXPECT_TRUE(run->m_bDone);
    // Stopping a name with no run answers 0.
    EXPECT_EQ(gob->PlayAnimation("nothing", 1.0f, AnimRun::kStop, 0.0f), 0);
}

TEST_F(PlaybackTest, QueuedRunsStartWhenTheRunBehindThemEnds) {
    auto& m = NewModel("queue");
    m.AddAnimation("first", 1.0f, 0.0f);
    m.AddAnimation("second", 1.0f, 0.5f);
    m.AddAnimation("under", 2.0f, 0.0f);
    Gob* gob = Show(m);
    gob->PlayAnimation("under", 1.0f, AnimRun::kBackground | AnimRun::kNoFadeIn, 0.0f);
    gob->PlayAnimation("first", 1.0f, AnimRun::kOnce | AnimRun::kNoFadeIn, 0.0f);
    gob->PlayAnimation("second", 1.0f, AnimRun::kQueued, 0.0f);
    // Background first, then the queued run in front of the ordinary one.
    ASSERT_EQ(gob->m_pRuns.count, 3);
    EXPECT_STREQ(gob->m_pRuns[0]->m_pAnimation->m_szName, "under");
    EXPECT_STREQ(gob->m_pRuns[1]->m_pAnimation->m_szName, "second");
    EXPECT_EQ(Count("startsecond"), 0);
    gob->Animate(0.5f);
    EXPECT_NEAR(Run(gob, "second")->m_fTime, 0.0f, 1e-6f);  // not stepped while queued
    // The first ends and starts the second, which steps at once; its fade-in
    // completes, so the ended run goes silently and the background one stays.
    gob->Animate(0.6f);
    EXPECT_EQ(Count("startsecond"), 1);
    EXPECT_EQ(Run(gob, "second")->m_nFlags & AnimRun::kQueued, 0);
    EXPECT_EQ(Run(gob, "first"), nullptr);
    EXPECT_NE(Run(gob, "under"), nullptr);
    EXPECT_EQ(Count("donefirst"), 0);
    // A new ordinary run removes the ordinary runs behind it with their events.
    gob->PlayAnimation("first", 1.0f, 0, 0.0f);
    EXPECT_EQ(Count("donesecond"), 1);
    EXPECT_EQ(Run(gob, "second"), nullptr);
    // "current" reuses the frontmost ordinary run: the flags change, no new run.
    const int runs = gob->m_pRuns.count;
    gob->PlayAnimation("current", 2.0f, AnimRun::kLoopEvents, 0.0f);
    EXPECT_EQ(gob->m_pRuns.count, runs);
    EXPECT_FLOAT_EQ(Run(gob, "first")->m_fSpeed, 2.0f);
    // Flags of the last run: removing a bit it lacks leaves them alone.
    AnimRun* last = gob->m_pRuns[gob->m_pRuns.count - 1];
    gob->AddAnimationFlag(AnimRun::kTrace);
    EXPECT_EQ(last->m_nFlags, AnimRun::kLoopEvents | AnimRun::kTrace);
    gob->RemoveAnimationFlag(AnimRun::kOnce);
    EXPECT_EQ(last->m_nFlags, AnimRun::kLoopEvents | AnimRun::kTrace);
    gob->RemoveAnimationFlag(AnimRun::kTrace);
    EXPECT_EQ(last->m_nFlags, AnimRun::kLoopEvents);
    // Finishing a run makes it a once-run that fades out.
    EXPECT_EQ(gob->PlayAnimation("first", 1.0f, AnimRun::kFinish, 0.0f), 1);
    EXPECT_EQ(Run(gob, "first")->m_nFlags & (AnimRun::kOnce | AnimRun::kFinish),
              AnimRun::kOnce | AnimRun::kFinish);
    // "NULL" removes every run.
    EXPECT_EQ(gob->PlayAnimation("NULL", 1.0f, 0, 0.0f), 1);
    EXPECT_EQ(gob->m_pRuns.count, 0);
}

TEST_F(PlaybackTest, UnknownNamesPlayTheLastSupermodelsDefault) {
    auto& base = NewModel("basemodel");
    Animation* fallback = base.AddAnimation("default", 3.0f, 0.0f);
    auto& derived = NewModel("derived");
    Animation* own = derived.AddAnimation("wave", 1.0f, 0.0f);
    derived.model()->m_pSupermodel = base.model();
    derived.model()->m_fAnimationScale = 2.0f;
    EXPECT_EQ(FindAnimation(derived.model(), "WAVE"), own);
    EXPECT_EQ(FindAnimation(derived.model(), "dance"), fallback);
    EXPECT_EQ(FindAnimation(base.model(), nullptr), nullptr);
    Gob* gob = Show(derived);
    gob->PlayAnimation("dance", 1.0f, 0, 0.0f);
    AnimRun* run = Run(gob, "default");
    ASSERT_NE(run, nullptr);
    // The scales of the models passed on the way to the animation's owner.
    EXPECT_FLOAT_EQ(run->m_fPositionScale, 2.0f);
    EXPECT_FLOAT_EQ(Run(gob, "default")->m_fWeight, 0.0f);
    float time = 0.0f, length = 0.0f;
    EXPECT_EQ(gob->GetAnimation("wave", time, length), nullptr);
    EXPECT_FLOAT_EQ(time, -1.0f);
    EXPECT_FLOAT_EQ(length, 1.0f);
    derived.model()->m_pSupermodel = nullptr;
}

TEST_F(PlaybackTest, OutOfOrderRunsBlendSamplesAndFadeOverHalfASecond) {
    auto& m = NewModel("talker");
    m.AddAnimation("talk", 2.0f, 0.0f);
    Gob* gob = Show(m);
    float fractions[] = {0.0f, 0.5f, 1.0f};
    float samples[] = {0.0f, 1.0f, 0.5f};
    gob->PlayOutOfOrderAnimation("talk", fractions, samples, 3, 1.0f);
    AnimRun* run = Run(gob, "talk");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->m_nFlags, AnimRun::kOutOfOrder | AnimRun::kBackground | AnimRun::kOnce);
    gob->Animate(0.25f);  // halfway from sample 0 (time 0) to sample 1 (time 2)
    EXPECT_NEAR(ArmOf(gob)->m_vPosition.x, 1.0f, 1e-4f);
    gob->Animate(0.5f);  // j = 0.75: halfway from time 2 to time 1
    EXPECT_NEAR(ArmOf(gob)->m_vPosition.x, 1.5f, 1e-4f);
    gob->Animate(0.25f);  // j = 1: the last sample
    EXPECT_NEAR(ArmOf(gob)->m_vPosition.x, 1.0f, 1e-4f);
    // Past the duration the run fades out over 0.5 s.
    for (int i = 0; i < 4; ++i)
        gob->Animate(0.1f);
    EXPECT_FLOAT_EQ(run->m_fTransitionTime, 0.5f);
    EXPECT_NEAR(run->m_fWeight, 0.2f, 1e-4f);
    EXPECT_FALSE(run->m_bDone);
    gob->Animate(0.1f);
    EXPECT_TRUE(run->m_bDone);
    gob->Animate(0.1f);
    EXPECT_EQ(Run(gob, "talk"), nullptr);
    EXPECT_EQ(Count("donetalk"), 1);
}

TEST_F(PlaybackTest, LookAtTurnsThePartAndStoppingItsRunDeletesIt) {
    auto& m = NewModel("looker");
    m.AddAnimation("idle", 1.0f, 0.0f);
    Gob* looker = Show(m, "looker");
    Gob* target = Show(m, "target");
    target->SetPosition(Vector(-5.0f, 5.0f, 0.0f));
    EXPECT_EQ(looker->BeginLookAtAnimate(target, "hand", "nothere", 60.0f, 30.0f, 0.5f, 50.0f), nullptr);
    LookAtAnimation* lookAt = looker->BeginLookAtAnimate(target, "root", "hand", -60.0f, 30.0f, 0.5f, 50.0f);
    ASSERT_NE(lookAt, nullptr);
    EXPECT_FLOAT_EQ(lookAt->m_fMaxYaw, 60.0f);
    Part* hand = FindPart(looker->m_pRootPart, "hand");
    // The target lies 45 degrees to the left of forward (+y): the hand turns
    // a step's share of a quarter second toward it.
    looker->Animate(0.25f);
    EXPECT_NEAR(Yaw(hand->m_qOrientation), 45.0f, 0.5f);
    // Too far: the hand turns back to the identity and the look-at ends.
    target->SetPosition(Vector(-500.0f, 500.0f, 0.0f));
    for (int i = 0; i < 10; ++i)
        looker->Animate(0.1f);
    EXPECT_NEAR(hand->m_qOrientation.w, 1.0f, 1e-3f);
    EXPECT_EQ(looker->m_pLookAt, nullptr);
    EXPECT_EQ(Run(looker, "LookAtAnimation"), nullptr);
    // Stopping the look-at's run deletes the look-at with it.
    target->SetPosition(Vector(-5.0f, 5.0f, 0.0f));
    ASSERT_NE(looker->BeginLookAtAnimate(target, "root", "hand", 60.0f, 30.0f, 0.5f, 50.0f), nullptr);
    EXPECT_EQ(looker->PlayAnimation("LookAtAnimation", 1.0f, AnimRun::kStop, 0.0f), 1);
    EXPECT_EQ(looker->m_pLookAt, nullptr);
    EXPECT_EQ(Run(looker, "LookAtAnimation"), nullptr);
}

namespace {

void DeleteOnEvent(COzmObject* object, const char* event, void*) {
    if (std::string(event) == "boom")
        delete object;
}

}  // namespace

TEST_F(PlaybackTest, AnObjectDeletedByItsOwnEventEndsTheStep) {
    auto& m = NewModel("fragile");
    m.AddAnimation("blast", 1.0f, 0.0f, {{0.05f, "boom"}, {0.06f, "after"}});
    Gob* gob = Show(m);
    gob->RegisterCallBack(DeleteOnEvent, "boom", nullptr, 1000.0f, 0);
    gob->PlayAnimation("blast", 1.0f, AnimRun::kNoFadeIn, 0.0f);
    Forget(gob);
    SafePointer<COzmObject> watch(gob);
    gob->Animate(0.1f);
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_EQ(Count("after"), 0);
}

TEST_F(PlaybackTest, DistantObjectsPoseFewerLevels) {
    auto& m = NewModel("deep");
    // A chain of 20 levels below the root, each moved by the animation.
    MdlNode* parent = m.hand;
    std::vector<MdlNode*> chain;
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "link%d", i);
        parent = m.builder.Dummy(name, parent);
        chain.push_back(parent);
    }
    Animation* animation = m.AddAnimation("wiggle", 1.0f, 0.0f);
    MdlNode* at = animation->m_pRootNode->m_pChildren[0];
    std::vector<MdlNode*> nodes = {m.hand};
    nodes.insert(nodes.end(), chain.begin(), chain.end());
    for (MdlNode* model : nodes) {
        MdlNode* node = new MdlNode;
        node->m_pOwner = animation;
        node->m_nNodeNumber = model->m_nNodeNumber;
        node->m_pParent = at;
        at->m_pChildren.Add(node);
        animtest::AddPositionTrack(node, {{0.0f, Vector(0, 0, 1)}, {1.0f, Vector(0, 0, 1)}});
        at = node;
    }
    Gob* gob = Show(m);
    COzmScene scene("deepscene");
    gob->AttachToScene(&scene);
    gob->m_fSphereRadius = 0.1f;  // f = 0.3125: beyond 9.375 only 8 levels
    gob->SetPosition(Vector(20.0f, 0.0f, 0.0f));
    gob->PlayAnimation("wiggle", 1.0f, AnimRun::kNoFadeIn, 0.0f);
    gob->Animate(0.1f);  // the first pose: every level
    Part* last = FindPart(gob->m_pRootPart, "link19");
    EXPECT_FLOAT_EQ(last->m_vPosition.z, 1.0f);
    last->m_vPosition.z = 5.0f;
    Part* shallow = FindPart(gob->m_pRootPart, "link3");
    shallow->m_vPosition.z = 5.0f;
    ++scene.m_nAnimationStamp;
    gob->m_bPosed = true;
    gob->m_fSphereRadius = 0.1f;
    gob->Animate(0.1f);
    EXPECT_FLOAT_EQ(shallow->m_vPosition.z, 1.0f);  // level 7
    EXPECT_FLOAT_EQ(last->m_vPosition.z, 5.0f);     // level 22: left alone
    gob->AttachToScene(nullptr);
}

TEST_F(PlaybackTest, AddInAnimationsLoadedFromFilesNumberNodesAsTheObjectsModel) {
    qeltest::TempDir dir;
    qeltest::WorkingFolder folder;
    ASSERT_TRUE(folder.Enter(dir.Path()));
    // An add-in model whose "arm" node carries number 9.
    qeltest::ModelWriter w("addin");
    w.AddName("root");
    w.AddName("arm");
    const uint32_t root = w.AddNode(qeltest::ModelWriter::kBase, 0, 0, 0);
    w.SetRoot(0, root);
    const uint32_t animation = w.AddAnimation("reach", 1.0f, 0.0f, {});
    const uint32_t animRoot = w.AddNode(qeltest::ModelWriter::kBase, animation, 0, 0);
    const uint32_t animArm = w.AddNode(qeltest::ModelWriter::kBase, animation, animRoot, 1);
    w.U16(animArm + 2, 9);
    w.SetChildren(animRoot, {animArm});
    w.SetRoot(animation, animRoot);
    {
        std::ofstream(dir.Join("addin.mdl"), std::ios::binary) << w.ModelFile();
        std::ofstream(dir.Join("addin.mdx"), std::ios::binary) << w.VertexFile();
    }
    auto& m = NewModel("reacher");
    Gob* gob = Show(m);
    // The resource bridge has no such model: it is read from the file.
    OzmGetResource = [](char*, char*, int*) -> void* { return nullptr; };
    const int loaded = gob->LoadAddInAnimations("addin");
    OzmGetResource = nullptr;
    ASSERT_EQ(loaded, 1);
    ASSERT_NE(gob->m_pAddInModel, nullptr);
    Animation* reach = FindAnimation(gob->m_pAddInModel, "reach");
    ASSERT_NE(reach, nullptr);
    ASSERT_EQ(reach->m_pRootNode->m_pChildren.count, 1);
    EXPECT_EQ(reach->m_pRootNode->m_pChildren[0]->m_nNodeNumber, m.arm->m_nNodeNumber);
    // Add-in animations come first.
    gob->PlayAnimation("reach", 1.0f, 0, 0.0f);
    EXPECT_NE(Run(gob, "reach"), nullptr);
    gob->PlayAnimation(nullptr, 1.0f, 0, 0.0f);
    gob->RemoveAddInAnimations();
}
