// The demo's card table drawn by the real device on the display at
// 800 x 600: once the player has drawn the first card, the board place
// shows the main-deck card's picture, the player's hand shows its side
// cards and the opponent's hand its face-down backs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CGuiInGame.h"
#include "CQVGuiMessageBox.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CardGameSteps.h"
#include "DrawnGlFixture.h"

namespace {

class CardGameDrawnGl : public drawngl::DrawnGame {
protected:
    // The pixel's red, green and blue, y from the top.
    static const unsigned char* CardPixel(const std::vector<unsigned char>& rgba, int x, int y) {
        return &rgba[4 * (static_cast<size_t>(drawngl::kHeight - 1 - y) * drawngl::kWidth +
                          static_cast<size_t>(x))];
    }
    // The colour at the card's upper part (above its text), within 8.
    static void ExpectCardColour(const std::vector<unsigned char>& frame, const CQVGuiControl& card, int r,
                                 int g, int b, const char* what) {
        const CQVGuiExtent& e = card.GetExtent();
        const unsigned char* p = CardPixel(frame, e.m_nLeft + e.m_nWidth / 2, e.m_nTop + 10);
        EXPECT_NEAR(p[0], r, 8) << what;
        EXPECT_NEAR(p[1], g, 8) << what;
        EXPECT_NEAR(p[2], b, 8) << what;
    }
};

TEST_F(CardGameDrawnGl, TheTableDrawsItsCards) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiManager* manager = m_client->m_pcInternal->m_pGuiManager;
    CGameObject* player = FirstPlayer() != nullptr ? FirstPlayer()->GetGameObject() : nullptr;
    ASSERT_TRUE(manager != nullptr && player != nullptr && player->AsQVSCreature() != nullptr);
    player->AsQVSCreature()->SetGold(100);
    CGameObject* found = ServerObject("cardtable01");
    ASSERT_TRUE(found != nullptr && found->AsQVSPlaceable() != nullptr);
    found->AsQVSPlaceable()->RunPlaceableScript(CQVSPlaceable::SCRIPT_ON_USED);
    CQVGuiDorvinStart* setup = cardgame::FindSetup(manager);
    ASSERT_NE(setup, nullptr);
    CQVGuiDorvinGame* game = cardgame::WagerAndDeck(manager, setup, 0);
    ASSERT_NE(game, nullptr);
    // The player opens the first set: the turn starts, then the draw.
    for (int i = 0; i < 600 && !(game->m_nState == CQVGuiDorvinGame::kPlayerWait && game->m_fTimer < 0.0f);
         ++i)
        Frame();
    ASSERT_EQ(game->m_nState, CQVGuiDorvinGame::kPlayerWait);
    const std::vector<unsigned char> frame = DrawAndRead();

    ASSERT_GE(game->m_aPlayerBoard[0].GetCard().m_nType, CDorvinCard::kMainFirst);
    ExpectCardColour(frame, game->m_aPlayerBoard[0], 15, 55, 15, "the drawn main-deck card");
    ExpectCardColour(frame, game->m_aOpponentHand[0], 60, 70, 90, "a face-down opponent card");
    // The hand is the party's first ten types: plus cards blue, minus red.
    for (int i = 0; i < CQVGuiDorvinGame::kHand; ++i) {
        const int type = game->m_aPlayerHand[i].GetCard().m_nType;
        ASSERT_TRUE(type >= 0 && type < 12) << i;
        if (type < 6)
            ExpectCardColour(frame, game->m_aPlayerHand[i], 15, 45, 110, "a plus card");
        else
            ExpectCardColour(frame, game->m_aPlayerHand[i], 110, 15, 15, "a minus card");
    }
    // The empty second board place shows the table behind it, not a card.
    const CQVGuiExtent& empty = game->m_aPlayerBoard[1].GetExtent();
    const unsigned char* p = CardPixel(frame, empty.m_nLeft + empty.m_nWidth / 2, empty.m_nTop + 10);
    EXPECT_FALSE(std::abs(p[0] - 15) <= 8 && std::abs(p[1] - 55) <= 8 && std::abs(p[2] - 15) <= 8);
    // Forfeit to end the game before the world goes.
    game->m_cForfeit.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    if (CGuiInGame* gui = m_client->GetInGameGui(); gui != nullptr && gui->m_pMessageBox != nullptr)
        gui->m_pMessageBox->HandleInputEvent(502, 1);
    EXPECT_EQ(m_client->IsDorvinGameRunning(), 0);
}

}  // namespace
