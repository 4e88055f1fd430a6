/*
 * Takes a real window from device context to pixel format to OpenGL context, clears and swaps it,
 * then runs the GPU probe both where it passes and where it ends the process. The format has to be
 * set before the context is made, because the context gets its depth and stencil bits from it. The
 * failing probe runs in a child process and does not use the fixture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "HWND_Mac.h"
#include "PVXGPUProbe.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "WinDeviceContext.h"
#include "WinMsgClasses.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

// After the Windows headers.
#include "GlWindowTest.h"

namespace {

class DeviceContextGlTest : public GlWindowTest {
protected:
    DeviceContextGlTest() : GlWindowTest("DeviceContextWindowClass") {}
};

TEST_F(DeviceContextGlTest, PixelFormatThenContextThenSwap) {
    HWND window = CreateWindowExA(0, "DeviceContextWindowClass", "DC", 0, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_EQ(format, 1);
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));

    // What the OpenGL context functions do with the context: read the
    // window and the chosen format from it.
    HDC_Mac* context = HDC_Mac::FromHDC(dc);
    const PIXELFORMATDESCRIPTOR* chosen = context->GetFormat(GetPixelFormat(dc));
    ASSERT_NE(chosen, nullptr);
    SDL_GLContext gl = PVX::SDL::CreateGlContext(context->GetWindow()->GetSDLWindow(), chosen->cDepthBits,
                                                 chosen->cStencilBits, 0, false);
    ASSERT_NE(gl, nullptr) << SDL_GetError();
    Gl<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(1, 0, 0, 1);
    Gl<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(dc));
    // OpenGL holds an error until it is read, so one check after the swap covers the clear and the
    // swap together.
    EXPECT_EQ(Gl<GLenum(APIENTRY*)()>("glGetError")(), static_cast<GLenum>(GL_NO_ERROR));

    // The context goes while its window still exists; the window itself goes last.
    PVX::SDL::DeleteGlContext(gl);
    ReleaseDC(window, dc);
    ReleaseWindowDC(window);
    DestroyWindow(window);
}

TEST_F(DeviceContextGlTest, GpuProbePassesOnEveryDisplay) {
    EXPECT_FALSE(PVX::GPU::IsHeadless());
    EXPECT_EQ(PVX::GPU::ProbeDisplays(), nullptr);
    std::string renderer;
    EXPECT_TRUE(PVX::GPU::GetRendererName(renderer));
    EXPECT_FALSE(renderer.empty());
    // There is no result to compare. A failing probe ends the process, so coming back from both
    // calls is the check.
    PVX_TriggerGPUSwitch();
    PVX_TriggerGPUSwitch();  // once only
}

TEST(DeviceContextGpuProbeDeathTest, FailedProbeExitsWithOne) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    // The block runs in a child process, so its environment changes do not reach the other tests.
    // Should the probe return, exit(0) gives the wrong code and the test fails. The "probing" text
    // shows that the child got past Init, so an exit with 1 before the probe does not count.
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            setenv("PVX_MSGBOX", "auto", 1);  // the fatal alert must not wait for a click
            setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so.1", 1);  // no OpenGL context can be made
            PVX::SDL::Init();
            std::fprintf(stderr, "probing\n");
            PVX_TriggerGPUSwitch();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "probing");
}

}  // namespace
