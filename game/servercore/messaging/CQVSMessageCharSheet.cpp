// The character sheet in the object-update stream: which values of the
// open page changed since they were last sent, and the record 'G' 'S' that
// carries them.
#include <algorithm>

#include "CCombatInformation.h"
#include "CQVCreatureStatsUpdate.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"

namespace {

// Keeps a player's open character sheet up to date by sending only what differs from the last
// values sent. ComputeCharacterSheetUpdateRequired compares the displayed creature with
// m_pLastStats for the open page and returns a mask with one bit for each group of values.
// WriteGameObjUpdate_CharacterSheet then writes the groups named in that mask and has the
// last-sent values updated. The skills page also leaves its list of changed skills in
// m_pLastStats, so the comparison has to run before the write and on the same sheet.
constexpr uint8_t kPageAbilities = 0;
constexpr uint8_t kPageSkills = 1;
constexpr uint8_t kPageFeats = 2;
// The changed-skills mask has one bit per skill.
constexpr int kMaxSheetSkills = 32;

CQVSCreature* DisplayedCreature(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// Capped at 32 to fit the mask, and 0 when the rules are not loaded, which leaves the skills page
// without changes.
int SheetSkillCount() {
    const int skills = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
    return std::min(skills, kMaxSheetSkills);
}

// The sent list may be shorter than the number of skills; a skill beyond its end reads as
// kNeverSent, so its rank is compared with that marker.
int8_t SentSkillRank(const CQVCreatureStatsUpdate* sent, int skill) {
    return static_cast<size_t>(skill) < sent->m_lSkillRanks.size() ? sent->m_lSkillRanks[static_cast<size_t>(skill)]
                                                                   : CQVCreatureStatsUpdate::kNeverSent;
}

int CanUseSkill(CQVSCreature* creature, int skill) {
    const auto canUse = CQVSObjectActionHandlers::GetCalls().GetCanUseSkill;
    return canUse != nullptr && canUse(creature, skill) ? 1 : 0;
}

// The scores are unsigned and are cast to int8_t for the comparison, so a score of 200 is compared
// as -56. The first difference settles the answer, because the abilities share one bit and are
// sent together.
int AbilitiesChanged(const CQVSCreatureStats* stats, const CQVCreatureStatsUpdate* sent) {
    const uint8_t current[6] = {stats->GetSTRStat(), stats->GetDEXStat(), stats->GetCONStat(),
                                stats->GetINTStat(), stats->GetWISStat(), stats->GetCHAStat()};
    const uint8_t base[6] = {stats->m_nStrengthBase,     stats->m_nDexterityBase, stats->m_nConstitutionBase,
                             stats->m_nIntelligenceBase, stats->m_nWisdomBase,    stats->m_nCharismaBase};
    const int8_t bonuses[6] = {stats->GetTotalSTRBonus(), stats->GetTotalDEXBonus(), stats->GetTotalCONBonus(),
                               stats->GetTotalINTBonus(), stats->GetTotalWISBonus(), stats->GetTotalCHABonus()};
    for (int i = 0; i < 6; ++i) {
        if (static_cast<int8_t>(current[i]) != sent->m_nAbilities[i] ||
            static_cast<int8_t>(base[i]) != sent->m_nBaseAbilities[i] || bonuses[i] != sent->m_nAbilityBonuses[i]) {
            return 1;
        }
    }
    // Only the gap between the two forms of the dexterity modifier is tracked: 1 for one form and
    // 4 for the other gives -3.
    return static_cast<int8_t>(stats->GetDEXMod(1) - stats->GetDEXMod(0)) != sent->m_nDexModDifference;
}

// Builds the mask for this page bit by bit, so several groups can be due at once: a changed
// fortitude save and new experience give 0x2 | 0x10 = 0x12.
uint32_t AbilitiesPage(CQVSCreature* creature, const CQVCreatureStatsUpdate* sent, int own) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    uint32_t mask = AbilitiesChanged(stats, sent) ? 0x1 : 0;
    mask |= stats->GetFortSavingThrow(0) != sent->m_nFortSave ? 0x2 : 0;
    mask |= stats->GetWillSavingThrow(0) != sent->m_nWillSave ? 0x4 : 0;
    mask |= stats->GetReflexSavingThrow(0) != sent->m_nReflexSave ? 0x8 : 0;
    mask |= static_cast<int32_t>(stats->m_nExperience) != sent->m_nExperience ? 0x10 : 0;
    if (stats->GetBaseAttackBonus(0) != sent->m_nBaseAttackBonus ||
        stats->GetUseMonkAttackTables(0) != sent->m_bUseMonkAttackTables) {
        mask |= 0x20;
    }
    // A creature without combat information is compared as if it had a default one, and the writer
    // makes the same substitution.
    const CCombatInformation none;
    const CCombatInformation& combat = stats->m_pCombatInformation != nullptr ? *stats->m_pCombatInformation : none;
    mask |= combat != sent->m_cCombatInformation ? 0x40 : 0;
    // Armour class is reported here only for a creature that is not the player's own.
    if (!own && creature->GetArmorClass() != sent->m_nArmorClass) {
        mask |= 0x400;
    }
    return mask;
}

// Besides returning the bit for the page, this stores which skills changed, and the writer relies
// on that. Changes in skills 0 and 3 leave 0x9 in m_nChangedSkills and return 0x80.
uint32_t SkillsPage(CQVSCreature* creature, CQVCreatureStatsUpdate* sent) {
    // Cleared first, so that skills already sent in an earlier update are not sent again.
    sent->m_nChangedSkills = 0;
    for (int i = 0; i < SheetSkillCount(); ++i) {
        if (creature->m_pStats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 0) != SentSkillRank(sent, i)) {
            sent->m_nChangedSkills |= 1u << i;
        }
    }
    return sent->m_nChangedSkills != 0 ? 0x80 : 0;
}

