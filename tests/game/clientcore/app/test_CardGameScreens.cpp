// The card game's set-up screen, wager pop-up and table on the demo data's
// layouts, in a client whose GUI calls are installed the production way,
// over a started server with its party table: the side deck restored and
// built, the wager chosen, the sets of a match counted and the help prompts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVDorvin.h"
#include "CQVGuiDorvinGame.h"
#include "CQVGuiDorvinStart.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiWagerPopup.h"
#include "CQVPartyTable.h"
#include "CQelAliasList.h"
#include "CQelIni.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "OzmGlobals.h"
#include "ServerWorld.h"
#include "WinRuntimeExtras.h"

namespace {

using clientframetest::ClientFrameWorld;

constexpr uint64_t kCardNoObject = 0x7F000000;

void CardTestWriteLayouts(const qeltest::TempDir& data) {
    for (const char* name : {"dorvinsetup_p", "dorvinwager_p", "dorvingame_p", "confirm_p"})
        data.WriteFile(std::string(name) + ".gui", demodata::DemoGuiLayoutBytes(name));
    qeltest::WriteRoomRowArea(data, "cardarea", "cardroom", 1);
}

std::vector<int>& CardTestUnlocked() {
    static std::vector<int> unlocked;
    return unlocked;
}

// Main-deck card of value 1 to 10.
CDorvinCard CardTestMainCard(int value) {
    return CDorvinCard(CDorvinCard::kMainFirst + value - 1, 0, 0);
}

class CardGameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        m_server = std::make_unique<qeltest::ServerWorld>("CARDTEST", qeltest::FloorMaterials(),
                                                          CardTestWriteLayouts);
        m_world = std::make_unique<ClientFrameWorld>();
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
        Manager()->SetSize(800, 600);
        App()->InstallGuiHostCalls();
        ASSERT_EQ(Gui()->Initialize(), 1);
        m_pSavedUnlock = g_cQVCCreatureStatsServices.UnlockAchievement;
        g_cQVCCreatureStatsServices.UnlockAchievement = [](int id) { CardTestUnlocked().push_back(id); };
        CardTestUnlocked().clear();
        App()->m_nDorvinResult = -1;
        App()->m_nDorvinWager = -1;
    }
    void TearDown() override {
        g_cQVCCreatureStatsServices.UnlockAchievement = m_pSavedUnlock;
        CClientQelAppInternal::UninstallGuiHostCalls();
        m_world.reset();
        m_server.reset();
        g_nScreenWidth = m_nSavedWidth;
        g_nScreenHeight = m_nSavedHeight;
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    CQVGuiManager* Manager() { return App()->m_pGuiManager; }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVPartyTable& Table() { return m_server->Internal()->m_cPartyTable; }
    // The party owns count cards of each type in owned (others none) and
    // last built the saved side deck.
    void SetCollection(const std::vector<std::pair<int, int>>& owned, const std::vector<int>& saved) {
        for (int32_t& count : Table().m_nDorvinCards)
            count = 0;
        for (const auto& [type, count] : owned)
            Table().m_nDorvinCards[type] = count;
        for (int slot = 0; slot < CQVPartyTable::kSideDeckSize; ++slot)
            Table().m_nSideDeck[slot] = slot < static_cast<int>(saved.size()) ? saved[slot] : -1;
    }
    // The set-up screen, added as the client adds it.
    CQVGuiDorvinStart* OpenSetup(int wager) {
        auto* setup = new CQVGuiDorvinStart(Manager(), wager, 0, 0, kCardNoObject);
        Manager()->AddPanel(setup, 3, 0);
        return setup;
    }
    // A table over an engine whose hands hold the cards given.
    CQVGuiDorvinGame* OpenTable(int help, int wager = 0) {
        auto* engine = new CQVDorvin();
        engine->m_nWager = wager;
        for (int i = 0; i < CDorvinPlayer::kHandSize; ++i) {
            engine->m_aPlayers[0].m_aHand[i] = CDorvinCard(i, 0, 0);
            engine->m_aPlayers[1].m_aHand[i] = CDorvinCard(6 + i, 0, 0);
        }
        auto* table = new CQVGuiDorvinGame(Manager(), engine, help, kCardNoObject);
        Manager()->AddPanel(table, 3, 0);
        // The opening help pages go; the match stands at the start of a set.
        CloseHelp(table);
        return table;
    }
    void CloseHelp(CQVGuiDorvinGame* table) {
        if (Manager()->PanelExists(table->m_pHelp))
            Manager()->RemovePanel(table->m_pHelp);
    }
    // The side's board: the main-deck values, then standing.
    static void Lay(CDorvinPlayer& side, const std::vector<int>& values) {
        side.ClearBoard();
        for (int value : values)
            side.AddGameCard(CardTestMainCard(value));
        side.m_bStanding = 1;
    }
    // Decides the set from the boards laid and closes the end-of-set box.
    void DecideSet(CQVGuiDorvinGame* table) {
        table->m_nState = CQVGuiDorvinGame::kAfterTurn;
        EXPECT_EQ(table->DoGameSequence(), 0);
        EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kAnnounce);
        EXPECT_EQ(table->DoGameSequence(), 0);
        EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kWaitEndOfSet);
        ASSERT_TRUE(Manager()->PanelExists(table->m_pEndOfSet));
        table->m_pEndOfSet->HandleInputEvent(502, 1);
    }
    // The deal as the set-up screen and the table make it from the saved
    // side deck: the opponent's hand, the player's hand and the main deck
    // after the first draw, as card types. Ahead of each of the three random
    // choices (the set-up's, the confirmation's, the first draw's shuffle)
    // the generator gives drawnBefore numbers elsewhere, as the frame's other
    // users of it (emitters, sounds, creatures) draw before them. The table
    // stays with the manager.
    std::string Deal(int drawnBefore) {
        std::string dealt;
        const auto drawElsewhere = [drawnBefore] {
            for (int i = 0; i < drawnBefore; ++i)
                rand_wincompatible();
        };
        const auto note = [&dealt](const CDorvinCard* cards, int count) {
            for (int i = 0; i < count; ++i)
                dealt += std::to_string(cards[i].m_nType) + (i + 1 < count ? "," : ";");
        };
        drawElsewhere();
        CQVGuiDorvinStart* setup = OpenSetup(0);
        if (setup->m_bDeckComplete != 1)
            return "the saved side deck is not complete";
        drawElsewhere();
        setup->SetActiveControl(&setup->m_cAccept);
        setup->m_cAccept.HandleInputEvent(39, 1);
        setup->m_pConfirm->HandleInputEvent(502, 1);
        auto* table = dynamic_cast<CQVGuiDorvinGame*>(Manager()->GetTopModalPanel());
        if (table == nullptr)
            return "no table";
        drawElsewhere();
        CQVDorvin* game = table->GetGame();
        game->DrawCard();
        note(game->m_aPlayers[1].m_aHand, CDorvinPlayer::kHandSize);
        note(game->m_aPlayers[0].m_aHand, CDorvinPlayer::kHandSize);
        note(game->m_aMainDeck, CQVDorvin::kDeckSize);
        return dealt;
    }
    static void ExpectBound(std::initializer_list<const CQVGuiControl*> controls) {
        for (const CQVGuiControl* c : controls)
            EXPECT_NE(c->GetTag().CStr()[0], '\0') << "a control went unfound in its layout";
    }

    unsigned m_nSavedWidth = 0, m_nSavedHeight = 0;
    qeltest::GuiRecordingLayer m_rec;
    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
    void (*m_pSavedUnlock)(int) = nullptr;
};

