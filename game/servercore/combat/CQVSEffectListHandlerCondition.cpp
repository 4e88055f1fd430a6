// Handlers of the condition and control effects: entanglement, knockdown,
// disarming, the AI-state mask, deafness, the set-state conditions and
// negative levels. Most are built from smaller effects that carry the
// parent's id, so that removing the parent by id removes the whole group.
// Other objects than creatures keep these effects without any work.
#include <cmath>
#include <cstdlib>

#include "CItemRepository.h"
#include "CQVSArea.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSEffectListHandlerCommon.h"
#include "CQVSItem.h"
#include "CServerAIMaster.h"

using namespace effecthandlers;

namespace {

using H = CQVSEffectListHandler;

// Each mask clears one bit and keeps the rest, since it is combined with AND into a 16-bit field:
// -3 becomes 0xFFFD, -17 becomes 0xFFEF and -257 becomes 0xFEFF.
constexpr int32_t kMaskEntangle = -3;
constexpr int32_t kMaskDeaf = -17;
constexpr int32_t kMaskHeld = -257;
constexpr uint8_t kStateKnockedDown = 14;
constexpr int kMaxNegativeLevels = 100;
constexpr int kAllSkills = 255;
constexpr int kAllSaves = 0;
constexpr int32_t kAnimationKnockdownFront = 10007;
constexpr int32_t kAnimationKnockdownBack = 10005;
constexpr int32_t kEffectListHandlerConditionAnimationCombatReady = 10001;
// About the cosine of 45 degrees, so a creator within 45 degrees of where the target faces counts
// as being in front.
constexpr float kFrontCosine = 0.707f;
// Added to the knockdown's own duration for the AI hold, so a knockdown of 6.0 gives a hold of
// 7.5.
constexpr float kKnockdownHoldExtra = 1.5f;
constexpr uint32_t kEffectListHandlerConditionSlotMainHand = 0x10;

enum EffectListHandlerConditionFeedback {
    kFeedbackImmuneKnockdown = 129,
    kFeedbackImmuneNegativeLevel = 131,
    kFeedbackImmuneDeafness = 140,
    kFeedbackImmuneEntangle = 144,
};

// A derived part with its first three integers.
void ApplyPart(CQVSObject* target, CGameEffect* parent, uint16_t type, int loading, int32_t i0, int32_t i1 = 0,
               int32_t i2 = 0, int32_t i3 = 0) {
    // All four integers are written, so an argument the caller leaves out is stored as 0. What
    // each integer means depends on the effect type: the amount comes first for an attack decrease
    // but second for an ability or skill decrease.
    CGameEffect* part = Derive(parent, type);
    part->SetInteger(0, i0);
    part->SetInteger(1, i1);
    part->SetInteger(2, i2);
    part->SetInteger(3, i3);
    target->ApplyEffect(part, loading, 0);
}

void RefreshVisibleList(CQVSCreature* creature) {
    creature->ClearVisibleList();
    creature->UpdateVisibleList(0);
}

// The protection a creature has against a set-state condition: the
// feedback to send, 0 when it is not protected.
int SetStateProtection(CQVSCreature* c, const CGameEffect* effect, int state, int bypass) {
    auto immune = [&](int kind) { return Immune(c, effect, kind) != 0; };
    auto feat = [&](uint16_t f) { return c->m_pStats->HasFeat(f) != 0; };
    // The conditional binds more loosely than && and ||, so each line reads as (whole test) ?
    // feedback : 0. States 4, 5, 8, 14 and 18 yield to bypass, while 1, 2, 6 and 16 are checked
    // even with it set. State 2 on a creature with feat 200 gives 128 whether or not it is immune
    // to fear.
    switch (state) {
        case 1: return immune(H::IMMUNITY_TYPE_CONFUSED) ? 137 : 0;
        case 2: return immune(H::IMMUNITY_TYPE_FEAR) || feat(200) ? 128 : 0;
        case 4: return !bypass && (immune(H::IMMUNITY_TYPE_STUN) || feat(99) || feat(100)) ? 138 : 0;
        case 5: return !bypass && (immune(H::IMMUNITY_TYPE_PARALYSIS) || feat(100)) ? 130 : 0;
        case 6: return immune(H::IMMUNITY_TYPE_SLEEP) ? 135 : 0;
        case 8: return !bypass && (feat(98) || feat(200)) ? 227 : 0;
        case 14: return !bypass && immune(H::IMMUNITY_TYPE_KNOCKDOWN) ? 129 : 0;
        case 16: return immune(H::IMMUNITY_TYPE_AUTOMECH_CONFUSED) ? 231 : 0;
        case 18: return !bypass && immune(H::IMMUNITY_TYPE_MIND_AFFECTING) ? 132 : 0;
        default: return 0;
    }
}

// The answer may be null, either for want of a creature or of a combat round, so the caller must
// test it before writing to the breakdown.
CQVSCombatAttackData* CurrentAttackOf(CQVSCreature* creature) {
    return creature != nullptr && creature->m_pcCombatRound != nullptr ? creature->m_pcCombatRound->GetCurrentAttack()
                                                                       : nullptr;
}

// Every set-state-internal effect of the creature goes, with its parts.
void RemoveStateInternals(CQVSCreature* creature) {
    // One removal by id can take several entries out of the list, so the index cannot be trusted
    // afterwards and the scan starts again at 0. A refused removal steps on instead, or the loop
    // would retry the same entry for good.
    for (int i = 0; i < creature->m_appliedEffects.m_nCount;) {
        CGameEffect* e = creature->m_appliedEffects[i];
        if (e->m_nType != H::EFFECT_SETSTATE_INTERNAL) {
            ++i;
            continue;
        }
        // By id, so that the parts the internal effect made go with it.
        i = creature->RemoveEffectById(e->m_nID) ? 0 : i + 1;
    }
}

// Built with NewEffect and not with Derive, so it is not one of the parts that leave with the
// set-state effect. Whoever ends the state must call RemoveStateInternals, which finds it by its
// type.
void ApplyStateInternal(CQVSCreature* creature, uint16_t durationType, uint64_t creator, int32_t powerId,
                        uint8_t state, int loading) {
    CGameEffect* internal = NewEffect(H::EFFECT_SETSTATE_INTERNAL, durationType, creator);
    internal->m_bExpose = 0;
    internal->m_nSpellId = powerId;
    internal->SetInteger(0, state);
    creature->ApplyEffect(internal, loading, 0);
}

// Removes the item from the target and leaves it to the rules of a disarm:
// it goes to the taker (or, with none, lands near the target) when it may
// be dropped, else it is destroyed when it may be.
void DestroyItemSoon(CQVSObject* target, CQVSItem* item) {
    // The item is not deleted here: an event with a delay of 0 asks for it. The callers have
    // already taken the item off the creature.
    if (item->m_bDestroyable) {
        CQVSObject::PostAIEvent(0, target->m_idSelf, item->m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    }
}

// The distance runs from 0.0 to 2.4 in steps of 0.1, and a second draw picks the sign. A first
// draw of 42 gives 42 % 25 = 17, so 1.7, or -1.7 when the second draw is even.
float RandomOffset() {
    const float distance = static_cast<float>(std::rand() % 25) / 10.0f;
    return (std::rand() & 1) ? distance : -distance;
}

// Used when nobody takes the weapon. It leaves the target first, and then either lands on the
// ground near it or, when it may not be dropped or there is no area, goes to DestroyItemSoon.
void KnockAway(CQVSCreature* target, CQVSItem* item) {
    target->RemoveItem(item, 0, 1, nullptr);
    if (!item->GetFlag(CQVSItem::kFlagDropable)) {
        DestroyItemSoon(target, item);
        return;
    }
    // Ownership is cleared before the item is put on the ground, so that it does not lie there
    // still naming its last holder.
    item->SetPossessor(kNoObject, 1, 1, kNoObject);
    CQVSArea* area = target->GetArea();
    if (area == nullptr) {
        DestroyItemSoon(target, item);
        return;
    }
    Vector spot(target->m_vPosition.x + RandomOffset(), target->m_vPosition.y + RandomOffset(),
                target->m_vPosition.z);
    Vector safe;
    // When no safe location is found, the random spot is used as it is.
    if (area->ComputeSafeLocation(spot, 20.0f, target->m_idSelf, 1, &safe)) {
        spot = safe;
    }
    item->AddToArea(area, spot.x, spot.y, area->ComputeHeight(spot, 1) + 0.2f, 1);
}

// The weapon goes into the taker's carried items, not into the hand. The possessor is changed only
// after the repository has accepted it.
void TakeWeapon(CQVSCreature* target, CQVSCreature* taker, CQVSItem* item) {
    target->RemoveItem(item, 0, 1, nullptr);
    if (!item->GetFlag(CQVSItem::kFlagDropable)) {
        DestroyItemSoon(target, item);
        return;
    }
    CQVSItem* taken = item;
    CItemRepository* carried = taker->GetItemRepository(1);
    // AddItem is given the address of the pointer and may change it, so the possessor is set
    // through taken as it stands after the call, and a null is passed over. A missing repository
    // or a refusal leads on to the drop below.
    if (carried != nullptr && carried->AddItem(&taken, 1, 0, 1)) {
        if (taken != nullptr) {
            taken->SetPossessor(taker->m_idSelf, 1, 1, kNoObject);
        }
        return;
    }
    // The taker cannot carry it: it drops at the taker's feet.
    if (CQVSArea* area = target->GetArea()) {
        item->AddToArea(area, taker->m_vPosition.x, taker->m_vPosition.y, taker->m_vPosition.z + 0.1f, 1);
    } else {
        DestroyItemSoon(target, item);
    }
}

}  // namespace

// ---- Entanglement ----

int CQVSEffectListHandler::OnApplyEntangled(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    // Immunity is tested before the plot flag, so an immune creature produces feedback even when
    // it is a plot object, while a plot object that is not immune drops the effect silently.
    if (Immune(c, effect, IMMUNITY_TYPE_ENTANGLE)) {
        SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneEntangle);
        return kDrop;
    }
    if (c->m_bPlotObject) {
        return kDrop;
    }
    c->ClearAllActions(0);
    // The three parts are an attack penalty of 2, a dexterity penalty of 4 and the AI mask. They
    // share the parent's id, which is why OnRemoveEntangled has no penalty to give back.
    ApplyPart(c, effect, EFFECT_ATTACK_DECREASE, loading, 2, ATTACK_BONUS_MISC, AnyRace());
    ApplyPart(c, effect, EFFECT_ABILITY_DECREASE, loading, EFFECT_ABILITY_DEXTERITY, 4);
    ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, kMaskEntangle);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveEntangled(CQVSObject* target, CGameEffect*) {
    CQVSCreature* c = AsCreature(target);
    // A creature without stats is treated like a non-player one and has its visible list rebuilt.
    if (c != nullptr && (c->m_pStats == nullptr || !c->m_pStats->m_bIsPC)) {
        RefreshVisibleList(c);
    }
    return DELETE_EFFECT;
}

