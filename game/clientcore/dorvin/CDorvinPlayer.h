#pragma once
// One side of a card game: the four side cards still in hand, the board of
// nine slots filled from slot 0 (the first empty slot ends it), whether the
// player stands for the rest of the set, and the sets won in the match.
#include <cstdint>

#include "CDorvinCard.h"

class CDorvinPlayer {
public:
    static constexpr int kHandSize = 4;
    static constexpr int kBoardSize = 9;
    static constexpr int kSideDeckSize = 10;

    CDorvinPlayer();

    int GetTotal();
    int GetNumCardsPlayed() const;
    // The most recently laid card, or null on an empty board.
    CDorvinCard* GetLastCard();
    // Deals four random cards of a ten-card side deck into the hand; the
    // cards taken leave the array, whose last four entries end empty.
    void ChooseSidedeck(CDorvinCard* sideDeck);
    // Lays the card in the first empty slot. A full board takes nothing and
    // the player stands; the ninth card or a total of exactly 20 makes the
    // player stand.
    void AddGameCard(CDorvinCard card);
    // Turns the board's cards worth exactly a or b negative.
    void FlipPositiveNegative(int a, int b);
    void ClearBoard();
    // 1 when a tie-breaker lies on the board, either sign.
    int HasTieBreaker() const;

    CDorvinCard m_aHand[kHandSize];
    CDorvinCard m_aBoard[kBoardSize];
    int32_t m_bStanding = 0;
    int32_t m_nSetsWon = 0;
};
