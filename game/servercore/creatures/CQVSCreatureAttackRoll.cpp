// The d20 roll of one attack with its critical threat and confirmation,
// the sneak-attack decision, and the defences of a Glowblade wielder
// against projectiles: deflection, deflecting back and Psi shields.
#include <cmath>
#include <cstdint>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVCCMessageData.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreatureCombatItems.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVVisibilityNode.h"
#include "CTwoDimArrays.h"

namespace {

using creaturecombat::Lookup;
using creaturecombat::ItemIn;

// Decides one attack by a d20 roll and writes the outcome into the combat round's current attack
// record. ResolveAttackRoll drives the work: it settles the sneak-attack flag, records the roll,
// then lets ResolveDefensiveEffects try to turn a projectile aside before the natural 1, miss and
// critical tests. ResolveDefensiveEffects asks IsProjectileParryable whether the defender may try
// at all. The roll and modifier must be in the record before the defence runs, because the
// deflection total is compared with them.
constexpr uint32_t kCreatureAttackRollSlotMainHand = 0x10;
constexpr uint32_t kCreatureAttackRollSlotOffHand = 0x20;
constexpr uint16_t kEffectBeamDeflectionIncrease = 92;
constexpr uint16_t kEffectBeamDeflectionDecrease = 93;
constexpr uint8_t kImmunityBackstab = 30;
constexpr uint8_t kImmunityCriticalHits = 31;
constexpr int kFeedbackCriticalImmune = 126;
constexpr int kFeedbackSneakImmune = 134;
constexpr float kSneakRange = 10.0f;  // m
constexpr float kFlankCosine = 0.707f;

// Attack breakdown slots that the roll writes.
enum { kAtkTotal = 0, kAtkRoll = 1, kAtkModifier = 2, kAtkNatural20 = 19, kAtkNatural1 = 20 };
// Deflection record slots.
enum { kDefResult, kDefAttackTotal, kDefTotal, kDefRoll, kDefFeatBonus, kDefFeat, kDefBase, kDefArmourCheck,
       kDefEffects, kDefPowerBonus, kDefPower, kDefFormBonus, kDefForm, kDefFeat168Bonus, kDefFeat168,
       kDefAttackerPenalty, kDefAttackerFeat };

// Matching effects stack: two of the same type with 2 and 3 in integer slot 1 give 5. Without a
// match the sum is 0, so callers can add it unchecked.
int EffectSum(CQVSObject* object, uint16_t type) {
    int sum = 0;
    CQelArrayList<CGameEffect*>& list = object->m_appliedEffects;
    for (int i = 0; i < list.m_nCount; ++i) {
        if (list[i]->m_nType == type) {
            sum += list[i]->GetInteger(1);
        }
    }
    return sum;
}

// The message is allocated here and handed to the record; nothing in this function frees it.
void AddFeedback(CQVSCombatAttackData* record, uint64_t objectId, int message) {
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, objectId);
    data->SetInteger(0, message);
    record->AddFeedback(data);
}

// The rule tables carry no separate deflectable mark for projectiles; a
// ranged weapon's bolts are the ones a blade can turn.
bool Deflectable(CQVSItem* weapon) {
    // A null weapon counts as not deflectable, so the result of an empty slot can be passed in
    // directly.
    CQVBaseItem* base = weapon != nullptr ? weapon->GetBaseItem() : nullptr;
    return base != nullptr && base->m_nRangedWeapon != 0;
}

// Both client twins face each other (or one of them stands sideways).
bool FacingEachOther(CQVSCreature* defender, CQVSCreature* attacker) {
    CQVCCreature* twin = defender->GetClientCreature();
    const auto orientation = g_cQVSClientTwinServices.GetOrientation;
    // Without a client twin for the defender, or without the orientation call, the answer is no,
    // so a server with no client refuses the deflection.
    if (twin == nullptr || orientation == nullptr) {
        return false;
    }
    const Vector a = orientation(twin);
    CQVCCreature* other = attacker->GetClientCreature();
    // An attacker without a twin falls back to its server orientation.
    const Vector b = other != nullptr ? orientation(other) : attacker->m_vOrientation;
    // Dot product of the two facings: opposite directions (1,0,0) and (-1,0,0) give -1 and pass, a
    // right angle gives 0 and passes, the same direction gives 1 and fails.
    return a.x * b.x + a.y * b.y + a.z * b.z <= 0.0f;
}

}  // namespace

