// Cameras: viewport, picking directions and screen points, the view
// volume, view-angle animations and hit checks through screen points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CHitInfo.h"
#include "Camera.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGlobals.h"
#include "Scene.h"
#include "SceneModelBuilder.h"

using scenetest::ModelBuilder;

namespace {

// The caller owns the camera, so it is destroyed when the test's scope ends. The static_cast
// checks nothing at run time and relies on NewCOzmCamera handing back a Camera.
std::unique_ptr<Camera> MakeCamera(const char* name) {
    return std::unique_ptr<Camera>(static_cast<Camera*>(NewCOzmCamera(name)));
}

// Sets the drawable size for the test and puts it back.
class ScreenSize {
public:
    // The old size is saved in the initializer list, which runs before the body overwrites the
    // globals.
    ScreenSize(unsigned w, unsigned h) : m_nWidth(g_nScreenWidth), m_nHeight(g_nScreenHeight) {
        g_nScreenWidth = w;
        g_nScreenHeight = h;
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~ScreenSize() {
        g_nScreenWidth = m_nWidth;
        g_nScreenHeight = m_nHeight;
    }
    unsigned m_nWidth, m_nHeight;
};

// Records the current camera while the scene draws.
class RecordingScene : public Scene {
public:
    RecordingScene() : Scene("recording") {}
    void Render() override {
        // The pointer has to be caught during the draw, because CurrentCamera is null again once
        // RenderScene returns.
        m_pSeen = CurrentCamera;
        ++m_nRenders;
        Scene::Render();
    }
    Camera* m_pSeen = nullptr;
    int m_nRenders = 0;
};

}  // namespace

TEST(Cameras, ViewPortAndDefaults) {
    auto camera = MakeCamera("camera");
    float nearClip = 0.0f, farClip = 0.0f;
    camera->GetClipDist(nearClip, farClip);
    EXPECT_EQ(nearClip, 0.1f);
    EXPECT_EQ(farClip, 100.0f);
    EXPECT_EQ(camera->GetViewAngle(), 45.0f);
    // The view volume is built by RenderScene, so a camera that has not drawn yet reports none.
    EXPECT_EQ(camera->ViewVolumeSet(), 0);
    // An empty viewport is raised to 1 by 1, so neither side is ever stored as zero here.
    camera->SetViewPort(0, 0, 0, 0);
    EXPECT_EQ(camera->GetViewPortHeight(), 1);
    EXPECT_EQ(camera->m_nViewPortWidth, 1);
    EXPECT_EQ(camera->AsCOzmCamera(), camera.get());
    EXPECT_EQ(camera->AsCOzmObject()->AsCOzmCamera(), static_cast<COzmCamera*>(camera.get()));
    EXPECT_EQ(camera->PlayAnimation("any", 1.0f, 0, 0.0f), 0);
}

TEST(Cameras, MouseDirAndMapToScreenAgree) {
    auto camera = MakeCamera("camera");
    camera->SetViewPort(10, 20, 640, 480);
    camera->SetPosition(Vector(1, 2, 3));
    const Quaternion q = YawPitchRoll(30, 60, 10);
    camera->SetOrientation(q);
    // Screen points include the viewport's offset. The middle of a 640 by 480 viewport at (10, 20)
    // is therefore (330, 260), and its ray must be the camera's forward axis, -Z turned by q.
    const Vector forward = camera->MouseDir(10 + 320, 20 + 240);
    const Vector expected = q * Vector(0, 0, -1);
    EXPECT_NEAR(forward.x, expected.x, 1e-5f);
    EXPECT_NEAR(forward.y, expected.y, 1e-5f);
    EXPECT_NEAR(forward.z, expected.z, 1e-5f);
    // Steps of 80 and 60 give 9 columns and 9 rows, with both edges of the viewport included.
    for (int x = 10; x <= 650; x += 80) {
        for (int y = 20; y <= 500; y += 60) {
            // Every point along a picking ray projects to the same screen point, so the distance
            // of 7 is arbitrary. MapToScreen must undo MouseDir to within a hundredth of a pixel.
            const Vector p = camera->GetPosition() + camera->MouseDir(x, y) * 7.0f;
            const Vector s = camera->MapToScreen(p, false);
            EXPECT_NEAR(s.x, static_cast<float>(x), 0.01f) << x << "," << y;
            EXPECT_NEAR(s.y, static_cast<float>(y), 0.01f) << x << "," << y;
        }
    }
    // With true as the second argument the result is a fraction of the size, not pixels, so the
    // middle comes out as 0.5 on both axes.
    camera->SetViewPort(0, 0, 640, 480);
    const Vector centre = camera->MapToScreen(camera->GetPosition() + expected * 3.0f, true);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // A view angle of 0 means an orthographic view, for which MapToScreen gives a default Vector.
    camera->SetViewAngle(0.0f);
    EXPECT_EQ(camera->MapToScreen(Vector(1, 1, 1), false), Vector());
}

TEST(Cameras, ViewVolumeHoldsItsCornersAndNothingBeyond) {
    ScreenSize screen(640, 480);
    for (float angle : {45.0f, 0.0f}) {
        RecordingScene scene;
        auto camera = MakeCamera("camera");
        camera->AttachToScene(&scene);
        camera->SetViewPort(0, 0, 640, 480);
        camera->SetViewAngle(angle);
        camera->SetPosition(Vector(5, -3, 2));
        const Quaternion q = YawPitchRoll(40, 70, 0);
        camera->SetOrientation(q);
        // The planes are taken from the viewport, angle, position and orientation at the time of
        // drawing, so all of these must be set before this call.
        camera->RenderScene();
        ASSERT_EQ(camera->ViewVolumeSet(), 1);
        EXPECT_EQ(scene.m_pSeen, camera.get()) << "current while the scene draws";
        EXPECT_EQ(CurrentCamera, nullptr);
        const float aspect = 640.0f / 480.0f;
        const float t = std::tan(22.5f * 0.017453292f);
        const float s = camera->m_fOrthoScale;
        EXPECT_FLOAT_EQ(s, 4.8f);
        for (float depth : {0.1f, 50.0f, 100.0f}) {
            for (int corner = 0; corner < 4; ++corner) {
                // The two low bits of the corner number choose the signs: 0 is (-1, -1), 1 is (1,
                // -1), 2 is (-1, 1) and 3 is (1, 1).
                const float sx = (corner & 1) ? 1.0f : -1.0f;
                const float sy = (corner & 2) ? 1.0f : -1.0f;
                Vector local;
                // In perspective the cross-section grows with depth: at 50 the half height is
                // 0.4142 * 50 = 20.7 and the half width 27.6. The orthographic box keeps its size
                // and starts at the camera instead of being centred on it, running from 0 to 6.4
                // across and 0 to 4.8 up.
                if (angle > 0.0f)
                    local = Vector(sx * t * aspect * depth, sy * t * depth, -depth);
                else
                    local = Vector(sx > 0 ? aspect * s : 0.0f, sy > 0 ? s : 0.0f, -depth);
                // Scaling by 0.999 draws the corner slightly inwards, but also towards the camera.
                // At depth 0.1 that puts it 0.0001 in front of the near plane, which the 1e-3
                // tolerance below allows.
                const Vector inside = camera->GetPosition() + q * (local * 0.999f);
                // This point moves sideways only, so it is the side planes that have to reject it,
                // not the near or far plane.
                const Vector outside =
                    camera->GetPosition() + q * (local + Vector(sx * 0.05f, sy * 0.05f, 0.0f));
                // A positive distance lies outside a plane. An inside point must pass all six
                // planes, while one failed plane is enough to put a point outside.
                int outsideOf = 0;
                for (int plane = 0; plane < 6; ++plane) {
                    EXPECT_LE(camera->GetViewVolume(plane).Distance(inside), 1e-3f)
                        << angle << " plane " << plane << " depth " << depth << " corner " << corner;
                    outsideOf += camera->GetViewVolume(plane).Distance(outside) > 0.0f ? 1 : 0;
                }
                EXPECT_GE(outsideOf, 1) << angle << " depth " << depth << " corner " << corner;
            }
        }
        camera->AttachToScene(nullptr);
    }
}

TEST(Cameras, ViewPortOffTheDrawableDrawsNothingButCountsTheFrame) {
    ScreenSize screen(640, 480);
    RecordingScene scene;
    auto camera = MakeCamera("camera");
    camera->AttachToScene(&scene);
    // The viewport starts at x = 700 on a drawable 640 wide, so the two do not overlap.
    camera->SetViewPort(700, 0, 10, 10);
    const uint32_t before = scene.m_nAnimationStamp;
    camera->RenderScene();
    EXPECT_EQ(scene.m_nRenders, 0);
    // The stamp moves on by one even though Render was not called.
    EXPECT_EQ(scene.m_nAnimationStamp, before + 1);
    EXPECT_EQ(camera->ViewVolumeSet(), 0);
    camera->AttachToScene(nullptr);
    // The viewport is on the drawable again, so the missing scene is the only reason left for not
    // building a volume.
    camera->SetViewPort(0, 0, 10, 10);
    camera->RenderScene();
    EXPECT_EQ(camera->ViewVolumeSet(), 0) << "no scene: nothing";
}

TEST(Cameras, ViewAngleAnimations) {
    struct Case {
        int curve;
        float duration;
        float at;
        float expected;
    } cases[] = {
        {1, 1.0f, 0.5f, 67.5f},
        {0, 1.0f, 0.25f, 56.25f},
        {2, 1.0f, 0.5f, 45.0f + 45.0f * (1.0f - std::cos(0.785398f))},
        {3, 1.0f, 0.5f, 45.0f + 45.0f * std::sin(0.785398f)},
        {9, 1.0f, 0.5f, 45.0f},
        {1, 0.0f, 0.0f, 90.0f},  // no time: the target at once
    };
    // Each case starts at the default 45 degrees and aims for 90. Curves 0 and 1 are linear, so a
    // quarter of the time gives 45 + 11.25 = 56.25. Curve 2 starts slowly (58.18 at half time),
    // curve 3 starts fast (76.82), and the unknown curve 9 leaves the angle alone.
    for (const Case& c : cases) {
        auto camera = MakeCamera("camera");
        camera->BeginViewAngleAnimation(90.0f, c.duration, c.curve);
        camera->Animate(c.at);
        EXPECT_NEAR(camera->GetViewAngle(), c.expected, 1e-3f) << "curve " << c.curve;
        // With no duration, elapsed time over duration would be 0 / 0, so that case must not reach
        // the division.
        EXPECT_FALSE(std::isnan(camera->GetViewAngle()));
    }
    auto camera = MakeCamera("camera");
    camera->BeginViewAngleAnimation(90.0f, 1.0f, 0);
    camera->Animate(0.5f);
    // The total is now 1.1 of 1.0 seconds. The animation is dropped without a final step to 90, so
    // the angle stays where the previous step left it.
    camera->Animate(0.6f);
    EXPECT_EQ(camera->m_pViewAngleAnimation, nullptr) << "past its end";
    EXPECT_FLOAT_EQ(camera->GetViewAngle(), 67.5f) << "keeps the last value";
    camera->BeginViewAngleAnimation(90.0f, 1.0f, 0);
    // The angle is 67.5 at this point, and starting over a running animation must not take that as
    // its start.
    camera->BeginViewAngleAnimation(55.0f, 1.0f, 0);
    EXPECT_EQ(camera->m_pViewAngleAnimation->m_fStart, 45.0f) << "a running one resets to 45 first";
    camera->EndViewAngleAnimation(false);
    camera->SetViewAngle(30.0f);
    // Passing true puts the default angle back, here from the 30 set just before.
    camera->EndViewAngleAnimation(true);
    EXPECT_EQ(camera->GetViewAngle(), 45.0f);
}

TEST(Cameras, HitChecksThroughScreenPointsAndTheViewVolume) {
    ModelBuilder b("camerasquare");
    scenetest::SetSquare(b.Add(new MdlNodeTriMesh, "floor", b.Dummy("root")), 0.0f);
    Gob* square = NewCOzmObject("camerasquare", nullptr, nullptr, nullptr);
    ASSERT_NE(square, nullptr);
    Scene scene("hits");
    square->SetScene(&scene);
    auto camera = MakeCamera("camera");
    camera->SetViewPort(0, 0, 100, 100);
    camera->SetPosition(Vector(0, 0, 10));
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    Vector hit;
    EXPECT_EQ(camera->HitCheck(50, 50, &hit, &info), 0) << "no scene";
    camera->AttachToScene(&scene);
    // The camera stands at z = 10 and looks down -Z, so the middle of its viewport meets the
    // square at z = 0.
    EXPECT_EQ(camera->HitCheck(50, 50, &hit, &info), 2);
    EXPECT_NEAR(hit.z, 0.0f, 1e-4f);
    EXPECT_EQ(info.m_pHitObject.Get(), square);
    // The info object is reused, so the previous hit is cleared before the next check.
    info.ClearOutput();
    // At a depth of 10 the corner ray is already 4.14 units off the axis in both x and y.
    EXPECT_EQ(camera->HitCheck(0, 0, &hit, &info), 0) << "the corner ray passes the square";
    // Orthographic: outside the viewport nothing is tested.
    camera->SetViewAngle(0.0f);
    // An orthographic view starts at the camera's position, so the camera is shifted to bring the
    // square away from the view's very edge.
    camera->SetPosition(Vector(-0.5f, -0.5f, 10));
    EXPECT_EQ(camera->HitCheck(120, 10, &hit, &info), 0);
    EXPECT_EQ(camera->HitCheck(10, 10, &hit, &info), 2);
    // The nearest crossing of the volume's sides along a line.
    camera->SetViewAngle(45.0f);
    camera->SetPosition(Vector());
    camera->SetOrientation(Quaternion());
    ScreenSize screen(640, 480);
    // HitCheckViewVolumeNearest works on the planes of the last draw, so the camera has to draw
    // again after being moved.
    camera->RenderScene();
    Vector out;
    int found = 0;
    // At depth 10 the sides stand at x = -4.14 and 4.14. The result is 10, the depth of the
    // crossing, and not the 95.86 units from the line's start to the nearer side.
    EXPECT_NEAR(camera->HitCheckViewVolumeNearest(Vector(-100, 0, -10), Vector(100, 0, -10), &out, &found),
                10.0f, 1e-3f);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(out.z, -10.0f, 1e-3f);
    // Without a crossing the result is 100, equal to the default far distance, so callers must
    // look at found, which is cleared from its earlier 1.
    EXPECT_EQ(camera->HitCheckViewVolumeNearest(Vector(-100, 0, 10), Vector(100, 0, 10), &out, &found),
              100.0f);
    EXPECT_EQ(found, 0) << "behind the camera";
    // The camera and the square both leave the scene before the square is deleted and the scene
    // goes out of scope.
    camera->AttachToScene(nullptr);
    square->SetScene(nullptr);
    delete square;
}

namespace {

// The replacement GL functions below capture nothing, so they reach the test's list through this
// pointer.
std::vector<std::string>* g_pCalls = nullptr;

void Note(const std::string& call) {
    if (g_pCalls != nullptr)
        g_pCalls->push_back(call);
}

}  // namespace

TEST(Cameras, RenderSceneSetsAndRestoresTheGlState) {
    std::vector<std::string> calls;
    g_pCalls = &calls;
    // Both tables are copied whole, so a single assignment each restores every entry replaced
    // below.
    const OzmGlBackEndApi savedBackEnd = g_OzmGlBackEnd;
    const OzmGlApi savedGl = g_OzmGl;
    // This is the viewport in force before the draw; RenderScene must put it back as its last
    // call.
    g_OzmGlBackEnd.GetIntegerv = [](unsigned, int* values) {
        values[0] = 0;
        values[1] = 0;
        values[2] = 800;
        values[3] = 600;
    };
    // 0x1701 is GL_PROJECTION; any other mode is noted as modelview.
    g_OzmGlBackEnd.MatrixMode = [](unsigned mode) { Note(mode == 0x1701 ? "projection" : "modelview"); };
    g_OzmGlBackEnd.PushMatrix = [] { Note("push"); };
    g_OzmGlBackEnd.PopMatrix = [] { Note("pop"); };
    g_OzmGlBackEnd.LoadIdentity = [] { Note("identity"); };
    g_OzmGlBackEnd.Translatef = [](float, float, float) { Note("translate"); };
    // Matrices are column-major: elements 0 and 5 are the x and y scales, and 14 is the depth
    // offset of a projection.
    g_OzmGlBackEnd.MultMatrixf = [](const float* m) {
        char text[64];
        std::snprintf(text, sizeof(text), "matrix %.4f %.4f %.4f", m[0], m[5], m[14]);
        Note(text);
    };
    g_OzmGlBackEnd.PolygonMode = [](unsigned, unsigned mode) { Note(mode == 0x1B02 ? "fill" : "?"); };
    g_OzmGl.Viewport = [](int x, int y, int w, int h) {
        Note("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
             std::to_string(h));
    };
    {
        ScreenSize screen(800, 600);
        RecordingScene scene;
        auto camera = MakeCamera("camera");
        camera->AttachToScene(&scene);
        camera->SetViewPort(100, 50, 200, 100);
        camera->RenderScene();
        camera->AttachToScene(nullptr);
    }
    // The tables go back before the comparison, so a failure cannot leave the replacements in
    // place for later tests.
    g_OzmGlBackEnd = savedBackEnd;
    g_OzmGl = savedGl;
    g_pCalls = nullptr;
    // cot(22.5 degrees) = 2.4142; aspect 2; near 0.1, far 100.
    const std::vector<std::string> expected = {"fill",
                                               "modelview",
                                               "push",
                                               "projection",
                                               "push",
                                               "viewport 100 50 200 100",
                                               "projection",
                                               "identity",
                                               "matrix 1.2071 2.4142 -0.2002",
                                               "modelview",
                                               "identity",
                                               "modelview",
                                               "matrix 1.0000 1.0000 0.0000",
                                               "translate",
                                               "modelview",
                                               "projection",
                                               "pop",
                                               "modelview",
                                               "pop",
                                               "viewport 0 0 800 600"};
    // The x scale is 2.4142 / 2 = 1.2071 and the depth offset is 2 * 100 * 0.1 / (0.1 - 100) =
    // -0.2002. Modelview is pushed first and popped last, and the second matrix is that of an
    // unrotated camera.
    EXPECT_EQ(calls, expected);
}

TEST(Cameras, SceneBoundaryCheckMeetsTheViewAxis) {
    ScreenSize screen(640, 480);
    RecordingScene scene;
    auto camera = MakeCamera("camera");
    camera->AttachToScene(&scene);
    camera->SetViewPort(0, 0, 100, 100);
    // From a height of 10 looking straight down, the half width on the ground is 10 * 0.4142 =
    // 4.14.
    camera->SetPosition(Vector(0, 0, 10));
    camera->RenderScene();
    Vector out;
    // The ground corners of the view reach x = 4.14; a boundary at x = 2
    // is crossed, one at x = 10 is not.
    EXPECT_EQ(camera->SceneBoundaryCheck(Vector(2, -5, 0), Vector(2, 5, 0), Plane(Vector(1, 0, 0), -2), &out),
              1);
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    // The point found lies on the view axis at the height from which the view's half width just
    // reaches the boundary: 2 / 0.4142 = 4.83.
    EXPECT_NEAR(out.z, 2.0f / std::tan(22.5f * 0.017453292f), 1e-3f);
    EXPECT_EQ(
        camera->SceneBoundaryCheck(Vector(2, -5, 0), Vector(2, 5, 0), Plane(Vector(1, 0, 0), -10), &out), 0);
    camera->AttachToScene(nullptr);
}
