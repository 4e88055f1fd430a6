// Names, known powers, abilities and saving throws of the statistics record.
#include <algorithm>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVClass.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

const uint8_t kBonusAbility = 4;
const uint8_t kBonusSavingThrow = 3;
const uint8_t kCreatureStatsAbilitiesSaveFortitude = 1;
const uint8_t kCreatureStatsAbilitiesSaveReflex = 2;
const uint8_t kCreatureStatsAbilitiesSaveWill = 3;
const uint16_t kEffectPsiBody = 110;
// Indexed by the effect's first integer, so rank 0 charges 50 percent of the cost, rank 1 charges
// 40 and rank 2 charges 30.
const int kPsiBodyPercent[3] = {50, 40, 30};
// Saving-throw feats: the best of the chain counts.
const uint16_t kFeatSaves3 = 22;
const uint16_t kFeatSaves2 = 21;
const uint16_t kFeatSaves1 = 13;

// Sums are built in int and narrowed only here, so a total of 130 becomes 127 instead of wrapping
// to a negative byte.
int8_t ToSignedByte(int value) {
    return static_cast<int8_t>(std::clamp(value, -128, 127));
}

// Gives null while the rules are not loaded or when the id is past the class count. Callers must
// test for it before reading a class table.
const CQVClass* ClassRecord(uint8_t classId) {
    return g_pRules != nullptr && classId < g_pRules->m_nNumClasses ? &g_pRules->m_lstClasses[classId] : nullptr;
}

const CQVSpell* SpellRecord(int32_t power) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(power)
                                                                      : nullptr;
}

// Each ability's base score and cached modifier: STR, DEX, CON, INT, WIS,
// CHA.
struct AbilityFields {
    // Pointers to members let one routine read and write the right pair of fields for whichever
    // ability number it is given.
    uint8_t CQVSCreatureStats::*base;
    int8_t CQVSCreatureStats::*modifier;
};
// The row order is the ability number. It has to agree with the racial array in EffectiveScore and
// with the numbers 0 to 5 passed by the getters and setters.
const AbilityFields kAbilityFields[6] = {
    {&CQVSCreatureStats::m_nStrengthBase, &CQVSCreatureStats::m_nStrengthModifier},
    {&CQVSCreatureStats::m_nDexterityBase, &CQVSCreatureStats::m_nDexterityModifier},
    {&CQVSCreatureStats::m_nConstitutionBase, &CQVSCreatureStats::m_nConstitutionModifier},
    {&CQVSCreatureStats::m_nIntelligenceBase, &CQVSCreatureStats::m_nIntelligenceModifier},
    {&CQVSCreatureStats::m_nWisdomBase, &CQVSCreatureStats::m_nWisdomModifier},
    {&CQVSCreatureStats::m_nCharismaBase, &CQVSCreatureStats::m_nCharismaModifier},
};

}  // namespace

// Only list 0 can be changed; a call for another list is ignored. The search before the push keeps
// each power in the list at most once when it is added here.
void CQVSCreatureStats_ClassInfo::AddKnownSpell(int list, int32_t power) {
    if (list != 0) {
        return;
    }
    std::vector<int32_t>& known = m_lstKnownPowers[0];
    if (std::find(known.begin(), known.end(), power) == known.end()) {
        known.push_back(power);
    }
}

void CQVSCreatureStats_ClassInfo::RemoveKnownSpell(int list, int32_t power) {
    if (list != 0) {
        return;
    }
    std::vector<int32_t>& known = m_lstKnownPowers[0];
    // Removing a power that is not in the list leaves the list as it was.
    known.erase(std::remove(known.begin(), known.end(), power), known.end());
}

CQelString CQVSCreatureStats::GetFullName() const {
    CQelString name;
    CServerQelAppInternal* server = CQVSCreature::Server();
    // Without a server or its message object the name is returned as it was constructed.
    if (server != nullptr && server->m_pQVSMessage != nullptr) {
        CQelLocString first = m_lsFirstName;
        CQelLocString last = m_lsLastName;
        server->m_pQVSMessage->GetLocStringServer(0xFFFFFFFF, first, last, name, m_nGender);
    }
    return name;
}

