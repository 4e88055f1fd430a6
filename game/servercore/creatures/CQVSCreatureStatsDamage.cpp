// Damage rolls and damage bonuses of a creature's attacks: weapon or
// unarmed dice, Strength, feats, special attacks, sneak attacks, effect
// damage and critical multiplication, weighted by the difficulty between
// the player and the game's creatures and filtered by the target.
#include <algorithm>
#include <cstdint>

#include "C2DA.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVItemProperty.h"
#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreatureCombatItems.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

using creaturecombat::Lookup;
using creaturecombat::ItemIn;
using creaturecombat::Base;
using creaturecombat::Wield;
using creaturecombat::IsRanged;
using creaturecombat::CurrentAttack;

constexpr uint32_t kCreatureStatsDamageSlotMainHand = 0x10;
constexpr uint32_t kCreatureStatsDamageSlotOffHand = 0x20;
// A weapon with this property has its dice zeroed in GetDamageRoll after they are rolled; the
// Strength, feat and effect terms still count.
constexpr int kPropertyNoDice = 31;
constexpr int kPropertyMassiveCriticals = 49;
constexpr int kPropertyMonsterDamage = 51;
constexpr int kPropertyMighty = 30;
// These two are option indexes passed to GetDifficultyOption, one for a player's creature
// attacking and one for it being attacked. They are not percentages.
constexpr int kDifficultyPlayerAttacks = 3;
constexpr int kDifficultyPlayerDefends = 4;

// Damage breakdown slots.
enum { kDmgDice, kDmgStrength, kDmgAttackType, kDmgBonus, kDmgZero, kDmgSneak, kDmgSpecialization,
       // The values index m_nDamage in the attack record, so reordering the list moves entries
       // there. The effect slot is pinned at 15, which leaves 8 to 14 unwritten by this code.
       kDmgMultiplier, kDmgEffect = 15 };

// Appends to the text already in the record, so terms appear in the order the damage code reaches
// them.
void Debug(CQVSCombatAttackData* record, const CQelString& text) {
    if (g_bEnableCombatDebugging && record != nullptr) {
        record->m_sDamageDebugText = record->m_sDamageDebugText + text;
    }
}

// A term of a critical blow names its multiplier after it.
void DebugCritical(CQVSCombatAttackData* record, const CQelString& text, int multiplier) {
    if (multiplier <= 0) {
        Debug(record, text);
        return;
    }
    CQelString suffix;
    suffix.Format(" (Critical x%d)", multiplier);
    Debug(record, text + suffix);
}

// A zero term is left out unless always is set. The printed amount is already multiplied: value 3
// with multiplier 2 gives " + 6", then the label, then " (Critical x2)". A multiplier of 0 means
// the blow is not critical and the value is shown as it is.
void DebugTerm(CQVSCombatAttackData* record, const char* label, int value, int multiplier, bool always = false) {
    if (!g_bEnableCombatDebugging || record == nullptr || (value == 0 && !always)) {
        return;
    }
    CQelString text;
    text.Format(" + %d%s", multiplier > 0 ? value * multiplier : value, label);
    DebugCritical(record, text, multiplier);
}

// RollDice takes bytes, so both arguments are clamped first; without that a count of 300 would
// wrap to 44 instead of stopping at 255. With no rules loaded the result is 0.
int Roll(int count, int sides) {
    return g_pRules != nullptr ? g_pRules->RollDice(static_cast<uint8_t>(std::clamp(count, 0, 255)),
                                                    static_cast<uint8_t>(std::clamp(sides, 0, 255)))
                               : 0;
}

// "NumDice" and "Die" of a row of an item-property cost table.
void TableDice(C2DA* table, int row, int* count, int* sides) {
    *count = 0;
    *sides = 0;
    if (table != nullptr) {
        table->GetINTEntry(row, CQelString("NumDice"), count);
        table->GetINTEntry(row, CQelString("Die"), sides);
    }
}

