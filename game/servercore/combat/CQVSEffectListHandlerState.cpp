// Handlers of the state, control and marker effects: the internal parts of
// haste, slow and the set-state conditions, curse, silence and taunt; the
// markers other systems read (skills, racial type, walk animation, speed
// limit, bonus feats, effect icons); dispelling; bleeding while dying and
// from wounds; and effects that act once (link, light, vampiric
// regeneration, time stop, summoning a party member).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "C2DA.h"
#include "CEffectIconObject.h"
#include "CQVSArea.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSEffectListHandlerCommon.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CServerAIMaster.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"

using namespace effecthandlers;

namespace {

using H = CQVSEffectListHandler;

// Two places depend on this one value: OnRemoveHasteOrSlow stamps it on the internal effect it
// creates, and Dispellable accepts only effects that carry it.
constexpr uint16_t kEffectListHandlerStateSubtypeTracked = 8;
// The masks are negative because they are written as all bits set minus a few. In two's complement
// -3 is ~2, so only bit 1 is clear; -9 is ~8, so only bit 3; -15 is ~14, so bits 1 to 3; -351 is
// ~350, so bits 1, 2, 3, 4, 6 and 8. A new mask has to be built the same way, as the complement of
// the bits to take away.
constexpr int32_t kMaskMoveLocked = -3;
constexpr int32_t kMaskSilenced = -9;
constexpr int32_t kMaskParalysed = -15;
constexpr int32_t kEffectListHandlerStateMaskAsleep = -351;
constexpr int32_t kVisualFrightened = 1007;
constexpr int32_t kVisualStunned = 2002;
constexpr int32_t kEffectListHandlerStateVisualBloodRed = 158;
constexpr int32_t kEffectListHandlerStateVisualBloodGreen = 159;
constexpr int32_t kEffectListHandlerStateVisualBloodYellow = 160;
constexpr int kFeedbackImmuneCurse = 141;
constexpr int kFeedbackImmuneSilence = 145;
constexpr int kMessageDispelled = 15;
constexpr int kImmunitySkillDecrease = 27;
// Seconds between two points lost to a wound: each wound effect lasts this long and costs its
// point when it is removed.
constexpr float kWoundInterval = 6.0f;
constexpr float kSummonPartyReach = 10.0f;
constexpr uint8_t kPauseTimeStop = 1;

// Builds one part of a compound effect from its parent and puts it on the target at once. Only the
// listed integers are written, so the others stay as Derive left them, and an empty list is valid.
// The loading flag is passed through so that the part is applied under the same condition as its
// parent.
void ApplyPart(CQVSObject* target, CGameEffect* parent, uint16_t type, int loading,
               std::initializer_list<std::pair<int, int32_t>> integers) {
    CGameEffect* part = Derive(parent, type);
    for (const auto& [index, value] : integers) {
        part->SetInteger(index, value);
    }
    target->ApplyEffect(part, loading, 0);
}

// The amount is positive for both directions: the effect type says whether armour class goes up or
// down. Slow passes 2 with EFFECT_AC_DECREASE, haste passes 4 with EFFECT_AC_INCREASE.
void ApplyACPart(CQVSObject* target, CGameEffect* parent, uint16_t type, int32_t amount, int loading) {
    ApplyPart(target, parent, type, loading,
              {{0, H::AC_DODGE}, {1, amount}, {2, AnyRace()}, {5, H::DAMAGE_FLAG_PHYSICAL}});
}

// Clearing comes first so that the update rebuilds the list from empty instead of comparing
// against entries gathered while the state was active.
void EffectListHandlerStateRefreshVisibleList(CQVSCreature* creature) {
    creature->ClearVisibleList();
    creature->UpdateVisibleList(0);
}

// Maps the letter in the creature's appearance row to a visual effect number. A missing table, a
// missing entry and a letter other than R, G or Y all give 0, and ShowBleeding still applies its
// visual effect with that 0.
int EffectListHandlerStateBloodVisual(CQVSCreature* creature) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                          : nullptr;
    CQelString colour;
    if (table == nullptr || !table->GetCQelStringEntry(creature->m_nAppearance, CQelString("BLOODCOLR"), &colour)) {
        return 0;
    }
    if (colour == CQelString("R")) {
        return kEffectListHandlerStateVisualBloodRed;
    }
    if (colour == CQelString("G")) {
        return kEffectListHandlerStateVisualBloodGreen;
    }
    return colour == CQelString("Y") ? kEffectListHandlerStateVisualBloodYellow : 0;
}

void ShowBleeding(CQVSCreature* creature) {
    CGameEffect* visual = NewEffect(H::EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_INSTANTANEOUS, creature->m_idSelf);
    visual->SetInteger(0, EffectListHandlerStateBloodVisual(creature));
    creature->ApplyEffect(visual, 0, 0);
}

// The creator is passed in rather than taken from the creature, so a death by bleeding keeps the
// creator of the effect that caused it.
void ApplyDeath(CQVSCreature* creature, uint64_t creator) {
    CGameEffect* death = NewEffect(H::EFFECT_DEATH, CGameEffect::DURATION_TYPE_INSTANTANEOUS, creator);
    death->SetInteger(0, 0);
    death->SetInteger(1, 1);
    creature->ApplyEffect(death, 0, 0);
}

// A party member below 1 hit point, temporary ones counted.
bool DownPartyMember(CQVSCreature* creature) {
    return creature->m_bPartyMember && creature->GetCurrentHitPoints(0) < 1;
}

// Gives 0 for a missing creature or missing stats, so the dispel code can add the result without
// checking first.
uint8_t TotalLevel(CQVSCreature* creature) {
    return creature != nullptr && creature->m_pStats != nullptr ? creature->m_pStats->GetLevel(0) : 0;
}

