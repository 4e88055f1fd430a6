// Armour class and attack modifiers of a creature against one opponent, the
// critical range and multiplier, the base attack bonus, the weapon feats and
// the combat summary of the character sheet. The terms used are written into
// the current attack record for the combat feedback.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "C2DA.h"
#include "CCombatInformation.h"
#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVClass.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreatureCombatItems.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVVisibilityNode.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"

namespace {

using creaturecombat::Lookup;
using creaturecombat::ItemIn;
using creaturecombat::Base;
using creaturecombat::Wield;
using creaturecombat::IsRanged;
using creaturecombat::CurrentAttack;

// One bit per equipment slot, in the form ItemIn expects.
constexpr uint32_t kSlotArmour = 0x2;
constexpr uint32_t kCreatureStatsCombatSlotGloves = 0x8;
constexpr uint32_t kCreatureStatsCombatSlotMainHand = 0x10;
constexpr uint32_t kCreatureStatsCombatSlotOffHand = 0x20;
constexpr uint16_t kEffectAttackIncrease = 10;
constexpr uint16_t kEffectDamageIncrease = 13;
constexpr uint16_t kEffectACIncrease = 48;
constexpr uint16_t kEffectACDecrease = 49;
// Kinds as stored in integer 0 of an armour-class effect. The rows of m_nACModifiers are numbered
// differently: 0 armour, 1 deflection, 2 shield, 3 natural, 4 dodge, each with the bonus in column
// 0 and the penalty in column 1. Never use one numbering for the other.
constexpr int kACDodge = 0;
constexpr int kACNatural = 1;
constexpr int kACArmour = 2;
constexpr int kACShield = 3;
constexpr int kACDeflection = 4;
// As the damage flags of an armour-class effect, this value means that the effect is not tied to a
// damage type.
constexpr int32_t kDamagePhysical = 0x4007;
// Index into m_nEffectPositions, which gives the place in the effect list where the armour-class
// increases start.
constexpr int kPositionACIncrease = 12;
constexpr int kPropertyKeen = 28;
constexpr uint64_t kCreatureStatsCombatNoObject = 0x7F000000;

// Attack breakdown slots.
enum {
    kCreatureStatsCombatAtkTotal,
    kCreatureStatsCombatAtkRoll,
    kCreatureStatsCombatAtkModifier,
    // An attack fills either the strength or the dexterity slot, depending on which ability
    // GetAttackModifierVersus used. The enumerators are plain indexes into m_nAttack, so inserting
    // one shifts all that follow.
    kAtkStrength,
    kAtkDexterity,
    kAtkAttackType,
    kAtkSpecial,
    kAtkOffHand,
    kAtkSizeMark,
    kAtkTwoWeaponFeatBonus,
    kAtkTwoWeaponFeat,
    kAtkDueling,
    kAtkDuelingFeat,
    kAtkGoodAim,
    kAtkCloseQuarters,
    kAtkFocus,
    kAtkEffect,
    kAtkBase,
    kAtkTwoWeaponBase,
    kCreatureStatsCombatAtkNatural20,
    kCreatureStatsCombatAtkNatural1,
    kAtkPartyFocus,
    kAtkTargetingFeat,
    kAtkTargeting,
    kAtkPartyPenaltyPower,
    kAtkPartyPenalty,
    kAtkPartyBonusPower,
    kAtkPartyBonus,
    kAtkLeaderCharisma,
    kAtkForm,
    kAtkFormValue
};
// Defence breakdown slots.
enum {
    kDefAC,
    kDefArmour,
    kDefDexterity,
    kDefDexterityUnlimited,
    kDefClass,
    kDefNatural,
    kDefDodge,
    kCreatureStatsCombatDefFeat,
    kDefHelpless
};

// Appends one term to the attack's debug text: value 3 with label " (Dex Mod)" adds " + 3 (Dex
// Mod)", and -2 appears as " + -2". Zero terms are dropped unless always is set, as it is for the
// base attack bonus.
void Debug(CQVSCombatAttackData* record, const char* label, int value, bool always = false) {
    if (!g_bEnableCombatDebugging || record == nullptr || (value == 0 && !always)) {
        return;
    }
    CQelString text;
    text.Format(" + %d%s", value, label);
    record->m_sAttackDebugText = record->m_sAttackDebugText + text;
}

// trunc((p != 0 ? p : 1) * column) of the creature's autobalance row; 0
// for party members and creatures without a row.
int AutoBalanceShare(CQVSCreature* owner, const char* column) {
    if (owner == nullptr || owner->m_bPartyMember || static_cast<int8_t>(owner->m_nMultiplierSet) == 0 ||
        g_pRules == nullptr || g_pRules->m_p2DArrays->m_pAutoBalanceTable == nullptr) {
        return 0;
    }
    // Starts at zero, so a read that leaves it untouched yields no share.
    float multiplier = 0.0f;
    g_pRules->m_p2DArrays->m_pAutoBalanceTable->GetFLOATEntry(static_cast<int8_t>(owner->m_nMultiplierSet),
                                                               CQelString(column), &multiplier);
    const int p = static_cast<int8_t>(owner->m_nPCLevelAtSpawn);
    // The cast cuts towards zero: a spawn level of 5 and a multiplier of 0.5 give 2.5, hence 2. A
    // spawn level of 0 counts as 1, so the column value itself is used.
    return static_cast<int>((p != 0 ? static_cast<float>(p) : 1.0f) * multiplier);
}

// Penalties pass through here as positive amounts too, so the largest one is the worst.
void CreatureStatsCombatLargest(int& value, int amount) {
    value = std::max(value, amount);
}

// Null for an id outside the class table; callers leave such a class out of their sums.
const CQVClass* CreatureStatsCombatClassRecord(uint8_t id) {
    return g_pRules != nullptr && id < g_pRules->m_nNumClasses ? &g_pRules->m_lstClasses[id] : nullptr;
}

// Both hands empty, or a single one-hand weapon with the off hand empty.
bool DuelingStance(CQVSCreature* c) {
    CQVSItem* main = ItemIn(c, kCreatureStatsCombatSlotMainHand);
    CQVSItem* off = ItemIn(c, kCreatureStatsCombatSlotOffHand);
    // Whatever the off hand holds ends the stance, so the main hand matters only when the off hand
    // is empty.
    if (off != nullptr) {
        return false;
    }
    return main == nullptr || Wield(main) == 2 || Wield(main) == 4;
}

// Searched from the strongest feat down, so the tiers do not add up. The feat argument is left
// alone when none is held; callers that read it must set it to 0 first.
int DuelingBonus(const CQVSCreatureStats* s, int* feat) {
    static const int kFeats[3][2] = {{115, 3}, {114, 2}, {113, 1}};
    for (const auto& f : kFeats) {
        if (s->HasFeat(static_cast<uint16_t>(f[0]))) {
            if (feat != nullptr) {
                *feat = f[0];
            }
            return f[1];
        }
    }
    return 0;
}

int TargetingBonus(const CQVSCreatureStats* s, int* feat) {
    // Feats 126 to 135 are worth 1 to 10, and only the highest held counts: feat 130 gives 130 -
    // 125 = 5. As in DuelingBonus, feat stays untouched when nothing is found.
    for (int f = 135; f >= 126; --f) {
        if (s->HasFeat(static_cast<uint16_t>(f))) {
            if (feat != nullptr) {
                *feat = f;
            }
            return f - 125;
        }
    }
    return 0;
}

// Only the highest of the three tiers counts.
int GlowbladeFocus(const CQVSCreatureStats* s) {
    return s->HasFeat(158) ? 3 : s->HasFeat(157) ? 2 : s->HasFeat(156) ? 1 : 0;
}

// The other members of the client party, by slot.
template <typename F>
void ForEachPartyMember(F&& visit) {
    // The visitor returns true to stop the walk. The creature that asks is visited as well if it
    // fills a slot, so a visitor that must leave it out has to compare for itself.
    const CServerQelAppServices& services = g_cServerQelAppServices;
    if (services.GetPartySlotCount == nullptr || services.GetPartySlot == nullptr) {
        return;
    }
    const int count = services.GetPartySlotCount();
    for (int i = 0; i < count; ++i) {
        CServerPartySlot slot;
        if (services.GetPartySlot(i, &slot) && slot.m_bHasClientCreature && slot.m_pServerCreature != nullptr) {
            if (visit(slot.m_pServerCreature)) {
                return;
            }
        }
    }
}

// The party-power term about the creature: holders are the creature itself
// when it is the player character, then the available companions in the
// party. qualifies(goodEvil) picks the holders; the stronger power ends the
// search.
int PartyPower(CQVSCreature* about, int strong, int strongValue, int weak, int weakValue, bool dark, int* power) {
    // best doubles as the marker that a weak power was found, which works because the values
    // passed in are never 0. power is written only on a find, so callers start it at 0.
    int best = 0;
    auto consider = [&](CQVSCreature* holder) {
        if (holder == nullptr || holder->m_pStats == nullptr) {
            return false;
        }
        const int ge = holder->m_pStats->m_nGoodEvil;
        // Dark holders need a good/evil value of 40 or less, light ones 60 or more; from 41 to 59
        // a creature qualifies for neither.
        if (dark ? ge > 40 : ge < 60) {
            return false;
        }
        // Returning true ends the whole search, since nothing can beat the strong power.
        if (holder->m_pStats->HasSpell(0, strong, 0)) {
            best = strongValue;
            *power = strong;
            return true;
        }
        // A weak power is kept but the search goes on, because a later companion may hold the
        // strong one, which then replaces it.
        if (best == 0 && holder->m_pStats->HasSpell(0, weak, 0)) {
            best = weakValue;
            *power = weak;
        }
        return false;
    };
    // Stops here only on the strong power; after a weak one the companions are still asked.
    if (about->m_pStats->m_bIsPC && consider(about)) {
        return best;
    }
    CQVPartyTable* party = CQVSCreature::PartyTable();
    for (int slot = 0; party != nullptr && slot < CQVPartyTable::kNumNPCSlots; ++slot) {
        if (!party->GetIsNPCAvailable(slot) || !party->GetIsMember(slot)) {
            continue;
        }
        CQVSObject* object = Lookup(party->GetNPCObject(slot));
        if (object != nullptr && consider(object->AsQVSCreature())) {
            break;
        }
    }
    return best;
}

}  // namespace

