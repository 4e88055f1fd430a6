// Melee and ranged attack resolution: one attack action of a combat round
// becomes a melee sequence (one strike per attack of the round) or a ranged
// volley (shots from the weapon-discharge table carrying the round's
// attacks), each hit or shot a timed sub-attack of the current attack
// record, with the special attacks, killing blows, projectile paths and the
// target's reaction.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVCCMessageData.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CTwoDimArrays.h"
#include "WinRuntimeExtras.h"

namespace {

using H = CQVSEffectListHandler;

// Ids, slots, animation numbers and message codes used across the file. kReactionHit,
// kReactionDeflect and kReactionMiss go to the target as animations, while kReactionKnockdown and
// kReactionStun are written into the breakdown's second effect slot.
constexpr uint64_t kCreatureAttackNone = CGameObject::INVALID_OBJECT_ID;
constexpr uint32_t kCreatureAttackSlotMainHand = 0x10;
constexpr int32_t kCreatureAttackAnimationCombatReady = 10001;
constexpr int kReactionHit = 10014;
constexpr int kReactionDeflect = 10012;
constexpr int kReactionMiss = 10011;
constexpr float kProjectileSpeed = 42.0f;  // m/s
constexpr int kVoiceCritical = 17;
constexpr int kFeedbackWeaponIneffective = 117;
constexpr uint8_t kCreatureAttackSaveFortitude = 1;
constexpr int kReactionKnockdown = 14;
constexpr int kReactionStun = 4;
constexpr int kFeedbackKind = 3;

// Attack results fall into three bands: 1 to 3 hit, 4 to 6 miss and 8 to 10 deflect. 0 and 7
// belong to none of them, so code that tests the bands needs a fallback for those two values.
bool IsHit(int result) {
    return result >= 1 && result <= 3;
}
bool IsMiss(int result) {
    return result >= 4 && result <= 6;
}
bool IsDeflection(int result) {
    return result >= 8 && result <= 10;
}

float CreatureAttackDistance(const Vector& a, const Vector& b) {
    const Vector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Takes a pointer to member so that the checks for missing rules or missing table arrays sit in
// one place. The result can be null, and callers test it before reading.
C2DA* Table(C2DA* CTwoDimArrays::*member) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*member : nullptr;
}

CQelString Number(int value) {
    return CQelString(std::to_string(value).c_str());
}

// The caller owns the returned effect and must hand it to an on-hit list or to ApplyEffect, or
// delete it. Integers are left for the caller to fill in.
CGameEffect* NewEffect(uint16_t type, uint16_t duration, float seconds, uint64_t creator) {
    CGameEffect* effect = new CGameEffect();
    effect->m_nType = type;
    effect->SetDurationType(duration);
    effect->m_fDuration = seconds;
    effect->m_oidCreator = creator;
    return effect;
}

}  // namespace

// ---- Rule-table readers ----

CQelString CQVSCreature::GetWeaponDischargeRow(int animation) {
    // The plain animation number is the default row label; the branches below only add a prefix to
    // it.
    CQelString label = Number(animation);
    C2DA* discharge = Table(&CTwoDimArrays::m_pWeaponDischargeTable);
    int automech = 0;
    // For an animation flagged Automech, the appearance row gives a race, and that race's row in
    // the automech table gives a prefix under the column named after the animation. Prefix "X" and
    // animation 120 give "X_120". If a lookup fails, the plain number is returned and the
    // appearance 3 rule below is not tried.
    if (discharge != nullptr && discharge->GetINTEntry(label, CQelString("Automech"), &automech) && automech != 0) {
        C2DA* races = Table(&CTwoDimArrays::m_pAutomechDischargeTable);
        C2DA* appearance = Table(&CTwoDimArrays::m_pAppearanceTable);
        CQelString race;
        CQelString prefix;
        if (appearance != nullptr && races != nullptr &&
            appearance->GetCQelStringEntry(m_nAppearance, CQelString("RACE"), &race) &&
            races->GetCQelStringEntry(race, label, &prefix)) {
            return prefix + CQelString("_") + label;
        }
        return label;
    }
    if (m_nAppearance == 3) {
        return CQelString("3_") + label;
    }
    return label;
}

// A missing table or a negative entry gives 0, in which case the volley loop in
// ResolveRangedAttack does not run at all and no attack is rolled.
int CQVSCreature::GetWeaponDischargeShots(int animation) {
    int value = 0;
    if (C2DA* table = Table(&CTwoDimArrays::m_pWeaponDischargeTable)) {
        table->GetINTEntry(GetWeaponDischargeRow(animation), CQelString("Shots"), &value);
    }
    return std::max(value, 0);
}

// Unlike the shot count, this value is not clamped, so a negative table entry reaches the caller.
int CQVSCreature::GetWeaponHitShots(int animation) {
    int value = 0;
    if (C2DA* table = Table(&CTwoDimArrays::m_pWeaponDischargeTable)) {
        table->GetINTEntry(GetWeaponDischargeRow(animation), CQelString("Hits"), &value);
    }
    return value;
}

