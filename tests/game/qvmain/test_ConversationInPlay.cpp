// The running game on the demo data: the player talks to the guard, the
// letterbox bars slide in, the guard's line shows once the bottom bar is in
// place and the replies are listed by number; the player picks one with
// its number key, the conversation ends and play is restored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVGuiContainer.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogLetterbox.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "NewGameFixture.h"
#include "OzmGlobals.h"

namespace {

using newgame::NewGame;

class ConversationInPlay : public NewGame {
protected:
    // Frames until the condition holds (at most count).
    template <class Condition>
    bool FramesUntil(int count, Condition done) {
        for (int i = 0; i < count && !done(); ++i) {
            usleep(10000);
            Frame();
        }
        return done();
    }
};

TEST_F(ConversationInPlay, TalkingToTheGuardShowsTheLetterboxAndNumberedReplies) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVSCreature* guard = ServerObject("demo_guard")->AsQVSCreature();
    ASSERT_NE(guard, nullptr);
    CGuiInGame* gui = m_client->GetInGameGui();
    CQVGuiManager* manager = m_client->m_pcInternal->m_pGuiManager;
    ASSERT_TRUE(gui != nullptr && manager != nullptr);
    CQVCCreature* twin = nullptr;
    ASSERT_TRUE(FramesUntil(80, [&] {
        twin = m_client->GetCreatureByGameObjectID(guard->m_idSelf | 0x80000000u);
        return twin != nullptr;
    }));
    ASSERT_TRUE(manager->PanelExists(gui->m_pHud)) << "play: the HUD is up";

    twin->ActionInitiateDialog(0, m_client->GetPlayerCreature());
    CQVGuiDialogCinematic* panel = gui->m_pDialogCinematic;
    ASSERT_TRUE(FramesUntil(800, [&] { return panel->m_cReplyList.GetNumControls() == 2; }))
        << "the guard's replies are listed";
    EXPECT_EQ(gui->GetGlobalDialogState(), 1);
    EXPECT_TRUE(g_bLetterBoxMode);
    for (int which : {CGuiInGame::kLetterboxTop, CGuiInGame::kLetterboxBottom, CGuiInGame::kLetterboxMiddle})
        EXPECT_TRUE(manager->PanelExists(gui->m_apLetterboxes[which])) << which;
    EXPECT_EQ(gui->m_apLetterboxes[CGuiInGame::kLetterboxBottom]->m_bInPlace, 1);
    EXPECT_EQ(gui->m_apLetterboxes[CGuiInGame::kLetterboxTop]->m_bInPlace, 1);
    EXPECT_GT(g_Letterbox_top, 0);
    EXPECT_LT(g_Letterbox_bottom, manager->GetHeight());
    EXPECT_TRUE(manager->PanelExists(panel));
    EXPECT_FALSE(manager->PanelExists(gui->m_pHud)) << "the HUD gives way to the conversation";
    EXPECT_EQ(m_client->m_pcInternal->GetInputClass(), 3);
    EXPECT_STREQ(panel->GetTopPanel()->m_cLabel.GetText().CStr(), "Halt. The door behind me is mine to open.")
        << "the line is repeated above the replies";
    EXPECT_STREQ(panel->m_cReplyList.GetControl(0)->AsLabel()->GetText().CStr(), "1. Open it, please.");
    EXPECT_STREQ(panel->m_cReplyList.GetControl(1)->AsLabel()->GetText().CStr(), "2. Goodbye.");
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Gate"), 0);

    // The player presses "1": the choice goes to the guard, whose reply
    // script has him open the door and whose conversation ends there.
    EXPECT_EQ(manager->HandleInputEvent(254, 1), 1);
    ASSERT_TRUE(
        FramesUntil(200, [&] { return guard->m_pDialog == nullptr && gui->GetGlobalDialogState() == 0; }));
    Frame();
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Gate"), 1) << "the chosen reply's script ran";
    EXPECT_EQ(gui->m_bDialogShown, 0);
    EXPECT_FALSE(g_bLetterBoxMode);
    for (int which : {CGuiInGame::kLetterboxTop, CGuiInGame::kLetterboxBottom, CGuiInGame::kLetterboxMiddle})
        EXPECT_FALSE(manager->PanelExists(gui->m_apLetterboxes[which])) << which;
    EXPECT_FALSE(manager->PanelExists(panel));
    EXPECT_FALSE(manager->PanelExists(panel->GetTopPanel()));
    EXPECT_EQ(m_client->m_pcInternal->GetInputClass(), 0) << "play is restored";
    EXPECT_TRUE(manager->PanelExists(gui->m_pHud));
}

// A conversation that starts while the player loots a container closes the
// container screen and, with the free-look camera option, brings the camera
// back behind the player with its indicator; the enemy sighted is kept.
TEST_F(ConversationInPlay, AConversationStartingClosesTheContainerScreen) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVSCreature* guard = ServerObject("demo_guard")->AsQVSCreature();
    CGameObject* locker = ServerObject("lockertsfinv");
    ASSERT_TRUE(guard != nullptr && locker != nullptr);
    CGuiInGame* gui = m_client->GetInGameGui();
    CQVGuiManager* manager = m_client->m_pcInternal->m_pGuiManager;
    ASSERT_TRUE(gui != nullptr && manager != nullptr && gui->m_pContainer != nullptr);
    ASSERT_TRUE(FramesUntil(80, [&] {
        return m_client->GetCreatureByGameObjectID(guard->m_idSelf | 0x80000000u) != nullptr;
    }));
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(locker->m_idSelf | 0x80000000u),
              1);
    ASSERT_TRUE(FramesUntil(400, [&] { return manager->PanelExists(gui->m_pContainer) != 0; }))
        << "the locker's container screen is up";
    CClientQelAppInternal* app = m_client->m_pcInternal;
    app->m_bEnemySighted = 1;
    app->m_cOptions.m_nCameraMode = QV_CAMERA_MODE_FREELOOK;
    g_bShowIndicator = 0;

    CQVCCreature* player = m_client->GetPlayerCreature();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(guard->StartDialog(player->m_idSelf & ~0x80000000u, CQelString(""), 0), 1);
    EXPECT_FALSE(manager->PanelExists(gui->m_pContainer)) << "the container screen gives way";
    EXPECT_EQ(app->m_bEnemySighted, 1) << "the enemy already sighted is not announced again after the talk";
    EXPECT_EQ(g_bShowIndicator, 1);
    ASSERT_TRUE(FramesUntil(800, [&] { return gui->m_pDialogCinematic->m_cReplyList.GetNumControls() == 2; }))
        << "the guard's replies are listed";
    guard->StopDialog();
    ASSERT_TRUE(FramesUntil(200, [&] { return gui->GetGlobalDialogState() == 0; }));
}

// A conversation that hides its participants' head items (UnequipHItem)
// hides the player's through the client and shows it again at its end.
TEST_F(ConversationInPlay, HeadItemsHideForTheConversationAndComeBack) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVCCreature* player = m_client->GetPlayerCreature();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(g_cQVSDialogServices.ShowEquipment, nullptr);
    EXPECT_EQ(player->m_bHeadItemHidden, 0);
    EXPECT_EQ(g_cQVSDialogServices.ShowEquipment(player->m_idSelf, 1, 0), 1);
    EXPECT_EQ(player->m_bHeadItemHidden, 1);
    EXPECT_EQ(g_cQVSDialogServices.ShowEquipment(player->m_idSelf, 1, 1), 1);
    EXPECT_EQ(player->m_bHeadItemHidden, 0);
}

}  // namespace
