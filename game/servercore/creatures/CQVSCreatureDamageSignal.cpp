// Delivery of a resolved attack when its animation reaches each hit or
// shot: the damage effect, the on-hit effects and power impacts go out as
// timed events, the feedback and breakdown messages reach the players,
// projectiles are shown flying, and deflected bolts glance off or return
// to their shooter.
#include <algorithm>
#include <cmath>
#include <memory>

#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVCCMessageData.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureCombatItems.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSObjectCast.h"
#include "CServerAIEventNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"

namespace {

using H = CQVSEffectListHandler;

constexpr int kResultCritical = 2;
constexpr int kResultMissedShot = 4;
constexpr int kResultDeflected = 8;
constexpr int kResultDeflectedBack = 9;
constexpr int kResultPsiShield = 10;
constexpr uint32_t kRumbleCritical = 20;
constexpr int kFloatyMiss = 2;
constexpr int kVisualMissImpact = 4032;
constexpr float kCreatureDamageSignalProjectileSpeed = 42.0f;  // metres a second
constexpr uint32_t kCreatureDamageSignalSlotMainHand = 0x10;
constexpr uint32_t kCreatureDamageSignalSlotOffHand = 0x20;
// Highest integer index written below is 21, so the effect needs 22 slots.
constexpr int kDamageIntegers = 22;
constexpr uint8_t kSummaryKind = 0;

// Used for melee only. The deflection results 8 to 10 lie outside the range, so a melee blow with
// one of them posts no damage effect.
bool CreatureDamageSignalIsHit(int result) {
    return result >= 1 && result <= 3;
}

uint64_t CreatureDamageSignalPlayerCreatureId() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetPlayerCreatureId() : CQVSObject::INVALID_OBJECT_ID;
}

// The combat damage effect of a record: the values by type and the base
// damage, already filtered by the target when the attack was resolved.
CGameEffect* CombatDamage(const CQVSCombatAttackData* r, uint64_t creator) {
    CGameEffect* damage = new CGameEffect(1);
    damage->m_nType = H::EFFECT_DAMAGE;
    damage->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    damage->SetCreator(creator);
    damage->SetNumIntegers(kDamageIntegers);
    for (int i = 0; i < CQVSCombatSubAttack::kNumDamageValues; ++i) {
        damage->SetInteger(i, r->m_nDamage[i]);
    }
    // Integers 19 and 21 are the same for all combat damage. The callers fill in the rest: integer
    // 16 in each case, 15 for melee and 20 for ranged attacks.
    damage->SetInteger(19, 1);
    damage->SetInteger(21, 1);
    return damage;
}

void CreatureDamageSignalPost(uint32_t delayMs, uint64_t caller, uint64_t target, uint32_t kind, void* data) {
    CQVSObject::PostAIEvent(delayMs, caller, target, kind, data);
}

// Every feedback of the record as a feedback event to the receiver.
void PostFeedback(CQVSCombatAttackData* r, uint32_t delayMs, uint64_t caller, uint64_t receiver) {
    for (CQVCCMessageData* data : r->m_lstFeedback) {
        CreatureDamageSignalPost(delayMs, caller, receiver, CServerAIMaster::EVENT_FEEDBACK_MESSAGE, data);
    }
    // The messages have gone out with the events, so the record must not keep pointers to them or
    // post them again.
    r->m_lstFeedback.clear();
}

// The on-hit power impacts an item's properties add reach the attacker as
// power-impact events, which carry a power-script record; the record's
// script-event list holds none of those, so its entries stay with the
// record (clearing the record frees them).
void PostScriptEvents(CQVSCombatAttackData*, uint32_t, uint64_t) {}

// The offset leaves the first slots free for values the caller sets itself, as the damage
// breakdown does with its values by type.
CQVCCMessageData* Breakdown(const int32_t* values, int count, int offset = 0) {
    CQVCCMessageData* data = new CQVCCMessageData();
    for (int i = 0; i < count; ++i) {
        data->SetInteger(offset + i, values[i]);
    }
    return data;
}

}  // namespace

