/*
 * Turns the properties of an item into effects on its wearer and takes them off again.
 * InitializeItemProperties has to fill the two handler tables first; OnItemPropertyApplied and
 * OnItemPropertyRemoved then pick a handler by property type. In the usual pair a builder turns
 * the Context into a list of EffectSpec, from which ApplySpecs makes effects. Removal has no
 * record of what was applied: it builds the list again and looks for equal effects created by the
 * item, so property, tables and slot must give the same values both times. Some types instead set
 * a switch or number on the item or wearer.
 */
#include "CQVSItemPropertyHandler.h"

#include <cstdio>
#include <string>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQelDebug.h"
#include "CTwoDimArrays.h"

namespace {

// Effect types the handlers build.
enum : uint16_t {
    kEffectDamageResistance = 2,
    kEffectRegenerate = 7,
    kItemPropertyHandlerEffectAttackIncrease = 10,
    kEffectAttackDecrease = 11,
    kEffectDamageReduction = 12,
    kItemPropertyHandlerEffectDamageIncrease = 13,
    kEffectDamageDecrease = 14,
    kEffectDamageImmunityIncrease = 16,
    kEffectDamageImmunityDecrease = 17,
    kEffectImmunity = 22,
    kEffectSavingThrowIncrease = 26,
    kEffectSavingThrowDecrease = 27,
    kEffectPsiResistanceIncrease = 33,
    kItemPropertyHandlerEffectAbilityIncrease = 36,
    kItemPropertyHandlerEffectAbilityDecrease = 37,
    kItemPropertyHandlerEffectACIncrease = 48,
    kItemPropertyHandlerEffectACDecrease = 49,
    kEffectLight = 54,
    kEffectSkillIncrease = 55,
    kEffectSkillDecrease = 56,
    kEffectSetWalkAnimation = 58,
    kItemPropertyHandlerEffectLimitMovementSpeed = 59,
    kEffectDisguise = 62,
    kEffectTrueSeeing = 72,
    kEffectBonusFeat = 83,
    kItemPropertyHandlerEffectBeamDeflectionIncrease = 92,
    kItemPropertyHandlerEffectBeamDeflectionDecrease = 93,
};

const int32_t kDamageFlagPhysical = 16391;
// The same value SlotCode gives for slot 32, so a copy carrying it looks like an effect from that
// slot.
const int32_t kOffHandCode = 2;
const uint32_t kSlotCreatureArmour1 = 0x40000;
const uint32_t kSlotCreatureArmour2 = 0x80000;
const uint16_t kSubtypeBitsScript = 0x8;

// Which integer of an effect carries the weapon's slot code.
const int kAttackCodeIndex = 1;
const int kDamageCodeIndex = 5;

// The group a property's effects are aimed at.
enum Group { kGroupNone, kGroupAlignment, kGroupRace };

// One effect a handler builds (apply) or looks for (remove).
struct EffectSpec {
    uint16_t type = 0;
    uint16_t subtypeBits = 0;
    // What an integer means depends on the effect type. Those a builder leaves alone stay 0, and
    // removal compares them as 0 unless compareMask drops them.
    int32_t ints[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The integer holding the slot code for attack and damage effects, else -1.
    int codeIndex = -1;
    // Integers a removal compares (bit i for integer i).
    uint8_t compareMask = 0xFF;
    // A removal takes every match, not only the first.
    bool removeAll = false;
};

struct Specs {
    // Room for four, which BuildFreedomOfMovement uses up. Add does not check the bound, so a
    // builder with more effects needs a larger array.
    EffectSpec spec[4];
    int count = 0;
    // The reference leads into this object's own array, so it stays good across further calls of
    // Add, but not beyond the life of the Specs.
    EffectSpec& Add(uint16_t type) {
        spec[count] = EffectSpec();
        spec[count].type = type;
        return spec[count++];
    }
};

// What a handler works with.
struct Context {
    // The pointers are borrowed for one call. Builders use item, property and wearer without a
    // null test because the two dispatchers have already made it.
    CQVSItem* item;
    CQVItemProperty* property;
    CQVSCreature* wearer;
    uint32_t slot;
};

// The number of races, one past the last race index, is the value builders store for "no
// particular race". It is read afresh on removal and compared, so it must not change while items
// are worn.
int32_t AllRaces() {
    return g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
}

CTwoDimArrays* ItemPropertyHandlerTables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

// Code of the weapon slot: attack and damage codes agree. -1 for any other slot.
int32_t SlotCode(uint32_t slot) {
    // The slot is a mask with one bit set and is matched as a whole value, so a mask of two slots
    // gives -1. Slot 16 gives 1 and slot 32 gives 2.
    switch (slot) {
        case 16:
            return 1;
        case 32:
            return 2;
        case 8:
            return 7;
        case 0x4000:
            return 3;
        case 0x8000:
            return 4;
        case 0x10000:
            return 5;
        default:
            return -1;
    }
}

// A table the rules are expected to hold; warns once per table when it is
// absent or unread, and then builds nothing.
int ReadFixedTable(C2DA* table, const char* name, int* warned, int row, const char* column, int32_t* out) {
    if (table == nullptr || !table->IsLoaded()) {
        // The mark belongs to the caller, which keeps it in a static; that is what limits the
        // warning to one and not one for each equip.
        if (!*warned) {
            *warned = 1;
            const std::string file = CQelString(name).LowerCase().CStr() + std::string(".2da");
            CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), "",
                                   "the item-property table is missing or does not read, so the properties that "
                                   "use it give nothing");
        }
        return 0;
    }
    // The result 1 says that the table is there, not that the row is. The value starts at 0, and
    // many builders take an amount of 0 as nothing to apply.
    int value = 0;
    table->GetINTEntry(row, CQelString(column), &value);
    *out = value;
    return 1;
}