// The first property of the type in force on the item; null without one.
CQVItemProperty* Property(CQVSItem* item, uint16_t type) {
    CQVItemProperty* property = nullptr;
    return item != nullptr && item->GetPropertyByType(&property, type, 0) ? property : nullptr;
}

bool IsPlayersCreature(CQVSCreature* c) {
    return c != nullptr && c->m_bPlayerControlled;
}

}  // namespace

// Passes a roll and its highest possible value to the rules, with the difficulty percentage for
// this pairing. Only a player against a non-player creature, or the reverse, reads a difficulty
// option. Any other pairing, or a target that is not a creature, goes in at 100 percent with both
// flags 0. Without rules the roll comes back unchanged.
int CQVSCreatureStats::WeightDamage(CQVSObject* target, int roll, int maximum) const {
    CQVSCreature* creature = target != nullptr ? target->AsQVSCreature() : nullptr;
    if (g_pRules == nullptr) {
        return roll;
    }
    int percent = 100;
    int attacks = 0;
    int defends = 0;
    if (creature != nullptr) {
        CServerQelAppInternal* server = CQVSCreature::Server();
        CServerQelApp* app = server != nullptr ? server->m_pFacade : nullptr;
        // The attacker's side is read from m_bIsPC in its stats, the target's from
        // m_bPlayerControlled on the creature, so the two sides are judged by different fields.
        if (m_bIsPC && !IsPlayersCreature(creature)) {
            percent = app != nullptr ? app->GetDifficultyOption(kDifficultyPlayerAttacks) : 100;
            attacks = 1;
        } else if (!m_bIsPC && IsPlayersCreature(creature)) {
            percent = app != nullptr ? app->GetDifficultyOption(kDifficultyPlayerDefends) : 100;
            defends = 1;
        }
    }
    return g_pRules->GetWeightedDamageAmount(roll, maximum, attacks, defends, percent);
}

// Gives the whole number by which rolled dice are multiplied for creatures that scale with the
// player's level at their spawn. Party members, creatures with multiplier set 0 and a missing
// balance table all give 1, which leaves the dice as rolled.
int CQVSCreatureStats::GetDamageDiceFactor() const {
    CQVSCreature* owner = m_pBaseCreature;
    if (owner == nullptr || owner->m_bPartyMember || static_cast<int8_t>(owner->m_nMultiplierSet) == 0 ||
        g_pRules == nullptr || g_pRules->m_p2DArrays->m_pAutoBalanceTable == nullptr) {
        return 1;
    }
    float multiplier = 0.0f;
    g_pRules->m_p2DArrays->m_pAutoBalanceTable->GetFLOATEntry(static_cast<int8_t>(owner->m_nMultiplierSet),
                                                               CQelString("DamageMult"), &multiplier);
    const int p = static_cast<int8_t>(owner->m_nPCLevelAtSpawn);
    // The first level adds nothing, and the product is truncated before 1 is added. With p = 6 and
    // a table value of 0.5, 5 * 0.5 = 2.5 becomes 2 and the factor is 3. Level 0 is treated like
    // level 1, so the factor does not drop below 1 for it.
    return static_cast<int>(static_cast<float>(p != 0 ? p - 1 : 0) * multiplier) + 1;
}

int CQVSCreatureStats::GetUnarmedDamageRoll(CQVSObject* target) {
    const int die = 4;
    const int roll = Roll(1, die) * GetDamageDiceFactor();
    return WeightDamage(target, roll, die);
}

