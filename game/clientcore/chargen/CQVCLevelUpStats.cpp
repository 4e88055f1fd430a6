/*
 * Computes the numbers of a creature that is being generated or levelled up and decides which
 * skill ranks, feats and powers it may take. The ability and class setters store their value
 * through the base class and then rebuild the figures that depend on it, such as saving throws,
 * armour class and combat record. Grants and choices read that state, above all the last used
 * class slot and its level, so classes, levels, race and scores must be in place first. Picks
 * still under way travel in a caller's chosen list, which the tests count beside what the creature
 * already holds. The package functions feed recommended entries through the same tests a manual
 * pick would face.
 */
#include "CQVCLevelUpStats.h"

#include <algorithm>
#include <iterator>

#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVLevelUpRules.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVCCreatureStatsServices.h"

namespace {

// Feats no one picks (granted only), the player character's feat, the feats
// granted at a Psi-class level total, and the feat table's companion
// columns (SENTRINE, TAVIK, GRUMBOR, ZR52, K4R4, BRASK, SORELL).
constexpr uint16_t kFeatNeverChosenA = 207;
constexpr uint16_t kFeatNeverChosenB = 238;
constexpr uint16_t kPlayerFeat = 206;
constexpr uint16_t kFirstPsiLevelFeat = 212;
constexpr uint16_t kLastPsiLevelFeat = 219;
constexpr int kCompanionColumns = 7;

// Indexes into both ability score arrays; RaceAdjustment builds its table in the same order, so
// the values can't be rearranged alone.
enum { kLevelUpStr = 0, kLevelUpDex = 1, kLevelUpCon = 2, kLevelUpInt = 3, kLevelUpWis = 4, kLevelUpCha = 5 };

// Null without rules or for an id past the class table, so callers may pass an empty slot's class
// and must test the result.
const CQVClass* LevelUpStatsClass(uint8_t classId) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

}  // namespace

// Every base score starts at 8, which is a modifier of -1 before any race adjustment. Nothing here
// watches m_nRace, so after a change of race the scores have to be set again for the effective
// ones to follow.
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

// Answers 0 for a race outside the table, which leaves the score as bought. The ability index
// isn't checked and must be 0 to 5.
int8_t CQVCLevelUpStats::RaceAdjustment(int ability) const {
    if (g_pRules == nullptr || g_pRules->m_lstRaces == nullptr || m_nRace >= g_pRules->m_nNumRaces) {
        return 0;
    }
    const CQVRace& race = g_pRules->m_lstRaces[m_nRace];
    const int8_t adjustments[kNumAbilities] = {race.m_nSTRAdjust, race.m_nDEXAdjust, race.m_nCONAdjust,
                                               race.m_nINTAdjust, race.m_nWISAdjust, race.m_nCHAAdjust};
    return adjustments[ability];
}

// Keeps the pair of scores in step: a base of 8 with an adjustment of -2 stores 8 and 6. Derived
// values aren't touched, so a caller that needs them rebuilt uses the setter of that ability.
void CQVCLevelUpStats::SetAbility(int ability, uint8_t score) {
    m_nAbilityScore[ability] = score;
    m_nCurrentAbilityScore[ability] = static_cast<uint8_t>(score + RaceAdjustment(ability));
}

void CQVCLevelUpStats::SetSTRBase(uint8_t score) {
    SetAbility(kLevelUpStr, score);
    InitializeCombatInformation();
}

void CQVCLevelUpStats::SetDEXBase(uint8_t score, int keepArmour) {
    // Has to be read before SetAbility overwrites the score, or the old share of the armour class
    // could no longer be taken out.
    const int oldModifier = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpDex]) + m_nDexModifierAdjustment;
    SetAbility(kLevelUpDex, score);
    SetReflexSavingThrow();
    const int newModifier = CalcStatModifier(m_nCurrentAbilityScore[kLevelUpDex]) + m_nDexModifierAdjustment;
    // With keepArmour the stored armour class only trades the old modifier for the new one: 15
    // with Dexterity going from 10 to 14 becomes 15 - 0 + 2 = 17. Without it, any other bonus is
    // dropped and the value restarts at 10 plus the modifier.
    m_nArmourClass = static_cast<int16_t>(keepArmour == 0 ? 10 + newModifier
                                                          : m_nArmourClass - oldModifier + newModifier);
    InitializeCombatInformation();
}