TEST_F(CardGameScreens, TheLayoutsBindEveryControl) {
    SetCollection({{0, 1}}, {});
    CQVGuiDorvinStart* setup = OpenSetup(10);
    for (int i = 0; i < CQVGuiDorvinStart::kGridSlots; ++i)
        ExpectBound({&setup->m_aAvail[i], &setup->m_aAvail[i].m_cLabel, &setup->m_aAvailNum[i]});
    for (const CQVGuiDorvinCard& card : setup->m_aChosen)
        ExpectBound({&card, &card.m_cLabel});
    ExpectBound({&setup->m_cTitle, &setup->m_cAccept, &setup->m_cClear, &setup->m_cLeftText,
                 &setup->m_cRightText, &setup->m_cHelpLine});
    CQVGuiWagerPopup* wager = setup->m_pWager;
    ASSERT_NE(wager, nullptr);
    ExpectBound({&wager->m_cTitle, &wager->m_cMaximum, &wager->m_cWagerValue, &wager->m_cLess,
                 &wager->m_cMore, &wager->m_cWager, &wager->m_cQuit, &wager->m_cBar, &wager->m_cBackground});
    CQVGuiDorvinGame* table = OpenTable(0);
    ExpectBound({&table->m_cPlayerName, &table->m_cOpponentName, &table->m_cPlayerTotal,
                 &table->m_cOpponentTotal, &table->m_cPlayerSideDeck, &table->m_cOpponentSideDeck,
                 &table->m_cPlayerTurn, &table->m_cOpponentTurn, &table->m_cFlipIcon, &table->m_cFlipLegend,
                 &table->m_cChangeIcon, &table->m_cChangeLegend, &table->m_cEndTurn, &table->m_cStand,
                 &table->m_cForfeit});
    for (int i = 0; i < CQVGuiDorvinGame::kSetsToWin; ++i)
        ExpectBound({&table->m_aPlayerScore[i], &table->m_aOpponentScore[i]});
    for (int i = 0; i < CQVGuiDorvinGame::kBoard; ++i)
        ExpectBound({&table->m_aPlayerBoard[i], &table->m_aPlayerBoard[i].m_cLabel,
                     &table->m_aOpponentBoard[i], &table->m_aOpponentBoard[i].m_cLabel});
    for (int i = 0; i < CQVGuiDorvinGame::kHand; ++i)
        ExpectBound({&table->m_aPlayerHand[i], &table->m_aPlayerHand[i].m_cLabel, &table->m_aOpponentHand[i],
                     &table->m_aOpponentHand[i].m_cLabel, &table->m_aFlip[i], &table->m_aChange[i]});
}