// Takes both the target and the kind of attack from the current record, so that record must
// already be resolved. If the target can no longer be found, nothing is signalled.
void CQVSCreature::SignalDamage() {
    if (m_pcCombatRound == nullptr) {
        return;
    }
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    CQVSObject* target = LookUpServerObject(r->m_oidReactObject);
    if (target != nullptr) {
        SignalDamage(r->m_bRangedAttack, target);
    }
}

// Sends the rumble and the breakdown messages first and then passes the same record to the ranged
// or melee delivery. The choice follows the argument, not the record's own ranged flag.
void CQVSCreature::SignalDamage(int ranged, CQVSObject* target) {
    CQVSCombatAttackData* r = m_pcCombatRound != nullptr ? m_pcCombatRound->GetCurrentAttack() : nullptr;
    if (r == nullptr || target == nullptr) {
        return;
    }
    // Only a critical against the player's creature rumbles. For a ranged attack it waits for the
    // reaction delay, the same delay the damage event gets, so both arrive together; in melee it
    // is posted without delay.
    if (target->m_idSelf == CreatureDamageSignalPlayerCreatureId() && r->m_nAttackResult == kResultCritical) {
        CreatureDamageSignalPost(ranged ? r->m_nReaxnDelay : 0, m_idSelf, target->m_idSelf,
                                 CServerAIMaster::EVENT_CONTROLLER_RUMBLE,
                                 CServerAIEventNode::NumberToData(kRumbleCritical));
    }
    // A ranged shot that is not the attack shot skips all these messages and goes straight to
    // delivery, so one attack roll is not reported again for its other shots.
    if (!ranged || r->m_bIsAttackShot) {
        SendAttackSummaryFeedback(target);
        const CQVSCombatBreakdown& b = r->m_cBreakdown;
        // Each broadcast only borrows its message; the unique_ptr frees it when the block ends.
        std::unique_ptr<CQVCCMessageData> attack(Breakdown(b.m_nAttack, CQVSCombatBreakdown::kAttackValues));
        BroadcastAttackBreakdown(target, attack.get());
        // The threat message is put together from three places: the second attack value, the first
        // defence value and the threat fields between and after them. The order here is the order
        // of the message's integers.
        const int32_t threat[7] = {b.m_nAttack[1],          b.m_cThreat.m_nThreatRange, b.m_cThreat.m_bThreat,
                                   b.m_cThreat.m_nConfirmRoll, b.m_nDefence[0],         b.m_cThreat.m_nSpare,
                                   b.m_cThreat.m_bConfirmed};
        std::unique_ptr<CQVCCMessageData> threatData(Breakdown(threat, 7));
        BroadcastThreatBreakdown(target, threatData.get());
        std::unique_ptr<CQVCCMessageData> defence(Breakdown(b.m_nDefence, CQVSCombatBreakdown::kDefenceValues));
        BroadcastDefenseBreakdown(target, defence.get());
        std::unique_ptr<CQVCCMessageData> damage(
            Breakdown(b.m_nDamage, CQVSCombatBreakdown::kDamageValues, CQVSCombatSubAttack::kNumDamageValues));
        // Fills the front slots that the offset above left free, so the values by type come first
        // and the breakdown's damage values follow.
        for (int i = 0; i < CQVSCombatSubAttack::kNumDamageValues; ++i) {
            damage->SetInteger(i, r->m_nDamage[i]);
        }
        BroadcastDamageBreakdown(target, damage.get());
        if (b.m_bEffectRecordPresent) {
            std::unique_ptr<CQVCCMessageData> effect(Breakdown(b.m_nEffect, CQVSCombatBreakdown::kEffectValues));
            effect->SetObjectID(0, target->m_idSelf);
            BroadcastEffectApplicationBreakdown(target, effect.get());
        }
        // Covers results 8, 9 and 10: deflected, deflected back and stopped by the shield.
        if (r->m_nAttackResult >= kResultDeflected && r->m_nAttackResult <= kResultPsiShield) {
            std::unique_ptr<CQVCCMessageData> deflect(Breakdown(b.m_nDeflect, CQVSCombatBreakdown::kDeflectValues));
            deflect->SetObjectID(0, target->m_idSelf);
            BroadcastDeflectBreakdown(target, deflect.get());
        }
    }
    if (ranged) {
        SignalRangedDamage(target);
    } else {
        SignalMeleeDamage(target, 1);
    }
}