void CQVCLevelUpStats::SetCONBase(uint8_t score) {
    SetAbility(kLevelUpCon, score);
    // Hit points follow Constitution only for a fresh level 1 creature without experience; later
    // changes leave them alone. A base of 10 with Constitution 14 gives 12, and a sum below 1 is
    // raised to 1.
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

// Skill points and total ranks don't move with the score here. AddSkillPointsPerLevel reads it
// when called, and the totals follow at the next SetSkillRankBase or
// UpdateAbilityModifiedSkillRanks.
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

// Rebuilt from nothing on each call, so repeating it can't add a bonus twice. A modifier of 2 and
// class bonuses of 2 and 3 make 7; a slot whose class isn't in the table adds nothing.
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

// Summed afresh from the class tables at the current levels; the stored m_nBaseAttackBonus is
// neither read nor updated.
uint8_t CQVCLevelUpStats::GetBaseAttackBonus() const {
    int sum = 0;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        if (const CQVClass* cls = LevelUpStatsClass(m_nClass[slot])) {
            sum += cls->GetAttackBonus(m_nClassLevel[slot]);
        }
    }
    return static_cast<uint8_t>(sum);
}

// The base setter is not virtual, so a call through a CQVCCreatureStats pointer stores the class
// without the rebuilding done here. The store comes first because the saves read the slot arrays.
void CQVCLevelUpStats::SetClass(uint8_t slot, uint8_t classId) {
    CQVCCreatureStats::SetClass(slot, classId);
    SetReflexSavingThrow();
    SetFortSavingThrow();
    SetWillSavingThrow();
    InitializeCombatInformation();
}

// Skill points, feats, powers and hit points are not granted here; the caller runs those steps
// once the new level is stored.
void CQVCLevelUpStats::SetClassLevel(uint8_t slot, uint8_t level) {
    CQVCCreatureStats::SetClassLevel(slot, level);
    SetReflexSavingThrow();
    SetFortSavingThrow();
    SetWillSavingThrow();
    InitializeCombatInformation();
}

// The current class is the one in the last used slot, slot 1 for a creature with two classes.
// Feat, skill point and power rules all take their class from here.
uint8_t CQVCLevelUpStats::GetCurrentClass() const {
    return m_nNumClasses > 0 ? GetClass(static_cast<uint8_t>(m_nNumClasses - 1)) : kNoClass;
}

uint8_t CQVCLevelUpStats::GetCurrentClassLevel() const {
    return m_nNumClasses > 0 ? GetClassLevel(static_cast<uint8_t>(m_nNumClasses - 1)) : 0;
}

// ---- Skills --------------------------------------------------------------------

void CQVCLevelUpStats::AddSkillPointsPerLevel() {
    // Level 1 replaces the pool, so generation may call this again after a change of Intelligence.
    // Above that the gain is added: 2 points left and a gain of 3 make 5, and a second call at the
    // same level would add 3 more. The base score counts, without the race adjustment.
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

// The sign follows the spending: a skill that costs 2 answers 2 for a raise and -2 for a lowering.
int CQVCLevelUpStats::GetSkillPointCostForSkillRank(uint8_t skill, int raise) const {
    const int cost =
        CQVLevelUpRules::GetSkillRankCost(static_cast<CQVLevelUpRules::SkillKind>(GetSkillKindOf(skill)));
    return raise ? cost : -cost;
}

int CQVCLevelUpStats::IncreaseSkillRank(uint8_t skill) {
    const auto kind = static_cast<CQVLevelUpRules::SkillKind>(GetSkillKindOf(skill));
    const int cost = CQVLevelUpRules::GetSkillRankCost(kind);
    // A cost of 0 ends the test before the rank array is read. The ceiling depends on the skill's
    // kind and the total level, and a refusal changes nothing. With 5 points and a cost of 2, two
    // raises succeed and the last point stays unspent.
    if (cost == 0 || m_nSkillPoints < cost ||
        m_nSkillRank[skill] >= CQVLevelUpRules::GetSkillRankCeiling(kind, GetLevel())) {
        return 0;
    }
    SetSkillRankBase(skill, static_cast<int8_t>(m_nSkillRank[skill] + 1));
    m_nSkillPoints = static_cast<uint16_t>(m_nSkillPoints - cost);
    return 1;
}

// The floor is compared for equality, so it must not lie above the current rank. The refund is
// priced by the skill's present kind, which matches the price paid as long as classes and
// class-skill feats stay the same.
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
    // Follows the rule of UpdateAbilityModifiedSkillRanks for one skill: rank 3 with a modifier of
    // 2 gives 5, while rank 0 gives 2 if the skill is usable untrained and 0 if it needs training.
    m_nTotalSkillRank[skill] = !untrained && rank == 0 ? 0 : static_cast<int8_t>(rank + GetSkillModifier(skill));
}

