// Talents for the AI: whether a creature can use a power, feat or skill now,
// and picking a usable talent of a requested category, at random or among
// the best ones.
#include <vector>

#include "C2DA.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVItemProperty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "WinRuntimeExtras.h"

namespace {

// These values are handed out as the kind of a talent; GetCreatureTalentRandom reports -1 when it
// found none.
enum TalentKind { kTalentPower = 0, kCreatureStatsTalentsTalentFeat = 1, kTalentSkill = 2 };

// Both bits have to be set before a dead creature may still use talents.
const uint16_t kAIStateDeadMayAct = 0x2 | 0x4;
const uint16_t kAIStatePowers = 0x8;
const uint16_t kCreatureStatsTalentsPropertyCastPower = 10;
const int kCreatureStatsTalentsEquipmentSlots = 20;
// Goes into the slot of a pick to mark it as a special ability; class slots are numbered from 0
// and stay below kMaxClasses.
const uint8_t kSlotSpecialAbility = 254;
// The start value for the best ranking, so a best pick drops any candidate ranked below -100.
const int32_t kNoRanking = -100;

const CQVSpell* PowerRow(int32_t power) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(power)
                                                                     : nullptr;
}

const CQVFeat* FeatRow(int32_t feat) {
    // The range is tested before the cast, since an id such as 65536 would otherwise turn into
    // feat 0.
    return g_pRules != nullptr && feat >= 0 && feat < CQVFeat::NO_FEAT ? g_pRules->GetFeat(static_cast<uint16_t>(feat))
                                                                       : nullptr;
}

// The candidates of one search: in a best pick only those of the highest
// ranking so far are kept; one of them is drawn at the end.
class Candidates {
public:
    // A value of -1 asks for a plain random pick; any other number asks for the best and is not
    // used further.
    explicit Candidates(int best) : m_bBest(best != -1) {}

    // In a best pick, rankings 3, 5, 5 and 4 leave the two fives: the first 5 clears the list, the
    // second joins it and the 4 is dropped. In a plain pick the ranking is not looked at.
    void Offer(int32_t ranking, const CQVSCreatureStats_TalentPick& candidate) {
        if (m_bBest) {
            if (ranking < m_nBest) {
                return;
            }
            if (ranking > m_nBest) {
                m_nBest = ranking;
                m_lList.clear();
            }
        }
        m_lList.push_back(candidate);
    }
    int Draw(CQVSCreatureStats_TalentPick& pick) const {
        // The empty case must leave first, because the modulo below would divide by zero. The pick
        // is then left untouched.
        if (m_lList.empty()) {
            return 0;
        }
        // Each entry has its own share in the draw, so a talent offered twice is more likely to
        // come up.
        pick = m_lList[static_cast<size_t>(rand_wincompatible()) % m_lList.size()];
        return 1;
    }

private:
    bool m_bBest;
    int32_t m_nBest = kNoRanking;
    std::vector<CQVSCreatureStats_TalentPick> m_lList;
};

}  // namespace

// Compares the low 16 bits as four hex digits; a digit F in the request accepts anything. Request
// 0xFF12 fits category 0x3412 but not 0x3413, where the last digit differs. Higher bits are
// ignored, and a request of -1 fits every category.
int CQVSCreatureStats::TalentCategoryFits(int32_t category, int32_t request) {
    for (int shift = 0; shift < 16; shift += 4) {
        const int32_t wanted = (request >> shift) & 0xF;
        if (wanted != 0xF && wanted != ((category >> shift) & 0xF)) {
            return 0;
        }
    }
    return 1;
}

int CQVSCreatureStats::KnownPowerAffordable(const CQVSpell* power) const {
    const int cost = PowerPsiCost(power);
    const int spendable = m_nCurrentPsiPoints + m_nTemporaryPsiPoints;
    int share = 0;
    // Without a Psi Body effect the whole cost must be covered by current and temporary points
    // together.
    if (!PsiBodyShare(cost, &share)) {
        return cost <= spendable ? 1 : 0;
    }
    // The share must leave more than 1 hit point: with a share of 10, 12 hit points pass and 11 do
    // not. The creature cannot be null here, because PsiBodyShare returns 0 without one.
    return share <= spendable && m_pBaseCreature->GetCurrentHitPoints(0) - share > 1 ? 1 : 0;
}

