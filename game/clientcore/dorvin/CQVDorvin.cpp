/*
 * Holds the rules of the card game and the choices of the computer player. Drawn cards and hand
 * cards both reach a board through AddGameCard, and DetermineWinner reads the two boards to settle
 * the set. PlayAITurn does one step per call and returns the state to pass in next: draw, then
 * perhaps a side card, then stand or end the turn. The FindPotential methods work out totals
 * without laying a card, but some of them write the sign or value they settle on into the hand
 * card, so the order of the searches matters.
 */
#include "CQVDorvin.h"

#include "C2DA.h"
#include "CResRef.h"
#include "WinRuntimeExtras.h"

namespace {

// The card laid by a hand card's index among the six of a kind ('1' to
// '6'); -1 for any other character.
int DorvinDigit(char c) {
    return c >= '1' && c <= '6' ? c - '1' : -1;
}

int BustOr(int total) {
    return total > 20 ? CQVDorvin::kBust : total;
}

}  // namespace

CQVDorvin::CQVDorvin() {
    for (CDorvinCard& card : m_aMainDeck)
        card.Clear();
}

void CQVDorvin::ClearGameBoard() {
    for (CDorvinPlayer& player : m_aPlayers)
        player.ClearBoard();
}

void CQVDorvin::SeedChoice() {
    if (m_pfnSeedChoice != nullptr)
        m_pfnSeedChoice();
}

void CQVDorvin::ShuffleDeck() {
    SeedChoice();
    CDorvinCard pool[kDeckSize];
    // Index 0 gives type 23 (card 1) and index 9 type 32 (card 10); then the run starts again.
    for (int i = 0; i < kDeckSize; ++i)
        pool[i] = CDorvinCard(CDorvinCard::kMainFirst + i % 10, 0, 0);
    // Only the first n pool entries are still undealt. The last of them fills the gap left by the
    // picked one, so each card is dealt once.
    for (int n = kDeckSize; n >= 1; --n) {
        const int r = rand_wincompatible() % n;
        m_aMainDeck[kDeckSize - n] = pool[r];
        pool[r] = pool[n - 1];
    }
    m_nDeckTop = kDeckSize - 1;
}

CDorvinCard CQVDorvin::DrawCard() {
    // Drawing runs from the top index down to 0. After that the whole deck is built anew,
    // including cards that still lie on a board.
    if (m_nDeckTop < 0 || m_nDeckTop >= kDeckSize)
        ShuffleDeck();
    return m_aMainDeck[m_nDeckTop--];
}

int CQVDorvin::CanUsePlayerSidedeckCard(int slot) const {
    if (slot < 0 || slot >= CDorvinPlayer::kHandSize)
        return 0;
    return m_aPlayers[0].m_aHand[slot].m_nType >= 0 ? 1 : 0;
}

void CQVDorvin::PlaySideCard(CDorvinPlayer& player, int slot) {
    CDorvinCard& card = player.m_aHand[slot];
    // The flip comes before the laying so that AddGameCard tests the flipped total: 10, 7, 5 and 2
    // make 24, but after a flip of 2s and 4s they make 20 and the player stands. The slot must
    // already be in range.
    if (card.m_nType == CDorvinCard::kFlip36)
        player.FlipPositiveNegative(3, 6);
    else if (card.m_nType == CDorvinCard::kFlip24)
        player.FlipPositiveNegative(2, 4);
    player.AddGameCard(card);
    card.Clear();
}

int CQVDorvin::UsePlayerSidedeckCard(int slot) {
    if (!CanUsePlayerSidedeckCard(slot))
        return 0;
    PlaySideCard(m_aPlayers[0], slot);
    return 1;
}

