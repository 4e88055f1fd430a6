// The player's saved brightness in the running client on the display, with
// no window manager to activate the render window (Xvfb sends no focus or
// activation events): the renderer's gamma exponent is the setting's from
// the start, and the frame as swapped is the drawn frame raised to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiMainMenu.h"
#include "DrawnGlFixture.h"
#include "GLRender.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "PVXPaths.h"
#include "WinMain.h"

namespace {

using drawngl::kHeight;
using drawngl::kWidth;

class BrightnessInPlayGl : public drawngl::DrawnGame {
protected:
    void SetUp() override {
        // The settings file as the graphics options screen saves it, before
        // the client starts and reads it.
        std::string path;
        ASSERT_TRUE(PVX::TranslatePath(CClientOptions::kSettingsFile, path));
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("[Graphics Options]\r\nBrightness=100\r\n", file);
        std::fclose(file);
        drawngl::DrawnGame::SetUp();
    }
};

TEST_F(BrightnessInPlayGl, TheSavedBrightnessIsDrawnWithNoWindowManager) {
    Frame();
    EXPECT_EQ(m_client->GetClientOptions()->m_nBrightness, 100);
    const float gamma = m_client->GetClientOptions()->GetGammaSetting();
    EXPECT_FLOAT_EQ(gamma, 0.23f);
    EXPECT_FLOAT_EQ(g_fGammaExponent, gamma);

    // The title menu, as the program shows it after its start.
    m_client->BeginIntro();
    m_client->DisplayMainMenu(1);
    auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
    for (int i = 0; i < 400 && (menu == nullptr || !menu->IsReady()); ++i) {
        Frame();
        menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
    }
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsReady());
    EXPECT_FLOAT_EQ(g_fGammaExponent, gamma);

    // A frame, read back before and after the pass the swap runs first.
    std::vector<unsigned char> before(static_cast<size_t>(kWidth) * kHeight * 4);
    std::vector<unsigned char> after(before.size());
    OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
    ASSERT_EQ(m_client->MainLoop(), 0);
    drawngl::ReadBack(0, 0, kWidth, kHeight, before.data());
    GLRender::RenderGammaCorrection();
    drawngl::ReadBack(0, 0, kWidth, kHeight, after.data());
    drawngl::Swap();

    int midTones = 0, wrong = 0;
    for (size_t at = 0; at < before.size(); ++at) {
        if (at % 4 == 3) {
            continue;
        }
        const double expected = 255.0 * std::pow(before[at] / 255.0, static_cast<double>(gamma));
        if (before[at] >= 20 && before[at] <= 200) {
            ++midTones;
        }
        if (std::fabs(after[at] - expected) > 3.0) {
            ++wrong;
        }
    }
    EXPECT_GT(midTones, 1000);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
