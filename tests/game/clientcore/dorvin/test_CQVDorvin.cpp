#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../../libsource/qelresman/test_CQelResManFixture.h"
#include "CQVDorvin.h"
#include "DorvinSelfPlay.h"
#include "TwoDAWriter.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr int kPlus2 = 1, kPlus3 = 2, kPlus6 = 5;
constexpr int kMinus3 = 8, kMinus4 = 9;
constexpr int kSwitch3 = 14;

CDorvinCard Main(int value) {
    return CDorvinCard(CDorvinCard::kMainFirst + value - 1, 0, 0);
}
CDorvinCard Side(int type, int sign = 0) {
    return CDorvinCard(type, sign, 0);
}

std::vector<int> Values(CDorvinPlayer& player) {
    std::vector<int> values;
    for (int i = 0; i < player.GetNumCardsPlayed(); ++i)
        values.push_back(player.m_aBoard[i].GetCardValue());
    return values;
}

// The card's value by type, sign and value field, and what reading it
// leaves in the record.
TEST(DorvinCard, ValueFollowsTypeSignAndValueField) {
    struct Case {
        int type, sign, value;
        int expected;
        int valueAfter;
    };
    const Case cases[] = {
        {-1, 0, 5, 0, 5},  {-2, 0, 0, 0, 0},  {33, 0, 0, 0, 0},    {1000, 1, 3, 0, 3},  // no card
        {3, 0, 0, 4, 0},   {3, 1, 0, 4, 0},   {7, 0, 0, -2, 0},    {7, 0, 2, 2, 2},  // plus, minus, flipped
        {14, 0, 0, 3, 0},  {14, 1, 0, -3, 0}, {14, 1, 7, -3, 7},   {14, 0, -3, -3, -3},  // switchable
        {18, 1, 0, -1, 0}, {19, 0, 0, 0, 0},  {19, 0, -4, -4, -4},  // tie-breaker, double
        {20, 0, 1, 0, 1},  {21, 1, 5, 0, 5},                        // flips count 0
        {22, 0, 0, 1, 1},  {22, 1, 0, -1, 1}, {22, 1, 2, -2, 2},    // change
        {23, 0, 0, 1, 0},  {32, 0, 0, 10, 0}, {32, 1, 0, 10, 0},   {27, 0, -5, -5, -5},  // main deck
    };
    for (const Case& c : cases) {
        CDorvinCard card(c.type, c.sign, c.value);
        EXPECT_EQ(card.GetCardValue(), c.expected) << c.type << " " << c.sign << " " << c.value;
        EXPECT_EQ(card.m_nValue, c.valueAfter) << c.type;
    }
}

// A flip 2&4 over +2, -4 and a main-deck 4 turns the +2 and the 4 and
// leaves the -4; the flip card adds 0 and records value 1; a double then
// repeats the flipped -4.
TEST(DorvinBoard, FlipsAndDoublesActOnTheBoard) {
    CQVDorvin game;
    CDorvinPlayer& player = game.m_aPlayers[0];
    player.AddGameCard(Side(kPlus2));
    player.AddGameCard(Side(kMinus4));
    player.AddGameCard(Main(4));
    player.m_aHand[0] = Side(CDorvinCard::kFlip24);
    player.m_aHand[1] = Side(CDorvinCard::kDouble);
    ASSERT_EQ(game.UsePlayerSidedeckCard(0), 1);
    EXPECT_EQ(Values(player), (std::vector<int>{-2, -4, -4, 0}));
    EXPECT_EQ(player.m_aBoard[3].m_nType, CDorvinCard::kFlip24);
    EXPECT_EQ(player.m_aBoard[3].m_nValue, 1);
    EXPECT_EQ(player.m_aHand[0].m_nType, CDorvinCard::kNoCard);
    EXPECT_EQ(game.UsePlayerSidedeckCard(0), 0);  // played already
    // The double follows the flip card, which adds 0; lay a -4 first.
    player.AddGameCard(Side(kMinus4));
    ASSERT_EQ(game.UsePlayerSidedeckCard(1), 1);
    EXPECT_EQ(player.m_aBoard[5].GetCardValue(), -4);
    EXPECT_EQ(player.GetTotal(), -18);
    // A flip never turns negative cards positive, and a flip 3&6 toggles a
    // switchable card's sign instead of its value.
    CDorvinPlayer other;
    other.AddGameCard(Side(kSwitch3 + 3));  // *6
    other.AddGameCard(Side(kMinus3));
    other.AddGameCard(Main(3));
    other.FlipPositiveNegative(3, 6);
    EXPECT_EQ(Values(other), (std::vector<int>{-6, -3, -3}));
    EXPECT_EQ(other.m_aBoard[0].m_nSign, 1);
    EXPECT_EQ(other.m_aBoard[0].m_nValue, 0);
    EXPECT_EQ(game.UsePlayerSidedeckCard(-1), 0);
    EXPECT_EQ(game.UsePlayerSidedeckCard(4), 0);
    EXPECT_EQ(game.CanUsePlayerSidedeckCard(7), 0);
}

