/*
 * Drives an engine that the caller has prepared, with the random numbers seeded and both hands
 * chosen, through one match. Each set clears the boards, then the two seats take turns, one AI
 * state at a time, until the engine names an outcome. The sets won are kept in the engine's
 * players, while the counts and the fault text go into the returned result. A fault ends the match
 * at once and leaves the winner at -1.
 */
#pragma once
// Plays whole card game matches with the computer opponent's rules on both
// sides: sets until one side has won three, openers alternating, ties not
// counted. Checks the engine's invariants on every step and reports the
// first broken one.
#include <string>

#include "CQVDorvin.h"
#include "WinRuntimeExtras.h"

namespace dorvintest {

struct MatchResult {
    int winner = -1;  // 0 or 1
    int sets = 0;
    int ties = 0;
    int steps = 0;
    std::string fault;  // empty when every check held
};

// Fills a side deck of ten random side cards.
inline void RandomSideDeck(CDorvinCard* deck) {
    for (int i = 0; i < CDorvinPlayer::kSideDeckSize; ++i)
        deck[i] = CDorvinCard(rand_wincompatible() % CDorvinCard::kNumSideTypes, 0, 0);
}

// Cards must fill the board from slot 0 without a gap: card, empty, card fails, while an empty
// board and a full one both pass.
inline bool BoardIsWellFormed(const CDorvinPlayer& player) {
    bool ended = false;
    for (const CDorvinCard& card : player.m_aBoard) {
        if (card.m_nType == CDorvinCard::kNoCard) {
            ended = true;
            continue;
        }
        if (ended || card.m_nType < 0 || card.m_nType >= CDorvinCard::kNumTypes)
            return false;
    }
    return true;
}

inline MatchResult PlayMatch(CQVDorvin& game) {
    MatchResult result;
    constexpr int kMaxSets = 200;
    constexpr int kMaxStepsPerSet = 200;
    // The row is the current state and the column the next one. Row 2 allows only 3 and 4, so a
    // turn plays at most one side card; 0 to 0 is the turn of a standing player, which passes at
    // once.
    static const int kNext[5][5] = {// which results may follow each state
                                    {1, 1, 0, 0, 0},
                                    {0, 0, 1, 1, 1},
                                    {0, 0, 0, 1, 1},
                                    {1, 0, 0, 0, 0},
                                    {1, 0, 0, 0, 0}};
    int opener = 0;
    while (game.m_aPlayers[0].m_nSetsWon < 3 && game.m_aPlayers[1].m_nSetsWon < 3) {
        if (result.sets >= kMaxSets) {
            result.fault = "match did not end";
            return result;
        }
        ++result.sets;
        game.ClearGameBoard();
        int mover = opener;
        int outcome = CQVDorvin::kSetGoesOn;
        int steps = 0;
        while (outcome == CQVDorvin::kSetGoesOn) {
            int state = CQVDorvin::kAIStartTurn;
            do {
                const int next = game.PlayAITurn(game.m_aPlayers[mover], game.m_aPlayers[1 - mover], state);
                // The range is tested first because next is used as an index into kNext.
                if (next < 0 || next > 4 || !kNext[state][next]) {
                    result.fault = "state " + std::to_string(state) + " led to " + std::to_string(next);
                    return result;
                }
                state = next;
                ++result.steps;
                if (++steps > kMaxStepsPerSet) {
                    result.fault = "set did not end";
                    return result;
                }
                if (game.m_nDeckTop < -1 || game.m_nDeckTop >= CQVDorvin::kDeckSize) {
                    result.fault = "deck top out of range";
                    return result;
                }
                for (CDorvinPlayer& p : game.m_aPlayers) {
                    if (!BoardIsWellFormed(p)) {
                        result.fault = "malformed board";
                        return result;
                    }
                    if (p.GetNumCardsPlayed() == CDorvinPlayer::kBoardSize && !p.m_bStanding) {
                        result.fault = "nine cards without standing";
                        return result;
                    }
                }
                // Asked after each step and not just after each turn, since a total over 20 can
                // end the set in the middle of a turn.
                outcome = game.DetermineWinner();
            } while (state != CQVDorvin::kAIStartTurn && outcome == CQVDorvin::kSetGoesOn);
            mover = 1 - mover;
        }
        if (!game.m_aPlayers[0].m_bStanding || !game.m_aPlayers[1].m_bStanding) {
            result.fault = "a set ended with a player still playing";
            return result;
        }
        // Outcomes 1 and 2 are the winning seat plus one, hence the - 1. A tie adds to no seat,
        // but it has used up one of the kMaxSets and still passes the opening on.
        if (outcome == CQVDorvin::kSetTied)
            ++result.ties;
        else
            ++game.m_aPlayers[outcome - 1].m_nSetsWon;
        opener = 1 - opener;
    }
    result.winner = game.m_aPlayers[0].m_nSetsWon == 3 ? 0 : 1;
    return result;
}

}  // namespace dorvintest