// Builds the damage of the current attack in stages: dice, sneak attack, bonuses, critical
// multiplication, effects, then the target's own defences. Along the way it fills the breakdown
// slots of the attack record. It returns 0 when there is no creature or no current attack to write
// to.
int16_t CQVSCreatureStats::GetDamageRoll(CQVSObject* target, int offHand, int critical, int sneakAttack,
                                          int maximize, int recordBase) {
    CQVSCreature* owner = m_pBaseCreature;
    CQVSCombatAttackData* record = CurrentAttack(owner);
    if (owner == nullptr || record == nullptr) {
        return 0;
    }
    CQVSCombatRound* round = owner->m_pcCombatRound;
    int32_t* dmg = record->m_cBreakdown.m_nDamage;
    // An off-hand attack with nothing in that slot falls back to the weapon the combat round
    // reports. The result may still be null, which means unarmed.
    CQVSItem* weapon = offHand ? ItemIn(owner, kCreatureStatsDamageSlotOffHand) : nullptr;
    if (weapon == nullptr) {
        weapon = round->GetCurrentAttackWeapon(0);
    }
    // Multiplier 0 stands for an ordinary hit here and in the debug helpers, so it must not be
    // used as a factor unless critical is set.
    const int multiplier = critical ? GetCriticalHitMultiplier(offHand) : 0;
    const uint16_t flags = owner->GetDamageFlags();

    // Dice.
    int d = 0;
    CQVBaseItem* base = Base(weapon);
    if (weapon == nullptr || (base != nullptr && (base->m_nItemType == 19 || base->m_nItemType == 20))) {
        // A critical blow rolls the dice afresh for each multiple instead of multiplying one roll,
        // so x3 makes three separate rolls. This is why d is not multiplied again when the total
        // is formed.
        const int rolls = critical ? multiplier : 1;
        for (int i = 0; i < rolls; ++i) {
            d += GetUnarmedDamageRoll(target);
        }
    } else {
        int n = 0;
        int s = 0;
        const int type = record->m_nWeaponAttackType;
        // Attack types 3 to 5 take their dice from the weapon's monster damage property instead of
        // the base item. If the property is absent or its cost value is 0, n and s stay 0 and the
        // dice add nothing.
        if (type >= 3 && type <= 5) {
            CQVItemProperty* monster = Property(weapon, kPropertyMonsterDamage);
            if (monster != nullptr && monster->m_nCostValue != 0 && g_pRules != nullptr) {
                TableDice(g_pRules->m_p2DArrays->m_pIPRPMonsterDamageTable, monster->m_nCostValue, &n, &s);
            }
        } else if (maximize && (type == 7 || type == 8)) {
            n = 1;
            s = 4;
        } else if (base != nullptr) {
            n = base->m_nNumDice;
            s = base->m_nDieToRoll;
        }
        if (maximize) {
            d = n * s;
        } else {
            const int f = GetDamageDiceFactor();
            // The maximum carries the same factor as the roll, so the two stay in proportion when
            // weighted. For 2d6 and factor 3 each roll is at most 36, and 36 is the maximum
            // passed.
            const int maximum = n * s * f;
            const int rolls = critical ? multiplier : 1;
            for (int i = 0; i < rolls; ++i) {
                d += WeightDamage(target, Roll(n, s) * f, maximum);
            }
        }
        if (Property(weapon, kPropertyNoDice) != nullptr) {
            d = 0;
        }
    }
    // Only here do the rolled dice enter the record, and only when the caller asks for it; the
    // returned total includes them either way.
    if (recordBase && d > 0) {
        dmg[kDmgDice] = d;
        record->AddDamage(flags, d, 0);
    }
    CQelString text;
    text.Format("Damage Roll: %d", d);
    DebugCritical(record, text, critical ? multiplier : 0);

    if (sneakAttack) {
        int k = 0;
        // Searches from the highest feat down, so only the best one counts. Feat 63 gives k = 4
        // and rolls 4d6. With none of the ten feats k stays 0 and no dice are requested.
        for (int feat = 69; feat >= 60; --feat) {
            if (HasFeat(static_cast<uint16_t>(feat))) {
                k = feat - 59;
                break;
            }
        }
        const int sneak = Roll(k, 6);
        d += sneak;
        dmg[kDmgSneak] = sneak;
        DebugTerm(record, " (Sneak Attack Damage)", sneak, 0, true);
    }

    CQVSCreature* targetCreature = target != nullptr ? target->AsQVSCreature() : nullptr;
    // This call must come before the total is formed: besides returning b, it writes the Strength
    // and specialization slots that are read just below. Neither of those two is part of b, so
    // adding them separately does not count them twice.
    int b = GetDamageBonus(targetCreature, offHand);
    dmg[kDmgBonus] = b;
    dmg[kDmgZero] = 0;
    int total;
    if (!critical) {
        total = d + b + dmg[kDmgStrength] + dmg[kDmgSpecialization];
    } else {
        // Weapon dice are already multiplied and sneak dice are meant to stay single, so only the
        // flat terms are multiplied. With d = 11, b = 2, Strength 3, specialization 2 and x2, the
        // total is 11 + 2 * 7 = 25.
        total = d + multiplier * (b + dmg[kDmgStrength] + dmg[kDmgSpecialization]);
        // The slots are scaled only after the total has used their plain values; scaling them
        // first would multiply these terms twice.
        dmg[kDmgBonus] *= multiplier;
        dmg[kDmgStrength] *= multiplier;
        dmg[kDmgSpecialization] *= multiplier;
        dmg[kDmgMultiplier] = multiplier;
        if (Property(weapon, kPropertyMassiveCriticals) != nullptr) {
            // Each property of this type adds its own extra damage, not just the first found. The
            // extra comes after the multiplication, so it counts once whatever the multiplier.
            for (int i = 0; i < weapon->GetPassivePropertiesCount(); ++i) {
                CQVItemProperty* p = weapon->GetPassiveProperty(i);
                if (p == nullptr || p->m_nPropertyName != kPropertyMassiveCriticals) {
                    continue;
                }
                int n = 0;
                int s = 0;
                TableDice(g_pRules != nullptr ? g_pRules->m_p2DArrays->m_pIPRPDamageTable : nullptr, p->m_nCostValue,
                          &n, &s);
                // A table row without dice means a flat amount equal to the cost value itself;
                // otherwise the row's dice are rolled.
                const int extra = n == 0 ? p->m_nCostValue : Roll(n, s);
                total += extra;
                dmg[kDmgBonus] += extra;
            }
        }
    }

    int spread = 0;
    int powerPart = 0;
    const int effects =
        owner->GetTotalEffectBonus(2, target, &spread, 0, maximize, 0, 0, 255, 255, 0, &powerPart);
    total += powerPart;
    dmg[kDmgEffect] = powerPart;
    // Effect damage is added once, also to a critical blow: the text shows
    // it as it is and names the multiplier beside it.
    if (effects != 0) {
        CQelString effectText;
        effectText.Format(" + %d (Effect Damage Bonus)", effects);
        DebugCritical(record, effectText, critical ? multiplier : 0);
    }

    // The minimum of 1 covers cases such as a low roll with a large Strength penalty. It applies
    // before the target's defences, so these can still bring the final damage down to 0.
    if (total < 1) {
        total = 1;
        dmg[kDmgDice] = 1;
        record->AddDamage(flags, 1, 0);
    }
    if (target != nullptr) {
        const uint8_t power = owner->CalculateDamagePower(target);
        // Each step receives what the previous one left, so immunity works on the full total,
        // resistance on the remainder and reduction comes last. Changing the order can change the
        // result.
        total = target->DoDamageImmunity(owner, total, flags, maximize, 1);
        total = target->DoDamageResistance(owner, total, flags, maximize, 1, 1);
        total = target->DoDamageReduction(owner, total, power, maximize, 1);
        // A door or placeable hit with such a weapon takes its maximum hit points as damage. This
        // replaces the total, so everything rolled and filtered before it no longer matters.
        if ((target->AsQVSDoor() != nullptr || target->AsQVSPlaceable() != nullptr) && weapon != nullptr &&
            weapon->m_bDoorCutting) {
            total = target->GetMaxHitPoints(1);
        }
    }
    // Clamping before the cast keeps large totals from wrapping to negative numbers in 16 bits.
    return static_cast<int16_t>(std::clamp(total, 0, 0x7FFF));
}