// ---- Feats ----------------------------------------------------------------------

void CQVCLevelUpStats::CalcNumberFeats(uint8_t& normal, uint8_t& bonus) const {
    // Both counts depend on the level within the current class, not on the total level.
    CQVLevelUpRules::GetFeatsOfLevel(GetCurrentClass(), GetCurrentClassLevel(), normal, bonus);
}

int CQVCLevelUpStats::FeatAcquired(uint16_t feat, const std::vector<uint16_t>* chosen) const {
    if (feat == kNoFeat) {
        return 0;
    }
    // The qualifier matters: unqualified, the literal 0 could convert to a null chosen pointer and
    // call this same function again. The base version also searches the bonus feats.
    if (CQVCCreatureStats::FeatAcquired(feat, 0)) {
        return 1;
    }
    return chosen != nullptr && std::find(chosen->begin(), chosen->end(), feat) != chosen->end() ? 1 : 0;
}

// Every required feat must be held or chosen, and then at least one of the alternatives if the
// record names any.
int CQVCLevelUpStats::HasFeatPrereq(uint16_t feat, const std::vector<uint16_t>* chosen) const {
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr) {
        return 0;
    }
    for (uint16_t required : record->m_nRequiredFeats) {
        if (required != kNoFeat && !FeatAcquired(required, chosen)) {
            return 0;
        }
    }
    bool anySet = false;
    for (uint16_t alternative : record->m_nOrRequiredFeats) {
        if (alternative == kNoFeat) {
            continue;
        }
        if (FeatAcquired(alternative, chosen)) {
            return 1;
        }
        anySet = true;
    }
    // Reached when no alternative was held: a record that names none passes, one that names some
    // fails.
    return anySet ? 0 : 1;
}

int CQVCLevelUpStats::FeatRequirementsMet(uint16_t feat, const std::vector<uint16_t>* chosen) const {
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr) {
        return 0;
    }
    const uint8_t totalLevel = GetLevel();
    uint8_t grantLevel = 255;
    const CQVClass* current = LevelUpStatsClass(GetCurrentClass());
    // A feat the current class hands out later can't be picked ahead of time: one granted at 6 is
    // refused at total level 4 and gets past this test at 6.
    if (current != nullptr && current->IsGrantedFeat(feat, grantLevel) && grantLevel > totalLevel) {
        return 0;
    }
    if (record->m_nMinSpellLevel != 0) {
        bool powers = false;
        // One casting class with powers of the needed level is enough, in whichever slot it sits.
        for (int slot = 0; slot < UsedSlots() && !powers; ++slot) {
            const CQVClass* cls = LevelUpStatsClass(m_nClass[slot]);
            powers = cls != nullptr && cls->m_bIsSpellCasterClass &&
                     cls->GetSpellsKnownPerLevel(m_nClassLevel[slot], record->m_nMinSpellLevel,
                                                 m_nAbilityScore[kLevelUpCha], m_nRace, 0) > 0;
        }
        if (!powers) {
            return 0;
        }
    }
    // The minimums are tested against base scores, so a racial bonus doesn't help: a base Strength
    // of 12 with +2 from the race still fails a minimum of 13.
    if (record->m_nMinCharLevel > totalLevel || record->m_nMinAttackBonus > GetBaseAttackBonus() ||
        record->m_nMinSTR > m_nAbilityScore[kLevelUpStr] || record->m_nMinDEX > m_nAbilityScore[kLevelUpDex] ||
        record->m_nMinINT > m_nAbilityScore[kLevelUpInt] || record->m_nMinWIS > m_nAbilityScore[kLevelUpWis]) {
        return 0;
    }
    if (!HasFeatPrereq(feat, chosen)) {
        return 0;
    }
    // The skill field uses 0xFFFF for no requirement, the same marker as the feat fields.
    return record->m_nRequiredSkill == kNoFeat || GetCanUseSkill(static_cast<uint8_t>(record->m_nRequiredSkill))
               ? 1
               : 0;
}