// The amount of a numbered cost table (1, 6, 7, 11, 20, 21 or 22) in that row.
int CostTableAmount(uint8_t number, const char* column, int row, int32_t* out) {
    // One mark for each table number. The number is a uint8_t, so it cannot index past the 256
    // entries.
    static int warned[256] = {};
    CTwoDimArrays* tables = ItemPropertyHandlerTables();
    C2DA* table = tables != nullptr ? tables->GetIPRPCostTable(number) : nullptr;
    char name[24];
    std::snprintf(name, sizeof(name), "cost table %u", static_cast<unsigned>(number));
    return ReadFixedTable(table, name, &warned[number], row, column, out);
}

int MeleeAmount(int row, int32_t* out) {
    static int warned = 0;
    CTwoDimArrays* tables = ItemPropertyHandlerTables();
    return ReadFixedTable(tables != nullptr ? tables->m_pIPRPMeleeTable : nullptr, "IPRP_MeleeCost", &warned, row,
                          "Value", out);
}

// 1 << bit as the effect's flag integer; 0 when the bit does not fit.
int FlagBit(uint32_t bit, int32_t* out) {
    // Shifting a 32-bit value by 32 or more is undefined, so such bits are refused. Bit 3 gives 8;
    // bit 31 gives a negative integer with only the top bit set.
    if (bit >= 32) {
        return 0;
    }
    *out = static_cast<int32_t>(1u << bit);
    return 1;
}

// Subtypes above 5 fall back to ability 0. The ability builders then also leave integer 0 out of
// the comparison on removal.
int32_t Ability(uint16_t subtype) {
    return subtype <= 5 ? subtype : 0;
}

int WeaponWieldsTwo(CQVSItem* item) {
    CQVBaseItem* base = item->GetBaseItem();
    return base != nullptr && base->m_nWeaponWield == 3;
}

// Narrows an effect to the group the subtype names. Race replaces the AllRaces value in integer 2,
// so callers must fill that in beforehand. For alignment, attack and damage effects put subtype 1
// into integer 3 and subtypes 2 and 3 into integer 4, while armour class puts all three into
// integer 4. Other alignment subtypes leave the integers as they are.
void SetGroup(EffectSpec& e, Group group, uint16_t subtype, bool armourClass) {
    if (group == kGroupRace) {
        e.ints[2] = subtype;
    } else if (group == kGroupAlignment) {
        if (armourClass) {
            if (subtype >= 1 && subtype <= 3) {
                e.ints[4] = subtype;
            }
        } else if (subtype == 1) {
            e.ints[3] = 1;
        } else if (subtype == 2 || subtype == 3) {
            e.ints[4] = subtype;
        }
    }
}

// Attack layout: amount, slot code, race, then alignment in 3 and 4. A slot that is no weapon slot
// has code -1 and is stored as 0. The returned reference lets the caller adjust the removal rules.
EffectSpec& AddAttack(Specs& s, uint16_t type, int32_t amount, const Context& c, Group group) {
    EffectSpec& e = s.Add(type);
    e.ints[0] = amount;
    const int32_t code = SlotCode(c.slot);
    e.ints[1] = code > 0 ? code : 0;
    e.ints[2] = AllRaces();
    e.codeIndex = kAttackCodeIndex;
    SetGroup(e, group, c.property->m_nSubType, false);
    return e;
}

// Damage layout: amount, damage flags, race, alignment in 3 and 4, slot code in 5. The code sits
// elsewhere than in an attack effect, which is why codeIndex is kept with each spec.
EffectSpec& AddDamage(Specs& s, uint16_t type, int32_t amount, int32_t flags, const Context& c, Group group) {
    EffectSpec& e = s.Add(type);
    e.ints[0] = amount;
    e.ints[1] = flags;
    e.ints[2] = AllRaces();
    const int32_t code = SlotCode(c.slot);
    e.ints[5] = code > 0 ? code : 0;
    e.codeIndex = kDamageCodeIndex;
    SetGroup(e, group, c.property->m_nSubType, false);
    return e;
}

// The sign picks the effect type and the integer holds the size: -2 with subtype 3 gives a
// decrease with integers 2, 3, 0 and all races. Subtypes outside 1 to 3 are stored as 0.
void AddSavingThrow(Specs& s, int32_t amount, uint16_t subtype) {
    EffectSpec& e = s.Add(amount < 0 ? kEffectSavingThrowDecrease : kEffectSavingThrowIncrease);
    e.ints[0] = amount < 0 ? -amount : amount;
    e.ints[1] = subtype >= 1 && subtype <= 3 ? subtype : 0;
    e.ints[3] = AllRaces();
}

// The subtype must be 0 to 9, as the array is not bounds-checked here; BuildImmunity turns larger
// ones away first.
int32_t ImmunityKind(uint16_t subtype) {
    static const int32_t kKinds[10] = {30, 29, 1, 2, 3, 4, 28, 6, 31, 32};
    return kKinds[subtype];
}