// Delivers count records in a row, starting at the current one, and stops early at the first index
// without a record. SignalDamage asks for one.
void CQVSCreature::SignalMeleeDamage(CQVSObject* target, int count) {
    CQVSCombatRound* round = m_pcCombatRound;
    if (round == nullptr || target == nullptr) {
        return;
    }
    const bool creatureTarget = target->AsQVSCreature() != nullptr;
    // Delay in milliseconds of the current blow. It grows by half of each record's reaction
    // length, so lengths of 1000 and 800 put three blows at 0, 500 and 900.
    uint32_t s = 0;
    for (int i = 0; i < count; ++i) {
        CQVSCombatAttackData* r = round->GetAttack(round->m_nCurrentAttack + i);
        if (r == nullptr) {
            break;
        }
        // The event carries a copy: the record is reused by later attacks.
        PostMeleeAttacked(m_idSelf, target->m_idSelf, *r, static_cast<uint32_t>(i));
        if (!CreatureDamageSignalIsHit(r->m_nAttackResult)) {
            // The miss text is shown only for the player's own blows, and only when the client has
            // supplied the call.
            if (m_idSelf == CreatureDamageSignalPlayerCreatureId() &&
                g_cCreatureClientCalls.AddFloatyText != nullptr) {
                g_cCreatureClientCalls.AddFloatyText(target->m_idSelf, kFloatyMiss, 0);
            }
        } else {
            CGameEffect* damage = CombatDamage(r, m_idSelf);
            damage->SetInteger(15, 1);
            // Integer 16 carries half the attack animation, separately from the delay of the event
            // itself.
            damage->SetInteger(16, r->m_nAnimationLength / 2);
            CreatureDamageSignalPost(s, m_idSelf, target->m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT,
                                     damage);
        }
        // A target that is no creature gets no feedback; the attacker receives it instead.
        PostFeedback(r, s, m_idSelf, creatureTarget ? target->m_idSelf : m_idSelf);
        std::vector<CGameEffect*> onHit;
        // Swapping empties the record before the effects are handed on, so the record no longer
        // holds pointers that now belong elsewhere.
        onHit.swap(r->m_lstOnHitEffects);
        for (CGameEffect* effect : onHit) {
            // A creature gets the effects at once, without waiting for the delay; other objects
            // get them as events timed with the blow.
            if (creatureTarget) {
                target->ApplyEffect(effect, 0, 0);
            } else {
                CreatureDamageSignalPost(s, m_idSelf, target->m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT,
                                         effect);
            }
        }
        PostScriptEvents(r, s, m_idSelf);
        s += r->m_nReaxnAnimLength / 2;
    }
}

