// Stencil shadows on a real context: a cube lit from above marks the
// stencil of the ground under it and darkens it there alone; a shadow light
// too low over the focus gives no pass; the state comes back as promised;
// a shadow at the window's edge or corner is darkened whole, to the last
// pixel, also on a device started after another one (its volumes' pools
// asked for again), and a caster whose shadow falls outside the window or
// outside the light's reach draws no volume. With soft shadows on, the
// shadow inside the window darkens the ground through the soft shadows'
// image, and a caster whose shadow falls outside it makes no such image.
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "COzmObjectLightContainer.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "Camera.h"
#include "GLRender.h"
#include "Gob.h"
#include "MdlNodeLight.h"
#include "NewCOzmObject.h"
#include "OzmGLData.h"
#include "OzmGLEffects.h"
#include "OzmGLExt.h"
#include "OzmSwitches.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneRender.h"

#include "DeviceGlTest.h"
#include "../SceneModelBuilder.h"

namespace {

using scenetest::ModelBuilder;

GLenum ShadowsGlGlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

bool ShadowsGlGlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

void LinkFaces(MdlNodeTriMesh* mesh) {
    std::map<std::pair<int, int>, int> owner;
    for (int f = 0; f < mesh->m_pFaces.count; ++f)
        for (int k = 0; k < 3; ++k) {
            const MaxFace& face = mesh->m_pFaces[f];
            owner[{face.m_nVertexIndices[k], face.m_nVertexIndices[(k + 1) % 3]}] = f;
        }
    for (int f = 0; f < mesh->m_pFaces.count; ++f)
        for (int k = 0; k < 3; ++k) {
            MaxFace& face = mesh->m_pFaces[f];
            auto it = owner.find({face.m_nVertexIndices[(k + 1) % 3], face.m_nVertexIndices[k]});
            face.m_nAdjacentFaces[k] = static_cast<int16_t>(it == owner.end() ? -1 : it->second);
        }
}

Gob* MakeCube() {
    ModelBuilder b("glshadowcube");
    MdlNode* root = b.Dummy("root");
    MdlNodeTriMesh* cube = b.Add(new MdlNodeTriMesh, "cube", root);
    scenetest::SetMesh(cube,
                       {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                        {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                       {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}});
    LinkFaces(cube);
    b.m_pModel->m_nClassBits = 0x4;
    return NewCOzmObject("glshadowcube", nullptr, nullptr, nullptr);
}

// A white ground square over the view at z = 0, seen from (0, 0, 10).
void DrawGround() {
    auto matrixMode = GlEntry<void(APIENTRY*)(GLenum)>("glMatrixMode");
    auto identity = GlEntry<void(APIENTRY*)()>("glLoadIdentity");
    auto frustum = GlEntry<void(APIENTRY*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble)>("glFrustum");
    auto translate = GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat)>("glTranslatef");
    auto begin = GlEntry<void(APIENTRY*)(GLenum)>("glBegin");
    auto end = GlEntry<void(APIENTRY*)()>("glEnd");
    auto vertex = GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
    auto colour = GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glColor4f");
    auto clearColour = GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor");
    auto clear = GlEntry<void(APIENTRY*)(GLbitfield)>("glClear");
    auto enable = GlEntry<void(APIENTRY*)(GLenum)>("glEnable");
    auto disable = GlEntry<void(APIENTRY*)(GLenum)>("glDisable");
    auto depthMask = GlEntry<void(APIENTRY*)(GLboolean)>("glDepthMask");
    matrixMode(GL_PROJECTION);
    identity();
    frustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
    matrixMode(GL_MODELVIEW);
    identity();
    translate(0.0f, 0.0f, -10.0f);
    clearColour(0.0f, 0.0f, 0.0f, 1.0f);
    depthMask(GL_TRUE);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enable(GL_DEPTH_TEST);
    disable(GL_LIGHTING);
    disable(GL_TEXTURE_2D);
    disable(GL_BLEND);
    disable(GL_CULL_FACE);
    colour(1.0f, 1.0f, 1.0f, 1.0f);
    begin(GL_QUADS);
    vertex(-20, -20, 0);
    vertex(20, -20, 0);
    vertex(20, 20, 0);
    vertex(-20, 20, 0);
    end();
}

int StencilAt(int x, int y) {
    GLubyte value = 0;
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    return value;
}

int RedAt(int x, int y) {
    GLubyte rgba[4] = {};
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0];
}

// The whole window's red channel, bottom row first.
std::vector<GLubyte> RedFrame() {
    std::vector<GLubyte> rgba(640 * 480 * 4);
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<GLubyte> red(640 * 480);
    for (size_t i = 0; i < red.size(); ++i)
        red[i] = rgba[4 * i];
    return red;
}

