#pragma once
// The demo game started the production way on the display (Xvfb, Mesa's
// software renderer) at 800 x 600, driven by the game's own frame loop,
// with frames read back from the back buffer before the swap.
#include <gtest/gtest.h>

#include <SDL2/SDL_opengl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "GLRender.h"
#include "ImageWriter.h"
#include "MacWGL.h"
#include "NewGameFixture.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "PVXSDL.h"
#include "WinDeviceContext.h"
#include "WinMain.h"
#include "WinMainFrameLoop.h"
#include "WinWindows.h"

namespace drawngl {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

template <class T>
T GlEntry(const char* name) {
    return reinterpret_cast<T>(wglGetProcAddress(name));
}

// x, y, width, height of the back buffer, RGBA, bottom row first.
inline void ReadBack(int x, int y, int width, int height, unsigned char* rgba) {
    GlEntry<void(APIENTRY*)(GLenum)>("glReadBuffer")(GL_BACK);
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// A frame read back whole (RGBA, bottom row first) as a 24-bit TGA.
inline std::string FrameTga(const std::vector<unsigned char>& rgba) {
    qeltest::TgaImage image;
    image.width = kWidth;
    image.height = kHeight;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        image.pixels += std::string{static_cast<char>(rgba[i + 2]), static_cast<char>(rgba[i + 1]),
                                    static_cast<char>(rgba[i])};
    }
    return qeltest::WriteTga(image);
}

inline void Swap() {
    HDC dc = GetDC(g_hRenderWnd);
    GLRender::SwapBuffers(dc);
    ReleaseDC(g_hRenderWnd, dc);
}

class DrawnGame : public newgame::NewGame {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no display";
        }
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        // The game's window is made first, as the program makes it before
        // the client starts: its visual carries the depth and stencil
        // buffers the device asks for (a window the device made itself
        // would take whatever SDL was last asked, no stencil in a fresh
        // process).
        if (g_hRenderWnd == nullptr) {
            PVX::SDL::Init();
            ASSERT_EQ(InitOpenGLWindow(nullptr, 1), 1);
        }
        FrameLoopStart();
        StartGame(nullptr);
    }
    void TearDown() override {
        newgame::NewGame::TearDown();
        // A check that drew the world alone (the HUD's switch off) leaves
        // the HUD shown, as the program starts, for the next in the process.
        g_bShowIndicator = 1;
        if (g_hRenderWnd != nullptr) {
            ::DestroyWindow(g_hRenderWnd);
            g_hRenderWnd = nullptr;
        }
    }
    // One frame of the game's own loop: the passes that only take a window
    // message come first.
    void Frame() override {
        const unsigned long before = FrameLoopFrameCount();
        for (int pass = 0; pass < 100 && FrameLoopFrameCount() == before; ++pass) {
            EXPECT_TRUE(FrameLoopPass(nullptr));
        }
    }
    // The area as the player first sees it: the fade-in over and no modal
    // panel (the tutorial box) in the way.
    void WaitForPlay() {
        CClientQelAppInternal* client = m_client->m_pcInternal;
        CGuiInGame* gui = client->m_pInGameGui;
        for (int i = 0; i < 600 && (!client->m_pGuiManager->IsModalStackEmpty() || gui->IsGlobalFading() ||
                                    gui->IsGlobalFadeObscuring());
             ++i) {
            if (client->m_pGuiManager->GetTopModalPanel() == gui->m_pTutorialWindow)
                gui->m_pTutorialWindow->HandleInputEvent(40, 1);
            Frame();
        }
        ASSERT_EQ(client->m_pGuiManager->IsModalStackEmpty(), 1);
    }
    // A frame as the loop draws it (the client's, then the server's step),
    // read back whole before the swap.
    std::vector<unsigned char> DrawAndRead() {
        OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
        EXPECT_EQ(m_client->MainLoop(), 0);
        if (CServerQelApp* server = g_pAppManager->m_pServer) {
            EXPECT_EQ(server->MainLoop(), 0);
        }
        std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        ReadBack(0, 0, kWidth, kHeight, rgba.data());
        Swap();
        return rgba;
    }
};

}  // namespace drawngl