// ---- Knockdown ----

int CQVSEffectListHandler::OnApplyKnockdown(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    if (Immune(c, effect, IMMUNITY_TYPE_KNOCKDOWN)) {
        SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneKnockdown);
        return kDrop;
    }
    // A creature already in the knocked-down state drops a second knockdown, so durations do not
    // stack and the fall is not played again.
    if (c->m_bPlotObject || c->m_nCreatureState == kStateKnockedDown) {
        return kDrop;
    }
    // The effect stays on a fallen creature but gets no parts, pause or animation.
    if (Fallen(c)) {
        return kKeep;
    }
    if (c->m_pcCombatRound != nullptr) {
        c->m_pcCombatRound->SetRoundPaused(1, effect->m_oidCreator);
        c->m_pcCombatRound->SetPauseTimer(0, 1);
    }
    // The hold is a part of its own because it must outlast the knockdown by kKnockdownHoldExtra.
    CGameEffect* hold = Derive(effect, EFFECT_SET_AI_STATE);
    hold->m_fDuration = effect->m_fDuration + kKnockdownHoldExtra;
    hold->SetInteger(0, kMaskHeld);
    c->ApplyEffect(hold, loading, 0);
    c->m_bCommandable = 0;

    CGameEffect* state = Derive(effect, EFFECT_SETSTATE);
    // The state goes through OnApplySetState like any other, which adds its own held mask and the
    // internal effect. It must be applied before the animation is set further down.
    state->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    state->SetInteger(0, kStateKnockedDown);
    c->ApplyEffect(state, 0, 0);

    // The fall plays over the knocked-down pose the state just set.
    int32_t animation = kAnimationKnockdownFront;
    if (CQVSObject* creator = FindObject(effect->m_oidCreator)) {
        Vector toCreator = creator->m_vPosition - c->m_vPosition;
        const float length = std::sqrt(toCreator.x * toCreator.x + toCreator.y * toCreator.y + toCreator.z * toCreator.z);
        const Vector& f = c->m_vOrientation;
        const float facing = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        // A creator on the same spot, or a zero facing vector, would divide by zero, so both count
        // as in front. Facing (1, 0, 0) with the creator at offset (4, 3, 0), the cosine is 4 / 5
        // = 0.8 and the front fall plays; at (3, 4, 0) it is 0.6 and the back one does.
        const float dot = length > 0.0f && facing > 0.0f
                              ? (toCreator.x * f.x + toCreator.y * f.y + toCreator.z * f.z) / (length * facing)
                              : 1.0f;
        animation = dot >= kFrontCosine ? kAnimationKnockdownFront : kAnimationKnockdownBack;
    }
    c->SetAnimation(animation);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveKnockdown(CQVSObject* target, CGameEffect*) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    if (c->m_pcCombatRound != nullptr && c->m_pcCombatRound->m_bRoundPaused) {
        c->m_pcCombatRound->SetRoundPaused(0, kNoObject);
        c->m_pcCombatRound->SetPauseTimer(0, 0);
    }
    // A creature that fell while knocked down keeps its pose and stays out of command; the others
    // stand ready and can be commanded again.
    if (!Fallen(c)) {
        c->SetAnimation(kEffectListHandlerConditionAnimationCombatReady);
        c->m_bCommandable = 1;
    }
    return DELETE_EFFECT;
}

