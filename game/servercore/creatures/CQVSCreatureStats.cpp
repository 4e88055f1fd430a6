/*
 * Builds and frees the rules state of one creature and answers questions about its classes,
 * levels, feats and ability modifiers. The count of used class slots guards each class lookup, so
 * a slot outside it reads as empty even though its storage exists. Level changes flow from the
 * slot into the summed total, which decides both the autobalanced level and the achievement. Feat
 * data and the autobalance table come from the global rules object, which may be null. Fractions
 * of hit points and Psi points are carried between calls, so small amounts add up to whole points.
 */
#include "CQVSCreatureStats.h"

#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CCombatInformation.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVRace.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVSMessage.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CQVLevelStats.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CTwoDimArrays.h"

namespace {

// The id passed to the unlock service, not a level; the total level that triggers it is the next
// constant.
const int kAchievementLevel30 = 42;
const int kAchievementLevel = 30;

// Whole points as a 16-bit value; amounts beyond its range are cut to it.
int16_t ClampToShort(float whole) {
    // The clamp has to come before the cast, because converting a float outside the 16-bit range
    // is undefined behaviour.
    return static_cast<int16_t>(std::clamp(whole, -32768.0f, 32767.0f));
}

}  // namespace

void CQVSCreatureStats::UnlockAchievement(int id) {
    // Without a registered callback the unlock is dropped silently.
    if (g_cServerQelAppServices.UnlockAchievement != nullptr) {
        g_cServerQelAppServices.UnlockAchievement(id);
    }
}

CQVSCreatureStats::CQVSCreatureStats(CQVSCreature* owner)
    : m_pBaseCreature(nullptr),
      m_bInterruptable(1),
      m_nAge(0),
      m_nGender(0),
      m_nExperience(0),
      m_bIsPC(1),
      m_nUnused{0, 0},
      m_nFactionId(-1),
      m_fBlindSpot(120.0f),
      m_fChallengeRating(0.0f),
      m_nStartingPackage(0),
      m_nNumMultiClasses(1),
      m_nRace(6),
      m_nSubRaceIndex(0),
      m_nStrengthBase(0),
      m_nStrengthModifier(0),
      m_nDexterityBase(0),
      m_nDexterityModifier(0),
      m_nConstitutionBase(0),
      m_nConstitutionModifier(0),
      m_nIntelligenceBase(0),
      m_nIntelligenceModifier(0),
      m_nWisdomBase(0),
      m_nWisdomModifier(0),
      m_nCharismaBase(0),
      m_nCharismaModifier(0),
      m_nNaturalBaseAC(0),
      m_nArmourBaseAC(0),
      m_nShieldBaseAC(0),
      m_nACModifiers{},
      m_nBaseAttackBonusOverride(0),
      m_nEnemyAttackBonus(0),
      m_nUnusedValues{0, 20, 0},
      m_nUnusedByte(0),
      m_pCombatInformation(nullptr),
      m_nFuryDamageBonus(-1),
      m_nPsiResistance(0),
      m_nPsiResistancePenalty(0),
      m_nBasePsiPoints(0),
      m_nCurrentPsiPoints(0),
      m_nTemporaryPsiPoints(0),
      m_nEffectPositions{},
      m_nAIState(0),
      m_nSkillPoints(0),
      m_nArmourCheckPenalty{0, 0},
      m_nGoodEvil(0),
      m_nBaseCompanionAlignment(-1),
      m_nColourSkin(0),
      m_nColourHair(0),
      m_nColourTattoo1(0),
      m_nColourTattoo2(0),
      m_nAppearanceType(0),
      m_nPhenotype(0),
      m_nAppearanceHead(0),
      m_nDuplicatingHead(255),
      m_bUseBackupHead(0),
      m_nTail(0),
      m_nWings(0),
      m_nMovementRate(0),
      m_fRunRate(0.0f),
      m_fWalkRate(0.0f),
      m_nFortSaveAdjustment(0),
      m_nWillSaveAdjustment(0),
      m_nReflexSaveAdjustment(0),
      m_fHPAccumulator(0.0f),
      m_fFPAccumulator(0.0f) {
    m_lstLevelStats.push_back(new CQVLevelStats());
    // Slot 0 is class 0 at level 1 before the owner is known, so no
    // achievement check runs.
    m_ClassInfo[0].m_nClass = 0;
    SetClassLevel(0, 1);
    // Written directly because SetClassLevel ignores slot 1 while the class count is 1.
    m_ClassInfo[1].m_nClass = 255;
    m_ClassInfo[1].m_nLevel = 0;
    m_pBaseCreature = owner;
    m_pCombatInformation = new CCombatInformation();
    // Without rules the rank list stays empty.
    m_lstSkillRanks.assign(g_pRules != nullptr ? g_pRules->m_nNumSkills : 0, 0);
}

