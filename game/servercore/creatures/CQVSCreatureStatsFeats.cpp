// Whether a creature may take a feat or learn a power at a level-up, and the
// daily uses of limited feats.
#include <algorithm>

#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"

using namespace CreatureConstants;

namespace {

// Feats nobody picks.
const uint16_t kFeatNeverChosenFirst = 207;
const uint16_t kFeatNeverChosenSecond = 238;
// Marks both a feat the class has no grant level for and a power the class has no level for. It
// must be tested before any level comparison, since 255 would otherwise be taken as a real level.
const uint8_t kNotAvailable = 255;
const uint8_t kUserTypePower = 1;
const uint8_t kUserTypeOtherPower = 5;

const CQVClass* CreatureStatsFeatsClassRecord(uint8_t classId) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

const CQVSpell* SpellRecord(uint32_t power) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr
               ? g_pRules->m_pSpellArray->GetSpell(static_cast<int32_t>(power))
               : nullptr;
}

// A null list counts as empty, so callers can pass on an optional list of choices unchecked.
template <typename T>
int InList(const std::vector<T>* list, T value) {
    return list != nullptr && std::find(list->begin(), list->end(), value) != list->end();
}

}  // namespace

// Feats picked in the same level-up count as acquired, so one pick can satisfy the prerequisite of
// the next. NO_FEAT is never acquired, even if a list were to hold it.
int CQVSCreatureStats::FeatAcquired(uint16_t feat, const std::vector<uint16_t>* chosen) const {
    if (feat == CQVFeat::NO_FEAT) {
        return 0;
    }
    return InList(&m_lstFeats, feat) || InList(&m_lstBonusFeats, feat) || InList(chosen, feat);
}

// Every required feat must be present, and at least one of the alternatives if any are listed.
// With required feat A and alternatives B and C, holding A and C passes, while A alone does not.
int CQVSCreatureStats::HasFeatPrereq(const CQVFeat* feat, const std::vector<uint16_t>* chosen) const {
    if (feat == nullptr) {
        return 0;
    }
    for (uint16_t required : feat->m_nRequiredFeats) {
        if (required != CQVFeat::NO_FEAT && !FeatAcquired(required, chosen)) {
            return 0;
        }
    }
    bool anySet = false;
    for (uint16_t alternative : feat->m_nOrRequiredFeats) {
        if (alternative == CQVFeat::NO_FEAT) {
            continue;
        }
        if (FeatAcquired(alternative, chosen)) {
            return 1;
        }
        anySet = true;
    }
    // Reached only when no alternative was acquired: that passes if the list was empty and fails
    // if it named any feat.
    return anySet ? 0 : 1;
}

// Checks the feat's conditions one after another and stops at the first that fails. It does not
// look at open slots or at whether the feat is already held; CanChooseFeat does that.
int CQVSCreatureStats::FeatRequirementsMet(uint16_t feat, const std::vector<uint16_t>* chosen,
                                           int levelUp) const {
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr) {
        return 0;
    }
    const int level = GetLevel(0) + (levelUp ? 1 : 0);
    if (const CQVClass* last = CreatureStatsFeatsClassRecord(LastClass())) {
        // A feat the latest class grants at some level cannot be met earlier. With level 3,
        // levelUp set and grant level 5, 4 < 5 refuses it.
        const uint8_t grantLevel = last->GetLevelFeatGranted(feat);
        if (grantLevel != kNotAvailable && level < grantLevel) {
            return 0;
        }
    }
    if (record->m_nMinSpellLevel != 0) {
        bool knows = false;
        // One spellcasting class that knows a spell of the required level is enough, and the loop
        // ends at the first such class.
        for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses && !knows; ++slot) {
            const CQVClass* cls = CreatureStatsFeatsClassRecord(m_ClassInfo[slot].m_nClass);
            knows = cls != nullptr && cls->m_bIsSpellCasterClass &&
                    cls->GetSpellsKnownPerLevel(m_ClassInfo[slot].m_nLevel, record->m_nMinSpellLevel,
                                                m_nCharismaBase, m_nRace, 0) != 0;
        }
        if (!knows) {
            return 0;
        }
    }
    if (GetBaseAttackBonus() < record->m_nMinAttackBonus || m_nStrengthBase < record->m_nMinSTR ||
        m_nDexterityBase < record->m_nMinDEX || m_nIntelligenceBase < record->m_nMinINT ||
        m_nWisdomBase < record->m_nMinWIS) {
        return 0;
    }
    if (!HasFeatPrereq(record, chosen)) {
        return 0;
    }
    // NO_FEAT here means that no skill is required. An id above 255 is refused before the cast,
    // which would otherwise turn it into a different skill.
    if (record->m_nRequiredSkill != CQVFeat::NO_FEAT) {
        return record->m_nRequiredSkill <= UINT8_MAX &&
               GetCanUseSkill(static_cast<uint8_t>(record->m_nRequiredSkill));
    }
    return 1;
}