void CQVSCreatureStats::SetTag(const CQelString& tag) {
    if (m_pBaseCreature == nullptr) {
        return;
    }
    m_pBaseCreature->m_sTag = tag.LowerCase();
}

// The slot is tested against both the class count and the fixed array size, and the power must
// have a spell record, so an unknown id never enters the list.
void CQVSCreatureStats::AddKnownSpell(uint8_t slot, int32_t power) {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses || SpellRecord(power) == nullptr) {
        return;
    }
    // This limit binds player characters only; other creatures can store a power under whatever
    // class the slot holds.
    if (m_bIsPC && !CQVClass::IsTarn(m_ClassInfo[slot].m_nClass)) {
        return;
    }
    m_ClassInfo[slot].AddKnownSpell(0, power);
}

// Returns 1 or 0. With checkCost zero it only asks whether one of the class slots lists the power;
// otherwise the creature must also be able to pay for it right now. Nothing is deducted here.
int CQVSCreatureStats::HasSpell(int list, int32_t power, int checkCost) const {
    if (list < 0 || list > 1) {
        return 0;
    }
    bool found = false;
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses && !found; ++slot) {
        const std::vector<int32_t>& known = m_ClassInfo[slot].m_lstKnownPowers[list];
        found = std::find(known.begin(), known.end(), power) != known.end();
    }
    if (!checkCost || !found) {
        return found ? 1 : 0;
    }
    const CQVSpell* spell = SpellRecord(power);
    CQVSCreature* owner = m_pBaseCreature;
    // A known power still counts as unavailable here, because its price cannot be worked out
    // without both the spell record and the creature.
    if (spell == nullptr || owner == nullptr) {
        return 0;
    }
    CQVSArea* area = owner->GetArea();
    int rating = area != nullptr ? area->GetRoomPsiRating(owner->m_vPosition) : 0;
    int cost = spell->GetAdjustedPsiPoints(static_cast<uint32_t>(m_nGoodEvil), owner->m_bPartyMember, rating,
                                           owner->m_nCurrentForm, m_nCharismaModifier);
    int pool = m_nCurrentPsiPoints + m_nTemporaryPsiPoints;
    const CQelArrayList<CGameEffect*>& effects = owner->m_appliedEffects;
    // The first matching effect decides the answer and ends the method, so further effects of that
    // type are not added together.
    for (int i = 0; i < effects.m_nCount; ++i) {
        if (effects[i]->m_nType != kEffectPsiBody) {
            continue;
        }
        // Psi body pays part of the cost in hit points.
        int32_t rank = effects[i]->GetInteger(0);
        int percent = rank >= 0 && rank < 3 ? kPsiBodyPercent[rank] : 0;
        // Integer division rounds down. With a cost of 25 at rank 1 the part is 25 * 40 / 100 =
        // 10, so the pool must hold at least 10 and the creature needs at least 12 hit points,
        // since more than 1 must remain.
        int part = cost * percent / 100;
        return part <= pool && owner->GetCurrentHitPoints(0) - part > 1 ? 1 : 0;
    }
    return cost <= pool ? 1 : 0;
}

uint8_t CQVSCreatureStats::GetSpellGainWithBonus(uint8_t slot, uint8_t powerLevel) const {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses) {
        return 0;
    }
    const CQVClass* record = ClassRecord(m_ClassInfo[slot].m_nClass);
    if (record == nullptr) {
        return 0;
    }
    uint8_t gain = record->GetSpellGain(m_ClassInfo[slot].m_nLevel, powerLevel);
    // The class table's 255 is treated as no gain at all, not as a count, and must be turned into
    // 0 before the bonus is added.
    int total = gain == 255 ? 0 : gain;
    int m = m_nCharismaModifier;
    // The bonus needs a positive Charisma modifier that is no lower than the power level; level 0
    // never receives it. Passing the test guarantees at least 1 extra: modifier 3 at level 1 gives
    // 6 / 4 = 1, and modifier 5 gives 8 / 4 = 2.
    if (CQVClass::IsTarn(m_ClassInfo[slot].m_nClass) && m > 0 && powerLevel != 0 && m >= powerLevel) {
        total += (m - powerLevel + 4) / 4;
    }
    return static_cast<uint8_t>(std::min(total, 255));
}