// Tells whether the talent can be used right now. Tests on the creature's state come first and
// apply to each kind; the kind then decides what else is needed.
int CQVSCreatureStats::GetCreatureHasTalent(int kind, int id) const {
    CQVSCreature* owner = m_pBaseCreature;
    if (kind == -1 || id == -1 || owner == nullptr) {
        return 0;
    }
    if ((owner->m_nAIStateMask & kAIStateDeadMayAct) != kAIStateDeadMayAct && owner->GetDead()) {
        return 0;
    }
    // A party member at 0 hit points or below is refused even when GetDead does not report it as
    // dead.
    if (owner->m_bPartyMember && owner->GetCurrentHitPoints(0) <= 0) {
        return 0;
    }
    switch (kind) {
        case kTalentSkill: {
            if (id < 0 || g_pRules == nullptr || g_pRules->m_lstSkills == nullptr || id >= g_pRules->m_nNumSkills) {
                return 0;
            }
            // The full rank counts here, so effects and abilities can make a skill usable. A skill
            // open to the untrained passes at any rank.
            if (GetSkillRank(static_cast<uint8_t>(id), nullptr, 0) > 0) {
                return 1;
            }
            return (g_pRules->m_lstSkills[id].m_nFlags & CQVSkill::FLAG_UNTRAINED) != 0 ? 1 : 0;
        }
        case kCreatureStatsTalentsTalentFeat:
            if (id < 0 || id >= CQVFeat::NO_FEAT) {
                return 0;
            }
            // A feat without a use record reports 100 remaining uses and so passes.
            return HasFeat(static_cast<uint16_t>(id)) && GetFeatRemainingUses(static_cast<uint16_t>(id)) != 0 ? 1 : 0;
        case kTalentPower: {
            if (PowerRow(id) == nullptr || m_nNumMultiClasses == 0) {
                return 0;
            }
            const uint32_t power = static_cast<uint32_t>(id);
            // One class slot that allows the power is enough, and the loop stops there. A class
            // that passes IsTarn needs the power known and payable; another class may also use a
            // ready special ability or an item. A creature without classes has been refused above.
            bool usable = false;
            for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses && !usable; ++slot) {
                const bool paid = HasSpell(0, id, 1) && GetSpellUsesLeft(power, slot, 0, 0) == 1;
                if (CQVClass::IsTarn(m_ClassInfo[slot].m_nClass)) {
                    usable = paid;
                } else {
                    usable = GetIsInSpellLikeAbilityList(power) || paid || GetHasPowerFromItem(id);
                }
            }
            // Whatever the source, the creature's state mask must also allow powers.
            return usable && (owner->m_nAIStateMask & kAIStatePowers) ? 1 : 0;
        }
        default:
            return 0;
    }
}

int CQVSCreatureStats::CheckPowerSuitability(int power, const CQVSpell* row, int category, int, int, int, int,
                                             int excludedPower) const {
    // An excluded power of -1 means that nothing is excluded. GetCreatureHasTalent also returns 0
    // without an owner, which is why the owner is used below without a test.
    if (power == excludedPower || row == nullptr || !GetCreatureHasTalent(kTalentPower, power)) {
        return 0;
    }
    CQVSCreature* owner = m_pBaseCreature;
    // A creature outside any area passes whatever the category is; the category counts only within
    // one.
    return owner->GetArea() == nullptr || TalentCategoryFits(row->m_nCategory, category) ? 1 : 0;
}

// Returns 1 when the row may be picked, which is when its Exclusion value is 0. A missing table or
// a cell that gives no number also counts as allowed, and so does any kind other than powers and
// feats.
int CQVSCreatureStats::CheckInclusionMatch(int kind, int row, int) const {
    const CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    const C2DA* table = nullptr;
    if (kind == kTalentPower) {
        table = tables != nullptr ? tables->m_pSpellsTable : nullptr;
    } else if (kind == kCreatureStatsTalentsTalentFeat) {
        table = tables != nullptr ? tables->m_pFeatTable : nullptr;
    } else {
        return 1;
    }
    int value = 0;
    if (table == nullptr || !table->GetINTEntry(row, CQelString("Exclusion"), &value)) {
        return 1;
    }
    return value == 0 ? 1 : 0;
}

