// Effect bonus totals: the net attack, damage, saving-throw, ability and
// skill bonus that a creature's modifier effects give, with the stacking of
// effects from one source and the caps of each kind.
#include <algorithm>
#include <cstdint>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVRules.h"
#include "CQVInventory.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreatureCombatItems.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CTwoDimArrays.h"

namespace {

using creaturecombat::Lookup;

constexpr uint8_t kKindAttack = 1;
constexpr uint8_t kKindDamage = 2;
constexpr uint8_t kKindSave = 3;
constexpr uint8_t kKindAbility = 4;
constexpr uint8_t kKindSkill = 5;

// Effect types of the increases. GetTotalEffectBonus takes the matching decrease to be the next
// number, such as 10 and 11 or 55 and 56, so the pairs must stay adjacent.
constexpr uint16_t kAttackIncrease = 10;
constexpr uint16_t kDamageIncrease = 13;
constexpr uint16_t kSaveIncrease = 26;
constexpr uint16_t kAbilityIncrease = 36;
constexpr uint16_t kSkillIncrease = 55;
// Slots of the first-effect positions the statistics keep for those types.
constexpr int kPositionAttack = 2;
constexpr int kPositionDamage = 4;
constexpr int kPositionSave = 7;
constexpr int kPositionAbility = 10;
constexpr int kPositionSkill = 14;

constexpr int kSlotGeneral = 0;
constexpr int kSlotOnHand = 1;
constexpr int kCreatureEffectBonusSlotOffHand = 2;
constexpr int kSlotFirstCreatureWeapon = 3;
constexpr int kSlotBothHands = 6;
constexpr int kSlotUnarmed = 7;
constexpr int kSlotUnarmedExtra = 8;
constexpr uint32_t kCreatureEffectBonusMainHand = 0x10;

// Bits 0, 1, 2 and 14. With elementalOnly, general damage entries that have one of these bits are
// left out of the total.
constexpr int32_t kPhysicalFlags = 0x4007;
constexpr uint16_t kBaseDamageFlag = 0x4000;
constexpr int kNumDamageKinds = CQVSCombatAttackData::kNumDamageTypes + 1;
constexpr uint16_t kFeatLastStand = 199;
constexpr uint64_t kNoSource = 0;

// One stacking entry: a value (or damage code) and the source it belongs
// to. Lists live on the stack of each call, so a nested call (a hit-point
// query asking for the Constitution bonus) has lists of its own.
struct Entry {
    int32_t value;
    uint64_t source;  // (kind << 56) | id; kNoSource for an entry of its own
    int32_t flags;
};

struct EntryList {
    static constexpr int kSize = 108;
    Entry entries[kSize];
    int count = 0;

    // The entry of the source, or a new one; null when the list is full.
    Entry* Find(uint64_t source, int32_t flags, bool* created) {
        *created = false;
        // Entries without a source are never merged, so each such effect counts in full. Others
        // must match in both source and flags, which keeps one power's bonuses to different damage
        // types apart.
        if (source != kNoSource) {
            for (int i = 0; i < count; ++i) {
                if (entries[i].source == source && entries[i].flags == flags) {
                    return &entries[i];
                }
            }
        }
        // When the list is full, callers get null and leave the effect out of the total.
        if (count >= kSize) {
            return nullptr;
        }
        *created = true;
        Entry* e = &entries[count++];
        e->source = source;
        e->flags = flags;
        e->value = 0;
        return e;
    }
    int Sum() const {
        int sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += entries[i].value;
        }
        return sum;
    }
};

enum Stacking { kStrongest, kSummed };

uint64_t PowerSource(const CGameEffect* e) {
    // The top byte tells the kinds of source apart: 2 for a power, 1 for an item, so power 5 and
    // item 5 don't stack with each other. The cast to 32 bits keeps a negative id from spreading
    // into that byte.
    return e->m_nSpellId != -1 ? (uint64_t{2} << 56) | static_cast<uint32_t>(e->m_nSpellId) : kNoSource;
}

