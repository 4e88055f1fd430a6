/*
 * Records one level's choices, ignoring skill ids beyond the rank vector and feats already held.
 */
#include "CQVLevelStats.h"

#include <algorithm>

#include "CQVRules.h"

CQVLevelStats::CQVLevelStats()
    : m_lstSkillRankChanges(g_pRules != nullptr ? g_pRules->m_nNumSkills : 0, 0),
      m_nSkillPoints(0),
      m_nAbilityGain(kNoAbility),
      m_nHitDie(0),
      m_nClass(0),
      m_nPsiGain(0) {}

CQVLevelStats::~CQVLevelStats() = default;

int8_t CQVLevelStats::GetSkillRankChange(uint16_t skill) const {
    return skill < m_lstSkillRankChanges.size() ? m_lstSkillRankChanges[skill] : 0;
}

void CQVLevelStats::SetSkillRankChange(uint16_t skill, int8_t change) {
    if (skill < m_lstSkillRankChanges.size()) {
        m_lstSkillRankChanges[skill] = change;
    }
}

void CQVLevelStats::AddFeat(uint16_t feat) {
    if (std::find(m_lstFeats.begin(), m_lstFeats.end(), feat) == m_lstFeats.end()) {
        m_lstFeats.push_back(feat);
    }
}