// Exactly 20 or the ninth card stands at once; over 20 does not; a card on
// a full board is dropped and stands.
TEST(DorvinBoard, TwentyOrTheNinthCardStands) {
    CDorvinPlayer player;
    player.AddGameCard(Main(10));
    player.AddGameCard(Main(9));
    EXPECT_EQ(player.m_bStanding, 0);
    player.AddGameCard(Side(0));
    EXPECT_EQ(player.m_bStanding, 1);
    player.ClearBoard();
    player.AddGameCard(Main(10));
    player.AddGameCard(Main(9));
    player.AddGameCard(Main(3));
    EXPECT_EQ(player.m_bStanding, 0);  // 22: DetermineWinner's business
    player.ClearBoard();
    for (int i = 0; i < 8; ++i)
        player.AddGameCard(Main(1));
    EXPECT_EQ(player.m_bStanding, 0);
    player.AddGameCard(Side(kMinus3));
    EXPECT_EQ(player.m_bStanding, 1);
    EXPECT_EQ(player.GetNumCardsPlayed(), 9);
    player.m_bStanding = 0;
    player.AddGameCard(Main(10));
    EXPECT_EQ(player.m_bStanding, 1);
    EXPECT_EQ(player.GetTotal(), 5);
    // A double with nothing before it adds nothing.
    CDorvinPlayer empty;
    empty.AddGameCard(Side(CDorvinCard::kDouble));
    EXPECT_EQ(empty.GetTotal(), 0);
}

struct BoardSpec {
    std::vector<CDorvinCard> cards;
    int standing;
};

TEST(DorvinSet, DetermineWinner) {
    const CDorvinCard tb = Side(CDorvinCard::kTieBreaker);
    const CDorvinCard tbMinus = Side(CDorvinCard::kTieBreaker, 1);
    std::vector<CDorvinCard> nineSmall(9, Main(1));  // 9 cards, 9
    std::vector<CDorvinCard> nineBust(8, Main(3));   // 8 cards, 24, then one more
    nineBust.push_back(Main(1));
    struct Case {
        const char* what;
        BoardSpec p0, p1;
        int expected;
        int standingAfter;  // both standing afterwards
    };
    const Case cases[] = {
        {"one still plays", {{Main(10), Main(8)}, 1}, {{Main(10)}, 0}, 0, 0},
        {"higher wins", {{Main(10), Main(8)}, 1}, {{Main(10), Main(9)}, 1}, 2, 1},
        {"over 20 stands both and loses", {{Main(10), Main(8), Main(5)}, 0}, {{Main(5)}, 0}, 2, 1},
        {"nine cards beat a higher total", {nineSmall, 1}, {{Main(10), Main(10)}, 1}, 1, 1},
        {"nine cards for the opponent", {{Main(10), Main(10)}, 1}, {nineSmall, 1}, 2, 1},
        {"nine cards over 20 lose", {nineBust, 1}, {{Main(10), Main(5)}, 1}, 2, 1},
        {"nine cards on both: totals", {nineSmall, 1}, {nineBust, 1}, 1, 1},
        {"tie", {{Main(10), Main(9)}, 1}, {{Main(9), Main(10)}, 1}, 3, 1},
        {"tie-breaker decides a tie", {{Main(10), Main(8), tb}, 1}, {{Main(10), Main(9)}, 1}, 1, 1},
        {"negative tie-breaker counts", {{Main(10), Main(9)}, 1}, {{Main(10), Main(10), tbMinus}, 1}, 2, 1},
        {"tie-breakers on both", {{Main(10), Main(8), tb}, 1}, {{Main(10), Main(8), tb}, 1}, 3, 1},
        {"both over 20, one tie-breaker",
         {{Main(10), Main(10), Main(5)}, 0},
         {{Main(10), Main(9), tb, Main(5)}, 0},
         2,
         1},
        {"both over 20, none", {{Main(10), Main(10), Main(5)}, 0}, {{Main(10), Main(10), Main(7)}, 0}, 3, 1},
    };
    for (const Case& c : cases) {
        CQVDorvin game;
        const BoardSpec* specs[2] = {&c.p0, &c.p1};
        for (int i = 0; i < 2; ++i) {
            for (size_t k = 0; k < specs[i]->cards.size(); ++k)
                game.m_aPlayers[i].m_aBoard[k] = specs[i]->cards[k];
            game.m_aPlayers[i].m_bStanding = specs[i]->standing;
        }
        EXPECT_EQ(game.DetermineWinner(), c.expected) << c.what;
        EXPECT_EQ(game.m_aPlayers[0].m_bStanding && game.m_aPlayers[1].m_bStanding, c.standingAfter)
            << c.what;
    }
}