// ---- Base values ----

int8_t CQVSCreatureStats::GetBaseAttackBonus(int) const {
    // Adds up the attack bonus of each class at its own level, then the autobalance share. The
    // result is narrowed to 8 bits.
    int sum = 0;
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        if (const CQVClass* record = CreatureStatsCombatClassRecord(m_ClassInfo[slot].m_nClass)) {
            sum += record->GetAttackBonus(GetClassLevel(slot, 1));
        }
    }
    sum += AutoBalanceShare(m_pBaseCreature, "ToHitMult");
    // An override replaces the whole sum, autobalance share included. Zero means that there is
    // none.
    if (m_nBaseAttackBonusOverride != 0) {
        return static_cast<int8_t>(m_nBaseAttackBonusOverride);
    }
    return static_cast<int8_t>(sum);
}

// The dueling bonus, which counts for both defence and attack: GetArmorClassVersus uses it, and so
// do the melee and ranged summary values.
int CQVSCreatureStats::GetTotalACFeatMod() const {
    if (!DuelingStance(m_pBaseCreature)) {
        return 0;
    }
    return DuelingBonus(this, nullptr);
}

// ---- Armour class ----

int16_t CQVSCreatureStats::GetArmorClassVersus(CQVSCreature* attacker, int touch) {
    // The breakdown goes into the attacker's current attack, not the owner's, because the defence
    // belongs to the attack being resolved. Without a record the value is still computed and only
    // the reporting drops out. A null attacker gives the general value, with no opponent-specific
    // effects.
    CQVSCreature* owner = m_pBaseCreature;
    CQVSCombatAttackData* record = CurrentAttack(attacker);
    int32_t* def = record != nullptr ? record->m_cBreakdown.m_nDefence : nullptr;
    auto put = [&](int index, int value) {
        if (def != nullptr) {
            // Narrowed to a signed byte although the slot is wider, so the feedback can only carry
            // -128 to 127.
            def[index] = static_cast<int8_t>(value);
        }
    };

    int classArmour = 0;
    for (uint8_t slot = 0; slot < m_nNumMultiClasses && slot < kMaxClasses; ++slot) {
        if (const CQVClass* record2 = CreatureStatsCombatClassRecord(m_ClassInfo[slot].m_nClass)) {
            classArmour += record2->GetArmorBonus(GetClassLevel(slot, 1));
        }
    }
    classArmour += AutoBalanceShare(owner, "ArmorMult");
    put(kDefClass, classArmour);

    int natural = 0;
    int armour = 0;
    int shield = 0;
    // For a touch attack these three stay 0, and the effect terms for them are dropped further
    // down to match.
    if (!touch) {
        // Base value plus bonus minus penalty: a natural base of 5 with a bonus of 2 and a penalty
        // of 1 gives 6.
        natural = static_cast<int8_t>(m_nNaturalBaseAC + m_nACModifiers[3][0] - m_nACModifiers[3][1]);
        armour = static_cast<int8_t>(m_nACModifiers[0][0] + m_nArmourBaseAC - m_nACModifiers[0][1]);
        shield = static_cast<int8_t>(m_nACModifiers[2][0] + m_nShieldBaseAC - m_nACModifiers[2][1]);
    }
    Debug(record, " (Natural AC)", natural);
    Debug(record, " (Armor AC)", armour);
    Debug(record, " (Shield AC)", shield);

    int dexterity = 0;
    int dodge = 0;
    // The cap of 10 applies to the net value of the record's pair, so 14 - 2 counts as 10. Dodge
    // effects that depend on the attacker are added later and are not capped.
    const int recordDodge = std::min(m_nACModifiers[4][0] - m_nACModifiers[4][1], 10);
    if (attacker == nullptr) {
        dodge = recordDodge;
        dexterity = GetDEXMod(1);
    } else if (owner != nullptr && attacker->GetInvisible(owner)) {
        // Against an attacker reported as invisible a dexterity bonus is lost but a penalty stays:
        // +3 becomes 0, -1 remains -1. Dodge stays 0.
        dexterity = std::min<int>(GetDEXMod(1), 0);
    } else if (owner != nullptr) {
        CQVVisibilityNode* node = owner->GetVisibleListElement(attacker->m_idSelf);
        // An attacker that is not marked as seen leaves both dodge and dexterity at 0.
        if (node != nullptr && (node->m_nFlags & CQVVisibilityNode::kSeen)) {
            dodge = recordDodge;
            dexterity = GetDEXMod(1);
        }
    }
    // Provisional: the slot is written again near the end, once the terms reported under dodge are
    // known.
    put(kDefDodge, dodge);
    put(kDefDexterity, dexterity);
    // Goes into the breakdown only; the sum uses the value from GetDEXMod(1).
    put(kDefDexterityUnlimited, GetDEXMod(0));
    Debug(record, " (Dex Mod)", dexterity);
    Debug(record, " (Dodge Mod)", dodge);

    // Armour-class effects against this attacker; the untyped ones are in
    // the record's pairs already. Dodge and natural effects add up; of the
    // other kinds the largest bonus and the largest penalty count, the
    // record's own included, as the untyped effects fold into the pairs.
    // Touch attacks pass natural armour, armour and shield, and with them
    // their effects.
    int versusDodge = 0;
    int versusNatural = 0;
    // Seeded with the record's own pairs, so an effect changes something only when it beats what
    // the creature already has.
    int armourBest = m_nACModifiers[0][0];
    int armourWorst = m_nACModifiers[0][1];
    int shieldBest = m_nACModifiers[2][0];
    int shieldWorst = m_nACModifiers[2][1];
    int deflectionBest = m_nACModifiers[1][0];
    int deflectionWorst = m_nACModifiers[1][1];
    if (attacker != nullptr && owner != nullptr) {
        // The number of races is one past the last valid race, so it can stand for any race.
        const int anyRace = g_pRules != nullptr ? g_pRules->m_nNumRaces : -1;
        // An attacker without stats has race and group -1, so with the rules loaded only effects
        // open to any race and any group can apply to it.
        const int race = attacker->m_pStats != nullptr ? attacker->m_pStats->m_nRace : -1;
        const int group = attacker->m_pStats != nullptr ? GetAlignmentGroup(attacker->m_pStats->m_nGoodEvil) : -1;
        const int32_t weaponFlags = attacker->GetDamageFlags();
        CQelArrayList<CGameEffect*>& list = owner->m_appliedEffects;
        int start = m_nEffectPositions[kPositionACIncrease];
        // The stored position is only a hint. If it is out of date, or the list holds only
        // decreases, the scan starts from the front.
        if (start >= list.m_nCount || list[start]->m_nType != kEffectACIncrease) {
            start = 0;
        }
        for (int i = start; i < list.m_nCount; ++i) {
            CGameEffect* e = list[i];
            if (e->m_nType < kEffectACIncrease) {
                continue;
            }
            // Skipping lower types and stopping at the first higher one relies on the effect list
            // being ordered by type. In an unordered list effects would be missed.
            if (e->m_nType > kEffectACDecrease) {
                break;
            }
            const int effectRace = e->GetInteger(2);
            const int effectGroup = e->GetInteger(4);
            const int32_t flags = e->GetInteger(5);
            // Effects without any condition are already in m_nACModifiers; taking them here would
            // count them twice.
            if (effectRace == anyRace && effectGroup == 0 && flags == kDamagePhysical) {
                continue;
            }
            // All three conditions must hold. The damage flags must equal the weapon's exactly,
            // and the weapon must have one of the lowest three bits set: flags 1 match a weapon
            // with 1, but not one with 3.
            const bool passes = (effectGroup == 0 || effectGroup == group) &&
                                (effectRace == anyRace || effectRace == race) &&
                                (flags == kDamagePhysical || ((weaponFlags & 7) != 0 && flags == weaponFlags));
            if (!passes) {
                continue;
            }
            const bool increase = e->m_nType == kEffectACIncrease;
            const int amount = e->GetInteger(1);
            switch (e->GetInteger(0)) {
                case kACDodge:
                    // Dodge and natural add up with their sign, unlike the three kinds below.
                    versusDodge += increase ? amount : -amount;
                    break;
                case kACNatural:
                    versusNatural += increase ? amount : -amount;
                    break;
                case kACArmour:
                    CreatureStatsCombatLargest(increase ? armourBest : armourWorst, amount);
                    break;
                case kACShield:
                    CreatureStatsCombatLargest(increase ? shieldBest : shieldWorst, amount);
                    break;
                case kACDeflection:
                    CreatureStatsCombatLargest(increase ? deflectionBest : deflectionWorst, amount);
                    break;
                default:
                    break;
            }
        }
    }
    int versusArmour = 0;
    int versusShield = 0;
    if (touch) {
        versusNatural = 0;
    } else {
        // Only the gain over the record counts, since armour and shield already contain the
        // record's pairs. With a recorded bonus of 2 and an effect of 5 this adds 3, which makes 5
        // in total and not 7.
        versusArmour = (armourBest - m_nACModifiers[0][0]) - (armourWorst - m_nACModifiers[0][1]);
        versusShield = (shieldBest - m_nACModifiers[2][0]) - (shieldWorst - m_nACModifiers[2][1]);
    }
    // Taken whole, with the record's own pair, because no other term contains deflection. It
    // therefore counts against touch attacks as well.
    const int deflection = deflectionBest - deflectionWorst;
    put(kDefArmour, armour + versusArmour);
    put(kDefNatural, natural + versusNatural);
    Debug(record, " (Effect AC Dodge Bonus)", versusDodge);
    Debug(record, " (Effect AC Natural Bonus)", versusNatural);
    Debug(record, " (Effect AC Armor Bonus)", versusArmour);
    Debug(record, " (Effect AC Shield Bonus)", versusShield);
    Debug(record, " (Effect AC Deflection Bonus)", deflection);

    int totalDefence = 0;
    if (owner != nullptr && owner->IsInTotalDefense()) {
        totalDefence = 4;
        // One of these classes above level 3 raises the stance from 4 to 6; a second one adds
        // nothing more.
        for (uint8_t slot = 0; slot < kMaxClasses; ++slot) {
            const uint8_t c = GetClass(slot);
            if ((c == 2 || c == 5 || c == 13 || c == 16) && GetClassLevel(slot, 1) > 3) {
                totalDefence = 6;
            }
        }
    }
    Debug(record, " (Total Defense Stance Bonus)", totalDefence);

    int form = 0;
    if (owner != nullptr && owner->IsWieldingGlowblade()) {
        // Engaged means that the owner is attacking, or trying to attack, this very attacker.
        // Several forms give different values against that opponent than against others: form 261
        // gives 3 when engaged and -2 otherwise. With a null attacker the second value applies.
        const bool engaged = attacker != nullptr && (owner->m_oidAttackTarget == attacker->m_idSelf ||
                                                     owner->m_oidAttemptedAttackTarget == attacker->m_idSelf);
        switch (owner->m_nCurrentForm) {
            case 258: form = engaged ? 0 : 3; break;
            case 260: form = engaged ? 2 : 0; break;
            case 261: form = engaged ? 3 : -2; break;
            case 262: form = engaged ? -5 : 0; break;
            case 263: form = 1; break;
            case 264: form = engaged ? -2 : -4; break;
            default: break;
        }
    }
    Debug(record, "", form);

    // These terms have no breakdown slot of their own, so they are reported together under dodge.
    const int extra = versusDodge + deflection + totalDefence + form;
    // With class armour 2, armour 4, dexterity 3 and nothing else this gives 10 + 2 + 4 + 3 = 19.
    int ac = 10 + classArmour + shield + versusShield + armour + versusArmour + natural + versusNatural +
             dodge + dexterity + extra;
    int dodgeRecord = dodge + extra;
    if (HasSpell(0, 179, 0)) {
        CQVSItem* worn = ItemIn(owner, kSlotArmour);
        CQVBaseItem* base = Base(worn);
        // Wisdom counts only with no item in the armour slot or one whose base armour class is 0.
        // A negative modifier is ignored, so it never lowers the defence.
        if ((worn == nullptr || (base != nullptr && base->m_nBaseAC == 0)) && m_nWisdomModifier > 0) {
            ac += m_nWisdomModifier;
            dodgeRecord += m_nWisdomModifier;
        }
    }
    put(kDefDodge, dodgeRecord);
    const int feat = GetTotalACFeatMod();
    // Feat bonus and helpless penalty have their own slots and are therefore kept out of
    // dodgeRecord.
    ac += feat;
    put(kCreatureStatsCombatDefFeat, feat);
    int helpless = 0;
    if (owner != nullptr && owner->IsDebilitated(1)) {
        helpless = -4;
        ac -= 4;
    }
    put(kDefHelpless, helpless);
    return static_cast<int16_t>(ac);
}

