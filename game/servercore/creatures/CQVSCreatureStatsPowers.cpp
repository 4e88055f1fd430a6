// Known powers of the class slots, paying a power's Psi point cost, special
// abilities and the items that offer a power.
#include <algorithm>

#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVClass.h"
#include "CQVItemProperty.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"

namespace {

const uint16_t kCreatureStatsPowersEffectPsiBody = 110;
// The Psi Body level that counts as no effect, and the share of a power's
// cost each level takes from the hit points (other levels: none).
const int32_t kPsiBodyNone = -1;
const int kCreatureStatsPowersPsiBodyPercent[3] = {50, 40, 30};
const uint16_t kCreatureStatsPowersPropertyCastPower = 10;
// Slots are addressed as single bits, so FindItemPower walks the masks 1 << 0 up to 1 << 19.
const int kCreatureStatsPowersEquipmentSlots = 20;
const uint8_t kNoGain = 255;

// The result is null when the rules or their power table are not set up, and also when GetSpell
// itself returns null, so callers test it before use.
const CQVSpell* CreatureStatsPowersSpellRecord(uint32_t power) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr
               ? g_pRules->m_pSpellArray->GetSpell(static_cast<int32_t>(power))
               : nullptr;
}

// The index among the item's active properties of the first one that lets
// the item cast the power; -1. Carried items that are not equipped may
// cast through a spent property while charges remain.
int PowerPropertyIndex(CQVSItem* item, int32_t power, int carried) {
    const std::vector<CQVItemProperty>& properties = item->m_lActiveProperties;
    for (size_t i = 0; i < properties.size(); ++i) {
        const CQVItemProperty& property = properties[i];
        // A subtype is compared with the power only on a property of this name, so the same number
        // on another kind of property cannot match.
        if (property.m_nPropertyName != kCreatureStatsPowersPropertyCastPower ||
            !item->IsPropertyInForce(property)) {
            continue;
        }
        // For equipped items FindItemPower passes 0 for carried, so the property's own flag alone
        // decides. A carried item with 2 charges passes even when that flag is 0.
        const int useable = property.m_bUseable || (carried && item->m_nCharges > 0);
        if (useable && property.m_nSubType == power) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

uint8_t CQVSCreatureStats::GetSpellsPerDayLeft(uint8_t slot, uint8_t list) const {
    // The first bound is the number of slots in use, the second keeps the index inside
    // m_ClassInfo. Lists other than 0 give 0.
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses || list != 0) {
        return 0;
    }
    return m_ClassInfo[slot].m_nPowersPerDayLeft;
}

uint16_t CQVSCreatureStats::GetNumberKnownSpells(uint8_t slot, uint8_t list) const {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses || list > 1) {
        return 0;
    }
    // A list longer than 65535 entries is reported as 65535; a plain cast would wrap 65536 to 0.
    return static_cast<uint16_t>(
        std::min<size_t>(m_ClassInfo[slot].m_lstKnownPowers[list].size(), UINT16_MAX));
}

// A bad slot, list or index gives -1. Only list 0 can be read here, although GetNumberKnownSpells
// also counts list 1.
int32_t CQVSCreatureStats::GetKnownSpell(uint8_t slot, uint8_t list, uint8_t index) const {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses || list != 0 ||
        index >= m_ClassInfo[slot].m_lstKnownPowers[0].size()) {
        return -1;
    }
    return m_ClassInfo[slot].m_lstKnownPowers[0][index];
}

// An invalid slot or a power without a record is ignored silently. The removal applies to list 0,
// the list GetKnownSpell reads.
void CQVSCreatureStats::RemoveKnownSpell(uint8_t slot, uint32_t power) {
    if (slot < m_nNumMultiClasses && slot < kMaxClasses && CreatureStatsPowersSpellRecord(power) != nullptr) {
        m_ClassInfo[slot].RemoveKnownSpell(0, static_cast<int32_t>(power));
    }
}

// The cost is worked out anew on each call from alignment, party membership, the rating of the
// room at the creature's position, its form and charisma modifier. It can therefore differ between
// a check and the payment if one of these changes in between. The power must not be null.
int CQVSCreatureStats::PowerPsiCost(const CQVSpell* power) const {
    CQVSCreature* owner = m_pBaseCreature;
    if (owner == nullptr) {
        return power->GetAdjustedPsiPoints(static_cast<uint32_t>(m_nGoodEvil), 0, 0, 0, m_nCharismaModifier);
    }
    CQVSArea* area = owner->GetArea();
    const int rating = area != nullptr ? area->GetRoomPsiRating(owner->m_vPosition) : 0;
    return power->GetAdjustedPsiPoints(static_cast<uint32_t>(m_nGoodEvil), owner->m_bPartyMember, rating,
                                       owner->m_nCurrentForm, m_nCharismaModifier);
}

