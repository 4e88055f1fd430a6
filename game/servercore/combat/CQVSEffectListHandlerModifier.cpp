// Handlers of the modifier effects: attack, damage, saving-throw, ability
// and armour-class bonuses and penalties, temporary hit points, damage
// immunity, Psi resistance, the enemy attack bonus, and the effects the
// object's own damage filters and combat read from the list. The amounts
// are summed where the rules ask for them; the handlers refuse what the
// target resists, mark the combat summary for rebuilding and keep a few
// cached values up to date.
#include <algorithm>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CTwoDimArrays.h"

namespace {

using H = CQVSEffectListHandler;

// An id that resolves to nothing, or to a game object that is not a CQVSObject, gives null, so
// callers have one case to test.
CQVSObject* EffectListHandlerModifierFindObject(uint64_t id) {
    CGameObject* object = objactions::Find(id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

constexpr int kEffectListHandlerModifierKeep = 0;
// A handler that refuses an effect returns the same code as one that has finished removing it; 0
// leaves the effect in the list.
constexpr int kEffectListHandlerModifierDrop = H::DELETE_EFFECT;
// Upper limit put on the amount of an applied Psi resistance bonus or penalty before it is
// compared with the cached value.
constexpr int kPsiResistanceCap = 128;
// The two values of integer 5 that let a dodge bonus into the armour-class cache. They are
// compared as whole numbers, not tested bit by bit.
constexpr int32_t kDodgeFlagsA = 8199;
constexpr int32_t kDodgeFlagsB = 16391;
// Base of a run of feedback messages: the armour-class kind's distance from AC_NATURAL is added to
// it.
constexpr int kFeedbackNaturalStacks = 189;
constexpr int kVisualBloodRed = 158;
constexpr int kVisualBloodGreen = 159;
constexpr int kVisualBloodYellow = 160;

CQVSCreature* Creature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// 1 when the creature resists effects of the immunity kind from the creator.
int EffectListHandlerModifierImmune(CQVSCreature* creature, const CGameEffect* effect, int kind) {
    // Objects that are not creatures, and creatures without a statistics record, count as not
    // immune, so their effects pass this test.
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    // The creator is looked up by id at the time of the call. If it is gone or is not a creature,
    // null is passed and the immunity is asked for without an opponent.
    CQVSObject* creator = EffectListHandlerModifierFindObject(effect->m_oidCreator);
    return creature->m_pStats->GetEffectImmunity(static_cast<uint8_t>(kind),
                                                 creator != nullptr ? creator->AsQVSCreature() : nullptr);
}

// A null target counts as not plot, so handlers may call this before any null test of their own.
bool Plot(const CQVSObject* target) {
    return target != nullptr && target->m_bPlotObject;
}

void Refresh(CQVSCreature* creature) {
    if (creature != nullptr) {
        // Only the mark is set here; no combat value is computed in these handlers. Null is
        // accepted, which lets the callers pass on the result of Creature() unchecked.
        creature->m_bUpdateCombatInformation = 1;
    }
}

// Keeps the effect after marking the creature's combat summary.
int RefreshKeep(CQVSObject* target) {
    Refresh(Creature(target));
    return kEffectListHandlerModifierKeep;
}

// Counterpart of RefreshKeep for the removal handlers: the summary has to be rebuilt when a
// modifier goes just as when it comes.
int RefreshRemove(CQVSObject* target) {
    Refresh(Creature(target));
    return H::DELETE_EFFECT;
}

// A creature's hit points are spent: dead, or a party member at 0 or fewer.
bool EffectListHandlerModifierFallen(CQVSCreature* creature) {
    return creature->GetDead() || creature->IsDyingPartyMember();
}

// The slot of the statistics record's armour-class pairs a kind caches in:
// {armour, deflection, shield, natural, dodge}; -1 for a kind it does not keep.
int ACSlot(int kind) {
    // The result indexes m_nACModifiers, so -1 must be ruled out first. The dodge branches may
    // skip that test because dodge maps to slot 4.
    switch (kind) {
        case H::AC_DODGE: return 4;
        case H::AC_NATURAL: return 3;
        case H::AC_ARMOUR_BONUS: return 0;
        case H::AC_SHIELD_BONUS: return 2;
        case H::AC_DEFLECTION: return 1;
        default: return -1;
    }
}

int EffectListHandlerModifierAnyRace() {
    // An effect that holds against any race carries the number of races in integer 2. Without
    // rules, -1 is the value compared instead.
    return g_pRules != nullptr ? g_pRules->m_nNumRaces : -1;
}

// An armour-class effect that holds only against some attackers: the
// armour-class rules read such effects from the list, not from the cache.
bool VersusRestricted(const CGameEffect* effect) {
    return effect->GetInteger(2) != EffectListHandlerModifierAnyRace() || effect->GetInteger(3) != 0 ||
           effect->GetInteger(4) != 0;
}

// Applying and removing a dodge bonus both ask this question, so an amount that was never added to
// the cache is never subtracted from it.
bool DodgeFlags(const CGameEffect* effect) {
    const int32_t flags = effect->GetInteger(5);
    return flags == kDodgeFlagsA || flags == kDodgeFlagsB;
}

// The largest amount among the other unrestricted effects of the type and
// armour-class kind; 0 when there is none.
int LargestOtherAC(CQVSObject* target, const CGameEffect* removed, uint16_t type, int kind, bool skipAnyRace) {
    // Starting from 0 means negative amounts never win. With amounts 2, 5 and 3 in the list and
    // the 5 being removed, the result is 3.
    int best = 0;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = target->m_appliedEffects[i];
        // The effect being removed is skipped by its address, so the result is the same whether or
        // not it is still in the list.
        if (e == removed || e->m_nType != type || e->GetInteger(0) != kind) {
            continue;
        }
        if (skipAnyRace ? e->GetInteger(2) != EffectListHandlerModifierAnyRace() : VersusRestricted(e)) {
            continue;
        }
        best = std::max(best, e->GetInteger(1));
    }
    return best;
}

// The sum of the integers idx of the other effects of the type (optionally
// with integer 0 equal to flags).
int SumOthers(CQVSObject* target, const CGameEffect* removed, uint16_t type, int idx, bool matchFlags,
              int32_t flags) {
    // Rebuilds a stacking total from the list instead of subtracting from a cached one. With 3 and
    // 2 in the list and the 2 being removed, the result is 3.
    int sum = 0;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = target->m_appliedEffects[i];
        if (e != removed && e->m_nType == type && (!matchFlags || e->GetInteger(0) == flags)) {
            sum += e->GetInteger(idx);
        }
    }
    return sum;
}

// Finds the largest integer 0 among the remaining effects of the type, or 0 if there are none.
// With otherIdOnly set, effects that share the removed effect's id are passed over too, not just
// the removed one.
int LargestOther(CQVSObject* target, const CGameEffect* removed, uint16_t type, bool otherIdOnly) {
    int best = 0;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = target->m_appliedEffects[i];
        // An id can be shared by several list entries, so the address test alone would still count
        // the removed effect's companions.
        if (e == removed || e->m_nType != type || (otherIdOnly && e->m_nID == removed->m_nID)) {
            continue;
        }
        best = std::max(best, e->GetInteger(0));
    }
    return best;
}

