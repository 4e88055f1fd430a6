// The death display reached the way a player meets it, by losing a fight:
// the player, worn down to a hit point, stands beside the raider, who
// strikes. Each of its buttons clicked with the mouse: the last save
// brings the game back from the player's quick save (the player alive),
// the load game button opens the save and load screen (where that save is
// loaded), and Quit ends the game for the title menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "RoadDriver.h"
#include "RoadInModule.h"

namespace deathbyfight {

class DeathByFightDriven : public road::RoadDriven {
protected:
    // The fight lost: the player at one hit point, the raider a step away;
    // the display shows once the raider has struck, and its buttons answer
    // once its delay is over.
    void LoseAFight() {
        CQVSCreature* player = PlayerCreature();
        ASSERT_NE(player, nullptr);
        CQVSModule* module = Server()->GetModule();
        CGameObject* object = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString("demo_raider"), 0));
        CQVSCreature* raider = object != nullptr ? object->AsQVSCreature() : nullptr;
        ASSERT_NE(raider, nullptr);
        player->m_nCurrentHitPoints = 1;
        Vector at = player->m_vPosition;
        at.y += 1.2f;
        raider->SetPosition(at, 1, 1, 0);
        ASSERT_TRUE(FramesUntil([&] { return Shown("gameover_p"); }, 3000, road::kRoadPauseAction))
            << "the raider's blow; the player at " << player->m_nCurrentHitPoints << "\n" << Dump();
        CQVGuiDeathDisplay* display = m_client->GetInGameGui()->m_pDeathDisplay;
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return display->m_fDelay <= 0.0f; }, 300));
    }
};

TEST_F(DeathByFightDriven, EachButtonOfTheDeathDisplayAfterAFightLost) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));

    // A quick save by its key (the key map's action 218), then the last
    // save: the game the quick save kept comes back.
    GoOnIfPaused();
    PressAction(218);
    Frames(60);
    ASSERT_NO_FATAL_FAILURE(LoseAFight());
    ASSERT_NO_FATAL_FAILURE(ClickOn("gameover_p", "BTN_LASTSAVE"));
    EXPECT_TRUE(FramesUntil(
        [&] {
            const CQVSCreature* player = PlayerCreature();
            return !Shown("gameover_p") && Shown("mipc28x6_p") && !Shown("loadscreen_p") && player != nullptr &&
                   player->m_nCurrentHitPoints > 0;
        },
        3000, road::kRoadPauseAction))
        << "play again from the last save\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(DismissHelp());

    // Load game: the save and load screen, where the quick save is loaded.
    ASSERT_NO_FATAL_FAILURE(LoseAFight());
    ASSERT_NO_FATAL_FAILURE(ClickOn("gameover_p", "BTN_LOADGAME"));
    ASSERT_TRUE(WaitForTop("saveload_p")) << Dump();
    EXPECT_FALSE(Shown("gameover_p")) << Dump();
    const std::vector<ListRow> rows = ListRows("saveload_p", "LB_GAMES");
    ASSERT_FALSE(rows.empty()) << Dump();
    Click(rows.front().centre);
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
    if (WaitFor("confirm_p", 30)) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    }
    EXPECT_TRUE(FramesUntil(
        [&] {
            const CQVSCreature* player = PlayerCreature();
            return Shown("mipc28x6_p") && !Shown("loadscreen_p") && player != nullptr &&
                   player->m_nCurrentHitPoints > 0;
        },
        3000, road::kRoadPauseAction))
        << "play again from the save loaded\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(DismissHelp());

    // Quit: the title menu.
    ASSERT_NO_FATAL_FAILURE(LoseAFight());
    ASSERT_NO_FATAL_FAILURE(ClickOn("gameover_p", "BTN_QUIT"));
    EXPECT_TRUE(FramesUntil([&] { return Shown("mainmenu8x6_p"); }, 600)) << Dump();
    EXPECT_EQ(Server(), nullptr) << "the game ended";
}

}  // namespace deathbyfight