// The first draw of a new engine shuffles; the deck is drawn from its top
// down; the 41st draw shuffles a complete fresh deck although cards lie on
// the boards.
TEST(DorvinDeck, DrawsShuffleWhenEmpty) {
    srand_wincompatible(1);
    CQVDorvin game;
    EXPECT_EQ(game.m_nDeckTop, -1);
    std::vector<int> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(game.DrawCard().GetCardValue());
    EXPECT_EQ(first, (std::vector<int>{7, 9, 10, 8, 8, 4, 4, 6}));
    EXPECT_EQ(game.m_nDeckTop, 31);
    int counts[11] = {};
    for (int i = 0; i < 8; ++i)
        ++counts[first[i]];
    for (int i = 8; i < 40; ++i) {
        CDorvinCard card = game.DrawCard();
        ASSERT_GE(card.m_nType, CDorvinCard::kMainFirst);
        ++counts[card.GetCardValue()];
        if (i < 12)
            game.m_aPlayers[i % 2].AddGameCard(card);
    }
    for (int v = 1; v <= 10; ++v)
        EXPECT_EQ(counts[v], 4) << v;
    EXPECT_EQ(game.m_nDeckTop, -1);
    game.DrawCard();
    EXPECT_EQ(game.m_nDeckTop, 38);
    int fresh[11] = {};
    for (const CDorvinCard& card : game.m_aMainDeck) {
        EXPECT_EQ(card.m_nSign, 0);
        EXPECT_EQ(card.m_nValue, 0);
        ++fresh[CDorvinCard(card).GetCardValue()];
    }
    for (int v = 1; v <= 10; ++v)
        EXPECT_EQ(fresh[v], 4) << v;
    // A new set keeps the deck, the hands and the sets won.
    game.m_aPlayers[1].m_nSetsWon = 2;
    game.m_aPlayers[0].m_aHand[2] = Side(kPlus3);
    game.ClearGameBoard();
    EXPECT_EQ(game.m_nDeckTop, 38);
    EXPECT_EQ(game.m_aPlayers[1].m_nSetsWon, 2);
    EXPECT_EQ(game.m_aPlayers[0].m_aHand[2].m_nType, kPlus3);
    EXPECT_EQ(game.m_aPlayers[0].GetNumCardsPlayed(), 0);
    EXPECT_EQ(game.m_aPlayers[0].m_bStanding, 0);
}