int Listed(const std::vector<uint16_t>& list, uint16_t feat) {
    return std::find(list.begin(), list.end(), feat) != list.end();
}

// The order of the feats does not matter: a sent list of 4, 9 matches a current list of 9, 4. Both
// lists are resent together when either differs, since they share one bit.
uint32_t FeatsPage(CQVSCreature* creature, const CQVCreatureStatsUpdate* sent, int own) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    // The cheap tests come first, and a different creature counts as a change even when its lists
    // have the same lengths. The loops below are skipped as soon as a change is known.
    int changed = stats->m_lstBonusFeats.size() != sent->m_lBonusFeats.size() ||
                  stats->m_lstFeats.size() != sent->m_lFeats.size() || sent->m_oidFeatsCreature != creature->m_idSelf;
    for (size_t i = 0; !changed && i < stats->m_lstFeats.size(); ++i) {
        changed = !Listed(sent->m_lFeats, stats->m_lstFeats[i]);
    }
    for (size_t i = 0; !changed && i < stats->m_lstBonusFeats.size(); ++i) {
        changed = !Listed(sent->m_lBonusFeats, stats->m_lstBonusFeats[i]);
    }
    // For the player's own creature this page reports nothing, whatever the comparison found.
    return changed && !own ? 0x200 : 0;
}

}  // namespace

// Returns 0, meaning nothing to send, when the creature is gone, the sheet is closed or no
// last-sent values exist. It compares only the open page, so changes on other pages wait until
// those are opened.
uint32_t CQVSPlayerCharSheetGUI::ComputeCharacterSheetUpdateRequired(CQVSPlayer* player) {
    CQVSCreature* creature = DisplayedCreature(m_oidCreatureDisplayed);
    if (creature == nullptr || creature->m_pStats == nullptr || m_nPage == kClosed || m_pLastStats == nullptr) {
        return 0;
    }
    CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
    // Own means that the displayed creature is the very object the player controls; the abilities
    // and feats pages leave some values out in that case.
    const int own = object != nullptr && object == creature;
    switch (m_nPage) {
        case kPageAbilities:
            return AbilitiesPage(creature, m_pLastStats, own);
        case kPageSkills:
            return SkillsPage(creature, m_pLastStats);
        case kPageFeats:
            return FeatsPage(creature, m_pLastStats, own);
        default:
            return 0;
    }
}