// The builders: what each property type puts on the wearer. An empty list
// means nothing to apply.
Specs BuildAbilityBonus(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (CostTableAmount(1, "Value", c.property->m_nCostValue, &amount) && amount != 0) {
        EffectSpec& e = s.Add(kItemPropertyHandlerEffectAbilityIncrease);
        e.ints[0] = Ability(c.property->m_nSubType);
        e.ints[1] = amount;
        // Mask 0xFE skips integer 0. Subtype 9, for instance, is stored as ability 0 and is found
        // on removal by its amount and the other integers.
        e.compareMask = c.property->m_nSubType > 5 ? 0xFE : 0xFF;
    }
    return s;
}

Specs BuildACBonus(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (!CostTableAmount(1, "Value", c.property->m_nCostValue, &amount) || amount == 0) {
        return s;
    }
    CQVBaseItem* base = c.item->GetBaseItem();
    EffectSpec& e = s.Add(kItemPropertyHandlerEffectACIncrease);
    e.ints[0] = base != nullptr ? base->m_nACEnchant : 0;
    e.ints[1] = amount;
    e.ints[2] = AllRaces();
    e.ints[5] = kDamageFlagPhysical;
    // One builder serves types 1 to 4. Type 1 keeps the general values set above; type 2 narrows
    // by alignment, type 3 replaces the physical flags in integer 5, and type 4 replaces the race.
    const uint16_t type = c.property->m_nPropertyName;
    if (type == 2) {
        SetGroup(e, kGroupAlignment, c.property->m_nSubType, true);
    } else if (type == 3) {
        e.ints[5] = c.property->m_nSubType;
    } else if (type == 4) {
        SetGroup(e, kGroupRace, c.property->m_nSubType, true);
    }
    return s;
}

// The caller passes the two property types that mean alignment and race in its family. With 6 and
// 7, property type 7 gives the race group and type 5 gives none.
Group GroupOf(uint16_t type, uint16_t alignmentType, uint16_t raceType) {
    return type == alignmentType ? kGroupAlignment : type == raceType ? kGroupRace : kGroupNone;
}

bool CreatureArmourSlot(uint32_t slot) {
    return slot == kSlotCreatureArmour1 || slot == kSlotCreatureArmour2;
}

// One property yields two effects, for attack and for damage. An amount of 3 with property type 5
// in slot 16 gives attack integers 3, 1, all races, and damage integers 3, the item's damage
// flags, all races, 0, 0, 1.
Specs BuildEnhancementBonus(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (CreatureArmourSlot(c.slot) || !MeleeAmount(c.property->m_nCostValue, &amount) || amount == 0) {
        return s;
    }
    const Group group = GroupOf(c.property->m_nPropertyName, 6, 7);
    AddAttack(s, kItemPropertyHandlerEffectAttackIncrease, amount, c, group).removeAll = true;
    // The damage flags are asked of the item again on removal and compared, so they have to be the
    // same as when the effect was applied.
    AddDamage(s, kItemPropertyHandlerEffectDamageIncrease, amount, c.item->GetDamageFlags(), c, group);
    return s;
}

Specs BuildEnhancementPenalty(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (!CostTableAmount(20, "Value", c.property->m_nCostValue, &amount) || amount == 0) {
        return s;
    }
    // The sign is turned because the decrease effect stores a size: a table value of -2 becomes 2.
    // The damage half below does the same.
    AddAttack(s, kEffectAttackDecrease, -amount, c, kGroupNone).removeAll = true;
    AddDamage(s, kEffectDamageDecrease, -amount, c.item->GetDamageFlags(), c, kGroupNone);
    return s;
}

Specs BuildBonusFeat(const Context& c) {
    Specs s;
    // This test runs on removal too, so the wearer's stats must still be there when the item comes
    // off.
    if (c.wearer->m_pStats != nullptr) {
        s.Add(kEffectBonusFeat).ints[0] = c.property->m_nSubType;
    }
    return s;
}

Specs BuildDamageBonus(const Context& c) {
    Specs s;
    const CQVItemProperty& p = *c.property;
    int32_t flags = 0;
    // Type 11 names its damage type in the subtype. Types 12 and 13 need the subtype for the
    // group, so the damage type comes from Param1Value. Type 12 with subtype 2, Param1Value 3 and
    // cost value 4 gives amount 4, flags 8 and a 2 in integer 4.
    const uint32_t index = p.m_nPropertyName == 11 ? p.m_nSubType : p.m_nParam1Value;
    if (CreatureArmourSlot(c.slot) || p.m_nCostValue == 0 || !FlagBit(index, &flags)) {
        return s;
    }
    AddDamage(s, kItemPropertyHandlerEffectDamageIncrease, p.m_nCostValue, flags, c,
              GroupOf(p.m_nPropertyName, 12, 13));
    return s;
}

// An effect of a damage-type flag (from the subtype) and an amount, built
// also for amount 0.
Specs FlagAndAmount(const Context& c, uint16_t type, int found, int32_t amount) {
    // Nothing is built when the table was not found or the subtype is 32 or more. Otherwise
    // subtype 4 gives 16 in integer 0, with the amount in integer 1.
    Specs s;
    int32_t flags = 0;
    if (found && FlagBit(c.property->m_nSubType, &flags)) {
        EffectSpec& e = s.Add(type);
        e.ints[0] = flags;
        e.ints[1] = amount;
    }
    return s;
}

