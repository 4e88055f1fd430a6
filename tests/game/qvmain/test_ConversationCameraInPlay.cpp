// The running game on the demo data: the demo area's placeable camera
// reaches the in-game GUI with the area; talking to the guard puts the
// conversation camera on the module camera, the guard's line is a shot of
// guard and player, the player's first answer is filmed by the placeable
// camera, and closing the conversation gives the player back the follow
// camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVBehaviorCamera.h"
#include "CQVBehaviorCameraDialog.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCModule.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiManager.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDialog.h"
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
    EXPECT_NEAR(shot->m_vShotPosition.x, 3.0f, 1e-4f);
    EXPECT_NEAR(shot->m_vShotPosition.y, 9.0f, 1e-4f);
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

}  // namespace