// The saved side deck comes back as far as the party owns its cards: of two
// +3 cards with one owned, one; a saved type outside the side cards is
// dropped; the deck is then incomplete and Accept stays off.
TEST_F(CardGameScreens, SetupRestoresTheSavedDeckItStillOwns) {
    SetCollection({{2, 1}, {0, 3}, {12, 1}}, {2, 2, 0, 0, 0, 25, -7, 23, 12, -1});
    CQVGuiDorvinStart* setup = OpenSetup(0);
    const int expected[10] = {2, -1, 0, 0, 0, -1, -1, -1, 12, -1};
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(setup->m_aSideDeck[slot].m_nType, expected[slot]) << slot;
        EXPECT_EQ(setup->m_aChosen[slot].GetCard().m_nType, expected[slot]) << slot;
    }
    EXPECT_EQ(setup->m_bDeckComplete, 0);
    EXPECT_EQ(setup->m_cAccept.IsEnabled(), 0);
    EXPECT_EQ(setup->m_anAvailable[2], 0);
    EXPECT_EQ(setup->m_anAvailable[0], 0);
    EXPECT_EQ(setup->m_anAvailable[5], -1) << "a type the party does not own";
    EXPECT_EQ(setup->m_aAvail[2].m_bDragEnabled, 0) << "every copy is in the deck: dimmed";
    EXPECT_EQ(setup->m_aAvail[5].HasPicture(), 0) << "an unowned type shows no card";
    EXPECT_STREQ(setup->m_aAvailNum[5].GetText().CStr(), "0");
    EXPECT_EQ(setup->AddChosenCard(2, -1), 0) << "no copy left";
    EXPECT_EQ(setup->GetActiveControl(), &setup->m_aAvail[0]) << "no wager: the grid has the focus";
    EXPECT_EQ(setup->m_pWager, nullptr);
}