// Four distinct entries of the ten, in the order drawn; the ten-card array
// keeps the other six in front and ends with four empty entries.
TEST(DorvinDeck, ChooseSidedeckTakesFourDistinctCards) {
    for (unsigned seed : {1u, 2u, 99u, 12345u}) {
        srand_wincompatible(seed);
        CDorvinCard deck[10];
        for (int i = 0; i < 10; ++i)
            deck[i] = CDorvinCard(i, 0, 0);
        CDorvinPlayer player;
        player.ChooseSidedeck(deck);
        std::vector<int> seen(10, 0);
        for (const CDorvinCard& card : player.m_aHand)
            ++seen.at(card.m_nType);
        for (int i = 0; i < 6; ++i)
            ++seen.at(deck[i].m_nType);
        for (int i = 6; i < 10; ++i)
            EXPECT_EQ(deck[i].m_nType, -1) << seed;
        EXPECT_EQ(seen, std::vector<int>(10, 1)) << seed;
    }
    srand_wincompatible(1);
    CDorvinCard deck[10];
    for (int i = 0; i < 10; ++i)
        deck[i] = CDorvinCard(i, 0, 0);
    CDorvinPlayer player;
    player.ChooseSidedeck(deck);
    std::vector<int> hand;
    for (const CDorvinCard& card : player.m_aHand)
        hand.push_back(card.m_nType);
    EXPECT_EQ(hand, (std::vector<int>{1, 8, 6, 5}));
}

class DorvinDecks : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
    void WriteDecks(const qeltest::TwoDATable& table, bool binary) {
        Write("override/dorvindecks.2da",
              binary ? qeltest::WriteTwoDABinary(table) : qeltest::WriteTwoDAText(table));
        m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
    static std::vector<int> Load(CQVDorvin& game, int row) {
        CDorvinCard out[10];
        for (CDorvinCard& card : out)
            card = CDorvinCard(77, 5, 9);  // what the caller prepared
        game.LoadInitialSideDeck(row, out);
        std::vector<int> types;
        for (const CDorvinCard& card : out) {
            types.push_back(card.m_nType);
            if (card.m_nType != 77) {
                EXPECT_EQ(card.m_nSign, 0);
                EXPECT_EQ(card.m_nValue, 0);
            }
        }
        return types;
    }
};

// Cells name cards by their first two characters, by column index; cells
// that name no card the table allows give empty entries. A flip is 2 and 4
// for a '1' after it and 3 and 6 for anything else, nothing at all included.
TEST_F(DorvinDecks, CellsNameSideCards) {
    qeltest::TwoDATable table =
        qeltest::NumberedTable({"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"},
                               {{"*3", "F1", "F2", "T", "+4", "$", "-6", "V", "f9", "t"},
                                {"+9", "*z", "F", "", "-0", "*7", "+", "-", "x1", "v"},
                                {"+1", "+2"}});
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        WriteDecks(table, binary);
        CQVDorvin game;
        EXPECT_EQ(Load(game, 0), (std::vector<int>{14, 20, 21, 18, 3, 19, 11, 22, 21, 18}));
        EXPECT_EQ(Load(game, 1), (std::vector<int>{-1, -1, 21, -1, -1, -1, -1, -1, 0, 22}));
        // A short row's missing cells read as empty texts.
        EXPECT_EQ(Load(game, 2), (std::vector<int>{0, 1, -1, -1, -1, -1, -1, -1, -1, -1}));
        // A random row: rand() % 3 for the seed.
        srand_wincompatible(5);
        const int row = rand_wincompatible() % 3;
        srand_wincompatible(5);
        EXPECT_EQ(Load(game, -1), Load(game, row));
    }
}

// Without rows a random pick has nothing to pick from, and without the
// table nothing is read: the caller's cards stay.
TEST_F(DorvinDecks, NoTableOrNoRowsLeavesTheCards) {
    CQVDorvin game;
    const std::vector<int> untouched(10, 77);
    EXPECT_EQ(Load(game, -1), untouched);
    EXPECT_EQ(Load(game, 0), untouched);
    WriteDecks(qeltest::NumberedTable({"c0", "c1"}, {}), false);
    EXPECT_EQ(Load(game, -1), untouched);
}