int CQVSCreature::HasAssuredHit() {
    return m_bAssuredHit;
}

// The out parameter is optional and becomes 1 just when both flags are set;
// ResolveDefensiveEffects uses it to pick result 9 over 8.
int CQVSCreature::HasAssuredDeflection(int* deflectBack) {
    if (deflectBack != nullptr) {
        *deflectBack = m_bAssuredDeflection && m_bDeflectBack;
    }
    return m_bAssuredDeflection;
}

int CQVSCreature::IsGlowbladeThrown() {
    return m_bGlowbladeThrown;
}

// Result codes written here: 1 hit, 2 critical hit, 3 coup de grace, 4 miss;
// ResolveDefensiveEffects adds 8 deflected and 9 deflected back. The order of the early returns
// sets the precedence: forced result, coup de grace, assured hit, deflection, natural 1, miss, and
// last the critical test.
void CQVSCreature::ResolveAttackRoll(CQVSObject* target, int forced, int forcedResult) {
    if (target == nullptr || m_pcCombatRound == nullptr || g_pRules == nullptr) {
        return;
    }
    CQVSCombatRound* round = m_pcCombatRound;
    CQVSCombatAttackData* record = round->GetCurrentAttack();
    // The returns before the critical test leave the threat as cleared here.
    record->m_cBreakdown.m_cThreat.Clear();
    const int offHand = round->GetOffHandAttack();
    record->m_nWeaponAttackType = round->GetWeaponAttackType();
    int32_t* atk = record->m_cBreakdown.m_nAttack;

    const int roll = g_pRules->RollDice(1, 20);
    CQVSCreature* creature = target->AsQVSCreature();
    const int mod = m_pStats->GetAttackModifierVersus(creature);
    // A target that is not a creature keeps defence 0, so with a modifier of 3 a roll of 2 gives 5
    // and hits, while a natural 1 still misses.
    int ac = 0;
    if (creature != nullptr && creature->m_pStats != nullptr) {
        ac = creature->m_pStats->GetArmorClassVersus(this, 0);
    }
    // The record holds just the low eight bits as a signed number; the comparisons below use the
    // full value.
    record->m_cBreakdown.m_nDefence[0] = static_cast<int8_t>(ac & 0xFF);
    if (creature != nullptr) {
        // Runs before the outcome is known, so the sneak flag can be set on an attack that then
        // misses or has a forced result.
        ResolveSneakAttack(creature);
    }
    auto recordRoll = [&](int r) {
        atk[kAtkRoll] = r;
        atk[kAtkModifier] = mod;
        atk[kAtkTotal] = r + mod;
    };

    // A forced result skips recordRoll, so the roll, modifier and total in the breakdown are not
    // written.
    if (forced) {
        record->m_nAttackResult = static_cast<uint8_t>(forcedResult);
        return;
    }
    if (record->m_bCoupDeGrace) {
        record->m_nAttackResult = 3;
        recordRoll(20);
        return;
    }
    recordRoll(roll);
    // Comes before the defences and the natural 1, so even a roll of 1 hits, and no critical is
    // tested.
    if (HasAssuredHit()) {
        record->m_nAttackResult = 1;
        return;
    }
    // A tie goes to the attacker: roll 12 plus modifier 5 hits defence 17.
    const int wouldHit = roll + mod >= ac;
    // Tested before the miss, so a shot that would have missed can still end as deflected.
    if (ResolveDefensiveEffects(target, wouldHit)) {
        return;
    }
    atk[kAtkNatural1] = roll == 1;
    if (roll == 1) {
        record->m_nAttackResult = 4;
        return;
    }
    // A natural 20 hits whatever the defence.
    if (!wouldHit && roll != 20) {
        record->m_nAttackResult = 4;
        return;
    }
    atk[kAtkNatural20] = roll == 20;
    CQVSCombatSubAttackThreat& threat = record->m_cBreakdown.m_cThreat;
    // The lowest roll that threatens a critical. Form 260 narrows the range and form 261 widens
    // it: 19 becomes 20 or 18. The guards keep the adjustment from leaving 1 to 20.
    int range = m_pStats->GetCriticalHitRoll(offHand);
    if (IsWieldingGlowblade()) {
        if (m_nCurrentForm == 260 && range != 20) {
            ++range;
        } else if (m_nCurrentForm == 261 && range != 1) {
            --range;
        }
    }
    threat.m_nThreatRange = range;
    if (roll < range) {
        threat.m_bThreat = 0;
        threat.m_nConfirmRoll = 0;
        threat.m_bConfirmed = 0;
        threat.m_nMultiplier = 0;
        record->m_nAttackResult = 1;
        return;
    }
    threat.m_bThreat = 1;
    // The confirmation reuses the modifier and defence of the attack. The record keeps the bare
    // die, without the 4 of form 264: against defence 20 with modifier 5, a 12 fails at 17, but
    // with that form it confirms at 21 and is still recorded as 12.
    int confirm = g_pRules->RollDice(1, 20);
    threat.m_nConfirmRoll = confirm;
    if (IsWieldingGlowblade() && m_nCurrentForm == 264) {
        confirm += 4;
    }
    if (confirm + mod < ac) {
        threat.m_bConfirmed = 0;
        threat.m_nMultiplier = 0;
        record->m_nAttackResult = 1;
        return;
    }
    threat.m_bConfirmed = 1;
    threat.m_nMultiplier = m_pStats->GetCriticalHitMultiplier(offHand);
    // An immune target takes a normal hit. The threat stays marked as confirmed with its
    // multiplier, so it is the attack result that tells whether the hit was critical.
    if (creature != nullptr && creature->m_pStats != nullptr &&
        creature->m_pStats->GetEffectImmunity(kImmunityCriticalHits, this)) {
        AddFeedback(record, creature->m_idSelf, kFeedbackCriticalImmune);
        record->m_nAttackResult = 1;
        return;
    }
    record->m_nAttackResult = 2;
}

