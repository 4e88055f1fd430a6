// Damage filters of a server object: reduction, resistance, immunity, and
// power immunity.
#include "CQVSObject.h"

#include "CGameEffect.h"

namespace {

// Types passed to FirstEffectOfType. The loops below stop at the first effect of another type, so
// they rely on equal types lying side by side in m_appliedEffects.
const uint16_t kObjectDamageEffectDamageResistance = 2;
const uint16_t kObjectDamageEffectDamageReduction = 12;
const uint16_t kEffectSpellImmunity = 50;
// Every damage type bit.
const int32_t kDamageFlagAll = 0xFFFF;

// The two limited forms also carry, in integer 2, what the effect has left.
const int kFeedbackImmunity = 62;
const int kFeedbackResistance = 63;
const int kFeedbackReduction = 64;
const int kFeedbackResistanceLimited = 66;
const int kFeedbackReductionLimited = 67;
const int kFeedbackSpellImmunity = 68;

int32_t Min(int32_t a, int32_t b) {
    return a < b ? a : b;
}

int32_t Max0(int32_t a) {
    return a < 0 ? 0 : a;
}

// Clamps before narrowing: 200 becomes 100, where a bare cast to int8_t would wrap to -56.
int8_t ClampPercent(int32_t percent) {
    return static_cast<int8_t>(percent < -100 ? -100 : percent > 100 ? 100 : percent);
}

}  // namespace

// Takes one of two routes. With feedbackToAttack at 1 and an attacker present, the data joins the
// attacker's attack record and nothing is sent here; otherwise the message goes straight to this
// object, if a creature, and to the attacker.
void CQVSObject::SendDamageFeedback(CQVSObject* attacker, int type, Feedback& data, int feedbackToAttack) {
    data.SetObject(0, m_idSelf);
    if (feedbackToAttack == 1 && attacker != nullptr) {
        // The attack record takes no separate type argument, so the type travels in integer 0.
        // That is why the filters fill their numbers from integer 1 on.
        data.SetInt(0, type);
        if (s_cCreatureCalls.AddAttackFeedback) {
            s_cCreatureCalls.AddAttackFeedback(attacker, data);
        }
        return;
    }
    if (!s_cCreatureCalls.SendFeedbackMessage) {
        return;
    }
    if (m_nObjectType == OBJECT_TYPE_CREATURE) {
        s_cCreatureCalls.SendFeedbackMessage(this, type, data);
    }
    if (attacker != nullptr) {
        s_cCreatureCalls.SendFeedbackMessage(attacker, type, data);
    }
}

// Uses the single reduction effect with the largest amount; effects do not add up. With damage 12
// and an unlimited amount of 5 it returns 7. A simulated call gives the same result but leaves the
// effects alone and sends no feedback.
int32_t CQVSObject::DoDamageReduction(CQVSObject* attacker, int32_t damage, uint8_t enhancement, int simulate,
                                      int feedbackToAttack) {
    CGameEffect* chosen = nullptr;
    for (int i = FirstEffectOfType(kObjectDamageEffectDamageReduction);
         i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType == kObjectDamageEffectDamageReduction;
         ++i) {
        if (chosen == nullptr || m_appliedEffects[i]->GetInteger(0) > chosen->GetInteger(0)) {
            chosen = m_appliedEffects[i];
        }
    }
    if (chosen == nullptr) {
        // Without a reduction effect a creature's negative damage becomes 0, while other objects
        // get their value back unchanged.
        return m_nObjectType == OBJECT_TYPE_CREATURE && damage < 0 ? 0 : damage;
    }
    // Copied out first because the effect may be removed below; chosen must not be read after
    // that.
    int32_t remaining = chosen->GetInteger(2);
    int32_t amount = chosen->GetInteger(0);
    int32_t piercing = chosen->GetInteger(1);
    bool usedUp = false;
    // Zero means the effect has no limit. Otherwise a pool no larger than the damage is used up
    // and caps the amount: 3 left against 10 damage absorbs 3 and lets 7 through.
    if (remaining != 0) {
        if (remaining > damage) {
            if (!simulate) {
                chosen->SetInteger(2, remaining - damage);
            }
        } else {
            usedUp = true;
            amount = remaining;
            if (!simulate) {
                RemoveEffectById(chosen->m_nID);
            }
        }
    }
    // An enhancement equal to the effect's threshold is already enough to ignore the reduction.
    if (enhancement >= piercing) {
        return damage;
    }
    int32_t absorbed = Min(amount, damage);
    if (!simulate && absorbed > 0) {
        Feedback data;
        if (remaining == 0) {
            data.SetInt(1, absorbed);
            SendDamageFeedback(attacker, kFeedbackReduction, data, feedbackToAttack);
        } else {
            data.SetInt(1, usedUp ? remaining : absorbed);
            data.SetInt(2, usedUp ? 0 : remaining - absorbed);
            SendDamageFeedback(attacker, kFeedbackReductionLimited, data, feedbackToAttack);
        }
    }
    return Max0(damage - amount);
}

