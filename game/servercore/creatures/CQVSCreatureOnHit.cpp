// What a landed hit carries besides its damage: the weapon's on-hit
// properties (conditions, ability damage, poison, slaying, knockdown), the
// visuals of elemental hits and of deflections, the linked-effect builders
// they use, the most elemental damage a weapon can add, and the damage
// shields that strike back at an attacker.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CQVItemProperty.h"
#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CTwoDimArrays.h"

namespace {

using H = CQVSEffectListHandler;

constexpr uint16_t kPropertyOnHit = 32;
constexpr uint16_t kPropertyAbilityDamageUpgrade = 48;
// An upgrade type of 255 marks a property that works without any upgrade fitted.
constexpr uint8_t kUpgradeNone = 255;
// The highest index into kOnHitKinds. Raising it needs a new row there and a case in the switches
// of ResolveOnHitEffect.
constexpr int kLastOnHitSubtype = 11;
constexpr uint8_t kOnHitCostTable = 25;
constexpr int kDefaultOnHitDC = 20;
// Turns table rounds into effect seconds: a duration of 4 rounds becomes 12 seconds.
constexpr float kRoundSeconds = 3.0f;
constexpr int kVisualDeflected = 4023;
constexpr int kFeedbackAbilityDamage = 142;
constexpr uint16_t kCreatureOnHitSubtypeKind8 = 8;
constexpr uint16_t kSubtypeKind16 = 16;
constexpr uint16_t kSubtypeKind24 = 24;

// Takes a pointer to member so that one null check of the rules and their tables serves every
// table picked this way.
C2DA* CreatureOnHitTable(C2DA* CTwoDimArrays::*member) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*member : nullptr;
}

// The effect is a bare allocation that the caller owns until it goes into a link, to AddOnHit or
// to ApplyEffect.
CGameEffect* NewEffect(uint16_t type, int32_t integer0, uint64_t creator) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = type;
    effect->SetInteger(0, integer0);
    effect->SetCreator(creator);
    return effect;
}

CGameEffect* Instant(uint16_t type, int32_t integer0, uint64_t creator) {
    CGameEffect* effect = NewEffect(type, integer0, creator);
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    return effect;
}

// The outermost link of a lasting condition lasts that many rounds, its
// parts with it.
void MakeLasting(CGameEffect* link, int rounds) {
    link->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    link->SetSubType(kCreatureOnHitSubtypeKind8);
    link->m_fDuration = static_cast<float>(rounds) * kRoundSeconds;
    // Comes last because it passes the outer link's settings on to the linked parts; duration and
    // subtype have to be in place by then.
    link->UpdateLinked();
}

// A non-null result also proves that m_pcCombatRound is set, which ResolveOnHitEffect relies on.
CQVSCombatAttackData* Record(CQVSCreature* creature) {
    return creature->m_pcCombatRound != nullptr ? creature->m_pcCombatRound->GetCurrentAttack() : nullptr;
}

// Takes ownership either way: the effect is stored in the current attack's record, or deleted when
// there is none. Callers must not touch the pointer afterwards.
void AddOnHit(CQVSCreature* creature, CGameEffect* effect) {
    if (CQVSCombatAttackData* record = Record(creature)) {
        record->m_lstOnHitEffects.push_back(effect);
    } else {
        delete effect;
    }
}

// A condition of set-state kind with its visuals and effect icon.
void AddCondition(CQVSCreature* self, int state, std::initializer_list<int> visuals, int icon, int rounds) {
    CGameEffect* link = nullptr;
    auto it = visuals.begin();
    // The first visual is read without a check, so the list must hold at least one. Each further
    // visual wraps the link built so far: for hold, {232, 82, 207} pairs state 5 with 232, then
    // adds 82, then 207, and the icon goes outermost.
    link = self->CreateLinkedEffect(H::EFFECT_SETSTATE, state, H::EFFECT_VISUALEFFECT, *it);
    for (++it; it != visuals.end(); ++it) {
        link = self->CreateLinkedEffect(link, H::EFFECT_VISUALEFFECT, *it);
    }
    link = self->CreateLinkedEffect(link, H::EFFECT_EFFECT_ICON, icon);
    MakeLasting(link, rounds);
    AddOnHit(self, link);
}