// Expects the mask that ComputeCharacterSheetUpdateRequired returned for this player's sheet. A
// mask from there that is not 0 also means that m_pLastStats exists, which the skills block and
// the final update need.
void CQVSMessage::WriteGameObjUpdate_CharacterSheet(CQVSPlayer* player, uint32_t mask) {
    CQVSPlayerCharSheetGUI* sheet = player != nullptr ? player->m_pCharSheetGUI : nullptr;
    CQVSCreature* creature = sheet != nullptr ? DisplayedCreature(sheet->m_oidCreatureDisplayed) : nullptr;
    // Tested before the first byte is written, so a vanished creature leaves no partial record in
    // the stream.
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return;
    }
    CQVSCreatureStats* stats = creature->m_pStats;
    WriteCHAR('G');
    WriteCHAR('S');
    WriteOBJECTIDServer(creature->m_idSelf);
    // The mask goes ahead of the values because the reader needs it to know which groups follow.
    WriteDWORD(mask);
    if (mask & 0x1) {
        const uint8_t current[6] = {stats->GetSTRStat(), stats->GetDEXStat(), stats->GetCONStat(),
                                    stats->GetINTStat(), stats->GetWISStat(), stats->GetCHAStat()};
        const int8_t bonuses[6] = {stats->GetTotalSTRBonus(), stats->GetTotalDEXBonus(), stats->GetTotalCONBonus(),
                                   stats->GetTotalINTBonus(), stats->GetTotalWISBonus(), stats->GetTotalCHABonus()};
        const uint8_t base[6] = {stats->m_nStrengthBase,     stats->m_nDexterityBase, stats->m_nConstitutionBase,
                                 stats->m_nIntelligenceBase, stats->m_nWisdomBase,    stats->m_nCharismaBase};
        // Current scores go first, then bonuses, then base scores, and last the dexterity
        // difference: 19 values, even if just one of them changed.
        for (uint8_t value : current) {
            WriteBYTE(value);
        }
        for (int8_t value : bonuses) {
            WriteCHAR(value);
        }
        for (uint8_t value : base) {
            WriteCHAR(static_cast<int8_t>(value));
        }
        WriteCHAR(static_cast<int8_t>(stats->GetDEXMod(1) - stats->GetDEXMod(0)));
    }
    if (mask & 0x2) {
        WriteCHAR(stats->GetFortSavingThrow(0));
    }
    if (mask & 0x4) {
        WriteCHAR(stats->GetWillSavingThrow(0));
    }
    if (mask & 0x8) {
        WriteCHAR(stats->GetReflexSavingThrow(0));
    }
    if (mask & 0x10) {
        WriteDWORD(stats->m_nExperience);
    }
    if (mask & 0x20) {
        WriteBYTE(static_cast<uint8_t>(stats->GetBaseAttackBonus(0)));
        WriteBOOL(static_cast<uint32_t>(stats->GetUseMonkAttackTables(0)));
    }
    if (mask & 0x40) {
        const CCombatInformation none;
        WriteCombatInformation(stats->m_pCombatInformation != nullptr ? *stats->m_pCombatInformation : none);
    }
    // The groups do not follow the numeric order of their bits: armour class, 0x400, comes before
    // skills, 0x80, and feats, 0x200, come last.
    if (mask & 0x400) {
        WriteSHORT(creature->GetArmorClass());
    }
    if (mask & 0x80) {
        // Taken from the comparison and not worked out again, so the mask written here names
        // exactly the skills that the loop sends.
        const uint32_t changed = sheet->m_pLastStats->m_nChangedSkills;
        WriteDWORD(changed);
        for (int i = 0; i < SheetSkillCount(); ++i) {
            if (changed & (1u << i)) {
                WriteCHAR(stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 0));
                // Whether the skill can be used goes out with its rank, but a change in that alone
                // does not trigger an update, as SkillsPage compares ranks only.
                WriteBOOL(static_cast<uint32_t>(CanUseSkill(creature, i)));
            }
        }
    }
    if (mask & 0x200) {
        // Ordinary feats go before bonus feats, each list with its own count, and a list is cut at
        // the 65535 entries a WORD can count.
        for (const std::vector<uint16_t>* list : {&stats->m_lstFeats, &stats->m_lstBonusFeats}) {
            const uint16_t count = static_cast<uint16_t>(std::min<size_t>(list->size(), 0xFFFF));
            WriteWORD(count);
            for (uint16_t i = 0; i < count; ++i) {
                WriteWORD((*list)[i]);
            }
        }
    }
    // Comes after the skills block because it is handed the same object that block reads its
    // changed skills from.
    stats->UpdateLastStatsObject(mask, sheet->m_pLastStats);
}