// Recomputes the daily count of each Tarn class slot from its present level and stores it. Other
// classes are skipped and keep their counts.
void CQVSCreatureStats::AdjustSpellUsesPerDay() {
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        CQVSCreatureStats_ClassInfo& info = m_ClassInfo[slot];
        if (!CQVClass::IsTarn(info.m_nClass)) {
            continue;
        }
        // The old count has to be read before it is overwritten, as the drop is measured against
        // it.
        uint8_t before = info.m_nPowersPerDay;
        uint8_t now = GetSpellGainWithBonus(slot, 0);
        info.m_nPowersPerDay = now;
        // A loss is also taken from the uses still left, stopping at zero: going from 5 to 3 turns
        // 4 left into 2, and 1 left into 0. A rise changes only the daily count and grants no uses
        // at once.
        if (now < before) {
            info.m_nPowersPerDayLeft = static_cast<uint8_t>(std::max(info.m_nPowersPerDayLeft - (before - now), 0));
        }
    }
}

int8_t CQVSCreatureStats::AbilityEffectBonus(int ability) const {
    if (m_pBaseCreature == nullptr) {
        return 0;
    }
    return ToSignedByte(m_pBaseCreature->GetTotalEffectBonus(kBonusAbility, nullptr, nullptr, 0, 0, 0, 0, 0,
                                                             static_cast<uint8_t>(ability), 0, nullptr));
}

// Adds race and active effects to the base score. The ability number indexes the racial array
// unchecked, so callers must pass 0 to 5. A base of 14 with a racial -2 and an effect of +4 gives
// 16.
uint8_t CQVSCreatureStats::EffectiveScore(int ability, uint8_t base) const {
    int racial = 0;
    if (g_pRules != nullptr && m_nRace < g_pRules->m_nNumRaces) {
        const CQVRace& race = g_pRules->m_lstRaces[m_nRace];
        const int8_t adjustments[6] = {race.m_nSTRAdjust, race.m_nDEXAdjust, race.m_nCONAdjust,
                                       race.m_nINTAdjust, race.m_nWISAdjust, race.m_nCHAAdjust};
        racial = adjustments[ability];
    }
    // In int, so a large sum cannot wrap to a small score.
    int score = base + racial + AbilityEffectBonus(ability);
    // The result stays within 3 to 255, so heavy penalties that bring the sum to -2 still yield 3.
    return static_cast<uint8_t>(score < 4 ? 3 : std::min(score, 255));
}

// These getters work the score out afresh on each call, so they follow effect changes that the
// cached modifiers do not yet show.
uint8_t CQVSCreatureStats::GetSTRStat() const { return EffectiveScore(0, m_nStrengthBase); }
uint8_t CQVSCreatureStats::GetDEXStat() const { return EffectiveScore(1, m_nDexterityBase); }
uint8_t CQVSCreatureStats::GetCONStat() const { return EffectiveScore(2, m_nConstitutionBase); }
uint8_t CQVSCreatureStats::GetINTStat() const { return EffectiveScore(3, m_nIntelligenceBase); }
uint8_t CQVSCreatureStats::GetWISStat() const { return EffectiveScore(4, m_nWisdomBase); }
uint8_t CQVSCreatureStats::GetCHAStat() const { return EffectiveScore(5, m_nCharismaBase); }
// The bonus getters return the effect share alone, without base score or race.
int8_t CQVSCreatureStats::GetTotalSTRBonus() const { return AbilityEffectBonus(0); }
int8_t CQVSCreatureStats::GetTotalDEXBonus() const { return AbilityEffectBonus(1); }
int8_t CQVSCreatureStats::GetTotalCONBonus() const { return AbilityEffectBonus(2); }
int8_t CQVSCreatureStats::GetTotalINTBonus() const { return AbilityEffectBonus(3); }
int8_t CQVSCreatureStats::GetTotalWISBonus() const { return AbilityEffectBonus(4); }
int8_t CQVSCreatureStats::GetTotalCHABonus() const { return AbilityEffectBonus(5); }

