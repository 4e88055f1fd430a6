#include "CQVSCombatAttackData.h"

#include <algorithm>

CQVSCombatAttackData::CQVSCombatAttackData() : m_nAnimationLength(0) {}

CQVSCombatAttackData::~CQVSCombatAttackData() = default;

int CQVSCombatAttackData::SaveData(CResGFF*, CResStruct*) {
    return 1;
}

int CQVSCombatAttackData::LoadData(CResGFF*, CResStruct*) {
    return 0;
}

bool CQVSCombatAttackData::IsSubAttackReady(int32_t remaining) const {
    if (m_lstSubAttacks.empty()) {
        return false;
    }
    int64_t left = std::clamp<int64_t>(remaining, 0, m_nAnimationLength);
    return static_cast<int64_t>(m_lstSubAttacks.front().m_nTime) < m_nAnimationLength - left;
}

void CQVSCombatAttackData::ResolveTopSubAttackToAttack() {}

void CQVSCombatAttackData::RemoveTopSubAttack() {
    if (!m_lstSubAttacks.empty()) {
        m_lstSubAttacks.erase(m_lstSubAttacks.begin());
    }
}