// A feat may be both normal and bonus for the current class; CanChooseFeat relies on that to see
// which picks can go in either kind of slot. Without a valid class both flags are 0.
void CQVCLevelUpStats::SetNormalBonusFlags(uint16_t feat, int& normal, int& bonus) const {
    const CQVClass* current = LevelUpStatsClass(GetCurrentClass());
    normal = current != nullptr && current->IsNormalFeat(feat) ? 1 : 0;
    bonus = current != nullptr && current->IsBonusFeat(feat) ? 1 : 0;
}

int CQVCLevelUpStats::CompanionColumn(const char* const* tags, int count) const {
    for (int i = 0; i < count; ++i) {
        // CompareNoCase is taken as true on a match, unlike strcmp. Null entries keep their place
        // so that the returned index is also the column in m_nCompanionGrantLevel.
        if (tags[i] != nullptr && m_sTag.CompareNoCase(CQelString(tags[i]))) {
            return i;
        }
    }
    return -1;
}

// The two counts are the slots before any pick in chosen, because the picks are deducted here. A
// caller that lowers them as well would charge each pick twice.
int CQVCLevelUpStats::CanChooseFeat(uint16_t feat, uint8_t normalLeft, uint8_t bonusLeft,
                                    const std::vector<uint16_t>* chosen) const {
    if (feat == kFeatNeverChosenA || feat == kFeatNeverChosenB) {
        return 0;
    }
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr || (normalLeft == 0 && bonusLeft == 0)) {
        return 0;
    }
    // Only the companions that can refuse a feat by 255.
    static const char* const kRefusing[kCompanionColumns] = {nullptr, "tavik", nullptr, nullptr,
                                                             nullptr, nullptr, "sorell"};
    const int companion = CompanionColumn(kRefusing, kCompanionColumns);
    if (companion >= 0 && record->m_nCompanionGrantLevel[companion] == 255) {
        return 0;
    }
    // Only the feat list blocks a second pick; a feat held just as a bonus feat counts for
    // prerequisites but not here.
    if (HasFeat(feat) || (chosen != nullptr && std::find(chosen->begin(), chosen->end(), feat) != chosen->end())) {
        return 0;
    }
    if (!FeatRequirementsMet(feat, chosen)) {
        return 0;
    }
    int normal = 0, bonus = 0;
    SetNormalBonusFlags(feat, normal, bonus);
    if (!normal && !bonus) {
        return 0;
    }
    // Inflexible picks are placed first and flexible ones last. With one normal and one bonus
    // slot, an earlier pick that fits both and a new normal-only feat, the new feat takes the
    // normal slot and the earlier pick the bonus slot. Placing the flexible pick first could use
    // up the normal slot and refuse a valid choice.
    int normalSlots = normalLeft, bonusSlots = bonusLeft;
    std::vector<uint16_t> unassigned;
    if (chosen != nullptr) {
        for (uint16_t picked : *chosen) {
            int n = 0, b = 0;
            SetNormalBonusFlags(picked, n, b);
            if (n && !b) {
                if (normalSlots == 0) {
                    return 0;
                }
                --normalSlots;
            } else if (b && !n && bonusSlots > 0) {
                --bonusSlots;
            } else {
                // Picks that are neither normal nor bonus for the class land here too, so that
                // each earlier pick still uses up a slot.
                unassigned.push_back(picked);
            }
        }
    }
    bool assigned = false;
    if (normal && !bonus) {
        if (normalSlots == 0) {
            return 0;
        }
        --normalSlots;
        assigned = true;
    } else if (bonus && !normal) {
        if (bonusSlots == 0) {
            return 0;
        }
        --bonusSlots;
        assigned = true;
    }
    for (size_t i = 0; i < unassigned.size(); ++i) {
        if (normalSlots > 0) {
            --normalSlots;
        } else if (bonusSlots > 0) {
            --bonusSlots;
        } else {
            return 0;
        }
    }
    // A feat of a single kind already has its slot; a flexible one needs a slot left over after
    // all earlier picks. With one normal slot and one flexible pick made, a second flexible feat
    // is refused.
    return assigned || normalSlots > 0 || bonusSlots > 0 ? 1 : 0;
}

