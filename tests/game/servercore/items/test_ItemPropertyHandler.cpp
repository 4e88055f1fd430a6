// Equipping hands an item's properties to the item-property handler, which
// builds equipped effects on the wearer; unequipping takes them away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "ItemWorld.h"

namespace {

using itemtest::ItemWorld;

// One effect as the tests compare it: type, then integers 0 to 5.
struct Seen {
    uint16_t type;
    std::vector<int32_t> ints;
    // Both parts must match, and the integers are compared in position order, so an expected list
    // with a moved or missing integer fails.
    bool operator==(const Seen& o) const { return type == o.type && ints == o.ints; }
};

// Lets gtest print a failed comparison as readable text; a Seen of type 13 with integers 2 and 4
// prints as "13: 2 4". Lookup finds it because it sits in the same namespace as Seen.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << s.type << ":";
    for (int32_t v : s.ints) {
        out << " " << v;
    }
    return out;
}

// Fixture holding a fresh ItemWorld and one wearer per test. Expected effects use races where an
// effect is not tied to one race; a property aimed at a race has that race's number there instead,
// as the "attack versus race" row shows with 3.
class ItemPropertyHandler : public ::testing::Test {
protected:
    // The sandbox and the rules are read in the body, after world has been built with the table
    // choice. The default of -1 is what the ordinary tests run with; a derived fixture passes a
    // table number instead.
    explicit ItemPropertyHandler(int missingTable = -1) : world(missingTable) {
        wearer = world.sandbox->NewCreature();
        races = g_pRules->m_nNumRaces;
    }

    // The property count has to be set first, because GetPassiveProperty returns a pointer into
    // the item's own list and the loop writes through it.
    CQVSItem* Weapon(int32_t base, std::vector<CQVItemProperty> properties) {
        CQVSItem* item = world.NewItem(base);
        item->SetNumPassiveProperties(static_cast<int>(properties.size()));
        for (size_t i = 0; i < properties.size(); ++i) {
            *item->GetPassiveProperty(static_cast<int>(i)) = properties[i];
        }
        return item;
    }

    // The wearer's effects of the item, in list order.
    std::vector<Seen> Effects(CQVSItem* item) {
        std::vector<Seen> seen;
        for (int i = 0; i < wearer->m_appliedEffects.m_nCount; ++i) {
            CGameEffect* e = wearer->m_appliedEffects[i];
            // Filtering by creator lets several items act on the same wearer without mixing up
            // their results, which the table test below depends on.
            if (e->m_oidCreator != item->m_idSelf) {
                continue;
            }
            // A non-fatal check, as gtest's ASSERT macros cannot be used in a function that
            // returns a value.
            EXPECT_EQ(e->GetDurationType(), CGameEffect::DURATION_TYPE_EQUIPPED);
            seen.push_back({e->m_nType, {e->GetInteger(0), e->GetInteger(1), e->GetInteger(2), e->GetInteger(3),
                                         e->GetInteger(4), e->GetInteger(5)}});
        }
        return seen;
    }

    // Calls the property code directly instead of going through EquipItem, so the slot is just an
    // argument. The item's effects are left on the wearer afterwards.
    std::vector<Seen> Equip(const CQVItemProperty& property, uint32_t slot = 16, int32_t base = itemtest::kSword) {
        CQVSItem* item = Weapon(base, {property});
        item->ApplyItemProperties(wearer, slot, 0);
        return Effects(item);
    }

    ItemWorld world;
    CQVSCreature* wearer;
    int32_t races;
};