int CQVDorvin::DetermineWinner() {
    CDorvinPlayer& p0 = m_aPlayers[0];
    CDorvinPlayer& p1 = m_aPlayers[1];
    int t0 = p0.GetTotal();
    int t1 = p1.GetTotal();
    // One side going over 20 ends the set for both, so this call can change the standing flags.
    if (t0 > 20 || t1 > 20)
        p0.m_bStanding = p1.m_bStanding = 1;
    if (!p0.m_bStanding || !p1.m_bStanding)
        return kSetGoesOn;
    t0 = BustOr(t0);
    t1 = BustOr(t1);
    const int n0 = p0.GetNumCardsPlayed();
    const int n1 = p1.GetNumCardsPlayed();
    // A full board that is not bust beats a shorter one whatever the totals: nine cards worth 15
    // win against five worth 20.
    if (n0 == CDorvinPlayer::kBoardSize && n1 < CDorvinPlayer::kBoardSize && t0 != kBust)
        return kPlayerWon;
    if (n1 == CDorvinPlayer::kBoardSize && n0 < CDorvinPlayer::kBoardSize && t1 != kBust)
        return kOpponentWon;
    // Two busts, say 23 and 25, have both become kBust and count as equal, so the tie-breaker
    // decides between them too.
    if (t0 != t1)
        return t0 > t1 ? kPlayerWon : kOpponentWon;
    const int tb0 = p0.HasTieBreaker();
    const int tb1 = p1.HasTieBreaker();
    if (tb0 != tb1)
        return tb0 ? kPlayerWon : kOpponentWon;
    return kSetTied;
}

int CQVDorvin::CardTypeFromCell(const char* text) {
    if (text == nullptr || text[0] == '\0')
        return CDorvinCard::kNoCard;
    const char c0 = text[0];
    const char c1 = text[1];
    int type = CDorvinCard::kNoCard;
    // The second character is at worst the terminator, which is no digit. "*3" gives type 14 and
    // "-2" type 7; the default case ignores the first character, so "+6" gives type 5.
    switch (c0) {
        case '$':
            return CDorvinCard::kDouble;
        case 'T':
        case 't':
            return CDorvinCard::kTieBreaker;
        case 'V':
        case 'v':
            return CDorvinCard::kChange;
        case 'F':
        case 'f':
            // A flip names its pair by a second character: '1' for 2 and 4,
            // anything else (none included) for 3 and 6.
            return c1 == '1' ? CDorvinCard::kFlip24 : CDorvinCard::kFlip36;
        case '*':
            type = DorvinDigit(c1);
            return type < 0 ? CDorvinCard::kNoCard : CDorvinCard::kSwitchFirst + type;
        case '-':
            type = DorvinDigit(c1);
            return type < 0 ? CDorvinCard::kNoCard : CDorvinCard::kMinusFirst + type;
        default:
            type = DorvinDigit(c1);
            return type < 0 ? CDorvinCard::kNoCard : CDorvinCard::kPlusFirst + type;
    }
}

void CQVDorvin::ReadSideDeck(const C2DA& table, int row, CDorvinCard* out) {
    if (out == nullptr)
        return;
    // A negative row asks for a random one. An empty table then leaves the output as it was.
    if (row < 0) {
        const int rows = table.GetNumRows();
        if (rows <= 0)
            return;
        row = rand_wincompatible() % rows;
    }
    for (int column = 0; column < CDorvinPlayer::kSideDeckSize; ++column) {
        CQelString cell;
        table.GetCQelStringEntry(row, column, &cell);
        out[column] = CDorvinCard(CardTypeFromCell(cell.CStr()), 0, 0);
    }
}

void CQVDorvin::LoadInitialSideDeck(int row, CDorvinCard* out) {
    C2DA table(CResRef("DorvinDecks"), 0);
    if (!table.Load2DArray())
        return;
    ReadSideDeck(table, row, out);
    table.Unload2DArray();
}

int CQVDorvin::FindPotentialDoubleTotal(CDorvinPlayer& player, int) {
    const int total = player.GetTotal();
    CDorvinCard* last = player.GetLastCard();
    return total + (last != nullptr ? last->GetCardValue() : 0);
}