// 1 when the effect's expiry time has come on the object's clock.
bool Expired(CQVSObject* object, const CGameEffect* effect) {
    // Without a server or timer the effect counts as not expired, which in OnRemoveWounding means
    // the wound is not renewed.
    CServerQelAppInternal* server = Server();
    CWorldTimer* timer = server != nullptr ? server->GetActiveTimer(object->m_idSelf) : nullptr;
    if (timer == nullptr) {
        return false;
    }
    unsigned day = 0;
    unsigned time = 0;
    timer->GetWorldTime(&day, &time);
    // The comparison yields -1 only while the current time is before the expiry time, so the exact
    // moment of expiry already counts as expired.
    return timer->CompareWorldTimes(day, time, effect->m_nExpiryCalendarDay, effect->m_nExpiryTimeOfDay) != -1;
}

// Without rules the roll is 1, the lowest result, so a dispel check is then decided by levels
// alone.
int RollD20() { return g_pRules != nullptr ? g_pRules->RollDice(1, 20) : 1; }

// Dispellable: made by a power (subtype kind 8) and lasting.
bool Dispellable(const CGameEffect* effect) {
    // Innate and instantaneous effects fail the duration test even with the right subtype. That
    // keeps the internal haste and slow effects out of reach: a dispel has to take the haste or
    // slow itself, whose removal then settles the internal one.
    const uint16_t duration = effect->GetDurationType();
    return effect->GetSubType() == kEffectListHandlerStateSubtypeTracked &&
           (duration == CGameEffect::DURATION_TYPE_TEMPORARY ||
            duration == CGameEffect::DURATION_TYPE_PERMANENT);
}

// Does nothing when no player owns the object, so callers can pass any creature's id, including
// one run by the server.
void SendToOwningPlayer(uint64_t objectId, int minor, CQVCCMessageData* data) {
    CServerQelAppInternal* server = Server();
    CQVSPlayer* player = server != nullptr ? server->GetClientObjectByObjectId(objectId) : nullptr;
    if (player != nullptr && server->m_pQVSMessage != nullptr) {
        server->m_pQVSMessage->SendServerToPlayerCCMessage(player->m_nPlayerID, static_cast<uint8_t>(minor), data,
                                                           nullptr);
    }
}

void RunEndRoundScript(CQVSCreature* creature) {
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(creature->m_sScripts[CQVSCreature::SCRIPT_END_ROUND],
                                     static_cast<uint32_t>(creature->m_idSelf), 1);
    }
}

// Adds up integer 0 of the target's effects of the given type, leaving out the one passed in.
// Neither the creator nor a level takes part in the sum. The exclusion is needed because an effect
// is still in the list while its remove handler runs.
int CreatorsOtherLevelTotal(CQVSObject* target, const CGameEffect* effect, uint16_t type) {
    int sum = 0;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = target->m_appliedEffects[i];
        if (e != effect && e->m_nType == type) {
            sum += e->GetInteger(0);
        }
    }
    return sum;
}

}  // namespace

// ---- Haste and slow: the balance and its internal effects ----

