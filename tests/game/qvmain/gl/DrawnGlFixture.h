#pragma once
// The demo game started the production way on the display (Xvfb, Mesa's
// software renderer) at 800 x 600, driven by the game's own frame loop,
// with frames read back from the back buffer before the swap. Every frame
// of the loop is watched (PictureWatch): while the world moves (its clock
// runs, a screen opens or closes on top) the picture the window shows must
// change within the watchdog's limit, and a load must end within its own;
// else the check fails with the game's thread stacks and the still-frame
// skip's state.
#include <gtest/gtest.h>

#include <SDL2/SDL_opengl.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "GLRender.h"
#include "GuiState.h"
#include "GuiStateFile.h"
#include "ImageWriter.h"
#include "MacWGL.h"
#include "NewGameFixture.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"
#include "PVXSDL.h"
#include "PictureWatch.h"
#include "ProcessStacks.h"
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
public:
    CQVGuiManager* Manager() { return m_client->GetQVGuiManager(); }
    // The layout of the panel on top: the top modal one, else the last
    // visible panel listed that is no overlay (the bars over every screen
    // in play and a bark), as a watcher outside reads it from the state file.
    std::string TopLayout() {
        if (CQVGuiPanel* modal = Manager()->GetTopModalPanel())
            return modal->GetLayoutName();
        std::string top;
        for (int i = 0; i < Manager()->GetPanelCount(); ++i) {
            CQVGuiPanel* panel = Manager()->GetPanel(i);
            if (panel == nullptr || !panel->GetFlag(CQVGuiPanel::kVisible) ||
                panel->GetFlag(CQVGuiPanel::kDeletePending))
                continue;
            const std::string name = panel->GetLayoutName();
            if (!outside::GuiState::Overlay(name))
                top = name;
        }
        return top;
    }

    // The still-frame skip's state, for a frozen picture's report.
    static std::string StillFrameState() {
        char text[400];
        std::snprintf(text, sizeof text,
                      "still-frame skip: on %d, installed %d, probing %d, partial %d, withheld %d; frames skipped %lu, "
                      "swaps %lu, partial frames %lu, held draws into textures %lu; loop frames %lu\n",
                      OzmStillFrame::s_bEnabled ? 1 : 0, OzmStillFrame::Installed() ? 1 : 0,
                      OzmStillFrame::Probing() ? 1 : 0, OzmStillFrame::Partial() ? 1 : 0,
                      OzmStillFrame::Withheld() ? 1 : 0, OzmStillFrame::SkippedFrames(), OzmStillFrame::SwapCount(),
                      OzmStillFrame::PartialFrames(), OzmStillFrame::HeldTextureDraws(), FrameLoopFrameCount());
        return text;
    }

protected:
    // The clock the watchdog's limits count on.
    virtual double WatchSeconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // After a frame of the loop: what the world did, and every few frames
    // the picture shown. The window shows what the last swap showed: the
    // back buffer is read (a sampled hash) only when a swap came since the
    // last look, and the skip's own drawing leaves it as the swap left it.
    void WatchThePicture() {
        if (g_hRenderWnd == nullptr || g_pAppManager == nullptr || m_client == nullptr)
            return;
        const double now = WatchSeconds();
        const GuiStateFile::World world = GuiStateFile::WorldOf(m_client, g_pAppManager->m_pServer);
        m_picture.World(world.state, world.clock, TopLayout(), now);
        if (++m_watchFrames % kWatchEvery == 0 && m_picture.PictureDue(now))
            m_picture.Picture(ShownPicture(), now);
        if (m_picture.Fault().empty() || m_watchReported)
            return;
        m_watchReported = true;
        ADD_FAILURE() << "the picture's watchdog: " << m_picture.Fault() << "\n"
                      << StillFrameState() << "the game's thread stacks:\n"
                      << ThreadStacks(getpid());
    }
    // The sampled hash of the picture the window shows.
    virtual uint64_t ShownPicture() {
        if (OzmStillFrame::SwapCount() != m_watchedSwaps || m_picture.Pictures() == 0) {
            m_watchedSwaps = OzmStillFrame::SwapCount();
            std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
            ReadBack(0, 0, kWidth, kHeight, rgba.data());
            m_watchedHash = PictureWatch::Hash(rgba);
        }
        return m_watchedHash;
    }
    static constexpr unsigned kWatchEvery = 3;
    PictureWatch m_picture{PictureWatch::kFrozenSeconds, 150.0};
    unsigned long m_watchFrames = 0, m_watchedSwaps = 0;
    uint64_t m_watchedHash = 0;
    bool m_watchReported = false;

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
        WatchThePicture();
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