// ---- Attack modifier ----

int CQVSCreatureStats::ResolveSpecialAttackAttackBonus(CQVSCreature*) {
    // The modifier follows from the attack type in the owner's current attack and the weapon in
    // use; the target plays no part. Without a current attack it is 0.
    CQVSCreature* owner = m_pBaseCreature;
    CQVSCombatAttackData* record = CurrentAttack(owner);
    if (record == nullptr) {
        return 0;
    }
    CQVSItem* weapon = owner->m_pcCombatRound->GetCurrentAttackWeapon(0);
    // These weapon flags soften or improve some types: type 30 costs 3 with a weapon marked
    // m_bRapidShot and 4 without, and type 20 gains 4 only with one marked m_bSniper.
    const int sniper = weapon != nullptr && weapon->m_bSniper;
    const int rapid = weapon != nullptr && weapon->m_bRapidShot;
    switch (record->m_nAttackType) {
        case 17: case 18: case 28: case 29: case 82: case 83: return -3;
        case 20: case 31: case 77: return sniper ? 4 : 0;
        case 26: return rapid ? 0 : -1;
        case 30: return rapid ? -3 : -4;
        case 11: return -4;
        case 92: return rapid ? -1 : -2;
        case 91: return -2;
        case 102: return 2;
        case 103: return 4;
        default: return 0;
    }
}

