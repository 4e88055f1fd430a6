// Scenes: unique names, the focus object, object and camera lists, render
// order, fog colour and the scene hit check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CHitInfo.h"
#include "COzmCamera.h"
#include "Camera.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "OzmSceneControl.h"
#include "Scene.h"
#include "SceneModelBuilder.h"

using scenetest::ModelBuilder;

namespace {

// Joins the object names with single spaces in list order, index 0 first. The cases below compare
// whole strings, so a misplaced object anywhere in the list shows up.
std::string Order(Scene& scene) {
    std::string out;
    for (int i = 0; i < scene.m_pObjects.count; ++i)
        out += std::string(i > 0 ? " " : "") + scene.m_pObjects[i]->GetName();
    return out;
}

// A scene with a wall across the z axis at m_fWall (none when above 1000).
class WalledScene : public Scene {
public:
    explicit WalledScene(float wall) : Scene("walled"), m_fWall(wall) {}
    int HitCheckStatic(const Vector& start, Vector& end, Vector*, CHitInfo*) override {
        // Only a segment running downwards through the wall hits it. A start of z = 10 is never
        // above a wall at 2000, which is how a case gets a scene without one.
        if (!(start.z > m_fWall && end.z < m_fWall))
            return 0;
        // The end is passed by reference, so the caller gets the wall point in its place. From z =
        // 10 to -10 with the wall at 5 the fraction is 5 / 20 = 0.25, and 10 - 20 * 0.25 gives 5.
        end = start + (end - start) * ((start.z - m_fWall) / (start.z - end.z));
        return 1;
    }
    float m_fWall;
};

// An object whose model is a square at its origin facing +z.
Gob* Square(const char* model) {
    ModelBuilder b(model);
    MdlNode* root = b.Dummy("root");
    scenetest::SetSquare(b.Add(new MdlNodeTriMesh, "floor", root), 0.0f);
    // The object is asked for under the name the builder was given, and the builder is still alive
    // at this call. The caller owns the result and deletes it.
    return NewCOzmObject(model, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(Scenes, NamesFocusObjectsAndLists) {
    std::unique_ptr<COzmScene> first(NewCOzmScene("mainscene"));
    // The first scene still holds the plain name, so this one gets a number appended.
    std::unique_ptr<COzmScene> second(NewCOzmScene("mainscene"));
    EXPECT_EQ(first->m_sName, "mainscene");
    EXPECT_EQ(second->m_sName, "mainscene1");
    // Lookup ignores case, for scenes here and for objects just below.
    EXPECT_EQ(FindScene("MAINSCENE1"), second.get());
    EXPECT_EQ(first->GetObjectCount(), 1);
    COzmObject* focus = first->GetObjectA("C_FOCUSGOB");
    ASSERT_NE(focus, nullptr);
    EXPECT_STREQ(focus->GetName(), "c_FocusGob");
    // The focus object is numbered as well: its name must be unique across scenes, not just inside
    // its own.
    EXPECT_STREQ(second->GetObjectA("c_focusgob1")->GetName(), "c_FocusGob1");
    EXPECT_EQ(first->GetObjectA("nothing"), nullptr);
    // Frees "mainscene1" so that the object below can take it. With this scene alive, the third
    // scene would become number 2 without proving anything about objects.
    second.reset();
    {
        // An object holding the next name pushes the counter on.
        Gob holder("mainscene1");
        std::unique_ptr<COzmScene> third(NewCOzmScene("mainscene"));
        EXPECT_EQ(third->m_sName, "mainscene2");
    }
    // Long names are cut so that the number fits the 63 characters.
    const std::string longName(80, 's');
    std::unique_ptr<COzmScene> a(NewCOzmScene(longName.c_str()));
    std::unique_ptr<COzmScene> b(NewCOzmScene(longName.c_str()));
    // 80 characters are cut to 63. The second scene keeps only 62 of them, so that its "1" is the
    // 63rd.
    EXPECT_EQ(a->m_sName, std::string(63, 's'));
    std::string numbered(62, 's');
    numbered += '1';
    EXPECT_EQ(b->m_sName, numbered);
    // A camera joins both lists and leaves both.
    auto* scene = static_cast<Scene*>(first.get());
    std::unique_ptr<COzmCamera> camera(NewCOzmCamera("camera"));
    camera->AttachToScene(scene);
    EXPECT_EQ(scene->GetObjectCount(), 2);
    ASSERT_EQ(scene->m_pCameras.count, 1);
    // Both sides are compared as COzmObject pointers, so that the addresses refer to the same
    // base.
    EXPECT_EQ(static_cast<COzmObject*>(scene->m_pCameras[0]), camera->AsCOzmObject());
    camera->AttachToScene(nullptr);
    EXPECT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(scene->m_pCameras.count, 0);
    // A scene destroyed with objects in it lets them go.
    auto loose = std::make_unique<Gob>("loose");
    loose->SetScene(scene);
    // The raw scene pointer dangles from here on. The object outlives its scene and must have lost
    // its link to it, or its own end would reach into freed memory.
    first.reset();
    EXPECT_EQ(loose->GetScene(), nullptr);
}

// The list starts as "c_FocusGob a b c d". The reference's index is taken first, then the object
// is removed and inserted at that index (before) or one past it (after). Moving a before c: c has
// index 3, removing a leaves "c_FocusGob b c d", and inserting at 3 puts a behind c. An absent
// reference counts as -1, so "after" inserts at 0, the front, while "before" changes nothing.
TEST(Scenes, RenderOrderTakesTheReferenceIndexBeforeRemoval) {
    struct Case {
        const char* what;
        int op;  // 0 first, 1 last, 2 after, 3 before
        const char* object;
        const char* reference;
        const char* expected;
    } cases[] = {
        {"first", 0, "d", nullptr, "d c_FocusGob a b c"},
        {"last", 1, "a", nullptr, "c_FocusGob b c d a"},
        {"after, object behind the reference", 2, "d", "b", "c_FocusGob a b d c"},
        {"after, object before the reference: one further back", 2, "a", "c", "c_FocusGob b c d a"},
        {"after an absent reference: the front", 2, "c", "zz", "c c_FocusGob a b d"},
        {"before, object behind the reference", 3, "d", "b", "c_FocusGob a d b c"},
        {"before, object before the reference: lands after it", 3, "a", "c", "c_FocusGob b c a d"},
        {"before an absent reference: stays", 3, "a", "zz", "c_FocusGob a b c d"},
        {"an object not in the scene: nothing", 0, "zz", nullptr, "c_FocusGob a b c d"},
    };
    for (const Case& c : cases) {
        // Each case needs a new scene in the starting order. The previous one is gone by then,
        // otherwise this focus object would be called c_FocusGob1 and no expected string would
        // match.
        Scene scene("order");
        std::vector<std::unique_ptr<Gob>> objects;
        for (const char* name : {"a", "b", "c", "d"}) {
            objects.push_back(std::make_unique<Gob>(name));
            objects.back()->SetScene(&scene);
        }
        // Stands in for a name the scene does not know: lookup gives null, and the calls below get
        // a real object that is in no list instead.
        Gob outsider("zz");
        COzmObject* o = scene.GetObjectA(c.object);
        if (o == nullptr)
            o = &outsider;
        COzmObject* r = c.reference != nullptr ? scene.GetObjectA(c.reference) : nullptr;
        if (c.reference != nullptr && r == nullptr)
            r = &outsider;
        switch (c.op) {
            case 0:
                scene.RenderGobFirst(o);
                break;
            case 1:
                scene.RenderGobLast(o);
                break;
            case 2:
                scene.RenderGobAfter(o, r);
                break;
            default:
                scene.RenderGobBefore(o, r);
                break;
        }
        EXPECT_EQ(Order(scene), c.expected) << c.what;
    }
}

TEST(Scenes, FogSettingsAndGeometryFade) {
    Scene scene("fog");
    float fogNear = 0.0f, fogFar = 0.0f;
    scene.GetFogRange(fogNear, fogFar);
    EXPECT_EQ(fogNear, 5.0f);
    EXPECT_EQ(fogFar, 40.0f);
    scene.SetFogColor(Vector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(scene.m_vFogColor, Vector(1.0f, 0.0f, 0.0f));
    // Pure red comes out as a grey: all three channels carry the same 0.195.
    EXPECT_NEAR(scene.m_vDesaturatedFogColor.x, 0.195f, 1e-6f);
    EXPECT_NEAR(scene.m_vDesaturatedFogColor.y, 0.195f, 1e-6f);
    EXPECT_NEAR(scene.m_vDesaturatedFogColor.z, 0.195f, 1e-6f);
    EXPECT_TRUE(scene.IsGeomFadeEnabled());
    // An unknown mode is refused with 0, an accepted one returns 1.
    EXPECT_EQ(scene.SetGeomFadeProperties(3), 0);
    EXPECT_EQ(scene.SetGeomFadeProperties(ALWAYS_FADE), 1);
    EXPECT_FALSE(scene.IsGeomFadeEnabled());
    EXPECT_EQ(scene.SetGeomFadeProperties(0), 0);
    // The refused 0 above left the earlier mode standing.
    EXPECT_EQ(g_nGeomFadeEnabled, ALWAYS_FADE);
    // The mode is a global, so it is put back to ENABLE_FADE before later tests run.
    EXPECT_EQ(scene.SetGeomFadeProperties(ENABLE_FADE), 1);
}

// The segment runs from z = 10 to -10 through the square at z = 0. The result is 0 for no hit, 1
// for the static wall and 2 for an object, and the nearer of the two wins.
TEST(Scenes, HitCheckNearestOfWallAndObject) {
    Gob* square = Square("scenesquare");
    ASSERT_NE(square, nullptr);
    struct Case {
        const char* what;
        float wall;
        int staticOnly;
        int result;
        float z;
        bool object;
    } cases[] = {
        {"wall nearer", 5.0f, 0, 1, 5.0f, false},
        {"object nearer", -5.0f, 0, 2, 0.0f, true},
        {"static only never reports the object", -5.0f, 1, 1, -5.0f, false},
        {"static only, no wall", 2000.0f, 1, 0, 99.0f, false},
        {"object only", 2000.0f, 0, 2, 0.0f, true},
    };
    for (const Case& c : cases) {
        WalledScene scene(c.wall);
        square->SetScene(&scene);
        CHitInfo info(c.staticOnly, CHitInfo::kDefaultSurfaceMask, 0);
        // Filled with a value no hit can give, so the case without a hit shows that the point is
        // left untouched.
        Vector hit(99.0f, 99.0f, 99.0f);
        EXPECT_EQ(scene.HitCheck(Vector(0.2f, 0.3f, 10.0f), Vector(0.2f, 0.3f, -10.0f), &hit, &info),
                  c.result)
            << c.what;
        EXPECT_NEAR(hit.z, c.z, 1e-4f) << c.what;
        EXPECT_EQ(info.m_pHitObject.Get() == square, c.object) << c.what;
        // The square is shared by all cases and must leave the scene before that scene ends with
        // the loop body.
        square->SetScene(nullptr);
    }
    // Without a record the default one is cleared and used.
    WalledScene scene(-5.0f);
    square->SetScene(&scene);
    EXPECT_EQ(scene.HitCheck(Vector(0, 0, 10), Vector(0, 0, -10), nullptr, nullptr), 2);
    EXPECT_EQ(DefaultHitInfo.m_pHitObject.Get(), square);
    square->SetScene(nullptr);
    // The global record still refers to the square, so it is cleared before the square is deleted.
    DefaultHitInfo.ClearOutput();
    delete square;
}

TEST(Scenes, HitCheckSkipsFlaggedModels) {
    Gob* square = Square("flaggedsquare");
    ASSERT_NE(square, nullptr);
    Scene scene("flags");
    square->SetScene(&scene);
    struct Case {
        // Bits 0x2 and 0x80 hide the model even under the most lenient settings. Bit 0x1 hides it
        // unless flagged models are included. Bits 0x4, 0x10 and 0x20 hide it when classified
        // models are skipped, but 0x400 beside 0x20 brings it back.
        uint16_t bits;
        bool skipClassified;
        bool includeFlagged;
        bool hit;
    } cases[] = {
        {0x0, true, false, true},   {0x1, false, false, false}, {0x1, false, true, true},
        {0x2, false, true, false},  {0x80, false, true, false}, {0x4, true, false, false},
        {0x10, true, false, false}, {0x4, false, false, true},  {0x20, true, false, false},
        {0x420, true, false, true}, {0x20, false, false, true},
    };
    for (const Case& c : cases) {
        square->m_pModel->m_nClassBits = c.bits;
        CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
        info.m_bSkipClassifiedModels = c.skipClassified;
        info.m_bIncludeFlaggedModels = c.includeFlagged;
        EXPECT_EQ(scene.HitCheck(Vector(0, 0, 10), Vector(0, 0, -10), nullptr, &info), c.hit ? 2 : 0)
            << std::hex << c.bits << " classified " << c.skipClassified << " flagged " << c.includeFlagged;
    }
    // With the bits cleared, the misses below can come only from the ignore list and from
    // distortion.
    square->m_pModel->m_nClassBits = 0;
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    info.m_pIgnoreList.Add(square);
    EXPECT_EQ(scene.HitCheck(Vector(0, 0, 10), Vector(0, 0, -10), nullptr, &info), 0) << "ignore list";
    // Emptied so that the next miss is due to distortion alone.
    info.m_pIgnoreList.Reset();
    square->EnableDistortion();
    EXPECT_EQ(scene.HitCheck(Vector(0, 0, 10), Vector(0, 0, -10), nullptr, &info), 0) << "distortion";
    square->DisableDistortion();
    square->SetScene(nullptr);
    delete square;
}

TEST(Scenes, AnimateVisitsCamerasAndObjectsAsInterleavingSays) {
    for (bool interleaved : {false, true}) {
        if (interleaved)
            OzmEnableInterleavedAnimations();
        Scene scene("animated");
        Gob object("object");
        object.SetScene(&scene);
        std::unique_ptr<COzmCamera> camera(NewCOzmCamera("camera"));
        camera->AttachToScene(&scene);
        auto* cameraGob = static_cast<Camera*>(camera.get());
        scene.Animate(0.1f);
        EXPECT_TRUE(object.m_bHasAnimated) << interleaved;
        // Animate does not advance the stamp, Render does. It is raised by hand here so that the
        // second pass counts as a new frame.
        ++scene.m_nAnimationStamp;
        scene.Animate(0.1f);
        const int stamp = static_cast<int>(scene.m_nAnimationStamp);
        EXPECT_EQ(cameraGob->m_nLastAnimatedFrame, stamp) << interleaved;
        // With interleaving the camera is animated on this second pass but the object is not, so
        // the object keeps the stamp of the first pass.
        EXPECT_EQ(object.m_nLastAnimatedFrame, interleaved ? stamp - 1 : stamp) << interleaved;
        // The frame moves the focus object to the scene focus and counts.
        scene.SetSceneFocus(Vector(4, 5, 6));
        scene.Render();
        EXPECT_EQ(scene.m_cFocusGob.GetPosition(), Vector(4, 5, 6));
        EXPECT_EQ(static_cast<int>(scene.m_nAnimationStamp), stamp + 1);
        EXPECT_EQ(g_pLastScene, &scene);
        camera->AttachToScene(nullptr);
        // The switch is global and would otherwise stay on for later tests.
        OzmDisableInterleavedAnimations();
    }
    EXPECT_EQ(g_pLastScene, nullptr) << "a destroyed scene is not kept";
}