Specs BuildDamageImmunity(const Context& c) {
    CTwoDimArrays* tables = ItemPropertyHandlerTables();
    // The property itself names its cost table here, so there is no fixed table to expect. An
    // absent one gives no effect and no warning.
    C2DA* table = tables != nullptr ? tables->GetIPRPCostTable(c.property->m_nCostTable) : nullptr;
    int value = 0;
    const int found = table != nullptr && table->IsLoaded();
    if (found) {
        table->GetINTEntry(c.property->m_nCostValue, CQelString("Value"), &value);
    }
    return FlagAndAmount(c, kEffectDamageImmunityIncrease, found, value);
}

Specs BuildDamagePenalty(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (CostTableAmount(20, "Value", c.property->m_nCostValue, &amount) && amount != 0) {
        AddDamage(s, kEffectDamageDecrease, -amount, c.item->GetDamageFlags(), c, kGroupNone);
    }
    return s;
}

Specs BuildDamageReduction(const Context& c) {
    Specs s;
    int32_t amount = 0;
    // An amount of 0 still builds an effect, unlike in the bonus builders. The subtype counts from
    // 0 and the effect from 1, so subtype 0 is stored as 1.
    if (CostTableAmount(6, "Amount", c.property->m_nCostValue, &amount)) {
        EffectSpec& e = s.Add(kEffectDamageReduction);
        e.ints[0] = amount;
        e.ints[1] = c.property->m_nSubType + 1;
    }
    return s;
}

Specs BuildDamageResistance(const Context& c) {
    int32_t amount = 0;
    const int found = CostTableAmount(7, "Amount", c.property->m_nCostValue, &amount);
    return FlagAndAmount(c, kEffectDamageResistance, found, amount);
}

Specs BuildDamageVulnerability(const Context& c) {
    int32_t amount = 0;
    const int found = CostTableAmount(22, "Value", c.property->m_nCostValue, &amount);
    return FlagAndAmount(c, kEffectDamageImmunityDecrease, found, amount);
}

Specs BuildDecreaseAbilityScore(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (CostTableAmount(21, "Value", c.property->m_nCostValue, &amount) && amount != 0) {
        EffectSpec& e = s.Add(kItemPropertyHandlerEffectAbilityDecrease);
        e.ints[0] = Ability(c.property->m_nSubType);
        e.ints[1] = -amount;
        e.compareMask = c.property->m_nSubType > 5 ? 0xFE : 0xFF;
    }
    return s;
}

// A decrease of the subtype's kind with integers 0 to 2 (and the physical
// flag for armour class).
Specs BuildDecrease(const Context& c, uint16_t type, uint8_t table, bool armourClass) {
    // Serves armour class with table 20 and skills with table 21. A table value of -4 is stored as
    // 4, and the subtype goes into integer 0 unchanged.
    Specs s;
    int32_t amount = 0;
    if (CostTableAmount(table, "Value", c.property->m_nCostValue, &amount) && amount != 0) {
        EffectSpec& e = s.Add(type);
        e.ints[0] = c.property->m_nSubType;
        e.ints[1] = -amount;
        e.ints[2] = AllRaces();
        if (armourClass) {
            e.ints[5] = kDamageFlagPhysical;
        }
    }
    return s;
}

Specs BuildImmunity(const Context& c) {
    Specs s;
    const uint16_t subtype = c.property->m_nSubType;
    // This also keeps ImmunityKind inside its array of ten.
    if (subtype > 9) {
        return s;
    }
    EffectSpec& e = s.Add(kEffectImmunity);
    e.ints[0] = ImmunityKind(subtype);
    e.ints[1] = AllRaces();
    // Subtype 1 stands for two kinds: 29 from the array and 19 added here. RemoveImmunity handles
    // this pair in its own way.
    if (subtype == 1) {
        EffectSpec& second = s.Add(kEffectImmunity);
        second.ints[0] = 19;
        second.ints[1] = AllRaces();
    }
    return s;
}

Specs BuildPsiResistance(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (CostTableAmount(11, "Value", c.property->m_nCostValue, &amount) && amount != 0) {
        s.Add(kEffectPsiResistanceIncrease).ints[0] = amount;
    }
    return s;
}

Specs BuildSavingThrow(const Context& c, uint8_t table) {
    Specs s;
    int32_t amount = 0;
    // Improved saving throws come with table 1 and reduced ones with table 20. The sign of the
    // amount, not the property type, decides between increase and decrease.
    if (CostTableAmount(table, "Value", c.property->m_nCostValue, &amount) && amount != 0) {
        AddSavingThrow(s, amount, c.property->m_nSubType);
    }
    return s;
}

Specs BuildLight(const Context&) {
    Specs s;
    // Nothing is taken from the property, so light properties of any subtype or cost give the same
    // effect.
    s.Add(kEffectLight).ints[0] = 5000;
    return s;
}

Specs BuildRegeneration(const Context& c) {
    Specs s;
    if (c.property->m_nCostValue != 0) {
        EffectSpec& e = s.Add(kEffectRegenerate);
        e.ints[0] = c.property->m_nCostValue;
        e.ints[1] = 6000;
        // Property types 35 and 54 share this builder. Storing the type keeps their effects apart,
        // so removing one does not match the other when the cost values are equal.
        e.ints[4] = c.property->m_nPropertyName;
    }
    return s;
}

