#pragma once
#include <cstdint>

class CQVSCreature;

// One touch attack of a creature on a creature: a d20 against the
// defender's touch armour class, with a natural 1 missing, a natural 20
// hitting and a confirmation d20 making a critical hit.
class TouchAttack {
public:
    // Results: 0 miss, 1 hit, 2 critical hit.
    static constexpr int kMiss = 0;
    static constexpr int kHit = 1;
    static constexpr int kCritical = 2;
    // The feedback's result code of a miss.
    static constexpr int kFeedbackMiss = 4;

    // The result of a roll with the bonus against the defence; confirm is
    // the second d20, read only on a natural 20.
    static int Outcome(int roll, int bonus, int defence, int confirm);

    // Rolls the attack: bonus, defence, the d20 (and the confirmation on a
    // 20); a defender that turns the attack aside makes it a miss with the
    // deflection reason and value of the attacker's current attack.
    void Resolve(CQVSCreature* attacker, CQVSCreature* defender, int ranged);

    // The result code the feedback shows: 2 critical, 1 hit, the deflection
    // reason when the attack was turned aside, else 4.
    int FeedbackResult() const;

    int32_t m_nBonus = 0;
    int32_t m_nDefence = 0;
    int32_t m_nRoll = 0;
    int32_t m_nResult = kMiss;
    int32_t m_bDeflected = 0;
    int32_t m_nDeflectReason = 0;
    int32_t m_nDeflectValue = 0;
};