// Whether the ground point under the centre of pixel (x, y) is hidden from
// the light by the cube of half side 1 at centre (the ground seen by
// DrawGround: 32 pixels a unit, the view's centre over the origin).
bool GroundInShadow(int x, int y, const Vector& light, const Vector& centre) {
    const float ground[3] = {(static_cast<float>(x) + 0.5f) / 32.0f - 10.0f,
                             (static_cast<float>(y) + 0.5f) / 32.0f - 7.5f, 0.0f};
    const float from[3] = {light.x, light.y, light.z};
    const float middle[3] = {centre.x, centre.y, centre.z};
    float enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = ground[axis] - from[axis];
        const float low = middle[axis] - 1.0f - from[axis];
        const float high = middle[axis] + 1.0f - from[axis];
        if (d == 0.0f) {
            if (low > 0.0f || high < 0.0f)
                return false;
            continue;
        }
        const float t0 = std::min(low / d, high / d);
        const float t1 = std::max(low / d, high / d);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter < leave;
}

// Counts the indexed draws (the volumes) over the real entry.
int s_nVolumeDraws = 0;
void(APIENTRY* s_pfnDrawElements)(unsigned, int, unsigned, const void*) = nullptr;
void CountDrawElements(unsigned mode, int count, unsigned type, const void* indices) {
    ++s_nVolumeDraws;
    s_pfnDrawElements(mode, count, type, indices);
}

// Counts the frame copies of the effects' table (the soft shadows keep the
// lit frame and take the shadow image so) over the real entries.
int s_nFrameCopies = 0;
void (*s_pfnCopyTexImage)(unsigned, int, unsigned, int, int, int, int, int) = nullptr;
void (*s_pfnCopyTexSubImage)(unsigned, int, int, int, int, int, int, int) = nullptr;
void CountCopyTexImage(unsigned target, int level, unsigned format, int x, int y, int w, int h, int border) {
    ++s_nFrameCopies;
    s_pfnCopyTexImage(target, level, format, x, y, w, h, border);
}
void CountCopyTexSubImage(unsigned target, int level, int xo, int yo, int x, int y, int w, int h) {
    ++s_nFrameCopies;
    s_pfnCopyTexSubImage(target, level, xo, yo, x, y, w, h);
}

// The device started with its errors drained, soft shadows off and no
// camera; Finish puts them back and shuts the device down.
class ShadowsGlTest : public DeviceGlTest {
protected:
    COzmInternalGL* StartShadows() {
        COzmInternalGL* device = Start();
        if (device == nullptr)
            return nullptr;
        while (ShadowsGlGlError() != GL_NO_ERROR) {
        }
        m_softBefore = enablesoftshadows;
        enablesoftshadows = 0;
        m_cameraBefore = CurrentCamera;
        CurrentCamera = nullptr;
        return device;
    }
    void Finish(COzmInternalGL* device) {
        // Scenes take the shared normalisation cube map from the texture
        // cache, which keeps it for the run; the test hands it back.
        OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
        CurrentCamera = m_cameraBefore;
        enablesoftshadows = m_softBefore;
        device->ShutDown(0, 1);
    }

private:
    int m_softBefore = 0;
    Camera* m_cameraBefore = nullptr;
};

