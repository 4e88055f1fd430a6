// Effect immunities and their feedback, the Psi-resistance setters and the
// weapon damage range the equipment screen shows.
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVCCMessageData.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

constexpr uint16_t kImmunityEffectType = 22;
constexpr uint16_t kImmunityTypeAll = 0;
constexpr int kImmunityColumns = 34;
constexpr uint16_t kLinkEffectType = 40;
constexpr uint16_t kVisualEffectType = 30;
constexpr uint16_t kSetStateEffectType = 8;
constexpr uint8_t kDamageBonusKind = 2;
constexpr uint32_t kOffHandSlot = 0x20;

// The "GameEffects" row of an effect; -1 for an effect no immunity stops.
int ImmunityRowOf(const CGameEffect* effect) {
    // A set-state effect picks its row from the state in integer 0, every other effect from its
    // type number. The two routes can meet: state 8 and type 94 both give row 13, state 7 and type
    // 97 both give row 15. A state missing from this list returns -1 here and never reaches the
    // second switch.
    if (effect->m_nType == kSetStateEffectType) {
        switch (effect->GetInteger(0)) {
            case 1: return 22;
            case 2: return 24;
            case 3: return 21;
            case 4: return 19;
            case 5: return 18;
            case 6: return 23;
            case 7: return 15;
            case 8: return 13;
            case 18: return 26;
            case 19: return 25;
            default: return -1;
        }
    }
    switch (effect->m_nType) {
        case 11: return 4;
        case 14: return 5;
        case 17: return 6;
        case 18: return 1;
        case 19: return 20;
        case 27: return 9;
        case 29: return 8;
        case 34: return 10;
        case 35: return 2;
        case 37: return 3;
        case 49: return 7;
        case 56: return 11;
        case 93: return 12;
        case 94: return 13;
        case 95: return 14;
        case 97: return 15;
        case 99: return 16;
        case 100: return 17;
        default: return -1;
    }
}

// The feedback message that tells why an immunity stopped an effect; 0 for
// the types that stop it silently.
int ImmunityFeedbackOf(int type) {
    switch (type) {
        case 1: return 132;
        case 2: return 133;
        case 3: return 125;
        case 4: return 128;
        case 6: return 130;
        case 7: return 139;
        case 8: return 140;
        case 9: return 146;
        case 10: return 144;
        case 11: return 145;
        case 12: return 138;
        case 13: return 135;
        case 16: return 137;
        case 17: return 141;
        case 18: return 136;
        case 28: return 129;
        case 29: return 131;
        case 31: return 126;
        case 32: return 127;
        case 33: return 137;
        default: return 0;
    }
}

// The result is null without a server, so the caller must test it before sending anything.
CQVSCreature* ImmunityCreatureById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// The largest of the pairs whose feat the creature has, walked in order.
int FirstFeatBonus(const CQVSCreatureStats* stats, std::initializer_list<std::pair<uint16_t, int>> pairs) {
    // The walk stops at the first feat held and never compares the bonuses, so a list must run
    // from the highest bonus down. With {155, 6}, {154, 4}, {153, 2}, a creature holding 153 and
    // 155 gets 6, not 2 and not 8.
    for (const auto& [feat, bonus] : pairs) {
        if (stats->HasFeat(feat)) {
            return bonus;
        }
    }
    return 0;
}

}  // namespace

int CQVSCreatureStats::GetAlignmentGroup(int goodEvil) {
    // 40 gives 3, 41 to 59 give 1 and 60 gives 2. The result is never 0, which GetEffectImmunity
    // reads as "any group" in an effect.
    return goodEvil < 41 ? 3 : goodEvil < 60 ? 1 : 2;
}

