/*
 * Takes the GL device through its life on a real window and context: start, resize, multisampling,
 * full screen and shutdown. Start() brings the device up, and the tests then compare what GL
 * reports with the device's getters and the renderer's globals. Those globals outlive a single
 * test, so the resize test puts the screen size back and the multisampling test destroys its
 * device after each mode.
 */
#include <cstring>
#include <string>

#include "OzmBackEnd.h"
#include "OzmGL.h"
#include "WinDeviceContext.h"

#include "DeviceGlTest.h"

namespace {

class OzmDeviceGlTest : public DeviceGlTest {};

TEST_F(OzmDeviceGlTest, StartsACurrentCompatibilityContextAndStartsAgainAfterShutDown) {
    // The second round repeats every check, which shows that ShutDown() leaves nothing behind that
    // would stop a later start.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        COzmInternalGL* device = Start();
        ASSERT_NE(device, nullptr);
        ASSERT_NE(device->GetGLContext(), nullptr);
        EXPECT_EQ(wglGetCurrentContext(), device->GetGLContext());
        const char* version = reinterpret_cast<const char*>(
            GlEntry<const GLubyte*(APIENTRY*)(GLenum)>("glGetString")(GL_VERSION));
        // glGetString gives null when no context is current, so this must stop the test before
        // strstr reads the string.
        ASSERT_NE(version, nullptr);
        EXPECT_NE(std::strstr(version, "Compatibility Profile"), nullptr) << version;
        EXPECT_EQ(GlInteger(GL_DEPTH_BITS), 24);
        EXPECT_EQ(GlInteger(GL_STENCIL_BITS), 8);
        EXPECT_EQ(COzmInternal::m_nColorDepth, 32);
        EXPECT_EQ(COzmInternal::m_nDepthBits, 24);
        EXPECT_EQ(device->FullScreen(), 0);
        EXPECT_EQ(gMac_ShadersNeedInit, 1);
        EXPECT_EQ(gMac_GammaShaderNeedsInit, 1);
        // The renderer's GL table is filled from the new context.
        EXPECT_NE(g_OzmGl.Viewport, nullptr);
        // The texture refresh built the debug font's display lists.
        EXPECT_TRUE(initialized);
        EXPECT_TRUE(GlEntry<GLboolean(APIENTRY*)(GLuint)>("glIsList")(fontOffset + 'A'));

        // A frame through the device context and the swap.
        HDC dc = GetDC(g_hRenderWnd);
        OzmGlClear(kOzmGlColorBufferBit);
        EXPECT_TRUE(SwapBuffers(dc));
        ReleaseDC(g_hRenderWnd, dc);
        EXPECT_EQ(GlEntry<GLenum(APIENTRY*)()>("glGetError")(), static_cast<GLenum>(GL_NO_ERROR));

        device->ShutDown(0, 1);
        // The device object is still used after ShutDown(): the call drops the context and window
        // but does not destroy the object.
        EXPECT_EQ(device->GetGLContext(), nullptr);
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
        EXPECT_EQ(g_hRenderWnd, nullptr);
        EXPECT_EQ(g_OzmGl.Viewport, nullptr);
    }
}

TEST_F(OzmDeviceGlTest, ReshapeSetsTheViewportAndRecordsTheSize) {
    COzmInternalGL* device = Start();
    ASSERT_NE(device, nullptr);
    struct Case {
        int width, height;
        GLint viewport[4];
    };
    // A zero side is recorded as given but reaches GL as 1: Reshape(640, 0) stores height 0 and
    // sets a 640 x 1 viewport.
    const Case cases[] = {{320, 200, {0, 0, 320, 200}}, {0, 0, {0, 0, 1, 1}}, {640, 0, {0, 0, 640, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        device->Reshape(c.width, c.height);
        EXPECT_EQ(device->GetWidth(), c.width);
        EXPECT_EQ(device->GetHeight(), c.height);
        EXPECT_EQ(g_nScreenWidth, static_cast<unsigned>(c.width));
        EXPECT_EQ(g_nScreenHeight, static_cast<unsigned>(c.height));
        // Starting from -1 keeps a query that writes nothing from matching an expected 0.
        GLint viewport[4] = {-1, -1, -1, -1};
        GlEntry<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv")(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.viewport[i]) << i;
    }
    // The last case leaves the globals at 640 x 0, so a usable size is put back for whatever runs
    // next.
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
}

// On X11 the window's visual fixes multisampling; llvmpipe offers at most 4
// samples. A count the driver cannot make still starts, without
// multisampling.
TEST_F(OzmDeviceGlTest, AntiAliasingModesGiveTheirSamplesOrStartWithout) {
    struct Case {
        int mode;
        GLint samples;
        bool multisampled;
    };
    // Mode 0 reports multisampling with no samples, while mode 16 reports none at all, so
    // IsMultisampled() alone does not tell whether samples are in use.
    const Case cases[] = {{4, 4, true}, {16, 0, false}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_nAliasingMode = c.mode;
        COzmInternalGL* device = Start();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(GlInteger(GL_SAMPLES), c.samples);
        EXPECT_EQ(device->IsMultisampled() != 0, c.multisampled);
        if (c.mode > 0) {
            const GLboolean enabled = GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(GL_MULTISAMPLE);
            EXPECT_EQ(enabled == GL_TRUE, c.samples > 0);
        }
        // Shut down first, then destroy, so the next mode starts without the previous device.
        device->ShutDown(0, 1);
        DestroyCOzmara();
    }
}

TEST_F(OzmDeviceGlTest, FullScreenAtTheListedModeAndBackToTheDesktop) {
    DEVMODEA current{};
    // The first listed mode supplies size, depth and refresh rate, so the request below names a
    // mode the display offers.
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &current));
    COzmInternalGL* device = static_cast<COzmInternalGL*>(NewCOzmara());
    ASSERT_NE(MakeRenderWindow(), nullptr);
    const unsigned width = current.dmPelsWidth, height = current.dmPelsHeight;
    ASSERT_EQ(device->Initialize(nullptr, g_hRenderWnd, width, height,
                                 static_cast<unsigned char>(current.dmBitsPerPel), current.dmDisplayFrequency, 1,
                                 32, 32),
              1);
    EXPECT_EQ(device->FullScreen(), 1);
    EXPECT_EQ(device->IsDisplayModeChanged(), 1);
    device->ShutDown(0, 1);
    EXPECT_EQ(device->FullScreen(), 0);
    EXPECT_EQ(device->IsDisplayModeChanged(), 0);
}

}  // namespace