// An effect of integer 0 = subtype, integer 1 = the cost value (0: none).
Specs SubtypeAndCostValue(const Context& c, uint16_t type, bool allRaces) {
    Specs s;
    // The cost value is the amount itself; no table is looked up, so a missing table cannot stop
    // these properties.
    if (c.property->m_nCostValue != 0) {
        EffectSpec& e = s.Add(type);
        e.ints[0] = c.property->m_nSubType;
        e.ints[1] = c.property->m_nCostValue;
        e.ints[2] = allRaces ? AllRaces() : 0;
    }
    return s;
}

Specs BuildAttackBonus(const Context& c) {
    Specs s;
    int32_t amount = 0;
    // The amount comes from the melee table by row, and 0 builds nothing. Types 39 and 40 narrow
    // the bonus to an alignment or a race; type 38 is general.
    if (MeleeAmount(c.property->m_nCostValue, &amount) && amount != 0) {
        AddAttack(s, kItemPropertyHandlerEffectAttackIncrease, amount, c,
                  GroupOf(c.property->m_nPropertyName, 39, 40));
    }
    return s;
}

Specs BuildAttackPenalty(const Context& c) {
    Specs s;
    int32_t amount = 0;
    if (CostTableAmount(20, "Value", c.property->m_nCostValue, &amount) && amount != 0) {
        AddAttack(s, kEffectAttackDecrease, -amount, c, kGroupNone);
    }
    return s;
}

Specs BuildTrueSeeing(const Context&) {
    Specs s;
    s.Add(kEffectTrueSeeing);
    return s;
}

Specs BuildFreedomOfMovement(const Context&) {
    Specs s;
    // One effect for each of four immunity kinds. Mask 0x1 compares only the kind, and removeAll
    // takes each equipped effect of that kind this item created, whichever of its properties put
    // it there.
    for (int32_t kind : {6, 9, 10, 24}) {
        EffectSpec& e = s.Add(kEffectImmunity);
        e.ints[0] = kind;
        e.ints[1] = AllRaces();
        e.compareMask = 0x1;
        e.removeAll = true;
    }
    return s;
}

Specs BuildSpecialWalk(const Context& c) {
    Specs s;
    EffectSpec& walk = s.Add(kEffectSetWalkAnimation);
    walk.ints[0] = c.property->m_nSubType;
    walk.subtypeBits = kSubtypeBitsScript;
    // All walk effects with this subtype from the item go at once when the property is removed.
    walk.removeAll = true;
    EffectSpec& limit = s.Add(kItemPropertyHandlerEffectLimitMovementSpeed);
    limit.subtypeBits = kSubtypeBitsScript;
    // With an empty mask no integer is compared: type, equipped duration and creator are enough to
    // find the speed limit.
    limit.compareMask = 0;
    return s;
}

Specs BuildDisguise(const Context& c) {
    Specs s;
    s.Add(kEffectDisguise).ints[0] = c.property->m_nSubType;
    return s;
}

// Applying: each effect of the item with the equipped duration; attack and
// damage effects of a weapon wielded as type 3 go first as an off-hand copy
// sharing the effect's id.
int ApplySpecs(const Context& c, const Specs& s, int loading) {
    // Read once for the whole list, since the wield type belongs to the item and not to a single
    // effect.
    const bool doubled = WeaponWieldsTwo(c.item);
    for (int i = 0; i < s.count; ++i) {
        const EffectSpec& spec = s.spec[i];
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = spec.type;
        // Duration type and creator are what Matches looks for later; without either of them the
        // effect would stay on the wearer when the item comes off.
        effect->SetDurationType(CGameEffect::DURATION_TYPE_EQUIPPED);
        effect->SetSubType(spec.subtypeBits);
        effect->SetCreator(c.item->m_idSelf);
        for (int k = 0; k < 8; ++k) {
            effect->SetInteger(k, spec.ints[k]);
        }
        // The copy is made once all integers are set and differs in the slot code alone. For a
        // type 3 weapon in slot 16 the wearer gets the copy with code 2 and then the effect with
        // code 1. Other effects have codeIndex -1 and are applied once.
        if (doubled && spec.codeIndex >= 0) {
            CGameEffect* copy = new CGameEffect(0);
            copy->CopyEffect(effect, 0);
            copy->SetInteger(spec.codeIndex, kOffHandCode);
            c.wearer->ApplyEffect(copy, loading, 0);
        }
        c.wearer->ApplyEffect(effect, loading, 0);
    }
    return 0;
}