int CQVSEffectListHandler::OnRemoveHasteOrSlow(CQVSObject* target, CGameEffect* effect) {
    // Haste and slow cancel out one for one, and only the sign of the balance matters: above zero
    // one internal haste is in force, below zero one internal slow, at zero neither. This handler
    // works out the sign before and after the removal and changes the internal effect only when
    // the two differ.
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    // No effect is excluded from the counts, so n still includes the one being removed and is the
    // balance before removal. Line by line below, taking off a haste lowers it by one and taking
    // off a slow raises it by one.
    const int n = CountOthers(c, nullptr, EFFECT_HASTE) - CountOthers(c, nullptr, EFFECT_SLOW);
    auto clamp = [](int x) { return x >= 1 ? 1 : (x <= -1 ? -1 : 0); };
    const int before = clamp(n);
    const int after = clamp(effect->m_nType == EFFECT_HASTE ? n - 1 : n + 1);
    // With two hastes and no slow, n is 2; removing one haste leaves 1, both clamp to 1, and the
    // internal haste stays as it is.
    if (before == after) {
        return DELETE_EFFECT;
    }
    // A changed sign with n not zero means the balance went from 1 or -1 to 0, so the internal
    // effect of the old side has to go. With a single haste, n is 1 and becomes 0, and
    // EFFECT_HASTE_INTERNAL is removed by its id.
    if (n != 0) {
        if (CGameEffect* internal = FirstOther(c, nullptr, n > 0 ? EFFECT_HASTE_INTERNAL : EFFECT_SLOW_INTERNAL)) {
            c->RemoveEffectById(internal->m_nID);
        }
        return DELETE_EFFECT;
    }
    // Here n was 0, so the removal uncovers the other side. With one haste and one slow, taking
    // off the slow gives 1 and an internal haste is created. Its duration is innate, so it carries
    // no expiry of its own and lasts until a later change of the balance removes it.
    CGameEffect* internal = NewEffect(after == 1 ? EFFECT_HASTE_INTERNAL : EFFECT_SLOW_INTERNAL,
                                      CGameEffect::DURATION_TYPE_INNATE, effect->m_oidCreator);
    internal->SetSubType(kEffectListHandlerStateSubtypeTracked);
    internal->m_bExpose = 0;
    c->ApplyEffect(internal, 0, 0);
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyHasteInternal(CQVSObject* target, CGameEffect* effect, int loading) {
    if (CQVSCreature* c = AsCreature(target)) {
        // The numbers for haste are set here, not on the haste effect: speed 150 and 4 points of
        // dodge armour class. Each part is an effect of its own and passes through the handler of
        // its own type.
        ApplyPart(c, effect, EFFECT_MOVEMENT_SPEED_INCREASE, loading, {{0, 150}});
        ApplyACPart(c, effect, EFFECT_AC_INCREASE, 4, loading);
    }
    return kKeep;
}

// Nothing to undo by hand: applying changed the creature only through derived parts, and each of
// those is a separate effect with its own remove handler. The same holds for the slow, curse,
// taunt and light handlers that just return DELETE_EFFECT.
int CQVSEffectListHandler::OnRemoveHasteInternal(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplySlowInternal(CQVSObject* target, CGameEffect* effect, int loading) {
    if (CQVSCreature* c = AsCreature(target)) {
        ApplyPart(c, effect, EFFECT_MOVEMENT_SPEED_DECREASE, loading, {{0, 50}});
        ApplyACPart(c, effect, EFFECT_AC_DECREASE, 2, loading);
        ApplyPart(c, effect, EFFECT_ATTACK_DECREASE, loading, {{0, 2}, {1, ATTACK_BONUS_MISC}, {2, AnyRace()}});
        ApplyPart(c, effect, EFFECT_SAVING_THROW_DECREASE, loading, {{0, 2}, {1, 2}, {3, AnyRace()}});
        // Takes no integers because the presence of this part is its whole meaning. On a plot
        // creature its handler drops it, while the other parts of slow are judged by their own
        // handlers.
        ApplyPart(c, effect, EFFECT_LIMIT_MOVEMENT_SPEED, loading, {});
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveSlowInternal(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

// ---- Link ----

int CQVSEffectListHandler::OnApplyLink(CQVSObject* target, CGameEffect* effect, int loading) {
    // Has to run while both link pointers are still set; after the detaching below the link no
    // longer knows its children.
    effect->UpdateLinked();
    CGameEffect* first = effect->m_pLinkLeft;
    CGameEffect* second = effect->m_pLinkRight;
    // The children belong to the target's list from here on.
    effect->m_pLinkLeft = nullptr;
    effect->m_pLinkRight = nullptr;
    // The left child is applied before the right one. A child may itself be a link, in which case
    // applying it splits it again, so a whole tree of links ends up as single effects. Without a
    // target there is no list to take the children, and they are deleted here.
    for (CGameEffect* child : {first, second}) {
        if (child == nullptr) {
            continue;
        }
        if (target != nullptr) {
            target->ApplyEffect(child, loading, 0);
        } else {
            delete child;
        }
    }
    return DELETE_EFFECT;
}

// ---- Set state internal ----

int CQVSEffectListHandler::OnApplySetStateInternal(CQVSObject* target, CGameEffect* effect, int loading) {
    // Turns a state number into concrete parts: an AI mask, a visual effect or a saving throw
    // penalty. State 9 is handled apart and returns early; the others first lose their queued
    // actions and then go through the switch.
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    c->m_nHeartbeatDay = 0;
    c->m_nHeartbeatTime = 1;
    const int state = effect->GetInteger(0);
    // State 9 leaves the creature's actions and commandable flag alone. It only sets the mask and
    // then reports the state in the creator's current attack, so the attack's feedback can show
    // it. If the creator is gone or has no combat round, the report is skipped and the state still
    // holds.
    if (state == 9) {
        ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, {{0, kMaskMoveLocked}});
        c->RecomputeAmbientAnimationState();
        CQVSCreature* creator = FindCreature(effect->m_oidCreator);
        if (creator != nullptr && creator->m_pcCombatRound != nullptr) {
            CQVSCombatAttackData* attack = creator->m_pcCombatRound->GetAttack(creator->m_pcCombatRound->m_nCurrentAttack);
            attack->m_cBreakdown.m_bEffectRecordPresent = 1;
            attack->m_cBreakdown.m_nEffect[1] = 9;
            creator->SetAttackSummaryFeedbackEffectData(nullptr, c);
        }
        return kKeep;
    }
    // The flag is raised just for the clearing and lowered right after, so that a creature already
    // made uncommandable by an earlier state can still have its actions cleared. The combat round
    // keeps its own actions, which are removed separately.
    c->m_bCommandable = 1;
    c->ClearAllActions(1);
    if (c->m_pcCombatRound != nullptr) {
        c->m_pcCombatRound->RemoveAllActions();
    }
    c->m_bCommandable = 0;
    // Starts true and is turned off by the cases that set no AI mask, state 2 and the default,
    // since they give no reason to work out the ambient animation again.
    bool ambient = true;
    switch (state) {
        case 2:
            ApplyPart(c, effect, EFFECT_SAVING_THROW_DECREASE, loading, {{0, 2}, {1, 0}, {3, AnyRace()}});
            ambient = false;
            break;
        case 3:
            ApplyPart(c, effect, EFFECT_VISUALEFFECT, loading, {{0, kVisualFrightened}});
            ApplyPart(c, effect, EFFECT_SAVING_THROW_DECREASE, loading, {{0, 2}, {1, 0}, {3, AnyRace()}});
            ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, {{0, kMaskMoveLocked}});
            break;
        // These three states share one mask and one visual effect; the state number itself stays
        // in integer 0 of the parent, where the remove handler reads it.
        case 4:
        case 18:
        case 19:
            ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, {{0, kMaskMoveLocked}});
            ApplyPart(c, effect, EFFECT_VISUALEFFECT, loading, {{0, kVisualStunned}});
            break;
        case 5:
            ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, {{0, kMaskParalysed}});
            break;
        case 6:
            ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, {{0, kEffectListHandlerStateMaskAsleep}});
            break;
        case 7:
        case 8:
        case 10:
        case 14:
        case 15:
        case 17:
            ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, {{0, kMaskMoveLocked}});
            break;
        // A state without a case gets no parts, but its actions were already cleared above and the
        // effect is kept.
        default:
            ambient = false;
            break;
    }
    if (ambient) {
        c->RecomputeAmbientAnimationState();
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveSetStateInternal(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    const int state = effect->GetInteger(0);
    // These states run the end-of-round script when they lift, so the creature can choose
    // something to do after its actions were cleared. States 12 and 13 only refresh the animation;
    // 2 and 11 do neither.
    if (state == 1 || (state >= 3 && state <= 10) || (state >= 14 && state <= 19)) {
        RunEndRoundScript(c);
        c->RecomputeAmbientAnimationState();
    } else if (state == 12 || state == 13) {
        c->RecomputeAmbientAnimationState();
    }
    // Only creatures not controlled by a player have their list of visible objects rebuilt here,
    // and this happens for every state number.
    if (!c->m_bPlayerControlled) {
        EffectListHandlerStateRefreshVisibleList(c);
    }
    return DELETE_EFFECT;
}

// ---- Arcane power failure, attacks, curse, silence, taunt ----

int CQVSEffectListHandler::OnApplyArcaneSpellFailure(CQVSObject* target, CGameEffect* effect, int) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bUpdateCombatInformation = 1;
        if (c->m_pStats != nullptr) {
            // The clamp comes before the narrowing to a byte. Without it a value of 300 would wrap
            // round to 44 instead of stopping at 255.
            c->m_pStats->SetArcaneSpellFailure(static_cast<uint8_t>(std::clamp(effect->GetInteger(0), 0, 255)));
        }
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveArcaneSpellFailure(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bUpdateCombatInformation = 1;
        if (c->m_pStats != nullptr) {
            // The remaining value is computed afresh from the other effects rather than by
            // subtraction, which would go wrong once a value had been cut at 255. With others of
            // 30 and 20 left, the result is 50.
            const int total = CreatorsOtherLevelTotal(c, effect, EFFECT_ARCANE_SPELL_FAILURE);
            c->m_pStats->SetArcaneSpellFailure(static_cast<uint8_t>(std::clamp(total, 0, 255)));
        }
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyModifyNumAttacks(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c != nullptr && c->m_pcCombatRound != nullptr) {
        // The sum is made in 64 bits and then clamped, because two large 32-bit values could
        // overflow, which is undefined for signed integers. The remove handler subtracts the same
        // integer 0, so that integer must not change while the effect is on the creature.
        const int64_t total = static_cast<int64_t>(c->m_pcCombatRound->GetActualBonusEffectAttacks()) +
                              effect->GetInteger(0);
        c->m_pcCombatRound->SetBonusEffectAttacks(static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveModifyNumAttacks(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c != nullptr && c->m_pcCombatRound != nullptr) {
        const int64_t total = static_cast<int64_t>(c->m_pcCombatRound->GetActualBonusEffectAttacks()) -
                              effect->GetInteger(0);
        c->m_pcCombatRound->SetBonusEffectAttacks(static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyCurse(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    // Plot creatures are tested before immunity, so they drop a curse without any feedback.
    // OnApplySilence tests in the other order, and there a plot creature that is immune does send
    // feedback.
    if (c->m_bPlotObject) {
        return kDrop;
    }
    if (Immune(c, effect, IMMUNITY_TYPE_CURSED)) {
        SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneCurse);
        return kDrop;
    }
    // The ability constants serve two purposes: each names the ability to lower and is also the
    // index of its amount in the curse. They therefore have to run without gaps from strength to
    // charisma. Every ability gets its own part, even when its amount is 0.
    for (int ability = EFFECT_ABILITY_STRENGTH; ability <= EFFECT_ABILITY_CHARISMA; ++ability) {
        CGameEffect* part = Derive(effect, EFFECT_ABILITY_DECREASE);
        part->SetInteger(0, ability);
        part->SetInteger(1, effect->GetInteger(ability));
        if (ability == EFFECT_ABILITY_CONSTITUTION) {
            // Constitution changes hit points: it comes on the next pass.
            CQVSObject::PostAIEvent(0, effect->m_oidCreator, c->m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT, part);
        } else {
            c->ApplyEffect(part, loading, 0);
        }
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveCurse(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplySilence(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    if (Immune(c, effect, IMMUNITY_TYPE_SILENCE)) {
        SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneSilence);
        return kDrop;
    }
    if (c->m_bPlotObject) {
        return kDrop;
    }
    // Silence works on two levels: a part that limits the AI through the mask, and a flag on the
    // creature. The part is an effect of its own, so the remove handler only deals with the flag.
    ApplyPart(c, effect, EFFECT_SET_AI_STATE, loading, {{0, kMaskSilenced}});
    c->m_bSilenced = 1;
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveSilence(CQVSObject* target, CGameEffect*) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bSilenced = 0;
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyTaunt(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    // Unlike curse and silence, a target that is not a creature is dropped here rather than kept.
    if (c == nullptr || c->m_bPlotObject) {
        return kDrop;
    }
    ApplyACPart(c, effect, EFFECT_AC_DECREASE, effect->GetInteger(0), loading);
    // The failure value is fixed at 30, while the armour class penalty above comes from the
    // taunt's own integer 0.
    ApplyPart(c, effect, EFFECT_ARCANE_SPELL_FAILURE, loading, {{0, 30}});
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveTaunt(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

// ---- Dispelling ----

int CQVSEffectListHandler::OnApplyDispelAllMagic(CQVSObject* target, CGameEffect* effect, int) {
    // Each dispellable effect is checked once with a d20 plus the dispeller's level against 11
    // plus its maker's level. Without a dispeller there is no level to roll with, and the effect
    // ends without doing anything.
    CQVSCreature* dispeller = FindCreature(effect->m_oidCreator);
    if (dispeller == nullptr || target == nullptr) {
        return DELETE_EFFECT;
    }
    const int strength = TotalLevel(dispeller);
    CQVCCMessageData data;
    data.SetObjectID(0, target->m_idSelf);
    int count = 0;
    // Several entries in the list can share one id, as the parts of one power do. Remembering the
    // ids gives each group a single roll; otherwise a power with three parts would get three
    // chances to be dispelled.
    std::vector<uint64_t> handled;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = target->m_appliedEffects[i];
        if (!Dispellable(e) || std::find(handled.begin(), handled.end(), e->m_nID) != handled.end()) {
            continue;
        }
        handled.push_back(e->m_nID);
        // A maker that can no longer be found adds nothing, so its effects are the easiest to
        // dispel.
        int dc = 11;
        if (CQVSCreature* maker = FindCreature(e->m_oidCreator)) {
            dc += TotalLevel(maker);
        }
        // A tie fails. With a dispeller of level 10 and a maker of level 12 the target number is
        // 23, so a roll of 13 gives 23 and fails, while 14 succeeds.
        if (RollD20() + strength > dc) {
            // The loop goes forward by index and does not step back after a hit, so it relies on
            // the removal being posted for later and not shrinking the list now.
            PostRemoveEffect(0, effect->m_oidCreator, target->m_idSelf, e);
            // Effects without a power id are removed as well but not reported. Reported ids go
            // into integers 1 to count, which is why count is raised before it is used as the
            // index; integer 0 receives the total after the loop.
            if (e->m_nSpellId != -1) {
                ++count;
                data.SetInteger(count, e->m_nSpellId);
            }
        }
    }
    data.SetInteger(0, count);
    if (count > 0) {
        SendToOwningPlayer(target->m_idSelf, kMessageDispelled, &data);
        // A creature that dispels its own effects would otherwise get the same message twice.
        if (dispeller->m_idSelf != target->m_idSelf) {
            SendToOwningPlayer(dispeller->m_idSelf, kMessageDispelled, &data);
        }
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyDispelBestMagic(CQVSObject* target, CGameEffect* effect, int) {
    // Removes at most one effect. Candidates are taken in list order; a failed roll moves on to
    // the next one, and the first success posts the removal and ends the handler.
    CQVSCreature* dispeller = FindCreature(effect->m_oidCreator);
    if (dispeller == nullptr || target == nullptr) {
        return DELETE_EFFECT;
    }
    const int strength = TotalLevel(dispeller);
    // Ids that already had their roll and resisted. Each pass either returns or adds a new id
    // here, so the endless loop below finishes once no candidate is left.
    std::vector<uint64_t> excluded;
    for (;;) {
        const CGameEffect* found = nullptr;
        for (int i = 0; i < target->m_appliedEffects.m_nCount && found == nullptr; ++i) {
            const CGameEffect* e = target->m_appliedEffects[i];
            if (!Dispellable(e) || std::find(excluded.begin(), excluded.end(), e->m_nID) != excluded.end()) {
                continue;
            }
            CQVSCreature* maker = FindCreature(e->m_oidCreator);
            // An effect qualifies when its maker is gone or has at least level 1; one whose maker
            // is present with a total level of 0 is passed over.
            if (maker == nullptr || TotalLevel(maker) >= 1) {
                found = e;
            }
        }
        if (found == nullptr) {
            return DELETE_EFFECT;
        }
        // The target number is fixed at 12, whatever the maker's level. At level 5 a roll of 6
        // gives 11 and fails, while 7 gives 12 and succeeds; from level 11 on even a roll of 1 is
        // enough.
        if (strength + RollD20() < 12) {
            excluded.push_back(found->m_nID);
            continue;
        }
        if (found->m_nSpellId != -1) {
            CQVCCMessageData data;
            data.SetObjectID(0, target->m_idSelf);
            data.SetInteger(0, 1);
            data.SetInteger(1, found->m_nSpellId);
            SendToOwningPlayer(target->m_idSelf, kMessageDispelled, &data);
        }
        PostRemoveEffect(0, effect->m_oidCreator, target->m_idSelf, found);
        return DELETE_EFFECT;
    }
}

// ---- Markers ----

int CQVSEffectListHandler::OnApplyLight(CQVSObject* target, CGameEffect* effect, int loading) {
    if (CQVSCreature* c = AsCreature(target)) {
        ApplyPart(c, effect, EFFECT_VISUALEFFECT, loading, {{0, effect->GetInteger(0)}});
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveLight(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplySkillIncrease(CQVSObject* target, CGameEffect* effect, int) {
    // A negative integer 1 is refused, zero is accepted. Nothing is written to the creature: the
    // kept effect in the list is all this handler leaves behind.
    return effect->GetInteger(1) < 0 || AsCreature(target) == nullptr ? kDrop : kKeep;
}

int CQVSEffectListHandler::OnRemoveSkillIncrease(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplySkillDecrease(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    // The order matters: the null test has to come before the plot flag and the immunity check,
    // which both need a creature. No feedback is sent for an immune target.
    if (effect->GetInteger(1) < 0 || c == nullptr || c->m_bPlotObject || Immune(c, effect, kImmunitySkillDecrease)) {
        return kDrop;
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveSkillDecrease(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplySpecialWalkAnimation(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kDrop;
    }
    c->m_nWalkAnimation = static_cast<uint8_t>(effect->GetInteger(0));
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveSpecialWalkAnimation(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* c = AsCreature(target)) {
        // Falls back to the first other effect of this type still in the list. If a creature has
        // animations 2 and 5 and the one with 5 ends, it walks with 2 again; with none left the
        // value is 0.
        const CGameEffect* other = FirstOther(c, effect, EFFECT_SETWALKANIMATION);
        c->m_nWalkAnimation = static_cast<uint8_t>(other != nullptr ? other->GetInteger(0) : 0);
    }
    return DELETE_EFFECT;
}

// The creature's speed limit is the presence of this effect in its list.
int CQVSEffectListHandler::OnApplyLimitMovementSpeed(CQVSObject* target, CGameEffect*, int) {
    CQVSCreature* c = AsCreature(target);
    // A target that is not a creature keeps the effect; only plot creatures refuse it.
    return c != nullptr && c->m_bPlotObject ? kDrop : kKeep;
}

int CQVSEffectListHandler::OnRemoveLimitMovementSpeed(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyRacialType(CQVSObject* target, CGameEffect*, int) {
    return AsCreature(target) != nullptr ? kKeep : kDrop;
}

int CQVSEffectListHandler::OnRemoveRacialType(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyTurnResistance(CQVSObject* target, CGameEffect*, int) {
    CQVSCreature* c = AsCreature(target);
    // Kept only on creatures whose stats say they are not player characters.
    return c != nullptr && c->m_pStats != nullptr && !c->m_pStats->m_bIsPC ? kKeep : kDrop;
}

int CQVSEffectListHandler::OnRemoveTurnResistance(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyBonusSpellOfLevel(CQVSObject*, CGameEffect*, int) { return kKeep; }

int CQVSEffectListHandler::OnRemoveBonusSpellOfLevel(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyEffectImmunity(CQVSObject*, CGameEffect*, int) { return kKeep; }

int CQVSEffectListHandler::OnRemoveEffectImmunity(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyBonusFeat(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || c->m_pStats == nullptr) {
        return kDrop;
    }
    // Duplicates are added on purpose: each effect owns one entry. If two effects give the same
    // feat, the removal of one erases one entry and the feat remains until the other ends.
    c->m_pStats->m_lstBonusFeats.push_back(static_cast<uint16_t>(effect->GetInteger(0)));
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveBonusFeat(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c != nullptr && c->m_pStats != nullptr) {
        std::vector<uint16_t>& feats = c->m_pStats->m_lstBonusFeats;
        // Uses the same cast to 16 bits as the apply side, so the value searched for is the one
        // that was stored.
        auto it = std::find(feats.begin(), feats.end(), static_cast<uint16_t>(effect->GetInteger(0)));
        if (it != feats.end()) {
            feats.erase(it);
        }
    }
    return DELETE_EFFECT;
}

// ---- Effect icons ----

int CQVSEffectListHandler::OnApplyEffectIcon(CQVSObject* target, CGameEffect* effect, int) {
    // The icon list holds one record per icon number, however many effects ask for that icon. The
    // first effect creates the record, later ones are just kept, and OnRemoveEffectIcon deletes it
    // with the last of them. An instantaneous effect is refused because it would not stay to hold
    // the icon.
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || effect->GetDurationType() == CGameEffect::DURATION_TYPE_INSTANTANEOUS) {
        return kDrop;
    }
    const int icon = effect->GetInteger(0);
    for (int i = 0; i < c->m_lstEffectIcons.m_nCount; ++i) {
        if (c->m_lstEffectIcons[i]->m_nIcon == icon) {
            return kKeep;
        }
    }
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pEffectIconTable
                                                                          : nullptr;
    CQelString resref;
    int good = 0;
    int priority = 0;
    int name = 0;
    // All four columns have to be readable, or the effect is dropped. The test stands before the
    // record is created, so a failure leaves nothing to free.
    if (table == nullptr || !table->GetCQelStringEntry(icon, CQelString("IconResRef"), &resref) ||
        !table->GetINTEntry(icon, CQelString("Good"), &good) ||
        !table->GetINTEntry(icon, CQelString("Priority"), &priority) ||
        !table->GetINTEntry(icon, CQelString("NameStrRef"), &name)) {
        return kDrop;
    }
    CEffectIconObject* record = new CEffectIconObject();
    record->m_nIcon = static_cast<uint16_t>(icon);
    record->m_cIconResRef = CResRef(resref);
    record->m_bGood = good != 0;
    record->m_nPriority = priority;
    record->m_bShown = 1;
    record->m_nNameStrRef = name;
    int at = 0;
    // Keeps the list sorted by rising priority, with a new record placed after those of equal
    // priority. With priorities 1, 3, 3, 5 a new 3 goes in at index 3, just before the 5.
    while (at < c->m_lstEffectIcons.m_nCount && c->m_lstEffectIcons[at]->m_nPriority <= priority) {
        ++at;
    }
    c->m_lstEffectIcons.Insert(record, at);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveEffectIcon(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    const int icon = effect->GetInteger(0);
    for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = c->m_appliedEffects[i];
        // Another effect with the same icon number still needs the record, so it stays. The effect
        // being removed is skipped because it is still in the list and would otherwise find
        // itself.
        if (e != effect && e->m_nType == EFFECT_EFFECT_ICON && e->GetInteger(0) == icon) {
            return DELETE_EFFECT;
        }
    }
    for (int i = c->m_lstEffectIcons.m_nCount - 1; i >= 0; --i) {
        if (c->m_lstEffectIcons[i]->m_nIcon == icon) {
            // The list holds plain pointers, so the record is deleted first and its slot taken out
            // afterwards. One match is enough, since the apply side adds no second record for an
            // icon.
            delete c->m_lstEffectIcons[i];
            c->m_lstEffectIcons.DelIndex(i);
            break;
        }
    }
    return DELETE_EFFECT;
}

// ---- Bleeding: hit points while dying, wounds, vampiric regeneration ----

int CQVSEffectListHandler::OnApplyHitPointChangeWhenDying(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || c->m_pStats == nullptr || !c->m_pStats->m_bIsPC) {
        return kDrop;
    }
    const float rate = effect->GetFloat(0);
    // Float 0 is a rate of points per six seconds, and the change itself happens when the
    // temporary step ends. The lower limit of 0.1 keeps the division away from zero and the step
    // at 60 seconds or less. A rate of 0.5 gives a step of 12 seconds. The step is temporary, so
    // applying it does not enter this branch again.
    if (effect->GetDurationType() == CGameEffect::DURATION_TYPE_INSTANTANEOUS && rate >= 0.1f) {
        CGameEffect* step = NewEffect(EFFECT_HITPOINTCHANGEWHENDYING, CGameEffect::DURATION_TYPE_TEMPORARY,
                                      effect->m_oidCreator);
        step->SetFloat(0, rate);
        step->m_fDuration = std::fabs(6.0f / rate);
        c->ApplyEffect(step, loading, 0);
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveHitPointChangeWhenDying(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    if (c->m_pStats != nullptr && c->m_pStats->m_bIsPC) {
        // Each removal moves hit points by exactly one, whatever the size of the rate; the rate
        // only decides the direction here and the waiting time in the apply handler. Blood is
        // shown only for a loss.
        if (effect->GetFloat(0) > 0.0f) {
            c->SetCurrentHitPoints(c->m_nCurrentHitPoints + 1);
        } else {
            c->SetCurrentHitPoints(c->m_nCurrentHitPoints - 1);
            ShowBleeding(c);
        }
    }
    // Tested after the change, so the point just lost counts. A party member counts as down below
    // 1 hit point even when GetDead does not yet say so.
    if (c->GetDead() || DownPartyMember(c)) {
        ApplyDeath(c, effect->m_oidCreator);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyWounding(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kDrop;
    }
    // An instantaneous wounding only starts the cycle: it places a temporary wound of six seconds,
    // and that wound takes this handler's other path and is simply kept. The hit point is lost in
    // OnRemoveWounding.
    if (effect->GetDurationType() == CGameEffect::DURATION_TYPE_INSTANTANEOUS) {
        CGameEffect* wound = NewEffect(EFFECT_WOUNDING, CGameEffect::DURATION_TYPE_TEMPORARY, effect->m_oidCreator);
        wound->m_fDuration = kWoundInterval;
        c->ApplyEffect(wound, loading, 0);
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveWounding(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    // The death this removal may cause clears the effect list, this wound
    // still among them: it bleeds once.
    static const CGameEffect* s_pBleeding = nullptr;
    // The pointer is only compared, not followed, so it does no harm if the effect it names has
    // been freed. It is shared by all creatures and set just around ApplyDeath.
    if (effect == s_pBleeding) {
        return DELETE_EFFECT;
    }
    // The state before the loss is noted so that death is applied only by the wound that causes
    // it. A party member going from 1 to 0 hit points changes from standing to down and dies; one
    // already down loses the point without a second death.
    const bool wasDead = c->GetDead() != 0;
    const bool wasDown = DownPartyMember(c);
    c->SetCurrentHitPoints(c->m_nCurrentHitPoints - 1);
    ShowBleeding(c);
    const bool dead = c->GetDead() != 0;
    const bool down = DownPartyMember(c);
    if ((dead && !wasDead) || (down && !wasDown)) {
        s_pBleeding = effect;
        ApplyDeath(c, effect->m_oidCreator);
        s_pBleeding = nullptr;
    } else if (!dead && !down && Expired(c, effect)) {
        // The wound bleeds on while the creature lives. Only a wound whose
        // time ran out renews itself: one taken off early (a cure, a rest,
        // clearing the list) ends there, or clearing would never end.
        CGameEffect* wound = NewEffect(EFFECT_WOUNDING, CGameEffect::DURATION_TYPE_TEMPORARY, effect->m_oidCreator);
        wound->m_fDuration = kWoundInterval;
        c->ApplyEffect(wound, 0, 0);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyVampiricRegeneration(CQVSObject*, CGameEffect* effect, int loading) {
    // The heal goes to the effect's creator, not to the target. The amount is the smaller of
    // integers 0 and 1: 5 and 3 heal 3. If the creator no longer exists nothing happens, and the
    // effect is deleted either way because it acts only once.
    if (CQVSCreature* creator = FindCreature(effect->m_oidCreator)) {
        CGameEffect* heal = NewEffect(EFFECT_HEAL, CGameEffect::DURATION_TYPE_INSTANTANEOUS, creator->m_idSelf);
        heal->SetInteger(0, std::min(effect->GetInteger(0), effect->GetInteger(1)));
        heal->SetInteger(1, 0);
        creator->ApplyEffect(heal, loading, 0);
    }
    return DELETE_EFFECT;
}

// ---- Time stop ----

int CQVSEffectListHandler::OnApplyTimestop(CQVSObject* target, CGameEffect* effect, int) {
    CServerQelAppInternal* server = Server();
    if (server == nullptr || target == nullptr) {
        return kKeep;
    }
    const int state = server->GetActivePauseState();
    // With no pause active, the target is put on the exclusion list before the pause starts, so
    // there is no moment in which it is frozen along with the rest.
    if (state == 0) {
        server->AddToExclusionList(target->m_idSelf, kPauseTimeStop);
        server->TogglePauseState(kPauseTimeStop);
        return kKeep;
    }
    if (state != 1) {
        return kKeep;
    }
    // The target already has a time stop running, so the new one only resets its end and is then
    // dropped; keeping both would toggle the pause twice at their removal.
    CGameEffect* running = FirstOther(target, effect, EFFECT_TIMESTOP);
    CWorldTimer* timer = server->GetActiveTimer(target->m_idSelf);
    if (running == nullptr || timer == nullptr) {
        return kKeep;
    }
    unsigned day = 0;
    unsigned time = 0;
    timer->GetWorldTime(&day, &time);
    unsigned endDay = 0;
    unsigned endTime = 0;
    // The new end is counted from now, not added to the time left. If 4 seconds remain and the new
    // effect lasts 9, the running one ends 9 seconds from now, not 13.
    timer->AddWorldTimes(day, time, timer->GetCalendarDayFromSeconds(effect->m_fDuration),
                         timer->GetTimeOfDayFromSeconds(effect->m_fDuration), &endDay, &endTime);
    running->SetExpiryTime(endDay, endTime);
    return kDrop;
}

int CQVSEffectListHandler::OnRemoveTimestop(CQVSObject* target, CGameEffect*) {
    CServerQelAppInternal* server = Server();
    if (server != nullptr && target != nullptr) {
        // The reverse order of applying: the pause ends first and the exclusion goes after it, so
        // the target is not frozen in between.
        server->TogglePauseState(kPauseTimeStop);
        server->RemoveFromExclusionList(target->m_idSelf, kPauseTimeStop);
    }
    return DELETE_EFFECT;
}

// Ends the pause for an object that goes away while its time stop is still in its list, so the
// world does not stay paused with nobody left to end it. The pause state is tested first because
// the call below is a toggle and would start a pause if none were active.
void CQVSEffectListHandler::EndTimeStopOfDestroyed(CQVSObject* object) {
    CServerQelAppInternal* server = Server();
    if (server == nullptr || object == nullptr || !server->GetPauseState(kPauseTimeStop)) {
        return;
    }
    for (int i = 0; i < object->m_appliedEffects.m_nCount; ++i) {
        if (object->m_appliedEffects[i]->m_nType == EFFECT_TIMESTOP) {
            server->TogglePauseState(kPauseTimeStop);
            server->RemoveFromExclusionList(object->m_idSelf, kPauseTimeStop);
            // Stops at the first time stop found: a second toggle would switch the pause back on.
            return;
        }
    }
}

// ---- Summoning a party member ----

int CQVSEffectListHandler::OnApplySummonParty(CQVSObject* target, CGameEffect* effect, int loading) {
    // A restored game already holds the member this effect summoned.
    if (loading) {
        return kKeep;
    }
    const CServerQelAppServices& services = g_cServerQelAppServices;
    // The limit applies only when the service is provided; without it any number is allowed. With
    // it, a count of 3 or more drops the effect before a creature is created.
    if (services.GetPartySlotCount != nullptr && services.GetPartySlotCount() > 2) {
        return kDrop;
    }
    CQVSCreature* c = AsCreature(target);
    CServerQelAppInternal* server = Server();
    if (c == nullptr || server == nullptr) {
        return kKeep;
    }
    CQVSCreature* member = new CQVSCreature();
    // The party flag is set before the template is loaded, so loading already sees the creature as
    // a party member.
    member->SetInParty(1, 1);
    member->LoadFromTemplate(CResRef(effect->GetString(0)), 0);
    // The place is optional. If object 0 names no area, the target's own area and position are
    // written into the effect, so the code below reads the place from the effect in both cases.
    if (effect->GetObjectID(0) == kNoObject || effect->GetObjectID(0) == 0) {
        effect->SetObjectID(0, c->GetAreaId());
        effect->SetFloat(0, c->m_vPosition.x);
        effect->SetFloat(1, c->m_vPosition.y);
        effect->SetFloat(2, c->m_vPosition.z);
    }
    CQVSArea* area = server->GetAreaByGameObjectID(effect->GetObjectID(0));
    if (area == nullptr) {
        // The member is not in an area yet and nothing else here holds it, so it has to be deleted
        // by hand. The effect stays without a member id.
        delete member;
        return kKeep;
    }
    Vector spot(effect->GetFloat(0), effect->GetFloat(1), effect->GetFloat(2));
    Vector safe;
    // If no free place is found within reach, the wanted spot is used unchanged. A place that was
    // found gets its height from the area, because the ground there may differ from that at the
    // wanted spot.
    if (area->ComputeSafeLocation(spot, kSummonPartyReach, member->m_idSelf, 0, &safe)) {
        spot = Vector(safe.x, safe.y, area->ComputeHeight(safe, 1));
    }
    member->AddToArea(area, spot.x, spot.y, spot.z, 0, 0);
    // Marked as fired because the spawn script is run directly below, after the member has been
    // placed in its area, so the script can rely on a position.
    member->m_bSpawnScriptFired = 1;
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(member->m_sScripts[CQVSCreature::SCRIPT_SPAWN],
                                     static_cast<uint32_t>(member->m_idSelf), 1);
    }
    // The only link from the effect to its member: OnRemoveSummonParty reads object 1 to find whom
    // to unsummon, and does nothing if that creature no longer exists.
    effect->SetObjectID(1, member->m_idSelf);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveSummonParty(CQVSObject*, CGameEffect* effect) {
    if (CQVSCreature* member = FindCreature(effect->GetObjectID(1))) {
        member->UnsummonMyself();
    }
    return DELETE_EFFECT;
}