// Call this after the base changes. The cached modifier reflects race and effects as they stand at
// this moment and stays put until the next call.
void CQVSCreatureStats::UpdateAbilityModifier(int ability) {
    if (ability < 0 || ability >= 6) {
        return;
    }
    const AbilityFields& fields = kAbilityFields[ability];
    this->*fields.modifier = CalcStatModifier(EffectiveScore(ability, this->*fields.base));
}

void CQVSCreatureStats::SetSTRBase(uint8_t v) {
    m_nStrengthBase = v;
    UpdateAbilityModifier(0);
}

void CQVSCreatureStats::SetDEXBase(uint8_t v) {
    m_nDexterityBase = v;
    UpdateAbilityModifier(1);
}

void CQVSCreatureStats::SetCONBase(uint8_t v, int adjustHitPoints) {
    CQVSCreature* owner = m_pBaseCreature;
    bool adjust = adjustHitPoints == 1 && owner != nullptr;
    // The old maximum must be taken before the base and modifier change, or the difference below
    // would be lost.
    int before = adjust ? owner->GetMaxHitPoints(1) : 0;
    m_nConstitutionBase = v;
    UpdateAbilityModifier(2);
    if (adjust) {
        // Current hit points move by the same amount as the maximum, so damage already taken is
        // preserved: if the maximum goes from 40 to 46, a creature at 10 goes to 16.
        owner->m_nCurrentHitPoints = owner->m_nCurrentHitPoints + owner->GetMaxHitPoints(1) - before;
    }
}

void CQVSCreatureStats::SetINTBase(uint8_t v) {
    m_nIntelligenceBase = v;
    UpdateAbilityModifier(3);
    AdjustSpellUsesPerDay();
}

void CQVSCreatureStats::SetWISBase(uint8_t v) {
    m_nWisdomBase = v;
    UpdateAbilityModifier(4);
    AdjustSpellUsesPerDay();
}

void CQVSCreatureStats::SetCHABase(uint8_t v) {
    m_nCharismaBase = v;
    UpdateAbilityModifier(5);
    AdjustSpellUsesPerDay();
}

// Starts from the cached modifier and applies at most one limit. Armour counts only when the
// caller passes 1, and a negative cap is ignored. A modifier of 4 under a cap of 2 gives 2, while
// -1 stays -1.
int8_t CQVSCreatureStats::GetDEXMod(int armourLimited) const {
    CQVSCreature* owner = m_pBaseCreature;
    int modifier = m_nDexterityModifier;
    bool helpless = owner != nullptr && owner->IsDebilitated(1);
    int cap = 0;
    if (armourLimited == 1 && owner != nullptr && !helpless && owner->GetArmourDexterityCap(&cap) && cap >= 0) {
        return ToSignedByte(std::min(modifier, cap));
    }
    // A debilitated creature loses a Dexterity bonus but keeps a penalty: 3 becomes 0, and -2
    // remains -2.
    return ToSignedByte(helpless ? std::min(modifier, 0) : modifier);
}

// Shared sum behind the three saves. A nonzero noEffects leaves out active effects, but the
// ability modifier, base and adjustment still count: 2 + 3 + 6 + 1 gives 12, or 10 without the
// effects.
int8_t CQVSCreatureStats::SavingThrow(int noEffects, uint8_t saveType, int modifier, int8_t base,
                                      int8_t adjustment) const {
    int effects = 0;
    if (noEffects == 0 && m_pBaseCreature != nullptr) {
        effects = m_pBaseCreature->GetTotalEffectBonus(kBonusSavingThrow, nullptr, nullptr, 0, 0, saveType, 0, 0, 0,
                                                       0, nullptr);
    }
    return ToSignedByte(effects + modifier + base + adjustment);
}

