/*
 * Answers level-up questions from the class and skill records in g_pRules, keeping no state of its
 * own. A caller first gets a skill's kind from GetSkillKind, then passes that kind on for the rank
 * ceiling and cost.
 */
#include "CQVLevelUpRules.h"

#include "CQVClass.h"
#include "CQVRules.h"
#include "CQVSkill.h"

namespace {

// Checks the rules, the class array and the id together, so callers need only test for null.
const CQVClass* LevelUpClassRecord(uint8_t classId) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

}  // namespace

int CQVLevelUpRules::GetSkillPointsOfLevel(uint8_t baseIntelligence, uint8_t classId, uint8_t totalLevel) {
    const CQVClass* cls = LevelUpClassRecord(classId);
    // Intelligence 14 with a class base of 4 gives 7 - 5 + 4 = 6 points, or 24 at total level 1.
    // Intelligence 8 with a base of 1 gives 0, which is raised to 1, or 4 at total level 1.
    int points = baseIntelligence / 2 - 5 + (cls != nullptr ? cls->m_nSkillPointBase : 0);
    if (points < 2) {
        points = 1;
    }
    return totalLevel == 1 ? 4 * points : points;
}

CQVLevelUpRules::SkillKind CQVLevelUpRules::GetSkillKind(const uint8_t* classes, int usedSlots, uint16_t skill,
                                                         int hasClassSkillFeat) {
    if (g_pRules == nullptr || g_pRules->m_lstSkills == nullptr || skill >= g_pRules->m_nNumSkills) {
        return SKILL_UNUSABLE;
    }
    SkillKind kind = SKILL_UNUSABLE;
    for (int slot = 0; slot < usedSlots; ++slot) {
        const CQVClass* cls = LevelUpClassRecord(classes[slot]);
        if (cls == nullptr || !cls->IsSkillUseable(skill)) {
            continue;
        }
        // The feat helps only with a skill that this class can use, since unusable ones were
        // skipped above.
        if (cls->IsSkillClassSkill(skill) || hasClassSkillFeat) {
            return SKILL_CLASS;
        }
        // No return here, because a later slot may still make it a class skill.
        kind = SKILL_CROSS_CLASS;
    }
    if (kind == SKILL_UNUSABLE && (g_pRules->m_lstSkills[skill].m_nFlags & CQVSkill::FLAG_ALL_CLASSES_CAN_USE)) {
        kind = SKILL_CROSS_CLASS;
    }
    return kind;
}

int CQVLevelUpRules::GetSkillRankCeiling(SkillKind kind, uint8_t totalLevel) {
    // At total level 4 the ceiling is 7 for a class skill and 3 for a cross-class one.
    const uint8_t ceiling = static_cast<uint8_t>(totalLevel + 3);
    return kind == SKILL_CLASS ? ceiling : kind == SKILL_CROSS_CLASS ? ceiling / 2 : 0;
}

int CQVLevelUpRules::GetSkillRankCost(SkillKind kind) {
    return kind == SKILL_CLASS ? 1 : kind == SKILL_CROSS_CLASS ? 2 : 0;
}

void CQVLevelUpRules::GetFeatsOfLevel(uint8_t classId, uint8_t classLevel, uint8_t& normal, uint8_t& bonus) {
    const CQVClass* cls = LevelUpClassRecord(classId);
    // Both outputs are cleared before the checks, so an unknown class or level yields zeros.
    normal = 0;
    bonus = 0;
    if (cls == nullptr || classLevel < 1 || classLevel > CQVClass::kMaxLevels) {
        return;
    }
    normal = cls->m_lstRegularFeatsPerLevel[classLevel - 1];
    bonus = cls->m_lstBonusFeatsPerLevel[classLevel - 1];
}