// SwitchMask holds one digit per shot, indexed from 0: with "010", shot 1 gives hand 1 and the
// other two give 0. A negative shot, a shot past the end of the mask or a character that is not a
// digit also gives 0.
int CQVSCreature::GetWeaponDischargeHand(int animation, int shot) {
    CQelString mask;
    C2DA* table = Table(&CTwoDimArrays::m_pWeaponDischargeTable);
    if (table == nullptr || shot < 0 ||
        !table->GetCQelStringEntry(GetWeaponDischargeRow(animation), CQelString("SwitchMask"), &mask) ||
        shot >= static_cast<int>(std::strlen(mask.CStr()))) {
        return 0;
    }
    const char c = mask.CStr()[shot];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Shot times start at column 4 of the discharge row, so shot 0 reads column 4 and shot 2 reads
// column 6. Inserting a table column before them would shift each time read here. Negative times
// become 0.
int CQVSCreature::GetWeaponDischargeTime(int animation, int shot) {
    int value = 0;
    if (C2DA* table = Table(&CTwoDimArrays::m_pWeaponDischargeTable); table != nullptr && shot >= 0) {
        table->GetINTEntry(GetWeaponDischargeRow(animation), shot + 4, &value);
    }
    return std::max(value, 0);
}

// Impact times start at column 1, and the row is the bare animation number, without the race or
// appearance prefix that the discharge readers use.
int CQVSCreature::GetWeaponImpactTime(int animation, int hit) {
    int value = 0;
    if (C2DA* table = Table(&CTwoDimArrays::m_pCombatAnimationsTable); table != nullptr && hit >= 0) {
        table->GetINTEntry(Number(animation), hit + 1, &value);
    }
    return std::max(value, 0);
}

// ---- Resolution ----

void CQVSCreature::ResolveAttack(uint64_t targetId, int attacks, int animationTime, int cutscene,
                                 int forcedAnimation, int forcedResult, int forcedDamage) {
    CQVSObject* target = LookUpServerObject(targetId);
    if (m_pcCombatRound == nullptr) {
        return;
    }
    // Only creatures, doors and placeables can be attacked. For anything else, a vanished target
    // included, the round is unpaused, its pause timer cleared and the creature put back in its
    // ready animation, so it does not stay held by an attack that will not happen.
    if (target == nullptr || (target->AsQVSCreature() == nullptr && target->AsQVSDoor() == nullptr &&
                              target->AsQVSPlaceable() == nullptr)) {
        m_pcCombatRound->SetRoundPaused(0, kCreatureAttackNone);
        m_pcCombatRound->SetPauseTimer(0, 0);
        SetAnimation(kCreatureAttackAnimationCombatReady);
        return;
    }
    m_oidAttackTarget = targetId;
    ActivityManager(4);
    CQVSItem* main = nullptr;
    if (m_pInventory != nullptr) {
        // The main-hand item decides between volley and melee. An empty slot, an id that no longer
        // resolves or an item without a base type leaves the pointer null, which leads to the
        // melee path.
        CQVSObject* object = LookUpServerObject(m_pInventory->GetItemInSlot(kCreatureAttackSlotMainHand));
        main = object != nullptr ? object->AsQVSItem() : nullptr;
    }
    CQVBaseItem* base = main != nullptr ? main->GetBaseItem() : nullptr;
    if (base != nullptr && base->m_nRangedWeapon != 0) {
        ResolveRangedAttack(target, animationTime, cutscene, forcedAnimation, forcedResult, forcedDamage);
    } else {
        ResolveMeleeAttack(target, attacks, animationTime, cutscene, forcedAnimation, forcedResult, forcedDamage);
    }
    CQVSCreature* creature = target->AsQVSCreature();
    // A running stealth countdown is set to its maximum value once the attack on a player
    // character or the party leader has been resolved. A countdown of 0 is left alone.
    if (creature != nullptr && m_nStealthXPCountdown != 0) {
        CQVPartyTable* party = PartyTable();
        if ((creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC) ||
            (party != nullptr && party->GetIsLeader(creature->m_idSelf))) {
            m_nStealthXPCountdown = 0xFFFFFFFF;
        }
    }
}

// The attack count passed in is ignored; the number of strikes comes from the combat round. All
// strikes share the current attack record: each is rolled and damaged there, then stored as
// sub-attack i before the next one overwrites it.
void CQVSCreature::ResolveMeleeAttack(CQVSObject* target, int, int animationTime, int cutscene, int forcedAnimation,
                                      int forcedResult, int forcedDamage) {
    CQVSCombatRound* round = m_pcCombatRound;
    CQVSCombatAttackData* r = round->GetCurrentAttack();
    CQVSCreature* creature = target->AsQVSCreature();
    const int n = round->GetTotalAttacks();
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        r->m_oidReactObject = target->m_idSelf;
        r->m_nWeaponAttackType = round->GetWeaponAttackType();
        // Strikes are ordered main hand first. With 2 on-hand attacks out of 3, strikes 0 and 1
        // are main hand and strike 2 is off hand. The flag must be set before the rolls, because
        // ResolveDamage reads it back from the round.
        round->SetOffHandAttack(i >= round->m_nOnHandAttacks);
        ResolveAttackRoll(target, cutscene, forcedResult);
        // The animation selects the impact-time row. A registered client callback has the last
        // word, in cutscenes too, and is given the forced animation as an argument.
        int animation = cutscene ? forcedAnimation : m_nAnimation;
        if (g_cCreatureClientCalls.GetClientMeleeAnimation != nullptr) {
            animation = g_cCreatureClientCalls.GetClientMeleeAnimation(m_idSelf, target->m_idSelf, m_nAnimation,
                                                                         r->m_nAttackType, cutscene, forcedAnimation);
        }
        const int t = GetWeaponImpactTime(animation, i);
        int blocked = 0;
        // Must run after the attack roll, whose result it reads, and before the knockdown test,
        // because some feats set blocked to suppress that knockdown.
        ResolveMeleeSpecialAttack(i, target, &blocked);

        // Unarmed knockdown.
        const bool hit = IsHit(r->m_nAttackResult);
        if (hit && creature != nullptr && !blocked && (r->m_nWeaponAttackType == 7 || r->m_nWeaponAttackType == 8) &&
            i == 0) {
            // The highest feat wins, giving a 20, 15 or 10 percent chance.
            const int chance = m_pStats->HasFeat(211) ? 20 : m_pStats->HasFeat(210) ? 15 : m_pStats->HasFeat(209) ? 10 : 0;
            if (chance > 0) {
                CGameEffect* push = NewEffect(H::EFFECT_PSIPUSHED, CGameEffect::DURATION_TYPE_TEMPORARY, 0.1f, m_idSelf);
                bool keep = false;
                if (creature->m_pStats == nullptr || !creature->m_pStats->GetEffectLinkImmunity(push)) {
                    // The difficulty is level plus 15, so level 8 gives 23. The percent roll is
                    // made only when the target is not immune and has failed its save, so a
                    // knockdown needs both the failed save and a lucky roll.
                    const uint16_t dc = static_cast<uint16_t>(m_pStats->GetLevel(0) + 15);
                    keep = creature->SavingThrowRoll(kCreatureAttackSaveFortitude, dc, 0, m_idSelf, 1, 0,
                                                     1) == 0 &&
                           rand_wincompatible() % 100 < chance;
                }
                // The on-hit list takes the effect when it is kept; otherwise it has to be deleted
                // here.
                if (keep) {
                    r->m_lstOnHitEffects.push_back(push);
                    r->m_cBreakdown.m_nEffect[1] = kReactionKnockdown;
                } else {
                    delete push;
                }
                r->m_cBreakdown.m_bEffectRecordPresent = 1;
            }
        }
        if (hit) {
            ResolveDamage(target, cutscene, forcedDamage);
            // Negative base damage counts as 0, so one strike cannot lower the total that is
            // compared with the target's hit points after the loop.
            sum += std::max<int>(r->GetBaseDamage(), 0);
            if (creature != nullptr) {
                ResolvePostMeleeDamage(creature);
            }
        }
        // The result is copied before the record is stored as a sub-attack, so the value derived
        // below does not depend on what that call leaves in the record.
        const int result = r->m_nAttackResult;
        r->ResolveAttackToMeleeSubAttack(i, static_cast<uint32_t>(t));
        // Stored codes are 0 for a hit, 2 for a deflection and 1 for everything else, including
        // results outside the three bands.
        m_nLastAttackResult = IsHit(result) ? 0 : IsDeflection(result) ? 2 : 1;
    }
    // When the summed base damage reaches the target's current hit points, the bonus grows by one:
    // strikes of 12 and 9 against 20 hit points qualify. A bonus of -1 is left untouched, and
    // growth from at most 5 means this step cannot raise it past 6.
    if (sum >= target->GetCurrentHitPoints(0) && m_pStats->m_nFuryDamageBonus != -1 &&
        m_pStats->m_nFuryDamageBonus <= 5) {
        ++m_pStats->m_nFuryDamageBonus;
    }
    // Read after the loop because ResolveMeleeSpecialAttack clears the attack type when the feat
    // has no uses left, and the cleared value is the one to record.
    m_nCurrentCombatFeat = r->m_nAttackType;
    ResolveMeleeAnimations(target, animationTime, cutscene);
    if (cutscene) {
        r->m_bForcedAnimation = 1;
        r->m_nForcedAnimation = forcedAnimation;
    }
}