// Any one feat from 60 to 69 is enough. The target must then be debilitated, unable to see the
// attacker, or flanked, and not immune; the flag is set here but not cleared.
void CQVSCreature::ResolveSneakAttack(CQVSCreature* target) {
    bool sneaky = false;
    for (uint16_t feat = 60; feat <= 69 && !sneaky; ++feat) {
        sneaky = m_pStats->HasFeat(feat) != 0;
    }
    if (!sneaky || target == nullptr || m_pcCombatRound == nullptr) {
        return;
    }
    CQVSCombatAttackData* record = m_pcCombatRound->GetCurrentAttack();
    const bool ranged = record->m_bRangedAttack != 0;
    const Vector d = m_vPosition - target->m_vPosition;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The range limit binds ranged attacks alone, and a debilitated target is accepted without it.
    const bool inReach = !ranged || distance <= kSneakRange;
    bool test = false;
    if (target->IsDebilitated(1)) {
        test = true;
    } else {
        // The target's own visibility list is asked, so this is whether the target sees the
        // attacker; a missing node means unseen.
        CQVVisibilityNode* node = target->GetVisibleListElement(m_idSelf);
        const bool seen = node != nullptr && (node->m_nFlags & CQVVisibilityNode::kSeen);
        if (!seen && inReach) {
            test = true;
        } else if (inReach) {
            // Flanking: the attacker stands more than 45 degrees off the
            // target's front.
            Vector u = d;
            // Both vectors are scaled to length 1 so that their dot product is the cosine of the
            // angle. An attacker straight ahead gives 1 and does not flank; at 60 degrees it gives
            // 0.5, below 0.707, and does. Two creatures on one point give 0, which counts as
            // flanking.
            if (distance > 0.0f) {
                u = u * (1.0f / distance);
            }
            Vector f = target->m_vOrientation;
            const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
            if (length > 0.0f) {
                f = f * (1.0f / length);
            }
            // A flanked target that is immune to sneak attacks stays immune.
            test = u.x * f.x + u.y * f.y + u.z * f.z < kFlankCosine;
        }
    }
    if (!test) {
        return;
    }
    if (target->m_pStats != nullptr && (target->m_pStats->GetEffectImmunity(kImmunityBackstab, this) ||
                                        target->m_pStats->GetEffectImmunity(kImmunityCriticalHits, this))) {
        AddFeedback(record, target->m_idSelf, kFeedbackSneakImmune);
        return;
    }
    record->m_bSneakAttack = 1;
}