// ---- Disarm ----

int CQVSEffectListHandler::OnApplyDisarm(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || !c->m_bDisarmable) {
        return DELETE_EFFECT;
    }
    CQVSItem* weapon = c->GetItemInSlot(kEffectListHandlerConditionSlotMainHand);
    if (weapon == nullptr) {
        return DELETE_EFFECT;
    }
    CQVSCreature* taker = FindCreature(effect->m_oidCreator);
    // The weapon is taken over only when integer 0 is 1 and the creator is another creature with
    // an empty main hand. In the other cases it is knocked to the ground.
    if (effect->GetInteger(0) == 1 && taker != nullptr && taker != c &&
        taker->GetItemInSlot(kEffectListHandlerConditionSlotMainHand) == nullptr) {
        TakeWeapon(c, taker, weapon);
    } else {
        KnockAway(c, weapon);
    }
    return DELETE_EFFECT;
}

// OnApplyDisarm answers DELETE_EFFECT on every path, so no lasting change is left to undo here.
int CQVSEffectListHandler::OnRemoveDisarm(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

// ---- AI state and deafness ----

int CQVSEffectListHandler::OnApplySetAIState(CQVSObject* target, CGameEffect* effect, int) {
    if (CQVSCreature* c = AsCreature(target)) {
        // AND can only clear bits, so the order in which masks arrive does not matter:
        // entanglement and deafness together give 0xFFFD & 0xFFEF = 0xFFED.
        c->m_nAIStateMask = static_cast<uint16_t>(c->m_nAIStateMask & effect->GetInteger(0));
    }
    return kKeep;
}

// A cleared bit cannot simply be set again, as another effect may also want it clear. The mask is
// therefore rebuilt from 0xFFFF with the masks of the remaining effects.
int CQVSEffectListHandler::OnRemoveSetAIState(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    // A mask of 0 is left alone. KillCreature sets it before it strips the effects, and a rebuild
    // here would hand AI bits back to a dead creature.
    if (c == nullptr || c->m_nAIStateMask == 0) {
        return DELETE_EFFECT;
    }
    uint16_t mask = 0xFFFF;
    for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = c->m_appliedEffects[i];
        // The effect being removed may still be in the list, so it is skipped by pointer. Removing
        // entanglement from a creature that is also deaf gives 0xFFEF.
        if (e != effect && e->m_nType == EFFECT_SET_AI_STATE) {
            mask = static_cast<uint16_t>(mask & e->GetInteger(0));
        }
    }
    c->m_nAIStateMask = mask;
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyDeaf(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    if (Immune(c, effect, IMMUNITY_TYPE_DEAFNESS)) {
        SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneDeafness);
        return kDrop;
    }
    if (c->m_bPlotObject) {
        return kDrop;
    }
    ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, kMaskDeaf);
    // The second part adds an arcane spell failure of 20. Both parts go with the parent's id.
    ApplyPart(c, effect, EFFECT_ARCANE_SPELL_FAILURE, loading, 20);
    return kKeep;
}