TEST_F(ShadowsGlTest, ALitCubeDarkensTheGroundUnderItThroughTheStencil) {
    COzmInternalGL* device = StartShadows();
    ASSERT_NE(device, nullptr);
    Gob* cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    cube->SetPosition(Vector(0, 0, 2));
    ASSERT_TRUE(cube->m_bHasGeometry);
    ASSERT_TRUE(cube->m_pRootPart->m_bSubtreeHasGeometry);
    MdlNodeLight lightNode;
    PartLight light(&lightNode);
    light.m_fRadius = 20.0f;
    {
        Scene scene("glshadows");
        scene.SetSceneFocus(Vector(0, 0, 0));
        scene.m_cFocusGob.SetPosition(Vector(0, 0, 0));
        gobbucket.Add(cube);
        COzmObjectLightContainer* container = scene.m_cFocusGob.m_pLightContainer;
        container->m_pDistinguishedLight = &light;
        container->m_fDistinguishedWeight = 1.0f;

        struct Case {
            float height;
            bool shadow;
        } cases[] = {{8.0f, true}, {1.75f, false}};
        for (const Case& c : cases) {
            light.m_vWorldPosition = Vector(0, 0, c.height);
            DrawGround();
            SetShadowStencilBuffer();
            ASSERT_EQ(StencilAt(320, 240), 127);
            // The frame's passes leave the vertex array on.
            GLRender::EnableClientState(3);
            scene.RenderShadows(0, 1, 1, 0);
            EXPECT_EQ(ShadowsGlGlError(), static_cast<GLenum>(GL_NO_ERROR)) << c.height;
            // The cube's top rim at z = 3 falls on the ground 1.6 from the
            // centre (51 pixels on screen): marked inside, untouched outside.
            if (c.shadow) {
                EXPECT_NE(StencilAt(320, 240), 127);
                EXPECT_NE(StencilAt(320 + 40, 240 + 40), 127);
                EXPECT_LT(RedAt(320, 240), 160);
            } else {
                EXPECT_EQ(StencilAt(320, 240), 127);
                EXPECT_EQ(RedAt(320, 240), 255);
            }
            const int outside[][2] = {{320 + 70, 240}, {320, 240 - 70}, {5, 5}, {630, 470}};
            for (const auto& p : outside) {
                EXPECT_EQ(StencilAt(p[0], p[1]), 127) << p[0] << "," << p[1];
                EXPECT_EQ(RedAt(p[0], p[1]), 255) << p[0] << "," << p[1];
            }
            // The state the pass promises.
            EXPECT_FALSE(ShadowsGlGlEnabled(GL_STENCIL_TEST));
            EXPECT_TRUE(ShadowsGlGlEnabled(GL_DEPTH_TEST));
            EXPECT_TRUE(ShadowsGlGlEnabled(GL_LIGHTING));
            EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK), 255);
            EXPECT_EQ(GlInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
            GLboolean mask[4] = {};
            GlEntry<void(APIENTRY*)(GLenum, GLboolean*)>("glGetBooleanv")(GL_COLOR_WRITEMASK, mask);
            EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
            EXPECT_EQ(GlInteger(GL_FRONT_FACE), GL_CCW);
        }
        gobbucket.Remove(cube);
        container->m_pDistinguishedLight = nullptr;
    }
    delete cube;
    Finish(device);
}

