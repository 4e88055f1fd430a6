#pragma once
// One card of the card game: a type, a sign flag and a value. Types 0 to 22
// are side cards, 23 to 32 the main deck's cards 1 to 10; -1 is no card and
// the screens show -2 as a face-down card. Copied by value.
#include <cstdint>

class CDorvinCard {
public:
    enum {
        kNoCard = -1,
        kFaceDown = -2,
        kPlusFirst = 0,     // +1 to +6
        kMinusFirst = 6,    // -1 to -6
        kSwitchFirst = 12,  // sign-switchable 1 to 6
        kSwitchLast = 17,
        kTieBreaker = 18,  // sign-switchable 1 that wins a tied set
        kDouble = 19,      // repeats the last card's contribution
        kFlip24 = 20,      // turns the board's 2s and 4s negative
        kFlip36 = 21,      // turns the board's 3s and 6s negative
        kChange = 22,      // 1 or 2, either sign
        kMainFirst = 23,   // main-deck cards 1 to 10
        kNumSideTypes = 23,
        kNumTypes = 33,
    };
    // The table value of each type.
    static const int s_pnDorvinCardValues[kNumTypes];

    CDorvinCard() = default;
    CDorvinCard(int type, int sign, int value) : m_nType(type), m_nSign(sign), m_nValue(value) {}

    // The card's contribution to a board total; 0 for no card and for a type
    // outside the table. A change card without a value takes value 1 here.
    int GetCardValue();
    // The type can switch its sign (sign-switchable cards and the
    // tie-breaker).
    static bool IsSignSwitchable(int type) { return type >= kSwitchFirst && type <= kTieBreaker; }
    static bool IsFlip(int type) { return type == kFlip24 || type == kFlip36; }
    void Clear() { m_nType = kNoCard, m_nSign = 0, m_nValue = 0; }

    int32_t m_nType = kNoCard;
    int32_t m_nSign = 0;
    int32_t m_nValue = 0;
};