int CQVSCreatureStats::GetEffectImmunity(uint8_t type, CQVSCreature* versus) {
    if (m_pBaseCreature == nullptr) {
        return 0;
    }
    // The number of races, one past the last race index, stands for "any race" in an immunity
    // effect.
    const int anyRace = g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
    // Without an opponent, race stays at the "any" value and group at -1, so only immunities with
    // no race or alignment limit can match.
    int race = anyRace;
    int group = -1;
    if (versus != nullptr && versus->m_pStats != nullptr) {
        race = versus->m_pStats->m_nRace;
        group = GetAlignmentGroup(versus->m_pStats->m_nGoodEvil);
    }
    const CQelArrayList<CGameEffect*>& effects = m_pBaseCreature->m_appliedEffects;
    // The loop ends at the first effect of a higher type, so it relies on m_appliedEffects being
    // sorted by type in ascending order. An immunity placed after a higher type would not be
    // found.
    for (int i = 0; i < effects.m_nCount && effects[i]->m_nType <= kImmunityEffectType; ++i) {
        const CGameEffect* effect = effects[i];
        if (effect->m_nType != kImmunityEffectType) {
            continue;
        }
        const int kind = effect->GetInteger(0);
        const int effectRace = effect->GetInteger(1);
        const int effectGroup = effect->GetInteger(2);
        // All three limits must hold at once: the kind is the one asked for or 0 for all kinds,
        // the race is open or the opponent's, and the group is 0 or the opponent's.
        if ((kind == kImmunityTypeAll || kind == type) && (effectRace == anyRace || effectRace == race) &&
            (effectGroup == 0 || effectGroup == group)) {
            return 1;
        }
    }
    return 0;
}

// Tests the effect and then, by recursion, the effects linked to it, and returns 1 as soon as one
// of them is stopped. One stopped part therefore answers for the whole linked chain, and feedback
// goes out for that part only. A null effect ends a branch with 0.
int CQVSCreatureStats::GetEffectLinkImmunity(CGameEffect* effect) {
    if (effect == nullptr) {
        return 0;
    }
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pGameEffectsTable
                                                                         : nullptr;
    // Link and visual effects have no row of their own, so the column loop is skipped for them,
    // but their linked effects are still tested below.
    const int row = effect->m_nType != kLinkEffectType && effect->m_nType != kVisualEffectType ? ImmunityRowOf(effect)
                                                                                               : -1;
    // Column 1 belongs to immunity type 0, so columns 1 to 34 cover types 0 to 33. A missing table
    // or a row of -1 skips the loop.
    for (int column = 1; table != nullptr && row >= 0 && column <= kImmunityColumns; ++column) {
        int blocks = 0;
        const int type = column - 1;
        // The table must mark this type as stopping the effect, and the creature must have that
        // immunity. No opponent is passed, so an immunity limited to a race or alignment group
        // does not count here.
        if (!table->GetINTEntry(row, column, &blocks) || blocks == 0 ||
            !GetEffectImmunity(static_cast<uint8_t>(type), nullptr)) {
            continue;
        }
        // A type without a message still stops the effect; only the feedback is left out.
        if (const int message = ImmunityFeedbackOf(type)) {
            CQVCCMessageData* data = new CQVCCMessageData();
            // m_pBaseCreature cannot be null here, because GetEffectImmunity returns 0 without
            // one.
            data->SetObjectID(0, m_pBaseCreature->m_idSelf);
            if (CQVSCreature* creator = ImmunityCreatureById(effect->m_oidCreator)) {
                // The creator gets its own copy, made before data is handed to the creature's own
                // send, so the two messages never share an object.
                CQVCCMessageData* copy = new CQVCCMessageData();
                data->CopyTo(copy);
                creator->SendFeedbackMessage(message, copy);
            }
            m_pBaseCreature->SendFeedbackMessage(message, data);
        }
        return 1;
    }
    if (GetEffectLinkImmunity(effect->GetLinkedEffect(0))) {
        return 1;
    }
    return GetEffectLinkImmunity(effect->GetLinkedEffect(1));
}

void CQVSCreatureStats::SetPsiResistance(int32_t value) {
    // The value is stored first so that the combat information is refreshed from the new number.
    m_nPsiResistance = value;
    UpdateCombatInformation();
}

void CQVSCreatureStats::SetPsiResistancePenalty(int32_t value) {
    // The penalty is kept apart from the resistance, so changing or clearing it leaves the base
    // value intact.
    m_nPsiResistancePenalty = value;
    UpdateCombatInformation();
}

int CQVSCreatureStats::GetPsiResistance() const {
    // A penalty larger than the resistance gives 0, never a negative value: 10 less 15 is 0, 20
    // less 5 is 15.
    return std::max(m_nPsiResistance - m_nPsiResistancePenalty, 0);
}