CQVSCreatureStats::~CQVSCreatureStats() {
    ClearFeats();
    // The history owns its records, so they are deleted here; the creature behind the back pointer
    // is not owned and is left alone.
    for (size_t i = m_lstLevelStats.size(); i-- > 0;) {
        delete m_lstLevelStats[i];
    }
    delete m_pCombatInformation;
}

uint8_t CQVSCreatureStats::GetClass(uint8_t slot) const {
    return slot < m_nNumMultiClasses && slot < kMaxClasses ? m_ClassInfo[slot].m_nClass : 255;
}

// The subtraction is done in int so that it can drop below 0 and be floored: level 3 with 5
// negative levels gives 0, where a byte would wrap to 254.
uint8_t CQVSCreatureStats::GetClassLevel(uint8_t slot, int lessNegative) const {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses) {
        return 0;
    }
    int level = m_ClassInfo[slot].m_nLevel;
    if (lessNegative) {
        level -= m_ClassInfo[slot].m_nNegativeLevels;
    }
    return static_cast<uint8_t>(std::max(level, 0));
}

uint8_t CQVSCreatureStats::GetClassNegativeLevels(uint8_t slot) const {
    return slot < m_nNumMultiClasses && slot < kMaxClasses ? m_ClassInfo[slot].m_nNegativeLevels : 0;
}

// The new level is stored before the total is taken, so the check already counts it: slots of 20
// and 10 reach 30. Negative levels are not subtracted, and each later call at 30 or above requests
// the unlock again.
void CQVSCreatureStats::SetClassLevel(uint8_t slot, uint8_t level) {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses) {
        return;
    }
    m_ClassInfo[slot].m_nLevel = level;
    if (m_pBaseCreature != nullptr && m_pBaseCreature->m_bPlayerCreated && GetLevel(0) >= kAchievementLevel) {
        UnlockAchievement(kAchievementLevel30);
    }
}

uint8_t CQVSCreatureStats::GetLevel(int lessNegative) const {
    int sum = 0;
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        sum += GetClassLevel(slot, lessNegative);
    }
    CQVSCreature* owner = m_pBaseCreature;
    // Player characters, party members and creatures without a multiplier set keep the plain sum;
    // the rest go on to autobalancing.
    if (owner == nullptr || m_bIsPC || owner->m_bPartyMember || static_cast<int8_t>(owner->m_nMultiplierSet) == 0) {
        return static_cast<uint8_t>(std::min(sum, 255));
    }
    float multiplier = 0.0f;
    if (g_pRules != nullptr && g_pRules->m_p2DArrays->m_pAutoBalanceTable != nullptr) {
        g_pRules->m_p2DArrays->m_pAutoBalanceTable->GetFLOATEntry(static_cast<int8_t>(owner->m_nMultiplierSet),
                                                                   CQelString("LevelMult"), &multiplier);
    }
    // The player level recorded at spawn takes precedence; 0 means none was recorded, and the
    // global number is used instead.
    int p = static_cast<int8_t>(owner->m_nPCLevelAtSpawn);
    if (p == 0) {
        p = CQVSCreature::GetGlobalNumber("G_PC_LEVEL");
    }
    // The product is truncated before it is added: a sum of 4, a player level of 7 and a
    // multiplier of 0.75 give 4 + 5 - 1 = 8. A player level of 0 or less counts as 1.
    int result = sum + static_cast<int>((p <= 0 ? 1.0f : static_cast<float>(p)) * multiplier) - 1;
    if (result < 0) {
        result = 1;
    }
    // A level past the byte saturates instead of wrapping to a low one.
    return static_cast<uint8_t>(std::min(result, 255));
}

