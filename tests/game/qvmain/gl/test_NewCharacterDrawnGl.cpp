// The new-character road on the display: the class selection, a candidate,
// the quick path and the portrait screen, whose portrait is read back from
// the drawn frame while it pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CClientShellServices.h"
#include "CQVCCreature.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiManager.h"
#include "CQVGuiPortraitCharGen.h"
#include "CQVGuiQuickOrCustomPanel.h"
#include "CQVGuiQuickPanel.h"
#include "DrawnGlFixture.h"

namespace {

constexpr int kCharHeight = drawngl::kHeight;

struct CharRgb {
    int r, g, b;
};

class NewCharacterDrawnGl : public drawngl::DrawnGame {
protected:
    // The pixel at x, y (from the top) of a drawn frame.
    CharRgb DrawAndRead(int x, int y) {
        OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
        EXPECT_EQ(m_client->MainLoop(), 0);
        unsigned char rgba[4] = {0, 0, 0, 0};
        drawngl::ReadBack(x, kCharHeight - 1 - y, 1, 1, rgba);
        drawngl::Swap();
        return {rgba[0], rgba[1], rgba[2]};
    }
    // A press of the control's activation, then a frame.
    void Press(CQVGuiControl& control, int event = CQVGuiControl::kEventAccept) {
        control.HandleInputEvent(event, 1);
        Frame();
    }
    CQVGuiPanel* Top() { return m_client->GetQVGuiManager()->GetTopModalPanel(); }
};

TEST_F(NewCharacterDrawnGl, PortraitScreenDrawsThePortraitItPagesTo) {
    ASSERT_EQ(g_cClientShellServices.CreateServer(), 1);
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    auto* selection = new CQVGuiClassSelection(manager, CQelString("001grl"));
    manager->AddPanel(selection, CQVGuiManager::kAddFullScreen, 1);
    for (int i = 0; i < 5; ++i)
        Frame();

    // The fourth candidate (female warden), then the quick path, then
    // its portrait step.
    Press(selection->GetButton(3));
    ASSERT_NE(dynamic_cast<CQVGuiQuickOrCustomPanel*>(Top()), nullptr);
    EXPECT_EQ(selection->GetPickedCandidate(), selection->GetCandidate(3));
    Press(static_cast<CQVGuiQuickOrCustomPanel*>(Top())->GetQuickButton());
    auto* quick = dynamic_cast<CQVGuiQuickPanel*>(Top());
    ASSERT_NE(quick, nullptr);
    Press(quick->GetStepButton(0));
    auto* portrait = dynamic_cast<CQVGuiPortraitCharGen*>(Top());
    ASSERT_NE(portrait, nullptr);

    // The portrait shows its row's flat colour (the demo's female rows 4
    // to 7); the right arrow pages on to the next row and colour.
    const CharRgb kFemale[4] = {{200, 60, 200}, {200, 200, 40}, {120, 40, 120}, {220, 220, 220}};
    CQVCCreature* candidate = selection->GetCandidate(3);
    for (int page = 0; page < 2; ++page) {
        const int row = candidate->GetPortraitId();
        ASSERT_GE(row, 4);
        ASSERT_LE(row, 7);
        const CharRgb want = kFemale[row - 4];
        const CharRgb got = DrawAndRead(255, 250);
        EXPECT_NEAR(got.r, want.r, 8) << row;
        EXPECT_NEAR(got.g, want.g, 8) << row;
        EXPECT_NEAR(got.b, want.b, 8) << row;
        portrait->HandleInputEvent(CQVGuiControl::kEventRight, 1);
        Frame();
        EXPECT_EQ(candidate->GetPortraitId(), row == 7 ? 4 : row + 1);
    }
    // Accept: back on the quick path at the name step.
    portrait->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();
    EXPECT_EQ(Top(), quick);
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepName);
}

}  // namespace
