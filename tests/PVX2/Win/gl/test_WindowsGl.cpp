/*
 * Switches one open OpenGL window to full screen and back, checking that its client area stays
 * 1024x768 while the SDL window takes the size of the display. The test is a single sequence: the
 * window and the context made at the start live through both mode changes, and each step relies on
 * the one before.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "HWND_Mac.h"
#include "PVXSDL.h"
#include "PVXSDLBackBuffer.h"
#include "WinMsgClasses.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

// After the Windows headers.
#include "GlWindowTest.h"

namespace {

class WindowsGlTest : public GlWindowTest {
protected:
    WindowsGlTest() : GlWindowTest("RenderWindowClass") {}
};

TEST_F(WindowsGlTest, RenderWindowOpensAtLogicalSizeAndFullScreenScalesIt) {
    HWND window = CreateWindowExA(0, "RenderWindowClass", "Render Window", 0, 0, 0, 1024, 768, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Window* sdlWindow = window->GetSDLWindow();
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "Render Window");
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    SDL_GLContext context = PVX::SDL::CreateGlContext(sdlWindow, 24, 8, 0, false);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    // Framebuffer 0 is the window's own. At windowed size nothing needs scaling, so no separate
    // buffer exists yet.
    EXPECT_EQ(PVX::SDL::GetBackBufferFramebuffer(), 0u);

    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    DEVMODEA mode{};
    mode.dmPelsWidth = 1024;
    mode.dmPelsHeight = 768;
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(w, display.w);
    EXPECT_EQ(h, display.h);
    // The scale is logical size over real size, for each axis on its own. On a 1920x1080 display
    // it is 1024 / 1920 = 0.533 across and 768 / 1080 = 0.711 down, so one factor cannot serve
    // both axes.
    EXPECT_DOUBLE_EQ(window->GetScaleX(), 1024.0 / display.w);
    EXPECT_DOUBLE_EQ(window->GetScaleY(), 768.0 / display.h);
    SDL_Rect logical{};
    PVX::Display::GetLogicalBounds(logical, 0);
    EXPECT_EQ(logical.w, 1024);
    EXPECT_EQ(logical.h, 768);

    // Drawing goes to the logical-size buffer; presenting scales it into the
    // window's own back buffer.
    if (display.w != 1024 || display.h != 768) {
        ASSERT_NE(PVX::SDL::GetBackBufferFramebuffer(), 0u);
        auto clearColor = Gl<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor");
        auto clear = Gl<void(APIENTRY*)(GLbitfield)>("glClear");
        auto readPixels =
            Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
        auto bindFramebuffer = Gl<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        clearColor(1.0f, 0.0f, 0.0f, 1.0f);
        clear(GL_COLOR_BUFFER_BIT);
        PVX::SDL::PresentBackBuffer(sdlWindow);
        // The read has to name framebuffer 0 to see the window's back buffer and not the logical
        // one. It also has to come before the swap, after which the back buffer's contents are
        // undefined.
        bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        unsigned char pixel[4] = {0, 0, 0, 0};
        readPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        PVX::SDL::SwapWindow(sdlWindow);
        EXPECT_NE(PVX::SDL::GetBackBufferFramebuffer(), 0u);
    }

    // The same mode without CDS_FULLSCREEN goes back to a window, and the separate buffer goes
    // with the full screen.
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(PVX::SDL::GetBackBufferFramebuffer(), 0u);
    // The context is made non-current before it is deleted, and the window outlives it.
    SDL_GL_MakeCurrent(sdlWindow, nullptr);
    PVX::SDL::DeleteGlContext(context);
    EXPECT_EQ(DestroyWindow(window), 1);
}

}  // namespace
