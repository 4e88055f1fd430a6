// The pad's quick menu drawn over the running demo game: the selected icon
// shows its highlight picture, the others their normal one, over the
// backdrop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "DrawnGlFixture.h"

namespace {

using drawngl::kHeight;
using drawngl::kWidth;

// Opens the quick menu in the running demo game, reads one drawn frame back and compares three of
// its pixels with expected colours. The menu's own extents give the points, QuickMenuPixel fetches
// each colour and QuickMenuNear judges it. The game must be in play and the menu open before the
// frame is taken.
struct QuickMenuRgb {
    int r, g, b;
};

QuickMenuRgb QuickMenuPixel(const std::vector<unsigned char>& rgba, int x, int y) {
    // The frame's rows run from the bottom up, so y 0 reads row kHeight - 1. Nothing checks x and
    // y, which must lie inside the frame.
    const size_t at = 4 * (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x));
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

// Each channel may differ by 8 either way: for 90, 98 passes and 99 fails.
bool QuickMenuNear(const QuickMenuRgb& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
}

class PeripheryDrawnGl : public drawngl::DrawnGame {};

TEST_F(PeripheryDrawnGl, TheQuickMenuDrawsItsIconsOverTheBackdrop) {
    EnterDemoArea();
    // A fatal failure inside EnterDemoArea leaves only that function, so the test must stop
    // itself.
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(WaitForPlay());
    CClientQelAppInternal* client = m_client->m_pcInternal;
    CGuiInGame* gui = client->m_pInGameGui;
    client->m_pGuiManager->HandleInputEvent(42, 1);
    CQVGuiMainInterface::CQVGamepadMenuIos* menu = gui->m_pHud->m_pQuickMenu;
    ASSERT_EQ(client->m_pGuiManager->GetTopModalPanel(), menu);
    const std::vector<unsigned char> rgba = DrawAndRead();
    if (const char* shot = std::getenv("QEL_QUICKMENU_SHOT"))
        std::ofstream(shot, std::ios::binary) << drawngl::FrameTga(rgba);
    auto centre = [&](int item) {
        const CQVGuiExtent& e = menu->m_aItems[item].GetExtent();
        return QuickMenuPixel(rgba, e.m_nLeft + e.m_nWidth / 2, e.m_nTop + e.m_nHeight / 2);
    };
    // Item 0 is selected: the map's highlight; the save icon its normal one.
    const QuickMenuRgb map = centre(CQVGuiMainInterface::CQVGamepadMenuIos::kItemMap);
    EXPECT_TRUE(QuickMenuNear(map, 90, 200, 250)) << map.r << "," << map.g << "," << map.b;
    const QuickMenuRgb save = centre(CQVGuiMainInterface::CQVGamepadMenuIos::kItemSave);
    EXPECT_TRUE(QuickMenuNear(save, 160, 120, 40)) << save.r << "," << save.g << "," << save.b;
    const CQVGuiExtent& back = menu->m_cBackdrop.GetExtent();
    // Taken 8 pixels in from the corner, not at the centre as for the icons.
    const QuickMenuRgb backdrop = QuickMenuPixel(rgba, back.m_nLeft + 8, back.m_nTop + 8);
    EXPECT_TRUE(QuickMenuNear(backdrop, 20, 30, 40)) << backdrop.r << "," << backdrop.g << "," << backdrop.b;
}

}  // namespace
