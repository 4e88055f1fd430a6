// What the character sheet was last sent of a creature.
#include "CCombatInformation.h"
#include "CQVCreatureStatsUpdate.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"

// Copies the creature's current values into the update record, one group per flag bit, so a later
// comparison can start from what was sent. Groups whose bit is clear keep what the record already
// held. A null record is ignored, and the sources are the creature's own getters, its stat fields
// and the global rules.
void CQVSCreatureStats::UpdateLastStatsObject(uint32_t flags, CQVCreatureStatsUpdate* update) {
    if (update == nullptr) {
        return;
    }
    if (flags & 0x1) {
        const uint8_t current[6] = {GetSTRStat(), GetDEXStat(), GetCONStat(), GetINTStat(), GetWISStat(), GetCHAStat()};
        const uint8_t base[6] = {m_nStrengthBase, m_nDexterityBase, m_nConstitutionBase,
                                 m_nIntelligenceBase, m_nWisdomBase, m_nCharismaBase};
        const int8_t bonuses[6] = {GetTotalSTRBonus(), GetTotalDEXBonus(), GetTotalCONBonus(),
                                   GetTotalINTBonus(), GetTotalWISBonus(), GetTotalCHABonus()};
        for (int i = 0; i < 6; ++i) {
            update->m_nAbilities[i] = static_cast<int8_t>(current[i]);
            update->m_nBaseAbilities[i] = static_cast<int8_t>(base[i]);
            update->m_nAbilityBonuses[i] = bonuses[i];
        }
        // Stores the gap between the two ways of asking for the modifier: if GetDEXMod(1) gives 1
        // and GetDEXMod(0) gives 4, the record holds -3.
        update->m_nDexModDifference = static_cast<int8_t>(GetDEXMod(1) - GetDEXMod(0));
    }
    if (flags & 0x2) {
        update->m_nFortSave = GetFortSavingThrow(0);
    }
    if (flags & 0x4) {
        update->m_nWillSave = GetWillSavingThrow(0);
    }
    if (flags & 0x8) {
        update->m_nReflexSave = GetReflexSavingThrow(0);
    }
    if (flags & 0x10) {
        update->m_nExperience = static_cast<int32_t>(m_nExperience);
    }
    if (flags & 0x20) {
        update->m_nBaseAttackBonus = GetBaseAttackBonus(0);
        update->m_bUseMonkAttackTables = GetUseMonkAttackTables(0);
    }
    if (flags & 0x40) {
        update->SetCombatInformation(m_pCombatInformation);
    }
    if (flags & 0x80) {
        // The list must have its full size before the loop writes by index. Without rules the
        // count is 0 and the list ends up empty.
        const int skills = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
        update->m_lSkillRanks.resize(static_cast<size_t>(skills), CQVCreatureStatsUpdate::kNeverSent);
        for (int i = 0; i < skills; ++i) {
            update->m_lSkillRanks[static_cast<size_t>(i)] = GetSkillRank(static_cast<uint8_t>(i), nullptr, 0);
        }
    }
    if (flags & 0x200) {
        update->m_oidFeatsCreature = m_pBaseCreature != nullptr ? m_pBaseCreature->m_idSelf : 0x7F000000;
        update->m_lFeats = m_lstFeats;
        update->m_lBonusFeats = m_lstBonusFeats;
    }
    if (flags & 0x400) {
        // Stats with no creature attached have nobody to ask, so 10 is recorded.
        update->m_nArmorClass = m_pBaseCreature != nullptr ? m_pBaseCreature->GetArmorClass() : 10;
    }
}