// Expected numbers for the sword: the enhancement of 2 becomes an attack effect (type 10) and a
// damage effect (type 13). Integer 1 of the damage effect is 4, the sword's own damage flags. Slot
// 16 shows up as 1 in integer 1 of the attack effect and in integer 5 of the damage effect; the
// off-hand copies carry 2 in those places.
TEST_F(ItemPropertyHandler, EnhancementOnAMainHandWeaponAndOnAStaff) {
    CQVSItem* sword = Weapon(itemtest::kSword, {ItemWorld::Property(5, 0, 2)});
    wearer->EquipItem(16, sword, 1, 0, 0);
    EXPECT_EQ(wearer->GetSlotFromItem(sword), 16u);
    EXPECT_EQ(Effects(sword), (std::vector<Seen>{{10, {2, 1, races, 0, 0, 0}}, {13, {2, 4, races, 0, 0, 1}}}));
    wearer->UnequipItem(sword);
    // Slot 0 is the answer for an item that is not equipped.
    EXPECT_EQ(wearer->GetSlotFromItem(sword), 0u);
    EXPECT_TRUE(Effects(sword).empty());
    wearer->EquipItem(0x40000, sword, 1, 0, 0);
    EXPECT_TRUE(Effects(sword).empty()) << "no properties in the creature armour slots";
    wearer->UnequipItem(sword);

    // Wielded as type 3: each effect gets an off-hand copy first, sharing its id.
    CQVSItem* staff = Weapon(itemtest::kStaff, {ItemWorld::Property(5, 0, 2)});
    staff->ApplyItemProperties(wearer, 16, 0);
    EXPECT_EQ(Effects(staff), (std::vector<Seen>{{10, {2, 2, races, 0, 0, 0}},
                                                 {10, {2, 1, races, 0, 0, 0}},
                                                 {13, {2, 2, races, 0, 0, 2}},
                                                 {13, {2, 2, races, 0, 0, 1}}}));
    // Indexing the wearer's whole list works here because the sword has left no effects on it, so
    // entries 0 and 1 are the staff's attack pair.
    EXPECT_EQ(wearer->m_appliedEffects[0]->m_nID, wearer->m_appliedEffects[1]->m_nID);
    staff->RemoveItemProperties(wearer, 16);
    EXPECT_TRUE(Effects(staff).empty());
    EXPECT_EQ(wearer->m_appliedEffects.m_nCount, 0);
}

TEST_F(ItemPropertyHandler, WhatEachPropertyApplies) {
    struct Case {
        const char* what;
        CQVItemProperty property;
        uint32_t slot;
        std::vector<Seen> expected;
    };
    const int32_t r = races;
    // Flag values come from shifting 1 by a number in the property. Damage subtype 2 gives 1 << 2
    // = 4 and resistance subtype 3 gives 1 << 3 = 8, while the row for type 12 shifts by its
    // Param1Value of 5 and gives 32. Subtypes 32 and 40 lie beyond the 32 bits and must yield no
    // effect. An amount of 0 drops a damage bonus but still builds a resistance.
    const std::vector<Case> cases = {
        {"an active power", ItemWorld::Property(10, 0, 3), 16, {}},
        {"damage bonus 0", ItemWorld::Property(11, 2, 0), 16, {}},
        {"damage bonus", ItemWorld::Property(11, 2, 3), 16, {{13, {3, 4, r, 0, 0, 1}}}},
        {"damage bonus by Param1Value versus evil", ItemWorld::Property(12, 2, 3, 5), 32,
         {{13, {3, 32, r, 0, 2, 2}}}},
        {"damage bonus past the flag bits", ItemWorld::Property(11, 40, 3), 16, {}},
        {"resistance of amount 0", ItemWorld::Property(17, 3, 0), 16, {{2, {8, 0, 0, 0, 0, 0}}}},
        {"resistance past the flag bits", ItemWorld::Property(17, 32, 2), 16, {}},
        {"immunity subtype 1", ItemWorld::Property(24, 1, 0), 16, {{22, {29, r, 0, 0, 0, 0}}, {22, {19, r, 0, 0, 0, 0}}}},
        {"immunity subtype 10", ItemWorld::Property(24, 10, 0), 16, {}},
        {"enhancement in slot 0x40000", ItemWorld::Property(5, 0, 2), 0x40000, {}},
        {"enhancement in slot 0x80000", ItemWorld::Property(5, 0, 2), 0x80000, {}},
        {"type 70", ItemWorld::Property(70, 0, 2), 16, {}},
        {"ability", ItemWorld::Property(0, 2, 3), 16, {{36, {2, 3, 0, 0, 0, 0}}}},
        {"attack penalty negated", ItemWorld::Property(41, 0, 2), 16, {{11, {2, 1, r, 0, 0, 0}}}},
        {"reduced saving throw", ItemWorld::Property(33, 2, 2), 16, {{27, {2, 2, 0, r, 0, 0}}}},
        {"improved saving throw", ItemWorld::Property(26, 5, 3), 16, {{26, {3, 0, 0, r, 0, 0}}}},
        {"attack versus race", ItemWorld::Property(40, 3, 1), 8, {{10, {1, 7, 3, 0, 0, 0}}}},
        // Integers 2 and 3: the sandbox clock's day and time when the regeneration started.
        {"regeneration", ItemWorld::Property(54, 0, 4), 16, {{7, {4, 6000, 1, 1000, 54, 0}}}},
        {"freedom of movement", ItemWorld::Property(50, 0, 0), 16,
         {{22, {6, r, 0, 0, 0, 0}}, {22, {9, r, 0, 0, 0, 0}}, {22, {10, r, 0, 0, 0, 0}}, {22, {24, r, 0, 0, 0, 0}}}},
    };
    // The rows share one wearer and nothing is removed between them, so the effects pile up; the
    // creator filter in Effects keeps a row from seeing earlier ones.
    for (const Case& c : cases) {
        EXPECT_EQ(Equip(c.property, c.slot), c.expected) << c.what;
    }
}