// How one on-hit subtype is resolved: whether it needs a duration in rounds, whether a saving
// throw can stop it and with which arguments, and the percent chance used when no table supplies
// one.
struct OnHitKind {
    bool lasting;
    bool save;
    uint8_t saveKind;
    uint8_t versusKind;
    int startingChance;
};

// Indexed directly by the property's subtype, so the row order is fixed. A starting chance of 0
// means the subtype does nothing unless the duration table gives a chance; those at 100 land
// without one, subject to their save.
const OnHitKind kOnHitKinds[kLastOnHitSubtype + 1] = {
    {true, true, 3, 10, 0},    // sleep
    {true, true, 3, 10, 0},    // stun
    {true, true, 1, 18, 0},    // hold
    {true, true, 3, 10, 0},    // confusion
    {true, true, 3, 8, 0},     // fear
    {true, true, 3, 0, 0},     // slow
    {false, true, 2, 0, 100},  // ability damage
    {false, false, 0, 0, 100}, // poison
    {false, true, 1, 4, 0},    // slay racial group
    {false, true, 1, 4, 0},    // slay alignment group
    {false, false, 0, 0, 100}, // instant death
    {false, true, 1, 0, 100},  // knockdown
};

}  // namespace

// Both parts and the link itself carry this creature as creator. The caller owns just the returned
// link.
CGameEffect* CQVSCreature::CreateLinkedEffect(uint16_t typeA, int32_t intA, uint16_t typeB, int32_t intB) {
    CGameEffect* link = NewEffect(H::EFFECT_LINK, 0, m_idSelf);
    link->SetLinked(NewEffect(typeA, intA, m_idSelf), NewEffect(typeB, intB, m_idSelf));
    return link;
}

// Wraps the given effect as the first part of a new link, so chains grow outward. The caller must
// go on with the returned pointer, since the old one is now an inner part.
CGameEffect* CQVSCreature::CreateLinkedEffect(CGameEffect* effect, uint16_t type, int32_t value) {
    CGameEffect* link = NewEffect(H::EFFECT_LINK, 0, m_idSelf);
    link->SetLinked(effect, NewEffect(type, value, m_idSelf));
    return link;
}

void CQVSCreature::ApplyOnHitSleep(CQVSObject*, int rounds) {
    AddOnHit(this, Instant(H::EFFECT_VISUALEFFECT, 94, m_idSelf));
    AddCondition(this, 6, {7, 207}, 27, rounds);
}

void CQVSCreature::ApplyOnHitStun(CQVSObject*, int rounds) { AddCondition(this, 4, {208, 207}, 29, rounds); }

void CQVSCreature::ApplyOnHitHold(CQVSObject*, int rounds) { AddCondition(this, 5, {232, 82, 207}, 15, rounds); }

void CQVSCreature::ApplyOnHitConfusion(CQVSObject*, int rounds) { AddCondition(this, 1, {208, 207}, 17, rounds); }

void CQVSCreature::ApplyOnHitFear(CQVSObject*, int rounds) { AddCondition(this, 2, {218, 207}, 6, rounds); }

// Built by hand because AddCondition always starts from a set-state effect, while slow is an
// effect type of its own. The instant visual is queued apart from the lasting link.
void CQVSCreature::ApplyOnHitSlow(CQVSObject*, int rounds) {
    AddOnHit(this, Instant(H::EFFECT_VISUALEFFECT, 95, m_idSelf));
    CGameEffect* link = CreateLinkedEffect(H::EFFECT_SLOW, 0, H::EFFECT_VISUALEFFECT, 207);
    link = CreateLinkedEffect(link, H::EFFECT_EFFECT_ICON, 28);
    MakeLasting(link, rounds);
    AddOnHit(this, link);
}