// Works from the top sub-attack, whose two flags are independent: the attack-shot flag decides
// whether the attack event and feedback go out, and the hit flag decides between damage and a miss
// impact. The projectile is broadcast last in either case, because the steps before it may change
// the record it reads.
void CQVSCreature::SignalRangedDamage(CQVSObject* target) {
    CQVSCombatRound* round = m_pcCombatRound;
    CQVSCombatAttackData* r = round != nullptr ? round->GetCurrentAttack() : nullptr;
    if (r == nullptr || target == nullptr) {
        return;
    }
    const uint32_t d = r->m_nReaxnDelay;
    const CQVSCombatSubAttack top = r->GetTopSubAttack();
    CQVSCreature* creatureTarget = target->AsQVSCreature();
    if (top.m_bAttackShot) {
        // The round's record number, 0 unless a loaded round set another.
        PostMeleeAttacked(m_idSelf, target->m_idSelf, *r, round->m_nCurrentAttack);
        PostFeedback(r, d, m_idSelf, creatureTarget != nullptr ? target->m_idSelf : m_idSelf);
    }
    if (top.m_bHit) {
        const int result = r->m_nAttackResult;
        // No damage is posted here. The bolt glances off the target and flies on to a miss point
        // chosen by the target.
        if (creatureTarget != nullptr && (result == kResultDeflected || result == kResultPsiShield)) {
            const Vector point = creatureTarget->ResolveProjectileMissLocation(this);
            const Vector delta = point - target->m_vPosition;
            const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
            // Flight time from the target to the miss point: 21 metres at 42 metres a second gives
            // 500 ms. The cap of one hour keeps a huge distance within the range of the cast.
            const uint32_t t = static_cast<uint32_t>(
                std::min(distance / kCreatureDamageSignalProjectileSpeed * 1000.0f, 3600000.0f));
            creatureTarget->ResolveProjectileMissImpact(point, t);
            // ResolveSafeProjectile reads the point and the time back from the record, so they
            // must be stored before it is called.
            r->m_fRangedTarget[0] = point.x;
            r->m_fRangedTarget[1] = point.y;
            r->m_fRangedTarget[2] = point.z;
            r->m_nMissedBy = t;
        } else if (creatureTarget != nullptr && result == kResultDeflectedBack) {
            // The roles are turned round: the target becomes the creator and sender of the damage,
            // and the shooter receives it.
            CGameEffect* damage = CombatDamage(r, target->m_idSelf);
            damage->SetInteger(16, static_cast<int32_t>(d));
            damage->SetInteger(20, 1);
            const uint16_t flags = GetDamageFlags();
            // The record's values were filtered by the target's defences, but the shooter is the
            // one hit now, so the base damage goes through the shooter's own resistance and then
            // its immunity.
            int32_t own = DoDamageResistance(this, r->GetBaseDamage(), flags, 0, 0, 0);
            own = DoDamageImmunity(this, own, flags, 0, 0);
            const int index = CQVSCombatAttackData::DamageIndex(flags);
            // With no index for these flags only integer 14 takes the new amount; otherwise the
            // matching type slot is replaced too.
            if (index >= 0) {
                damage->SetInteger(index, own);
            }
            damage->SetInteger(14, own);
            // Twice the delay, for the way out and the way back: with a delay of 300 ms the
            // shooter is hurt after 600. Integer 16 keeps the single delay.
            CreatureDamageSignalPost(2 * d, target->m_idSelf, m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT,
                                     damage);
        } else {
            // The ordinary hit. A deflection result against something that is no creature also
            // ends up here, since both branches above need a creature.
            CGameEffect* damage = CombatDamage(r, m_idSelf);
            damage->SetInteger(16, static_cast<int32_t>(d));
            damage->SetInteger(20, 1);
            CreatureDamageSignalPost(d, m_idSelf, target->m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT,
                                     damage);
        }
        std::vector<CGameEffect*> onHit;
        onHit.swap(r->m_lstOnHitEffects);
        for (CGameEffect* effect : onHit) {
            // A state effect may meet an immunity of the target; the call marks that in the
            // record's breakdown.
            if (effect->m_nType == H::EFFECT_SETSTATE) {
                SetAttackSummaryFeedbackEffectData(nullptr, target);
            }
            CreatureDamageSignalPost(d, m_idSelf, target->m_idSelf, CServerAIMaster::EVENT_APPLY_EFFECT,
                                     effect);
        }
        PostScriptEvents(r, d, m_idSelf);
    } else {
        // A missed shot only leaves an impact visual at the point stored in the record, timed like
        // a hit.
        ResolveProjectileMissImpact(Vector(r->m_fRangedTarget[0], r->m_fRangedTarget[1], r->m_fRangedTarget[2]), d);
    }
    ResolveSafeProjectile(round->m_nCurrentAttack, d, top.m_bHit, top.m_nHand);
}