// The index of the first effect of that type in the wearer's list, which is
// kept sorted by type.
int FirstOfType(CQVSCreature* wearer, uint16_t type) {
    // A binary search for the lower bound. With types 2, 7, 7, 13, looking for 7 gives index 1,
    // and looking for 10 gives 3, where the 13 stands. A type that is absent thus still gives an
    // index, so callers must check the bound and the type.
    int low = 0;
    int high = wearer->m_appliedEffects.m_nCount;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (wearer->m_appliedEffects[middle]->m_nType < type) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

bool Matches(const CGameEffect* effect, const EffectSpec& spec, uint64_t creator) {
    // Equal integers are not enough: the duration type and creator keep apart an effect with the
    // same values that comes from a spell or from another item.
    if (effect->m_nType != spec.type || effect->GetDurationType() != CGameEffect::DURATION_TYPE_EQUIPPED ||
        effect->m_oidCreator != creator) {
        return false;
    }
    for (int k = 0; k < 8; ++k) {
        // Bit k of the mask stands for integer k: 0xFF compares all eight, 0xFE skips the first
        // and 0 accepts any values.
        if ((spec.compareMask & (1u << k)) != 0 && effect->GetInteger(k) != spec.ints[k]) {
            return false;
        }
    }
    return true;
}

// The first effect on the wearer that matches the description, or null.
CGameEffect* FindMatch(const Context& c, const EffectSpec& spec) {
    CQelArrayList<CGameEffect*>& list = c.wearer->m_appliedEffects;
    // The list is sorted by type, so the walk can stop at the first effect of another type.
    for (int i = FirstOfType(c.wearer, spec.type); i < list.m_nCount && list[i]->m_nType == spec.type; ++i) {
        if (Matches(list[i], spec, c.item->m_idSelf)) {
            return list[i];
        }
    }
    return nullptr;
}

// Removing: the first match of each effect by id (which also takes a shared
// off-hand copy), or every match where the handler asks for it.
int RemoveSpecs(const Context& c, const Specs& s) {
    for (int i = 0; i < s.count; ++i) {
        EffectSpec spec = s.spec[i];
        // The search starts anew each round, because a removal changes the list and old indices no
        // longer hold.
        while (CGameEffect* found = FindMatch(c, spec)) {
            // A failed removal must end the loop; otherwise FindMatch would return the same effect
            // for ever when removeAll is set.
            if (!c.wearer->RemoveEffectById(found->m_nID) || !spec.removeAll) {
                break;
            }
        }
    }
    return 0;
}

// Attack, damage and enhancement removals know only the six weapon slots.
int RemoveWeaponSpecs(const Context& c, const Specs& s) {
    // The bound is -1 for a slot without a code, and nothing is searched for then.
    return SlotCode(c.slot) < 0 ? 0 : RemoveSpecs(c, s);
}

}  // namespace

// Both tables stay null until InitializeItemProperties runs; up to then the dispatchers return 0
// and do nothing.
CQVSItemPropertyHandler::CQVSItemPropertyHandler() : m_pApplyHandlers(nullptr), m_pRemoveHandlers(nullptr) {}

CQVSItemPropertyHandler::~CQVSItemPropertyHandler() {
    delete[] m_pApplyHandlers;
    delete[] m_pRemoveHandlers;
}

void CQVSItemPropertyHandler::InitializeItemProperties() {
    // Lets the method be called again: the old tables are freed before new ones are made.
    delete[] m_pApplyHandlers;
    delete[] m_pRemoveHandlers;
    // The trailing parentheses set each entry to null. Types that no row below covers, such as 10
    // or 22, rely on this to be passed over.
    m_pApplyHandlers = new ApplyHandler[kNumPropertyTypes]();
    m_pRemoveHandlers = new RemoveHandler[kNumPropertyTypes]();
    typedef CQVSItemPropertyHandler H;
    struct Row {
        int first;
        int last;
        ApplyHandler apply;
        RemoveHandler remove;
    };
    // First and last are both included, so {1, 4} covers four types. The last type named must stay
    // below kNumPropertyTypes, since the loop writes straight into the tables. A null remover
    // means that taking the item off does nothing for that property.
    static const Row kRows[] = {
        {0, 0, &H::ApplyAbilityBonus, &H::RemoveAbilityBonus},
        {1, 4, &H::ApplyACBonus, &H::RemoveACBonus},
        {5, 7, &H::ApplyEnhancementBonus, &H::RemoveEnhancementBonus},
        {8, 8, &H::ApplyEnhancementPenalty, &H::RemoveEnhancementPenalty},
        {9, 9, &H::ApplyBonusFeat, &H::RemoveBonusFeat},
        {11, 13, &H::ApplyDamageBonus, &H::RemoveDamageBonus},
        {14, 14, &H::ApplyDamageImmunity, &H::RemoveDamageImmunity},
        {15, 15, &H::ApplyDamagePenalty, &H::RemoveDamagePenalty},
        {16, 16, &H::ApplyDamageReduction, &H::RemoveDamageReduction},
        {17, 17, &H::ApplyDamageResistance, &H::RemoveDamageResistance},
        {18, 18, &H::ApplyDamageVulnerability, &H::RemoveDamageVulnerability},
        {19, 19, &H::ApplyDecreaseAbilityScore, &H::RemoveDecreaseAbilityScore},
        {20, 20, &H::ApplyDecreaseAC, &H::RemoveDecreaseAC},
        {21, 21, &H::ApplyDecreaseSkillModifier, &H::RemoveDecreaseSkillModifier},
        {24, 24, &H::ApplyImmunity, &H::RemoveImmunity},
        {25, 25, &H::ApplyImprovedPsiResistance, &H::RemoveImprovedPsiResistance},
        {26, 27, &H::ApplyImprovedSavingThrow, &H::RemoveImprovedSavingThrow},
        {29, 29, &H::ApplyLight, &H::RemoveLight},
        {33, 34, &H::ApplyReducedSavingThrow, &H::RemoveReducedSavingThrow},
        {35, 35, &H::ApplyRegeneration, &H::RemoveRegeneration},
        {36, 36, &H::ApplySkillBonus, &H::RemoveSkillBonus},
        {38, 40, &H::ApplyAttackBonus, &H::RemoveAttackBonus},
        {41, 41, &H::ApplyAttackPenalty, &H::RemoveAttackPenalty},
        {47, 47, &H::ApplyTrueSeeing, &H::RemoveTrueSeeing},
        {50, 50, &H::ApplyFreedomOfMovement, &H::RemoveFreedomOfMovement},
        {52, 52, &H::ApplySpecialWalk, &H::RemoveSpecialWalk},
        {54, 54, &H::ApplyRegeneration, &H::RemoveRegeneration},
        {55, 55, &H::ApplyBeamBoltDeflectionIncrease, &H::RemoveBeamBoltDeflectionIncrease},
        {56, 56, &H::ApplyBeamBoltDeflectionDecrease, &H::RemoveBeamBoltDeflectionDecrease},
        {59, 59, &H::ApplyDisguise, &H::RemoveDisguise},
        {63, 63, &H::ApplyDampenSound, &H::RemoveDampenSound},
        {64, 64, &H::ApplyDoorCutting, nullptr},
        {65, 65, &H::ApplyDoorBlading, nullptr},
        {66, 66, &H::ApplySniperBonus, nullptr},
        {67, 67, &H::ApplyRapidShotBonus, nullptr},
        {68, 68, &H::ApplyMaxDexBonus, &H::RemoveMaxDexBonus},
    };
    for (const Row& row : kRows) {
        for (int type = row.first; type <= row.last; ++type) {
            m_pApplyHandlers[type] = row.apply;
            m_pRemoveHandlers[type] = row.remove;
        }
    }
}

