/*
 * Marks all ability values as never sent and sizes the skill list from the rules, or empty without
 * them.
 */
#include "CQVCreatureStatsUpdate.h"

#include "CQVRules.h"

CQVCreatureStatsUpdate::CQVCreatureStatsUpdate()
    : m_lSkillRanks(g_pRules != nullptr ? g_pRules->m_nNumSkills : 0, kNeverSent) {
    for (int i = 0; i < 6; ++i) {
        m_nAbilities[i] = kNeverSent;
        m_nBaseAbilities[i] = kNeverSent;
        m_nAbilityBonuses[i] = kNeverSent;
    }
}