// Whatever the player does, every type's available count and its copies in
// the side deck add up to what the party owns; grid slot 23 stays out of
// reach; a full deck confirmed is saved, the player's hand dealt and the
// table opened.
TEST_F(CardGameScreens, SetupKeepsTheCountsAndStartsTheMatch) {
    const int owned[23] = {2, 1, 3, 1, 0, 2, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1};
    std::vector<std::pair<int, int>> collection;
    for (int type = 0; type < 23; ++type)
        collection.push_back({type, owned[type]});
    SetCollection(collection, {});
    CQVGuiDorvinStart* setup = OpenSetup(0);
    auto check = [&](int step) {
        int inDeck[23] = {};
        for (const CDorvinCard& card : setup->m_aSideDeck)
            if (card.m_nType >= 0)
                ++inDeck[card.m_nType];
        for (int type = 0; type < 23; ++type) {
            if (owned[type] == 0) {
                EXPECT_EQ(setup->m_anAvailable[type], -1) << "step " << step << " type " << type;
                EXPECT_EQ(inDeck[type], 0) << "step " << step << " type " << type;
            } else {
                EXPECT_EQ(setup->m_anAvailable[type] + inDeck[type], owned[type])
                    << "step " << step << " type " << type;
            }
        }
    };
    uint32_t seed = 12345;
    for (int step = 0; step < 400; ++step) {
        seed = seed * 1103515245u + 12345u;
        const int pick = static_cast<int>((seed >> 8) % 24);
        const int slot = static_cast<int>((seed >> 16) % 10);
        switch ((seed >> 4) % 4) {
            case 0:
                setup->AddChosenCard(pick, -1);
                break;
            case 1:
                setup->RemoveChosenCard(slot);
                break;
            case 2:  // a side-deck card dropped on another place
                Manager()->SetControlUnderMouse(&setup->m_aChosen[pick % 10]);
                setup->HandleChosenCardDrop(&setup->m_aChosen[slot]);
                break;
            default:  // a grid card dropped on a side-deck place
                Manager()->SetControlUnderMouse(&setup->m_aChosen[slot]);
                setup->HandleAvailCardDrop(&setup->m_aAvail[pick]);
                break;
        }
        check(step);
        if (HasFailure())
            return;
    }
    Manager()->SetControlUnderMouse(nullptr);
    // Nothing leads to grid slot 23, and it takes no card.
    for (int i = 0; i < setup->GetControlCount(); ++i) {
        CQVGuiControl* control = setup->GetControl(i);
        CQVGuiNavigable* nav = control != nullptr ? control->AsNavigable() : nullptr;
        for (int d = 0; nav != nullptr && d < 4; ++d)
            EXPECT_NE(nav->GetMoveToControl(d), &setup->m_aAvail[23]) << control->GetTag().CStr() << " " << d;
    }
    EXPECT_EQ(setup->m_aAvail[23].IsVisible(), 0);
    EXPECT_EQ(setup->AddChosenCard(23, -1), 0);

    // Ten cards through the grid's activation: the focus then moves to Accept.
    setup->ClearSideDeck(nullptr);
    const int picks[10] = {0, 0, 1, 2, 2, 2, 3, 5, 5, 22};
    for (int type : picks) {
        setup->SetActiveControl(&setup->m_aAvail[type]);
        setup->m_aAvail[type].HandleInputEvent(39, 1);
    }
    EXPECT_EQ(setup->m_bDeckComplete, 1);
    EXPECT_EQ(setup->m_cAccept.IsEnabled(), 1);
    EXPECT_EQ(setup->GetActiveControl(), &setup->m_cAccept);
    setup->m_cAccept.HandleInputEvent(39, 1);
    ASSERT_TRUE(Manager()->PanelExists(setup->m_pConfirm));
    setup->m_pConfirm->HandleInputEvent(502, 1);
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(Table().m_nSideDeck[slot], picks[slot]) << slot;
    CQVGuiDorvinGame* table = dynamic_cast<CQVGuiDorvinGame*>(Manager()->GetTopModalPanel());
    ASSERT_NE(table, nullptr) << "the table replaces the set-up screen";
    EXPECT_EQ(setup->m_pDorvin, nullptr) << "the table took the engine over";
    EXPECT_TRUE(setup->GetFlag(CQVGuiPanel::kDeletePending));
    for (const CDorvinCard& card : table->GetGame()->m_aPlayers[0].m_aHand)
        EXPECT_GE(card.m_nType, 0) << "the player's hand is dealt from the deck";
}