// Picks among the ready special abilities. The pick carries the ability's own caster level and the
// marker slot in place of a class slot.
int CQVSCreatureStats::GetCreatureTalentRandomSpecialAbility(int category, int best,
                                                             CQVSCreatureStats_TalentPick& pick) const {
    Candidates found(best);
    for (const CQVSCreatureStats_SpecialAbility& ability : m_lstSpecialAbilities) {
        const CQVSpell* row = PowerRow(ability.m_nPower);
        if (!(ability.m_nFlags & 1) || row == nullptr ||
            !CheckPowerSuitability(ability.m_nPower, row, category, 0, 0, 0, 0, -1) ||
            !CheckInclusionMatch(kTalentPower, ability.m_nPower, 0)) {
            continue;
        }
        CQVSCreatureStats_TalentPick candidate;
        candidate.m_nId = ability.m_nPower;
        candidate.m_nSlot = kSlotSpecialAbility;
        candidate.m_nCasterLevel = ability.m_nCasterLevel;
        // The record's m_nMaxCR serves as the ranking here and in the other searches.
        found.Offer(row->m_nMaxCR, candidate);
    }
    return found.Draw(pick);
}

// Picks among the powers of one class slot. The slot is used as an index without a test, so the
// caller must pass a valid one.
int CQVSCreatureStats::GetCreatureTalentRandomKnownPower(uint8_t slot, int category, int best, int excludedPower,
                                                         CQVSCreatureStats_TalentPick& pick) const {
    Candidates found(best);
    for (int32_t power : m_ClassInfo[slot].m_lstKnownPowers[0]) {
        const CQVSpell* row = PowerRow(power);
        // The null test has to come first, since KnownPowerAffordable reads the record.
        if (row == nullptr || !KnownPowerAffordable(row) ||
            !CheckPowerSuitability(power, row, category, 0, 0, 0, 0, excludedPower)) {
            continue;
        }
        CQVSCreatureStats_TalentPick candidate;
        candidate.m_nId = power;
        candidate.m_nSlot = slot;
        found.Offer(row->m_nMaxCR, candidate);
    }
    return found.Draw(pick);
}

// Slots are tried in order and the first one with a result wins, so a best pick is the best of
// that slot, not of all classes.
int CQVSCreatureStats::GetCreatureTalentRandomPower(int category, int best, int excludedPower,
                                                    CQVSCreatureStats_TalentPick& pick) const {
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        if (CQVClass::IsTarn(m_ClassInfo[slot].m_nClass) &&
            GetCreatureTalentRandomKnownPower(slot, category, best, excludedPower, pick)) {
            return 1;
        }
    }
    return 0;
}

int CQVSCreatureStats::GetCreatureTalentRandomPowerFromItem(int category, int best,
                                                            CQVSCreatureStats_TalentPick& pick) const {
    CQVSCreature* owner = m_pBaseCreature;
    // Equipped and carried items feed the same list, so they compete in one draw. The owner is
    // used without a null test; GetCreatureTalentRandom has made sure of it.
    Candidates found(best);
    auto offer = [&found](const CQVSItem* item, size_t index, int32_t power, const CQVSpell* row) {
        CQVSCreatureStats_TalentPick candidate;
        candidate.m_nId = power;
        candidate.m_oidItem = item->m_idSelf;
        // The index points into the item's active properties, so it is valid only as long as that
        // list does not change.
        candidate.m_nPropertyIndex = static_cast<int32_t>(index);
        found.Offer(row->m_nMaxCR, candidate);
    };
    for (int i = 0; i < kCreatureStatsTalentsEquipmentSlots; ++i) {
        const CQVSItem* item = owner->GetItemInSlot(1u << i);
        if (item == nullptr) {
            continue;
        }
        const std::vector<CQVItemProperty>& properties = item->m_lActiveProperties;
        for (size_t j = 0; j < properties.size(); ++j) {
            const CQVItemProperty& property = properties[j];
            const int32_t power = property.m_nSubType;
            const CQVSpell* row = PowerRow(power);
            // An equipped item needs the useable flag of the property itself; charges on the item
            // do not make up for it.
            if (property.m_nPropertyName != kCreatureStatsTalentsPropertyCastPower || !property.m_bUseable ||
                !item->IsPropertyInForce(property) || row == nullptr ||
                !CheckPowerSuitability(power, row, category, 0, 0, 0, 0, -1) ||
                !CheckInclusionMatch(kTalentPower, power, 0)) {
                continue;
            }
            offer(item, j, power, row);
        }
    }
    CItemRepository* carried = owner->GetItemRepository(1);
    for (int i = 0; carried != nullptr && i < carried->GetItemCount(); ++i) {
        const CQVSItem* item = carried->ItemListGetItem(i);
        const CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
        // As in FindItemPower, an item that could be equipped is skipped while it is only carried.
        if (base == nullptr || base->m_nEquipableSlots != 0) {
            continue;
        }
        const std::vector<CQVItemProperty>& properties = item->m_lActiveProperties;
        for (size_t j = 0; j < properties.size(); ++j) {
            const CQVItemProperty& property = properties[j];
            const int32_t power = property.m_nSubType;
            const CQVSpell* row = PowerRow(power);
            // Remaining charges can stand in for the useable flag on a carried item. The record is
            // tested for null before its category is read.
            if (property.m_nPropertyName != kCreatureStatsTalentsPropertyCastPower ||
                !(property.m_bUseable || item->m_nCharges > 0) || !item->IsPropertyInForce(property) ||
                row == nullptr || !TalentCategoryFits(row->m_nCategory, category)) {
                continue;
            }
            offer(item, j, power, row);
        }
    }
    return found.Draw(pick);
}

