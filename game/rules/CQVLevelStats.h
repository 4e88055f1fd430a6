#pragma once
#include <cstdint>
#include <vector>

// One level a creature gained: powers learned and given up, feats, skill
// rank changes, unspent skill points, the raised ability and the hit-point,
// class and Psi-point values of the level. Owned by the statistics' level
// history.
class CQVLevelStats {
public:
    static constexpr uint8_t kNoAbility = 6;

    CQVLevelStats();
    ~CQVLevelStats();

    // 0 for a skill outside the rules' skill table.
    int8_t GetSkillRankChange(uint16_t skill) const;
    // Ignored for a skill outside the table.
    void SetSkillRankChange(uint16_t skill, int8_t change);
    // Appends the feat unless the record holds it.
    void AddFeat(uint16_t feat);

    std::vector<int32_t> m_lstPowersAdded;
    std::vector<int32_t> m_lstPowersRemoved;
    std::vector<uint16_t> m_lstFeats;
    std::vector<int8_t> m_lstSkillRankChanges;  // one per skill of the rules
    uint16_t m_nSkillPoints;
    uint8_t m_nAbilityGain;  // LvlStatAbility: 0 Strength .. 5 Charisma, 6 none
    uint8_t m_nHitDie;       // LvlStatHitDie
    uint8_t m_nClass;        // LvlStatClass
    uint8_t m_nPsiGain;      // LvlStatPsi
};