// Cuts run in a fixed order, each on what the previous one left. Damage 50 with feats 152, 123 and
// 225 loses 7, then 4, then 11, leaving 28. The result may fall below zero; DoDamageResistance
// raises it to 0.
int32_t CQVSObject::ApplyResistanceFeats(CQVSObject* attacker, int32_t damage, uint8_t typeByte,
                                         int recordFeats) {
    if (m_nObjectType != OBJECT_TYPE_CREATURE || !s_cCreatureCalls.HasFeat) {
        return damage;
    }
    auto has = [this](uint16_t feat) { return s_cCreatureCalls.HasFeat(this, feat) != 0; };
    // Only the highest tier held counts, and the cast drops the fraction, so small hits may lose
    // nothing.
    if (has(152) || has(171)) {
        damage -= static_cast<int32_t>(damage * 0.15);
    } else if (has(151) || has(170)) {
        damage -= static_cast<int32_t>(damage * 0.10);
    } else if (has(150) || has(169)) {
        damage -= static_cast<int32_t>(damage * 0.05);
    }
    bool record = recordFeats && attacker != nullptr && s_cCreatureCalls.RecordFeatCut;
    if (has(123)) {
        int32_t cut = static_cast<int32_t>(damage * 0.1);
        // At least 2 comes off, even from a hit of 1.
        cut = cut < 2 ? 2 : cut;
        damage -= cut;
        if (record) {
            // The damage recorded is the value after this cut.
            s_cCreatureCalls.RecordFeatCut(attacker, 0, damage, cut, typeByte);
        }
    }
    int32_t cut = 0;
    if (has(225)) {
        // A flat 8 plus a tenth of the excess: damage 39 gives 8 + 31 * 10 / 100 = 11.
        cut = damage > 8 ? 8 + (damage - 8) * 10 / 100 : 8;
    } else if (has(224)) {
        cut = damage > 5 ? 5 + (damage - 5) * 5 / 100 : 5;
    } else if (has(95)) {
        cut = 2;
    }
    damage -= cut;
    if (cut > 0 && record) {
        s_cCreatureCalls.RecordFeatCut(attacker, 1, damage, cut, typeByte);
    }
    return damage;
}

// Picks the matching resistance with the largest amount, then takes off the feat cuts and finally
// the absorbed amount. Feats apply even when no effect matches. Recording them depends on
// recordFeats, not on simulate.
int32_t CQVSObject::DoDamageResistance(CQVSObject* attacker, int32_t damage, uint16_t damageFlags,
                                       int simulate, int feedbackToAttack, int recordFeats) {
    CGameEffect* chosen = nullptr;
    bool doubleUse = false;
    uint8_t typeByte = 0;
    int first = FirstEffectOfType(kObjectDamageEffectDamageResistance);
    for (int bit = 0; bit < NUM_DAMAGE_TYPES; ++bit) {
        if ((damageFlags & (1u << bit)) == 0) {
            continue;
        }
        for (int i = first; i < m_appliedEffects.m_nCount &&
                            m_appliedEffects[i]->m_nType == kObjectDamageEffectDamageResistance;
             ++i) {
            CGameEffect* effect = m_appliedEffects[i];
            if ((effect->GetInteger(0) & damageFlags) == 0) {
                continue;
            }
            if (chosen == nullptr || effect->GetInteger(1) > chosen->GetInteger(1)) {
                chosen = effect;
            }
            doubleUse = doubleUse || (effect->GetInteger(3) & damageFlags) != 0;
        }
        if (recordFeats) {
            typeByte = static_cast<uint8_t>(damageFlags >> bit);
        }
    }
    int32_t absorbed = 0;
    if (chosen != nullptr) {
        int32_t amount = chosen->GetInteger(1);
        int32_t limit = chosen->GetInteger(2);
        int factor = doubleUse ? 2 : 1;
        if (attacker != nullptr && chosen->GetInteger(4) == 1 && s_cCreatureCalls.GetCurrentAttackType) {
            int attackType = s_cCreatureCalls.GetCurrentAttackType(attacker);
            // The whole comparison chain is the condition, so these attack types add one at most
            // and the factor stays between 1 and 3.
            factor += attackType == 17 || attackType == 28 || attackType == 83 ? 1 : 0;
        }
        // The factor wears the limit down faster without absorbing more. With damage 10, factor 2,
        // amount 5 and limit 30, the limit drops to 10 and 5 is absorbed.
        int32_t used = factor * damage;
        bool exhausted = false;
        absorbed = amount;
        if (limit != 0) {
            if (limit > used) {
                if (!simulate) {
                    chosen->SetInteger(2, limit - used);
                }
            } else {
                exhausted = true;
                // A limit that runs out on this hit absorbs only what it had left.
                absorbed = limit;
                if (!simulate) {
                    RemoveEffectById(chosen->m_nID);
                }
            }
        }
        int32_t shown = Min(used, amount);
        if (!simulate && absorbed > 0) {
            Feedback data;
            if (limit == 0) {
                data.SetInt(1, shown);
                SendDamageFeedback(attacker, kFeedbackResistance, data, feedbackToAttack);
            } else {
                data.SetInt(1, exhausted ? limit : shown);
                data.SetInt(2, exhausted ? 0 : limit - shown);
                SendDamageFeedback(attacker, kFeedbackResistanceLimited, data, feedbackToAttack);
            }
        }
    }
    // Feats must see the damage before resistance, since their percentages depend on it: 40 with
    // feat 152 and resistance 10 gives 34 - 10 = 24, while the reverse order would give 26.
    damage = ApplyResistanceFeats(attacker, damage, typeByte, recordFeats);
    return Max0(damage - absorbed);
}

