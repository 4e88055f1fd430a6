#include "CQVCLevelUpStats.h"

#include "CQVClass.h"
#include "CQVLevelUpRules.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSkill.h"

namespace {

enum { kLevelUpStr = 0, kLevelUpDex = 1, kLevelUpCon = 2, kLevelUpInt = 3, kLevelUpWis = 4, kLevelUpCha = 5 };

const CQVClass* LevelUpStatsClass(uint8_t classId) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

}  // namespace

CQVCLevelUpStats::CQVCLevelUpStats(CQVCCreature* owner) : CQVCCreatureStats(owner) {
    m_nAbilityPointsLeft = 30;
    m_nSkillPoints = 0;
    SetSTRBase(8);
    SetDEXBase(8, 0);
    SetAbility(kLevelUpInt, 8);
    SetWISBase(8);
    SetAbility(kLevelUpCha, 8);
    SetCONBase(8);
}

int8_t CQVCLevelUpStats::RaceAdjustment(int ability) const {
    if (g_pRules == nullptr || g_pRules->m_lstRaces == nullptr || m_nRace >= g_pRules->m_nNumRaces) {
        return 0;
    }
    const CQVRace& race = g_pRules->m_lstRaces[m_nRace];
    const int8_t adjustments[kNumAbilities] = {race.m_nSTRAdjust, race.m_nDEXAdjust, race.m_nCONAdjust,
                                               race.m_nINTAdjust, race.m_nWISAdjust, race.m_nCHAAdjust};
    return adjustments[ability];
}

void CQVCLevelUpStats::SetAbility(int ability, uint8_t score) {
    m_nAbilityScore[ability] = score;
    m_nCurrentAbilityScore[ability] = static_cast<uint8_t>(score + RaceAdjustment(ability));
}

void CQVCLevelUpStats::SetSTRBase(uint8_t score) {
    SetAbility(kLevelUpStr, score);
    InitializeCombatInformation();
}

void CQVCLevelUpStats::SetDEXBase(uint8_t score, int keepArmour) {
    const int oldModifier = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpDex]) + m_nDexModifierAdjustment;
    SetAbility(kLevelUpDex, score);
    SetReflexSavingThrow();
    const int newModifier = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpDex]) + m_nDexModifierAdjustment;
    m_nArmourClass = static_cast<int16_t>(keepArmour == 0 ? 10 + newModifier
                                                          : m_nArmourClass - oldModifier + newModifier);
    InitializeCombatInformation();
}

void CQVCLevelUpStats::SetCONBase(uint8_t score) {
    SetAbility(kLevelUpCon, score);
    if (GetLevel() == 1 && m_nExperience == 0) {
        int points = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpCon]) + m_nBaseMaxHitPoints;
        if (points < 1) {
            points = 1;
        }
        m_nCurrentHitPoints = static_cast<int16_t>(points);
        m_nMaxHitPoints = static_cast<int16_t>(points);
    }
    SetFortSavingThrow();
}

void CQVCLevelUpStats::SetINTBase(uint8_t score) {
    SetAbility(kLevelUpInt, score);
}

void CQVCLevelUpStats::SetWISBase(uint8_t score) {
    SetAbility(kLevelUpWis, score);
    SetWillSavingThrow();
}

void CQVCLevelUpStats::SetCHABase(uint8_t score) {
    SetAbility(kLevelUpCha, score);
}

void CQVCLevelUpStats::SetReflexSavingThrow() {
    int save = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpDex]) + m_nDexModifierAdjustment;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        if (const CQVClass* cls = LevelUpStatsClass(m_nClass[slot])) {
            save += cls->GetRefSaveBonus(m_nClassLevel[slot]);
        }
    }
    m_nReflexSave = static_cast<int8_t>(save);
}

void CQVCLevelUpStats::SetFortSavingThrow() {
    int save = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpCon]);
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        if (const CQVClass* cls = LevelUpStatsClass(m_nClass[slot])) {
            save += cls->GetFortSaveBonus(m_nClassLevel[slot]);
        }
    }
    m_nFortitudeSave = static_cast<int8_t>(save);
}

void CQVCLevelUpStats::SetWillSavingThrow() {
    int save = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpWis]);
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        if (const CQVClass* cls = LevelUpStatsClass(m_nClass[slot])) {
            save += cls->GetWillSaveBonus(m_nClassLevel[slot]);
        }
    }
    m_nWillSave = static_cast<int8_t>(save);
}