// Adds up both slots, so 8 levels in one such class and 3 in another count as 11.
int CQVCLevelUpStats::GetPsiClassLevels() const {
    int levels = 0;
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        if (CQVClass::IsTarn(m_nClass[slot])) {
            levels += m_nClassLevel[slot];
        }
    }
    return levels;
}

void CQVCLevelUpStats::GrantFeat(uint16_t feat, std::vector<uint32_t>* granted, bool report) {
    // Skipping held feats makes a repeated grant harmless and keeps the reported list to new
    // feats.
    if (HasFeat(feat)) {
        return;
    }
    AddFeat(feat);
    if (granted != nullptr && report) {
        granted->push_back(feat);
    }
}

// Class and companion grants need an exact level match, so this has to run once for each level
// gained; a skipped level isn't made up later.
void CQVCLevelUpStats::AddGrantedFeats(std::vector<uint32_t>* granted, bool player) {
    if (g_pRules == nullptr) {
        return;
    }
    const uint8_t total = GetLevel();
    const int psiLevels = GetPsiClassLevels();
    const uint8_t currentClass = GetCurrentClass();
    const uint8_t classLevel = GetCurrentClassLevel();
    const CQVClass* current = LevelUpStatsClass(currentClass);
    const CQVRace* race = g_pRules->m_lstRaces != nullptr && m_nRace < g_pRules->m_nNumRaces
                              ? &g_pRules->m_lstRaces[m_nRace]
                              : nullptr;
    static const char* const kRefusing[kCompanionColumns] = {nullptr, "tavik", nullptr, nullptr,
                                                             nullptr, nullptr, "sorell"};
    static const char* const kGranting[kCompanionColumns] = {"sentrine", "tavik", "grumbor", "zr52",
                                                             "k4r4",     "brask", nullptr};
    const int refusing = CompanionColumn(kRefusing, kCompanionColumns);
    const int granting = CompanionColumn(kGranting, kCompanionColumns);
    for (uint32_t row = 0; row < g_pRules->m_nNumFeats; ++row) {
        const uint16_t feat = static_cast<uint16_t>(row);
        const CQVFeat* record = g_pRules->GetFeat(feat);
        if (record == nullptr) {
            continue;
        }
        // Race feats come only with the very first level, before any experience, and take
        // precedence over the class rules below.
        if (total == 1 && m_nExperience == 0 && race != nullptr && race->IsFirstLevelGrantedFeat(feat)) {
            GrantFeat(feat, granted, true);
            continue;
        }
        uint8_t grantLevel = 255;
        if (current != nullptr && current->IsGrantedFeat(feat, grantLevel)) {
            // Feats 212 to 219 go by the Psi-class levels of both slots together, the others by
            // the level in the current class alone.
            if (feat < kFirstPsiLevelFeat || feat > kLastPsiLevelFeat) {
                if (grantLevel != classLevel ||
                    (refusing >= 0 && record->m_nCompanionGrantLevel[refusing] == 255)) {
                    continue;
                }
                // The two feats that can't be chosen are still added, but left out of the reported
                // list.
                GrantFeat(feat, granted, feat != kFeatNeverChosenA && feat != kFeatNeverChosenB);
            } else if (CQVClass::IsTarn(currentClass) && grantLevel == psiLevels) {
                GrantFeat(feat, granted, true);
            }
        } else if (player && current != nullptr && current->IsPCGrantedFeat(feat)) {
            GrantFeat(feat, granted, true);
        } else if (granting >= 0 && record->m_nCompanionGrantLevel[granting] != 0 &&
                   record->m_nCompanionGrantLevel[granting] == total) {
            GrantFeat(feat, granted, true);
        }
    }
    if (player) {
        GrantFeat(kPlayerFeat, granted, true);
    }
}