// Queues a visual and a linked ability decrease, both for 30 seconds. Slot 0 of the decrease holds
// the property's first parameter and slot 1 the value 1; the feedback message repeats these
// numbers, so a change to one has to be made in both.
void CQVSCreature::ApplyOnHitAbilityDamage(CQVSObject* target, const CQVItemProperty* property) {
    CGameEffect* visual = NewEffect(H::EFFECT_VISUALEFFECT, 91, m_idSelf);
    visual->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    visual->m_fDuration = 30.0f;
    AddOnHit(this, visual);
    CGameEffect* decrease = NewEffect(H::EFFECT_ABILITY_DECREASE, property->m_nParam1Value, m_idSelf);
    decrease->SetInteger(1, 1);
    CGameEffect* link = CreateLinkedEffect(decrease, H::EFFECT_EFFECT_ICON, 28);
    link->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    link->SetSubType(property->m_nPropertyName == kPropertyAbilityDamageUpgrade ? kSubtypeKind16 : kSubtypeKind24);
    link->m_fDuration = 30.0f;
    link->UpdateLinked();
    AddOnHit(this, link);
    // Checked again because AddOnHit copes with a missing record by itself, while the feedback
    // needs one to be stored in.
    if (CQVSCombatAttackData* record = Record(this)) {
        CQVCCMessageData* data = new CQVCCMessageData();
        data->SetObjectID(0, target->m_idSelf);
        data->SetInteger(0, kFeedbackAbilityDamage);
        data->SetInteger(1, property->m_nParam1Value);
        data->SetInteger(2, 1);
        data->SetFloat(0, 30.0f);
        record->AddFeedback(data);
    }
}

void CQVSCreature::ApplyOnHitPoison(CQVSObject*, const CQVItemProperty* property) {
    CGameEffect* link = CreateLinkedEffect(H::EFFECT_POISON, property->m_nParam1Value, H::EFFECT_EFFECT_ICON, 23);
    // The link is permanent, so no duration in seconds is set; the property's first parameter, in
    // slot 0 of the poison part, is the only value taken from the weapon.
    link->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    link->SetSubType(kCreatureOnHitSubtypeKind8);
    link->UpdateLinked();
    AddOnHit(this, link);
}

// The race is compared only here, after ResolveOnHitEffect has rolled the chance and the save, so
// a target of another race may have rolled for nothing. A target without stats is left alone too.
void CQVSCreature::ApplyOnHitSlayRacialGroup(CQVSObject* target, const CQVItemProperty* property) {
    CQVSCreature* creature = target->AsQVSCreature();
    if (creature == nullptr || creature->m_pStats == nullptr || creature->m_pStats->m_nRace != property->m_nParam1Value) {
        return;
    }
    AddOnHit(this, Instant(H::EFFECT_VISUALEFFECT, 50, m_idSelf));
    CGameEffect* death = Instant(H::EFFECT_DEATH, 0, m_idSelf);
    death->SetInteger(1, 1);
    AddOnHit(this, death);
}

void CQVSCreature::ApplyOnHitSlayAlignmentGroup(CQVSObject*, const CQVItemProperty*) {}

void CQVSCreature::ApplyOnHitInstantDeath(CQVSObject*, const CQVItemProperty*) {
    CGameEffect* death = Instant(H::EFFECT_DEATH, 0, m_idSelf);
    death->SetInteger(1, 1);
    AddOnHit(this, death);
}

void CQVSCreature::ApplyOnHitKnockdown(CQVSObject*, const CQVItemProperty*) {
    CGameEffect* push = NewEffect(H::EFFECT_PSIPUSHED, 0, m_idSelf);
    push->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    push->m_fDuration = 0.1f;
    AddOnHit(this, push);
}

