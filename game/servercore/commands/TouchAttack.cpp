/*
 * Resolves a touch attack by gathering the bonus and defence, rolling, and letting the defender's
 * deflection override the dice. Resolve fills the fields that FeedbackResult later reads, so it
 * must run first.
 */
#include "TouchAttack.h"

#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"

namespace {

// Without rules the roll is 1, which Outcome counts as a miss.
int TouchAttackRollD20() {
    return g_pRules != nullptr ? g_pRules->RollDice(1, 20) : 1;
}

}  // namespace

// With bonus 5 against defence 18, a natural 20 confirmed by 13 is critical (18 >= 18), while 12
// leaves a plain hit.
int TouchAttack::Outcome(int roll, int bonus, int defence, int confirm) {
    if (roll == 1) {
        return kMiss;
    }
    if (roll == 20) {
        return confirm + bonus >= defence ? kCritical : kHit;
    }
    return roll + bonus >= defence ? kHit : kMiss;
}

void TouchAttack::Resolve(CQVSCreature* attacker, CQVSCreature* defender, int ranged) {
    CQVSCreatureStats* stats = attacker->m_pStats;
    if (stats != nullptr) {
        m_nBonus = ranged ? stats->GetRangedAttackBonus(0, 1, 1) : stats->GetMeleeAttackBonus(0, 1, 1, 0);
    }
    // A defender without stats is rolled against 10.
    m_nDefence = defender->m_pStats != nullptr ? defender->m_pStats->GetArmorClassVersus(attacker, 1) : 10;
    m_nRoll = TouchAttackRollD20();
    if (attacker->m_pcCombatRound != nullptr && attacker->ResolveDefensiveEffects(defender, 1) != 0) {
        m_bDeflected = 1;
        m_nResult = kMiss;
        if (CQVSCombatAttackData* current = attacker->m_pcCombatRound->GetCurrentAttack()) {
            m_nDeflectReason = current->m_nAttackResult;
            m_nDeflectValue = static_cast<int32_t>(current->m_nMissedBy);
        }
        return;
    }
    // The second die is rolled only on a 20, so other attacks use up one roll.
    const int confirm = m_nRoll == 20 ? TouchAttackRollD20() : 0;
    m_nResult = Outcome(m_nRoll, m_nBonus, m_nDefence, confirm);
}

int TouchAttack::FeedbackResult() const {
    if (m_nResult == kCritical || m_nResult == kHit) {
        return m_nResult;
    }
    return m_bDeflected ? m_nDeflectReason : kFeedbackMiss;
}