// Picks the blood visual from the BLOODCOLR column in the row of the creature's appearance. A
// missing table, a failed lookup or any other colour letter gives 0.
int BloodVisual(CQVSCreature* creature) {
    CQelString colour;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                          : nullptr;
    if (table == nullptr || !table->GetCQelStringEntry(creature->m_nAppearance, CQelString("BLOODCOLR"), &colour)) {
        return 0;
    }
    if (colour == CQelString("R")) {
        return kVisualBloodRed;
    }
    if (colour == CQelString("G")) {
        return kVisualBloodGreen;
    }
    return colour == CQelString("Y") ? kVisualBloodYellow : 0;
}

// Builds an effect of the given type with instantaneous duration. The caller fills in the integers
// and hands it to ApplyEffect; nothing in these handlers deletes it.
CGameEffect* Instant(uint16_t type) {
    CGameEffect* e = new CGameEffect(1);
    e->m_nType = type;
    e->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    return e;
}

}  // namespace

int CQVSEffectListHandler::OnApplyAttackIncrease(CQVSObject* target, CGameEffect* effect, int) {
    // Integer 0 is the amount. Zero or less is dropped before the combat summary is marked, so a
    // refused effect causes no rebuild.
    return effect->GetInteger(0) <= 0 ? kEffectListHandlerModifierDrop : RefreshKeep(target);
}

int CQVSEffectListHandler::OnApplyAttackDecrease(CQVSObject* target, CGameEffect* effect, int) {
    // A penalty has to pass three tests: an amount of at least 1, a target that is not plot, and
    // no immunity to attack decreases. The bonus handler tests only the amount.
    if (effect->GetInteger(0) < 1 || Plot(target) ||
        EffectListHandlerModifierImmune(Creature(target), effect, IMMUNITY_TYPE_ATTACK_DECREASE)) {
        return kEffectListHandlerModifierDrop;
    }
    return RefreshKeep(target);
}