TEST_F(ShadowsGlTest, ShadowsAtTheWindowsEdgesAreDarkenedWholeAndCastersOutOfSightDrawNoVolume) {
    COzmInternalGL* device = StartShadows();
    ASSERT_NE(device, nullptr);
    Gob* cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    MdlNodeLight lightNode;
    PartLight light(&lightNode);
    const Vector lightAt(0, 0, 8);
    light.m_vWorldPosition = lightAt;
    s_pfnDrawElements = reinterpret_cast<decltype(s_pfnDrawElements)>(g_OzmGlData.DrawElements);
    ASSERT_NE(s_pfnDrawElements, nullptr);
    {
        Scene scene("glshadowedges");
        scene.SetSceneFocus(Vector(0, 0, 0));
        scene.m_cFocusGob.SetPosition(Vector(0, 0, 0));
        gobbucket.Add(cube);
        COzmObjectLightContainer* container = scene.m_cFocusGob.m_pLightContainer;
        container->m_pDistinguishedLight = &light;
        container->m_fDistinguishedWeight = 1.0f;
        g_OzmGlData.DrawElements = CountDrawElements;

        // The light's reach, the cube's centre, the pixel its shadow must
        // darken (-1: none on screen) and whether its volume is drawn.
        struct Case {
            const char* name;
            float reach;
            Vector centre;
            int x, y;
            bool drawn;
        } cases[] = {
            {"left edge", 40.0f, Vector(-9.0f, 0.0f, 2.0f), 0, 240, true},
            {"bottom edge", 40.0f, Vector(0.0f, -6.5f, 2.0f), 320, 0, true},
            {"top right corner", 40.0f, Vector(8.5f, 6.0f, 2.0f), 639, 479, true},
            {"middle, small reach", 9.0f, Vector(1.0f, 0.5f, 2.0f), 352, 256, true},
            {"outside the window", 40.0f, Vector(14.0f, 0.0f, 2.0f), -1, -1, false},
            {"beyond the light's reach", 20.0f, Vector(30.0f, 0.0f, 2.0f), -1, -1, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            light.m_fRadius = c.reach;
            cube->SetPosition(c.centre);
            DrawGround();
            SetShadowStencilBuffer();
            GLRender::EnableClientState(3);
            s_nVolumeDraws = 0;
            scene.RenderShadows(0, 1, 1, 0);
            EXPECT_EQ(ShadowsGlGlError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_EQ(s_nVolumeDraws > 0, c.drawn) << s_nVolumeDraws;
            EXPECT_FALSE(ShadowsGlGlEnabled(GL_SCISSOR_TEST));
            if (c.x >= 0) {
                EXPECT_LT(RedAt(c.x, c.y), 255);
            }
            // Every pixel against the cube's true shadow, within the disc
            // that darkens (the reach where it meets the ground); pixels
            // next to the shadow's outline may go either way.
            const float disc = std::sqrt(c.reach * c.reach - lightAt.z * lightAt.z);
            const std::vector<GLubyte> red = RedFrame();
            auto expected = [&](int x, int y) {
                const float gx = (static_cast<float>(x) + 0.5f) / 32.0f - 10.0f;
                const float gy = (static_cast<float>(y) + 0.5f) / 32.0f - 7.5f;
                return std::hypot(gx, gy) < disc && GroundInShadow(x, y, lightAt, c.centre);
            };
            int wrong = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const bool shadow = expected(x, y);
                    bool outline = false;
                    for (int dy = -2; dy <= 2 && !outline; ++dy)
                        for (int dx = -2; dx <= 2 && !outline; ++dx)
                            outline = expected(x + dx, y + dy) != shadow;
                    if (!outline && (red[y * 640 + x] < 255) != shadow)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
        g_OzmGlData.DrawElements = s_pfnDrawElements;
        gobbucket.Remove(cube);
        container->m_pDistinguishedLight = nullptr;
    }
    delete cube;
    Finish(device);
}

TEST_F(ShadowsGlTest, SoftShadowsAreMadeOnlyForAShadowInTheWindow) {
    COzmInternalGL* device = StartShadows();
    ASSERT_NE(device, nullptr);
    enablesoftshadows = 1;
    GLRender::InitializeImageSpaceSoftShadows();
    if (OzmNV2xLevelShadersAvailable() == 0 || OzmATISoftShadowsAvailable() == 0 ||
        !GLRender::cm_bSetUpImageSpaceShadows || GLRender::s_ShadowKnockDownFBO == 0) {
        Finish(device);
        GTEST_SKIP() << "no soft shadows on this context";
    }
    Gob* cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    MdlNodeLight lightNode;
    PartLight light(&lightNode);
    light.m_vWorldPosition = Vector(0, 0, 8);
    light.m_fRadius = 40.0f;
    s_pfnCopyTexImage = g_OzmGlEffects.CopyTexImage2D;
    s_pfnCopyTexSubImage = g_OzmGlEffects.CopyTexSubImage2D;
    ASSERT_NE(s_pfnCopyTexSubImage, nullptr);
    {
        Scene scene("glsoftshadows");
        scene.SetSceneFocus(Vector(0, 0, 0));
        scene.m_cFocusGob.SetPosition(Vector(0, 0, 0));
        gobbucket.Add(cube);
        COzmObjectLightContainer* container = scene.m_cFocusGob.m_pLightContainer;
        container->m_pDistinguishedLight = &light;
        container->m_fDistinguishedWeight = 1.0f;
        g_OzmGlEffects.CopyTexImage2D = CountCopyTexImage;
        g_OzmGlEffects.CopyTexSubImage2D = CountCopyTexSubImage;
        // The cube's centre, whether its shadow falls in the window.
        struct Case {
            const char* name;
            Vector centre;
            bool inView;
        } cases[] = {
            {"in the middle", Vector(0.0f, 0.0f, 2.0f), true},
            {"outside the window", Vector(14.0f, 0.0f, 2.0f), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            cube->SetPosition(c.centre);
            DrawGround();
            SetShadowStencilBuffer();
            GLRender::EnableClientState(3);
            s_nFrameCopies = 0;
            scene.RenderShadows(0, 1, 1, 0);
            EXPECT_EQ(ShadowsGlGlError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_FALSE(ShadowsGlGlEnabled(GL_SCISSOR_TEST));
            if (c.inView) {
                EXPECT_GT(s_nFrameCopies, 0);
                EXPECT_LT(RedAt(320, 240), 255) << "the shadow did not darken the ground";
            } else {
                EXPECT_EQ(s_nFrameCopies, 0) << "soft shadows were made for a shadow outside the window";
            }
            // The ground away from the shadow keeps its light.
            EXPECT_EQ(RedAt(5, 5), 255);
            EXPECT_EQ(RedAt(630, 470), 255);
        }
        g_OzmGlEffects.CopyTexImage2D = s_pfnCopyTexImage;
        g_OzmGlEffects.CopyTexSubImage2D = s_pfnCopyTexSubImage;
        gobbucket.Remove(cube);
        container->m_pDistinguishedLight = nullptr;
    }
    delete cube;
    Finish(device);
}

}  // namespace