// This is the full gain of the current class at its present level; powers already picked are not
// deducted, which CanChooseSpell does by itself. A class outside the list gains none.
uint8_t CQVCLevelUpStats::ComputeNumberKnownSpellsLeft() const {
    static const uint8_t kPsiClasses[] = {CCLASS_TARNENVOY,    CCLASS_TARNWARDEN, CCLASS_TARNVIGILANT,
                                          CCLASS_TARNWATCHMAN,    CCLASS_TARNWEAPONMASTER, CCLASS_TARNMASTER,
                                          CCLASS_VORNASSASSIN,    CCLASS_VORNMARAUDER, CCLASS_VORNLORD};
    const uint8_t currentClass = GetCurrentClass();
    const CQVClass* cls = LevelUpStatsClass(currentClass);
    if (cls == nullptr || std::find(std::begin(kPsiClasses), std::end(kPsiClasses), currentClass) ==
                              std::end(kPsiClasses)) {
        return 0;
    }
    const uint8_t gain = cls->GetSpellGain(GetCurrentClassLevel(), 0);
    // 255 is a marker in the gain table and not a count, so it becomes 0.
    return gain == 255 ? 0 : gain;
}

void CQVCLevelUpStats::AddGrantedPowers(std::vector<uint32_t>* granted) {
    struct PowerGrant {
        uint8_t classId;
        bool byPsiLevels;  // F, the Psi-class levels; else L, the current class level
        uint8_t levels[5];
        uint32_t powers[5];
    };
    // Levels and powers pair up by index. The first three rows share their levels but hand out the
    // same four powers in different orders.
    static const PowerGrant kGrants[] = {
        {CCLASS_TARNWARDEN, true, {11, 12, 13, 14, 0}, {258, 259, 260, 265, 0}},
        {CCLASS_TARNENVOY, true, {11, 12, 13, 14, 0}, {258, 265, 259, 260, 0}},
        {CCLASS_TARNVIGILANT, true, {11, 12, 13, 14, 0}, {258, 260, 265, 259, 0}},
        {CCLASS_TARNMASTER, false, {1, 5, 9, 13, 17}, {167, 168, 169, 170, 171}},
        {CCLASS_TARNWATCHMAN, false, {1, 7, 13, 0, 0}, {156, 157, 158, 0, 0}},
        {CCLASS_VORNASSASSIN, false, {1, 7, 13, 0, 0}, {156, 157, 158, 0, 0}},
        {CCLASS_VORNMARAUDER, false, {1, 5, 9, 0, 0}, {164, 165, 166, 0, 0}},
        {CCLASS_VORNLORD, false, {1, 5, 9, 13, 17}, {144, 145, 146, 147, 148}},
    };
    // Without this return the last slot would be computed as -1 and wrap to 255.
    if (m_nNumClasses == 0) {
        return;
    }
    const int psiLevels = GetPsiClassLevels();
    const int classLevel = GetCurrentClassLevel();
    const uint8_t lastSlot = static_cast<uint8_t>(UsedSlots() - 1);
    for (int slot = 0; slot < UsedSlots(); ++slot) {
        for (const PowerGrant& grant : kGrants) {
            if (grant.classId != m_nClass[slot]) {
                continue;
            }
            const int level = grant.byPsiLevels ? psiLevels : classLevel;
            for (int i = 0; i < 5; ++i) {
                // Level 0 marks an unused entry; without that test a class level of 0 would match
                // it and try to add power 0. Powers go to the last used slot, even when the
                // matching class sits in slot 0.
                if (grant.levels[i] == 0 || grant.levels[i] != level || HasKnownSpell(lastSlot, grant.powers[i])) {
                    continue;
                }
                AddKnownSpell(lastSlot, grant.powers[i]);
                // AddKnownSpell ignores powers outside the power table, so the list is checked
                // again and only what was really learnt is reported.
                if (granted != nullptr && HasKnownSpell(lastSlot, grant.powers[i])) {
                    granted->push_back(grant.powers[i]);
                }
            }
        }
    }
}