// The off-hand block and the two conditions of a node are optional, and a BOOL ahead of each tells
// the reader whether it follows.
void CQVSMessage::WriteCombatInformation(const CCombatInformation& combat) {
    WriteBYTE(combat.m_nNumAttacks);
    WriteCHAR(combat.m_nOnHandAttackModifier);
    WriteCHAR(combat.m_nOnHandDamageModifier);
    WriteCHAR(static_cast<int8_t>(combat.m_nPsiResistance));
    WriteBYTE(combat.m_nArcaneSpellFailure);
    WriteBYTE(combat.m_nArmourCheckPenalty);
    WriteBYTE(combat.m_nUnarmedDamageDice);
    WriteBYTE(combat.m_nUnarmedDamageDie);
    WriteBYTE(combat.m_nOnHandCriticalRange);
    WriteBYTE(combat.m_nOnHandCriticalMultiplier);
    WriteBOOL(combat.m_bOffHandWeaponEquipped);
    if (combat.m_bOffHandWeaponEquipped == 1) {
        WriteCHAR(combat.m_nOffHandAttackModifier);
        WriteCHAR(combat.m_nOffHandDamageModifier);
        WriteBYTE(combat.m_nOffHandCriticalRange);
        WriteBYTE(combat.m_nOffHandCriticalMultiplier);
    }
    // The number of races, one past the last valid race, marks a modifier that applies against
    // every race. With 30 races a node holding 30 writes just a 0, while one holding 5 writes a 1
    // and then the 5.
    const uint8_t races = g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
    auto conditions = [this, races](const CCombatInformationNode& node) {
        if (node.m_nVersusRace == races) {
            WriteBOOL(0);
        } else {
            WriteBOOL(1);
            WriteBYTE(node.m_nVersusRace);
        }
        if (node.m_nVersusGoodEvil != 0) {
            WriteBOOL(1);
            WriteBYTE(node.m_nVersusGoodEvil);
        } else {
            WriteBOOL(0);
        }
    };
    // The count goes out as a BYTE: at most that many entries follow.
    const size_t attacks = std::min<size_t>(combat.m_lAttackList.size(), 255);
    WriteBYTE(static_cast<uint8_t>(attacks));
    for (size_t i = 0; i < attacks; ++i) {
        WriteCHAR(combat.m_lAttackList[i].m_nModifier);
        WriteBYTE(combat.m_lAttackList[i].m_nWeaponWield);
        conditions(combat.m_lAttackList[i]);
    }
    const size_t damages = std::min<size_t>(combat.m_lDamageList.size(), 255);
    WriteBYTE(static_cast<uint8_t>(damages));
    // A damage entry has one byte more than an attack entry, the modifier type, so the two lists
    // need separate loops.
    for (size_t i = 0; i < damages; ++i) {
        WriteCHAR(combat.m_lDamageList[i].m_nModifier);
        WriteBYTE(combat.m_lDamageList[i].m_nModifierType);
        WriteBYTE(combat.m_lDamageList[i].m_nWeaponWield);
        conditions(combat.m_lDamageList[i]);
    }
}
