// Stencil shadows on a real context: a cube lit from above marks the
// stencil of the ground under it and darkens it there alone; a shadow light
// too low over the focus gives no pass; the state comes back as promised.
#include <map>
#include <utility>

#include "COzmObjectLightContainer.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "Camera.h"
#include "GLRender.h"
#include "Gob.h"
#include "MdlNodeLight.h"
#include "NewCOzmObject.h"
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

class ShadowsGlTest : public DeviceGlTest {};

TEST_F(ShadowsGlTest, ALitCubeDarkensTheGroundUnderItThroughTheStencil) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    while (ShadowsGlGlError() != GL_NO_ERROR) {
    }
    const int softBefore = enablesoftshadows;
    enablesoftshadows = 0;
    Camera* cameraBefore = CurrentCamera;
    CurrentCamera = nullptr;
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
    // Scenes take the shared normalisation cube map from the texture cache,
    // which keeps it for the run; the test hands it back.
    OzmTextureRelease(OzmTextureGetNormalizationCubeMap());
    CurrentCamera = cameraBefore;
    enablesoftshadows = softBefore;
    device->ShutDown(0, 1);
}

}  // namespace
