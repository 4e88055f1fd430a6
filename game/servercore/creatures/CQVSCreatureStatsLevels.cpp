// Levelling of the statistics record: the level the experience allows,
// applying and taking back one level, checking a requested level, and the
// rules a level brings (feats, skill points and ceilings, granted feats and
// powers) that automatic levelling shares.
#include <algorithm>

#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVLevelStats.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSkill.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"

using namespace CreatureConstants;

namespace {

const int kScriptEventPlayerLevelUp = 37;
const int kEquipmentSlots = 20;
const int kAbilityCount = 6;
const uint8_t kAbilityIntelligence = 3;
// The ability score raise comes every fourth total level.
const int kCreatureStatsLevelsAbilityRaiseEvery = 4;
// A skill rank may reach the new total level + 3; cross-class skills half
// that.
const int kSkillCeilingAboveLevel = 4;
const int kCreatureStatsLevelsCrossClassRankCost = 2;
// Feats granted when the Psi-class level reaches the grant level.
const uint16_t kPsiLevelFeatFirst = 212;
const uint16_t kPsiLevelFeatLast = 219;

// Skill feats that make a cross-class skill cost like a class skill, by
// skill row; 0xFFFF for none.
const uint16_t kSkillFeats[] = {184, 185, 188, 183, 0xFFFF, 186, 187, 189};

// Form powers of the three base Psi classes at Psi-class levels 11 to 14.
struct FormPowers {
    uint8_t classId;
    int32_t powers[4];
};
const FormPowers kFormPowers[] = {
    {3, {258, 259, 260, 265}},
    {4, {258, 265, 259, 260}},
    {5, {258, 260, 265, 259}},
};
const int kFormPowerFirstLevel = 11;

// Powers granted at a new class level to creatures holding the class.
struct LevelPower {
    uint8_t classId;
    uint8_t level;
    int32_t power;
};
// clang-format off
const LevelPower kLevelPowers[] = {
    {12, 1, 167}, {12, 5, 168}, {12, 9, 169}, {12, 13, 170}, {12, 17, 171},
    {13, 1, 156}, {13, 7, 157}, {13, 13, 158},
    {16, 1, 156}, {16, 7, 157}, {16, 13, 158},
    {14, 1, 164}, {14, 5, 165}, {14, 9, 166},
    {15, 1, 144}, {15, 5, 145}, {15, 9, 146}, {15, 13, 147}, {15, 17, 148},
};
// clang-format on

const CQVClass* CreatureStatsLevelsClassRecord(uint8_t classId) {
    // Null stands for missing rules, a missing class list or an id out of range, so callers must
    // test the result before reading the record.
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

int Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// The server's own limit can lower the maximum level but never lift it above kMaxLevel, which also
// applies when no server information is at hand.
int CQVSCreatureStats::GetMaxLevel() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    if (server == nullptr || server->m_pServerInfo == nullptr) {
        return kMaxLevel;
    }
    return std::min<int>(server->m_pServerInfo->m_nMaxLevel, kMaxLevel);
}

// Climbs from the present level while the experience covers the next step, so the result is never
// below the present level. A creature that is not a player, or missing rules, gets its present
// level back.
int CQVSCreatureStats::GetPotentialLevel() const {
    int level = GetLevel(0);
    if (m_bIsPC != 1 || g_pRules == nullptr) {
        return level;
    }
    const int maxLevel = GetMaxLevel();
    // Entry [level] holds the experience needed to go from level to level + 1, so at level 3
    // reaching entry 3 allows level 4. The second bound keeps the index inside the table.
    while (level < maxLevel && level < CQVRules::kNumExperienceLevels &&
           m_nExperience >= static_cast<uint32_t>(g_pRules->m_nExperienceTable[level])) {
        ++level;
    }
    return level;
}

// Returns -1 for a class the creature does not hold. Callers use that to tell a new class from a
// further level, so the result needs testing before it indexes m_ClassInfo.
int CQVSCreatureStats::SlotOfClass(uint8_t classId) const {
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        if (m_ClassInfo[slot].m_nClass == classId) {
            return slot;
        }
    }
    return -1;
}