const CQVSpell* CQVCLevelUpStats::PowerRecord(uint32_t power) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr
               ? g_pRules->m_pSpellArray->GetSpell(static_cast<int>(power))
               : nullptr;
}

int CQVCLevelUpStats::HasSpellPrereq(uint32_t power, const std::vector<uint32_t>* chosen) const {
    const CQVSpell* record = PowerRecord(power);
    if (record == nullptr) {
        return 0;
    }
    // A power counts from whichever slot knows it or from the picks still under way, so one pick
    // can open the next within the same level-up.
    auto held = [&](int32_t id) {
        return HasSpell(0, static_cast<uint32_t>(id)) ||
               (chosen != nullptr &&
                std::find(chosen->begin(), chosen->end(), static_cast<uint32_t>(id)) != chosen->end());
    };
    // Both lists must be held in full. Each ends at the first -1 or when all its places are used.
    for (const int32_t* list : {record->m_nMasterSpells, record->m_nPrerequisites}) {
        for (int i = 0; i < CQVSpell::kNumLinkedSpells && list[i] != -1; ++i) {
            if (!held(list[i])) {
                return 0;
            }
        }
    }
    return GetLevel() >= record->GetSpellLevel(GetCurrentClass()) ? 1 : 0;
}

int CQVCLevelUpStats::CanChooseSpell(uint32_t power, int left, const std::vector<uint32_t>* chosen) const {
    const CQVSpell* record = PowerRecord(power);
    // A power level of 255 marks a power the current class can't take.
    if (record == nullptr || (record->m_nUserType != 1 && record->m_nUserType != 5) ||
        record->GetSpellLevel(GetCurrentClass()) == 255 || left <= 0 || HasSpell(0, power)) {
        return 0;
    }
    if (chosen != nullptr && std::find(chosen->begin(), chosen->end(), power) != chosen->end()) {
        return 0;
    }
    if (!HasSpellPrereq(power, chosen)) {
        return 0;
    }
    // The whole list is deducted from left, so chosen may hold only picks made against that same
    // allowance: with 2 allowed and 1 picked another is possible, with 2 picked none.
    const int picked = chosen != nullptr ? static_cast<int>(chosen->size()) : 0;
    return left - picked > 0 ? 1 : 0;
}

// ---- Packages -------------------------------------------------------------------

int CQVCLevelUpStats::PackageSkillAllowed(uint8_t skill) const {
    constexpr uint8_t kStealthSkill = 2;
    // Read without a range check; AddDefaultPackageSkills tests the table and the skill number
    // before calling.
    const uint8_t flags = g_pRules->m_lstSkills[skill].m_nFlags;
    if ((flags & CQVSkill::FLAG_NPC_CAN_USE) == 0) {
        return 0;
    }
    if (m_nRace != CRACE_AUTOMECH || (flags & CQVSkill::FLAG_AUTOMECH_CAN_USE) != 0) {
        return 1;
    }
    // The one exception for an automech is skill 2, judged by the tag of the server twin and not
    // by m_sTag. Without a twin it is refused.
    CQelString tag;
    return skill == kStealthSkill && g_cQVCCreatureStatsServices.GetTwinTag != nullptr &&
                   g_cQVCCreatureStatsServices.GetTwinTag(m_pOwner, &tag) && tag.CompareNoCase(CQelString("k4r4"))
               ? 1
               : 0;
}

