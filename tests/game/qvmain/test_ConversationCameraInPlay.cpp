// The running game on the demo data: the demo area's placeable camera
// reaches the in-game GUI with the area; talking to the guard puts the
// conversation camera on the module camera, the guard's line is a shot of
// guard and player, the player's first answer is filmed by the placeable
// camera, and closing the conversation gives the player back the follow
// camera. The terminal's conversation shows in the computer panel with the
// leader's spikes and repair parts, and its camera line shows the area's
// camera view in the panel's place.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "COzmObject.h"
#include "CQVBehaviorCamera.h"
#include "CQVBehaviorCameraDialog.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogComputer.h"
#include "CQVGuiDialogComputerCamera.h"
#include "CQVGuiManager.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CQelSoundSource.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class ConversationCameraInPlay : public NewGame {
protected:
    template <class Condition>
    bool FramesUntil(int count, Condition done) {
        for (int i = 0; i < count && !done(); ++i) {
            usleep(10000);
            Frame();
        }
        return done();
    }
    CQVBehaviorCameraDialog* DialogCamera() {
        CQVCModule* module = m_client->m_pcInternal->m_pModule;
        COzmBehavior* behavior = module != nullptr ? module->CameraBehavior(QV_CAMERA_DIALOG) : nullptr;
        return behavior != nullptr ? static_cast<CQVBehaviorCameraDialog*>(behavior) : nullptr;
    }
};

TEST_F(ConversationCameraInPlay, TheGuardsConversationIsFilmedByShotAndPlaceableCamera) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    // The area's camera list came with the area.
    ASSERT_EQ(gui->m_nPlaceableCameraCount, 1);
    const CGuiInGame::PlaceableCamera* placed = gui->GetPlaceableCamera(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_nId, 1);
    EXPECT_EQ(placed->m_fHeight, 1.7f);
    EXPECT_EQ(CQVSArea::s_cSaveCalls.GetPlaceableCameraCount(), 1) << "a save writes the camera back";

    CQVSCreature* guard = ServerObject("demo_guard")->AsQVSCreature();
    ASSERT_NE(guard, nullptr);
    CQVCCreature* twin = nullptr;
    ASSERT_TRUE(FramesUntil(80, [&] {
        twin = m_client->GetCreatureByGameObjectID(guard->m_idSelf | 0x80000000u);
        return twin != nullptr;
    }));
    EXPECT_EQ(g_cQVCCreatureServices.IsShotCameraActive(), 0);
    EXPECT_EQ(DialogCamera(), nullptr);

    twin->ActionInitiateDialog(0, m_client->GetPlayerCreature());
    CQVGuiDialogCinematic* panel = gui->m_pDialogCinematic;
    ASSERT_TRUE(FramesUntil(800, [&] { return gui->m_oidDialogSpeaker != 0x7F000000; }))
        << "the guard's line arrives";
    ASSERT_NE(DialogCamera(), nullptr) << "the conversation camera films the line";
    EXPECT_EQ(g_cQVCCreatureServices.IsShotCameraActive(), 1);

    ASSERT_TRUE(FramesUntil(800, [&] { return panel->m_cReplyList.GetNumControls() == 2; }))
        << "the guard's replies are listed";
    // The first answer's shot is the area's camera 1, raised by its height.
    CQVBehaviorCameraDialog* shot = DialogCamera();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->m_nShotKind, CQVBehaviorCameraDialog::kFixedShot);
    EXPECT_NEAR(shot->m_vShotPosition.x, 1.5f, 1e-4f);
    EXPECT_NEAR(shot->m_vShotPosition.y, 3.5f, 1e-4f);
    EXPECT_NEAR(shot->m_vShotPosition.z, 1.7f, 1e-4f);
    EXPECT_EQ(gui->m_bComputerShotActive, 1);
    EXPECT_EQ(gui->m_fDialogMicRange, 4.0f) << "the camera's microphone places the listener of 3D sound";
    // The frames go on filming from there.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(DialogCamera(), shot);

    EXPECT_EQ(m_client->m_pcInternal->m_pGuiManager->HandleInputEvent(254, 1), 1);
    ASSERT_TRUE(
        FramesUntil(200, [&] { return guard->m_pDialog == nullptr && gui->GetGlobalDialogState() == 0; }));
    Frame();
    EXPECT_EQ(DialogCamera(), nullptr) << "the follow camera is back";
    EXPECT_EQ(g_cQVCCreatureServices.IsShotCameraActive(), 0);
    EXPECT_EQ(gui->m_bComputerShotActive, 0);
    EXPECT_EQ(gui->m_nPlaceableCameraCount, 1) << "the area keeps its cameras";
}