int CQVSItemPropertyHandler::OnItemPropertyApplied(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                                                   uint32_t slotBit, int loading) {
    // The type comes from item data and is used as an index, so it is checked against the table
    // size here. The handlers rely on the null tests made here as well.
    if (m_pApplyHandlers == nullptr || item == nullptr || property == nullptr || wearer == nullptr ||
        property->m_nPropertyName >= kNumPropertyTypes) {
        return 0;
    }
    ApplyHandler handler = m_pApplyHandlers[property->m_nPropertyName];
    // A type without a handler counts as nothing to do and gives 0.
    return handler != nullptr ? (this->*handler)(item, property, wearer, slotBit, loading) : 0;
}

int CQVSItemPropertyHandler::OnItemPropertyRemoved(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                                                   uint32_t slotBit) {
    if (m_pRemoveHandlers == nullptr || item == nullptr || property == nullptr || wearer == nullptr ||
        property->m_nPropertyName >= kNumPropertyTypes) {
        return 0;
    }
    RemoveHandler handler = m_pRemoveHandlers[property->m_nPropertyName];
    // Types 64 to 67 have an apply handler but a null entry here, so their removal ends at this
    // test.
    return handler != nullptr ? (this->*handler)(item, property, wearer, slotBit) : 0;
}

// Each pair applies what its builder gives and removes the same again.
#define QEL_ITEM_PROPERTY_PAIR(Name, Build, Remover)                                                              \
    int CQVSItemPropertyHandler::Apply##Name(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,  \
                                             uint32_t slotBit, int loading) {                                  \
        const Context c{item, property, wearer, slotBit};                                                      \
        return ApplySpecs(c, Build, loading);                                                                  \
    }                                                                                                          \
    int CQVSItemPropertyHandler::Remove##Name(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, \
                                              uint32_t slotBit) {                                              \
        const Context c{item, property, wearer, slotBit};                                                      \
        return Remover(c, Build);                                                                              \
    }