// A nonzero all skips the PackageSkillAllowed filter; cost and ceiling still apply through
// IncreaseSkillRank.
void CQVCLevelUpStats::AddDefaultPackageSkills(uint8_t classId, int all) {
    const CQVClass* cls = LevelUpStatsClass(classId);
    if (m_nSkillPoints == 0 || cls == nullptr || g_pRules->m_lstSkills == nullptr) {
        return;
    }
    for (int rank = 1; rank <= g_pRules->m_nNumSkills; ++rank) {
        const int skill = cls->GetRecommendedSkill(rank);
        if (skill < 0 || skill >= GetNumSkills()) {
            continue;
        }
        if (!all && !PackageSkillAllowed(static_cast<uint8_t>(skill))) {
            continue;
        }
        // Each skill is raised as far as it goes before the next gets any points: 10 points at
        // cost 1 with a ceiling of 4 give ranks 4, 4 and 2. The loop ends because each success
        // uses up points.
        while (IncreaseSkillRank(static_cast<uint8_t>(skill))) {
        }
        if (m_nSkillPoints == 0) {
            return;
        }
    }
}

// Picks are only appended to chosen; adding them to the creature is left to the caller. The result
// is the number of slots this call could not fill.
int CQVCLevelUpStats::AddDefaultPackageFeats(uint8_t classId, std::vector<uint16_t>* chosen, int normal,
                                             int bonus) {
    uint8_t normalCount = 0, bonusCount = 0;
    CalcNumberFeats(normalCount, bonusCount);
    if (!normal) {
        normalCount = 0;
    }
    if (!bonus) {
        bonusCount = 0;
    }
    int left = normalCount + bonusCount;
    const CQVClass* cls = LevelUpStatsClass(classId);
    if (cls == nullptr || chosen == nullptr) {
        return left;
    }
    // There is a single pass in recommended order, so a feat refused for a missing prerequisite
    // isn't tried again if that prerequisite is picked at a later rank.
    for (int rank = 1; rank <= g_pRules->m_nNumFeats && left > 0; ++rank) {
        const int feat = cls->GetRecommendedFeat(rank);
        if (feat < 0 || feat >= kNoFeat) {
            continue;
        }
        // The counts are passed unchanged because CanChooseFeat deducts the growing chosen list
        // itself.
        if (CanChooseFeat(static_cast<uint16_t>(feat), normalCount, bonusCount, chosen)) {
            chosen->push_back(static_cast<uint16_t>(feat));
            --left;
        }
    }
    return left;
}

void CQVCLevelUpStats::AddDefaultPackageSpells(std::vector<uint32_t>* chosen) {
    const int want = ComputeNumberKnownSpellsLeft();
    const CQVClass* cls = LevelUpStatsClass(GetCurrentClass());
    if (cls == nullptr || !cls->m_bIsSpellCasterClass || want <= 0 || chosen == nullptr ||
        g_pRules->m_pSpellArray == nullptr) {
        return;
    }
    // An alignment of 41 or more reads one recommendation list, 40 or less the other.
    const int lightPath = m_nGoodEvil > 40 ? 1 : 0;
    int appended = 0;
    for (int rank = 1; rank <= g_pRules->m_pSpellArray->m_nNumSpells && appended < want; ++rank) {
        const int power = cls->GetRecommendedSpell(lightPath, rank);
        // The full allowance is passed each time, since CanChooseSpell subtracts the picks already
        // in the list.
        if (power >= 0 && CanChooseSpell(static_cast<uint32_t>(power), want, chosen)) {
            chosen->push_back(static_cast<uint32_t>(power));
            ++appended;
        }
    }
}

void CQVCLevelUpStats::ClearPackage() {
    m_nSkillPoints = 0;
    ClearSkills();
    // ClearSkills also zeroed the totals, so the ability modifiers of skills usable untrained must
    // be put back.
    UpdateAbilityModifiedSkillRanks();
    ClearFeats();
    ClearKnownSpells();
    // Must follow ClearFeats, which would otherwise wipe the grants again. Only feats due at
    // exactly the present levels return, and without the player's feats; granted powers are not
    // restored here.
    AddGrantedFeats(nullptr, false);
    while (!m_lstStartingItems.empty()) {
        m_lstStartingItems.pop_back();
    }
}