// Tries three grounds in turn: a glowblade with one of its feats, a Psi shield, and powers 162 or
// 163. The redirect pointer must be valid, while shield may be null. A hand of -1 takes the weapon
// slot from the attack record; 0 and 1 name the main hand and the off hand.
int CQVSCreature::IsProjectileParryable(CQVSObject* target, int hit, int checkShield, int* shield, int* redirect,
                                        int hand) {
    *redirect = 1;
    CQVSCreature* defender = target != nullptr ? target->AsQVSCreature() : nullptr;
    CQVSCombatAttackData* record = m_pcCombatRound != nullptr ? m_pcCombatRound->GetCurrentAttack() : nullptr;
    if (defender == nullptr || record == nullptr || !record->m_bRangedAttack || defender->m_pStats == nullptr) {
        return 0;
    }
    uint32_t slot = 0;
    if (hand == -1) {
        slot = record->m_nWeaponAttackType == 1   ? kCreatureAttackRollSlotMainHand
               : record->m_nWeaponAttackType == 2 ? kCreatureAttackRollSlotOffHand
                                                  : 0;
    } else {
        slot = hand == 0 ? kCreatureAttackRollSlotMainHand : hand == 1 ? kCreatureAttackRollSlotOffHand : 0;
    }
    CQVSItem* weapon = slot != 0 ? ItemIn(this, slot) : nullptr;
    CQVSCreatureStats* stats = defender->m_pStats;
    // The blade and the powers both need this; the Psi shield does not.
    const bool ready = !defender->IsDebilitated(1) && !defender->IsGlowbladeThrown() &&
                       defender->GetClientCreature() != nullptr;

    if (ready && (stats->HasFeat(55) || stats->HasFeat(1) || stats->HasFeat(24)) && defender->IsGlowbladeEquipped() &&
        Deflectable(weapon) && FacingEachOther(defender, this)) {
        return 1;
    }
    bool parryable = false;
    // Asked for just when the caller wants it and the shot would hit. ResolveDefensiveEffects
    // passes 0 for checkShield, so its rolls skip this branch.
    if (checkShield && hit && defender->GetClientCreature() != nullptr &&
        g_cQVSClientTwinServices.GetPsiShield != nullptr) {
        const int psiShield = g_cQVSClientTwinServices.GetPsiShield(defender->GetClientCreature());
        if (psiShield != 0) {
            const uint32_t shieldSlot = hand == 0   ? kCreatureAttackRollSlotMainHand
                                        : hand == 1 ? kCreatureAttackRollSlotOffHand
                                                    : 0;
            CQVSItem* gun = shieldSlot != 0 ? ItemIn(this, shieldSlot) : nullptr;
            CQVBaseItem* base = gun != nullptr ? gun->GetBaseItem() : nullptr;
            C2DA* ammunition = g_pRules != nullptr ? g_pRules->m_p2DArrays->m_pAmmunitionTypesTable : nullptr;
            int shieldHit = 0;
            // With no weapon or no table shieldHit stays 0 and the shield does not stop the shot.
            if (base != nullptr && ammunition != nullptr) {
                ammunition->GetINTEntry(base->m_nAmmunitionType, CQelString("ShieldHit"), &shieldHit);
            }
            parryable = shieldHit != 0;
            if (shield != nullptr) {
                *shield = psiShield;
            }
        }
    }
    if (parryable) {
        return 1;
    }
    // This path needs neither a blade nor a deflectable weapon, but the defender must be ready and
    // facing.
    const bool knows162 = stats->HasSpell(0, 162, 0) != 0;
    const bool knows163 = stats->HasSpell(0, 163, 0) != 0;
    if (!knows162 && !knows163) {
        return 0;
    }
    if (!ready || !FacingEachOther(defender, this)) {
        return 0;
    }
    // Power 162 alone can deflect but not send the shot back.
    if (knows162 && !knows163) {
        *redirect = 0;
    }
    return 1;
}

