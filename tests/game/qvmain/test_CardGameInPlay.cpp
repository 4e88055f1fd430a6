// The running game on the demo data: the card table's use script starts a
// card game with a wager; the set-up screen opens with the wager pop-up,
// the player lowers the wager and accepts it, builds a side deck from the
// party's cards and confirms it; the table plays the match against the
// opponent through its own handlers to its end, the credits change by the
// wager and the end script learns the result. The next game restores the
// side deck, and quitting it from the wager pop-up costs 1 credit.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CGuiInGame.h"
#include "CardGameSteps.h"
#include "CQVDorvin.h"
#include "CQVGuiDorvinGame.h"
#include "CQVGuiDorvinStart.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiWagerPopup.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class CardGameInPlay : public NewGame {
protected:
    template <class Condition>
    bool FramesUntil(int count, Condition done) {
        for (int i = 0; i < count && !done(); ++i) {
            usleep(5000);
            Frame();
        }
        return done();
    }
    CQVSCreature* Player() {
        CGameObject* object = FirstPlayer() != nullptr ? FirstPlayer()->GetGameObject() : nullptr;
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
};

TEST_F(CardGameInPlay, TheCardTableStartsAMatchPlayedToItsEndForTheWager) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiManager* manager = m_client->m_pcInternal->m_pGuiManager;
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_TRUE(manager != nullptr && gui != nullptr);
    ASSERT_NE(Player(), nullptr);
    Player()->SetGold(100);
    CGameObject* found = ServerObject("cardtable01");
    CQVSPlaceable* table = found != nullptr ? found->AsQVSPlaceable() : nullptr;
    ASSERT_NE(table, nullptr) << "the demo area's card table";

    // Using the table runs its script, which starts the card game.
    table->RunPlaceableScript(CQVSPlaceable::SCRIPT_ON_USED);
    ASSERT_EQ(m_client->IsDorvinGameRunning(), 1);
    CQVGuiDorvinStart* setup = cardgame::FindSetup(manager);
    ASSERT_NE(setup, nullptr) << "the set-up screen opens";
    CQVGuiWagerPopup* popup = setup->m_pWager;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(manager->GetTopModalPanel(), popup);
    EXPECT_EQ(popup->m_nMaximum, 20) << "the script's wager, within the player's 100 credits";
    for (const CDorvinCard& card : setup->m_pDorvin->m_aPlayers[1].m_aHand)
        EXPECT_GE(card.m_nType, 0) << "the opponent holds four cards of its deck row";
    for (int type = 0; type < 10; ++type)
        EXPECT_EQ(setup->m_anAvailable[type], 1) << "the party's cards: " << type;
    const int wagerBefore = setup->m_pDorvin->m_nWager;
    CQVDorvin* engine = setup->m_pDorvin;
    auto* game = cardgame::WagerAndDeck(manager, setup, 5);
    ASSERT_NE(game, nullptr) << "the table replaces the set-up screen";
    EXPECT_EQ(wagerBefore, 1);
    EXPECT_EQ(game->GetGame(), engine) << "the table took the engine over";
    EXPECT_EQ(engine->m_nWager, 15);
    CQVPartyTable& party = Server()->m_cPartyTable;
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(party.m_nSideDeck[slot], slot) << "the side deck is kept for the next game";
    EXPECT_EQ(game->m_pHelp->m_bEnabled, 0) << "the script asked for no help";

    // The player ends the turn below 15 and stands from 15 on; each set's
    // result is acknowledged; the table's frames run the rest.
    int sets = 0;
    const bool ended = FramesUntil(6000, [&] {
        if (m_client->IsDorvinGameRunning() == 0)
            return true;
        if (!manager->PanelExists(game))
            return false;
        if (manager->PanelExists(game->m_pEndOfSet) &&
            !game->m_pEndOfSet->GetFlag(CQVGuiPanel::kRemovePending)) {
            ++sets;
            game->m_pEndOfSet->HandleInputEvent(502, 1);
        } else if (game->m_nState == CQVGuiDorvinGame::kPlayerWait && game->m_fTimer < 0.0f) {
            if (game->GetGame()->m_aPlayers[0].GetTotal() >= 15)
                game->m_cStand.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
            else
                game->m_cEndTurn.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        }
        return false;
    });
    ASSERT_TRUE(ended) << "the match ends";
    EXPECT_GE(sets, 3);
    int won = -1, wager = -1;
    m_client->GetDorvinResults(&won, &wager);
    EXPECT_EQ(wager, 15);
    EXPECT_EQ(Player()->GetGold(), won ? 115 : 85) << "the credits change by the wager";
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Cards"), 10 + won) << "the end script learns the result";
    EXPECT_EQ(m_client->m_pcInternal->GetInputClass(), 0) << "play is restored";
    Frame();
    Frame();
    EXPECT_FALSE(manager->PanelExists(game));
    EXPECT_FALSE(manager->PanelExists(setup));

    // The next game restores the side deck; quitting from the wager pop-up
    // before accepting costs 1 credit.
    const int credits = Player()->GetGold();
    table->RunPlaceableScript(CQVSPlaceable::SCRIPT_ON_USED);
    CQVGuiDorvinStart* again = cardgame::FindSetup(manager);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_bDeckComplete, 1);
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(again->m_aSideDeck[slot].m_nType, slot);
    ASSERT_NE(again->m_pWager, nullptr);
    again->m_pWager->m_cQuit.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    ASSERT_TRUE(manager->PanelExists(gui->m_pMessageBox));
    gui->m_pMessageBox->HandleInputEvent(502, 1);
    EXPECT_EQ(m_client->IsDorvinGameRunning(), 0);
    EXPECT_EQ(Player()->GetGold(), credits - 1);
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Cards"), 10);
}

}  // namespace
