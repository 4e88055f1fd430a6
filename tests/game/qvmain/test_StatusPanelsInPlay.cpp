// The status panels in the running client on the demo data: a bark over the
// guard that leaves when the player walks away, the area-transition prompt
// while the player faces the transition to the second module, the status
// summary of a change of credits, and the death display when the party
// falls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCTrigger.h"
#include "CQVGuiBarkBubble.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVGuiInGameAreaTransition.h"
#include "CQVGuiManager.h"
#include "CQVGuiStatusSummary.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSTrigger.h"
#include "CStatusSummary.h"
#include "COzmObject.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class StatusPanelsInPlay : public NewGame {
protected:
    StatusPanelsInPlay() { m_statusSummaryBox = true; }
    CGuiInGame* Gui() { return m_client->GetInGameGui(); }
    CQVSCreature* PlayerTwin() { return FirstPlayer()->GetGameObject()->AsQVSCreature(); }
    // Jumps the player's creature; the client follows in the next frames.
    void JumpPlayer(const Vector& to) {
        CQVSCreature* player = PlayerTwin();
        player->SetPosition(to, 1, 0, 0);
        player->UpdateSubareasOnJumpPosition(to, player->GetArea()->m_idSelf, 1);
        for (int i = 0; i < 10; ++i) {
            usleep(10000);
            Frame();
        }
    }
    static float Distance(const Vector& a, const Vector& b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }
};

TEST_F(StatusPanelsInPlay, GuardsBarkShowsWhileThePlayerIsNear) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CGameObject* guardTwin = ServerObject("demo_guard");
    ASSERT_NE(guardTwin, nullptr);
    const Vector guardAt = guardTwin->AsQVSObject()->m_vPosition;
    CQVCCreature* guard = m_client->GetCreatureByGameObjectID(guardTwin->AsQVSObject()->m_idSelf | 0x80000000u);
    ASSERT_NE(guard, nullptr);
    // Next to the guard, then the guard barks.
    JumpPlayer(Vector(guardAt.x + 2.0f, guardAt.y, guardAt.z));
    guard->BarkString(CQelString("Halt, traveller"), CQelString(), 0);
    Frame();
    CQVGuiBarkBubble* bubble = Gui()->m_pBarkBubble;
    ASSERT_NE(bubble, nullptr);
    int bottom = 0;
    ASSERT_EQ(Gui()->GetBarkBubbleVisible(&bottom), 1);
    EXPECT_EQ(bubble->m_oidSpeaker, guard->m_idSelf);
    EXPECT_STREQ(bubble->m_cBarkLabel.GetText().CStr(), "Halt, traveller");
    EXPECT_GT(bottom, bubble->GetExtent().m_nTop);
    EXPECT_GT(bubble->m_fTimeLeft, 0.0f);
    // Ten metres off, the bark leaves.
    JumpPlayer(Vector(guardAt.x + 10.0f, guardAt.y, guardAt.z));
    ASSERT_GT(Distance(m_client->GetPlayerCreature()->m_vPosition, guard->m_vPosition), 6.0f);
    Frame();
    EXPECT_EQ(Gui()->GetBarkBubbleVisible(&bottom), 0);
}

