#pragma once
#include <cstdint>
#include <vector>

#include "CQelString.h"

class CResGFF;
struct CResStruct;

// One conditional attack or damage modifier of the combat summary.
struct CCombatInformationNode {
    // The number of races of the rules' race table: the node applies to
    // any race (0 without rules).
    static uint8_t AnyRace();

    int8_t m_nModifier = 0;
    uint8_t m_nModifierType = 0;  // damage list only
    uint8_t m_nWeaponWield = 0;
    uint8_t m_nVersusGoodEvil = 0;
    uint8_t m_nVersusRace = AnyRace();

    bool operator!=(const CCombatInformationNode& other) const;
    bool operator==(const CCombatInformationNode& other) const { return !(*this != other); }
};

// The combat summary of a creature that the character sheet shows: attacks,
// hand modifiers, critical figures, unarmed damage, equipped weapons and the
// lists of conditional attack and damage modifiers. The server rebuilds it
// and keeps it in its statistics struct as "CombatInfo"; the client holds
// the copy the server sends. Game thread only.
class CCombatInformation {
public:
    static const uint32_t kStructId = 51882;
    static const uint32_t kAttackNodeStructId = 43758;
    static const uint32_t kDamageNodeStructId = 56814;
    // The most entries one load appends to a list, and the most a list
    // holds after loading: a count in a file is not trusted.
    static const uint32_t kMaxListEntries = 256;
    static const uint32_t kNoObject = 0x7F000000;

    CCombatInformation();
    CCombatInformation(const CCombatInformation& other);
    CCombatInformation& operator=(const CCombatInformation& other);

    // Adds struct "CombatInfo" to parent and writes every field. 1.
    int SaveData(CResGFF* gff, CResStruct* parent) const;
    // Reads struct "CombatInfo" of parent; 0 and nothing changed when it is
    // missing. A missing scalar keeps its value, except the damage dice and
    // die (0) and the two texts (empty). The stored nodes are appended to
    // the lists. 1.
    int LoadData(CResGFF* gff, CResStruct* parent);

    // Differ when any of the fifteen scalars from the number of attacks to
    // the off-hand critical multiplier, either weapon id, a list's length or
    // any node at the same position differs. The texts and the damage dice
    // and die are not compared. Assignment copies exactly these fields (the
    // lists node by node) and leaves the texts and dice as they were.
    bool operator!=(const CCombatInformation& other) const;
    bool operator==(const CCombatInformation& other) const { return !(*this != other); }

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
    std::vector<CCombatInformationNode> m_lAttackList;
    std::vector<CCombatInformationNode> m_lDamageList;
    uint32_t m_nRightEquip;
    uint32_t m_nLeftEquip;
    CQelString m_sRightString;
    CQelString m_sLeftString;
    uint8_t m_nDamageDice;
    uint8_t m_nDamageDie;
};