// Goes through the ability setters rather than writing the base fields. An index above 5 changes
// nothing, which is how a level without an ability raise passes through LevelUp and LevelDown.
void CQVSCreatureStats::ChangeBaseAbility(uint8_t ability, int delta) {
    auto shifted = [delta](uint8_t base) { return static_cast<uint8_t>(base + delta); };
    switch (ability) {
        case 0:
            SetSTRBase(shifted(m_nStrengthBase));
            break;
        case 1:
            SetDEXBase(shifted(m_nDexterityBase));
            break;
        case 2:
            SetCONBase(shifted(m_nConstitutionBase), 0);
            break;
        case 3:
            SetINTBase(shifted(m_nIntelligenceBase));
            break;
        case 4:
            SetWISBase(shifted(m_nWisdomBase));
            break;
        case 5:
            SetCHABase(shifted(m_nCharismaBase));
            break;
        default:
            break;
    }
}

// With sign 1 the record's rank changes are applied and with -1 they are taken back: a rank of 5
// with a change of 2 goes to 7 and returns to 5. Only skills the creature has a rank entry for are
// touched.
void CQVSCreatureStats::ChangeSkillRanks(const CQVLevelStats* record, int sign) {
    for (size_t skill = 0; skill < m_lstSkillRanks.size(); ++skill) {
        const int change = record->GetSkillRankChange(static_cast<uint16_t>(skill));
        if (change != 0) {
            SetSkillRank(static_cast<uint8_t>(skill),
                         static_cast<int8_t>(m_lstSkillRanks[skill] + sign * change));
        }
    }
}

// Applies the record as it stands; the checks on its contents are in ValidateLevelUp. A return of
// 0 comes before anything is changed. With addToHistory the record's pointer is kept in
// m_lstLevelStats, so the caller must not delete it afterwards; LevelDown does that.
int CQVSCreatureStats::LevelUp(CQVLevelStats* record, int addToHistory) {
    if (record == nullptr) {
        return 0;
    }
    int slot = SlotOfClass(record->m_nClass);
    // A class already held needs no free slot, so only a new class is refused when all slots are
    // taken.
    if (slot < 0 && m_nNumMultiClasses >= kMaxClasses) {
        return 0;
    }
    CQVSCreature* owner = m_pBaseCreature;
    // The maximum is read before anything changes, so that the end of the method can work out how
    // much this level added.
    const int psiBefore = owner != nullptr ? owner->GetMaxPsiPoints() : 0;
    if (addToHistory) {
        m_lstLevelStats.push_back(record);
    }
    if (slot < 0) {
        // The new class takes the first free slot: with one class held, slot becomes 1 and the
        // count 2. Resetting the entry clears whatever the slot held before, and the count is
        // raised before SetClassLevel is called for the slot.
        slot = m_nNumMultiClasses++;
        m_ClassInfo[slot] = CQVSCreatureStats_ClassInfo();
        m_ClassInfo[slot].m_nClass = record->m_nClass;
        SetClassLevel(static_cast<uint8_t>(slot), 1);
    } else {
        SetClassLevel(static_cast<uint8_t>(slot), static_cast<uint8_t>(m_ClassInfo[slot].m_nLevel + 1));
    }
    if (owner != nullptr) {
        owner->m_nBaseHitPoints += record->m_nHitDie;
    }
    m_nBasePsiPoints = static_cast<int16_t>(m_nBasePsiPoints + record->m_nPsiGain);
    ChangeBaseAbility(record->m_nAbilityGain, 1);
    ChangeSkillRanks(record, 1);
    // This replaces the count instead of adding to it, because the record carries what remains
    // after buying ranks, with points saved from earlier levels included, as LevelSkillPointsFit
    // checks.
    m_nSkillPoints = record->m_nSkillPoints;
    for (uint16_t feat : record->m_lstFeats) {
        AddFeat(feat);
    }
    // Removals come before additions, so a power on both lists ends up known.
    for (int32_t power : record->m_lstPowersRemoved) {
        RemoveKnownSpell(static_cast<uint8_t>(slot), static_cast<uint32_t>(power));
    }
    for (int32_t power : record->m_lstPowersAdded) {
        AddKnownSpell(static_cast<uint8_t>(slot), power);
    }
    if (owner != nullptr) {
        // Hit points are filled to the new maximum, while Psi points rise only by what the level
        // added: 10 of 20 becomes 16 of 26.
        owner->SetCurrentHitPoints(owner->GetMaxHitPoints(1));
        m_nCurrentPsiPoints =
            static_cast<int16_t>(m_nCurrentPsiPoints + owner->GetMaxPsiPoints() - psiBefore);
    }
    return 1;
}