// A player with the given board and hand.
CDorvinPlayer Holding(const std::vector<CDorvinCard>& board, const std::vector<CDorvinCard>& hand) {
    CDorvinPlayer player;
    for (size_t i = 0; i < board.size(); ++i)
        player.m_aBoard[i] = board[i];
    for (size_t i = 0; i < hand.size(); ++i)
        player.m_aHand[i] = hand[i];
    return player;
}

TEST(DorvinOpponent, StandsOrGoesOn) {
    struct Case {
        const char* what;
        std::vector<CDorvinCard> board, hand;
        int oppTotal;
        int oppStanding;
        int state;
        int expected;
        int standing;
    };
    const Case cases[] = {
        {"17 without a lowering card stands", {Main(10), Main(7)}, {Side(kPlus2)}, 10, 0, 2, 3, 1},
        {"17 holding -3 goes on", {Main(10), Main(7)}, {Side(kMinus3)}, 10, 0, 2, 4, 0},
        {"16 holding a switchable 3 goes on", {Main(10), Main(6)}, {Side(kSwitch3)}, 10, 0, 2, 4, 0},
        {"18 stands", {Main(10), Main(8)}, {Side(kMinus3)}, 10, 0, 2, 3, 1},
        {"15 goes on", {Main(10), Main(5)}, {}, 10, 0, 2, 4, 0},
        {"18 against a standing 19 answers 4", {Main(10), Main(8)}, {}, 19, 1, 1, 4, 0},
        {"19 against a standing 18 stands", {Main(10), Main(9)}, {}, 18, 1, 1, 3, 1},
        {"nine cards against a standing player stand",
         std::vector<CDorvinCard>(9, Main(1)),
         {},
         20,
         1,
         1,
         3,
         1},
        {"start of turn while standing", {Main(10)}, {}, 10, 0, 0, 0, 1},
        {"stood ends the turn", {Main(10)}, {}, 10, 0, 3, 0, 0},
        {"ended turn", {Main(10)}, {}, 10, 0, 4, 0, 0},
        {"unknown state", {Main(10)}, {}, 10, 0, 9, 4, 0},
        {"negative state", {Main(10)}, {}, 10, 0, -3, 0, 0},
    };
    for (const Case& c : cases) {
        CQVDorvin game;
        CDorvinPlayer ai = Holding(c.board, c.hand);
        if (c.state == 0)
            ai.m_bStanding = 1;
        CDorvinPlayer opponent = Holding({Main(c.oppTotal > 10 ? 10 : c.oppTotal)}, {});
        if (c.oppTotal > 10)
            opponent.m_aBoard[1] = Main(c.oppTotal - 10);
        opponent.m_bStanding = c.oppStanding;
        EXPECT_EQ(game.PlayAITurn(ai, opponent, c.state), c.expected) << c.what;
        EXPECT_EQ(ai.m_bStanding, c.standing) << c.what;
        EXPECT_EQ(game.m_nDeckTop, -1) << c.what;  // nothing drawn
    }
    // The start of a turn draws one card.
    CQVDorvin game;
    CDorvinPlayer ai, opponent;
    srand_wincompatible(3);
    EXPECT_EQ(game.PlayAITurn(ai, opponent, CQVDorvin::kAIStartTurn), CQVDorvin::kAIDrew);
    EXPECT_EQ(ai.GetNumCardsPlayed(), 1);
    EXPECT_EQ(game.m_nDeckTop, 38);
    // An opponent at 21 or more is made standing.
    CDorvinPlayer bust = Holding({Main(10), Main(10), Main(2)}, {});
    CDorvinPlayer low = Holding({Main(5)}, {});
    game.PlayAITurn(low, bust, CQVDorvin::kAIPlayedSide);
    EXPECT_EQ(bust.m_bStanding, 1);
}