// An offered wager starts at the maximum and goes down to 1, never 0, and
// up to the maximum; accepting it sets the match's wager. Quitting before
// accepting reports a loss of 1; without a wager no pop-up shows and
// quitting reports 0.
TEST_F(CardGameScreens, WagerStartsAtTheMaximumWithAFloorOfOne) {
    SetCollection({{0, 10}}, {});
    CQVGuiDorvinStart* setup = OpenSetup(5);
    CQVGuiWagerPopup* popup = setup->m_pWager;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Manager()->GetTopModalPanel(), popup);
    EXPECT_EQ(popup->m_nWager, 5);
    EXPECT_EQ(setup->m_pDorvin->m_nWager, 1) << "1 until the wager is accepted";
    popup->HandleInputEvent(48, 1);
    EXPECT_EQ(popup->m_nWager, 5) << "not above the maximum";
    for (int i = 0; i < 10; ++i)
        popup->m_cLess.HandleInputEvent(CQVGuiSpeedButton::kEventRepeatLeft, 1);
    EXPECT_EQ(popup->m_nWager, 1);
    EXPECT_STREQ(popup->m_cWagerValue.GetText().CStr(), "1");
    popup->HandleInputEvent(61, 1);
    popup->HandleInputEvent(45, 1);
    EXPECT_EQ(setup->m_pDorvin->m_nWager, 2);
    EXPECT_NE(Manager()->GetTopModalPanel(), popup);

    // Quitting from the pop-up before accepting: a loss of 1.
    CQVGuiDorvinStart* second = OpenSetup(40);
    second->m_pWager->HandleInputEvent(40, 1);
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    ASSERT_TRUE(Manager()->PanelExists(box));
    box->HandleInputEvent(502, 1);
    EXPECT_EQ(App()->m_nDorvinResult, 0);
    EXPECT_EQ(App()->m_nDorvinWager, 1);
    EXPECT_FALSE(Manager()->PanelExists(second->m_pWager));

    // No wager: no pop-up, and quitting reports 0.
    CQVGuiDorvinStart* third = OpenSetup(0);
    EXPECT_EQ(third->m_pWager, nullptr);
    EXPECT_EQ(Manager()->GetTopModalPanel(), third);
    third->HandleInputEvent(40, 1);
    box->HandleInputEvent(502, 1);
    EXPECT_EQ(App()->m_nDorvinWager, 0);
}

// Sets open with the player, then the opponent, then the player; a tie
// counts for no one; three sets end the match, reported as won with the
// wager; a set won with nine cards unlocks the card achievement.
TEST_F(CardGameScreens, TheMatchCountsSetsToThree) {
    CQVGuiDorvinGame* table = OpenTable(0, 25);
    const int opener[3] = {CQVGuiDorvinGame::kPlayerTurn, CQVGuiDorvinGame::kOpponentStep,
                           CQVGuiDorvinGame::kPlayerTurn};
    for (int set = 0; set < 3; ++set) {
        if (set > 0)
            table->StartNewGame();
        EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kStartSet);
        EXPECT_EQ(table->DoGameSequence(), 1);
        EXPECT_EQ(table->m_nState, opener[set]) << set;
    }
    CDorvinPlayer& player = table->GetGame()->m_aPlayers[0];
    CDorvinPlayer& opponent = table->GetGame()->m_aPlayers[1];
    struct Set {
        std::vector<int> mine, theirs;
        int playerSets, opponentSets;
    };
    const Set sets[] = {
        {{10, 10}, {10, 10}, 0, 0},                    // a tie
        {{10, 8}, {10, 7}, 1, 0},                      // 18 to 17
        {{10, 9, 5}, {10, 9}, 1, 1},                   // the player busts
        {{2, 2, 2, 2, 2, 2, 2, 2, 1}, {10, 9}, 2, 1},  // nine cards win
        {{10, 10}, {10, 9}, 3, 1},
    };
    for (const Set& s : sets) {
        Lay(player, s.mine);
        Lay(opponent, s.theirs);
        DecideSet(table);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(player.m_nSetsWon, s.playerSets);
        EXPECT_EQ(opponent.m_nSetsWon, s.opponentSets);
    }
    EXPECT_EQ(CardTestUnlocked(), std::vector<int>{CQVGuiDorvinGame::kAchievementNineCards});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(table->m_aPlayerScore[i].m_cBorder.m_cParams.m_cFill == "dv_rounds_on") << i;
    EXPECT_TRUE(table->m_aOpponentScore[0].m_cBorder.m_cParams.m_cFill == "dv_rounds_on");
    EXPECT_FALSE(table->m_aOpponentScore[1].m_cBorder.m_cParams.m_cFill == "dv_rounds_on");
    EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kMatchOver);
    EXPECT_EQ(table->DoGameSequence(), 0);
    EXPECT_EQ(App()->m_nDorvinResult, 1);
    EXPECT_EQ(App()->m_nDorvinWager, 25);
    EXPECT_TRUE(table->GetFlag(CQVGuiPanel::kDeletePending));
}