int CQVSCreatureStats::GetAttackModifierVersus(CQVSCreature* target) {
    // Each term is added to total and, as a rule, stored in its breakdown slot and passed to the
    // debug text. A new term must reach both the total and its slot, or the feedback no longer
    // adds up to the result.
    CQVSCreature* owner = m_pBaseCreature;
    CQVSCombatAttackData* record = CurrentAttack(owner);
    if (owner == nullptr || record == nullptr) {
        return 0;
    }
    CQVSCombatRound* round = owner->m_pcCombatRound;
    int32_t* atk = record->m_cBreakdown.m_nAttack;
    const int offHand = record->m_nWeaponAttackType == 2;
    const bool ranged = record->m_bRangedAttack != 0;
    CQVSItem* weapon = round->GetCurrentAttackWeapon(0);
    int total = 0;

    const int base = GetBaseAttackBonus(0);
    if (offHand) {
        // A side effect on the round: calling this twice for the same off-hand attack counts two
        // attacks as taken.
        ++round->m_nOffHandTaken;
    }
    atk[kAtkBase] = base;
    atk[kAtkOffHand] = offHand;
    Debug(record, " (Base Attack Bonus)", base, true);
    total += base;

    // Two-weapon fighting.
    CQVSItem* main = ItemIn(owner, kCreatureStatsCombatSlotMainHand);
    CQVSItem* w = ItemIn(owner, kCreatureStatsCombatSlotOffHand);
    // A weapon of wield type 3 lies in the main hand but serves as its own off-hand weapon, so the
    // two-weapon terms apply to it.
    if (w == nullptr && Wield(main) == 3) {
        w = main;
    }
    int twoWeapon = 0;
    // The off hand starts at -10. Feats 85, 9 and 3 give back 8, 6 or 4, the best one only, and
    // feat 161 gives 1 more: 85 with 161 makes 9 - 10 = -1. Feats 160 and 159 change only the feat
    // reported.
    if (w != nullptr && offHand) {
        int f = 0;
        int featUsed = 0;
        if (HasFeat(85)) { f = 8; featUsed = 85; }
        else if (HasFeat(9)) { f = 6; featUsed = 9; }
        else if (HasFeat(3)) { f = 4; featUsed = 3; }
        if (HasFeat(161)) { f += 1; featUsed = 161; }
        else if (HasFeat(160)) { featUsed = 160; }
        else if (HasFeat(159)) { featUsed = 159; }
        twoWeapon = f - 10;
        atk[kAtkTwoWeaponBase] = -10;
        atk[kAtkTwoWeaponFeatBonus] = f;
        atk[kAtkTwoWeaponFeat] = featUsed;
    } else if (w != nullptr && !offHand && Base(w) != nullptr && Base(w)->m_nWeaponType != 0) {
        // The main hand pays -4 with a small off-hand weapon or wield type 3, otherwise -6. With
        // feats 9 and 159 and a small weapon, f is 2 + 1 and the result is -4 + 3 = -1.
        const bool small = owner->GetRelativeWeaponSize(w) == -1 || Wield(w) == 3;
        const int basePenalty = small ? -4 : -6;
        int f = 0;
        int featUsed = 0;
        if (HasFeat(85)) { f = 4; featUsed = 85; }
        else if (HasFeat(9)) { f = 2; featUsed = 9; }
        if (HasFeat(161) || HasFeat(160)) { f += 2; featUsed = HasFeat(161) ? 161 : 160; }
        else if (HasFeat(159)) { f += 1; featUsed = 159; }
        twoWeapon = basePenalty + f;
        // The base is reported as -6 in either case; the size mark of 2 accounts for the
        // difference to -4.
        atk[kAtkTwoWeaponBase] = -6;
        atk[kAtkSizeMark] = small ? 2 : 0;
        atk[kAtkTwoWeaponFeatBonus] = f;
        atk[kAtkTwoWeaponFeat] = featUsed;
    }
    Debug(record, " (Offhand Attack Penalty)", twoWeapon);
    total += twoWeapon;

    const int special = ResolveSpecialAttackAttackBonus(target);
    atk[kAtkSpecial] = special;
    atk[kAtkAttackType] = record->m_nAttackType;
    Debug(record, " (Special Attack To Hit Modifier)", special);
    total += special;

    int duelingFeat = 0;
    // The same stance and feats also raise the armour class through GetTotalACFeatMod.
    const int dueling = DuelingStance(owner) ? DuelingBonus(this, &duelingFeat) : 0;
    atk[kAtkDueling] = dueling;
    atk[kAtkDuelingFeat] = duelingFeat;
    Debug(record, " (Dueling To Hit Modifier)", dueling);
    total += dueling;

    int goodAim = 0;
    if (ranged && target != nullptr) {
        const Vector d = owner->m_vPosition - target->m_vPosition;
        // Compares the squared distance, so the limit is 5 units and no root is needed. The height
        // difference counts too.
        if (d.x * d.x + d.y * d.y + d.z * d.z <= 25.0f) {
            goodAim = (HasFeat(139) ? 1 : 0) + (HasFeat(140) ? 1 : 0);
        }
    }
    atk[kAtkGoodAim] = goodAim;
    Debug(record, " (Good Aim)", goodAim);
    total += goodAim;

    int closeQuarters = 0;
    if (!ranged && target != nullptr && IsRanged(ItemIn(target, kCreatureStatsCombatSlotMainHand)) &&
        target->m_pStats != nullptr) {
        // A melee attack on a target with a ranged weapon in its main hand gains 6, less 2 for
        // each of the two feats the target holds, so 6, 4 or 2.
        closeQuarters = 6 - (target->m_pStats->HasFeat(139) ? 2 : 0) - (target->m_pStats->HasFeat(140) ? 2 : 0);
    }
    atk[kAtkCloseQuarters] = closeQuarters;
    Debug(record, " (Offensive Training Bonus (vs Race))", closeQuarters);
    total += closeQuarters;

    int partyFocus = 0;
    // Feat 190 opens this bonus only to party members, 191 and 192 to any creature. Once it is
    // open, each of the three that is held adds 2.
    if (target != nullptr && ((owner->m_bPartyMember && HasFeat(190)) || HasFeat(191) || HasFeat(192))) {
        bool found = false;
        ForEachPartyMember([&](CQVSCreature* member) {
            // The walk stops at the first match, so a later member cannot reset found. The owner
            // is excluded because its own attack on the target must not earn the bonus.
            found = member != owner && member->m_oidAttemptedAttackTarget == target->m_idSelf;
            return found;
        });
        if (found) {
            partyFocus = (HasFeat(190) ? 2 : 0) + (HasFeat(191) ? 2 : 0) + (HasFeat(192) ? 2 : 0);
        }
    }
    atk[kAtkPartyFocus] = partyFocus;
    total += partyFocus;

    int ability;
    // Ranged attacks use dexterity whatever its value; melee attacks only when GetWeaponFinesse
    // finds it higher than strength and a fitting feat held.
    if (ranged || GetWeaponFinesse(weapon)) {
        ability = GetDEXMod(0);
        atk[kAtkDexterity] = ability;
        Debug(record, " (Dex Modifier)", ability);
    } else {
        ability = m_nStrengthModifier;
        atk[kAtkStrength] = ability;
        Debug(record, " (Str Modifier)", ability);
    }
    total += ability;

    // The general focus feat of the weapon and the glowblade tiers add up, for 4 at most.
    int focus = GetWeaponFocus(weapon) ? 1 : 0;
    if (weapon != nullptr && weapon->IsGlowblade()) {
        focus += GlowbladeFocus(this);
    }
    atk[kAtkFocus] = focus;
    Debug(record, " (Weapon Focus Bonus)", focus);
    total += focus;

    if (ranged) {
        int feat = 0;
        const int targeting = TargetingBonus(this, &feat);
        atk[kAtkTargeting] = targeting;
        atk[kAtkTargetingFeat] = feat;
        Debug(record, " (Targeting Bonus)", targeting);
        total += targeting;
    }

    // Dark holders on the target's side weaken the attack by 2 or 1. The target need not hold the
    // power itself.
    if (target != nullptr && target->m_bPartyMember && target->m_pStats != nullptr) {
        int power = 0;
        const int penalty = PartyPower(target, 149, -2, 146, -1, true, &power);
        atk[kAtkPartyPenalty] = penalty;
        atk[kAtkPartyPenaltyPower] = power;
        Debug(record, " (Crush Opposition Penalty)", penalty);
        total += penalty;
    }
    if (owner->m_bPartyMember) {
        int power = 0;
        const int bonus = PartyPower(owner, 172, 2, 169, 1, false, &power);
        atk[kAtkPartyBonus] = bonus;
        atk[kAtkPartyBonusPower] = power;
        Debug(record, " (Inspire Followers Bonus)", bonus);
        total += bonus;
    }

    int form = 0;
    if (owner->IsWieldingGlowblade()) {
        switch (owner->m_nCurrentForm) {
            case 258: case 263: form = 1; break;
            // This form helps only against a target that wields a glowblade too.
            case 259: form = target != nullptr && target->IsWieldingGlowblade() ? 3 : 0; break;
            case 262: form = 2; break;
            default: break;
        }
        // The form is reported only when it changed the roll.
        if (form != 0) {
            atk[kAtkForm] = owner->m_nCurrentForm;
        }
    }
    atk[kAtkFormValue] = form;
    Debug(record, "", form);
    total += form;

    const int effects = owner->GetTotalEffectBonus(1, target, nullptr, 0, 0, 0, 0, 0, 0, offHand, nullptr);
    atk[kAtkEffect] = effects;
    Debug(record, " (Effect Attack Bonus)", effects);
    total += effects;

    // Companions take over the charisma modifier of the first player character found among the
    // party slots, a negative one included. The player character gets nothing from this.
    if (owner->m_bPartyMember && !m_bIsPC) {
        int charisma = 0;
        ForEachPartyMember([&](CQVSCreature* member) {
            if (member->m_pStats != nullptr && member->m_pStats->m_bIsPC) {
                charisma = member->m_pStats->m_nCharismaModifier;
                return true;
            }
            return false;
        });
        atk[kAtkLeaderCharisma] = charisma;
        Debug(record, " (PC Charisma Attack Bonus)", charisma);
        total += charisma;
    }
    return total;
}