// Builds one summary from the current record and sends it to the attacker's party and, if the
// target is a creature, to the target's as well.
void CQVSCreature::SendAttackSummaryFeedback(CQVSObject* target) {
    CQVSCombatAttackData* r = m_pcCombatRound != nullptr ? m_pcCombatRound->GetCurrentAttack() : nullptr;
    if (r == nullptr || target == nullptr) {
        return;
    }
    const CQVSCombatBreakdown& b = r->m_cBreakdown;
    CQVSCreature* creature = target->AsQVSCreature();
    int32_t damage = r->GetBaseDamage();
    CQVPartyTable* party = PartyTable();
    // Damage against the player's side is shown scaled by difficulty. The scaling touches only the
    // number in this message; the record keeps its value.
    if (creature != nullptr &&
        (creature->m_bPlayerControlled || (party != nullptr && party->GetIsMember(creature->m_idSelf)))) {
        float multiplier = 1.0f;
        GetDifficultyDamageMultiplier(&multiplier);
        const double scaled = static_cast<double>(damage) * multiplier;
        // A NaN differs from itself and becomes 0, and the clamp keeps the cast within 32 bits.
        // The fraction is dropped: 7 at a multiplier of 1.5 is shown as 10.
        damage = scaled == scaled ? static_cast<int32_t>(std::clamp(scaled, -1.0e9, 1.0e9)) : 0;
    }
    CQVCCMessageData data;
    data.m_nType = kSummaryKind;
    data.SetInteger(0, r->m_nAttackResult);
    data.SetInteger(1, r->m_nAttackType);
    data.SetInteger(2, b.m_nAttack[0]);
    data.SetInteger(3, b.m_nDefence[0]);
    data.SetInteger(4, damage);
    data.SetInteger(5, b.m_cThreat.m_bConfirmed);
    data.SetInteger(6, r->m_bSneakAttack);
    data.SetInteger(7, r->m_bCoupDeGrace);
    // This is the state number that SetAttackSummaryFeedbackEffectData switches on, and the next
    // integer is the flag that method sets.
    data.SetInteger(8, b.m_nEffect[1]);
    data.SetInteger(9, b.m_bEffectImmune);
    data.SetInteger(10, b.m_nAttack[19]);
    data.SetInteger(11, b.m_nAttack[20]);
    data.SetObjectID(0, m_idSelf);
    data.SetObjectID(1, target->m_idSelf);
    BroadcastAttackSummaryToParty(&data);
    if (creature != nullptr) {
        creature->BroadcastAttackSummaryToParty(&data);
    }
}

// Works out whether the target resists the state named in the breakdown and, if so, sets the
// immune flag. It never clears the flag, and a state number not listed leaves it as it was.
void CQVSCreature::SetAttackSummaryFeedbackEffectData(CQVCCMessageData*, CQVSObject* target) {
    CQVSCombatAttackData* r = m_pcCombatRound != nullptr ? m_pcCombatRound->GetCurrentAttack() : nullptr;
    CQVSCreature* creature = target != nullptr ? target->AsQVSCreature() : nullptr;
    if (r == nullptr || creature == nullptr || creature->m_pStats == nullptr) {
        return;
    }
    CQVSCreatureStats* s = creature->m_pStats;
    // The attacker is passed along, so the immunity is asked for against this creature.
    auto immune = [&](int type) { return s->GetEffectImmunity(static_cast<uint8_t>(type), this) != 0; };
    auto feat = [&](uint16_t f) { return s->HasFeat(f) != 0; };
    bool resists = false;
    // For most states an immunity or any one of the listed feats is enough. Feat 100 covers states
    // 2, 4 and 5, feat 99 only 2 and 4, and feat 98 only 2; state 8 depends on feat 200 alone.
    switch (r->m_cBreakdown.m_nEffect[1]) {
        case 1: resists = immune(H::IMMUNITY_TYPE_CONFUSED); break;
        case 2: resists = immune(H::IMMUNITY_TYPE_FEAR) || feat(98) || feat(99) || feat(100) || feat(200); break;
        case 4: resists = immune(H::IMMUNITY_TYPE_STUN) || feat(99) || feat(100); break;
        case 5: resists = immune(H::IMMUNITY_TYPE_PARALYSIS) || feat(100); break;
        case 6: resists = immune(H::IMMUNITY_TYPE_SLEEP); break;
        case 8: resists = feat(200); break;
        case 14: resists = immune(H::IMMUNITY_TYPE_KNOCKDOWN); break;
        case 16: resists = immune(H::IMMUNITY_TYPE_AUTOMECH_CONFUSED); break;
        case 18: resists = immune(H::IMMUNITY_TYPE_MIND_AFFECTING); break;
        default: break;
    }
    if (resists) {
        r->m_cBreakdown.m_bEffectImmune = 1;
    }
}

