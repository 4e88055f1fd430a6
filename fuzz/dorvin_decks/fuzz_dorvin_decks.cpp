// Feeds arbitrary bytes to the card game's opponent decks as a 2DA: every
// row read (random, in range and past the end) gives ten side cards or empty
// entries, and two opponents dealt from them play a whole set to its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "C2DA.h"
#include "CQVDorvin.h"
#include "WinRuntimeExtras.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

void CheckSideDeck(const CDorvinCard* deck) {
    for (int i = 0; i < CDorvinPlayer::kSideDeckSize; ++i) {
        Check(deck[i].m_nType >= CDorvinCard::kNoCard && deck[i].m_nType < CDorvinCard::kNumSideTypes);
        Check(deck[i].m_nSign == 0 && deck[i].m_nValue == 0);
    }
}

// Deals both players from the deck and plays one set with the computer's
// rules on both sides; it must end within the board's bounds.
void PlaySet(const CDorvinCard* deck) {
    CQVDorvin game;
    for (CDorvinPlayer& player : game.m_aPlayers) {
        CDorvinCard copy[CDorvinPlayer::kSideDeckSize];
        for (int i = 0; i < CDorvinPlayer::kSideDeckSize; ++i)
            copy[i] = deck[i];
        player.ChooseSidedeck(copy);
    }
    int mover = 0;
    for (int turn = 0; turn < 40 && game.DetermineWinner() == CQVDorvin::kSetGoesOn; ++turn) {
        int state = CQVDorvin::kAIStartTurn;
        for (int step = 0; step < 6; ++step) {
            state = game.PlayAITurn(game.m_aPlayers[mover], game.m_aPlayers[1 - mover], state);
            Check(state >= 0 && state <= 4);
            if (state == CQVDorvin::kAIStartTurn || game.DetermineWinner() != CQVDorvin::kSetGoesOn)
                break;
        }
        mover = 1 - mover;
    }
    const int result = game.DetermineWinner();
    Check(result >= CQVDorvin::kPlayerWon && result <= CQVDorvin::kSetTied);
    for (CDorvinPlayer& player : game.m_aPlayers)
        Check(player.GetNumCardsPlayed() <= CDorvinPlayer::kBoardSize && player.GetTotal() > -200 &&
              player.GetTotal() < 200);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    C2DA table;
    if (!table.Load2DArrayFromMemory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size)))
        return 0;
    srand_wincompatible(static_cast<unsigned>(size));
    const int rows = table.GetNumRows();
    const int picks[] = {-1, 0, 1, rows - 1, rows, 0x7FFFFFFF};
    for (int row : picks) {
        CDorvinCard deck[CDorvinPlayer::kSideDeckSize];
        for (CDorvinCard& card : deck)
            card = CDorvinCard(5, 0, 0);
        CQVDorvin::ReadSideDeck(table, row, deck);
        if (row < 0 && rows <= 0) {
            for (const CDorvinCard& card : deck)
                Check(card.m_nType == 5);  // nothing to pick from: untouched
            continue;
        }
        CheckSideDeck(deck);
        PlaySet(deck);
    }
    return 0;
}