// Tests whether the feat still fits beside the feats already chosen. The slot counts must be those
// from before these choices, since the method deducts the chosen feats itself.
int CQVSCreatureStats::CanChooseFeat(uint16_t feat, uint8_t normalLeft, uint8_t bonusLeft,
                                     const std::vector<uint16_t>* chosen, int levelUp) const {
    if (feat == kFeatNeverChosenFirst || feat == kFeatNeverChosenSecond) {
        return 0;
    }
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr || (normalLeft == 0 && bonusLeft == 0) || FeatBarredByTag(*record)) {
        return 0;
    }
    // Only m_lstFeats and the current choices block a second pick; a feat held through
    // m_lstBonusFeats does not.
    if (InList(&m_lstFeats, feat) || InList(chosen, feat) || !FeatRequirementsMet(feat, chosen, levelUp)) {
        return 0;
    }
    int isNormal = 0;
    int isBonus = 0;
    SetNormalBonusFlags(feat, isNormal, isBonus);
    if (!isNormal && !isBonus) {
        return 0;
    }
    // Slots: feats that fit only one kind take theirs first, the candidate
    // next, and the feats that fit both (or neither) what is left.
    int normal = normalLeft;
    int bonus = bonusLeft;
    std::vector<uint16_t> waiting;
    for (size_t i = 0; chosen != nullptr && i < chosen->size(); ++i) {
        int chosenNormal = 0;
        int chosenBonus = 0;
        SetNormalBonusFlags((*chosen)[i], chosenNormal, chosenBonus);
        if (chosenNormal && !chosenBonus) {
            if (normal == 0) {
                return 0;
            }
            --normal;
        } else if (!chosenNormal && chosenBonus) {
            // A bonus-only feat takes a bonus slot when one is left, and
            // never a normal one.
            bonus -= bonus > 0 ? 1 : 0;
        } else {
            waiting.push_back((*chosen)[i]);
        }
    }
    bool candidateTookSlot = false;
    if (isNormal && !isBonus) {
        if (normal == 0) {
            return 0;
        }
        --normal;
        candidateTookSlot = true;
    } else if (!isNormal && isBonus) {
        if (bonus == 0) {
            return 0;
        }
        --bonus;
        candidateTookSlot = true;
    }
    // Flexible feats use normal slots first, then bonus ones, and fail if neither is left. By now
    // the candidate has its slot if it fits only one kind.
    for (size_t i = 0; i < waiting.size(); ++i) {
        if (normal > 0) {
            --normal;
        } else if (bonus > 0) {
            --bonus;
        } else {
            return 0;
        }
    }
    // A candidate that fits both kinds needs a slot still open. With one slot of each kind and a
    // normal-only feat chosen, normal falls to 0 and bonus stays 1, so it fits; a normal-only
    // candidate would already have been refused.
    return candidateTookSlot || normal > 0 || bonus > 0;
}

int CQVSCreatureStats::HasSpellPrereq(const CQVSpell* power, const std::vector<int32_t>* chosen,
                                      int levelUp) const {
    if (power == nullptr) {
        return 0;
    }
    // Both lists must be fully satisfied, by known powers or by current choices. A list ends at
    // the first -1, so entries after it are ignored, and a full list ends at kNumLinkedSpells.
    for (const int32_t* list : {power->m_nMasterSpells, power->m_nPrerequisites}) {
        for (int i = 0; i < CQVSpell::kNumLinkedSpells && list[i] != -1; ++i) {
            if (!InList(chosen, list[i]) && !HasSpell(0, list[i], 1)) {
                return 0;
            }
        }
    }
    const uint8_t powerLevel = power->GetSpellLevel(LastClass());
    return powerLevel != kNotAvailable && GetLevel(0) + (levelUp ? 1 : 0) >= powerLevel;
}

// A power must have an accepted user type, be open to the latest class, be neither known nor
// picked, and have its prerequisites met.
int CQVSCreatureStats::CanChooseSpell(uint32_t power, uint8_t allowed, const std::vector<int32_t>* chosen,
                                      int levelUp) const {
    const CQVSpell* record = SpellRecord(power);
    if (record == nullptr ||
        (record->m_nUserType != kUserTypePower && record->m_nUserType != kUserTypeOtherPower)) {
        return 0;
    }
    if (record->GetSpellLevel(LastClass()) == kNotAvailable || allowed == 0) {
        return 0;
    }
    const int32_t id = static_cast<int32_t>(power);
    if (HasSpell(0, id, 0) || InList(chosen, id) || !HasSpellPrereq(record, chosen, levelUp)) {
        return 0;
    }
    const int picked = chosen != nullptr ? static_cast<int>(chosen->size()) : 0;
    // allowed is the whole allowance, including powers already picked: with 2 allowed and 1 picked
    // there is room, with 2 picked there is none.
    return allowed - picked > 0;
}

void CQVSCreatureStats::DecrementFeatRemainingUses(uint16_t feat) {
    for (CQVSCreatureStats_FeatUses& uses : m_lstFeatUses) {
        // The count rises with each use and stops at 255, so it cannot wrap round to 0 and make
        // the feat look unused.
        if (uses.m_nFeat == feat && uses.m_nUsesLeft < UINT8_MAX) {
            ++uses.m_nUsesLeft;  // counts the uses spent
        }
    }
}

// Removes the feat's first entry in m_lstFeats and its last use record, if present. The two
// searches are independent, and m_lstBonusFeats is left alone, so a feat also held there still
// counts in FeatAcquired.
void CQVSCreatureStats::RemoveFeat(uint16_t feat) {
    auto found = std::find(m_lstFeats.begin(), m_lstFeats.end(), feat);
    if (found != m_lstFeats.end()) {
        m_lstFeats.erase(found);
    }
    for (size_t i = m_lstFeatUses.size(); i-- > 0;) {
        if (m_lstFeatUses[i].m_nFeat == feat) {
            m_lstFeatUses.erase(m_lstFeatUses.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}