// The impact belongs to a place rather than an object, so the effect is applied to the area and
// carries the position in its three floats.
void CQVSCreature::ResolveProjectileMissImpact(const Vector& point, uint32_t delayMs) {
    CGameEffect* visual = new CGameEffect(1);
    visual->m_nType = H::EFFECT_VISUALEFFECT;
    visual->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    visual->SetCreator(m_idSelf);
    visual->SetInteger(0, kVisualMissImpact);
    visual->SetFloat(0, point.x);
    visual->SetFloat(1, point.y);
    visual->SetFloat(2, point.z);
    // Without an area there is no event to take the effect over, so it is freed here.
    if (m_oidArea == INVALID_OBJECT_ID) {
        delete visual;
        return;
    }
    CreatureDamageSignalPost(delayMs, m_idSelf, m_oidArea, CServerAIMaster::EVENT_APPLY_EFFECT, visual);
}

// Shows the projectile of the weapon in the firing hand, 0 for the main hand and 1 for the off
// hand. Any other hand, or an empty slot, shows nothing.
void CQVSCreature::ResolveSafeProjectile(int attackIndex, uint32_t delayMs, int hit, int hand) {
    CQVSItem* weapon = hand == 0   ? creaturecombat::ItemIn(this, kCreatureDamageSignalSlotMainHand)
                       : hand == 1 ? creaturecombat::ItemIn(this, kCreatureDamageSignalSlotOffHand)
                                   : nullptr;
    CQVSCombatAttackData* r = weapon != nullptr && m_pcCombatRound != nullptr ? m_pcCombatRound->GetAttack(attackIndex)
                                                                              : nullptr;
    // This one test covers a missing weapon, round or record, because the record is looked up only
    // when there is a weapon. The weapon can be used without a check after it.
    if (r == nullptr) {
        return;
    }
    r->m_oidAmmoItem = weapon->m_idSelf;
    CQVBaseItem* base = creaturecombat::Base(weapon);
    const uint32_t ammunition = base != nullptr ? base->m_nAmmunitionType : 0;
    const uint32_t special = r->m_nAttackType == 18 || r->m_nAttackType == 29 || r->m_nAttackType == 82 ? 1 : 0;
    // A miss is always sent as result 4, whatever result the record holds.
    const uint8_t result = hit ? r->m_nAttackResult : static_cast<uint8_t>(kResultMissedShot);
    // The end point and the last argument come from the record, so for a bolt that glanced off
    // they are the miss point and flight time stored by SignalRangedDamage.
    CQVSObjectCast::BroadcastSafeProjectile(this, m_idSelf, r->m_oidReactObject, m_vPosition,
                                            Vector(r->m_fRangedTarget[0], r->m_fRangedTarget[1], r->m_fRangedTarget[2]),
                                            delayMs, result, static_cast<uint32_t>(hand), ammunition, special,
                                            r->m_nMissedBy);
}