// Returns the flat bonus from combat mode, special attack, feats, fury, form and type 7 or 8 dice.
// Strength and specialization leave through the record's slots instead, so a caller needs both.
// The target parameter is not used.
int8_t CQVSCreatureStats::GetDamageBonus(CQVSCreature*, int offHand) {
    CQVSCreature* owner = m_pBaseCreature;
    CQVSCombatAttackData* record = CurrentAttack(owner);
    if (owner == nullptr || record == nullptr) {
        return 0;
    }
    int32_t* dmg = record->m_cBreakdown.m_nDamage;
    // The multiplier serves only the debug text. The return value and the slots stay unmultiplied,
    // and GetDamageRoll applies the multiplication.
    const int multiplier = record->m_nAttackResult == 2 ? GetCriticalHitMultiplier(offHand) : 0;
    const bool ranged = record->m_bRangedAttack != 0;
    CQVSItem* main = ItemIn(owner, kCreatureStatsDamageSlotMainHand);
    CQVSItem* weapon = owner->m_pcCombatRound->GetCurrentAttackWeapon(0);

    int strength;
    const int modifier = m_nStrengthModifier;
    if (offHand) {
        // Only a bonus is halved, rounding down: +5 gives 2, while -2 stays -2. The off-hand test
        // comes first, so it also decides for a ranged attack.
        strength = modifier > 0 ? modifier / 2 : modifier;
        DebugTerm(record, " (Offhand Strength Bonus)", strength, multiplier, true);
    } else if (ranged) {
        strength = 0;
    } else if (main != nullptr && ItemIn(owner, kCreatureStatsDamageSlotOffHand) == nullptr &&
               (Wield(main) == 2 || Wield(main) == 3)) {
        // A bonus counts one and a half times, rounded down, so +5 gives 7. A penalty is not
        // enlarged. This needs an empty off hand and wield value 2 or 3.
        strength = modifier > 0 ? modifier * 3 / 2 : modifier;
    } else {
        strength = modifier;
    }
    dmg[kDmgStrength] = strength;

    const int mode = owner->m_nCombatMode == 3 ? 7 : owner->m_nCombatMode == 2 ? 3 : 0;
    DebugTerm(record, " (Power/Improved Power Attack Damage Bonus)", mode, multiplier);
    const int specialization = GetWeaponSpecialization(weapon) ? 2 : 0;
    dmg[kDmgSpecialization] = specialization;
    DebugTerm(record, " (Weapon Specialization Bonus)", specialization, multiplier);
    int special = 0;
    switch (record->m_nAttackType) {
        case 17: case 18: special = 7; break;
        case 28: case 29: special = 3; break;
        case 82: case 83: special = 12; break;
        case 102: special = 2; break;
        case 103: special = 4; break;
        default: break;
    }
    // This slot holds the attack type number, not an amount of damage. The amount reaches the
    // total through b.
    dmg[kDmgAttackType] = record->m_nAttackType;
    DebugTerm(record, " (Special Attack Damage Bonus)", special, multiplier);

    int b = mode + special;
    if (ranged) {
        // Within each chain the highest feat wins and lower ones do not add to it, but the two
        // chains do add up: feats 154 and 242 together give 4 + 4 = 8.
        b += HasFeat(155) ? 6 : HasFeat(154) ? 4 : HasFeat(153) ? 2 : 0;
        b += HasFeat(244) ? 8 : HasFeat(243) ? 6 : HasFeat(242) ? 4 : HasFeat(241) ? 2 : HasFeat(240) ? 1 : 0;
    } else {
        b += HasFeat(155) || HasFeat(174) ? 6 : HasFeat(154) || HasFeat(173) ? 4 : HasFeat(153) || HasFeat(172) ? 2 : 0;
    }
    // The value -1 means no fury bonus is set, so it must not be added as a penalty.
    if (m_nFuryDamageBonus != -1) {
        b += m_nFuryDamageBonus;
    }
    if (owner->IsWieldingGlowblade() && owner->m_nCurrentForm == 259) {
        b += 3;
    }
    const int type = record->m_nWeaponAttackType;
    if (type == 7 || type == 8) {
        // Two feat lines add up here. Feats 209 to 211 give one to three d4, and the best of 212
        // to 219 gives feat - 211 more, so 211 with 215 rolls 3d4 + 4d4.
        b += Roll(HasFeat(211) ? 3 : HasFeat(210) ? 2 : HasFeat(209) ? 1 : 0, 4);
        for (int feat = 219; feat >= 212; --feat) {
            if (HasFeat(static_cast<uint16_t>(feat))) {
                b += Roll(feat - 211, 4);
                break;
            }
        }
    }
    return static_cast<int8_t>(b);
}