// Returns whether a Psi Body effect applies and writes *share only then, so callers start with a
// share of 0. The first effect of this type decides, even when its level says no effect; later
// ones are not looked at.
int CQVSCreatureStats::PsiBodyShare(int cost, int* share) const {
    CQVSCreature* owner = m_pBaseCreature;
    if (owner == nullptr) {
        return 0;
    }
    const CQelArrayList<CGameEffect*>& effects = owner->m_appliedEffects;
    for (int i = 0; i < effects.m_nCount; ++i) {
        if (effects[i]->m_nType != kCreatureStatsPowersEffectPsiBody) {
            continue;
        }
        const int32_t level = effects[i]->GetInteger(0);
        if (level == kPsiBodyNone) {
            return 0;
        }
        // For a cost of 20, levels 0, 1 and 2 give 10, 8 and 6. The division drops the fraction,
        // so a cost of 5 at level 2 gives 1. Any other level gives a share of 0 but still returns
        // 1.
        const int percent = level >= 0 && level < 3 ? kCreatureStatsPowersPsiBodyPercent[level] : 0;
        *share = cost * percent / 100;
        return 1;
    }
    return 0;
}

// The answer is 1 or 0, not a count of uses. The slot only has to be valid; the cost does not
// depend on it.
int CQVSCreatureStats::GetSpellUsesLeft(uint32_t power, uint8_t slot, uint8_t, uint8_t) const {
    const CQVSpell* record = CreatureStatsPowersSpellRecord(power);
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses || record == nullptr) {
        return 0;
    }
    const int cost = PowerPsiCost(record);
    const int spendable = m_nCurrentPsiPoints + m_nTemporaryPsiPoints;
    int share = 0;
    if (!PsiBodyShare(cost, &share)) {
        return cost <= spendable ? 1 : 0;
    }
    if (cost - share > spendable) {
        return 0;
    }
    // The owner cannot be null here, because PsiBodyShare returns 0 without one. The share must
    // leave at least 1 hit point: with a share of 10, 11 hit points pass and 10 do not.
    CQVSCreature* owner = m_pBaseCreature;
    return owner->GetCurrentHitPoints(0) - share > 0 ? 1 : 0;
}

// Pays for one use and returns 0 only when the power has no record. It does not test whether the
// creature can afford the cost, so that has to be asked beforehand.
int CQVSCreatureStats::UnReadySpell(uint32_t power) {
    const CQVSpell* record = CreatureStatsPowersSpellRecord(power);
    if (record == nullptr) {
        return 0;
    }
    const int cost = PowerPsiCost(record);
    int share = 0;
    const bool psiBody = PsiBodyShare(cost, &share) != 0;
    const int psiPart = psiBody ? share : cost;
    const int hitPointPart = psiBody ? share : 0;
    if (m_nTemporaryPsiPoints >= psiPart) {
        m_nTemporaryPsiPoints = static_cast<int16_t>(m_nTemporaryPsiPoints - psiPart);
        return 1;
    }
    // Temporary points go first: without Psi Body, a cost of 12 against 5 temporary points leaves
    // 7 for the current points, which stop at 0. The inner max keeps a negative temporary amount
    // from raising the rest.
    const int rest = psiPart - std::max<int>(m_nTemporaryPsiPoints, 0);
    m_nTemporaryPsiPoints = 0;
    m_nCurrentPsiPoints = static_cast<int16_t>(std::max(m_nCurrentPsiPoints - rest, 0));
    CQVSCreature* owner = m_pBaseCreature;
    if (owner == nullptr || hitPointPart == 0) {
        return 1;
    }
    if (owner->m_nTemporaryHitPoints >= hitPointPart) {
        owner->m_nTemporaryHitPoints -= hitPointPart;
        return 1;
    }
    // Temporary hit points are used up before current ones: a share of 10 against 4 of them takes
    // 6 from the current hit points.
    const int hitPointRest = hitPointPart - std::max<int32_t>(owner->m_nTemporaryHitPoints, 0);
    owner->m_nTemporaryHitPoints = 0;
    owner->SetCurrentHitPoints(owner->GetCurrentHitPoints(1) - hitPointRest);
    if (owner->GetCurrentHitPoints(1) < 0) {
        owner->SetCurrentHitPoints(0);
    }
    return 1;
}