// Walks the passive properties of the weapon used in the current attack and, for each on-hit one,
// checks its upgrade, finds chance, duration and save difficulty, rolls, and calls the matching
// ApplyOnHit method. Those methods queue effects in the attack record instead of applying them, so
// a current attack must exist. Each property rolls by itself, so one hit can carry several
// effects.
void CQVSCreature::ResolveOnHitEffect(CQVSObject* target) {
    CQVSCreature* creature = target != nullptr ? target->AsQVSCreature() : nullptr;
    CQVSCombatAttackData* record = Record(this);
    if (creature == nullptr || m_pInventory == nullptr || record == nullptr) {
        return;
    }
    CQVSItem* weapon = m_pcCombatRound->GetCurrentAttackWeapon(record->m_nWeaponAttackType);
    if (weapon == nullptr) {
        return;
    }
    C2DA* onHit = CreatureOnHitTable(&CTwoDimArrays::m_pOnHitTable);
    C2DA* durations = CreatureOnHitTable(&CTwoDimArrays::m_pOnHitDurationTable);
    C2DA* costs = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->GetIPRPCostTable(kOnHitCostTable)
                      : nullptr;
    for (int i = 0; i < weapon->GetPassivePropertiesCount(); ++i) {
        CQVItemProperty* property = weapon->GetPassiveProperty(i);
        // The subtype bound also guards the index into kOnHitKinds below.
        if (property == nullptr || property->m_nPropertyName != kPropertyOnHit ||
            property->m_nSubType > kLastOnHitSubtype) {
            continue;
        }
        // A property tied to an upgrade counts only while its bit is set on the weapon: type 3
        // needs bit value 8 in m_nUpgrades. Types of 32 and up are refused first, because shifting
        // a 32-bit value that far is undefined.
        if (property->m_nUpgradeType != kUpgradeNone &&
            (property->m_nUpgradeType >= 32 || (weapon->m_nUpgrades & (1u << property->m_nUpgradeType)) == 0)) {
            continue;
        }
        const OnHitKind& kind = kOnHitKinds[property->m_nSubType];
        int chance = kind.startingChance;
        int duration = 0;
        int fromTable = 0;
        // The first parameter is a row of the duration table only when Param1ResRef is 1.
        // Otherwise duration stays 0, and a lasting condition is skipped further down.
        if (onHit != nullptr && onHit->GetINTEntry(property->m_nSubType, CQelString("Param1ResRef"), &fromTable) &&
            fromTable == 1 && durations != nullptr) {
            durations->GetINTEntry(property->m_nParam1Value, CQelString("EffectChance"), &chance);
            durations->GetINTEntry(property->m_nParam1Value, CQelString("DurationRounds"), &duration);
        }
        int dc = kDefaultOnHitDC;
        if (costs == nullptr || !costs->GetINTEntry(property->m_nCostValue, CQelString("Value"), &dc)) {
            // Puts back 20, whatever a failed lookup may have left in dc.
            dc = kDefaultOnHitDC;
        }
        // Clamped before the cast, since a negative entry such as -1 would otherwise wrap to
        // 65535.
        const uint16_t saveDC = static_cast<uint16_t>(std::clamp(dc, 0, 0xFFFF));
        // Kept as a lambda so that the save is rolled only once the chance roll has passed; both
        // conditions below call it last. Any non-zero result counts as saved.
        auto saved = [&]() {
            return kind.save && creature->SavingThrowRoll(kind.saveKind, saveDC, kind.versusKind, m_idSelf, 0, 0, 1) != 0;
        };
        if (kind.lasting) {
            // rand() % 100 gives 0 to 99, so a chance of 25 lets through 0 to 24. A chance or
            // duration below 1 ends the matter before anything is rolled.
            if (chance < 1 || duration < 1 || std::rand() % 100 >= chance || saved()) {
                continue;
            }
            switch (property->m_nSubType) {
                case 0: ApplyOnHitSleep(target, duration); break;
                case 1: ApplyOnHitStun(target, duration); break;
                case 2: ApplyOnHitHold(target, duration); break;
                case 3: ApplyOnHitConfusion(target, duration); break;
                case 4: ApplyOnHitFear(target, duration); break;
                // Only subtype 5 gets here, as the lasting rows of kOnHitKinds are 0 to 5.
                default: ApplyOnHitSlow(target, duration); break;
            }
            continue;
        }
        // A chance of 100 skips the random draw altogether, while 0 always fails it. Duration
        // plays no part for these subtypes.
        if ((chance != 100 && std::rand() % 100 >= chance) || saved()) {
            continue;
        }
        switch (property->m_nSubType) {
            case 6: ApplyOnHitAbilityDamage(target, property); break;
            case 7: ApplyOnHitPoison(target, property); break;
            case 8: ApplyOnHitSlayRacialGroup(target, property); break;
            case 9: ApplyOnHitSlayAlignmentGroup(target, property); break;
            case 10: ApplyOnHitInstantDeath(target, property); break;
            default: ApplyOnHitKnockdown(target, property); break;
        }
    }
}

// Queues one instant visual for each damage slot from 3 to 13 that dealt something, so a hit with
// two such kinds of damage shows two. The table row is the slot number, and the column depends on
// whether the attack was ranged.
void CQVSCreature::ResolveOnHitVisuals(CQVSObject* target) {
    CQVSCombatAttackData* record = Record(this);
    if (record == nullptr) {
        return;
    }
    C2DA* visuals = CreatureOnHitTable(&CTwoDimArrays::m_pDamageHitVisualTable);
    const CQelString column(record->m_bRangedAttack ? "RangedEffect" : "VisualEffect");
    for (int index = 3; index <= 13; ++index) {
        int visual = 0;
        if (record->m_nDamage[index] > 0 && visuals != nullptr && visuals->GetINTEntry(index, column, &visual)) {
            AddOnHit(this, Instant(H::EFFECT_VISUALEFFECT, visual, m_idSelf));
        }
    }
    // For attack results 8 to 10 the visual still goes into this attacker's record, but it names
    // the target as its creator.
    if (record->m_nAttackResult >= 8 && record->m_nAttackResult <= 10 && target != nullptr) {
        AddOnHit(this, Instant(H::EFFECT_VISUALEFFECT, kVisualDeflected, target->m_idSelf));
    }
}

