/*
 * Works out what a card adds to a board total, choosing between the type's table value and the
 * stored value, and applying the sign flag, by the card's type.
 */
#include "CDorvinCard.h"

const int CDorvinCard::s_pnDorvinCardValues[kNumTypes] = {
    1,  2,  3,  4,  5,  6,                // plus cards
    -1, -2, -3, -4, -5, -6,               // minus cards
    1,  2,  3,  4,  5,  6,                // sign-switchable cards
    1,                                    // tie-breaker
    1,                                    // double
    0,  0,                                // flips
    1,                                    // change
    1,  2,  3,  4,  5,  6,  7, 8, 9, 10,  // main deck
};

int CDorvinCard::GetCardValue() {
    if (m_nType < 0 || m_nType >= kNumTypes)
        return 0;
    if (IsSignSwitchable(m_nType) && m_nSign != 0)
        return -s_pnDorvinCardValues[m_nType];
    if (IsFlip(m_nType))
        return s_pnDorvinCardValues[m_nType];
    if (m_nType == kChange) {
        if (m_nValue == 0)
            m_nValue = 1;
        return m_nSign != 0 ? -m_nValue : m_nValue;
    }
    if (m_nType == kDouble)
        return m_nValue;
    // A stored value overrides the table: a main-deck 4 turned negative holds -4 and counts as
    // that, while 0 means the table value.
    return m_nValue != 0 ? m_nValue : s_pnDorvinCardValues[m_nType];
}