TEST_F(ItemPropertyHandler, UnequipRemovesWhatEachHandlerBuilt) {
    const std::vector<CQVItemProperty> all = {
        ItemWorld::Property(0, 2, 3),  ItemWorld::Property(1, 0, 2),  ItemWorld::Property(5, 0, 2),
        ItemWorld::Property(8, 0, 1),  ItemWorld::Property(11, 1, 2), ItemWorld::Property(16, 1, 2),
        ItemWorld::Property(17, 2, 1), ItemWorld::Property(19, 1, 1), ItemWorld::Property(24, 1, 0),
        ItemWorld::Property(36, 4, 2), ItemWorld::Property(50, 0, 0), ItemWorld::Property(52, 3, 0),
        ItemWorld::Property(59, 7, 0), ItemWorld::Property(63, 0, 0), ItemWorld::Property(68, 0, 2),
        ItemWorld::Property(64, 0, 0)};
    // A staff makes the hand-dependent properties build their off-hand copies too, so the removal
    // has to deal with pairs.
    CQVSItem* item = Weapon(itemtest::kStaff, all);
    item->ApplyItemProperties(wearer, 16, 0);
    EXPECT_EQ(wearer->m_nSilentMove, 1);
    EXPECT_EQ(item->m_nMaxDexBonusAdjustment, 2);
    EXPECT_FALSE(Effects(item).empty());
    // The remove handlers alone take every effect they built; the removal by
    // creator behind them finds nothing left.
    for (int i = 0; i < item->GetPassivePropertiesCount(); ++i) {
        // Called per property rather than through RemoveItemProperties, whose final sweep by
        // creator would hide a handler that left something behind. The slot must equal the one
        // used for applying.
        world.sandbox->Internal()->m_pServerAIMaster->OnItemPropertyRemoved(item, item->GetPassiveProperty(i), wearer,
                                                                            16);
    }
    // Property 50 also builds type 22 effects, with 6, 9, 10 and 24 in integer 0. Those are gone,
    // so the one left over can be told by its 19.
    std::vector<Seen> left = Effects(item);
    // The immunity of subtype 1 takes only one of its two effects.
    EXPECT_EQ(left, (std::vector<Seen>{{22, {19, races, 0, 0, 0, 0}}}));
    EXPECT_EQ(wearer->m_nSilentMove, 0);
    EXPECT_EQ(item->m_nMaxDexBonusAdjustment, 0);
    EXPECT_EQ(item->m_bDoorCutting, 1) << "the item flags stay set";
    wearer->RemoveEffectByCreator(item->m_idSelf);
    EXPECT_TRUE(Effects(item).empty());
}

TEST_F(ItemPropertyHandler, AWrongSlotRemovesNothingButTheCreatorRemovalCleansUp) {
    // A staff's attack bonus and its off-hand copy sit side by side; the
    // creator removal takes both.
    CQVSItem* item = Weapon(itemtest::kStaff, {ItemWorld::Property(38, 0, 2)});
    item->ApplyItemProperties(wearer, 16, 0);
    // The effects were built for slot 16, so a removal for slot 2 matches neither of them.
    world.sandbox->Internal()->m_pServerAIMaster->OnItemPropertyRemoved(item, item->GetPassiveProperty(0), wearer, 2);
    EXPECT_EQ(Effects(item).size(), 2u);
    // Same wrong slot, yet the list ends up empty, because the sweep goes by the item's id and
    // ignores the slot.
    item->RemoveItemProperties(wearer, 2);
    EXPECT_TRUE(Effects(item).empty());
}

class ItemPropertyHandlerMissingTable : public ItemPropertyHandler {
protected:
    // Has the world built without table 7; the other tables stay available.
    ItemPropertyHandlerMissingTable() : ItemPropertyHandler(7) {}
};

TEST_F(ItemPropertyHandlerMissingTable, AMissingFixedCostTableAppliesNothing) {
    // With the table present, the same property builds a resistance effect of amount 0, so an
    // empty result here comes from the missing table and not from the amount.
    EXPECT_TRUE(Equip(ItemWorld::Property(17, 3, 0)).empty());
    EXPECT_TRUE(Equip(ItemWorld::Property(17, 3, 2)).empty());
    EXPECT_EQ(Equip(ItemWorld::Property(16, 1, 2)).size(), 1u) << "the tables before it are read";
}

}  // namespace