// ---- Set state ----

int CQVSEffectListHandler::OnApplySetState(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || c->m_pStats == nullptr) {
        return kKeep;
    }
    // Integer 1 lets the effect past the link immunity and past those cases in SetStateProtection
    // that heed bypass.
    const int bypass = effect->GetInteger(1) != 0;
    if (!bypass && c->m_pStats->GetEffectLinkImmunity(effect)) {
        return kDrop;
    }
    const int state = effect->GetInteger(0);
    CQVSCreature* creator = FindCreature(effect->m_oidCreator);
    CQVSCombatAttackData* attack = CurrentAttackOf(creator);
    if (attack != nullptr) {
        // The state is recorded in the creator's current attack before protection is checked, so
        // an attack whose effect is resisted still shows which state it tried to set.
        attack->m_cBreakdown.m_nEffect[1] = state;
    }
    if (const int feedback = SetStateProtection(c, effect, state, bypass)) {
        if (attack != nullptr) {
            attack->m_cBreakdown.m_bEffectImmune = 1;
        }
        SendBothFeedback(c, effect->m_oidCreator, feedback);
        return kDrop;
    }
    // The held mask is added before the states are compared, so a weaker condition also holds the
    // creature and goes on doing so if the stronger one ends first.
    ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, kMaskHeld);
    // The higher number wins. With state 5 active, an incoming 4 adds only its mask, while an
    // incoming 8 replaces the state and its internal effect.
    if (c->m_nCreatureState >= state) {
        return kKeep;
    }
    c->m_nCreatureState = static_cast<uint8_t>(state);
    // The old internal effect must go before the new one is added, so that the creature carries
    // just the one for its current state.
    RemoveStateInternals(c);
    ApplyStateInternal(c, CGameEffect::DURATION_TYPE_INNATE, effect->m_oidCreator, effect->m_nSpellId,
                       static_cast<uint8_t>(state), loading);
    return kKeep;
}