// ---- Critical hits and weapon feats ----

int CQVSCreatureStats::GetCriticalHitRoll(int offHand) {
    // The lowest d20 roll that threatens a critical hit; 21 is out of reach and so means none.
    CQVSCreature* owner = m_pBaseCreature;
    if (owner == nullptr) {
        return 21;
    }
    CQVSItem* main = ItemIn(owner, kCreatureStatsCombatSlotMainHand);
    // With wield type 3 the off hand strikes with the main-hand weapon.
    CQVSItem* weapon = offHand && Wield(main) != 3 ? ItemIn(owner, kCreatureStatsCombatSlotOffHand) : main;
    // An empty hand falls back to the gloves slot, so gloves can widen the range of unarmed
    // attacks.
    if (weapon == nullptr) {
        weapon = ItemIn(owner, kCreatureStatsCombatSlotGloves);
    }
    // Without a base item only a roll of 20 threatens: 21 - 1 = 20.
    int t = 1;
    int k = 0;
    if (CQVBaseItem* base = Base(weapon)) {
        t = base->m_nCritThreat;
        k = weapon->GetPropertyByTypeExists(kPropertyKeen, 0) ? t : 0;
    }
    int widening = 0;
    if (CQVSCombatAttackData* record = CurrentAttack(owner)) {
        // Widening is a multiple of the weapon's own range and leaves the keen part out. A range
        // of 2 with keen and attack type 19 gives 21 - 2 - 2 - 4 = 13.
        switch (record->m_nAttackType) {
            case 8: case 31: widening = t; break;
            case 19: case 20: widening = 2 * t; break;
            case 77: case 81: widening = 3 * t; break;
            default: break;
        }
    }
    return 21 - t - k - widening;
}