void CQVSCreatureStats::GetTotalDamageRange(CQVSCreature* creature, CQVSItem* weapon, int& minimum, int& maximum,
                                            int offHand, int withEffects) {
    CQVBaseItem* base = weapon != nullptr ? weapon->GetBaseItem() : nullptr;
    if (creature != nullptr && base != nullptr) {
        // Each die rolls at least 1, so two six-sided dice give 2 to 12.
        minimum = base->m_nNumDice;
        maximum = base->m_nNumDice * base->m_nDieToRoll;
        int bonus = 0;
        if (base->m_nRangedWeapon) {
            // Ranged weapons take no strength. The two feat groups are separate walks and add up,
            // to at most 6 + 8 = 14.
            bonus = FirstFeatBonus(this, {{155, 6}, {154, 4}, {153, 2}}) +
                    FirstFeatBonus(this, {{244, 8}, {243, 6}, {242, 4}, {241, 2}, {240, 1}});
        } else {
            const int strength = CalcStatModifier(GetSTRStat());
            // A creature without an inventory counts as having the off hand empty.
            const int offHandEmpty = creature->m_pInventory == nullptr ||
                                     creature->m_pInventory->GetItemInSlot(kOffHandSlot) == CGameObject::INVALID_OBJECT_ID;
            if (offHand) {
                // The cast drops the fraction toward zero: a modifier of 3 gives 1, and -3 gives
                // -1.
                bonus = static_cast<int>(strength * 0.5f);
            } else if (offHandEmpty && (base->m_nWeaponWield == 2 || base->m_nWeaponWield == 3)) {
                // Only a positive modifier is multiplied, so 3 becomes 4 while -1 stays -1 and is
                // not made worse.
                bonus = strength > 0 ? static_cast<int>(strength * 1.5f) : strength;
            } else {
                bonus = strength;
            }
            // Both melee feat groups share one walk, merged from high to low, so they do not add
            // up as the ranged groups do: 155 with 174 gives 6, not 12.
            bonus += FirstFeatBonus(this, {{155, 6}, {174, 6}, {154, 4}, {173, 4}, {153, 2}, {172, 2}});
        }
        if (GetWeaponSpecialization(weapon)) {
            bonus += 2;
        }
        minimum += bonus;
        maximum += bonus;
    } else {
        // The unarmed range also serves a weapon without a base item and a call without a
        // creature. It starts at 1 to 4, and strength shifts both ends.
        minimum = 1;
        maximum = 4;
        if (creature != nullptr) {
            const int strength = CalcStatModifier(GetSTRStat());
            minimum += strength;
            maximum += strength;
        }
        // Each row holds a feat, then what it adds to the minimum and to the maximum. Rows run
        // from the highest step down and the loops break at the first feat held, so one step per
        // table counts, but a step from each table can apply. Strength 2 with feats 210 and 212
        // gives 1+2+2+1 = 6 to 4+2+8+4 = 18.
        static const int kFistSteps[][3] = {{211, 3, 12}, {210, 2, 8}, {209, 1, 4}};
        static const int kMartialSteps[][3] = {{219, 8, 32}, {218, 7, 28}, {217, 6, 24}, {216, 5, 20},
                                               {215, 4, 16}, {214, 3, 12}, {213, 2, 8},  {212, 1, 4}};
        for (const auto& step : kFistSteps) {
            if (HasFeat(static_cast<uint16_t>(step[0]))) {
                minimum += step[1];
                maximum += step[2];
                break;
            }
        }
        for (const auto& step : kMartialSteps) {
            if (HasFeat(static_cast<uint16_t>(step[0]))) {
                minimum += step[1];
                maximum += step[2];
                break;
            }
        }
    }
    if (withEffects && creature != nullptr) {
        // The total comes maximised; its dice spread (lowest roll less
        // highest) takes the minimum down to the dice's lowest.
        int spread = 0;
        const int effects =
            creature->GetTotalEffectBonus(kDamageBonusKind, nullptr, &spread, 0, 1, 0, 0, 0, 0, offHand, nullptr);
        // An effect bonus of one six-sided die plus 2 comes as effects 8 and spread -5, which adds
        // 3 to the minimum and 8 to the maximum.
        minimum += effects + spread;
        maximum += effects;
    }
    // Penalties cannot push either end below 1: unarmed with a strength modifier of -2 gives -1 to
    // 2, shown as 1 to 2.
    minimum = std::max(minimum, 1);
    maximum = std::max(maximum, 1);
}
