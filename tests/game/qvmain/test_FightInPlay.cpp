// The fight in the running demo while the game is paused: the player's
// attack orders wait in its combat round behind one combat action, and the
// HUD's action queue shows each of them. The level-up it earns opens from
// the character sheet's button.
#include <gtest/gtest.h>

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiLevelUpCharGen.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

using FightInPlay = NewGame;

TEST_F(FightInPlay, AttacksOrderedWhilePausedShowInTheHudQueue) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    CQVCCreature* player = m_client->GetPlayerCreature();
    CQVSCreature* server = player != nullptr ? player->GetServerCreature() : nullptr;
    ASSERT_NE(server, nullptr);
    CGameObject* raider = ServerObject("demo_raider");
    ASSERT_NE(raider, nullptr);
    Server()->SetPauseState(CServerQelAppInternal::PAUSE_PAUSE, 1);

    // Two attacks as the player's attack input orders them.
    for (int attack = 0; attack < 2; ++attack)
        server->AddAttackActions(raider->m_idSelf, 0, 1, 0, 0, 0, 0, 1, 10009, 1500, 1, 0, 0, 4, 0);
    Frame();
    CQVGuiHudQueue queue;
    ASSERT_NE(g_cQVGuiMainInterfaceServices.GetActionQueue, nullptr);
    ASSERT_EQ(g_cQVGuiMainInterfaceServices.GetActionQueue(&queue), 1);
    ASSERT_EQ(queue.m_nNodes, 1) << "the combat action, the queue's only node";
    EXPECT_EQ(queue.m_aNodes[0].m_nType, 63);
    EXPECT_EQ(queue.m_nRoundActions, 2);
    EXPECT_EQ(queue.m_bBusy, 0);

    // The HUD in combat mode shows one icon per ordered attack.
    m_client->SetCombatMode(1);
    auto* hud = dynamic_cast<CQVGuiMainInterface*>(m_client->GetInGameGui()->GetMainInterface());
    ASSERT_NE(hud, nullptr);
    hud->ShowActionQueue(1);
    hud->UpdateActionQueue();
    EXPECT_TRUE(hud->m_aQueueIcons[0].IsVisible());
    EXPECT_TRUE(hud->m_aQueueIcons[1].IsVisible());
    EXPECT_FALSE(hud->m_aQueueIcons[2].IsVisible());
}

// The sheet's level-up button sends the sheet its A command, which the
// sheet hands on to its active control, the button: one level-up screen
// opens, and the button's press ends.
TEST_F(FightInPlay, TheSheetsLevelUpButtonOpensOneLevelUpScreen) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    CGuiInGame* gui = m_client->GetInGameGui();
    for (uint8_t& flags : gui->m_aTutorialWindowsShown)
        flags = 0xFF;
    CQVSCreatureStats* server = m_client->GetPlayerCreature()->GetServerCreature()->m_pStats;
    server->AddExperience(static_cast<uint32_t>(server->GetExpNeededForLevelUp()));
    for (int i = 0; i < 60 && gui->GetLevelUpMode() == 0; ++i)
        Frame();
    ASSERT_NE(gui->GetLevelUpMode(), 0);
    ASSERT_EQ(gui->ShowQVInGameGui(2), 1);
    Frame();
    auto* sheet = static_cast<CQVGuiInGameCharacter*>(gui->GetGuiInGameScreenPanel(2));
    ASSERT_NE(sheet, nullptr);
    sheet->SetActiveControl(&sheet->GetLevelUpButton());
    sheet->GetLevelUpButton().HandleInputEvent(39, 1);
    int screens = 0;
    for (int i = 0; i < g_pGuiMan->GetModalCount(); ++i)
        screens += dynamic_cast<CQVGuiLevelUpCharGen*>(g_pGuiMan->GetModalPanel(i)) != nullptr ? 1 : 0;
    EXPECT_EQ(screens, 1);
}

}  // namespace