// Builds a mask with bit i set when slot 1 << i holds an item the creature may still equip. Empty
// slots and slots with a refused item stay 0, and without an owner the mask is 0. LevelDown
// compares two such masks to find what must come off.
uint32_t CQVSCreatureStats::EquippableSlots() const {
    uint32_t usable = 0;
    CQVSCreature* owner = m_pBaseCreature;
    for (int i = 0; owner != nullptr && i < kEquipmentSlots; ++i) {
        uint32_t slot = 1u << i;
        CQVSItem* item = owner->GetItemInSlot(slot);
        if (item != nullptr && owner->CanEquipItem(item, &slot, 1, 0, 0) != 0) {
            // CanEquipItem takes slot by pointer and could change it, so the bit is computed
            // afresh from i.
            usable |= 1u << i;
        }
    }
    return usable;
}

// Reverses LevelUp for one record, takes off items the creature can no longer use, and deletes the
// record. The caller's pointer is dead afterwards, even for a record that was not in the history.
// The class entry keeps its slot at level 0, and a later LevelUp in that class counts on from
// there.
void CQVSCreatureStats::LevelDown(CQVLevelStats* record) {
    if (record == nullptr) {
        return;
    }
    CQVSCreature* owner = m_pBaseCreature;
    // The old maximum must be read before the level is undone, as the last line needs the
    // difference.
    const int hitPointsBefore = owner != nullptr ? owner->GetMaxHitPoints(1) : 0;
    // Only what the creature could use before and cannot now comes off;
    // an item a slot rule already refused stays where it is.
    const uint32_t usableBefore = EquippableSlots();
    const int slot = SlotOfClass(record->m_nClass);
    if (slot >= 0 && m_ClassInfo[slot].m_nLevel > 0) {
        SetClassLevel(static_cast<uint8_t>(slot), static_cast<uint8_t>(m_ClassInfo[slot].m_nLevel - 1));
    }
    if (owner != nullptr) {
        owner->m_nBaseHitPoints -= record->m_nHitDie;
    }
    m_nBasePsiPoints = static_cast<int16_t>(m_nBasePsiPoints - record->m_nPsiGain);
    ChangeBaseAbility(record->m_nAbilityGain, -1);
    ChangeSkillRanks(record, -1);
    m_nSkillPoints = 0;
    for (uint16_t feat : record->m_lstFeats) {
        RemoveFeat(feat);
    }
    if (slot >= 0) {
        // The order mirrors LevelUp: added powers go first, then removed ones come back. A power
        // on both lists is therefore known again at the end, as it was before the level.
        for (int32_t power : record->m_lstPowersAdded) {
            RemoveKnownSpell(static_cast<uint8_t>(slot), static_cast<uint32_t>(power));
        }
        for (int32_t power : record->m_lstPowersRemoved) {
            AddKnownSpell(static_cast<uint8_t>(slot), power);
        }
    }
    // The pointer leaves the history before the record is deleted, so the list never holds a dead
    // entry.
    auto found = std::find(m_lstLevelStats.begin(), m_lstLevelStats.end(), record);
    if (found != m_lstLevelStats.end()) {
        m_lstLevelStats.erase(found);
    }
    delete record;
    if (owner == nullptr) {
        return;
    }
    // Keeps the slots that were usable before and are not now: with before 110 and now 010 in
    // binary, lost is 100. This has to run after the abilities, feats and class level were taken
    // back, since it asks about the creature as it now is.
    const uint32_t lost = usableBefore & ~EquippableSlots();
    for (int i = 0; i < kEquipmentSlots; ++i) {
        CQVSItem* item = (lost & (1u << i)) ? owner->GetItemInSlot(1u << i) : nullptr;
        if (item != nullptr) {
            // Into the carried items, as a player's unequip does: taken out
            // of its slot alone the item would belong to no list.
            owner->RunUnequip(item->m_idSelf, CGameObject::INVALID_OBJECT_ID, 1, nullptr, 1, 0);
        }
    }
    // Current hit points move by the change in the maximum, so damage already taken stays the
    // same: 30 of 40 becomes 24 of 34. Running after the unequips lets a maximum changed by a lost
    // item count too.
    owner->SetCurrentHitPoints(owner->GetCurrentHitPoints(1) + owner->GetMaxHitPoints(1) - hitPointsBefore);
}

