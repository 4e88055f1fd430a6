/*
 * Checks the combat summary record of a creature: its defaults, its saved form, its comparison and
 * its assignment. Records are filled by hand, written into a GFF structure through
 * qeltest::RoundTripGff and loaded back, and the second callback can also look at the raw
 * structure. The tests that load need g_pRules, which FiveRaces sets for its lifetime. Comparison
 * and assignment cover the same fields, while loading appends to the lists and treats missing
 * values in two different ways.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CCombatInformation.h"
#include "CQVRules.h"
#include "GffRoundTrip.h"
#include "RulesWorld.h"

namespace {

// Arguments follow the order modifier, modifier type, weapon wield, good/evil, race. The
// expectations below depend on that order, as in Node(0, 0, 0, 1, 0), where only the good/evil
// field is set.
CCombatInformationNode Node(int8_t modifier, uint8_t type, uint8_t wield, uint8_t goodEvil, uint8_t race) {
    CCombatInformationNode node;
    node.m_nModifier = modifier;
    node.m_nModifierType = type;
    node.m_nWeaponWield = wield;
    node.m_nVersusGoodEvil = goodEvil;
    node.m_nVersusRace = race;
    return node;
}

// The rules of a race table of five rows while it lives.
struct FiveRaces {
    // Tables are added and mounted before CQVRules is constructed, and the global is set last,
    // when the rules are complete.
    FiveRaces() {
        m_cWorld.AddCachedTables();
        m_cWorld.Add("RacialTypes", qeltest::NumberedTable({"Name"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}));
        m_cWorld.Mount();
        m_pRules = std::make_unique<CQVRules>();
        g_pRules = m_pRules.get();
    }
    // The destructor body runs before the members are destroyed, so the global is cleared while
    // the rules still exist. Members then go in reverse order, the rules before the world.
    ~FiveRaces() { g_pRules = nullptr; }
    qeltest::RulesWorld m_cWorld;
    std::unique_ptr<CQVRules> m_pRules;
};

TEST(CombatInformation, DefaultsAndTheStructLayout) {
    // Five rows have the indices 0 to 4, so the default race 5 checked below lies one past the
    // last real race.
    FiveRaces races;
    CCombatInformation saved;
    EXPECT_EQ(saved.m_nUnarmedDamageDice, 1);
    EXPECT_EQ(saved.m_nUnarmedDamageDie, 4);
    EXPECT_EQ(saved.m_nOnHandCriticalMultiplier, 2);
    EXPECT_EQ(saved.m_nOffHandCriticalMultiplier, 2);
    EXPECT_EQ(CCombatInformationNode().m_nVersusRace, 5) << "any race";
    // The attack node keeps modifier type 0 on purpose. Attack nodes are saved without that field,
    // so another value would be lost and the final comparison would fail.
    saved.m_lAttackList = {Node(-2, 0, 1, 2, 3)};
    saved.m_lDamageList = {Node(-1, 4, 1, 2, 6), Node(3, 1, 0, 0, 5)};
    CCombatInformation back;
    int loaded = 0;
    uint32_t ids[4] = {};
    uint32_t equips[2] = {};
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { saved.SaveData(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) {
            loaded = back.LoadData(&gff, &top);
            CResStruct info, element;
            CResList list;
            // An ASSERT inside a lambda leaves only the lambda. The ids would then keep their
            // zeros and the checks after the round trip would fail as well.
            ASSERT_TRUE(gff.GetStructFromStruct(&info, &top, "CombatInfo"));
            ids[0] = gff.GetElementType(&info);
            ASSERT_TRUE(gff.GetList(&list, &info, "AttackList") && gff.GetListElement(&element, &list, 0));
            ids[1] = gff.GetElementType(&element);
            EXPECT_EQ(gff.GetFieldByLabel(&element, "ModifierType"), 0xFFFFFFFFu) << "attack nodes have no type";
            ASSERT_TRUE(gff.GetList(&list, &info, "DamageList") && gff.GetListElement(&element, &list, 1));
            ids[2] = gff.GetElementType(&element);
            int found = 0;
            equips[0] = gff.ReadFieldDWORD(&info, "RightEquip", found);
            equips[1] = gff.ReadFieldDWORD(&info, "LeftEquip", found);
        });
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(ids[0], 51882u);
    EXPECT_EQ(ids[1], 43758u);
    EXPECT_EQ(ids[2], 56814u);
    EXPECT_EQ(equips[0], 0x7F000000u);
    EXPECT_EQ(equips[1], 0x7F000000u);
    EXPECT_FALSE(back != saved) << "a saved default record with lists loads back equal";
}

// Comparison is tested from both sides: fields that must not count are changed first and leave the
// records equal, then each table entry changes one thing that must count.
TEST(CombatInformation, ComparisonAndAssignmentSkipTextsAndDice) {
    CCombatInformation a, b;
    b.m_sLeftString = "rifle";
    b.m_sRightString = "blade";
    b.m_nDamageDice = 3;
    b.m_nDamageDie = 8;
    EXPECT_FALSE(a != b);
    struct Change {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*apply)(CCombatInformation&);
    };
    const Change changes[] = {
        {"attacks", [](CCombatInformation& c) { c.m_nNumAttacks = 2; }},
        {"off-hand multiplier", [](CCombatInformation& c) { c.m_nOffHandCriticalMultiplier = 3; }},
        {"right weapon", [](CCombatInformation& c) { c.m_nRightEquip = 7; }},
        {"left weapon", [](CCombatInformation& c) { c.m_nLeftEquip = 7; }},
        {"list length", [](CCombatInformation& c) { c.m_lAttackList.push_back(CCombatInformationNode()); }},
        {"node field", [](CCombatInformation& c) { c.m_lDamageList = {Node(0, 0, 0, 1, 0)}; }},
    };
    for (const Change& change : changes) {
        CCombatInformation changed;
        // Both records start with one equal damage node. The "node field" case then replaces it
        // with a single node, so the lengths stay equal and only the good/evil value, 1 against 0,
        // can make the difference.
        changed.m_lDamageList = {Node(0, 0, 0, 0, 0)};
        CCombatInformation base;
        base.m_lDamageList = {Node(0, 0, 0, 0, 0)};
        change.apply(changed);
        EXPECT_TRUE(changed != base) << change.what;
        // The reverse check: whatever made the records differ must be carried over by assignment,
        // or they would still compare unequal.
        base = changed;
        EXPECT_FALSE(changed != base) << change.what;
    }
    // Assignment copies the compared fields and the lists, not the texts.
    CCombatInformation target;
    target.m_sLeftString = "kept";
    target.m_nDamageDie = 6;
    target.m_lAttackList = {Node(1, 0, 0, 0, 0), Node(2, 0, 0, 0, 0)};
    b.m_nNumAttacks = 4;
    b.m_lAttackList = {Node(9, 0, 0, 0, 0)};
    // At this point b holds "rifle" and a damage die of 8, so "kept" and 6 surviving below shows
    // that these are not copied. The list goes from two nodes to one because it is replaced, not
    // extended.
    target = b;
    EXPECT_EQ(target.m_nNumAttacks, 4);
    ASSERT_EQ(target.m_lAttackList.size(), 1u);
    EXPECT_EQ(target.m_lAttackList[0].m_nModifier, 9);
    EXPECT_STREQ(target.m_sLeftString.CStr(), "kept");
    EXPECT_EQ(target.m_nDamageDie, 6);
    // Assigned to itself (through a reference, as code that does so by
    // accident would), it keeps its lists.
    const CCombatInformation& same = target;
    // An assignment that cleared its own list before copying would leave zero nodes here.
    target = same;
    EXPECT_EQ(target.m_lAttackList.size(), 1u);
}

TEST(CombatInformation, LoadingAppendsKeepsMissingValuesAndNeedsItsStruct) {
    FiveRaces races;
    CCombatInformation into;
    into.m_nNumAttacks = 3;
    into.m_nUnarmedDamageDie = 9;
    into.m_nDamageDie = 8;
    into.m_sLeftString = "old";
    into.m_lAttackList = {Node(1, 0, 0, 0, 0)};
    // Starts at -1 so that the 0 expected below must come from LoadData.
    int loaded = -1;
    qeltest::RoundTripGff(
        "TST ", [](CResGFF& gff, CResStruct& top) { gff.WriteFieldBYTE(&top, 1, "Other"); },
        [&](CResGFF& gff, CResStruct& top) { loaded = into.LoadData(&gff, &top); });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(into.m_nDamageDie, 8) << "a missing struct changes nothing";

    // A struct holding only the attacks and one attack node without its race.
    qeltest::RoundTripGff(
        "TST ",
        [](CResGFF& gff, CResStruct& top) {
            CResStruct info, element;
            CResList list;
            gff.AddStructToStruct(&info, &top, "CombatInfo", 51882);
            gff.WriteFieldBYTE(&info, 2, "NumAttacks");
            gff.AddList(&list, &info, "AttackList");
            gff.AddListElement(&element, &list, 43758);
            gff.WriteFieldCHAR(&element, -3, "Modifier");
        },
        [&](CResGFF& gff, CResStruct& top) { loaded = into.LoadData(&gff, &top); });
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(into.m_nNumAttacks, 2);
    // The record held 9 and the structure has no such field, so 9 stays. The damage die held 8
    // under the same condition and becomes 0, so a caller cannot rely on old values for every
    // field.
    EXPECT_EQ(into.m_nUnarmedDamageDie, 9) << "a missing scalar keeps its value";
    EXPECT_EQ(into.m_nDamageDie, 0) << "the damage die does not";
    EXPECT_STREQ(into.m_sLeftString.CStr(), "") << "nor do the texts";
    ASSERT_EQ(into.m_lAttackList.size(), 2u) << "appended after the node held";
    EXPECT_EQ(into.m_lAttackList[0].m_nModifier, 1);
    EXPECT_EQ(into.m_lAttackList[1].m_nModifier, -3);
    // The saved node had only a modifier, so its race falls back to 5, the same value a newly
    // built node has.
    EXPECT_EQ(into.m_lAttackList[1].m_nVersusRace, 5);
    EXPECT_TRUE(into.m_lDamageList.empty());

    // A list longer than any creature has stops at the cap, however often loaded.
    CCombatInformation crowded;
    // The extra entries are default nodes. With 40 more than the cap, a single load already has to
    // cut the list.
    crowded.m_lDamageList.resize(CCombatInformation::kMaxListEntries + 40);
    CCombatInformation back;
    // Both rounds load into the same record. Loading appends, so the second round would grow the
    // list past the cap if the nodes already held were not counted.
    for (int i = 0; i < 2; ++i) {
        qeltest::RoundTripGff(
            "TST ", [&](CResGFF& gff, CResStruct& top) { crowded.SaveData(&gff, &top); },
            [&](CResGFF& gff, CResStruct& top) { back.LoadData(&gff, &top); });
    }
    EXPECT_EQ(back.m_lDamageList.size(), CCombatInformation::kMaxListEntries);
}

}  // namespace