void CQVSCreature::ResolveRangedAttack(CQVSObject* target, int animationTime, int cutscene, int forcedAnimation,
                                       int forcedResult, int forcedDamage) {
    CQVSCombatRound* round = m_pcCombatRound;
    CQVSCombatAttackData* r = round->GetCurrentAttack();
    // Has to be set before the shots are resolved, since ResolveRangedSpecialAttack tests it for
    // the assassination roll.
    r->m_bRangedAttack = 1;
    r->m_oidReactObject = target->m_idSelf;
    // The group number is eight bits wide and wraps from 255 to 0.
    round->m_nAttackGroup = static_cast<uint8_t>(round->m_nAttackGroup + 1);
    r->m_nAttackGroup = round->m_nAttackGroup;
    int a = cutscene ? forcedAnimation : m_nAnimation;
    // In contrast to melee, a cutscene keeps its forced animation here and the client callback is
    // not asked.
    if (!cutscene && g_cCreatureClientCalls.GetClientRangedAnimation != nullptr) {
        a = g_cCreatureClientCalls.GetClientRangedAnimation(m_idSelf, r->m_nAttackType);
    }
    const int shots = GetWeaponDischargeShots(a);
    const int attacks = round->GetTotalAttacks();
    int anyHit = 0;
    int sum = 0;
    int j = 0;
    for (int i = 0; i < shots; ++i) {
        const int remaining = shots - i;
        // A shot starts out as a plain miss, so one that carries no attack goes down the miss path
        // below unless it is parried.
        r->m_nAttackResult = 4;
        // Spreads the attacks at random over the shots. With 5 shots and 2 attacks, the first shot
        // is picked when the roll modulo 5 is 0 or 1; once the shots left equal the attacks left,
        // each is picked. All attacks are therefore placed if there are enough shots, and any
        // surplus over the shot count is not rolled.
        const int attackShot = rand_wincompatible() % remaining < attacks - j;
        bool counted = false;
        if (attackShot) {
            const int offHand = j >= round->m_nOnHandAttacks;
            round->SetOffHandAttack(offHand);
            r->m_nWeaponAttackType = offHand ? 2 : 1;
            ResolveAttackRoll(target, cutscene, forcedResult);
            // Passes the attack index, not the shot index, so the special attack belongs to the
            // first shot that carries an attack, wherever it falls in the volley.
            ResolveRangedSpecialAttack(target, j);
            ++j;
            counted = IsHit(r->m_nAttackResult) || IsDeflection(r->m_nAttackResult);
            // Only shots that carry an attack count here. A filler shot that is parried does not,
            // so it does not change the target's reaction in ResolveRangedAnimations.
            anyHit |= counted ? 1 : 0;
        }
        const int hand = GetWeaponDischargeHand(a, i);
        // A miss can still be turned into a deflection by the target. That call rewrites the
        // result to 8 or 10, which makes the shot count as having reached the target.
        const bool reached = IsMiss(r->m_nAttackResult) ? ResolveRangedMissToParry(target, 1, hand) != 0 : counted;
        if (reached) {
            ResolveRangedHit(target);
            // Result 9 lies in the deflection band yet still deals damage, whereas 8 and 10 deal
            // none.
            if (IsHit(r->m_nAttackResult) || r->m_nAttackResult == 9) {
                ResolveDamage(target, cutscene, forcedDamage);
                sum += std::max<int>(r->GetBaseDamage(), 0);
                ResolvePostRangedDamage(target);
            }
        } else {
            ResolveRangedMiss(target);
        }
        // Stores the shot with its own discharge time, hand and flags. It comes last because the
        // next pass resets the result in the shared record.
        r->ResolveAttackToRangedSubAttack(i, static_cast<uint32_t>(GetWeaponDischargeTime(a, i)), attackShot,
                                          reached ? 1 : 0, hand);
    }
    if (sum >= target->GetCurrentHitPoints(0) && m_pStats->m_nFuryDamageBonus != -1 &&
        m_pStats->m_nFuryDamageBonus <= 5) {
        ++m_pStats->m_nFuryDamageBonus;
    }
    ResolveRangedAnimations(target, animationTime, anyHit);
    if (cutscene) {
        r->m_bForcedAnimation = 1;
        r->m_nForcedAnimation = forcedAnimation;
    }
}