// ---- The rules one level brings ----

void CQVSCreatureStats::FeatCountsAt(uint8_t classId, int classLevel, uint8_t& normal, uint8_t& bonus) const {
    // Both counts are cleared first, so an unknown class or a level outside the table yields 0 and
    // 0 rather than leaving the caller's old values.
    normal = 0;
    bonus = 0;
    const CQVClass* record = CreatureStatsLevelsClassRecord(classId);
    if (record == nullptr || classLevel < 1 || classLevel > CQVClass::kMaxLevels) {
        return;
    }
    // Class level 1 is stored in entry 0.
    normal = record->m_lstRegularFeatsPerLevel[classLevel - 1];
    bonus = record->m_lstBonusFeatsPerLevel[classLevel - 1];
}

void CQVSCreatureStats::CalcLevelUpNumberFeats(uint8_t, uint8_t& normal, uint8_t& bonus) const {
    normal = 0;
    bonus = 0;
    if (m_nNumMultiClasses == 0) {
        return;
    }
    // The class in the last slot is taken as the one that gains the level. Its stored level is not
    // raised yet, hence the + 1.
    const CQVSCreatureStats_ClassInfo& last = m_ClassInfo[std::min<int>(m_nNumMultiClasses, kMaxClasses) - 1];
    FeatCountsAt(last.m_nClass, last.m_nLevel + 1, normal, bonus);
}

void CQVSCreatureStats::SetNormalBonusFlags(uint16_t feat, int& isNormal, int& isBonus) const {
    isNormal = 0;
    isBonus = 0;
    // Both flags describe the feat for the class in the last slot; a feat can be normal and bonus
    // at once, or neither. A non-null record also proves that g_pRules is set, which the next test
    // relies on.
    const CQVClass* record = CreatureStatsLevelsClassRecord(LastClass());
    if (record == nullptr || g_pRules->GetFeat(feat) == nullptr) {
        return;
    }
    isNormal = record->IsNormalFeat(feat) ? 1 : 0;
    isBonus = record->IsBonusFeat(feat) ? 1 : 0;
}

CQelString CQVSCreatureStats::GetClassString(uint8_t slot) const {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses) {
        return CQelString("");
    }
    const CQVClass* record = CreatureStatsLevelsClassRecord(m_ClassInfo[slot].m_nClass);
    return record != nullptr ? record->GetNameText() : CQelString("");
}

// A slot that holds no class is ignored, so the count cannot land in an unused entry.
void CQVSCreatureStats::SetClassNegativeLevels(uint8_t slot, uint8_t count) {
    if (slot < m_nNumMultiClasses && slot < kMaxClasses) {
        m_ClassInfo[slot].m_nNegativeLevels = count;
    }
}