int CQVDorvin::FindPotentialFlipTotal(CDorvinPlayer& player, int slot) {
    int a = 0, b = 0;
    const int type =
        slot >= 0 && slot < CDorvinPlayer::kHandSize ? player.m_aHand[slot].m_nType : CDorvinCard::kNoCard;
    if (type == CDorvinCard::kFlip24)
        a = 2, b = 4;
    else if (type == CDorvinCard::kFlip36)
        a = 3, b = 6;
    // The flip is tried on a copy, so the real board stays as it is. With 10, 4 and 2 on the
    // board, flipping 2s and 4s gives 10 - 4 - 2 = 4. If the slot holds no flip, a and b stay 0
    // and the total does not change.
    CDorvinCard board[CDorvinPlayer::kBoardSize];
    for (int i = 0; i < CDorvinPlayer::kBoardSize; ++i)
        board[i] = player.m_aBoard[i];
    int total = 0;
    for (CDorvinCard& card : board) {
        const int value = card.GetCardValue();
        if (value == a || value == b)
            card.m_nValue = -value;
        total += card.GetCardValue();
    }
    return total;
}

// The chosen value and sign stay in the hand card, ready for it to be laid. Mode 1 wants the
// lowest total and takes -2 at once.
int CQVDorvin::FindPotentialChangeTotal(CDorvinPlayer& player, int slot, int& sign, int mode) {
    const int base = player.GetTotal();
    if (slot < 0 || slot >= CDorvinPlayer::kHandSize) {
        sign = 0;
        return base;
    }
    CDorvinCard& card = player.m_aHand[slot];
    card.m_nValue = 2;
    if (mode == 1) {
        card.m_nSign = sign = 1;
        return base - 2;
    }
    static const struct { int value, sign; } kTries[] = {{2, 0}, {1, 0}, {1, 1}};
    // Takes the first try that stays within 20: a base of 19 rejects +2 and takes +1, 21 gets as
    // far as -1, and 22 fails all three and falls to -2 below.
    for (const auto& t : kTries) {
        const int total = base + (t.sign ? -t.value : t.value);
        if (total <= 20) {
            card.m_nValue = t.value;
            card.m_nSign = sign = t.sign;
            return total;
        }
    }
    card.m_nValue = 2;
    card.m_nSign = sign = 1;
    return base - 2;
}

// The search starts from playing nothing, so the slot is written only when some card does better;
// callers preset it to -1. Mode 0 looks for the highest total that is not bust, mode 1 for the
// lowest.
int CQVDorvin::FindPotentialSidecardTotal(CDorvinPlayer& player, int* slot, int mode) {
    const int base = player.GetTotal();
    int best = BustOr(base);
    int chosen = -1;
    int chosenSign = 0;
    bool chosenHeldBack = false;
    auto consider = [&](int candidate, int s, int sign, int type) {
        candidate = BustOr(candidate);
        bool take = mode == 0 ? candidate > best : candidate != kBust && (candidate < best || best == kBust);
        // A sign-switchable card gives way to a later one with the same result, which saves the
        // flexible card. With a base of 16, a switchable 4 in slot 0 reaches 20, then a plain +4
        // in slot 1 replaces it.
        if (candidate == best && chosenHeldBack)
            take = true;
        if (take) {
            best = candidate;
            chosen = s;
            chosenSign = sign;
            chosenHeldBack = type >= CDorvinCard::kSwitchFirst && type <= CDorvinCard::kSwitchLast;
        }
    };
    for (int s = 0; s < CDorvinPlayer::kHandSize; ++s) {
        CDorvinCard& card = player.m_aHand[s];
        const int type = card.m_nType;
        if (CDorvinCard::IsSignSwitchable(type)) {
            for (int sign = 1; sign >= 0; --sign) {
                card.m_nSign = sign;
                consider(base + card.GetCardValue(), s, sign, type);
            }
        } else if (type == CDorvinCard::kDouble) {
            consider(FindPotentialDoubleTotal(player, s), s, card.m_nSign, type);
        } else if (CDorvinCard::IsFlip(type)) {
            consider(FindPotentialFlipTotal(player, s), s, card.m_nSign, type);
        } else if (type == CDorvinCard::kChange) {
            int sign = 0;
            const int total = FindPotentialChangeTotal(player, s, sign, mode);
            consider(total, s, sign, type);
        } else {
            // An empty hand slot also lands here with value 0. It only repeats the starting total,
            // so it is not chosen.
            consider(base + card.GetCardValue(), s, card.m_nSign, type);
        }
    }
    if (chosen >= 0) {
        if (slot != nullptr)
            *slot = chosen;
        CDorvinCard& card = player.m_aHand[chosen];
        // The loop above leaves switchable cards at sign 0, so the winning sign is put back for
        // the card to be laid with.
        if (CDorvinCard::IsSignSwitchable(card.m_nType) || card.m_nType == CDorvinCard::kChange)
            card.m_nSign = chosenSign;
    }
    return best;
}