TEST_F(StatusPanelsInPlay, FacingTheTransitionShowsThePlaceName) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CGameObject* triggerTwin = ServerObject("trig01");
    ASSERT_NE(triggerTwin, nullptr);
    CQVCTrigger* trigger = m_client->GetTriggerByGameObjectID(triggerTwin->AsQVSObject()->m_idSelf | 0x80000000u);
    ASSERT_NE(trigger, nullptr);
    EXPECT_STREQ(trigger->m_sTransitionDestination.CStr(), "Demo - Second module");
    const CQVSTrigger* bounds = triggerTwin->AsQVSTrigger();
    ASSERT_NE(bounds, nullptr);
    const Vector centre((bounds->m_fMinX + bounds->m_fMaxX) / 2, (bounds->m_fMinY + bounds->m_fMaxY) / 2, 0.0f);
    CQVGuiInGameAreaTransition* prompt = Gui()->m_pAreaTransitionPanel;
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(g_pGuiMan->PanelExists(prompt), 0) << "not offered at the start";
    // The player stands 2.5 m before the trigger's centre, looking along the
    // camera's facing (the follow camera keeps it while the player moves).
    for (int attempt = 0; attempt < 3 && !g_pGuiMan->PanelExists(prompt); ++attempt) {
        COzmObject* camera = m_client->GetModuleCamera();
        ASSERT_NE(camera, nullptr);
        const Quaternion q = camera->GetOrientation();
        Vector facing(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 0.0f);
        facing.Normalize();
        JumpPlayer(Vector(centre.x - 2.5f * facing.x, centre.y - 2.5f * facing.y, 0.0f));
    }
    ASSERT_EQ(g_pGuiMan->PanelExists(prompt), 1) << "the transition the player faces is offered";
    EXPECT_EQ(prompt->GetTransitionObject(), trigger->m_idSelf);
    EXPECT_STREQ(prompt->m_cDescription.GetText().CStr(), "Second module");
    EXPECT_EQ(Server()->GetModule() != nullptr, true) << "standing before it moves nobody";
    // Turned away (far off), the prompt goes.
    JumpPlayer(Vector(centre.x + 12.0f, centre.y + 6.0f, 0.0f));
    EXPECT_EQ(g_pGuiMan->PanelExists(prompt), 0);
}

TEST_F(StatusPanelsInPlay, CreditsShowTheSummaryAndTheFallenPartyTheDeathDisplay) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiStatusSummary* summary = Gui()->m_pStatusSummary;
    ASSERT_NE(summary, nullptr);
    Gui()->UpdateStatus(1, 250);
    // The summary waits for the area's fade-in (1.5 s) and a quarter second.
    for (int i = 0; i < 100 && !g_pGuiMan->PanelExists(summary); ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_EQ(g_pGuiMan->PanelExists(summary), 1)
        << "the pending summary shows; input class " << m_client->m_pcInternal->GetInputClass() << ", fading "
        << Gui()->IsGlobalFading() << ", obscured " << Gui()->IsGlobalFadeObscuring() << ", area not ready "
        << m_client->m_pcInternal->m_bAreaNotReady << ", dialog " << Gui()->GetGlobalDialogState();
    EXPECT_EQ(summary->GetRow(CQVGuiStatusSummary::kCredits).shown, 1);
    EXPECT_TRUE(summary->m_aTexts[CQVGuiStatusSummary::kCredits].GetFlag(CQVGuiControl::kVisible));
    EXPECT_EQ(summary->m_cStatus.m_nFlags & CStatusSummary::FLAG_DISPLAY_PENDING, 0) << "showing clears";
    summary->m_cOkButton.HandleInputEvent(39, 1);
    Frame();
    EXPECT_EQ(g_pGuiMan->PanelExists(summary), 0);

    // The party falls: the death check shows the death display.
    PlayerTwin()->m_nCurrentHitPoints = 0;
    for (int i = 0; i < 80 && Gui()->m_pDeathDisplay == nullptr; ++i) {
        usleep(25000);
        Frame();
    }
    CQVGuiDeathDisplay* death = Gui()->m_pDeathDisplay;
    ASSERT_NE(death, nullptr) << "the fallen party gets the death display";
    EXPECT_EQ(g_pGuiMan->PanelExists(death), 1);
    EXPECT_STREQ(death->m_cQuit.GetTag().CStr(), "BTN_QUIT");
    // Quitting, once the delay is over, sends the game to the main menu.
    death->m_fDelay = 0.0f;
    death->OnQuitPressed(nullptr);
    EXPECT_EQ(Gui()->m_pDeathDisplay, nullptr);
    for (int i = 0; i < 10 && Server() != nullptr; ++i)
        Frame();
    EXPECT_EQ(Server(), nullptr) << "the quit unloaded the module and ended the server";
}

}  // namespace