// The second argument is an expression placed inside both generated methods, where c is the
// Context made there; the builder thus runs once for applying and again for removing. The third
// names the remover: attack, damage and enhancement properties use RemoveWeaponSpecs, the others
// RemoveSpecs. A new pair also needs a row in InitializeItemProperties and declarations in the
// class.
QEL_ITEM_PROPERTY_PAIR(AbilityBonus, BuildAbilityBonus(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(ACBonus, BuildACBonus(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(EnhancementBonus, BuildEnhancementBonus(c), RemoveWeaponSpecs)
QEL_ITEM_PROPERTY_PAIR(EnhancementPenalty, BuildEnhancementPenalty(c), RemoveWeaponSpecs)
QEL_ITEM_PROPERTY_PAIR(BonusFeat, BuildBonusFeat(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(DamageBonus, BuildDamageBonus(c), RemoveWeaponSpecs)
QEL_ITEM_PROPERTY_PAIR(DamageImmunity, BuildDamageImmunity(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(DamagePenalty, BuildDamagePenalty(c), RemoveWeaponSpecs)
QEL_ITEM_PROPERTY_PAIR(DamageReduction, BuildDamageReduction(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(DamageResistance, BuildDamageResistance(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(DamageVulnerability, BuildDamageVulnerability(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(DecreaseAbilityScore, BuildDecreaseAbilityScore(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(DecreaseAC, BuildDecrease(c, kItemPropertyHandlerEffectACDecrease, 20, true),
                       RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(DecreaseSkillModifier, BuildDecrease(c, kEffectSkillDecrease, 21, false), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(ImprovedPsiResistance, BuildPsiResistance(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(ImprovedSavingThrow, BuildSavingThrow(c, 1), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(ReducedSavingThrow, BuildSavingThrow(c, 20), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(Regeneration, BuildRegeneration(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(SkillBonus, SubtypeAndCostValue(c, kEffectSkillIncrease, true), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(AttackBonus, BuildAttackBonus(c), RemoveWeaponSpecs)
QEL_ITEM_PROPERTY_PAIR(AttackPenalty, BuildAttackPenalty(c), RemoveWeaponSpecs)
QEL_ITEM_PROPERTY_PAIR(TrueSeeing, BuildTrueSeeing(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(FreedomOfMovement, BuildFreedomOfMovement(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(SpecialWalk, BuildSpecialWalk(c), RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(BeamBoltDeflectionIncrease,
                       SubtypeAndCostValue(c, kItemPropertyHandlerEffectBeamDeflectionIncrease, false),
                       RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(BeamBoltDeflectionDecrease,
                       SubtypeAndCostValue(c, kItemPropertyHandlerEffectBeamDeflectionDecrease, false),
                       RemoveSpecs)
QEL_ITEM_PROPERTY_PAIR(Disguise, BuildDisguise(c), RemoveSpecs)
#undef QEL_ITEM_PROPERTY_PAIR

int CQVSItemPropertyHandler::ApplyImmunity(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                                           uint32_t slotBit, int loading) {
    // Written out by hand because the matching removal does not follow the macro's pattern.
    const Context c{item, property, wearer, slotBit};
    return ApplySpecs(c, BuildImmunity(c), loading);
}

// Subtype 1 takes away the first effect of either of its two kinds.
int CQVSItemPropertyHandler::RemoveImmunity(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                                            uint32_t slotBit) {
    const Context c{item, property, wearer, slotBit};
    const Specs s = BuildImmunity(c);
    CQelArrayList<CGameEffect*>& list = wearer->m_appliedEffects;
    // The wearer's list is the outer loop, so the effect that stands first in it is taken,
    // whichever of the built kinds it matches. RemoveSpecs would instead go through the kinds one
    // after the other and remove a match for each.
    for (int i = FirstOfType(wearer, kEffectImmunity); i < list.m_nCount && list[i]->m_nType == kEffectImmunity;
         ++i) {
        for (int k = 0; k < s.count; ++k) {
            if (Matches(list[i], s.spec[k], item->m_idSelf)) {
                wearer->RemoveEffectById(list[i]->m_nID);
                // Leaves at once, since the removal has changed the list this loop is walking.
                return 0;
            }
        }
    }
    return 0;
}

int CQVSItemPropertyHandler::ApplyLight(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                                        uint32_t slotBit, int loading) {
    const Context c{item, property, wearer, slotBit};
    // Not made by the macro, which would pair it with a removal that searches for the effect.
    return ApplySpecs(c, BuildLight(c), loading);
}

// The light goes with the removal of the item's effects.
int CQVSItemPropertyHandler::RemoveLight(CQVSItem*, CQVItemProperty*, CQVSCreature*, uint32_t) {
    return 0;
}

int CQVSItemPropertyHandler::ApplyDampenSound(CQVSItem*, CQVItemProperty*, CQVSCreature* wearer, uint32_t, int) {
    // No effect object is made: the property switches a state of the wearer, and its removal
    // switches it back.
    wearer->SetSilentMove(1);
    return 0;
}

int CQVSItemPropertyHandler::RemoveDampenSound(CQVSItem*, CQVItemProperty*, CQVSCreature* wearer, uint32_t) {
    wearer->SetSilentMove(0);
    return 0;
}

int CQVSItemPropertyHandler::ApplyDoorCutting(CQVSItem* item, CQVItemProperty*, CQVSCreature*, uint32_t, int) {
    // This handler and the next three mark the item and leave the wearer alone. They ignore the
    // property's values, so applying one again changes nothing.
    item->m_bDoorCutting = 1;
    return 0;
}

int CQVSItemPropertyHandler::ApplyDoorBlading(CQVSItem* item, CQVItemProperty*, CQVSCreature*, uint32_t, int) {
    item->m_bDoorBlading = 1;
    return 0;
}

int CQVSItemPropertyHandler::ApplySniperBonus(CQVSItem* item, CQVItemProperty*, CQVSCreature*, uint32_t, int) {
    item->m_bSniper = 1;
    return 0;
}

int CQVSItemPropertyHandler::ApplyRapidShotBonus(CQVSItem* item, CQVItemProperty*, CQVSCreature*, uint32_t, int) {
    item->m_bRapidShot = 1;
    return 0;
}

int CQVSItemPropertyHandler::ApplyMaxDexBonus(CQVSItem* item, CQVItemProperty* property, CQVSCreature*, uint32_t,
                                              int) {
    // Added rather than assigned, so several such properties on one item sum up: cost values 2 and
    // 3 give 5.
    item->m_nMaxDexBonusAdjustment += property->m_nCostValue;
    return 0;
}

int CQVSItemPropertyHandler::RemoveMaxDexBonus(CQVSItem* item, CQVItemProperty* property, CQVSCreature*,
                                               uint32_t) {
    // Takes off what the apply handler added, so calls must come in pairs with the same cost
    // value; with 5 from 2 and 3, removing the 2 leaves 3.
    item->m_nMaxDexBonusAdjustment -= property->m_nCostValue;
    return 0;
}