// Returns 1 when the attack is settled as deflected, 0 when the caller must go on with the normal
// hit tests.
int CQVSCreature::ResolveDefensiveEffects(CQVSObject* target, int wouldHit) {
    int shield = 0;
    int redirect = 1;
    CQVSCreature* d = target != nullptr ? target->AsQVSCreature() : nullptr;
    if (d == nullptr || !IsProjectileParryable(target, wouldHit, 0, &shield, &redirect, -1)) {
        return 0;
    }
    CQVSCombatAttackData* record = m_pcCombatRound->GetCurrentAttack();
    int32_t* def = record->m_cBreakdown.m_nDeflect;
    int back = 0;
    // No die is rolled here, so the result is the one deflection slot filled.
    if (d->HasAssuredDeflection(&back)) {
        record->m_nAttackResult = back ? 9 : 8;
        def[kDefResult] = record->m_nAttackResult;
        return 1;
    }
    CQVSCreatureStats* s = d->m_pStats;
    const int r = g_pRules->RollDice(1, 20);
    def[kDefRoll] = r;
    int roll = r;
    // Feat 24 replaces feat 1 rather than adding to it: a defender with both gets 6, not 9.
    if (s->HasFeat(24)) {
        roll += 6;
        def[kDefFeat] = 24;
        def[kDefFeatBonus] = 6;
    } else if (s->HasFeat(1)) {
        roll += 3;
        def[kDefFeat] = 1;
        def[kDefFeatBonus] = 3;
    }
    if (s->HasSpell(0, 163, 0)) {
        roll += 3;
        def[kDefPower] = 163;
        def[kDefPowerBonus] = 3;
    }
    const bool blade = d->IsWieldingGlowblade() != 0;
    if (s->HasFeat(168) && blade) {
        int level = 0;
        for (uint8_t slot = 0; slot < CQVSCreatureStats::kMaxClasses; ++slot) {
            if (s->GetClass(slot) == 11) {
                level = s->GetClassLevel(slot, 0);
                break;
            }
        }
        // Half the level in class 11, rounded up: level 7 gives 4. Without that class the bonus is
        // 0.
        const int bonus = (level + 1) / 2;
        roll += bonus;
        def[kDefFeat168] = 168;
        def[kDefFeat168Bonus] = bonus;
    }
    if (blade) {
        int form = 0;
        switch (d->m_nCurrentForm) {
            case 259: form = -5; break;
            case 260: form = 4; break;
            case 261: form = -4; break;
            case 262: form = 2; break;
            case 263: form = 1; break;
            default: break;
        }
        if (form != 0) {
            roll += form;
            def[kDefForm] = d->m_nCurrentForm;
            def[kDefFormBonus] = form;
        }
    }
    // Ordered from the strongest down, and the loop stops at the first match: an attacker with 240
    // and 242 costs the defender 6, not 8.
    static const int kAttackerFeats[5][2] = {{244, 10}, {243, 8}, {242, 6}, {241, 4}, {240, 2}};
    for (const auto& f : kAttackerFeats) {
        if (m_pStats->HasFeat(static_cast<uint16_t>(f[0]))) {
            roll -= f[1];
            def[kDefAttackerFeat] = f[0];
            def[kDefAttackerPenalty] = -f[1];
            break;
        }
    }
    const int base = s->GetBaseAttackBonus(0);
    const int armourCheck = s->m_nArmourCheckPenalty[0] + s->m_nArmourCheckPenalty[1];
    const int effects = EffectSum(d, kEffectBeamDeflectionIncrease) - EffectSum(d, kEffectBeamDeflectionDecrease);
    def[kDefBase] = base;
    def[kDefArmourCheck] = armourCheck;
    def[kDefEffects] = effects;
    const int total = base + roll + armourCheck + effects;
    const int attackTotal = record->m_cBreakdown.m_nAttack[kAtkRoll] + record->m_cBreakdown.m_nAttack[kAtkModifier];
    def[kDefTotal] = total;
    def[kDefAttackTotal] = attackTotal;
    // A tie goes to the defender. On failure the breakdown stays filled in, but the attack result
    // is left for the caller.
    if (total < attackTotal) {
        return 0;
    }
    // Sending the shot back takes a margin of 6: against an attack total of 18, totals 18 to 23
    // give 8, and 24 or more gives 9 if redirect allows it.
    record->m_nAttackResult = total >= attackTotal + 6 && redirect ? 9 : 8;
    def[kDefResult] = record->m_nAttackResult;
    return 1;
}