// Works out the melee bonus from equipment and feats alone, without reading an attack record, so
// it does not depend on an attack in progress. It leaves out combat mode, special attacks, fury
// and effects.
int CQVSCreatureStats::GetMeleeDamageBonus(int offHand) {
    CQVSCreature* owner = m_pBaseCreature;
    const int modifier = m_nStrengthModifier;
    int sum = 0;
    CQVSItem* counted = nullptr;
    if (offHand) {
        CQVSItem* off = ItemIn(owner, kCreatureStatsDamageSlotOffHand);
        // The off hand counts only with a melee item of wield value 3; an empty hand, or any other
        // item, gives 0 before feats are looked at.
        if (off == nullptr || Wield(off) != 3 || IsRanged(off)) {
            return 0;
        }
        counted = off;
        sum = modifier > 0 ? modifier / 2 : modifier;
    } else {
        CQVSItem* main = ItemIn(owner, kCreatureStatsDamageSlotMainHand);
        CQVBaseItem* base = Base(main);
        if (main == nullptr) {
            sum = modifier;
        } else if (IsRanged(main)) {
            // One and a half times Strength applies when the weapon is exactly one size larger
            // than its wielder. A penalty, or an item of wield value 3, falls through to the plain
            // modifier.
            return 0;
        } else if (modifier > 0 && base != nullptr && base->m_nWeaponSize - owner->m_nCreatureSize == 1 &&
                   base->m_nWeaponWield != 3) {
            sum = modifier * 3 / 2;
        } else {
            sum = modifier;
        }
        counted = main;
    }
    sum += GetWeaponSpecialization(counted) ? 2 : 0;
    sum += HasFeat(155) || HasFeat(174) ? 6 : HasFeat(154) || HasFeat(173) ? 4 : HasFeat(153) || HasFeat(172) ? 2 : 0;
    return sum;
}

