// The running client with a mini-game in the demo area: the production
// start answers that a mini-game runs, steps the game in its input
// processing and takes the accelerate, brake and fire inputs to the
// player.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CQVCArea.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCModule.h"
#include "CQVMiniGame.h"
#include "CQVMiniPlayer.h"
#include "CResGFF.h"
#include "NewGameFixture.h"

namespace newgame {
namespace {

// An area file's "MiniGame" of the type whose player rides a model and a
// track the demo data does not have (so it has neither), with a speed
// range it accelerates through at 50 a second.
std::string MiniGameAreaFile(uint32_t type) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "ARE ", "V3.2")) {
        return std::string();
    }
    CResStruct game;
    gff.AddStructToStruct(&game, &top, "MiniGame", 0);
    gff.WriteFieldDWORD(&game, type, "Type");
    CResStruct player;
    gff.AddStructToStruct(&player, &game, "Player", 0);
    CResList models;
    gff.AddList(&models, &player, "Models");
    CResStruct entry;
    gff.AddListElement(&entry, &models, 0);
    gff.WriteFieldCResRef(&entry, CResRef("mgdemo_ship"), "Model");
    gff.WriteFieldCResRef(&player, CResRef("mgdemo_track"), "Track");
    gff.WriteFieldCResRef(&player, CResRef("mgdemo_hook"), "Camera");
    gff.WriteFieldFLOAT(&player, 50.0f, "Minimum_Speed");
    gff.WriteFieldFLOAT(&player, 150.0f, "Maximum_Speed");
    gff.WriteFieldFLOAT(&player, 2.0f, "Accel_Secs");
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!gff.WriteGFFData(bytes, size)) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), size);
}

TEST_F(NewGame, AMiniGameInTheAreaTakesItsFrameAndInputs) {
    EnterDemoArea();
    CClientQelAppInternal* client = m_client->m_pcInternal;
    CQVCArea* area = client->m_pModule != nullptr ? client->m_pModule->m_pArea : nullptr;
    ASSERT_NE(area, nullptr);
    const CQVCCreatureActionServices& actions = g_cQVCCreatureActionServices;
    ASSERT_NE(actions.IsMiniGameRunning, nullptr);
    EXPECT_EQ(actions.IsMiniGameRunning(), 0);

    for (uint32_t type : {1u, 2u}) {
        const std::string file = MiniGameAreaFile(type);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.LoadGFFFromMemory("ARE ", file.data(), static_cast<uint32_t>(file.size())));
        ASSERT_TRUE(gff.GetTopLevelStruct(&top));
        CQVMiniGame* game = new CQVMiniGame(area);
        ASSERT_EQ(game->LoadFromGff(&gff, &top), 1);
        delete area->m_pMiniGame;
        area->m_pMiniGame = game;
        EXPECT_EQ(actions.IsMiniGameRunning(), 1);

        CQVMiniPlayer* player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        player->SetSpeed(100.0f);
        // The input processing's mini-game step (the headless start has no
        // input layer, without which the processing stops before it).
        client->FeedMiniGame(0.5f, 0);
        EXPECT_EQ(player->GetSpeed(), 125.0f);
        // Accelerate, brake and the pad's pair: the race's handlers or the
        // turret's guns, never with the key released.
        for (int event : {22, 25, 26, 217}) {
            EXPECT_EQ(client->HandleInputEvent(event, 1), 0);
            EXPECT_EQ(client->HandleInputEvent(event, 0), 0);
        }
    }
    delete area->m_pMiniGame;
    area->m_pMiniGame = nullptr;
    EXPECT_EQ(actions.IsMiniGameRunning(), 0);
}

}  // namespace
}  // namespace newgame