int CQVDorvin::StandOrContinue(CDorvinPlayer& ai, CDorvinPlayer& opponent, int opponentTotal) {
    const int total = BustOr(ai.GetTotal());
    if (opponent.m_bStanding && total < opponentTotal)
        return kAIEndedTurn;
    if (total < 18) {
        int slot = -1;
        // Below 18 it goes on only if a total under 16 is within reach: 17 with a -2 card can get
        // to 15 and continues, while 17 with only plus cards stands.
        if (FindPotentialSidecardTotal(ai, &slot, 1) < 16)
            return kAIEndedTurn;
    }
    ai.m_bStanding = 1;
    return kAIStood;
}

int CQVDorvin::PlayAITurn(CDorvinPlayer& ai, CDorvinPlayer& opponent, EAIState state) {
    int opponentTotal = opponent.GetTotal();
    if (opponentTotal >= 21) {
        opponent.m_bStanding = 1;
        opponentTotal = kBust;
    }
    if (state > kAIEndedTurn)
        return kAIEndedTurn;
    switch (state) {
        case kAIStartTurn:
            if (ai.m_bStanding)
                return kAIStartTurn;
            ai.AddGameCard(DrawCard());
            return kAIDrew;
        case kAIDrew: {
            const int total = ai.GetTotal();
            if (opponent.m_bStanding) {
                // Against a standing opponent a better total is enough, so 19 against 18 stands
                // without spending a side card.
                if ((opponentTotal < total && total < 21) ||
                    ai.GetNumCardsPlayed() == CDorvinPlayer::kBoardSize) {
                    ai.m_bStanding = 1;
                    return kAIStood;
                }
            }
            int slot = -1;
            // The mode 0 search has to run second, because the signs and values it leaves in the
            // hand are the ones PlaySideCard uses. The slot is reset between them since a search
            // that finds nothing does not write it.
            const int low = FindPotentialSidecardTotal(ai, &slot, 1);
            slot = -1;
            const int high = FindPotentialSidecardTotal(ai, &slot, 0);
            // Reaching 20 is always worth a card if the opponent has no more; 19 and 18 also
            // depend on the lowest reachable total. From 15 with a +4 and no minus card, low is 15
            // and high 19, so the card is played; with a -5 as well, low is 10 and it is not.
            if (slot != -1 && high >= opponentTotal &&
                (high == 20 || (high == 19 && low > 11) || (high == 18 && low >= 14))) {
                PlaySideCard(ai, slot);
                return kAIPlayedSide;
            }
            if (total < 21)
                return StandOrContinue(ai, opponent, opponentTotal);
            // From here the total is over 20. If no card can match an opponent on 18 or more who
            // has won at most one set, the side cards are kept; with more sets won, a card that
            // helps is spent anyway.
            if (opponent.m_nSetsWon <= 1 && opponentTotal >= 18 && high < opponentTotal)
                return kAIEndedTurn;
            if (slot != -1) {
                PlaySideCard(ai, slot);
                return kAIPlayedSide;
            }
            return StandOrContinue(ai, opponent, opponentTotal);
        }
        // After a side card the choice is only to stand or end the turn, so this path plays no
        // second one.
        case kAIPlayedSide:
            return StandOrContinue(ai, opponent, opponentTotal);
        default:
            return kAIStartTurn;
    }
}
