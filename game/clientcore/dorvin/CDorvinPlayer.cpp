/*
 * Keeps a player's hand and board and lays cards on the board. Cards fill it from slot 0 without
 * gaps, so totals and counts stop at the first empty slot. Laying a card can make the player
 * stand; ClearBoard undoes that but leaves the hand and the sets won alone.
 */
#include "CDorvinPlayer.h"

#include "WinRuntimeExtras.h"

CDorvinPlayer::CDorvinPlayer() {
    for (CDorvinCard& card : m_aHand)
        card.Clear();
    ClearBoard();
    m_nSetsWon = 0;
}

void CDorvinPlayer::ClearBoard() {
    for (CDorvinCard& card : m_aBoard)
        card.Clear();
    m_bStanding = 0;
}

int CDorvinPlayer::GetTotal() {
    int total = 0;
    for (CDorvinCard& card : m_aBoard) {
        if (card.m_nType == CDorvinCard::kNoCard)
            break;
        total += card.GetCardValue();
    }
    return total;
}

int CDorvinPlayer::GetNumCardsPlayed() const {
    int count = 0;
    while (count < kBoardSize && m_aBoard[count].m_nType != CDorvinCard::kNoCard)
        ++count;
    return count;
}

CDorvinCard* CDorvinPlayer::GetLastCard() {
    const int count = GetNumCardsPlayed();
    return count > 0 ? &m_aBoard[count - 1] : nullptr;
}

void CDorvinPlayer::ChooseSidedeck(CDorvinCard* sideDeck) {
    if (sideDeck == nullptr)
        return;
    // The first pass (n = 4) picks among all ten entries and moves entry 9 into the gap; the last
    // (n = 1) picks among seven and empties entry 6, so no entry is dealt twice.
    for (int n = kHandSize; n >= 1; --n) {
        const int i = rand_wincompatible() % (n + 6);
        m_aHand[kHandSize - n] = sideDeck[i];
        sideDeck[i] = sideDeck[n + 5];
        sideDeck[n + 5].Clear();
    }
}

void CDorvinPlayer::AddGameCard(CDorvinCard card) {
    int value = CDorvinCard::IsFlip(card.m_nType) ? 1 : card.m_nValue;
    const int slot = GetNumCardsPlayed();
    if (slot >= kBoardSize) {
        m_bStanding = 1;
        return;
    }
    if (card.m_nType == CDorvinCard::kDouble) {
        // A double repeats the current contribution of the card before it;
        // with nothing before it, it adds nothing.
        value = slot > 0 ? m_aBoard[slot - 1].GetCardValue() : 0;
    }
    m_aBoard[slot] = CDorvinCard(card.m_nType, card.m_nSign, value);
    // The new card is already part of this total. A total above 20 is left for DetermineWinner to
    // handle.
    if (slot == kBoardSize - 1 || GetTotal() == 20)
        m_bStanding = 1;
}

void CDorvinPlayer::FlipPositiveNegative(int a, int b) {
    for (CDorvinCard& card : m_aBoard) {
        if (card.m_nType == CDorvinCard::kNoCard)
            break;
        const int value = card.GetCardValue();
        if (value != a && value != b)
            continue;
        // With the sign set, GetCardValue negates the table value and ignores the stored one, so
        // these cards change the flag instead.
        if (CDorvinCard::IsSignSwitchable(card.m_nType))
            card.m_nSign = card.m_nSign != 0 ? 0 : 1;
        else
            card.m_nValue = -value;
    }
}

int CDorvinPlayer::HasTieBreaker() const {
    for (const CDorvinCard& card : m_aBoard) {
        if (card.m_nType == CDorvinCard::kTieBreaker)
            return 1;
    }
    return 0;
}