// Forfeiting is a loss with the wager, even when the player leads.
TEST_F(CardGameScreens, ForfeitReportsALossWithTheWager) {
    CQVGuiDorvinGame* table = OpenTable(0, 30);
    table->GetGame()->m_aPlayers[0].m_nSetsWon = 2;
    table->HandleInputEvent(40, 1);
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    ASSERT_TRUE(Manager()->PanelExists(box));
    box->HandleInputEvent(503, 1);
    EXPECT_EQ(App()->m_nDorvinResult, -1) << "cancelled: the match goes on";
    table->m_cForfeit.HandleInputEvent(39, 1);
    box->HandleInputEvent(502, 1);
    EXPECT_EQ(App()->m_nDorvinResult, 0);
    EXPECT_EQ(App()->m_nDorvinWager, 30);
    EXPECT_TRUE(table->GetFlag(CQVGuiPanel::kDeletePending));
}

// With help on, a side card on a total of 12 asks first (13 does not),
// standing on 13 asks (14 does not), ending the turn on 16 asks (15 does
// not); with help off nothing asks. What is not asked happens at once.
TEST_F(CardGameScreens, HelpAsksBeforeRiskyMoves) {
    enum Move { kSide, kStand, kEndTurn };
    struct Case {
        int help;
        Move move;
        int total;
        uint32_t asked;  // 0: none
    };
    const Case cases[] = {
        {1, kSide, 12, CQVGuiDorvinGame::kPagePlaySide},
        {1, kSide, 13, 0},
        {1, kStand, 13, CQVGuiDorvinGame::kPageStand},
        {1, kStand, 14, 0},
        {1, kEndTurn, 16, CQVGuiDorvinGame::kPageEndTurn},
        {1, kEndTurn, 15, 0},
        {0, kSide, 12, 0},
        {0, kStand, 13, 0},
        {0, kEndTurn, 16, 0},
    };
    for (const Case& c : cases) {
        CQVGuiDorvinGame* table = OpenTable(c.help);
        CDorvinPlayer& player = table->GetGame()->m_aPlayers[0];
        player.ClearBoard();
        player.AddGameCard(CardTestMainCard(c.total - 10));
        player.AddGameCard(CardTestMainCard(10));
        table->m_nState = CQVGuiDorvinGame::kPlayerWait;
        if (c.move == kSide)
            table->HandlePlayHandCard(0);
        else if (c.move == kStand)
            table->HandleStand(nullptr);
        else
            table->HandleContinue(nullptr);
        const bool shown = Manager()->PanelExists(table->m_pHelp) != 0;
        EXPECT_EQ(shown, c.asked != 0) << c.help << " " << c.move << " " << c.total;
        if (shown) {
            EXPECT_EQ(table->m_pHelp->m_lPages[0], c.asked);
            EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kPlayerWait) << "nothing happens before the answer";
            table->m_pHelp->HandleInputEvent(502, 1);
        }
        // Asked and confirmed, or not asked: the move is made.
        if (c.move == kSide) {
            EXPECT_EQ(player.m_aHand[0].m_nType, -1) << c.total;
            EXPECT_EQ(player.GetTotal(), c.total + 1);
            EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kPlayerPlayed);
        } else {
            EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kPlayerTurnEnd);
            EXPECT_EQ(player.m_bStanding, c.move == kStand ? 1 : 0);
        }
        table->MarkForDeletion(0);
        Manager()->Update(0.0f);
    }
}