// The source an effect stacks with: its item, else its power, else none.
uint64_t Source(const CGameEffect* e) {
    // The creator is looked up at the time of the query. If it can no longer be found as an item,
    // the effect falls back to stacking by its power.
    CQVSObject* creator = Lookup(e->m_oidCreator);
    if (creator != nullptr && creator->AsQVSItem() != nullptr) {
        return (uint64_t{1} << 56) | (e->m_oidCreator & 0xFFFFFFFFFFFFFFull);
    }
    return PowerSource(e);
}

void Stack(EntryList& list, uint64_t source, int32_t value, Stacking how) {
    bool created = false;
    Entry* e = list.Find(source, 0, &created);
    if (e == nullptr) {
        return;
    }
    // A new entry takes the value as it is. Comparing it with the initial 0 would lose a negative
    // first value. For 2, 4 and 3 from one source, kStrongest ends at 4 and kSummed at 9.
    if (created) {
        e->value = value;
    } else if (how == kSummed) {
        e->value += value;
    } else {
        e->value = std::max(e->value, value);
    }
}

// The defaults of -1 stand for an unknown opponent. Effects limited to a race or alignment group
// then don't count, while those open to anyone still do.
struct Opponent {
    int race = -1;
    int group = -1;
};

bool PassesRace(int effectRace, const Opponent& o) {
    // An effect for any race stores the number of races, one past the last valid index. Without
    // rules, -2 takes its place, which differs from the -1 of an unknown race.
    const int any = g_pRules != nullptr ? g_pRules->m_nNumRaces : -2;
    return effectRace == any || (o.race >= 0 && effectRace == o.race);
}

bool PassesAlignment(int effectGroup, const Opponent& o) {
    return effectGroup == 0 || (o.group >= 0 && effectGroup == o.group);
}

// General effects pass for any weapon. A both-hands attack also takes effects for the on-hand slot
// and the first creature weapon, and the extra unarmed slot takes unarmed ones. The reverse
// doesn't hold: an on-hand attack gets nothing from a both-hands effect.
bool PassesSlot(int slot, int weaponSlot) {
    return slot == kSlotGeneral || slot == weaponSlot ||
           (weaponSlot == kSlotBothHands && (slot == kSlotOnHand || slot == kSlotFirstCreatureWeapon)) ||
           (weaponSlot == kSlotUnarmedExtra && slot == kSlotUnarmed);
}

C2DA* DamageCostTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pIPRPDamageTable
                                                                   : nullptr;
}

int CostColumn(const char* name) {
    C2DA* table = DamageCostTable();
    return table != nullptr ? table->GetColumnIndex(CQelString(name)) : -1;
}

// The dice of a damage code: flat codes 1 to 5 are (code, 1) with no roll.
struct Dice {
    int count = 0;
    int sides = 0;
    int flat = 0;
};

// Codes of 0 or below give empty dice, and codes above 5 are looked up in the damage cost table.
// Without that table they yield no dice.
Dice CodeDice(int code) {
    Dice d;
    if (code <= 0) {
        return d;
    }
    if (code <= 5) {
        d.flat = code;
        return d;
    }
    C2DA* table = DamageCostTable();
    if (table != nullptr) {
        table->GetINTEntry(code, CostColumn("NumDice"), &d.count);
        table->GetINTEntry(code, CostColumn("Die"), &d.sides);
    }
    // Roll narrows both numbers to 8 bits, where 256 would turn into 0, so they are held to 0
    // through 255 here.
    d.count = std::clamp(d.count, 0, 255);
    d.sides = std::clamp(d.sides, 0, 255);
    return d;
}

// Strength is compared by the table's Rank column, not by the code number. Without the table all
// ranks are 0, and since callers replace a code only for a higher rank, the first one found stays.
int CodeRank(int code) {
    int rank = 0;
    if (C2DA* table = DamageCostTable()) {
        table->GetINTEntry(code, CostColumn("Rank"), &rank);
    }
    return rank;
}

int Roll(const Dice& d) {
    if (d.flat != 0) {
        return d.flat;
    }
    return g_pRules != nullptr ? g_pRules->RollDice(static_cast<uint8_t>(d.count), static_cast<uint8_t>(d.sides))
                               : 0;
}

