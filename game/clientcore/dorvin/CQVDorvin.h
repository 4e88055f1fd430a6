#pragma once
// The card game's rules: the shared 40-card main deck, the two players
// (0 the human player, 1 the computer opponent), laying cards, deciding a
// set and the computer opponent's play. Holds no GUI state; the card game
// screens own it and call it on the game thread. Every random choice is
// rand_wincompatible() modulo the number of choices, after SeedChoice.
#include <cstdint>

#include "CDorvinCard.h"
#include "CDorvinPlayer.h"

class C2DA;

class CQVDorvin {
public:
    // One step of the computer player, fed back as the next step: 0 starts
    // a turn, 1 follows a draw (the side-card choice), 2 follows a played
    // side card (stand or go on), 3 (stood) and 4 (ended the turn) lead to 0.
    enum EAIState : int { kAIStartTurn = 0, kAIDrew = 1, kAIPlayedSide = 2, kAIStood = 3, kAIEndedTurn = 4 };
    // DetermineWinner's answers.
    enum { kSetGoesOn = 0, kPlayerWon = 1, kOpponentWon = 2, kSetTied = 3 };
    static constexpr int kDeckSize = 40;
    // Stands for any total above 20 in comparisons.
    static constexpr int kBust = -1000000;
    static constexpr uint64_t kNoObject = 0x7F000000;

    CQVDorvin();

    // Empties both boards and both standing flags at the start of a set.
    void ClearGameBoard();
    // Before each random choice of the game (a shuffle here, the side decks
    // in the screens): the owner's seeding of the generator, when it gave
    // one in m_pfnSeedChoice.
    void SeedChoice();
    // A fresh 40-card deck in random order (SeedChoice first).
    void ShuffleDeck();
    // Shuffles a fresh deck first when the deck is used up.
    CDorvinCard DrawCard();
    int CanUsePlayerSidedeckCard(int slot) const;
    // Plays player 0's hand card; 0 for an empty (or unknown) slot.
    int UsePlayerSidedeckCard(int slot);
    int DetermineWinner();
    // Fills ten cards from a row of "DorvinDecks" (a negative row: a random
    // one); without the table, or without rows for a random pick, out is
    // left as it is.
    void LoadInitialSideDeck(int row, CDorvinCard* out);
    // The same from a loaded table.
    static void ReadSideDeck(const C2DA& table, int row, CDorvinCard* out);
    // The side card a cell's text names; -1 (no card) for anything else.
    static int CardTypeFromCell(const char* text);

    int PlayAITurn(CDorvinPlayer& ai, CDorvinPlayer& opponent, EAIState state);
    int PlayAITurn(CDorvinPlayer& ai, CDorvinPlayer& opponent, int state) {
        return PlayAITurn(ai, opponent, static_cast<EAIState>(state));
    }

    // The opponent's look-ahead. mode 0: the highest total not above 20
    // reachable with one hand card; mode 1: the lowest (the base total when
    // no card lowers it). *slot gets the chosen hand slot, when one is.
    int FindPotentialSidecardTotal(CDorvinPlayer& player, int* slot, int mode);
    int FindPotentialDoubleTotal(CDorvinPlayer& player, int slot);
    int FindPotentialFlipTotal(CDorvinPlayer& player, int slot);
    int FindPotentialChangeTotal(CDorvinPlayer& player, int slot, int& sign, int mode);

    int32_t m_nWager = 0;
    uint64_t m_oidOpponent = kNoObject;
    CDorvinPlayer m_aPlayers[2];
    CDorvinCard m_aMainDeck[kDeckSize];
    // The next card to draw; -1: shuffle before the next draw.
    int32_t m_nDeckTop = -1;
    int32_t m_nAIState = kAIStartTurn;
    // SeedChoice's call; null for none.
    void (*m_pfnSeedChoice)() = nullptr;

private:
    // Plays the hand card of the slot for the player (flips first).
    static void PlaySideCard(CDorvinPlayer& player, int slot);
    int StandOrContinue(CDorvinPlayer& ai, CDorvinPlayer& opponent, int opponentTotal);
};