uint8_t CQVSCreatureStats::LastClass() const {
    return m_nNumMultiClasses == 0 ? kNoClass : GetClass(static_cast<uint8_t>(m_nNumMultiClasses - 1));
}

int CQVSCreatureStats::SkillPointsOfNextLevel(uint8_t classId, int intelligenceRaised) const {
    const CQVClass* record = CreatureStatsLevelsClassRecord(classId);
    // The raise is added by hand because the check runs before LevelUp changes the base score.
    // Base intelligence is used, not a score with effects on it.
    const uint8_t intelligence = static_cast<uint8_t>(m_nIntelligenceBase + (intelligenceRaised ? 1 : 0));
    const int gain = CalcStatModifier(intelligence) + (record != nullptr ? record->m_nSkillPointBase : 0);
    if (GetLevel(0) == 0) {
        // The first level of all gives four times the gain and at least 4, a later one the plain
        // gain and at least 1. A class base of 4 with a modifier of 2 gives 24 at the first level
        // and 6 later; a gain of -1 gives 4 and 1.
        return gain <= 1 ? 4 : 4 * gain;
    }
    return gain <= 0 ? 1 : gain;
}

int CQVSCreatureStats::HasSkillFeat(uint8_t skill) const {
    // Rows past the end of the table and rows marked 0xFFFF, such as row 4, have no such feat and
    // give 0 without asking HasFeat.
    return skill < sizeof(kSkillFeats) / sizeof(kSkillFeats[0]) && kSkillFeats[skill] != 0xFFFF &&
           HasFeat(kSkillFeats[skill]);
}

int CQVSCreatureStats::SkillRankCeiling(int classSkill) const {
    // GetLevel(0) is still the level before the gain, which is why 4 is added and not 3. At level
    // 5 the ceiling is 9 for a class skill and 4 for a cross-class skill, as the half is rounded
    // down.
    const int ceiling = GetLevel(0) + kSkillCeilingAboveLevel;
    return classSkill ? ceiling : ceiling / 2;
}

// Sums the levels of all classes that pass IsTarn, as they will stand once classId has gained its
// level. Holding two such classes at 5 and 2, a gain in either gives 8, and a gain in a class that
// fails IsTarn gives 7.
int CQVSCreatureStats::PsiClassLevelAfter(uint8_t classId) const {
    int level = 0;
    bool counted = false;
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        const CQVSCreatureStats_ClassInfo& info = m_ClassInfo[slot];
        // The flag makes sure the gained level is added once and also records whether the class
        // was found among the held ones.
        const bool gaining = info.m_nClass == classId && !counted;
        counted = counted || gaining;
        if (CQVClass::IsTarn(info.m_nClass)) {
            level += info.m_nLevel + (gaining ? 1 : 0);
        }
    }
    // A class not held yet adds its first level here, since the loop could not meet it.
    if (!counted && CQVClass::IsTarn(classId)) {
        level += 1;
    }
    return level;
}

// Finds the feat table column by the creature's tag, ignoring case; a nonzero CompareNoCase counts
// as a match. -1 means the creature has no column, so FeatGrantedWithLevel gives it no companion
// feats.
int CQVSCreatureStats::CompanionFeatColumn() const {
    const CQVSCreature* owner = m_pBaseCreature;
    for (int column = 0; owner != nullptr && column < kCompanionFeatColumnsGranting; ++column) {
        if (owner->m_sTag.CompareNoCase(kCompanionFeatTags[column])) {
            return column;
        }
    }
    return -1;
}

int CQVSCreatureStats::FeatBarredByTag(const CQVFeat& feat) const {
    const CQVSCreature* owner = m_pBaseCreature;
    if (owner == nullptr) {
        return 0;
    }
    // Each of the two tags is tested against its own column only, so a feat barred for one
    // companion stays open to the other.
    return (owner->m_sTag.CompareNoCase(kCompanionFeatTags[kFeatColumnTavik]) &&
            feat.m_nCompanionGrantLevel[kFeatColumnTavik] == kFeatBarredFromCompanion) ||
           (owner->m_sTag.CompareNoCase(kCompanionFeatTags[kFeatColumnSorell]) &&
            feat.m_nCompanionGrantLevel[kFeatColumnSorell] == kFeatBarredFromCompanion);
}