// A missing or plot target yields 0 before any bonus is added up. The second argument is ignored.
int CQVSCreature::CalculateMaxElementalDamage(CQVSObject* target, int) {
    if (target == nullptr || target->m_bPlotObject) {
        return 0;
    }
    return GetTotalEffectBonus(2, target, nullptr, 1, 1, 0, 0, 255, 255, 0, nullptr);
}

// Called on the creature that wears the shields; the attacker receives the damage. Shields are
// first copied out as plain numbers, then each one deals its own damage effect.
void CQVSCreature::ResolveDamageShields(CQVSCreature* attacker) {
    if (attacker == nullptr) {
        return;
    }
    C2DA* costs = CreatureOnHitTable(&CTwoDimArrays::m_pIPRPDamageTable);
    // Applying to the attacker may change this list (a shield on both
    // sides): the shields are read first.
    struct Shield {
        int32_t amount;
        int32_t bonus;
        int32_t type;
    };
    std::vector<Shield> shields;
    // The scan stops at the first effect of a higher type, so it relies on m_appliedEffects being
    // sorted by type in ascending order. Without that order, shields further along would be
    // missed.
    for (int i = 0; i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType <= H::EFFECT_DAMAGE_SHIELD; ++i) {
        const CGameEffect* e = m_appliedEffects[i];
        // A shield of no damage type would deal nothing anywhere.
        if (e->m_nType == H::EFFECT_DAMAGE_SHIELD && e->GetInteger(2) > 0) {
            shields.push_back({e->GetInteger(0), e->GetInteger(1), e->GetInteger(2)});
        }
    }
    for (const Shield& shield : shields) {
        int value = shield.bonus;
        // A bonus up to 5 is a flat number: amount 2 with bonus 3 deals 5. Above 5 it is a row of
        // the damage table: if that row says 1 die of 6 sides, a roll of 4 with amount 2 deals 6.
        if (shield.bonus > 5) {
            int count = 0;
            int sides = 0;
            if (costs != nullptr) {
                costs->GetINTEntry(shield.bonus, CQelString("NumDice"), &count);
                costs->GetINTEntry(shield.bonus, CQelString("Die"), &sides);
            }
            // Both numbers are limited to 255 before the cast, because 256 would turn into 0. They
            // stay 0 when the table or its entries are missing.
            value = g_pRules != nullptr ? g_pRules->RollDice(static_cast<uint8_t>(std::clamp(count, 0, 255)),
                                                             static_cast<uint8_t>(std::clamp(sides, 0, 255)))
                                        : 0;
        }
        // The type is capped before it is narrowed to 16 bits, where 65537 would otherwise read as
        // 1. The index is capped at 13 to keep it off slot 14, which is filled separately below.
        const int index = std::min(
            CQVSCombatAttackData::DamageIndex(static_cast<uint16_t>(std::min(shield.type, 0xFFFF))), 13);
        CGameEffect* damage = Instant(H::EFFECT_DAMAGE, 0, m_idSelf);
        // Makes room for slots 0 to 20 before they are written. Slots 0 to 15 then start at -1, so
        // the damage type's own slot and slot 14 are the only ones among them that hold an amount.
        damage->SetNumIntegers(21);
        for (int slot = 0; slot <= 15; ++slot) {
            damage->SetInteger(slot, -1);
        }
        damage->SetInteger(index, value + shield.amount);
        // The base-damage slot holds the total the damage handler deals.
        damage->SetInteger(14, value + shield.amount);
        damage->SetInteger(16, 1000);
        attacker->ApplyEffect(damage, 0, 0);
        attacker->ApplyEffect(Instant(H::EFFECT_VISUALEFFECT, 0, m_idSelf), 0, 0);
    }
}
