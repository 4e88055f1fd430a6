/*
 * Drives the WGL calls against a render window, from choosing a format to deleting the context. A
 * format is chosen and set on the device context before wglCreateContext, and the new context has
 * to be made current separately. The first test follows sharing between two window contexts and a
 * p-buffer context; the second covers formats that yield no context and the deletion of a current
 * one.
 */
#include "WinDeviceContext.h"

#include "DeviceGlTest.h"

namespace {

class MacWGLGlTest : public DeviceGlTest {
protected:
    void TearDown() override {
        // A test stopped by a failed ASSERT may leave a context bound, so it is unbound before the
        // window goes.
        wglMakeCurrent(nullptr, nullptr);
        DeviceGlTest::TearDown();
    }
};

// Attribute and value pairs, ended by a zero.
const int kWindowRequest[] = {WGL_DEPTH_BITS_ARB, 24, WGL_STENCIL_BITS_ARB, 8, 0, 0};

TEST_F(MacWGLGlTest, PBufferContextsShareWithTheContextCurrentAtTheirMaking) {
    ASSERT_NE(MakeRenderWindow(), nullptr);
    HDC dc = GetDC(g_hRenderWnd);
    int format = 0;
    UINT count = 0;
    ASSERT_TRUE(wglChoosePixelFormatARB(dc, kWindowRequest, nullptr, 1, &format, &count));
    ASSERT_TRUE(SetPixelFormat(dc, format, nullptr));
    HGLRC main = wglCreateContext(dc);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);  // the binding is as before
    ASSERT_TRUE(wglMakeCurrent(dc, main));
    EXPECT_EQ(wglGetCurrentDC(), dc);
    EXPECT_EQ(GlInteger(GL_DEPTH_BITS), 24);

    // A second window-format context shares nothing.
    HGLRC other = wglCreateContext(dc);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), main);
    EXPECT_FALSE(wglShareLists(main, other));

    const int rgba[] = {WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1, 0, 0};
    ASSERT_TRUE(wglChoosePixelFormatARB(dc, rgba, nullptr, 1, &format, &count));
    // The p-buffer format is a negative number, told apart from the window's formats.
    EXPECT_EQ(format, -1);
    HPBUFFERARB pbuffer = wglCreatePBufferARB(dc, format, 64, 64, rgba);
    ASSERT_NE(pbuffer, nullptr);
    HDC pbufferDC = wglGetPBufferDCARB(pbuffer);
    HGLRC shared = wglCreateContext(pbufferDC);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(wglShareLists(main, shared));
    // main was current when shared was made, so sharing succeeds with main and is refused for
    // other.
    EXPECT_FALSE(wglShareLists(other, shared));
    EXPECT_EQ(wglGetCurrentContext(), main);

    // Drawing to the p-buffer context draws on the window.
    EXPECT_TRUE(wglMakeContextCurrentARB(pbufferDC, pbufferDC, shared));
    EXPECT_EQ(wglGetCurrentContext(), shared);
    EXPECT_TRUE(wglMakeCurrent(dc, main));
    EXPECT_TRUE(wglBindTexImageARB(pbuffer, 0));
    EXPECT_EQ(wglGetCurrentContext(), main);
    wglSwapIntervalEXT(5);  // may fail under Xvfb; must do no harm

    // Unbound first, so none of the three contexts is current when deleted.
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_TRUE(wglDeleteContext(shared));
    EXPECT_TRUE(wglDeleteContext(other));
    EXPECT_TRUE(wglDeleteContext(main));
    EXPECT_EQ(wglReleasePBufferDCARB(pbuffer, pbufferDC), 1);
    EXPECT_TRUE(wglDestroyPBufferARB(pbuffer));
    ReleaseDC(g_hRenderWnd, dc);
}

TEST_F(MacWGLGlTest, PBufferFormatsNeedACurrentContextAndUnlistedFormatsMakeNone) {
    ASSERT_NE(MakeRenderWindow(), nullptr);
    HDC dc = GetDC(g_hRenderWnd);
    int format = 0;
    ASSERT_TRUE(wglChoosePixelFormatARB(dc, kWindowRequest, nullptr, 1, &format, nullptr));
    // -1 is the p-buffer format of the test above, which makes no context while none is current.
    for (int unusable : {-1, -9}) {
        SCOPED_TRACE(unusable);
        ASSERT_TRUE(SetPixelFormat(dc, unusable, nullptr));
        EXPECT_EQ(wglCreateContext(dc), nullptr);
    }
    // A deleted current context is current no longer.
    ASSERT_TRUE(SetPixelFormat(dc, format, nullptr));
    HGLRC context = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ReleaseDC(g_hRenderWnd, dc);
}

}  // namespace
