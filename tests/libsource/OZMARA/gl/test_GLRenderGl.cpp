// The back end on a real llvmpipe context: the detected word, the query
// table with its traps, the client-state arrays and the two view-transform
// paths.
#include <cmath>

#include "../BackEndFixture.h"
#include "DeviceGlTest.h"
#include "RequestPoolManagerVBO.h"
#include "OzmGLBackEnd.h"

namespace {

// The back end keeps its state in static members of GLRender, which outlive a test, so they are
// reset on both sides of each test and one test's extension word or flags cannot reach the next.
class GLRenderGlTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        ResetBackEnd();
    }
    void TearDown() override {
        DeviceGlTest::TearDown();
        ResetBackEnd();
    }

    // glGetError hands back a recorded error and clears it, so a check at the end of a test
    // answers for the GL calls made since the previous check.
    static GLenum Error() { return GlEntry<GLenum(APIENTRY*)()>("glGetError")(); }
};

TEST_F(GLRenderGlTest, DetectsTheLlvmpipeWordAndAnswersItsQueries) {
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(GLRender::existingextensions, 0x7B7EC177u);
    // manRef is held through a base pointer; the cast gives null if a different request pool
    // manager was chosen.
    EXPECT_NE(dynamic_cast<RequestPoolManagerVBO*>(GLRender::manRef), nullptr);
    EXPECT_EQ(GLRender::m_hGLRC, wglGetCurrentContext());
    EXPECT_EQ(GLRender::m_hDC, wglGetCurrentDC());
    EXPECT_EQ(GLRender::largest_supported_anisotropy, 16.0f);
    const struct {
        const char* name;
        int (*ask)();
        int answer;
    } queries[] = {
        {"SGIMipmap", OzmSGIMipmapAvailable, 0},
        {"VertexProgramsNV", OzmVertexProgramsNVAvailable, 0},
        {"BumpMapCardValidate", OzmBumpMapCardValidate, 0},
        {"SoftShadows", OzmSoftShadowsAvailable, 0},
        {"FrameBufferModifications", OzmFrameBufferModificationsAvailable, 0},
        {"NV1xLevelShaders", OzmNV1xLevelShadersAvailable, 1},
        {"NV2xLevelShaders", OzmNV2xLevelShadersAvailable, 1},
        {"BumpyShiny", OzmBumpyShinyAvailable, 1},
        {"ATISoftShadows", OzmATISoftShadowsAvailable, 1},
        {"ATIFrameBufferModifications", OzmATIFrameBufferModificationsAvailable, 1},
        {"VertexPrograms", OzmVertexProgramsAvailable, 1},
        {"TwoSidedStencil", OzmTwoSidedStencilAvailable, 1},
        {"AAliasing", OzmIsAAliasingAvailable, 1},
    };
    // Each answer follows from the extension word checked above; the name is streamed so that a
    // failure tells which query broke.
    for (const auto& q : queries)
        EXPECT_EQ(q.ask(), q.answer) << q.name;
    EXPECT_EQ(OzmGetAvailableStencilBits(), 8);
    EXPECT_EQ(OzmGetStencilClearValue(), 127);
    EXPECT_EQ(OzmQueryAntiAliasingMode(4), 1);
    EXPECT_EQ(OzmQueryAntiAliasingMode(8), 0);
    EXPECT_EQ(OzmQueryMaximumAnisotropy(), 16);
    // Its anisotropic filtering has no limit on its samples: the level is
    // answered and the textures are filtered without it.
    EXPECT_TRUE(GLRender::cm_bAnisotropyUnbounded);
    EXPECT_EQ(OzmSetAnisotropy(4), 4);
    EXPECT_EQ(GLRender::cm_nAnisotropy, 1);
    // The swap interval fails under Xvfb; switching it is harmless.
    OzmSetVSyncState(false);
    OzmSetVSyncState(true);
    // No stored colour has a component of -1, so the 0.5 read back in the green slot must have
    // been written by OzmGetClearColor.
    float rgba[4] = {-1, -1, -1, -1};
    OzmSetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    OzmGetClearColor(rgba);
    EXPECT_FLOAT_EQ(rgba[1], 0.5f);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

// Mesa refuses the NV attribute-array enums; the back end's client states
// reach the same arrays without a GL error.
TEST_F(GLRenderGlTest, GenericAttributeArraysEnableWithoutErrors) {
    ASSERT_NE(Start(), nullptr);
    auto getAttrib = GlEntry<void(APIENTRY*)(GLuint, GLenum, GLint*)>("glGetVertexAttribivARB");
    ASSERT_NE(getAttrib, nullptr);
    // The generic attribute indices expected to be on once client states 0 to 12 have been
    // enabled. There are thirteen states but only eight indices to look at, so the two loops have
    // different bounds.
    const int attributes[] = {1, 3, 4, 5, 12, 13, 14, 15};
    for (int index = 0; index < 13; ++index)
        GLRender::EnableClientState(index);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    for (int i = 0; i < 8; ++i) {
        GLint on = 0;
        getAttrib(static_cast<GLuint>(attributes[i]), GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
        EXPECT_EQ(on, 1) << attributes[i];
    }
    for (int index = 0; index < 13; ++index)
        GLRender::DisableClientState(index);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    // Starts at 1, the opposite of the wanted answer, so a query that writes nothing fails the
    // check.
    GLint on = 1;
    getAttrib(12, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
    EXPECT_EQ(on, 0);
}

TEST_F(GLRenderGlTest, BothViewTransformPathsAgree) {
    ASSERT_NE(Start(), nullptr);
    auto getFloats = GlEntry<void(APIENTRY*)(GLenum, GLfloat*)>("glGetFloatv");
    // The first two quaternions are negatives of each other and so stand for the same rotation.
    // The third has an angle so small that its sine almost vanishes, and the last is normalized
    // because its components are only roughly of unit length.
    struct Case {
        Quaternion q;
        Vector p;
    } cases[] = {
        {Quaternion(1, 0, 0, 0), Vector(1, 2, 3)},
        {Quaternion(-1, 0, 0, 0), Vector(-4, 0.5f, 2)},
        {Quaternion(Vector(0, 0, 1), 5e-8f), Vector(0, 0, 0)},
        {Quaternion(Vector(0, 0, 1), 1.0f), Vector(10, -3, 7)},
        {Quaternion(Vector(1, 2, -0.5f), 2.5f), Vector(0.25f, 8, -1)},
        {Quaternion(0, 0, 1, 0), Vector(3, 3, 3)},
        {normalize(Quaternion(-0.6f, 0.2f, 0.7f, 0.1f)), Vector(-2, 1, 0)},
    };
    for (const Case& c : cases) {
        float matrices[2][16];
        for (int path = 0; path < 2; ++path) {
            // Path 0 runs with the flag at 1 and path 1 with it at 0; both results are read from
            // the same modelview matrix.
            GLRender::multmatrix = path == 0 ? 1 : 0;
            // Fresh copies for each path, so both calls start from equal values whatever happens
            // to their arguments.
            Vector p = c.p;
            Quaternion q = c.q;
            GLRender::SetViewTransform(p, q);
            getFloats(GL_MODELVIEW_MATRIX, matrices[path]);
        }
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(matrices[0][i], matrices[1][i], 1e-5f)
                << i << " for (" << c.q.w << ", " << c.q.x << ", " << c.q.y << ", " << c.q.z << ")";
        // The camera's position maps to the origin.
        const float* m = matrices[0];
        // GL matrices are stored by columns: row 0 is m[0], m[4], m[8] with the translation in
        // m[12]. For an unrotated camera at (1, 2, 3) the translation must be (-1, -2, -3), so
        // that row 0 gives 1 * 1 - 1 = 0.
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(m[row] * c.p.x + m[4 + row] * c.p.y + m[8 + row] * c.p.z + m[12 + row], 0.0f, 1e-4f);
    }
    // The loop ends with the flag at 0; this puts back the value of the first path.
    GLRender::multmatrix = 1;
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
