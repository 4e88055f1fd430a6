// Part trees of scene objects: building, transforms, lookups, grafting and
// cutting, reference objects, lights and tree flags.
#include <gtest/gtest.h>

#include <string>

#include "COzmObjectLightContainer.h"
#include "Gob.h"
#include "LightManager.h"
#include "Material.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "SceneModelBuilder.h"
#include "WarningsLog.h"
#include "WinRuntimeExtras.h"

using scenetest::Dump;
using scenetest::Format;
using scenetest::ModelBuilder;

namespace {

// root (dummy) > body (mesh) > hand (dummy); root > lamp (light).
Model* BuildFigure(const char* name) {
    ModelBuilder b(name);
    MdlNode* root = b.Dummy("root");
    MdlNodeTriMesh* body = b.Add(new MdlNodeTriMesh, "body", root);
    scenetest::SetSquare(body, 0.0f);
    // The node stands at z 1, yet the dumps below expect its part at (0,0,0): a fresh part does
    // not start from its node's m_vPosition.
    body->m_vPosition = Vector(0, 0, 1);
    b.Dummy("hand", body);
    b.Add(new MdlNodeLight, "lamp", root);
    // The model is handed back raw. Tests that ignore the result reach it by name through
    // NewCOzmObject.
    return b.m_pModel;
}

}  // namespace