// A feat comes with a level either through the class's grant list or through the companion column.
// The class list decides alone when it names the feat: if the level does not match there, the
// companion column is not consulted.
int CQVSCreatureStats::FeatGrantedWithLevel(uint16_t feat, uint8_t classId, int classLevel,
                                            int psiLevel) const {
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    const CQVClass* cls = CreatureStatsLevelsClassRecord(classId);
    if (record == nullptr || cls == nullptr) {
        return 0;
    }
    uint8_t grantLevel = 255;
    if (cls->IsGrantedFeat(feat, grantLevel)) {
        // These feats follow the summed Psi-class level instead of the level in one class. With 5
        // and 4 levels in two Psi classes, a grant level of 9 matches a psiLevel of 9, though
        // neither class has reached 9 itself.
        if (feat >= kPsiLevelFeatFirst && feat <= kPsiLevelFeatLast) {
            return CQVClass::IsTarn(classId) && grantLevel == psiLevel;
        }
        return grantLevel == classLevel && !FeatBarredByTag(*record);
    }
    const int column = CompanionFeatColumn();
    // The companion column is compared with the total level about to be reached, and 0 in it means
    // no grant.
    const int nextLevel = GetLevel(0) + 1;
    return column >= 0 && record->m_nCompanionGrantLevel[column] != 0 &&
           record->m_nCompanionGrantLevel[column] == nextLevel;
}

void CQVSCreatureStats::LevelPowersGranted(int classLevel, int psiLevel, std::vector<int32_t>& powers) const {
    // A power the creature knows already is not granted again: taking the
    // level back would take it away.
    auto grant = [&](int32_t power) {
        // The list is searched too because classes can share powers: classes 13 and 16 both name
        // 156, and a creature with both should get it once.
        if (!Contains(powers, power) && !HasSpell(0, power, 0)) {
            powers.push_back(power);
        }
    };
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        const uint8_t classId = m_ClassInfo[slot].m_nClass;
        for (const FormPowers& form : kFormPowers) {
            // Psi-class level 11 is index 0 and 14 is index 3, so level 12 gives class 4 power
            // 265. Levels outside that span fall out of the test below.
            const int index = psiLevel - kFormPowerFirstLevel;
            if (form.classId == classId && index >= 0 && index < 4) {
                grant(form.powers[index]);
            }
        }
        for (const LevelPower& granted : kLevelPowers) {
            if (granted.classId == classId && granted.level == classLevel) {
                grant(granted.power);
            }
        }
    }
}

// ---- Checking a requested level ----

int CQVSCreatureStats::ClassSkillForLevel(uint8_t skill, uint8_t classId) const {
    // A skill counts as a class skill through its skill feat, the class gaining the level, or a
    // class already held. Rank ceilings and rank costs both ask here, so the two checks agree.
    if (HasSkillFeat(skill)) {
        return 1;
    }
    const CQVClass* gaining = CreatureStatsLevelsClassRecord(classId);
    if (gaining != nullptr && gaining->IsSkillClassSkill(skill)) {
        return 1;
    }
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        const CQVClass* held = CreatureStatsLevelsClassRecord(m_ClassInfo[slot].m_nClass);
        if (held != nullptr && held->IsSkillClassSkill(skill)) {
            return 1;
        }
    }
    return 0;
}