TEST_F(ConversationCameraInPlay, TheTerminalTalksInTheComputerPanelAndShowsTheCameraView) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CGuiInGame* gui = m_client->GetInGameGui();
    CQVGuiManager* manager = m_client->m_pcInternal->m_pGuiManager;
    ASSERT_TRUE(gui != nullptr && manager != nullptr);
    CGameObject* found = ServerObject("demo_terminal");
    CQVSObject* terminal = found != nullptr ? found->AsQVSObject() : nullptr;
    ASSERT_NE(terminal, nullptr);
    CQVSCreature* player = Server()->GetCreatureByGameObjectID(Server()->GetPlayerCreatureId());
    ASSERT_NE(player, nullptr);
    // Two stacks of spikes (3 and 4), a repair part and something else.
    const struct {
        const char* tag;
        uint32_t size;
    } carried[] = {{"k_computer_spike", 3}, {"k_computer_spike", 4}, {"k_repair_part", 2}, {"k_other", 5}};
    for (const auto& c : carried) {
        CQVSItem* item = new CQVSItem();
        item->m_sTag = CQelString(c.tag);
        item->m_nStackSize = c.size;
        ASSERT_TRUE(player->GetItemRepository(1)->AddItem(&item, 0, 0, 0));
    }

    // The player uses the terminal, whose use script begins its conversation.
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(terminal->m_idSelf |
                                                                                       0x80000000u),
              1);
    CQVGuiDialogComputer* panel = nullptr;
    ASSERT_TRUE(FramesUntil(800, [&] {
        panel = gui->m_pDialogComputer;
        return panel != nullptr && panel->m_cReplyList.GetNumControls() == 3;
    })) << "the terminal's answers are listed";
    EXPECT_EQ(gui->m_pCurrentDialogPanel, panel);
    EXPECT_TRUE(manager->PanelExists(panel));
    EXPECT_FALSE(manager->PanelExists(gui->m_pDialogCinematic));
    EXPECT_STREQ(panel->m_cSpikesCount.GetText().CStr(), "7");
    EXPECT_STREQ(panel->m_cRepairPartsCount.GetText().CStr(), "2");
    EXPECT_STREQ(panel->m_cMessageLabel.GetText().CStr(), "Terminal online.")
        << "the line stays above the answers";
    ASSERT_NE(panel->m_pHum, nullptr);
    EXPECT_EQ(panel->m_pHum->IsHardwarePlayingSoundPleaseDontUseThis(), 1) << "the terminal hums while shown";

    // The first answer: the camera line replaces the panel by the camera's
    // view until its answers come.
    CQVGuiDialogComputerCamera* view = gui->m_pDialogComputerCamera;
    CQVSItem* more = new CQVSItem();
    more->m_sTag = CQelString("K_Computer_Spike");
    ASSERT_TRUE(player->GetItemRepository(1)->AddItem(&more, 0, 0, 0));
    EXPECT_EQ(manager->HandleInputEvent(254, 1), 1);
    bool viewShown = false;
    int humDuringView = -1;
    ASSERT_TRUE(FramesUntil(800, [&] {
        if (manager->PanelExists(view)) {
            viewShown = true;
            humDuringView = panel->m_pHum->IsHardwarePlayingSoundPleaseDontUseThis();
        }
        return panel->m_cReplyList.GetNumControls() == 1;
    })) << "the camera line's answer is listed";
    EXPECT_TRUE(viewShown) << "the camera's view was shown";
    EXPECT_EQ(humDuringView, 0) << "the hum stops while the panel is not listed";
    EXPECT_EQ(panel->m_pHum->IsHardwarePlayingSoundPleaseDontUseThis(), 1)
        << "and plays again with the panel";
    EXPECT_STREQ(panel->m_cSpikesCount.GetText().CStr(), "8") << "the counts are refreshed with each line";
    EXPECT_TRUE(manager->PanelExists(panel));
    EXPECT_FALSE(manager->PanelExists(view));

    EXPECT_EQ(manager->HandleInputEvent(254, 1), 1);
    ASSERT_TRUE(
        FramesUntil(200, [&] { return terminal->m_pDialog == nullptr && gui->GetGlobalDialogState() == 0; }));
    Frame();
    EXPECT_EQ(gui->m_pDialogComputer, nullptr) << "the panel served one conversation";
    EXPECT_FALSE(manager->PanelExists(view));
}

}  // namespace
