// The running game on the demo data: the demo area's race gate starts the
// race's module; its area runs the mini-game with the player's vehicle on
// its track and the block beside it, without the player's creature in the
// scene; accelerating boosts the vehicle, and the end of the lap takes the
// player back to the module the gate stands in, at the waypoint beside it,
// with the race noted as run and its result told in the messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "CClientQelAppInternal.h"
#include "CQVCModule.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCCreatureActionServices.h"
#include "CQVGuiHostCalls.h"
#include "CQVMiniGame.h"
#include "CQVMiniPlayer.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class MiniGameDemoInPlay : public NewGame {
protected:
    template <class Condition>
    bool FramesUntil(int count, Condition done) {
        for (int i = 0; i < count && !done(); ++i) {
            usleep(10000);
            Frame();
        }
        return done();
    }
    CQVMiniGame* Race() {
        CQVCModule* module = m_client->m_pcInternal->m_pModule;
        return module != nullptr ? module->GetMiniGame() : nullptr;
    }
    std::string ModuleName() {
        CQVCModule* module = m_client->m_pcInternal->m_pModule;
        return module != nullptr && module->m_sModuleName.CStr() != nullptr ? module->m_sModuleName.CStr() : "";
    }
};

TEST_F(MiniGameDemoInPlay, TheRaceGateRunsOneLapAndTakesThePlayerBack) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    const CQVCCreatureActionServices& actions = g_cQVCCreatureActionServices;
    ASSERT_NE(actions.IsMiniGameRunning, nullptr);
    EXPECT_EQ(actions.IsMiniGameRunning(), 0);
    CGameObject* found = ServerObject("racegate01");
    CQVSPlaceable* gate = found != nullptr ? found->AsQVSPlaceable() : nullptr;
    ASSERT_NE(gate, nullptr) << "the demo area's race gate";

    gate->RunPlaceableScript(CQVSPlaceable::SCRIPT_ON_USED);
    ASSERT_TRUE(FramesUntil(600, [&] { return Race() != nullptr && m_client->m_pcInternal->m_nInputClass == 1; }))
        << "the race's module runs its mini-game; module " << ModuleName();
    CQVMiniGame* race = Race();
    EXPECT_EQ(race->GetGameType(), CQVMiniGame::GAME_RACE);
    EXPECT_EQ(actions.IsMiniGameRunning(), 1);
    // The GUI's drawing learns the race's type (plus 1): it draws the wide
    // screen's side bars for it.
    ASSERT_NE(g_cQVGuiHostCalls.GetMiniGamePlayingType, nullptr);
    EXPECT_EQ(g_cQVGuiHostCalls.GetMiniGamePlayingType(), CQVMiniGame::GAME_RACE + 1);
    EXPECT_EQ(race->GetObstacleCount(), 1) << "the block";
    CQVMiniPlayer* vehicle = race->GetPlayer();
    ASSERT_NE(vehicle, nullptr);
    ASSERT_EQ(vehicle->GetModelCount(), 1);
    ASSERT_NE(vehicle->GetTrack(), nullptr);
    EXPECT_TRUE(vehicle->IsMoving());
    EXPECT_EQ(m_client->GetPlayerCreature(), nullptr) << "the player's creature leaves the scene";
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Race"), 0);

    // The vehicle rides the track along x; accelerating boosts it.
    const float startX = vehicle->GetPosition().x;
    ASSERT_TRUE(FramesUntil(100, [&] { return vehicle->GetPosition().x > startX + 1.0f; }))
        << "the vehicle moves along the track from " << startX;
    EXPECT_NEAR(vehicle->GetPosition().y, 5.0f, 1.6f);
    EXPECT_LE(vehicle->GetSpeed(), 100.0f);
    EXPECT_EQ(m_client->m_pcInternal->HandleInputEvent(22, 1), 0);
    EXPECT_EQ(m_client->m_pcInternal->HandleInputEvent(22, 0), 0);
    EXPECT_GT(vehicle->GetSpeed(), 100.0f) << "the accelerate script's boost";

    // The lap's end: the race is noted and the player is back in the demo
    // module beside the gate.
    ASSERT_TRUE(FramesUntil(1200, [&] {
        return Race() == nullptr && ModuleName() == "demo" && m_client->GetPlayerCreature() != nullptr &&
               m_client->m_pcInternal->m_nInputClass == 0;
    })) << "back from the race; module " << ModuleName();
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Race"), 1);
    EXPECT_EQ(actions.IsMiniGameRunning(), 0);
    // The result is told in the messages two seconds later, once the area
    // shows.
    const CGuiInGame* gui = m_client->m_pcInternal->m_pInGameGui;
    ASSERT_NE(gui, nullptr);
    auto told = [gui] {
        std::string text;
        for (uint32_t i = 0; i < gui->GetMessageBufferSize(); ++i)
            text += std::string(gui->GetMessageBuffer()[i].m_sText.CStr()) + "\n";
        return text;
    };
    EXPECT_TRUE(FramesUntil(600, [&] { return told().find("Race over: lap run. Bumps into the block: 0") !=
                                              std::string::npos; }))
        << told();
    CQVSCreature* player = FirstPlayer() != nullptr && FirstPlayer()->GetGameObject() != nullptr
                               ? FirstPlayer()->GetGameObject()->AsQVSCreature()
                               : nullptr;
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->m_vPosition.x, 11.5f, 1.0f) << "at the waypoint beside the gate";
    EXPECT_NEAR(player->m_vPosition.y, 7.5f, 1.0f);
}

}  // namespace
