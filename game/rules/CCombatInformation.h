#pragma once
#include <cstdint>
#include <vector>

#include "CQelString.h"

class CResGFF;
struct CResStruct;

// One attack or damage modifier of the combat summary.
struct CCombatInformationNode {
    int8_t m_nModifier = 0;
    uint8_t m_nModifierType = 0;
    uint8_t m_nWeaponWield = 0;
    uint8_t m_nVersusGoodEvil = 0;
    uint8_t m_nVersusRace = 0;
};

// The combat summary of a creature that the character sheet shows: attacks,
// hand modifiers, critical ranges, equipped weapons and the lists of
// conditional attack and damage modifiers. The server rebuilds it; saves keep
// it in struct "CombatInfo".
class CCombatInformation {
public:
    static const uint32_t kStructId = 51882;
    // The most entries a saved modifier list gives.
    static const uint32_t kMaxListEntries = 256;

    CCombatInformation();

    // Writes struct "CombatInfo" into parent. 1.
    int SaveData(CResGFF* gff, CResStruct* parent) const;
    // Reads struct "CombatInfo" of parent; 0 when it is missing. Missing
    // fields read as 0 or "".
    int LoadData(CResGFF* gff, CResStruct* parent);

    // Differ when any value the character sheet shows differs: the hand
    // values, the critical ranges and the modifier lists entry by entry.
    // Assignment copies every field.
    bool operator==(const CCombatInformation& other) const;
    bool operator!=(const CCombatInformation& other) const { return !(*this == other); }

    uint8_t m_nNumAttacks;
    int8_t m_nOnHandAttackModifier;
    int8_t m_nOnHandDamageModifier;
    int8_t m_nOffHandAttackModifier;
    int8_t m_nOffHandDamageModifier;
    uint8_t m_nPsiResistance;
    uint8_t m_nArcaneSpellFailure;
    uint8_t m_nArmourCheckPenalty;
    uint8_t m_nUnarmedDamageDice;
    uint8_t m_nUnarmedDamageDie;
    uint8_t m_nOnHandCriticalRange;
    uint8_t m_nOnHandCriticalMultiplier;
    uint8_t m_bOffHandWeaponEquipped;
    uint8_t m_nOffHandCriticalRange;
    uint8_t m_nOffHandCriticalMultiplier;
    uint32_t m_nLeftEquip;
    uint32_t m_nRightEquip;
    CQelString m_sLeftString;
    CQelString m_sRightString;
    uint8_t m_nDamageDice;
    uint8_t m_nDamageDie;
    std::vector<CCombatInformationNode> m_lAttackList;
    std::vector<CCombatInformationNode> m_lDamageList;
};
