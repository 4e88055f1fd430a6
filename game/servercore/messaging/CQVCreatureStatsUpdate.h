#pragma once
#include <cstdint>
#include <vector>

#include "CCombatInformation.h"

// One effect icon the character sheet last showed.
struct CQVSEffectIconRecord {
    uint16_t m_nIcon = 0;
    uint64_t m_oidCreator = 0x7F000000;
};

// What one player's character sheet was last sent of the displayed
// creature. A fresh record counts everything as unsent: its values are -20,
// which no live value takes. Owned by the player's character-sheet panel
// record; filled by CQVSCreatureStats::UpdateLastStatsObject.
class CQVCreatureStatsUpdate {
public:
    static constexpr int8_t kNeverSent = -20;

    // One skill entry per skill of the rules.
    CQVCreatureStatsUpdate();
    ~CQVCreatureStatsUpdate() { ClearEffectIcons(); }
    CQVCreatureStatsUpdate(const CQVCreatureStatsUpdate&) = delete;
    CQVCreatureStatsUpdate& operator=(const CQVCreatureStatsUpdate&) = delete;

    // Frees and removes every effect icon record.
    void ClearEffectIcons() {
        for (CQVSEffectIconRecord* icon : m_lEffectIcons) {
            delete icon;
        }
        m_lEffectIcons.clear();
    }
    void SetCombatInformation(const CCombatInformation* information) {
        if (information != nullptr) {
            m_cCombatInformation = *information;
        }
    }

    std::vector<uint16_t> m_lFeats;
    std::vector<uint16_t> m_lBonusFeats;
    uint64_t m_oidFeatsCreature = 0x7F000000;
    uint32_t m_nChangedSkills = 0;
    std::vector<CQVSEffectIconRecord*> m_lEffectIcons;
    int8_t m_nAbilities[6];
    int8_t m_nBaseAbilities[6];
    int8_t m_nAbilityBonuses[6];
    int8_t m_nDexModDifference = kNeverSent;
    int8_t m_nFortSave = kNeverSent;
    int8_t m_nWillSave = kNeverSent;
    int8_t m_nReflexSave = kNeverSent;
    int32_t m_nExperience = kNeverSent;
    int32_t m_bUseMonkAttackTables = 0;
    int8_t m_nBaseAttackBonus = kNeverSent;
    int16_t m_nArmorClass = kNeverSent;
    CCombatInformation m_cCombatInformation;
    std::vector<int8_t> m_lSkillRanks;
};