// The first index of the type in the sorted effect list: the cached position
// when it still holds there, else a binary search.
int FirstOfType(CQelArrayList<CGameEffect*>& list, const CQVSCreatureStats* stats, int slot, uint16_t type) {
    const int n = list.m_nCount;
    // The cached position is checked before use: it must hold the type, and the entry before it
    // must have a lower type. A stale position thus costs a search and doesn't skip effects.
    if (stats != nullptr) {
        const int cached = stats->m_nEffectPositions[slot];
        if (cached < n && list[cached]->m_nType == type && (cached == 0 || list[cached - 1]->m_nType < type)) {
            return cached;
        }
    }
    // Needs the list sorted by ascending type. For type 13 in 10, 10, 13, 26 the range narrows
    // from 0-4 to 0-2 to 2-2, giving index 2. If the type is absent, the result is the first
    // higher entry or the list's end, so callers must check the type themselves.
    int lo = 0;
    int hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (list[mid]->m_nType < type) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// The save bonus of the last-stand feat by the share of hit points left.
int LastStandBonus(CQVSCreature* c) {
    const int maximum = c->GetMaxHitPoints(1);
    // Guards the division below.
    if (maximum <= 0) {
        return 0;
    }
    const float share = static_cast<float>(c->GetCurrentHitPoints(0)) / static_cast<float>(maximum) * 100.0f;
    // Lower bounds are inclusive: 25 of 100 hit points give 3, exactly 10 percent gives 4, and 50
    // percent or more gives nothing. A negative share gives nothing either.
    if (share >= 0.0f && share < 10.0f) return 5;
    if (share >= 10.0f && share < 20.0f) return 4;
    if (share >= 20.0f && share < 30.0f) return 3;
    if (share >= 30.0f && share < 40.0f) return 2;
    if (share >= 40.0f && share < 50.0f) return 1;
    return 0;
}

}  // namespace