// Falls back to the strongest set-state effect still on the creature. With states 5 and 8 active,
// removing the 8 brings back 5; with nothing left the state is 0 and the creature can be
// commanded.
int CQVSEffectListHandler::OnRemoveSetState(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    c->m_bCommandable = 1;
    c->m_nCreatureState = 0;
    const CGameEffect* strongest = nullptr;
    for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = c->m_appliedEffects[i];
        if (e != effect && e->m_nType == EFFECT_SETSTATE &&
            (strongest == nullptr || e->GetInteger(0) > strongest->GetInteger(0))) {
            strongest = e;
        }
    }
    // State and creator are copied out before RemoveStateInternals changes the effect list. After
    // that call the pointer is compared with null but not followed.
    const int state = strongest != nullptr ? strongest->GetInteger(0) : 0;
    const uint64_t creator = strongest != nullptr ? strongest->m_oidCreator : kNoObject;
    RemoveStateInternals(c);
    if (strongest != nullptr) {
        c->m_nCreatureState = static_cast<uint8_t>(state);
        c->m_bCommandable = 0;
        ApplyStateInternal(c, CGameEffect::DURATION_TYPE_PERMANENT, creator, -1, static_cast<uint8_t>(state), 0);
    }
    return DELETE_EFFECT;
}