int CQVSCreatureStats::GetCriticalHitMultiplier(int offHand) {
    CQVSCreature* owner = m_pBaseCreature;
    CQVSItem* main = ItemIn(owner, kCreatureStatsCombatSlotMainHand);
    CQVSItem* weapon = offHand && Wield(main) != 3 ? ItemIn(owner, kCreatureStatsCombatSlotOffHand) : main;
    CQVBaseItem* base = Base(weapon);
    // Empty hands, or a weapon without a base item, multiply by 2. Gloves are not consulted here,
    // unlike in GetCriticalHitRoll.
    int multiplier = base != nullptr ? base->m_nCritMult : 2;
    if (CQVSCombatAttackData* record = CurrentAttack(owner)) {
        switch (record->m_nAttackType) {
            case 17: case 18: case 28: case 29: case 82: case 83: ++multiplier; break;
            default: break;
        }
    }
    // Adds to the increase from the attack type, so a weapon with multiplier 2 can reach 4.
    if (owner != nullptr && owner->IsWieldingGlowblade() && owner->m_nCurrentForm == 262) {
        ++multiplier;
    }
    return multiplier;
}

int CQVSCreatureStats::GetWeaponFinesse(CQVSItem* weapon) const {
    // Equal modifiers stay with strength; finesse needs dexterity to be strictly higher.
    if (weapon == nullptr || m_nDexterityModifier <= m_nStrengthModifier) {
        return 0;
    }
    // A glowblade without feat 193 can still qualify below through its wield type and feat 194.
    if (weapon->IsGlowblade() && HasFeat(193)) {
        return 1;
    }
    const int wield = Wield(weapon);
    return (wield == 1 || wield == 2 || wield == 3) && HasFeat(194) ? 1 : 0;
}