// A negative percentage makes the object vulnerable: 10 damage at -50 gives a part of -5 and
// returns 15.
int32_t CQVSObject::DoDamageImmunity(CQVSObject* attacker, int32_t damage, uint16_t damageFlags, int simulate,
                                     int feedbackToAttack) {
    int32_t percent = GetDamageImmunityByFlags(damageFlags);
    int32_t part = damage * percent / 100;
    if (percent < 1) {
        return damage - part;
    }
    // Integer division would erase a small immunity, so it counts as 1: 10 damage at 5 percent
    // returns 9.
    int32_t absorbed = damage * percent < 100 ? 1 : part;
    if (!simulate && absorbed > 0) {
        Feedback data;
        data.SetInt(1, absorbed);
        data.SetInt(2, damageFlags);
        SendDamageFeedback(attacker, kFeedbackImmunity, data, feedbackToAttack);
    }
    return damage - absorbed;
}

// An index outside the table reads as no immunity.
int8_t CQVSObject::GetDamageImmunity(int typeIndex) {
    if (typeIndex < 0 || typeIndex >= NUM_DAMAGE_TYPES) {
        return 0;
    }
    return ClampPercent(m_nDamageImmunity[typeIndex]);
}

// Sets the entry of the lowest flag bit and stops, so flags 0x6 change index 1 alone.
void CQVSObject::SetDamageImmunity(uint16_t damageFlags, int32_t percent) {
    for (int bit = 0; bit < NUM_DAMAGE_TYPES; ++bit) {
        if ((damageFlags & (1u << bit)) != 0) {
            m_nDamageImmunity[bit] = ClampPercent(percent);
            return;
        }
    }
}

// Several nonzero immunities yield the lowest, so 50 and 20 give 20. With no flag set the answer
// is 0 and DoDamageImmunity leaves the damage as it is.
int8_t CQVSObject::GetDamageImmunityByFlags(uint16_t damageFlags) {
    int32_t running = 0;
    for (int bit = 0; bit < NUM_DAMAGE_TYPES; ++bit) {
        if ((damageFlags & (1u << bit)) == 0) {
            continue;
        }
        int32_t immunity = GetDamageImmunity(bit);
        if (running == 0 || immunity < running) {
            running = immunity;
        }
    }
    return ClampPercent(running);
}

// Needs exactly one bit; combined flags such as 0x3 match no entry and give 0.
int32_t CQVSObject::GetLastDamageAmountByFlags(uint16_t flag) {
    for (int bit = 0; bit < NUM_DAMAGE_TYPES; ++bit) {
        if (flag == (1u << bit)) {
            return m_nLastDamageAmountByType[bit];
        }
    }
    return 0;
}

// Returns 2 when an effect blocks the power and -1 otherwise. The power is read from the caster's
// m_nLastSpellId, which must be set before the call.
int CQVSObject::DoSpellImmunity(CQVSObject* caster) {
    if (m_nObjectType != OBJECT_TYPE_CREATURE || m_appliedEffects.m_nCount == 0 || caster == nullptr) {
        return -1;
    }
    int32_t power = caster->m_nLastSpellId;
    for (int i = FirstEffectOfType(kEffectSpellImmunity);
         i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType == kEffectSpellImmunity; ++i) {
        int32_t blocked = m_appliedEffects[i]->GetInteger(0);
        // A stored -1 blocks every power.
        if (blocked != power && blocked != -1) {
            continue;
        }
        if (s_cCreatureCalls.SendFeedbackMessage) {
            Feedback data;
            data.SetInt(1, power);
            data.SetObject(0, m_idSelf);
            s_cCreatureCalls.SendFeedbackMessage(this, kFeedbackSpellImmunity, data);
            if (caster->m_nObjectType == OBJECT_TYPE_CREATURE) {
                s_cCreatureCalls.SendFeedbackMessage(caster, kFeedbackSpellImmunity, data);
            }
        }
        return 2;
    }
    return -1;
}

int CQVSObject::DoSpellLevelAbsorption(CQVSObject*) {
    return -1;
}

// Hardness is a permanent resistance whose mask covers every damage bit, so DoDamageResistance
// handles it like other resistances and the largest amount wins.
void CQVSObject::ApplyHardness(int32_t hardness) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = kObjectDamageEffectDamageResistance;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    effect->SetInteger(0, kDamageFlagAll);
    effect->SetInteger(1, hardness);
    // Raised only around ApplyEffect and left at 0 afterwards, whatever it held before.
    m_bSkipOnLoadMarker = 1;
    ApplyEffect(effect, 0, 0);
    m_bSkipOnLoadMarker = 0;
}