namespace {

// An armour-class decrease of the dodge kind on the attacker for 3 s.
void LowerOwnArmour(CQVSCreature* attacker, int amount) {
    // Applied to the attacker at once instead of joining the on-hit list, so the penalty counts
    // even when the attack misses.
    CGameEffect* effect = NewEffect(H::EFFECT_AC_DECREASE, CGameEffect::DURATION_TYPE_TEMPORARY, 3.0f,
                                    attacker->m_idSelf);
    effect->SetNumIntegers(6);
    effect->SetInteger(0, 0);
    effect->SetInteger(1, amount);
    effect->SetInteger(2, g_pRules != nullptr ? g_pRules->m_nNumRaces : 0);
    effect->SetInteger(5, 16391);
    attacker->ApplyEffect(effect, 0, 0);
}

// Tries an effect on the target: kept on the attack's on-hit list unless the
// target is immune or saves (Fortitude, dc; no save when dc < 0).
void TryOnHit(CQVSCreature* attacker, CQVSCombatAttackData* r, CQVSCreature* target, CGameEffect* effect, int dc,
              int reaction) {
    // Immunity is tested first, so an immune target makes no saving throw. A target without stats
    // cannot be immune but still rolls when a difficulty is given.
    bool keep = target->m_pStats == nullptr || !target->m_pStats->GetEffectLinkImmunity(effect);
    if (keep && dc >= 0) {
        keep = target->SavingThrowRoll(kCreatureAttackSaveFortitude, static_cast<uint16_t>(dc), 0,
                                       attacker->m_idSelf, 1, 0, 1) == 0;
    }
    // This function takes ownership in both outcomes: the effect is deleted here or passes to the
    // on-hit list. Callers must not touch it afterwards.
    if (!keep) {
        delete effect;
        return;
    }
    r->m_lstOnHitEffects.push_back(effect);
    // A reaction of 0 leaves in place whatever an earlier effect wrote to the slot.
    if (reaction != 0) {
        r->m_cBreakdown.m_nEffect[1] = reaction;
    }
}

// Returns an effect lasting six seconds that the caller owns; the feat branches pass it straight
// to TryOnHit, which takes it over.
CGameEffect* SetState(uint64_t creator) {
    CGameEffect* effect = NewEffect(H::EFFECT_SETSTATE, CGameEffect::DURATION_TYPE_TEMPORARY, 6.0f, creator);
    effect->SetInteger(0, 4);
    return effect;
}

}  // namespace