int CQVSCreatureStats::GetWeaponFocus(CQVSItem* weapon) const {
    CQVBaseItem* base = Base(weapon);
    // Both 0 and NO_FEAT mean that the base item names no feat, so neither may reach HasFeat.
    return base != nullptr && base->m_nFocusFeat != 0 && base->m_nFocusFeat != CQVBaseItem::NO_FEAT
               ? HasFeat(base->m_nFocusFeat)
               : 0;
}

int CQVSCreatureStats::GetWeaponSpecialization(CQVSItem* weapon) const {
    CQVBaseItem* base = Base(weapon);
    return base != nullptr && base->m_nSpecializationFeat != 0 && base->m_nSpecializationFeat != CQVBaseItem::NO_FEAT
               ? HasFeat(base->m_nSpecializationFeat)
               : 0;
}

// ---- Summary values ----

int CQVSCreatureStats::GetMeleeAttackBonus(int offHand, int withBase, int noTwoWeapon, int mainSlot) {
    // Summary value without a target: it leaves out special attacks, forms and party terms and
    // writes no attack record. The two-weapon numbers repeat those of GetAttackModifierVersus, so
    // a change there must be made here as well. A ranged weapon gives 0.
    CQVSCreature* owner = m_pBaseCreature;
    // mainSlot makes an off-hand query use the main-hand weapon.
    CQVSItem* weapon = offHand && !mainSlot ? ItemIn(owner, kCreatureStatsCombatSlotOffHand)
                                            : ItemIn(owner, kCreatureStatsCombatSlotMainHand);
    if (IsRanged(weapon)) {
        return 0;
    }
    int sum = 0;
    // Only the exact value 1 brings in base attack bonus and effects; other values leave them out.
    if (withBase == 1 && owner != nullptr) {
        sum += owner->GetTotalEffectBonus(1, nullptr, nullptr, 0, 0, 0, 0, 0, 0, offHand, nullptr);
        sum += GetBaseAttackBonus(0);
    }
    sum += GetWeaponFinesse(weapon) ? GetDEXMod(0) : m_nStrengthModifier;
    sum += GetWeaponFocus(weapon) ? 1 : 0;
    if (weapon != nullptr && weapon->IsGlowblade()) {
        sum += GlowbladeFocus(this);
    }
    CQVSItem* off = ItemIn(owner, kCreatureStatsCombatSlotOffHand);
    if (!noTwoWeapon && off != nullptr) {
        if (offHand) {
            // The off-hand penalties with the feat share already taken off: 8 - 10, 6 - 10, 4 -
            // 10, or the bare -10.
            int penalty = HasFeat(85) ? -2 : HasFeat(9) ? -4 : HasFeat(3) ? -6 : -10;
            if (HasFeat(161)) {
                penalty += 1;
            }
            sum += penalty;
        } else if (Base(off) != nullptr && Base(off)->m_nWeaponType != 0) {
            sum += owner->GetRelativeWeaponSize(off) == -1 || Wield(off) == 3 ? -4 : -6;
            sum += HasFeat(85) ? 4 : HasFeat(9) ? 2 : 0;
            sum += HasFeat(161) || HasFeat(160) ? 2 : HasFeat(159) ? 1 : 0;
        }
    }
    sum += GetTotalACFeatMod();
    return sum;
}

int CQVSCreatureStats::GetRangedAttackBonus(int offHand, int withBase, int) {
    CQVSCreature* owner = m_pBaseCreature;
    CQVSItem* main = ItemIn(owner, kCreatureStatsCombatSlotMainHand);
    // An empty main hand passes and still gets a value; only a melee weapon there gives 0.
    if (main != nullptr && !IsRanged(main)) {
        return 0;
    }
    int sum = 0;
    if (withBase == 1 && owner != nullptr) {
        sum += owner->GetTotalEffectBonus(1, nullptr, nullptr, 0, 0, 0, 0, 0, 0, offHand, nullptr);
        sum += GetBaseAttackBonus(0);
    }
    CQVSItem* off = ItemIn(owner, kCreatureStatsCombatSlotOffHand);
    if (off != nullptr) {
        if (offHand) {
            // Same penalties as in GetMeleeAttackBonus; keep the two in step.
            int penalty = HasFeat(85) ? -2 : HasFeat(9) ? -4 : HasFeat(3) ? -6 : -10;
            if (HasFeat(161)) {
                penalty += 1;
            }
            sum += penalty;
        } else if (Base(off) != nullptr && Base(off)->m_nWeaponType != 0) {
            const bool large = main != nullptr && owner->GetRelativeWeaponSize(main) != -1 && Wield(main) != 3;
            sum += large ? -6 : -4;
            sum += HasFeat(85) ? 4 : HasFeat(9) ? 2 : 0;
            sum += HasFeat(161) || HasFeat(160) ? 2 : HasFeat(159) ? 1 : 0;
        }
    }
    // Dexterity applies without any finesse test, and the targeting feats come on top.
    sum += GetDEXMod(0);
    CQVSItem* weapon = offHand ? off : main;
    sum += GetWeaponFocus(weapon) ? 1 : 0;
    sum += TargetingBonus(this, nullptr);
    sum += GetTotalACFeatMod();
    return sum;
}