uint8_t CQVCLevelUpStats::GetBaseAttackBonus() const {
    int sum = 0;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        if (const CQVClass* cls = LevelUpStatsClass(m_nClass[slot])) {
            sum += cls->GetAttackBonus(m_nClassLevel[slot]);
        }
    }
    return static_cast<uint8_t>(sum);
}

void CQVCLevelUpStats::SetClass(uint8_t slot, uint8_t classId) {
    CQVCCreatureStats::SetClass(slot, classId);
    SetReflexSavingThrow();
    SetFortSavingThrow();
    SetWillSavingThrow();
    InitializeCombatInformation();
}

void CQVCLevelUpStats::SetClassLevel(uint8_t slot, uint8_t level) {
    CQVCCreatureStats::SetClassLevel(slot, level);
    SetReflexSavingThrow();
    SetFortSavingThrow();
    SetWillSavingThrow();
    InitializeCombatInformation();
}

uint8_t CQVCLevelUpStats::GetCurrentClass() const {
    return m_nNumClasses > 0 ? GetClass(static_cast<uint8_t>(m_nNumClasses - 1)) : kNoClass;
}

uint8_t CQVCLevelUpStats::GetCurrentClassLevel() const {
    return m_nNumClasses > 0 ? GetClassLevel(static_cast<uint8_t>(m_nNumClasses - 1)) : 0;
}

// ---- Skills --------------------------------------------------------------------

void CQVCLevelUpStats::AddSkillPointsPerLevel() {
    const uint8_t level = GetLevel();
    const int points = CQVLevelUpRules::GetSkillPointsOfLevel(m_nAbilityScore[kLevelUpInt], GetCurrentClass(), level);
    m_nSkillPoints = static_cast<uint16_t>(level == 1 ? points : m_nSkillPoints + points);
}

int CQVCLevelUpStats::GetSkillKindOf(uint8_t skill) const {
    if (skill >= GetNumSkills()) {
        return CQVLevelUpRules::SKILL_UNUSABLE;
    }
    return CQVLevelUpRules::GetSkillKind(m_nClass, UsedSlots(), skill, HasClassSkillFeat(skill));
}

int CQVCLevelUpStats::GetSkillPointCostForSkillRank(uint8_t skill, int raise) const {
    const int cost =
        CQVLevelUpRules::GetSkillRankCost(static_cast<CQVLevelUpRules::SkillKind>(GetSkillKindOf(skill)));
    return raise ? cost : -cost;
}

int CQVCLevelUpStats::IncreaseSkillRank(uint8_t skill) {
    const auto kind = static_cast<CQVLevelUpRules::SkillKind>(GetSkillKindOf(skill));
    const int cost = CQVLevelUpRules::GetSkillRankCost(kind);
    if (cost == 0 || m_nSkillPoints < cost ||
        m_nSkillRank[skill] >= CQVLevelUpRules::GetSkillRankCeiling(kind, GetLevel())) {
        return 0;
    }
    SetSkillRankBase(skill, static_cast<int8_t>(m_nSkillRank[skill] + 1));
    m_nSkillPoints = static_cast<uint16_t>(m_nSkillPoints - cost);
    return 1;
}

void CQVCLevelUpStats::DecreaseSkillRank(uint8_t skill, int8_t floor) {
    const int cost =
        CQVLevelUpRules::GetSkillRankCost(static_cast<CQVLevelUpRules::SkillKind>(GetSkillKindOf(skill)));
    if (cost == 0 || m_nSkillRank[skill] == floor) {
        return;
    }
    SetSkillRankBase(skill, static_cast<int8_t>(m_nSkillRank[skill] - 1));
    m_nSkillPoints = static_cast<uint16_t>(m_nSkillPoints + cost);
}

void CQVCLevelUpStats::SetSkillRankBase(uint8_t skill, int8_t rank) {
    if (skill >= GetNumSkills()) {
        return;
    }
    m_nSkillRank[skill] = rank;
    const bool untrained = (g_pRules->m_lstSkills[skill].m_nFlags & CQVSkill::FLAG_UNTRAINED) != 0;
    m_nTotalSkillRank[skill] = !untrained && rank == 0 ? 0 : static_cast<int8_t>(rank + GetSkillModifier(skill));
}

// ---- Feats ----------------------------------------------------------------------

void CQVCLevelUpStats::CalcNumberFeats(uint8_t& normal, uint8_t& bonus) const {
    CQVLevelUpRules::GetFeatsOfLevel(GetCurrentClass(), GetCurrentClassLevel(), normal, bonus);
}
