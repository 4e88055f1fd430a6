// The fight in the running demo while the game is paused: the player's
// attack orders wait in its combat round behind one combat action, and the
// HUD's action queue shows each of them.
#include <gtest/gtest.h>

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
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

}  // namespace