void CQVSCreature::ResolveMeleeSpecialAttack(int index, CQVSObject* target, int* blocked) {
    *blocked = 0;
    // Only the first strike of the sequence can carry a special attack. blocked is cleared before
    // this test, so later strikes report 0.
    if (index != 0) {
        return;
    }
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    CQVSCreature* creature = target->AsQVSCreature();
    const bool hit = IsHit(r->m_nAttackResult);
    const int level = m_pStats->GetLevel(0);

    if (r->m_nWeaponAttackType == 7 || r->m_nWeaponAttackType == 8) {
        // The highest feat gives the number of six-sided dice, three at most. This extra applies
        // to the unarmed types 7 and 8 even when no combat feat is in use.
        const int dice = m_pStats->HasFeat(223) ? 3 : m_pStats->HasFeat(222) ? 2 : m_pStats->HasFeat(221) ? 1 : 0;
        if (dice > 0 && hit && creature != nullptr) {
            const int v = g_pRules != nullptr ? g_pRules->RollDice(static_cast<uint8_t>(dice), 6) : 0;
            CGameEffect* damage = NewEffect(H::EFFECT_DAMAGE, CGameEffect::DURATION_TYPE_INSTANTANEOUS, 0.0f, m_idSelf);
            // The integer count is set before values up to index 21 are written. Within 0 to 14,
            // slots 7 and 14 get the rolled amount and the rest get -1.
            damage->SetNumIntegers(22);
            for (int k = 0; k <= 14; ++k) {
                damage->SetInteger(k, k == 7 || k == 14 ? v : -1);
            }
            damage->SetInteger(16, 0);
            damage->SetInteger(17, 3);
            damage->SetInteger(19, 1);
            damage->SetInteger(20, 1);
            damage->SetInteger(21, 0);
            // The damage goes straight onto the list, with no immunity test and no saving throw,
            // unlike the slowing effect that follows.
            r->m_lstOnHitEffects.push_back(damage);
            CGameEffect* slow =
                NewEffect(H::EFFECT_MOVEMENT_SPEED_DECREASE, CGameEffect::DURATION_TYPE_TEMPORARY, 6.0f, m_idSelf);
            slow->SetSubType(8);
            slow->SetInteger(0, 50);
            // The limit is inclusive against a roll of 0 to 99, so 19, 14 and 9 mean 20, 15 and 10
            // percent. A roll that passes still faces immunity and a save at level plus 15.
            const int limit = dice == 3 ? 19 : dice == 2 ? 14 : 9;
            if (rand_wincompatible() % 100 > limit) {
                delete slow;
            } else {
                TryOnHit(this, r, creature, slow, level + 15, 0);
            }
        }
    }

    const uint16_t feat = r->m_nAttackType;
    if (feat == 0) {
        return;
    }
    // With no uses left the attack becomes an ordinary one: clearing the type also stops the later
    // strikes from carrying the feat.
    if (m_pStats->GetFeatRemainingUses(feat) == 0) {
        r->m_nAttackType = 0;
        return;
    }
    switch (feat) {
        // The armour penalty and the blocked flag apply whether or not the strike hits; the state
        // effect needs a hit. Level 6 with a strength modifier of 3 gives difficulty 9.
        case 8: case 19: case 81:
            LowerOwnArmour(this, 5);
            if (hit && creature != nullptr) {
                TryOnHit(this, r, creature, SetState(m_idSelf), m_pStats->m_nStrengthModifier + level,
                         kReactionStun);
                r->m_cBreakdown.m_bEffectRecordPresent = 1;
            }
            *blocked = 1;
            break;
        case 11:
            LowerOwnArmour(this, 2);
            break;
        case 91:
            LowerOwnArmour(this, 1);
            break;
        // Needs result 2, the one ResolveDamage treats as critical. The strength modifier counts
        // twice, so level 6 with modifier 3 gives difficulty 12. Setting blocked keeps the unarmed
        // knockdown from being added to the same strike.
        case 17: case 28: case 83:
            if (r->m_nAttackResult == 2 && creature != nullptr) {
                TryOnHit(this, r, creature,
                         NewEffect(H::EFFECT_PSIPUSHED, CGameEffect::DURATION_TYPE_TEMPORARY, 0.1f, m_idSelf),
                         level + 2 * m_pStats->m_nStrengthModifier, kReactionKnockdown);
                r->m_cBreakdown.m_bEffectRecordPresent = 1;
            }
            *blocked = 1;
            break;
        // A difficulty of -1 skips the saving throw, but immunity is still tested for each effect
        // separately, so one can be kept while the other is dropped.
        case 220:
            if (hit && creature != nullptr) {
                CGameEffect* visual =
                    NewEffect(H::EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_INSTANTANEOUS, 0.0f, m_idSelf);
                visual->SetSubType(8);
                visual->SetInteger(0, 8001);
                TryOnHit(this, r, creature, visual, -1, 0);
                TryOnHit(this, r, creature,
                         NewEffect(H::EFFECT_DESTROY_SHIELDS, CGameEffect::DURATION_TYPE_INSTANTANEOUS, 0.0f, m_idSelf),
                         -1, 0);
            }
            break;
        default:
            break;
    }
}

