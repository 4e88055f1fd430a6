// The death display clicked with the mouse: its Quit button, pressed once
// the display's delay is over, ends the game and takes the player to the
// main menu, the display going once the button's own handling is done.
#include <gtest/gtest.h>

#include "CGuiInGame.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVSCreature.h"
#include "CQVSPlayer.h"
#include "RoadDriver.h"
#include "RoadInModule.h"

namespace {

using DeathDisplayDriven = road::RoadDriven;

TEST_F(DeathDisplayDriven, QuitByMouseEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    // The party falls: the death check shows the display.
    CQVSCreature* player = FirstPlayer()->GetGameObject()->AsQVSCreature();
    ASSERT_NE(player, nullptr);
    player->m_nCurrentHitPoints = 0;
    for (int i = 0; i < 90 && !Shown("gameover_p"); ++i)
        Frames(1);
    ASSERT_TRUE(Shown("gameover_p")) << Dump();
    // Its buttons answer after half a second.
    CQVGuiDeathDisplay* display = m_client->GetInGameGui()->m_pDeathDisplay;
    ASSERT_NE(display, nullptr);
    for (int i = 0; i < 300 && display->m_fDelay > 0.0f; ++i)
        Frames(1);
    ASSERT_LE(display->m_fDelay, 0.0f);
    ASSERT_NO_FATAL_FAILURE(ClickOn("gameover_p", "BTN_QUIT"));
    EXPECT_EQ(m_client->GetInGameGui() != nullptr ? m_client->GetInGameGui()->m_pDeathDisplay : nullptr, nullptr);
    for (int i = 0; i < 30 && Server() != nullptr; ++i)
        Frames(1);
    EXPECT_EQ(Server(), nullptr) << "the quit unloaded the module and ended the server\n" << Dump();
    EXPECT_FALSE(Shown("gameover_p")) << Dump();
}

}  // namespace