// An empty main hand does not give 0: Strength is left out, but specialization and feats are still
// added. Only a non-ranged item ends the method early.
int CQVSCreatureStats::GetRangedDamageBonus() {
    CQVSItem* main = ItemIn(m_pBaseCreature, kCreatureStatsDamageSlotMainHand);
    if (main != nullptr && !IsRanged(main)) {
        return 0;
    }
    const int modifier = m_nStrengthModifier;
    int sum = 0;
    if (main != nullptr) {
        if (Wield(main) == 7) {
            sum = modifier;
        } else if (CQVItemProperty* mighty = Property(main, kPropertyMighty)) {
            // The property's cost value caps the Strength bonus: a modifier of 4 with cost value 2
            // gives 2. A modifier of -1 is below the cap and stays -1.
            sum = std::min<int>(modifier, mighty->m_nCostValue);
        } else {
            // Without the property a Strength bonus is dropped, while a penalty still applies.
            sum = std::min(modifier, 0);
        }
    }
    sum += GetWeaponSpecialization(main) ? 2 : 0;
    sum += HasFeat(155) ? 6 : HasFeat(154) ? 4 : HasFeat(153) ? 2 : 0;
    sum += HasFeat(244) ? 8 : HasFeat(243) ? 6 : HasFeat(242) ? 4 : HasFeat(241) ? 2 : HasFeat(240) ? 1 : 0;
    return sum;
}