void CQVSCreature::ResolveRangedSpecialAttack(CQVSObject* target, int index) {
    if (index != 0) {
        return;
    }
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    CQVSCreature* creature = target->AsQVSCreature();
    const int level = m_pStats->GetLevel(0);
    const int rank = m_pStats->HasFeat(230) ? 3 : m_pStats->HasFeat(229) ? 2 : m_pStats->HasFeat(228) ? 1 : 0;
    // The random roll stands last, so it is drawn only for a critical result by a creature with
    // the feat; rolls 0 to 19 give a 20 percent chance. The rank does not alter that chance and is
    // only passed on in the effect.
    if (rank > 0 && r->m_nAttackResult == 2 && creature != nullptr && r->m_bRangedAttack && rand_wincompatible() % 100 <= 19) {
        CGameEffect* kill = NewEffect(H::EFFECT_ASSASSINATE, CGameEffect::DURATION_TYPE_INSTANTANEOUS, 0.0f, m_idSelf);
        kill->SetInteger(0, rank);
        TryOnHit(this, r, creature, kill, level + 10, 0);
    }
    const uint16_t feat = r->m_nAttackType;
    if (feat == 0) {
        return;
    }
    if (m_pStats->GetFeatRemainingUses(feat) == 0) {
        r->m_nAttackType = 0;
        return;
    }
    switch (feat) {
        // Mirrors the melee knockdown feats, with dexterity in place of strength in the
        // difficulty.
        case 18: case 29: case 82:
            if (r->m_nAttackResult == 2 && creature != nullptr) {
                TryOnHit(this, r, creature,
                         NewEffect(H::EFFECT_PSIPUSHED, CGameEffect::DURATION_TYPE_TEMPORARY, 0.1f, m_idSelf),
                         level + 2 * m_pStats->GetDEXMod(0), kReactionKnockdown);
                r->m_cBreakdown.m_bEffectRecordPresent = 1;
            }
            break;
        // Mirrors the melee stun feats, with the intelligence modifier in the difficulty; the
        // penalty is again paid on a miss.
        case 20: case 31: case 77:
            LowerOwnArmour(this, 5);
            if (IsHit(r->m_nAttackResult) && creature != nullptr) {
                TryOnHit(this, r, creature, SetState(m_idSelf), m_pStats->m_nIntelligenceModifier + level,
                         kReactionStun);
                r->m_cBreakdown.m_bEffectRecordPresent = 1;
            }
            break;
        case 26: LowerOwnArmour(this, 1); break;
        case 30: LowerOwnArmour(this, 4); break;
        case 92: LowerOwnArmour(this, 2); break;
        default: break;
    }
}

void CQVSCreature::ResolveDamage(CQVSObject* target, int cutscene, int forcedDamage) {
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    const ServerCalls& calls = GetServerCalls();
    const bool conversation = m_bPartyMember && calls.GetGlobalDialogState != nullptr && calls.GetGlobalDialogState();
    // Plot objects, party members fighting during a dialog and cutscenes skip the damage roll, the
    // on-hit effects and the visuals. The damage is 0, except in a cutscene, where the forced
    // value is used even against a plot object.
    if (target->m_bPlotObject || conversation || cutscene) {
        const int v = cutscene ? forcedDamage : 0;
        r->SetBaseDamage(v);
        r->SetDamage(GetDamageFlags(), v);
        return;
    }
    const int critical = r->m_nAttackResult == 2;
    const int v = m_pStats->GetDamageRoll(target, m_pcCombatRound->GetOffHandAttack(), critical, r->m_bSneakAttack,
                                          0, 1);
    r->SetBaseDamage(v);
    ResolveOnHitEffect(target);
    ResolveOnHitVisuals(target);
    if (critical) {
        BroadcastVoiceChat(kVoiceCritical);
    }
}

void CQVSCreature::ResolvePostMeleeDamage(CQVSCreature* target) {
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    // Compares the total of the current record, not the sum of the whole sequence, with the
    // target's hit points.
    if (r->GetTotalDamage(0) >= target->GetCurrentHitPoints(0)) {
        r->m_bKillingBlow = 1;
    }
    // The death effect is queued whatever the damage was and without a distance limit, since the
    // attacker is in melee.
    if (r->m_bCoupDeGrace) {
        CGameEffect* death = NewEffect(H::EFFECT_DEATH, CGameEffect::DURATION_TYPE_INSTANTANEOUS, 0.0f, m_idSelf);
        death->SetInteger(0, 0);
        death->SetInteger(1, 1);
        r->m_lstOnHitEffects.push_back(death);
    }
}

void CQVSCreature::ResolvePostRangedDamage(CQVSObject* target) {
    CQVSCombatRound* round = m_pcCombatRound;
    CQVSCombatAttackData* r = round->GetCurrentAttack();
    const int total = r->GetTotalDamage(0);
    if (target->AsQVSCreature() != nullptr) {
        // A coup de grace marks a killing blow at any distance, but the death effect below also
        // needs the target to be near.
        if (total >= target->GetCurrentHitPoints(0) || r->m_bCoupDeGrace) {
            r->m_bKillingBlow = 1;
        }
        const Vector d = m_vPosition - target->m_vPosition;
        // Compares squared lengths to avoid a square root: 100 means 10 metres, so an offset of 6
        // and 8 is just within reach.
        if (r->m_bCoupDeGrace && d.x * d.x + d.y * d.y + d.z * d.z <= 100.0f) {
            CGameEffect* death = NewEffect(H::EFFECT_DEATH, CGameEffect::DURATION_TYPE_INSTANTANEOUS, 0.0f, m_idSelf);
            death->SetInteger(0, 0);
            death->SetInteger(1, 1);
            r->m_lstOnHitEffects.push_back(death);
        }
    } else if (total >= target->GetCurrentHitPoints(0)) {
        r->m_bKillingBlow = 1;
    }
    // Tells the player that the weapon does nothing, once per round, as m_bWeaponSucks then stays
    // set. The effectiveness test comes last because it makes a damage roll of its own.
    if (total <= 0 && !round->m_bWeaponSucks && !GetIsWeaponEffective(target, round->GetOffHandAttack())) {
        CQVCCMessageData* data = new CQVCCMessageData();
        data->m_nType = kFeedbackKind;
        data->SetInteger(0, kFeedbackWeaponIneffective);
        r->AddFeedback(data);
        round->m_bWeaponSucks = 1;
    }
}