// Goes once through the increase and decrease effects of the kind, filters them by opponent and
// slot, and stacks them by source. Each side is then capped before the subtraction. Damage needs a
// second pass for dice and the target's defences, and this pass can add damage to the attack in
// progress. A damage call is therefore not a plain query, and repeating it can roll again and add
// again.
int CQVSCreature::GetTotalEffectBonus(uint8_t kind, CQVSObject* versus, int* diceSpread, int elementalOnly,
                                      int maximize, uint8_t saveType, uint8_t saveVersus, uint8_t skill,
                                      uint8_t ability, int offHand, int* powerPart) {
    if (diceSpread != nullptr) {
        *diceSpread = 0;
    }
    uint16_t increaseType;
    int positionSlot;
    switch (kind) {
        case kKindAttack: increaseType = kAttackIncrease; positionSlot = kPositionAttack; break;
        case kKindDamage: increaseType = kDamageIncrease; positionSlot = kPositionDamage; break;
        case kKindSave: increaseType = kSaveIncrease; positionSlot = kPositionSave; break;
        case kKindAbility: increaseType = kAbilityIncrease; positionSlot = kPositionAbility; break;
        case kKindSkill: increaseType = kSkillIncrease; positionSlot = kPositionSkill; break;
        default: return 0;
    }
    // Relies on each decrease type following its increase type directly.
    const uint16_t decreaseType = static_cast<uint16_t>(increaseType + 1);

    CQVSCombatAttackData* attack = m_pcCombatRound != nullptr ? m_pcCombatRound->GetCurrentAttack() : nullptr;
    int weaponSlot = attack != nullptr ? attack->m_nWeaponAttackType : 0;
    // With no attack slot, or for a maximized total, the slot comes from the equipment: 2 for the
    // off hand, 1 with an item in the main hand, 7 with none. A maximized query thus ignores which
    // weapon the current attack uses.
    if (weaponSlot == 0 || maximize) {
        weaponSlot = offHand ? kCreatureEffectBonusSlotOffHand
                     : (m_pInventory != nullptr &&
                        m_pInventory->GetItemInSlot(kCreatureEffectBonusMainHand) != INVALID_OBJECT_ID)
                         ? kSlotOnHand
                         : kSlotUnarmed;
    }
    Opponent opponent;
    CQVSCreature* versusCreature = versus != nullptr ? versus->AsQVSCreature() : nullptr;
    if (versusCreature != nullptr && versusCreature->m_pStats != nullptr) {
        opponent.race = versusCreature->m_pStats->m_nRace;
        opponent.group = CQVSCreatureStats::GetAlignmentGroup(versusCreature->m_pStats->m_nGoodEvil);
    }
    // When versus is an item, damage effects must have been created by that very item to pass the
    // slot test. Other kinds don't look at this.
    const uint64_t versusItem = versus != nullptr && versus->AsQVSItem() != nullptr ? versus->m_idSelf
                                                                                    : INVALID_OBJECT_ID;

    // Increases and decreases are kept apart to the end, since stacking and caps apply to each
    // side separately.
    EntryList increases;
    EntryList decreases;
    int weaponIncrease = 0;
    int weaponDecrease = 0;
    // Damage: per damage kind the weapon-slot increase and the best decrease code.
    int kindIncrease[kNumDamageKinds] = {};
    int kindDecreaseCode[kNumDamageKinds] = {};

    CQelArrayList<CGameEffect*>& list = m_appliedEffects;
    for (int i = FirstOfType(list, m_pStats, positionSlot, increaseType); i < list.m_nCount; ++i) {
        CGameEffect* e = list[i];
        // The list is sorted by type, so nothing after this point can match.
        if (e->m_nType > decreaseType) {
            break;
        }
        if (e->m_nType < increaseType) {
            continue;
        }
        const bool increase = e->m_nType == increaseType;
        EntryList& entries = increase ? increases : decreases;
        switch (kind) {
            case kKindAttack: {
                if (!PassesRace(e->GetInteger(2), opponent) || !PassesAlignment(e->GetInteger(4), opponent) ||
                    !PassesSlot(e->GetInteger(1), weaponSlot)) {
                    break;
                }
                const int amount = e->GetInteger(0);
                // General bonuses stack by power, the strongest of each counting, while
                // weapon-slot bonuses simply add up. General +2 and +3 from one power with weapon
                // +1 and +2 make 3 + 3 = 6. The item isn't considered as a source here.
                if (e->GetInteger(1) == kSlotGeneral) {
                    Stack(entries, PowerSource(e), amount, kStrongest);
                } else {
                    (increase ? weaponIncrease : weaponDecrease) += amount;
                }
                break;
            }
            case kKindDamage: {
                const int32_t flags = e->GetInteger(1);
                const int slot = e->GetInteger(5);
                bool slotPasses = PassesSlot(slot, weaponSlot);
                if (versusItem != INVALID_OBJECT_ID) {
                    slotPasses = slotPasses && e->m_oidCreator == versusItem;
                }
                const bool filters = PassesRace(e->GetInteger(2), opponent) &&
                                     PassesAlignment(e->GetInteger(4), opponent) && slotPasses;
                bool counts;
                if (!elementalOnly) {
                    counts = filters && flags != 0;
                } else if ((flags & kPhysicalFlags) == 0) {
                    counts = true;
                } else {
                    counts = filters && flags > 7;
                }
                // A bonus without any damage type has no kind to go to.
                const int damageKind = CQVSCombatAttackData::DamageIndex(static_cast<uint16_t>(flags));
                if (!counts || flags == 0 || damageKind < 0) {
                    break;
                }
                const int code = e->GetInteger(0);
                // Weapon-slot increases are rolled at once, one by one. General effects only store
                // their code, as a stronger one from the same power may still replace it, and are
                // rolled after the loop.
                if (slot != kSlotGeneral) {
                    if (increase) {
                        const Dice dice = CodeDice(code);
                        int amount = dice.flat;
                        if (dice.flat == 0) {
                            if (maximize) {
                                // Takes the highest roll and records minimum less maximum in the
                                // spread: 2d6 adds 12 to the amount and 2 - 12 = -10 to the
                                // spread. Adding the spread to the dice total gives the lowest
                                // roll.
                                amount = dice.count * dice.sides;
                                if (diceSpread != nullptr) {
                                    *diceSpread += dice.count - dice.count * dice.sides;
                                }
                            } else if (attack != nullptr && attack->m_nAttackResult == 2) {
                                // On a critical hit the dice are rolled anew for each multiple
                                // instead of multiplying one roll, so 1d6 with multiplier 2 gives
                                // 2 to 12. Flat codes have skipped this branch and are not
                                // multiplied.
                                const int multiplier = m_pStats->GetCriticalHitMultiplier(offHand);
                                for (int r = 0; r < multiplier; ++r) {
                                    amount += Roll(dice);
                                }
                            } else {
                                amount = Roll(dice);
                            }
                        }
                        // Increases of one damage kind add up, whereas of the decreases just the
                        // code with the highest rank is kept.
                        kindIncrease[damageKind] += amount;
                    } else if (kindDecreaseCode[damageKind] == 0 ||
                               CodeRank(code) > CodeRank(kindDecreaseCode[damageKind])) {
                        kindDecreaseCode[damageKind] = code;
                    }
                } else {
                    bool created = false;
                    Entry* entry = entries.Find(PowerSource(e), flags, &created);
                    // A new entry holds 0, which is no code, so it takes the first one without
                    // comparing ranks.
                    if (entry != nullptr && (created || CodeRank(code) > CodeRank(entry->value))) {
                        entry->value = code;
                    }
                }
                break;
            }
            case kKindSave: {
                const int type = e->GetInteger(1);
                const int against = e->GetInteger(2);
                // A save type or versus value of 0 in the effect means it applies to any.
                // Otherwise it has to equal the one asked for.
                if ((type != 0 && type != saveType) || (against != 0 && against != saveVersus) ||
                    !PassesRace(e->GetInteger(3), opponent) || !PassesAlignment(e->GetInteger(5), opponent)) {
                    break;
                }
                Stack(entries, Source(e), e->GetInteger(0), kStrongest);
                break;
            }
            case kKindAbility:
                if (e->GetInteger(0) == ability) {
                    // Increases from one source don't add up, but decreases do: two increases of 2
                    // and 3 from one item give 3, two decreases of 2 and 3 give 5.
                    Stack(entries, Source(e), e->GetInteger(1), increase ? kStrongest : kSummed);
                }
                break;
            case kKindSkill: {
                const int which = e->GetInteger(0);
                // 255 in the effect stands for every skill.
                if ((which == 255 || which == skill) && PassesRace(e->GetInteger(2), opponent) &&
                    PassesAlignment(e->GetInteger(4), opponent)) {
                    Stack(entries, Source(e), e->GetInteger(1), kStrongest);
                }
                break;
            }
            default:
                break;
        }
    }

    switch (kind) {
        case kKindAttack:
            // Capping comes before the subtraction, so surplus increases can't absorb decreases:
            // 70 against 20 gives 60 - 20 = 40, not 50.
            return std::min(weaponIncrease + increases.Sum(), 60) - std::min(weaponDecrease + decreases.Sum(), 60);
        case kKindSave: {
            // The feat bonus goes in under the same cap as the effects, so it adds nothing once
            // they reach 60. It reads hit points, whose maximum may depend on ability bonuses and
            // lead back into this method.
            const int feat = m_pStats != nullptr && m_pStats->HasFeat(kFeatLastStand) ? LastStandBonus(this) : 0;
            return std::min(increases.Sum() + feat, 60) - std::min(decreases.Sum(), 60);
        }
        case kKindAbility:
            // The caps differ here: decreases may reach 90, increases only 60.
            return std::min(increases.Sum(), 60) - std::min(decreases.Sum(), 90);
        case kKindSkill:
            return std::min(increases.Sum(), 90) - std::min(decreases.Sum(), 90);
        default:
            break;
    }

    // Damage: the weapon-slot kinds, then the general entries.
    for (int k = 0; k < kNumDamageKinds; ++k) {
        // Kind k stands for damage flag bit k, so index 3 becomes flag 8.
        const uint16_t flag = static_cast<uint16_t>(1u << k);
        int amount = kindIncrease[k];
        if (amount > 0) {
            if (versus != nullptr) {
                // Immunity comes first, so resistance works on the amount that immunity has left.
                amount = versus->DoDamageImmunity(this, amount, flag, maximize, 1);
                amount = versus->DoDamageResistance(this, amount, flag, maximize, 1, 0);
            }
            // A maximized total is an estimate, so its increases are counted but not recorded in
            // the attack.
            if (!maximize && attack != nullptr) {
                attack->AddDamage(flag, amount, 1);
            }
            weaponIncrease += amount;
        }
        const int points = kindDecreaseCode[k];
        if (points > 0) {
            if (attack != nullptr) {
                attack->AddDamage(flag, -points, 1);
            }
            weaponDecrease += points;
        }
    }
    int generalIncrease = 0;
    int generalDecrease = 0;
    for (int side = 0; side < 2; ++side) {
        // The first pass takes the increases and the second the decreases. The codes left after
        // stacking are turned into numbers here.
        const EntryList& entries = side == 0 ? increases : decreases;
        for (int i = 0; i < entries.count; ++i) {
            const Entry& entry = entries.entries[i];
            const Dice dice = CodeDice(entry.value);
            // General dice are rolled once, even when the attack is a critical hit.
            const int value = dice.flat != 0 ? dice.flat : maximize ? dice.count * dice.sides : Roll(dice);
            const uint16_t flags = static_cast<uint16_t>(entry.flags);
            // Outside elementalOnly mode the value just joins the total. It is neither recorded in
            // the attack nor reduced by the target's immunity or resistance.
            if (!elementalOnly) {
                (side == 0 ? generalIncrease : generalDecrease) += value;
                continue;
            }
            if (entry.flags & kPhysicalFlags) {
                continue;
            }
            if (side == 0) {
                int amount = value;
                if (versus != nullptr) {
                    amount = versus->DoDamageImmunity(this, amount, kBaseDamageFlag, maximize, 1);
                    amount = versus->DoDamageResistance(this, amount, kBaseDamageFlag, maximize, 1, 0);
                }
                if (!maximize && attack != nullptr) {
                    attack->AddDamage(flags, amount, 1);
                }
                generalIncrease += amount;
            } else if (attack != nullptr) {
                attack->AddDamage(flags, -value, 1);
            }
        }
    }
    // The general part is passed out before the cap and is also contained in the return value, so
    // adding both would count it twice. Other kinds return earlier and leave powerPart untouched.
    if (powerPart != nullptr) {
        *powerPart = generalIncrease - generalDecrease;
    }
    // Increases of 120 against decreases of 10 give 108 - 10 = 98.
    return std::min(weaponIncrease + generalIncrease, 108) - std::min(weaponDecrease + generalDecrease, 108);
}