// Builds one object from the four-node figure and checks what construction has already worked out:
// the tree, the summary flags, the name lookups and the light bookkeeping.
TEST(PartTree, ObjectsInstanceTheirModelIntoATree) {
    BuildFigure("figure");
    Gob* gob = NewCOzmObject("figure", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    // The dump indents two spaces a level and lists a part before its children. The geom mark goes
    // to a mesh and to the parts above one, so root and body carry it while hand and lamp do not.
    EXPECT_EQ(Dump(gob),
              "root dummy (0,0,0) geom\n"
              "  body mesh (0,0,0) geom\n"
              "    hand dummy (0,0,0)\n"
              "  lamp light (0,0,0)\n");
    EXPECT_TRUE(gob->m_bHasGeometry);
    EXPECT_FALSE(gob->m_bHasTransparency);
    EXPECT_TRUE(gob->m_bSingleTexture);  // one mesh, its own material
    // Lookups ignore case, and both an unknown name and a null tree answer nullptr.
    EXPECT_EQ(gob->GetPart("ROOT"), gob->m_pRootPart);
    EXPECT_EQ(gob->GetPart("Root"), gob->GetPart("root"));
    EXPECT_EQ(gob->GetPart("HAND"), gob->m_pRootPart->m_pChildren[0]->m_pChildren[0]);
    EXPECT_EQ(gob->GetPart("nothing"), nullptr);
    EXPECT_EQ(FindPart(nullptr, "root"), nullptr);
    // Mesh parts have their vertex source; the static light is listed.
    auto* body = static_cast<PartTriMesh*>(gob->GetPart("body"));
    EXPECT_NE(body->m_pPrimitive, nullptr);
    // The lamp keeps its default type, so m_pLights stays empty and m_bHasDynamicLights records it
    // instead. The lights test further down sets m_nDynamicType to 0 and finds its lights listed.
    ASSERT_EQ(gob->m_pLights.count, 0);  // a light node is dynamic by default
    EXPECT_EQ(gob->m_bHasDynamicLights, 1);
    List<COzmPart*> meshes;
    // The callback works as a filter: a part goes into the list when it returns nonzero. The cast
    // to Part is needed because the enumeration hands out the base type COzmPart.
    gob->EnumParts([](COzmPart* p) { return static_cast<Part*>(p)->AsPartTriMesh() != nullptr ? 1 : 0; }, &meshes);
    EXPECT_EQ(meshes.count, 1);
    delete gob;
    // The object held the last use of the model, so the name can no longer be found once the
    // object is deleted.
    EXPECT_EQ(BinaryFindModel("figure"), nullptr);
}

TEST(PartTree, WorldAndLocalTransforms) {
    ModelBuilder b("frames");
    MdlNode* root = b.Dummy("root");
    b.Dummy("child", root);
    Gob* gob = NewCOzmObject("frames", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    Part* top = gob->m_pRootPart;
    Part* child = top->m_pChildren[0];
    gob->m_fObjectScale = 2.0f;
    top->m_fScale = 3.0f;
    top->m_vPosition = Vector(0, 0, 1);
    child->m_vPosition = Vector(1, 0, 0);
    child->m_fScale = 5.0f;  // a part's own scale does not move it
    Vector position;
    Quaternion orientation;
    // The chain runs from the part outwards: child (1,0,0) times the parent's scale 3 is (3,0,0),
    // plus the parent's (0,0,1) is (3,0,1), times the object's scale 2 is (6,0,2). The child's own
    // 5 takes no part.
    child->GetWorld(position, orientation);
    EXPECT_EQ(Format(position), "(6,0,2)");
    // Rotated object: a quarter turn about z takes +x to +y.
    gob->SetOrientation(Quaternion(Vector(0, 0, 1), 1.5707964f));
    gob->SetPosition(Vector(10, 0, 0));
    // The scaled offset (6,0,2) is turned first, giving (0,6,2), and the object's position
    // (10,0,0) is added last, giving (10,6,2).
    child->GetWorld(position, orientation);
    EXPECT_NEAR(position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(position.y, 6.0f, 1e-5f);
    EXPECT_NEAR(position.z, 2.0f, 1e-5f);
    // A part without an object answers its own transform.
    Part loose(nullptr);
    loose.m_vPosition = Vector(4, 5, 6);
    loose.GetWorld(position, orientation);
    EXPECT_EQ(Format(position), "(4,5,6)");

    // Placing a part in world terms and reading it back (parent scales are
    // not divided out, so the round trip holds at scale 1).
    gob->m_fObjectScale = 1.0f;
    top->m_fScale = 1.0f;
    // World terms are turned back into the parent's frame. Relative to the object at (10,0,0) the
    // target is (0,3,2); undoing the quarter turn gives (3,0,2), and taking off the parent's
    // (0,0,1) leaves (3,0,1).
    EXPECT_EQ(gob->SetPartPosition("child", Vector(10, 3, 2), Quaternion()), 1);
    EXPECT_EQ(child->m_bPlacedByCode, 1);
    ASSERT_EQ(gob->GetPartPosition("child", position, orientation), 1);
    EXPECT_NEAR(position.y, 3.0f, 1e-4f);
    // The identity orientation was asked for in world terms, so it reads back as identity although
    // the object itself is still turned.
    EXPECT_NEAR(orientation.w, 1.0f, 1e-5f);
    EXPECT_EQ(gob->SetPartPosition("none", Vector(), Quaternion()), 0);
    // The local pair skips the object's position and turn: what is stored on the root comes back
    // unchanged.
    EXPECT_EQ(gob->SetPartLocalPosition("root", Vector(1, 2, 3), Quaternion()), 1);
    ASSERT_EQ(gob->GetPartLocalPosition("root", position, orientation), 1);
    EXPECT_EQ(Format(position), "(1,2,3)");
    EXPECT_EQ(gob->GetPartLocalPosition("none", position, orientation), 0);
    delete gob;
}

// Follows the hat's reference count through two grafts of the same model and their removal, to
// show that each graft takes one reference and gives exactly that one back.
TEST(PartTree, AppendThenAmputateRestoresReferenceCounts) {
    BuildFigure("body_a");
    ModelBuilder hat("hat");
    MdlNode* brim = hat.Dummy("brim");
    brim->m_vPosition = Vector(7, 7, 7);
    hat.Add(new MdlNodeTriMesh, "crown", brim);
    Model* hatModel = hat.m_pModel;
    // This reference is the base of 1 under every count below. It also keeps the hat in existence
    // after the last graft is cut, so the test has to free it at the end.
    hatModel->AddRef(static_cast<Model*>(nullptr));  // held elsewhere too
    Gob* gob = NewCOzmObject("body_a", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    const std::string before = Dump(gob);

    // Either a missing target part or a missing model makes Append answer 0, and the failed call
    // must leave no reference behind.
    EXPECT_EQ(gob->Append("hat", "nowhere"), 0);
    EXPECT_EQ(gob->Append("nohat", "hand"), 0);
    EXPECT_EQ(hatModel->m_nRefCount, 1);
    ASSERT_EQ(gob->Append("hat", "hand"), 1);
    ASSERT_EQ(gob->Append("hat", "lamp"), 1);
    // The base reference plus one for each graft: 1 + 2 = 3.
    EXPECT_EQ(hatModel->m_nRefCount, 3);
    EXPECT_EQ(gob->m_pAppendedParts.count, 2);
    // The part flags are brought up to date before the dump, which now shows geom on hand and lamp
    // because each has a crown mesh below it.
    gob->ProcessGob();
    EXPECT_EQ(Dump(gob),
              "root dummy (0,0,0) geom\n"
              "  body mesh (0,0,0) geom\n"
              "    hand dummy (0,0,0) geom\n"
              "      brim dummy (0,0,0) geom\n"
              "        crown mesh (0,0,0) geom\n"
              "  lamp light (0,0,0) geom\n"
              "    brim dummy (0,0,0) geom\n"
              "      crown mesh (0,0,0) geom\n");
    // Cutting above a grafted root releases its model; the other graft stays.
    EXPECT_EQ(gob->Amputate("hand"), 1);
    // The name given was the hand, not the graft's own root, so the cut has to find grafted roots
    // anywhere in the removed subtree. Missing one would leave the count at 3 and a stale entry in
    // m_pAppendedParts.
    EXPECT_EQ(hatModel->m_nRefCount, 2);
    ASSERT_EQ(gob->m_pAppendedParts.count, 1);
    EXPECT_EQ(gob->m_pAppendedParts[0], gob->GetPart("lamp")->GetChildren()[0]);
    // Only one brim is left by now, so the name can mean only the graft under the lamp.
    EXPECT_EQ(gob->Amputate("brim"), 1);
    EXPECT_EQ(hatModel->m_nRefCount, 1);
    EXPECT_EQ(gob->m_pAppendedParts.count, 0);
    EXPECT_EQ(gob->m_pAppendedModels.count, 0);
    EXPECT_EQ(gob->Amputate("missing"), 0);
    EXPECT_NE(Dump(gob), before);  // "hand" is gone with its graft
    delete gob;
    // Both grafts have already given back their references, so deleting the object must not
    // release the hat again.
    EXPECT_EQ(hatModel->m_nRefCount, 1);
    scenetest::FreeModel(hatModel);
}

TEST(PartTree, AmputatingTheRootIsRefused) {
    BuildFigure("body_b");
    Gob* gob = NewCOzmObject("body_b", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    const std::string before = Dump(gob);
    // The refusal shows in three ways: the answer is 0, the tree dumps as before, and the warnings
    // log gets a line.
    EXPECT_EQ(gob->Amputate("root"), 0);
    EXPECT_EQ(Dump(gob), before);
    EXPECT_NE(qeltest::ReadWarningsLog().find("Amputate refused"), std::string::npos);
    delete gob;
}

TEST(PartTree, NodesThatMakeNoPartAreLeftOutWithAWarning) {
    ModelBuilder b("withtrigger");
    MdlNode* root = b.Dummy("root");
    MdlNode* trigger = b.Add(new MdlNodeTrigger, "volume", root);
    b.Dummy("under_trigger", trigger);
    b.Dummy("after", root);
    Gob* gob = NewCOzmObject("withtrigger", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    // A node without a part takes its whole subtree with it: under_trigger is missing too,
    // although a dummy normally makes a part. The sibling after the trigger is still built.
    EXPECT_EQ(Dump(gob), "root dummy (0,0,0)\n  after dummy (0,0,0)\n");
    EXPECT_NE(qeltest::ReadWarningsLog().find("makes no part"), std::string::npos);
    delete gob;
}

TEST(PartTree, ReferenceObjectsDrawTwoRandomNumbersEach) {
    ModelBuilder lamp("streetlamp");
    lamp.Dummy("root");
    ModelBuilder post("post");
    MdlNode* root = post.Dummy("root");
    // Three references, the middle one to a model that does not exist, so that found and missing
    // references can be told apart in the count of random numbers.
    for (const char* ref : {"streetlamp", "absentmodel", "streetlamp"}) {
        auto* node = post.Add(new MdlNodeReference, ref, root);
        std::snprintf(node->m_szRefModel, sizeof(node->m_szRefModel), "%s", ref);
    }
    srand_wincompatible(5);
    Gob* gob = NewCOzmObject("post", nullptr, nullptr, nullptr);
    // The next number shows how far the build moved the generator. With the same seed, four
    // numbers are skipped to reach it: two for each of the two references found and none for the
    // absent one.
    const int next = rand_wincompatible();
    srand_wincompatible(5);
    for (int i = 0; i < 4; ++i)
        rand_wincompatible();
    EXPECT_EQ(next, rand_wincompatible());
    ASSERT_NE(gob, nullptr);
    auto* first = static_cast<PartReference*>(gob->m_pRootPart->m_pChildren[0]);
    auto* missing = static_cast<PartReference*>(gob->m_pRootPart->m_pChildren[1]);
    ASSERT_NE(first->m_pReferencedGob, nullptr);
    EXPECT_STREQ(first->m_pReferencedGob->GetName(), "streetlamp");
    EXPECT_EQ(missing->m_pReferencedGob, nullptr);
    // One reference for each of the two street lamp objects.
    EXPECT_EQ(lamp.m_pModel->m_nRefCount, 2);
    delete gob;  // deletes the referenced objects with their parts
    EXPECT_EQ(FindGob("streetlamp"), nullptr);
    EXPECT_EQ(BinaryFindModel("streetlamp"), nullptr);
}

// A model that refers to itself would build objects without end, so the nesting has to be cut off
// at a fixed depth.
TEST(PartTree, SelfReferencingModelsStopNesting) {
    ModelBuilder loop("ouroboros");
    MdlNode* root = loop.Dummy("root");
    auto* node = loop.Add(new MdlNodeReference, "again", root);
    std::snprintf(node->m_szRefModel, sizeof(node->m_szRefModel), "%s", "ouroboros");
    Gob* gob = NewCOzmObject("ouroboros", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    int depth = 0;
    // Walks from each object to the one its reference part holds. The depth of 9 is the outer
    // object plus eight nested in it; the ninth has a reference part that holds nothing, which
    // ends the loop.
    for (Gob* at = gob; at != nullptr; ++depth)
        at = static_cast<PartReference*>(at->m_pRootPart->m_pChildren[0])->m_pReferencedGob;
    EXPECT_EQ(depth, 9);
    EXPECT_NE(qeltest::ReadWarningsLog().find("nest too deep"), std::string::npos);
    delete gob;
    // Each object deletes the one it refers to, so deleting the outermost clears the whole chain.
    EXPECT_EQ(gobs().count, 0);
}

TEST(PartTree, LightsPrioritiesAndLeavingContainers) {
    ModelBuilder b("lights");
    MdlNode* root = b.Dummy("root");
    MdlNode* arm = b.Dummy("arm", root);
    auto* deep = b.Add(new MdlNodeLight, "deep", arm);
    auto* near = b.Add(new MdlNodeLight, "near", root);
    deep->m_nDynamicType = 0;
    near->m_nDynamicType = 0;
    Gob* gob = NewCOzmObject("lights", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(gob->m_pLights.count, 2);
    auto* deepPart = static_cast<PartLight*>(gob->GetPart("deep"));
    auto* nearPart = static_cast<PartLight*>(gob->GetPart("near"));
    deepPart->m_fRadius = 9.0f;
    nearPart->m_fRadius = 4.0f;
    List<PartLight*> collected;
    gob->CollectLights(collected);
    ASSERT_EQ(collected.count, 2);
    // The arm comes before the near light among the root's children, so a depth-first walk would
    // have met the deep light first. Breadth first, the root's own children come before the arm's.
    EXPECT_EQ(collected[0], nearPart);  // breadth first
    EXPECT_EQ(gob->GetMaximumLightRadius(), 9.0f);
    gob->SetLightPriority(3);
    EXPECT_EQ(deepPart->m_nPriority, 3);
    // Another object lit by the deep light forgets it when it goes.
    Gob other("other");
    // Lights and weights are parallel lists: entry i of one belongs to entry i of the other, so
    // both must be added to and removed from together.
    other.m_pLightContainer->m_pLights.Add(deepPart);
    other.m_pLightContainer->m_pWeights.Add(0.5f);
    other.m_pLightContainer->m_pLights.Add(nearPart);
    other.m_pLightContainer->m_pWeights.Add(0.25f);
    other.m_pLightContainer->m_pDistinguishedLight = deepPart;
    // Cutting the arm destroys the deep light's part. Other objects hold plain pointers to it, so
    // it has to leave their lists and their distinguished light or those pointers would dangle.
    EXPECT_EQ(gob->Amputate("arm"), 1);
    ASSERT_EQ(other.m_pLightContainer->m_pLights.count, 1);
    EXPECT_EQ(other.m_pLightContainer->m_pLights[0], nearPart);
    // The near light moved from index 1 to 0 and its weight 0.25 moved with it; with only the
    // light removed, it would now be paired with 0.5.
    EXPECT_EQ(other.m_pLightContainer->m_pWeights[0], 0.25f);
    EXPECT_EQ(other.m_pLightContainer->m_pDistinguishedLight, nullptr);
    EXPECT_EQ(gob->m_pLights.count, 1);
    delete gob;
    EXPECT_EQ(other.m_pLightContainer->m_pLights.count, 0);
}

// A light part takes its colour and reach from its node's keys only: a node
// without them gives a black light of no reach, with no shadow radius of its
// own, which the light manager never chooses.
TEST(PartTree, ALightWithoutKeysIsBlackAndReachesNothing) {
    ModelBuilder b("keyless");
    MdlNode* root = b.Dummy("root");
    auto* node = b.Add(new MdlNodeLight, "glow", root);
    node->m_nDynamicType = 1;
    node->m_bAffectDynamic = 1;
    Gob* gob = NewCOzmObject("keyless", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    auto* light = static_cast<PartLight*>(gob->GetPart("glow"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->m_vColor, Vector(0, 0, 0));
    EXPECT_EQ(light->m_fRadius, 0.0f);
    EXPECT_EQ(light->m_fShadowRadius, -1.0f);
    LightManager manager;
    manager.AddLight(light);
    manager.AddRenderLight(light);
    manager.PrioritizeLights(Vector(), true);
    // With no reach the light gets the distance 100000 and stays out of the sorted list, even
    // though it was added to the manager both ways.
    EXPECT_EQ(light->m_fPriorityDistance, 100000.0f);
    EXPECT_EQ(manager.m_pSortedLights.count, 0);
    // The light leaves the manager while its part still exists, since the object deleted next owns
    // that part.
    manager.RemoveLight(light, true);
    delete gob;
}

TEST(PartTree, SubtreeFlagsReachEveryPart) {
    BuildFigure("flags");
    Gob* gob = NewCOzmObject("flags", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    gob->EnableHologram(true);
    gob->EnableIllumination(true, 0.1f, 0.2f, 0.3f);
    gob->DisableFog();
    int parts = 0;
    List<COzmPart*> all;
    // A null filter collects every part.
    gob->EnumParts(nullptr, &all);
    for (int i = 0; i < all.count; ++i) {
        auto* part = static_cast<Part*>(all[i]);
        EXPECT_TRUE(part->m_bHologram);
        EXPECT_TRUE(part->m_bPerObjectIllumination);
        // The fog flag is checked on mesh parts alone, while the hologram and illumination flags
        // are checked on every part.
        if (PartTriMesh* mesh = part->AsPartTriMesh()) {
            EXPECT_EQ(mesh->m_bFog, 0);
        }
        ++parts;
    }
    // Root, body, hand and lamp. Without this count an empty list would let the loop pass without
    // checking anything.
    EXPECT_EQ(parts, 4);
    EXPECT_TRUE(gob->IsHologramEnabled());
    EXPECT_TRUE(gob->IsIlluminationEnable());
    float r, g, bl;
    gob->GetIlluminationColor(r, g, bl);
    EXPECT_EQ(g, 0.2f);
    static_cast<PartTriMesh*>(gob->GetPart("body"))->m_fAlpha = 0.5f;
    // Alpha was written straight into the part, so the object is marked first and ProcessGob then
    // works out its transparency flag again.
    gob->SetProcessFlag();
    gob->ProcessGob();
    EXPECT_TRUE(gob->m_bHasTransparency);
    delete gob;
}

TEST(PartTree, TreesWithoutMeshesHaveNoSingleTexture) {
    ModelBuilder b("nomesh");
    b.Dummy("root");
    Gob* gob = NewCOzmObject("nomesh", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    // Having no mesh counts as not having a single texture, unlike the figure with its one mesh.
    EXPECT_FALSE(gob->m_bSingleTexture);
    EXPECT_FALSE(gob->m_bHasGeometry);
    EXPECT_FALSE(TreeHasGeometry(nullptr));
    delete gob;
}