// After the draw: a side card is played when it reaches 20, or 19 or 18
// with nothing low in hand; over 20 a card that saves the set is played.
TEST(DorvinOpponent, PlaysTheSideCardThatPays) {
    struct Case {
        const char* what;
        std::vector<CDorvinCard> board, hand;
        int oppTotal;
        int oppSetsWon;
        int expected;
        std::vector<int> boardAfter;
    };
    const Case cases[] = {
        {"+6 to 20", {Main(10), Main(4)}, {Side(kPlus3), Side(kPlus6)}, 12, 0, 2, {10, 4, 6}},
        {"+3 to 19, lowest 16", {Main(10), Main(6)}, {Side(kPlus3)}, 12, 0, 2, {10, 6, 3}},
        {"+3 to 19, but -6 reaches 10", {Main(10), Main(6)}, {Side(kPlus3), Side(11)}, 12, 0, 4, {10, 6}},
        {"+2 to 18, lowest 16 (no -)", {Main(10), Main(6)}, {Side(kPlus2)}, 12, 0, 2, {10, 6, 2}},
        {"below the opponent's total: stands on 16", {Main(10), Main(6)}, {Side(kPlus2)}, 19, 0, 3, {10, 6}},
        {"switchable to 20 plays positive", {Main(10), Main(7)}, {Side(kSwitch3)}, 12, 0, 2, {10, 7, 3}},
        {"over 20: switchable saves it",
         {Main(10), Main(9), Main(4)},
         {Side(kSwitch3)},
         12,
         0,
         2,
         {10, 9, 4, -3}},
        {"over 20, -6 short of 19, opponent with one set: waits",
         {Main(10), Main(9), Main(4)},
         {Side(11)},
         19,
         1,
         4,
         {10, 9, 4}},
        {"over 20, opponent with two sets: plays",
         {Main(10), Main(9), Main(4)},
         {Side(11)},
         19,
         2,
         2,
         {10, 9, 4, -6}},
        {"over 20, opponent below 18: plays",
         {Main(10), Main(9), Main(4)},
         {Side(11)},
         12,
         0,
         2,
         {10, 9, 4, -6}},
        {"over 20, a card that stays over is not chosen",
         {Main(10), Main(9), Main(4)},
         {Side(6)},
         12,
         0,
         4,
         {10, 9, 4}},
        {"flip to 20",
         {Main(10), Main(2), Main(9), Main(3)},
         {Side(CDorvinCard::kFlip24)},
         12,
         0,
         2,
         {10, -2, 9, 3, 0}},
        {"change card reaches 20 with +2",
         {Main(10), Main(8)},
         {Side(CDorvinCard::kChange)},
         12,
         0,
         2,
         {10, 8, 2}},
        {"change card: -1 brings 21 to 20",
         {Main(10), Main(9), Main(2)},
         {Side(CDorvinCard::kChange)},
         12,
         0,
         2,
         {10, 9, 2, -1}},
        {"double to 17 is kept",
         {Main(10), Main(5), Main(1)},
         {Side(CDorvinCard::kDouble)},
         12,
         0,
         3,
         {10, 5, 1}},
        {"double of a 4 to 20",
         {Main(8), Main(4), Main(4)},
         {Side(CDorvinCard::kDouble)},
         12,
         0,
         2,
         {8, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        CQVDorvin game;
        CDorvinPlayer ai = Holding(c.board, c.hand);
        CDorvinPlayer opponent = Holding({Main(c.oppTotal > 10 ? 10 : c.oppTotal)}, {});
        if (c.oppTotal > 10)
            opponent.m_aBoard[1] = Main(c.oppTotal - 10);
        opponent.m_nSetsWon = c.oppSetsWon;
        const int result = game.PlayAITurn(ai, opponent, CQVDorvin::kAIDrew);
        EXPECT_EQ(result == CQVDorvin::kAIPlayedSide ? 2 : (result == CQVDorvin::kAIStood ? 3 : 4),
                  c.expected)
            << c.what;
        EXPECT_EQ(Values(ai), c.boardAfter) << c.what;
        if (result == CQVDorvin::kAIPlayedSide) {
            int held = 0;
            for (const CDorvinCard& card : ai.m_aHand)
                held += card.m_nType >= 0;
            EXPECT_EQ(held, static_cast<int>(c.hand.size()) - 1) << c.what;
        }
    }
}

// The look-ahead: the best total each way, the slot and the sign it leaves
// in the hand; a later card of equal worth displaces a switchable one.
TEST(DorvinOpponent, LookAhead) {
    CQVDorvin game;
    CDorvinPlayer p =
        Holding({Main(10), Main(7)}, {Side(kSwitch3), Side(kPlus3), Side(kMinus4), Side(kPlus6)});
    int slot = -1;
    EXPECT_EQ(game.FindPotentialSidecardTotal(p, &slot, 0), 20);
    EXPECT_EQ(slot, 1);  // the +3 displaces the held-back *3
    EXPECT_EQ(p.m_aHand[0].m_nSign, 0);
    slot = -1;
    EXPECT_EQ(game.FindPotentialSidecardTotal(p, &slot, 1), 13);
    EXPECT_EQ(slot, 2);
    // The switchable card alone: its sign is written for the choice.
    CDorvinPlayer q = Holding({Main(10), Main(10), Main(2)}, {Side(kSwitch3)});
    slot = -1;
    EXPECT_EQ(game.FindPotentialSidecardTotal(q, &slot, 0), 19);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(q.m_aHand[0].m_nSign, 1);
    // Nothing helps: the base (or the bust marker), slot unchanged.
    CDorvinPlayer r = Holding({Main(10), Main(10), Main(5)}, {Side(kPlus2)});
    slot = 7;
    EXPECT_EQ(game.FindPotentialSidecardTotal(r, &slot, 0), CQVDorvin::kBust);
    EXPECT_EQ(game.FindPotentialSidecardTotal(r, &slot, 1), CQVDorvin::kBust);
    EXPECT_EQ(slot, 7);
    // The change card's tries: +2, +1, -1, then -2; mode 1 always -2.
    struct Change {
        int base;
        int mode;
        int total, sign, value;
    };
    const Change changes[] = {
        {15, 0, 17, 0, 2}, {19, 0, 20, 0, 1}, {20, 0, 19, 1, 1}, {22, 0, 20, 1, 2}, {15, 1, 13, 1, 2}};
    for (const Change& c : changes) {
        CDorvinPlayer s =
            Holding({Main(10), Main(c.base - 10 > 10 ? 10 : c.base - 10)}, {Side(CDorvinCard::kChange)});
        if (c.base > 20)
            s.m_aBoard[2] = Main(c.base - 20);
        int sign = -1;
        EXPECT_EQ(game.FindPotentialChangeTotal(s, 0, sign, c.mode), c.total) << c.base;
        EXPECT_EQ(sign, c.sign) << c.base;
        EXPECT_EQ(s.m_aHand[0].m_nSign, c.sign) << c.base;
        EXPECT_EQ(s.m_aHand[0].m_nValue, c.value) << c.base;
    }
}

// Engine against engine: seeded matches end, each after three won sets,
// with every step a legal one. (Seeds 0 to 99 999 all pass; the sanitizer
// build takes half a minute for them, so the test plays the first 20 000.)
TEST(DorvinSelfPlay, SeededMatchesEnd) {
    constexpr int kMatches = 20000;
    long sets = 0, ties = 0, steps = 0;
    int wins[2] = {};
    const auto start = std::chrono::steady_clock::now();
    for (int m = 0; m < kMatches; ++m) {
        srand_wincompatible(static_cast<unsigned>(m));
        CQVDorvin game;
        for (CDorvinPlayer& player : game.m_aPlayers) {
            CDorvinCard deck[10];
            dorvintest::RandomSideDeck(deck);
            player.ChooseSidedeck(deck);
        }
        const dorvintest::MatchResult result = dorvintest::PlayMatch(game);
        ASSERT_EQ(result.fault, "") << "match " << m;
        ASSERT_TRUE(result.winner == 0 || result.winner == 1);
        ++wins[result.winner];
        sets += result.sets;
        ties += result.ties;
        steps += result.steps;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d matches: %ld sets (%ld ties), %ld steps, wins %d/%d, %.2f s\n", kMatches, sets, ties,
                steps, wins[0], wins[1], seconds);
    // Neither seat wins everything; the openers alternate.
    EXPECT_GT(wins[0], kMatches / 4);
    EXPECT_GT(wins[1], kMatches / 4);
    EXPECT_GE(sets, 3L * kMatches);
}

}  // namespace