// The amount is not read here: every damage bonus is kept and the summary marked, whatever its
// size.
int CQVSEffectListHandler::OnApplyDamageIncrease(CQVSObject* target, CGameEffect*, int) {
    return RefreshKeep(target);
}

int CQVSEffectListHandler::OnApplyDamageDecrease(CQVSObject* target, CGameEffect* effect, int) {
    return EffectListHandlerModifierImmune(Creature(target), effect, IMMUNITY_TYPE_DAMAGE_DECREASE)
               ? kEffectListHandlerModifierDrop
               : RefreshKeep(target);
}

int CQVSEffectListHandler::OnApplySavingThrowIncrease(CQVSObject* target, CGameEffect* effect, int) {
    return effect->GetInteger(0) <= 0 ? kEffectListHandlerModifierDrop : RefreshKeep(target);
}

int CQVSEffectListHandler::OnApplySavingThrowDecrease(CQVSObject* target, CGameEffect* effect, int) {
    if (EffectListHandlerModifierImmune(Creature(target), effect, IMMUNITY_TYPE_SAVING_THROW_DECREASE) ||
        effect->GetInteger(0) < 1 || Plot(target)) {
        return kEffectListHandlerModifierDrop;
    }
    return RefreshKeep(target);
}

// The combat modifiers have no running total in these handlers, so removal undoes nothing: it
// marks the summary and lets the effect go.
int CQVSEffectListHandler::OnRemoveAttackIncrease(CQVSObject* target, CGameEffect*) { return RefreshRemove(target); }
int CQVSEffectListHandler::OnRemoveAttackDecrease(CQVSObject* target, CGameEffect*) { return RefreshRemove(target); }
int CQVSEffectListHandler::OnRemoveDamageIncrease(CQVSObject* target, CGameEffect*) { return RefreshRemove(target); }
int CQVSEffectListHandler::OnRemoveDamageDecrease(CQVSObject* target, CGameEffect*) { return RefreshRemove(target); }
int CQVSEffectListHandler::OnRemoveSavingThrowIncrease(CQVSObject* target, CGameEffect*) {
    return RefreshRemove(target);
}
int CQVSEffectListHandler::OnRemoveSavingThrowDecrease(CQVSObject* target, CGameEffect*) {
    return RefreshRemove(target);
}

int CQVSEffectListHandler::OnApplyAbilityIncrease(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* creature = Creature(target);
    // The test for spent hit points is skipped while loading, so a creature restored dead or dying
    // keeps the ability bonuses it had. In play, a new bonus on such a creature is refused.
    if (creature == nullptr || (!loading && EffectListHandlerModifierFallen(creature))) {
        return kEffectListHandlerModifierDrop;
    }
    // The amount sits in integer 1 here, unlike the attack and saving-throw effects, which carry
    // it in integer 0.
    return effect->GetInteger(1) > 0 ? kEffectListHandlerModifierKeep : kEffectListHandlerModifierDrop;
}

// Follows the ability bonus handler, with immunity and plot status as further grounds for refusal.
// Immunity is checked even while loading.
int CQVSEffectListHandler::OnApplyAbilityDecrease(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* creature = Creature(target);
    if (creature == nullptr ||
        EffectListHandlerModifierImmune(creature, effect, IMMUNITY_TYPE_ABILITY_DECREASE) ||
        (!loading && EffectListHandlerModifierFallen(creature))) {
        return kEffectListHandlerModifierDrop;
    }
    return effect->GetInteger(1) > 0 && !Plot(target) ? kEffectListHandlerModifierKeep
                                                      : kEffectListHandlerModifierDrop;
}