// Holds the checks that apply to players and other creatures alike: known class, ability index in
// range, a slot for the class, and skill ranks within their ceiling.
int CQVSCreatureStats::LevelRecordFits(const CQVLevelStats* record) const {
    if (g_pRules == nullptr || record->m_nClass >= g_pRules->m_nNumClasses ||
        record->m_nAbilityGain > CQVLevelStats::kNoAbility) {
        return 0;
    }
    // This repeats LevelUp's own refusal. ValidateLevelUp does not look at LevelUp's result, so
    // the two conditions must stay in step.
    if (SlotOfClass(record->m_nClass) < 0 && m_nNumMultiClasses >= kMaxClasses) {
        return 0;
    }
    for (size_t skill = 0; skill < record->m_lstSkillRankChanges.size(); ++skill) {
        const int change = record->m_lstSkillRankChanges[skill];
        if (change == 0) {
            continue;
        }
        // The record may list more skills than the creature has, as long as the extra changes are
        // 0.
        if (skill >= m_lstSkillRanks.size()) {
            return 0;
        }
        const int ceiling =
            SkillRankCeiling(ClassSkillForLevel(static_cast<uint8_t>(skill), record->m_nClass));
        // Ranks can only go up with a level. Refusing negative changes here also keeps
        // LevelSkillPointsFit from counting them as points won back.
        if (change < 0 || m_lstSkillRanks[skill] + change > ceiling) {
            return 0;
        }
    }
    return 1;
}

// Points spent and points kept must together fit the level's gain plus what was saved. With 6
// gained and 2 saved, three class ranks and two cross-class ranks cost 3 + 4 = 7, so the record
// may carry at most 1 over.
int CQVSCreatureStats::LevelSkillPointsFit(const CQVLevelStats* record) const {
    int spent = 0;
    for (size_t skill = 0; skill < record->m_lstSkillRankChanges.size(); ++skill) {
        const int change = record->m_lstSkillRankChanges[skill];
        const int cost = ClassSkillForLevel(static_cast<uint8_t>(skill), record->m_nClass)
                             ? 1
                             : kCreatureStatsLevelsCrossClassRankCost;
        spent += change * cost;
    }
    // The level-up screens raise the ability before the skills are bought.
    const int available =
        SkillPointsOfNextLevel(record->m_nClass, record->m_nAbilityGain == kAbilityIntelligence) +
        m_nSkillPoints;
    return spent <= available && record->m_nSkillPoints <= available - spent;
}

// Checks the record's feats in order. Feats that come with the level or are granted to players are
// passed over and do not enter chosen; the others must satisfy CanChooseFeat with the counts for
// this level.
int CQVSCreatureStats::LevelFeatsChoosable(const CQVLevelStats* record) const {
    uint8_t normal = 0;
    uint8_t bonus = 0;
    CalcLevelUpNumberFeats(0, normal, bonus);
    const int slot = SlotOfClass(record->m_nClass);
    const int classLevel = slot >= 0 ? m_ClassInfo[slot].m_nLevel + 1 : 1;
    const int psiLevel = PsiClassLevelAfter(record->m_nClass);
    std::vector<uint16_t> chosen;
    for (uint16_t feat : record->m_lstFeats) {
        // The client sends only the feats the creature has not acquired.
        if (FeatAcquired(feat, nullptr)) {
            return 0;
        }
        if (FeatGrantedWithLevel(feat, record->m_nClass, classLevel, psiLevel)) {
            continue;
        }
        const CQVClass* cls = CreatureStatsLevelsClassRecord(record->m_nClass);
        if (cls != nullptr && cls->IsPCGrantedFeat(feat)) {
            continue;
        }
        if (!CanChooseFeat(feat, normal, bonus, &chosen, 1)) {
            return 0;
        }
        // Adding each accepted feat lets the next check see the picks made before it.
        chosen.push_back(feat);
    }
    return 1;
}