// Flipping and changing touch only the hand cards that allow it, at any
// time; a hand card dropped on the board is played in the player's turn,
// and only one per turn.
TEST_F(CardGameScreens, HandCardsFlipChangeAndDropOnTheBoard) {
    CQVGuiDorvinGame* table = OpenTable(0);
    CDorvinPlayer& player = table->GetGame()->m_aPlayers[0];
    player.m_aHand[0] = CDorvinCard(14, 0, 0);
    player.m_aHand[1] = CDorvinCard(CDorvinCard::kChange, 0, 0);
    player.m_aHand[2] = CDorvinCard(2, 0, 0);
    player.m_aHand[3] = CDorvinCard(3, 0, 0);
    table->m_nState = CQVGuiDorvinGame::kOpponentStep;
    table->RefreshDisplay();
    const int flipShown[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table->m_aFlip[i].IsVisible(), flipShown[i]) << i;
        EXPECT_EQ(table->m_aChange[i].IsVisible(), i == 1 ? 1 : 0) << i;
    }
    EXPECT_EQ(table->m_cFlipIcon.IsVisible(), 1);
    EXPECT_EQ(table->m_cChangeIcon.IsVisible(), 1);
    table->m_aFlip[0].HandleInputEvent(39, 1);
    table->m_aPlayerHand[1].HandleInputEvent(CQVGuiControl::kEventRightClick, 1);
    table->HandleFlipHandCard(2);
    EXPECT_EQ(player.m_aHand[0].m_nSign, 1) << "flipped in the opponent's turn too";
    EXPECT_EQ(player.m_aHand[1].m_nSign, 1);
    EXPECT_EQ(player.m_aHand[2].m_nSign, 0) << "a plus card has no sign to flip";
    table->m_aChange[1].HandleInputEvent(39, 1);
    EXPECT_EQ(player.m_aHand[1].m_nValue, 2);
    table->m_aChange[1].HandleInputEvent(39, 1);
    EXPECT_EQ(player.m_aHand[1].m_nValue, 1);
    EXPECT_STREQ(table->m_aPlayerHand[0].m_cLabel.GetText().CStr(), "-3");

    player.ClearBoard();
    player.AddGameCard(CardTestMainCard(10));
    Manager()->SetControlUnderMouse(&table->m_aPlayerBoard[4]);
    table->HandleHandCardDrop(&table->m_aPlayerHand[2]);
    EXPECT_EQ(player.GetNumCardsPlayed(), 1) << "only in the player's turn";
    table->m_nState = CQVGuiDorvinGame::kPlayerWait;
    Manager()->SetControlUnderMouse(&table->m_aOpponentBoard[0]);
    table->HandleHandCardDrop(&table->m_aPlayerHand[2]);
    EXPECT_EQ(player.GetNumCardsPlayed(), 1) << "not on the opponent's board";
    Manager()->SetControlUnderMouse(&table->m_aPlayerBoard[4]);
    table->HandleHandCardDrop(&table->m_aPlayerHand[2]);
    EXPECT_EQ(player.GetTotal(), 13);
    EXPECT_EQ(player.m_aHand[2].m_nType, -1);
    EXPECT_EQ(table->m_nState, CQVGuiDorvinGame::kPlayerPlayed);
    table->HandleHandCardDrop(&table->m_aPlayerHand[3]);
    EXPECT_EQ(player.GetTotal(), 13) << "one side card per turn";
    Manager()->SetControlUnderMouse(nullptr);
}

// The card game's deal is the client's own random choice, which a replay of
// the event capture must deal again as recorded. Its frames are replayed at
// the recorded times, but a replay on a busier machine may make the deal a
// frame apart from the recorded one, or after other draws in its frame:
// the capture records the seed of each of the deal's choices, and the
// replay takes them in order, whatever was drawn before.
TEST_F(CardGameScreens, AReplayDealsTheRecordedCardsWhateverWasDrawnBefore) {
    std::vector<std::pair<int, int>> owned;
    std::vector<int> saved;
    for (int type = 0; type < 2 * CDorvinPlayer::kSideDeckSize; ++type) {
        owned.push_back({type, 1});
        if (type < CDorvinPlayer::kSideDeckSize)
            saved.push_back(2 * type);
    }
    SetCollection(owned, saved);
    srand_wincompatible(7);
    const std::string alone = Deal(0);
    srand_wincompatible(7);
    EXPECT_NE(Deal(1), alone) << "without the capture, what was drawn before changes the deal";

    ASSERT_TRUE(m_server->data.WriteFile("logs/.keep", ""));
    m_server->base->m_pcAliasList->Add(CQelString("LOGS"), CQelString(m_server->data.Join("logs").c_str()));
    ASSERT_EQ(App()->StartEventCapture(), 1);
    const std::string recorded = Deal(0);
    App()->StopEventCapture();
    m_server->base->m_pcIni->WriteIniEntry(CQelString("1"), CClientOptions::kSettingsFile, "Game Options",
                                           "EnableEventPlayBack");
    for (int drawnBefore : {0, 1, 5, 40}) {
        ASSERT_EQ(App()->StartEventPlayBack(), 1);
        EXPECT_EQ(App()->m_lPlayBackChoiceSeeds.Count(), 3) << "one seed for each of the deal's choices";
        EXPECT_EQ(Deal(drawnBefore), recorded) << drawnBefore << " drawn before each choice";
        EXPECT_EQ(App()->m_lPlayBackChoiceSeeds.Count(), 0);
    }
    App()->m_bCaptureEventPlayBack = 0;
    App()->m_pWorldTimer->SetFixedSnapshotRate(0, 30);
}

}  // namespace