// ---- Negative levels ----

int CQVSEffectListHandler::OnApplyNegativeLevel(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || c->m_pStats == nullptr) {
        return kKeep;
    }
    const int levels = effect->GetInteger(0);
    // Checked before immunity, so an oversized effect is dropped without feedback. Exactly 100
    // still passes.
    if (levels > kMaxNegativeLevels) {
        return kDrop;
    }
    if (Immune(c, effect, IMMUNITY_TYPE_NEGATIVE_LEVEL)) {
        SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneNegativeLevel);
        return kDrop;
    }
    ApplyPart(c, effect, EFFECT_ATTACK_DECREASE, loading, levels, ATTACK_BONUS_MISC, AnyRace());
    ApplyPart(c, effect, EFFECT_SAVING_THROW_DECREASE, loading, levels, kAllSaves, 0, AnyRace());
    ApplyPart(c, effect, EFFECT_SKILL_DECREASE, loading, kAllSkills, levels, AnyRace());

    CQVSCreatureStats* s = c->m_pStats;
    int slot = 0;
    // Finds the class with the highest level. The comparison is strict, so the earlier slot wins a
    // tie: levels 5, 8, 8 pick slot 1.
    for (int i = 1; i < s->m_nNumMultiClasses && i < CQVSCreatureStats::kMaxClasses; ++i) {
        if (s->m_ClassInfo[i].m_nLevel > s->m_ClassInfo[slot].m_nLevel) {
            slot = i;
        }
    }
    // The count is a byte: it holds at its top rather than wrap round.
    const int total = s->m_ClassInfo[slot].m_nNegativeLevels + (levels > 0 ? levels : 0);
    // A count of 250 with 10 more levels gives 260 and is stored as 255.
    s->m_ClassInfo[slot].m_nNegativeLevels = static_cast<uint8_t>(total > 255 ? 255 : total);
    // The slot is kept in the effect because another class may be the highest by the time of
    // removal, and OnRemoveNegativeLevel must take the levels off the class that received them.
    effect->SetInteger(1, slot);
    // Read after the count was raised. A level of 0 kills through a death effect with integer 0
    // set, which KillCreature reads as leave to destroy the body.
    if (s->GetLevel(1) == 0) {
        CGameEffect* death = NewEffect(EFFECT_DEATH, CGameEffect::DURATION_TYPE_INSTANTANEOUS, effect->m_oidCreator);
        death->SetInteger(0, 1);
        death->SetInteger(1, 1);
        c->ApplyEffect(death, loading, 0);
    }
    if (CQVSCreature* creator = FindCreature(effect->m_oidCreator)) {
        CGameEffect* gain = NewEffect(EFFECT_TEMPORARY_HITPOINTS, CGameEffect::DURATION_TYPE_PERMANENT,
                                      creator->m_idSelf);
        // The creator gains five temporary hit points a level, so 2 levels give 10.
        gain->SetInteger(0, 5 * levels);
        creator->ApplyEffect(gain, 0, 0);
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveNegativeLevel(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    const int slot = effect->GetInteger(1);
    // The slot comes back out of the effect, so its range is checked before it indexes the class
    // array.
    if (c == nullptr || c->m_pStats == nullptr || slot < 0 || slot >= CQVSCreatureStats::kMaxClasses) {
        return DELETE_EFFECT;
    }
    uint8_t& count = c->m_pStats->m_ClassInfo[slot].m_nNegativeLevels;
    const int levels = effect->GetInteger(0) > 0 ? effect->GetInteger(0) : 0;
    // Stops at 0 instead of wrapping the byte: a count of 3 less 5 levels gives 0, not 254.
    count = static_cast<uint8_t>(count > levels ? count - levels : 0);
    return DELETE_EFFECT;
}