int8_t CQVSCreatureStats::GetFortSavingThrow(int noEffects) const {
    return SavingThrow(noEffects, kCreatureStatsAbilitiesSaveFortitude, m_nConstitutionModifier,
                       GetBaseFortSavingThrow(), m_nFortSaveAdjustment);
}

int8_t CQVSCreatureStats::GetWillSavingThrow(int noEffects) const {
    return SavingThrow(noEffects, kCreatureStatsAbilitiesSaveWill, m_nWisdomModifier,
                       GetBaseWillSavingThrow(), m_nWillSaveAdjustment);
}

int8_t CQVSCreatureStats::GetReflexSavingThrow(int noEffects) const {
    // Passing 0 keeps the armour cap out of reflex saves, though being debilitated still removes a
    // Dexterity bonus.
    return SavingThrow(noEffects, kCreatureStatsAbilitiesSaveReflex, GetDEXMod(0), GetBaseReflexSavingThrow(),
                       m_nReflexSaveAdjustment);
}

// The member pointer picks which class save table is read, so the three base saves share the same
// multiclass, balance and feat steps.
int8_t CQVSCreatureStats::BaseSavingThrow(uint8_t (CQVClass::*bonus)(uint8_t) const) const {
    uint8_t sum = 0;
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        if (const CQVClass* record = ClassRecord(m_ClassInfo[slot].m_nClass)) {
            // The byte sum lets a class bonus of 255 act as -1: 3 + 255 wraps to 2, and a lone 255
            // is read as -1 by the signed cast below.
            sum = static_cast<uint8_t>(sum + (record->*bonus)(m_ClassInfo[slot].m_nLevel));
        }
    }
    CQVSCreature* owner = m_pBaseCreature;
    int total = static_cast<int8_t>(sum);
    // Balance scaling applies only to creatures outside the party that have a nonzero multiplier
    // set, which also selects the table row.
    if (owner != nullptr && !owner->m_bPartyMember && static_cast<int8_t>(owner->m_nMultiplierSet) != 0 &&
        g_pRules != nullptr && g_pRules->m_p2DArrays->m_pAutoBalanceTable != nullptr) {
        float multiplier = 0.0f;
        g_pRules->m_p2DArrays->m_pAutoBalanceTable->GetFLOATEntry(static_cast<int8_t>(owner->m_nMultiplierSet),
                                                                   CQelString("SaveMult"), &multiplier);
        int spawnLevel = static_cast<int8_t>(owner->m_nPCLevelAtSpawn);
        // A spawn level of 0 counts as 1, so the multiplier is not cancelled. The product is cut
        // toward zero: 0.25 at level 6 gives 1.5 and adds 1.
        total += static_cast<int>(multiplier * (spawnLevel == 0 ? 1.0f : static_cast<float>(spawnLevel)));
    }
    // Testing from the highest feat down stops the bonuses stacking; a creature holding all three
    // gets 3, not 6.
    if (HasFeat(kFeatSaves3)) {
        total += 3;
    } else if (HasFeat(kFeatSaves2)) {
        total += 2;
    } else if (HasFeat(kFeatSaves1)) {
        total += 1;
    }
    return ToSignedByte(total);
}

int8_t CQVSCreatureStats::GetBaseFortSavingThrow() const {
    return BaseSavingThrow(&CQVClass::GetFortSaveBonus);
}

int8_t CQVSCreatureStats::GetBaseWillSavingThrow() const {
    return BaseSavingThrow(&CQVClass::GetWillSaveBonus);
}

int8_t CQVSCreatureStats::GetBaseReflexSavingThrow() const {
    return BaseSavingThrow(&CQVClass::GetRefSaveBonus);
}
