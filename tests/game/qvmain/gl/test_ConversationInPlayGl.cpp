// The demo's conversation drawn by the real device on the display at
// 800 x 600: while the player talks to the guard, black bars frame the
// picture at the top and the bottom, the scene shows between them, and the
// numbered replies are written in the bottom bar in the conversation text
// colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogLetterbox.h"
#include "CQVGuiManager.h"
#include "CQVSCreature.h"
#include "DrawnGlFixture.h"

namespace {

constexpr int kDialogWidth = drawngl::kWidth;
constexpr int kDialogHeight = drawngl::kHeight;

class ConversationInPlayGl : public drawngl::DrawnGame {
protected:
    // The frame as drawn, RGBA, bottom row first.
    std::vector<unsigned char> DrawAndCapture() { return DrawAndRead(); }
    // The pixel's red, green and blue summed, y from the top.
    static const unsigned char* PixelAt(const std::vector<unsigned char>& rgba, int x, int y) {
        return &rgba[4 *
                     (static_cast<size_t>(kDialogHeight - 1 - y) * kDialogWidth + static_cast<size_t>(x))];
    }
};

TEST_F(ConversationInPlayGl, TheBarsFrameTheSceneAndTheRepliesAreWrittenInTheBottomBar) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    for (int i = 0; i < 600 && (gui->IsGlobalFading() || gui->IsGlobalFadeObscuring()); ++i)
        Frame();
    CQVSCreature* guard = ServerObject("demo_guard")->AsQVSCreature();
    ASSERT_NE(guard, nullptr);
    CQVCCreature* twin = nullptr;
    for (int i = 0; i < 80 && twin == nullptr; ++i) {
        Frame();
        twin = m_client->GetCreatureByGameObjectID(guard->m_idSelf | 0x80000000u);
    }
    ASSERT_NE(twin, nullptr);
    twin->ActionInitiateDialog(0, m_client->GetPlayerCreature());
    CQVGuiDialogCinematic* panel = gui->m_pDialogCinematic;
    for (int i = 0; i < 1200 && panel->m_cReplyList.GetNumControls() != 2; ++i)
        Frame();
    ASSERT_EQ(panel->m_cReplyList.GetNumControls(), 2);
    const std::vector<unsigned char> frame = DrawAndCapture();

    // b = (600 - int(800 / 2.333333)) / 2 = 129; with the replies up the
    // top bar holds the line's panel: its height plus the safe margin,
    // b - 5 = 124. The bottom bar starts at min(600 - 129, 600 - 100) = 471,
    // or higher for a taller line.
    EXPECT_EQ(g_Letterbox_top, 124);
    EXPECT_LE(g_Letterbox_bottom, 471);
    for (int y : {2, 60, 120}) {
        const unsigned char* p = PixelAt(frame, 10, y);
        EXPECT_LE(p[0] + p[1] + p[2], 6) << "the top bar is black at y " << y;
    }
    for (int y : {g_Letterbox_bottom + 3, 597}) {
        const unsigned char* p = PixelAt(frame, 10, y);
        EXPECT_LE(p[0] + p[1] + p[2], 6) << "the bottom bar is black at y " << y;
    }
    int scene = 0;
    for (int x = 0; x < kDialogWidth; x += 8) {
        const unsigned char* p = PixelAt(frame, x, kDialogHeight / 2);
        scene += p[0] + p[1] + p[2] > 30 ? 1 : 0;
    }
    EXPECT_GT(scene, 0) << "the scene shows between the bars";
    // The replies' text colour (0.1, 0.7, 0.55) in the bottom bar.
    int text = 0;
    for (int y = g_Letterbox_bottom; y < kDialogHeight; ++y) {
        for (int x = 0; x < kDialogWidth; ++x) {
            const unsigned char* p = PixelAt(frame, x, y);
            text += p[1] > 120 && p[1] > p[0] + 60 && p[2] > p[0] + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(text, 20) << "the replies are written in the bottom bar";
}

}  // namespace