int CQVSCreatureStats::LevelPowersChoosable(const CQVLevelStats* record) const {
    // Powers given up must be known in the slot that gains the level.
    const int slot = SlotOfClass(record->m_nClass);
    for (int32_t power : record->m_lstPowersRemoved) {
        // A class not held yet has no known powers, so giving one up is refused, and the slot test
        // also guards the index.
        if (slot < 0 || !Contains(m_ClassInfo[slot].m_lstKnownPowers[0], power)) {
            return 0;
        }
    }
    if (record->m_lstPowersAdded.empty()) {
        return 1;
    }
    const int classLevel = slot >= 0 ? m_ClassInfo[slot].m_nLevel + 1 : 1;
    std::vector<int32_t> granted;
    LevelPowersGranted(classLevel, PsiClassLevelAfter(record->m_nClass), granted);
    // The allowance is taken from the class in the last slot, and each power given up then adds
    // one more pick.
    int allowed = m_nNumMultiClasses == 0
                      ? 0
                      : ComputeNumberKnownSpellsLeft(static_cast<uint8_t>(m_nNumMultiClasses - 1), 1);
    allowed += static_cast<int>(record->m_lstPowersRemoved.size());
    std::vector<int32_t> chosen;
    for (int32_t power : record->m_lstPowersAdded) {
        // Granted powers must not use up picks, yet they are placed in chosen. The allowance
        // therefore grows with them: with 2 picks and one granted power, allowed is 3 and chosen
        // starts with one entry. A granted power listed twice counts once.
        if (Contains(granted, power) && !Contains(chosen, power)) {
            chosen.push_back(power);
            ++allowed;
        }
    }
    for (int32_t power : record->m_lstPowersAdded) {
        if (Contains(granted, power)) {
            continue;
        }
        // The allowance is capped before the cast, since 256 in eight bits would become 0.
        if (!CanChooseSpell(static_cast<uint32_t>(power), static_cast<uint8_t>(std::min(allowed, 255)),
                            &chosen, 1)) {
            return 0;
        }
        chosen.push_back(power);
    }
    return 1;
}

int CQVSCreatureStats::PlayerLevelChoicesFit(const CQVLevelStats* record) const {
    const CQVClass* cls = CreatureStatsLevelsClassRecord(record->m_nClass);
    // The hit points and Psi points in a player's record may not exceed what the class's dice can
    // give.
    if (cls == nullptr || record->m_nHitDie > cls->m_nHitDie || record->m_nPsiGain > cls->m_nSpellDie) {
        return 0;
    }
    // A raise is accepted only when the new total level divides by 4: going from 3 to 4 passes,
    // from 4 to 5 does not. A record without a raise passes at any level.
    if (record->m_nAbilityGain < kAbilityCount &&
        (GetLevel(0) + 1) % kCreatureStatsLevelsAbilityRaiseEvery != 0) {
        return 0;
    }
    return LevelSkillPointsFit(record) && LevelFeatsChoosable(record) && LevelPowersChoosable(record);
}

// Queues a script event from the creature to the module. The guard runs before the event is
// created, so nothing is allocated when server, module, AI master or creature is missing.
void CQVSCreatureStats::PostPlayerLevelUpEvent() const {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    CServerAIMaster* master = server != nullptr ? server->m_pServerAIMaster : nullptr;
    if (module == nullptr || master == nullptr || m_pBaseCreature == nullptr) {
        return;
    }
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = kScriptEventPlayerLevelUp;
    master->AddEventAbsoluteTime(0, 0, m_pBaseCreature->m_idSelf, module->m_idSelf,
                                 CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// Checks a requested level and applies it. A return of 0 leaves the creature unchanged and the
// record with the caller; a return of 1 means the record now belongs to the level history.
int CQVSCreatureStats::ValidateLevelUp(CQVLevelStats* record) {
    // The order matters: the later player checks read the class and the skill changes on the
    // footing that LevelRecordFits has already accepted them.
    if (record == nullptr || !CanLevelUp() || !LevelRecordFits(record)) {
        return 0;
    }
    // Dice, skill points, feats and powers are checked for players only; other creatures need just
    // the general fit.
    if (m_bIsPC == 1 && !PlayerLevelChoicesFit(record)) {
        return 0;
    }
    if (m_bIsPC == 1) {
        PostPlayerLevelUpEvent();
    }
    LevelUp(record, 1);
    // Refreshed last, so that the combat information reflects the level just applied.
    UpdateCombatInformation();
    return 1;
}
