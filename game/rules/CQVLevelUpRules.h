#pragma once
#include <cstdint>

// The rules of choosing at character generation and level-up as functions
// of the rule tables alone (g_pRules), so that the client's working copy
// and the server's check of a level-up answer alike. Missing rules records
// answer 0 / unusable. Game thread only.
class CQVLevelUpRules {
public:
    enum SkillKind { SKILL_UNUSABLE = 0, SKILL_CLASS = 1, SKILL_CROSS_CLASS = 2 };

    // The skill points a level gives: p = the base Intelligence modifier +
    // the class's "SkillPointBase", taken as 1 below 2; 4 x p at total
    // level 1, else p.
    static int GetSkillPointsOfLevel(uint8_t baseIntelligence, uint8_t classId, uint8_t totalLevel);
    // Walks the used slots' classes in order: the first class that can use
    // the skill decides class skill (its own list, or the class-skill feat
    // held) or cross-class so far, and a later class can still make it a
    // class skill. No class: cross-class for a skill all classes can use,
    // else unusable.
    static SkillKind GetSkillKind(const uint8_t* classes, int usedSlots, uint16_t skill, int hasClassSkillFeat);
    // The highest base rank: total level + 3 for a class skill, half of it
    // (as a byte, rounded down) for a cross-class skill; 0 when unusable.
    static int GetSkillRankCeiling(SkillKind kind, uint8_t totalLevel);
    // The points one rank costs: 1 class skill, 2 cross-class, 0 unusable.
    static int GetSkillRankCost(SkillKind kind);
    // The normal and bonus feat choices at a class level (1 to 50; 0 and 0
    // beyond).
    static void GetFeatsOfLevel(uint8_t classId, uint8_t classLevel, uint8_t& normal, uint8_t& bonus);
};