int CQVSCreature::GetIsWeaponEffective(CQVSObject* versus, int offHand) {
    if (versus == nullptr || versus->m_bPlotObject || m_pcCombatRound == nullptr) {
        return 0;
    }
    // The test rolls on the current record; what it writes there is put back.
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    int16_t damage[CQVSCombatSubAttack::kNumDamageValues];
    std::copy(std::begin(r->m_nDamage), std::end(r->m_nDamage), damage);
    const CQVSCombatBreakdown breakdown = r->m_cBreakdown;
    const CQelString debug = r->m_sDamageDebugText;
    // Adds the creature's damage roll and its effect bonus against this target; a sum of 0 or less
    // means the weapon cannot hurt it. Both calls must stay between the copies above and the
    // restores below.
    const int most = m_pStats->GetDamageRoll(versus, offHand, 0, 0, 1, 0) +
                     GetTotalEffectBonus(2, versus, nullptr, 1, 1, 0, 0, 0, 0, offHand, nullptr);
    std::copy(std::begin(damage), std::end(damage), r->m_nDamage);
    r->m_cBreakdown = breakdown;
    r->m_sDamageDebugText = debug;
    return most > 0 ? 1 : 0;
}

void CQVSCreature::ResolveRangedHit(CQVSObject* target) {
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    r->m_nReaxnAnimation = static_cast<uint16_t>(IsDeflection(r->m_nAttackResult) ? kReactionDeflect : kReactionHit);
    r->m_fRangedTarget[0] = target->m_vPosition.x;
    r->m_fRangedTarget[1] = target->m_vPosition.y;
    r->m_fRangedTarget[2] = target->m_vPosition.z;
    // Flight time in milliseconds: 21 metres at 42 metres per second gives 500. The cap keeps the
    // value within sixteen bits. ResolveRangedAnimations sets the field back to 0 after the
    // volley, so it holds a flight time only while the shots are being stored.
    r->m_nReaxnDelay = static_cast<uint16_t>(std::min(
        CreatureAttackDistance(m_vPosition, target->m_vPosition) / kProjectileSpeed * 1000.0f, 65535.0f));
}

void CQVSCreature::ResolveRangedMiss(CQVSObject* target) {
    CQVSCombatAttackData* r = m_pcCombatRound->GetCurrentAttack();
    // The end point is chosen at random, so it is computed once and used for both the target
    // position and the delay, which keeps the two consistent.
    const Vector point = ResolveProjectileMissLocation(target);
    r->m_fRangedTarget[0] = point.x;
    r->m_fRangedTarget[1] = point.y;
    r->m_fRangedTarget[2] = point.z;
    r->m_nReaxnDelay = static_cast<uint16_t>(
        std::min(CreatureAttackDistance(m_vPosition, point) / kProjectileSpeed * 1000.0f, 65535.0f));
}

int CQVSCreature::ResolveRangedMissToParry(CQVSObject* target, int hit, int hand) {
    int shield = 0;
    int redirect = 1;
    // When the target cannot parry, the result in the record stays as it was. Otherwise 10 marks a
    // deflection by shield and 8 any other.
    if (!IsProjectileParryable(target, hit, 1, &shield, &redirect, hand)) {
        return 0;
    }
    m_pcCombatRound->GetCurrentAttack()->m_nAttackResult = static_cast<uint8_t>(shield != 0 ? 10 : 8);
    return 1;
}