// Reads the gain from the class table for the slot's level, or for one level higher when nextLevel
// is set. Classes that fail IsTarn gain nothing.
uint8_t CQVSCreatureStats::ComputeNumberKnownSpellsLeft(uint8_t slot, int nextLevel) const {
    if (slot >= m_nNumMultiClasses || slot >= kMaxClasses) {
        return 0;
    }
    const CQVSCreatureStats_ClassInfo& info = m_ClassInfo[slot];
    if (!CQVClass::IsTarn(info.m_nClass) || g_pRules == nullptr || info.m_nClass >= g_pRules->m_nNumClasses) {
        return 0;
    }
    const int level = info.m_nLevel + (nextLevel ? 1 : 0);
    // Level 256 would become 0 in the cast to uint8_t and read the wrong row.
    if (level > UINT8_MAX) {
        return 0;
    }
    const uint8_t gain = g_pRules->m_lstClasses[info.m_nClass].GetSpellGain(static_cast<uint8_t>(level), 0);
    return gain == kNoGain ? 0 : gain;
}

int CQVSCreatureStats::GetIsInSpellLikeAbilityList(uint32_t power) const {
    for (const CQVSCreatureStats_SpecialAbility& ability : m_lstSpecialAbilities) {
        // Bit 0 of the flags marks an entry as ready. A power may be listed several times, and one
        // ready entry is enough.
        if (ability.m_nPower == static_cast<int32_t>(power) && (ability.m_nFlags & 1)) {
            return 1;
        }
    }
    return 0;
}

// Changes at most one entry: the first with this power and caster level whose ready bit differs.
// With two equal ready entries, one call with ready 0 spends the first and the next call the
// second. The returned list size does not tell whether anything changed.
int CQVSCreatureStats::SetSpellLikeAbilityReady(uint32_t power, uint8_t ready, uint8_t casterLevel) {
    const uint8_t flag = ready ? 1 : 0;
    for (CQVSCreatureStats_SpecialAbility& ability : m_lstSpecialAbilities) {
        if (ability.m_nPower == static_cast<int32_t>(power) && ability.m_nCasterLevel == casterLevel &&
            (ability.m_nFlags & 1) != flag) {
            ability.m_nFlags = static_cast<uint8_t>((ability.m_nFlags & ~1) | flag);
            break;
        }
    }
    return static_cast<int>(m_lstSpecialAbilities.size());
}

// The first entry of the power counts, ready or not; 255 means the power is not listed.
uint8_t CQVSCreatureStats::GetSpellLikeAbilityCasterLevel(uint32_t power) const {
    for (const CQVSCreatureStats_SpecialAbility& ability : m_lstSpecialAbilities) {
        if (ability.m_nPower == static_cast<int32_t>(power)) {
            return ability.m_nCasterLevel;
        }
    }
    return 255;
}

// Equipped items are searched before carried ones and the first hit wins. The two outputs are
// written only when 1 is returned.
int CQVSCreatureStats::FindItemPower(int32_t power, uint64_t* itemId, int* propertyIndex) const {
    CQVSCreature* owner = m_pBaseCreature;
    if (owner == nullptr) {
        return 0;
    }
    for (int i = 0; i < kCreatureStatsPowersEquipmentSlots; ++i) {
        CQVSItem* item = owner->GetItemInSlot(1u << i);
        const int index = item != nullptr ? PowerPropertyIndex(item, power, 0) : -1;
        if (index >= 0) {
            *itemId = item->m_idSelf;
            *propertyIndex = index;
            return 1;
        }
    }
    CItemRepository* carried = owner->GetItemRepository(1);
    for (int i = 0; carried != nullptr && i < carried->GetItemCount(); ++i) {
        CQVSItem* item = carried->ItemListGetItem(i);
        const CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
        // An item that could be equipped does not count while it is merely carried; only base
        // items without an equipable slot are searched here.
        const int index =
            base != nullptr && base->m_nEquipableSlots == 0 ? PowerPropertyIndex(item, power, 1) : -1;
        if (index >= 0) {
            *itemId = item->m_idSelf;
            *propertyIndex = index;
            return 1;
        }
    }
    return 0;
}

int CQVSCreatureStats::GetHasPowerFromItem(int32_t power) const {
    uint64_t itemId = 0;
    int propertyIndex = 0;
    return FindItemPower(power, &itemId, &propertyIndex);
}

int CQVSCreatureStats::GetItemDetailsForPower(int32_t power, uint64_t& itemId, int& propertyIndex) const {
    return FindItemPower(power, &itemId, &propertyIndex);
}