int CQVSCreatureStats::GetCreatureTalentRandomFeat(int category, int best, int excludedFeat,
                                                   CQVSCreatureStats_TalentPick& pick) const {
    Candidates found(best);
    for (uint16_t feat : m_lstFeats) {
        const CQVFeat* row = FeatRow(feat);
        // An excluded feat of -1 can never equal a feat id, which is unsigned, so it excludes
        // nothing.
        if (row == nullptr || !TalentCategoryFits(row->m_nCategory, category) ||
            !CheckInclusionMatch(kCreatureStatsTalentsTalentFeat, feat, 0) || feat == excludedFeat ||
            !GetCreatureHasTalent(kCreatureStatsTalentsTalentFeat, feat)) {
            continue;
        }
        CQVSCreatureStats_TalentPick candidate;
        candidate.m_nId = feat;
        found.Offer(row->m_nMaxCR, candidate);
    }
    return found.Draw(pick);
}

// Draws a power or a feat and returns 1, or returns 0 with kind -1 and the other outputs at their
// defaults. Skills are not picked here.
int CQVSCreatureStats::GetCreatureTalentRandom(int category, int best, int& kind, int& id, uint8_t& slot,
                                               uint64_t& itemId, int& propertyIndex, uint8_t& casterLevel, int,
                                               int excludeKind, int excludeId) const {
    // A default pick supplies the neutral outputs, which are written before the first return so
    // that a failed search leaves no old values behind.
    const CQVSCreatureStats_TalentPick none;
    kind = -1;
    id = none.m_nId;
    slot = none.m_nSlot;
    itemId = none.m_oidItem;
    propertyIndex = none.m_nPropertyIndex;
    casterLevel = none.m_nCasterLevel;
    if (m_pBaseCreature == nullptr) {
        return 0;
    }
    // The excluded id applies only to its own kind; the other search gets -1.
    const int excludedPower = excludeKind == kTalentPower ? excludeId : -1;
    const int excludedFeat = excludeKind == kCreatureStatsTalentsTalentFeat ? excludeId : -1;
    bool powersFailed = false;
    bool featsFailed = false;
    CQVSCreatureStats_TalentPick pick;
    // Each round tosses a coin between powers and feats. A group that found nothing is marked and
    // not searched again, so the loop ends with a pick or with both marked. A best pick is
    // therefore the best of the group drawn, not of both.
    while (!(powersFailed && featsFailed)) {
        if (rand_wincompatible() % 2 == 0) {
            if (powersFailed) {
                continue;
            }
            // The sources are tried in this order and the first success ends the chain, so items
            // are searched only when special abilities and class powers gave nothing.
            if (GetCreatureTalentRandomSpecialAbility(category, best, pick) ||
                GetCreatureTalentRandomPower(category, best, excludedPower, pick) ||
                GetCreatureTalentRandomPowerFromItem(category, best, pick)) {
                kind = kTalentPower;
                break;
            }
            powersFailed = true;
        } else {
            if (featsFailed) {
                continue;
            }
            if (excludeKind == kCreatureStatsTalentsTalentFeat && excludeId == -1) {
                powersFailed = true;  // only feats were asked for
            }
            if (GetCreatureTalentRandomFeat(category, best, excludedFeat, pick)) {
                kind = kCreatureStatsTalentsTalentFeat;
                break;
            }
            featsFailed = true;
        }
    }
    if (kind == -1) {
        return 0;
    }
    // The pick is copied out only after a success; a source that fails leaves it unchanged.
    id = pick.m_nId;
    slot = pick.m_nSlot;
    itemId = pick.m_oidItem;
    propertyIndex = pick.m_nPropertyIndex;
    casterLevel = pick.m_nCasterLevel;
    return 1;
}