Vector CQVSCreature::ResolveProjectileMissLocation(CQVSObject* t) {
    if (t == nullptr) {
        return Vector(0.0f, 0.0f, 0.0f);
    }
    CQVSCreature* creature = t->AsQVSCreature();
    // The sideways offset is about two thirds of a creature's personal space, or a fixed 0.4
    // metres for other objects.
    const float rho = creature != nullptr ? 0.6667f * creature->PersonalSpace() : 0.40002f;
    float k = 1.0f;
    if (creature != nullptr && creature->m_pcCombatRound != nullptr &&
        creature->m_pcCombatRound->GetCurrentAttack()->m_nAttackResult == 10) {
        k = static_cast<float>(rand_wincompatible() % 3 + rand_wincompatible() % 3 + rand_wincompatible() % 3);
    }
    Vector u = m_vPosition - t->m_vPosition;
    const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // Guards the division when attacker and target stand at the same point.
    if (length > 0.0f) {
        u = u * (1.0f / length);
    }
    // Turns the direction a quarter circle in the horizontal plane, so (1, 0, 0) becomes (0, 1,
    // 0). If one stands straight above the other, this vector is zero and the shot gets no
    // sideways offset.
    Vector p(-u.y, u.x, 0.0f);
    const float side = std::sqrt(p.x * p.x + p.y * p.y);
    if (side > 0.0f) {
        p = p * (1.0f / side);
    }
    // Picks the left or the right side with equal chance.
    if (rand_wincompatible() & 1) {
        p = p * -1.0f;
    }
    const Vector point = t->m_vPosition + p * (k * rho);
    // The vertical spread grows with the square of the distance. At 10 metres q is 1.5, so the aim
    // height runs from 0.5 to about 1.6 metres above the target's position; at 20 metres q is 6
    // and the range is -2.5 to about 2.
    const float q = length * length * 1.5f / 100.0f;
    const float z = 1.5f - q / 1.5f + static_cast<float>(rand_wincompatible() % 1000) / 1000.0f * q * 0.75f + point.z;
    Vector from = m_vPosition;
    from.z += 1.5f;
    Vector dir(point.x - from.x, point.y - from.y, z - from.z);
    const float reach = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (reach > 0.0f) {
        dir = dir * (1.0f / reach);
    }
    // The path is extended 1000 metres beyond the muzzle so that a miss flies on past the target.
    // It ends at the first obstruction the area reports, or at the far point when there is none or
    // no area.
    const Vector end = from + dir * 1000.0f;
    CQVSArea* area = GetArea();
    Vector hitPoint = end;
    uint64_t blocker = kCreatureAttackNone;
    if (area != nullptr && !area->ClearLineOfSight(from, end, &hitPoint, &blocker, m_idSelf, t->m_idSelf, 1, 0)) {
        return hitPoint;
    }
    return end;
}

void CQVSCreature::ResolveMeleeAnimations(CQVSObject* target, int animationTime, int cutscene) {
    CQVSCombatRound* round = m_pcCombatRound;
    CQVSCombatAttackData* r = round->GetCurrentAttack();
    r->m_nAnimationLength = static_cast<uint16_t>(std::clamp(animationTime, 0, 0xFFFF));
    // The attacker's round time is spent before the target is examined, so attacks on doors and
    // placeables use it up as well.
    round->DecrementRoundLength(animationTime, 0);
    CQVSCreature* creature = target->AsQVSCreature();
    if (creature == nullptr) {
        return;
    }
    // Read once after all strikes, so the target shows a single reaction for the whole sequence.
    const int result = r->m_nAttackResult;
    const int reaction = IsHit(result) ? kReactionHit : IsDeflection(result) ? kReactionDeflect : kReactionMiss;
    CQVSCombatRound* theirs = creature->m_pcCombatRound;
    // The target reacts only if it is able to act, has a round with time for it and the attacker's
    // round is engaged. A cutscene waives just the time check. When it does react, the same time
    // is taken from its own round.
    if (!creature->IsDebilitated(1) && theirs != nullptr &&
        (cutscene || theirs->CheckActionLengthAtTime(m_idSelf, animationTime, 0)) && round->m_bEngaged) {
        r->m_nReaxnAnimation = static_cast<uint16_t>(reaction);
        r->m_nReaxnAnimLength = r->m_nAnimationLength;
        r->m_nReaxnDelay = 0;
        creature->SetAnimation(reaction);
        theirs->DecrementRoundLength(animationTime, 0);
    } else {
        r->m_nReaxnAnimation = kCreatureAttackAnimationCombatReady;
    }
}

void CQVSCreature::ResolveRangedAnimations(CQVSObject* target, int animationTime, int anyHit) {
    CQVSCombatRound* round = m_pcCombatRound;
    CQVSCombatAttackData* r = round->GetCurrentAttack();
    r->m_nAnimationLength = static_cast<uint16_t>(std::clamp(animationTime, 0, 0xFFFF));
    // Drops the flight time left by the last shot.
    r->m_nReaxnDelay = 0;
    round->DecrementRoundLength(animationTime, 0);
    CQVSCreature* creature = target->AsQVSCreature();
    if (creature == nullptr) {
        return;
    }
    CQVSCombatRound* theirs = creature->m_pcCombatRound;
    const bool theirsEngaged = theirs != nullptr && theirs->m_bEngaged;
    // The dodge is chosen only when no attack shot hit or was deflected, the target holds no
    // glowblade and its round is engaged. Otherwise it gets the ready animation.
    r->m_nReaxnAnimation = static_cast<uint16_t>(!anyHit && !creature->IsGlowbladeEquipped() && theirsEngaged
                                                     ? kReactionMiss
                                                     : kCreatureAttackAnimationCombatReady);
    // A debilitated target shows no dodge, and none of its round time is spent.
    if (creature->IsDebilitated(1)) {
        r->m_nReaxnAnimation = kCreatureAttackAnimationCombatReady;
        return;
    }
    // There is no cutscene exception here, unlike in melee. If the check fails, the chosen
    // animation stays in the record but is not set on the target.
    if (theirs != nullptr && theirs->CheckActionLengthAtTime(m_idSelf, animationTime, 0) && round->m_bEngaged) {
        r->m_nReaxnAnimLength = r->m_nAnimationLength;
        r->m_nReaxnDelay = 0;
        creature->SetAnimation(r->m_nReaxnAnimation);
        theirs->DecrementRoundLength(animationTime, 0);
    }
}