void CQVSCreatureStats::UpdateCombatInformation() {
    CQVSCreature* owner = m_pBaseCreature;
    // The summary is rebuilt from nothing on each call, so a pointer to the old one must not be
    // kept across it. Without an owner the fresh, default one stays in place.
    delete m_pCombatInformation;
    m_pCombatInformation = new CCombatInformation();
    CCombatInformation* info = m_pCombatInformation;
    if (owner == nullptr) {
        return;
    }
    const int anyRace = g_pRules != nullptr ? g_pRules->m_nNumRaces : -1;
    // Turns the creature's effects of one kind into list nodes. slotIndex says which effect
    // integer holds the attack slot, as attack effects keep it in 1 and damage effects in 5.
    auto fill = [&](uint8_t kind, uint16_t increaseType, int slotIndex, std::vector<CCombatInformationNode>& out) {
        CQelArrayList<CGameEffect*>* list = owner->GetFilteredEffectList(kind);
        if (list == nullptr) {
            return;
        }
        for (int i = 0; i < list->m_nCount; ++i) {
            CGameEffect* e = (*list)[i];
            const int slot = e->GetInteger(slotIndex);
            // Effects for other slots are left out of the summary.
            if (slot != 0 && slot != 1 && slot != 2 && slot != 7) {
                continue;
            }
            CCombatInformationNode node;
            const int value = e->GetInteger(0);
            // Decreases store a positive amount too, so the sign comes from the effect type.
            node.m_nModifier = static_cast<int8_t>(e->m_nType == increaseType ? value : -value);
            node.m_nWeaponWield = static_cast<uint8_t>(slot == 0 ? 6 : slot);
            // Race and alignment are set only for effects limited to them; otherwise the node
            // keeps its initial values.
            if (e->GetInteger(2) != anyRace) {
                node.m_nVersusRace = static_cast<uint8_t>(e->GetInteger(2));
            }
            if (e->GetInteger(4) != 0) {
                node.m_nVersusGoodEvil = static_cast<uint8_t>(e->GetInteger(4));
            }
            if (kind == 2) {
                // A single damage bit becomes its index: 4 gives 2, and 256 gives log2 = 8. Other
                // values below 8, such as the combination 3, give 14, which also keeps 0 away from
                // the logarithm.
                const int32_t flags = e->GetInteger(1);
                node.m_nModifierType = flags == 1   ? 0
                                       : flags == 2 ? 1
                                       : flags == 4 ? 2
                                       : flags < 8  ? 14
                                                    : static_cast<uint8_t>(std::lround(std::log2(flags)));
            }
            out.push_back(node);
        }
        // The filtered list belongs to the caller and is freed here; the effects in it are not.
        delete list;
    };
    fill(1, kEffectAttackIncrease, 1, info->m_lAttackList);
    fill(2, kEffectDamageIncrease, 5, info->m_lDamageList);

    info->m_nNumAttacks = 1;
    CQVSItem* main = ItemIn(owner, kCreatureStatsCombatSlotMainHand);
    CQVSItem* off = ItemIn(owner, kCreatureStatsCombatSlotOffHand);
    if (off != nullptr && Base(off) != nullptr && Base(off)->m_nWeaponType != 0) {
        info->m_bOffHandWeaponEquipped = 1;
    } else if (main != nullptr && Wield(main) != 3) {
        info->m_bOffHandWeaponEquipped = 0;
    }
    info->m_nLeftEquip = off != nullptr ? static_cast<uint32_t>(off->m_idSelf)
                                        : static_cast<uint32_t>(kCreatureStatsCombatNoObject);
    info->m_nRightEquip = main != nullptr ? static_cast<uint32_t>(main->m_idSelf)
                                          : static_cast<uint32_t>(kCreatureStatsCombatNoObject);
    if (IsRanged(main)) {
        // Base attack bonus and effects are left out of these modifiers; the effects are listed
        // separately in the attack and damage lists filled above.
        info->m_nOnHandAttackModifier = static_cast<int8_t>(GetRangedAttackBonus(0, 0, 0));
        info->m_nOnHandDamageModifier = static_cast<int8_t>(GetRangedDamageBonus());
    } else {
        info->m_nOnHandAttackModifier = static_cast<int8_t>(GetMeleeAttackBonus(0, 0, 0, 0));
        info->m_nOnHandDamageModifier = static_cast<int8_t>(GetMeleeDamageBonus(0));
    }
    // Without an off-hand weapon both off-hand modifiers keep their initial values.
    if (info->m_bOffHandWeaponEquipped == 1) {
        info->m_nOffHandAttackModifier = static_cast<int8_t>(GetMeleeAttackBonus(1, 0, 0, 0));
        info->m_nOffHandDamageModifier = static_cast<int8_t>(GetMeleeDamageBonus(1));
    }
    info->m_nPsiResistance = static_cast<uint8_t>(GetPsiResistance());
    // The sign is turned for the unsigned field: stored penalties of -2 and -1 become 3.
    info->m_nArmourCheckPenalty = static_cast<uint8_t>(-(m_nArmourCheckPenalty[0] + m_nArmourCheckPenalty[1]));
    info->m_nUnarmedDamageDice = 1;
    info->m_nUnarmedDamageDie = 4;
    // Turns the lowest threatening roll into the width of the range: 19 becomes 2. The critical
    // methods read the current attack, so a special attack under way shows in these values.
    info->m_nOnHandCriticalRange = static_cast<uint8_t>(21 - GetCriticalHitRoll(0));
    info->m_nOnHandCriticalMultiplier = static_cast<uint8_t>(GetCriticalHitMultiplier(0));
    info->m_nOffHandCriticalRange = static_cast<uint8_t>(21 - GetCriticalHitRoll(1));
    info->m_nOffHandCriticalMultiplier = static_cast<uint8_t>(GetCriticalHitMultiplier(1));
}