uint16_t CQVSCreature::GetDamageFlags() {
    CQVSItem* weapon = nullptr;
    if (m_pcCombatRound != nullptr) {
        weapon = m_pcCombatRound->GetCurrentAttackWeapon(m_pcCombatRound->GetCurrentAttack()->m_nWeaponAttackType);
    }
    // With no combat round or no weapon for the current attack, the result is flag 1.
    return weapon != nullptr ? static_cast<uint16_t>(weapon->GetDamageFlags()) : 1;
}

uint8_t CQVSCreature::CalculateDamagePower(CQVSObject* target) {
    // The zero arguments leave the choice of weapon slot to the attack in progress. If there is
    // none, the main hand or the unarmed slot is used.
    return static_cast<uint8_t>(GetTotalEffectBonus(kKindAttack, target, nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr));
}

int CQVSCreature::GetRelativeWeaponSize(CQVSItem* item) {
    CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
    if (base == nullptr) {
        return -10;
    }
    // The cast makes this a signed subtraction, as a weapon smaller than its wielder must give a
    // negative number.
    const int d = static_cast<int>(base->m_nWeaponSize) - m_nCreatureSize;
    // Differences from -2 to 1 are returned as they are, and anything else becomes -10, the same
    // value as for a missing item. Weapon size 4 for creature size 3 gives 1, while size 5 gives 2
    // and so returns -10.
    return d >= -2 && d <= 1 ? d : -10;
}