// Applying an ability change writes no cached value, so there is nothing to restore when it ends.
int CQVSEffectListHandler::OnRemoveAbilityIncrease(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }
int CQVSEffectListHandler::OnRemoveAbilityDecrease(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

// Kept in the list for the object's damage filters, power checks and combat.
int CQVSEffectListHandler::OnApplyDamageResistance(CQVSObject*, CGameEffect*, int) {
    return kEffectListHandlerModifierKeep;
}
int CQVSEffectListHandler::OnApplyDamageReduction(CQVSObject*, CGameEffect*, int) {
    return kEffectListHandlerModifierKeep;
}
int CQVSEffectListHandler::OnApplySpellImmunity(CQVSObject*, CGameEffect*, int) {
    return kEffectListHandlerModifierKeep;
}
int CQVSEffectListHandler::OnApplyDamageShield(CQVSObject*, CGameEffect*, int) {
    return kEffectListHandlerModifierKeep;
}
int CQVSEffectListHandler::OnApplySpellLevelAbsorption(CQVSObject*, CGameEffect*, int) {
    return kEffectListHandlerModifierKeep;
}
int CQVSEffectListHandler::OnRemoveSpellImmunity(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }
int CQVSEffectListHandler::OnRemoveDamageShield(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }
int CQVSEffectListHandler::OnRemoveSpellLevelAbsorption(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyTemporaryHitpoints(CQVSObject* target, CGameEffect* effect, int) {
    // Only creatures gain the points; on other objects the effect is kept without changing
    // anything. Amounts from several effects add up in one shared pool.
    if (Creature(target) != nullptr) {
        target->m_nTemporaryHitPoints += effect->GetInteger(0);
    }
    return kEffectListHandlerModifierKeep;
}

int CQVSEffectListHandler::OnRemoveTemporaryHitpoints(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* creature = Creature(target);
    if (creature == nullptr) {
        return DELETE_EFFECT;
    }
    // Both states must be read before the pool is reduced, since losing the points can itself
    // bring the creature down. They are compared with the new states below.
    const bool wasDead = creature->GetDead() != 0;
    const bool wasDying = creature->IsDyingPartyMember() != 0;
    const int32_t left = target->m_nTemporaryHitPoints - effect->GetInteger(0);
    // The pool may already have been partly spent, so the result stops at 0. With 3 points left of
    // a grant of 10, 3 - 10 = -7 becomes 0; with 15 in the pool, 5 remain.
    target->m_nTemporaryHitPoints = left < 1 ? 0 : left;
    // Death follows only on a change of state: a creature that was already dead or dying is not
    // killed a second time by the end of the effect.
    if ((!wasDead && creature->GetDead()) || (!wasDying && creature->IsDyingPartyMember())) {
        CGameEffect* blood = Instant(EFFECT_VISUALEFFECT);
        // This may be 0 when no blood colour is found; the visual effect is applied all the same,
        // ahead of the death effect.
        blood->SetInteger(0, BloodVisual(creature));
        target->ApplyEffect(blood, 0, 0);
        CGameEffect* death = Instant(EFFECT_DEATH);
        death->SetInteger(1, 1);
        target->ApplyEffect(death, 0, 0);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyDamageImmunityIncrease(CQVSObject* target, CGameEffect* effect, int) {
    const int32_t percent = effect->GetInteger(1);
    // The null test comes before the percentage test, so without a target the effect is kept even
    // if its percentage is negative.
    if (target == nullptr) {
        return kEffectListHandlerModifierKeep;
    }
    if (percent < 0) {
        return kEffectListHandlerModifierDrop;
    }
    const uint16_t flags = static_cast<uint16_t>(effect->GetInteger(0));
    // The new percentage is added to what the object reports for these damage flags: 30 already
    // there and an effect of 20 pass 50 to the setter. A percentage of 0 is accepted and changes
    // nothing.
    target->SetDamageImmunity(flags, target->GetDamageImmunityByFlags(flags) + percent);
    return kEffectListHandlerModifierKeep;
}

int CQVSEffectListHandler::OnApplyDamageImmunityDecrease(CQVSObject* target, CGameEffect* effect, int) {
    const int32_t percent = effect->GetInteger(1);
    if (target == nullptr) {
        return kEffectListHandlerModifierKeep;
    }
    // A decrease is also refused by plot objects and by creatures immune to it. What passes is
    // subtracted from the same value that increases add to.
    if (percent < 0 || Plot(target) ||
        EffectListHandlerModifierImmune(Creature(target), effect, IMMUNITY_TYPE_DAMAGE_IMMUNITY_DECREASE)) {
        return kEffectListHandlerModifierDrop;
    }
    const uint16_t flags = static_cast<uint16_t>(effect->GetInteger(0));
    target->SetDamageImmunity(flags, target->GetDamageImmunityByFlags(flags) - percent);
    return kEffectListHandlerModifierKeep;
}

namespace {

// Shared by the removal of increases and decreases. The value is worked out afresh from the
// remaining effects, so it does not depend on what the setter made of earlier amounts.
int RecomputeDamageImmunity(CQVSObject* target, CGameEffect* removed) {
    if (target == nullptr) {
        return H::DELETE_EFFECT;
    }
    const int32_t flags = removed->GetInteger(0);
    // Only effects whose integer 0 equals the removed one's count. With increases of 50 and 25 and
    // a decrease of 10 on the same flags, removing the 50 gives 25 - 10 = 15.
    const int sum = SumOthers(target, removed, H::EFFECT_DAMAGE_IMMUNITY_INCREASE, 1, true, flags) -
                    SumOthers(target, removed, H::EFFECT_DAMAGE_IMMUNITY_DECREASE, 1, true, flags);
    target->SetDamageImmunity(static_cast<uint16_t>(flags), sum);
    return H::DELETE_EFFECT;
}

}  // namespace

int CQVSEffectListHandler::OnRemoveDamageImmunityIncrease(CQVSObject* target, CGameEffect* effect) {
    return RecomputeDamageImmunity(target, effect);
}

int CQVSEffectListHandler::OnRemoveDamageImmunityDecrease(CQVSObject* target, CGameEffect* effect) {
    return RecomputeDamageImmunity(target, effect);
}

int CQVSEffectListHandler::OnApplyEnemyAttackBonus(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = Creature(target);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return kEffectListHandlerModifierKeep;
    }
    // Plot status is tested only once the target is known to be a creature with statistics; other
    // targets keep the effect with no bonus recorded.
    if (Plot(target)) {
        return kEffectListHandlerModifierDrop;
    }
    // Bonuses stack, and the amount is added with its sign, so a negative one lowers the total.
    creature->m_pStats->m_nEnemyAttackBonus += effect->GetInteger(0);
    return kEffectListHandlerModifierKeep;
}

int CQVSEffectListHandler::OnRemoveEnemyAttackBonus(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* creature = Creature(target);
    if (creature != nullptr && creature->m_pStats != nullptr) {
        // The total is rebuilt from the other effects of the type, without matching flags, and
        // replaces the cached number outright.
        creature->m_pStats->m_nEnemyAttackBonus = SumOthers(target, effect, EFFECT_ENEMY_ATTACK_BONUS, 0, false, 0);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyPsiResistanceIncrease(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = Creature(target);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return kEffectListHandlerModifierKeep;
    }
    // The cap is applied before the sign test: 150 becomes 128, while -5 stays -5 and is dropped.
    const int value = std::min(effect->GetInteger(0), kPsiResistanceCap);
    if (value < 0) {
        return kEffectListHandlerModifierDrop;
    }
    Refresh(creature);
    // Psi resistance does not stack; the highest bonus counts. After a 20, a 15 stays in the list
    // without changing the value, ready to take over when the 20 is removed.
    if (creature->m_pStats->m_nPsiResistance < value) {
        creature->m_pStats->SetPsiResistance(value);
    }
    return kEffectListHandlerModifierKeep;
}

int CQVSEffectListHandler::OnApplyPsiResistanceDecrease(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = Creature(target);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return kEffectListHandlerModifierKeep;
    }
    if (EffectListHandlerModifierImmune(creature, effect, IMMUNITY_TYPE_PSI_RESISTANCE_DECREASE) ||
        effect->GetInteger(0) < 0 || Plot(target)) {
        return kEffectListHandlerModifierDrop;
    }
    Refresh(creature);
    const int value = std::min(effect->GetInteger(0), kPsiResistanceCap);
    // Penalties follow the same highest-wins rule, held in a field of their own, so bonus and
    // penalty never offset each other here.
    if (value >= creature->m_pStats->m_nPsiResistancePenalty) {
        creature->m_pStats->SetPsiResistancePenalty(value);
    }
    return kEffectListHandlerModifierKeep;
}

int CQVSEffectListHandler::OnRemovePsiResistanceIncrease(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* creature = Creature(target);
    if (creature != nullptr && creature->m_pStats != nullptr) {
        // Passing true leaves out effects with the same id as the removed one, so the resistance
        // falls to the best bonus from another id, or to 0.
        creature->m_pStats->SetPsiResistance(LargestOther(target, effect, EFFECT_PSI_RESISTANCE_INCREASE, true));
        Refresh(creature);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnRemovePsiResistanceDecrease(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* creature = Creature(target);
    if (creature != nullptr && creature->m_pStats != nullptr) {
        // Unlike the bonus, only the removed effect itself is left out; another penalty with the
        // same id still counts.
        creature->m_pStats->SetPsiResistancePenalty(
            LargestOther(target, effect, EFFECT_PSI_RESISTANCE_DECREASE, false));
        Refresh(creature);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyACIncrease(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = Creature(target);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return kEffectListHandlerModifierKeep;
    }
    const int amount = effect->GetInteger(1);
    // The amount is checked before the restriction, so even a bonus limited to some attackers is
    // dropped if it is zero or negative.
    if (amount <= 0) {
        return kEffectListHandlerModifierDrop;
    }
    // A restricted bonus stays in the list but out of the cache, which has no room to say whom it
    // applies to.
    if (VersusRestricted(effect)) {
        return kEffectListHandlerModifierKeep;
    }
    const int kind = effect->GetInteger(0);
    const int slot = ACSlot(kind);
    // In each pair, index 0 holds the bonus and index 1 the penalty.
    int32_t(&pairs)[5][2] = creature->m_pStats->m_nACModifiers;
    if (kind == AC_DODGE) {
        // Dodge bonuses stack, but only those with one of the two flag values reach the cache;
        // others are kept in the list uncached.
        if (DodgeFlags(effect)) {
            pairs[slot][0] += amount;
        }
    } else if (slot >= 0) {
        if (pairs[slot][0] > 0) {
            // Sent when a bonus of this kind is already cached, as the two will not add up.
            // AC_NATURAL itself gives message 189, and a kind one higher gives 190.
            creature->SendFeedbackMessage(kFeedbackNaturalStacks + kind - AC_NATURAL, nullptr);
        }
        // The larger bonus wins: a 3 after a 5 leaves 5, and a 7 after a 5 gives 7.
        pairs[slot][0] = std::max(pairs[slot][0], amount);
    }
    return kEffectListHandlerModifierKeep;
}

int CQVSEffectListHandler::OnApplyACDecrease(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = Creature(target);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return kEffectListHandlerModifierKeep;
    }
    const int amount = effect->GetInteger(1);
    if (EffectListHandlerModifierImmune(creature, effect, IMMUNITY_TYPE_AC_DECREASE) || amount < 1 ||
        Plot(target)) {
        return kEffectListHandlerModifierDrop;
    }
    if (VersusRestricted(effect)) {
        return kEffectListHandlerModifierKeep;
    }
    const int kind = effect->GetInteger(0);
    const int slot = ACSlot(kind);
    int32_t(&pairs)[5][2] = creature->m_pStats->m_nACModifiers;
    if (kind == AC_DODGE) {
        // Dodge penalties add up without the flag test that bonuses go through; the removal code
        // makes the same distinction.
        pairs[slot][1] += amount;
    } else if (slot >= 0) {
        // Penalties are stored as positive amounts, so the larger number is the harsher penalty.
        pairs[slot][1] = std::max(pairs[slot][1], amount);
    }
    return kEffectListHandlerModifierKeep;
}

namespace {

int RemoveAC(CQVSObject* target, CGameEffect* effect, bool increase) {
    CQVSCreature* creature = Creature(target);
    // A restricted effect was never put in the cache, so removing it must leave the cached pairs
    // alone.
    if (creature == nullptr || creature->m_pStats == nullptr || VersusRestricted(effect)) {
        return H::DELETE_EFFECT;
    }
    const int kind = effect->GetInteger(0);
    const int slot = ACSlot(kind);
    const int side = increase ? 0 : 1;
    int32_t(&pairs)[5][2] = creature->m_pStats->m_nACModifiers;
    if (kind == H::AC_DODGE) {
        if (!increase || DodgeFlags(effect)) {
            // Dodge amounts were summed, so the removed one can simply be taken off: 3 and 2
            // cached as 5 leave 3 when the 2 ends.
            pairs[slot][side] -= effect->GetInteger(1);
        }
    } else if (slot >= 0) {
        const uint16_t type = increase ? H::EFFECT_AC_INCREASE : H::EFFECT_AC_DECREASE;
        // A maximum cannot be undone by subtraction, because the cache does not show which effect
        // set it or what came next. The list is searched again for the largest remaining amount of
        // the kind.
        pairs[slot][side] = LargestOtherAC(target, effect, type, kind, !increase);
    }
    return H::DELETE_EFFECT;
}

}  // namespace

int CQVSEffectListHandler::OnRemoveACIncrease(CQVSObject* target, CGameEffect* effect) {
    return RemoveAC(target, effect, true);
}

int CQVSEffectListHandler::OnRemoveACDecrease(CQVSObject* target, CGameEffect* effect) {
    return RemoveAC(target, effect, false);
}