int CQVSCreatureStats::GetIsTarn() const {
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        if (CQVClass::IsTarn(m_ClassInfo[slot].m_nClass)) {
            return 1;
        }
    }
    return 0;
}

// The list keeps ownership of the returned record, so callers must not delete it. The constructor
// always adds one record, hence the player test: other creatures get null even though their list
// is not empty.
CQVLevelStats* CQVSCreatureStats::GetLevelStats(int index) const {
    if (!m_bIsPC || index < 0 || static_cast<size_t>(index) >= m_lstLevelStats.size()) {
        return nullptr;
    }
    return m_lstLevelStats[index];
}

int CQVSCreatureStats::HasFeat(uint16_t feat) const {
    return std::find(m_lstFeats.begin(), m_lstFeats.end(), feat) != m_lstFeats.end() ||
           std::find(m_lstBonusFeats.begin(), m_lstBonusFeats.end(), feat) != m_lstBonusFeats.end();
}

uint16_t CQVSCreatureStats::GetFeat(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_lstFeats.size() ? m_lstFeats[index] : 0xFFFF;
}

uint16_t CQVSCreatureStats::GetBonusFeat(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_lstBonusFeats.size() ? m_lstBonusFeats[index] : 0xFFFF;
}

void CQVSCreatureStats::AddFeat(uint16_t feat) {
    // An unknown feat is rejected before either list is touched.
    CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr) {
        return;
    }
    if (std::find(m_lstFeats.begin(), m_lstFeats.end(), feat) == m_lstFeats.end()) {
        m_lstFeats.push_back(feat);
    }
    if (record->m_nUsesPerDay == 0) {
        return;
    }
    // This also runs for a feat that was already listed, so a missing uses record is added while
    // an existing one keeps its count.
    for (const CQVSCreatureStats_FeatUses& uses : m_lstFeatUses) {
        if (uses.m_nFeat == feat) {
            return;
        }
    }
    m_lstFeatUses.push_back({feat, 0});
}

// Bonus feats are kept, so HasFeat can still find a feat after this call.
void CQVSCreatureStats::ClearFeats() {
    m_lstFeats.clear();
    m_lstFeatUses.clear();
}

// Integer division rounds toward zero, so scores below 10 are lowered by 1 first to round down: 7
// gives (7 - 1 - 10) / 2 = -2, and 15 gives 5 / 2 = 2. Byte scores yield -5 to 122, which fits the
// return type.
int8_t CQVSCreatureStats::CalcStatModifier(uint8_t score) {
    return static_cast<int8_t>((score - (score < 10 ? 1 : 0) - 10) / 2);
}

// Rounding down keeps the carried fraction from going negative, so a loss is charged up front:
// from 0, four calls with -0.25 return -1, 0, 0, 0.
int16_t CQVSCreatureStats::AdjustHPAccumulatorBy(float amount) {
    float sum = amount + m_fHPAccumulator;
    float whole = std::floor(sum);
    m_fHPAccumulator = sum - whole;
    return ClampToShort(whole);
}

// Rounding toward zero lets the carried fraction be negative, so a loss is charged only once it is
// complete: from 0, four calls with -0.25 return 0, 0, 0, -1.
int16_t CQVSCreatureStats::AdjustFPAccumulatorBy(float amount) {
    float sum = amount + m_fFPAccumulator;
    float whole = sum >= 0.0f ? std::floor(sum) : std::ceil(sum);
    m_fFPAccumulator = sum - whole;
    return ClampToShort(whole);
}

