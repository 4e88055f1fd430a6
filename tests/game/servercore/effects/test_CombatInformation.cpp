/*
 * Saves combat figures into a GFF struct and loads them into a second object, checking that signed
 * modifiers, strings and both lists come back. The save and load callbacks run inside one round
 * trip, and the load's return value tells whether the data was there at all.
 */
#include <gtest/gtest.h>

#include "CCombatInformation.h"
#include "GffRoundTrip.h"

namespace {

// Compares field by field, so a value read into a neighbouring field is caught. The first attack
// entry has five different numbers for that purpose.
bool SameNode(const CCombatInformationNode& a, const CCombatInformationNode& b) {
    return a.m_nModifier == b.m_nModifier && a.m_nModifierType == b.m_nModifierType &&
           a.m_nWeaponWield == b.m_nWeaponWield && a.m_nVersusGoodEvil == b.m_nVersusGoodEvil &&
           a.m_nVersusRace == b.m_nVersusRace;
}

TEST(CombatInformation, RoundTripsThroughItsStructAndAMissingOneReadsNothing) {
    CCombatInformation saved;
    saved.m_nNumAttacks = 3;
    saved.m_nOnHandAttackModifier = -4;
    saved.m_nOffHandDamageModifier = 7;
    saved.m_nOnHandCriticalRange = 2;
    saved.m_bOffHandWeaponEquipped = 1;
    saved.m_nLeftEquip = 0x12345;
    saved.m_sRightString = CQelString("rifle");
    saved.m_nDamageDie = 8;
    saved.m_lAttackList = {{-2, 0, 1, 2, 3}, {5, 0, 0, 0, 0}};
    saved.m_lDamageList = {{-1, 4, 1, 2, 6}};
    CCombatInformation back;
    int loaded = 0;
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { saved.SaveData(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) { loaded = back.LoadData(&gff, &top); });
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(back.m_nNumAttacks, 3);
    EXPECT_EQ(back.m_nOnHandAttackModifier, -4);
    EXPECT_EQ(back.m_nOffHandDamageModifier, 7);
    EXPECT_EQ(back.m_nOnHandCriticalRange, 2);
    EXPECT_EQ(back.m_bOffHandWeaponEquipped, 1);
    EXPECT_EQ(back.m_nLeftEquip, 0x12345u);
    EXPECT_STREQ(back.m_sRightString.CStr(), "rifle");
    EXPECT_EQ(back.m_nDamageDie, 8);
    ASSERT_EQ(back.m_lAttackList.size(), 2u);
    EXPECT_TRUE(SameNode(back.m_lAttackList[0], {-2, 0, 1, 2, 3}));
    ASSERT_EQ(back.m_lDamageList.size(), 1u);
    EXPECT_TRUE(SameNode(back.m_lDamageList[0], saved.m_lDamageList[0]));

    // The struct holds one unrelated field. The load must return 0, replacing the 1 left from the
    // first round trip, and keep the object at its defaults.
    CCombatInformation none;
    qeltest::RoundTripGff(
        "TST ", [](CResGFF& gff, CResStruct& top) { gff.WriteFieldBYTE(&top, 1, "Other"); },
        [&](CResGFF& gff, CResStruct& top) { loaded = none.LoadData(&gff, &top); });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(none.m_nNumAttacks, 0);

    // A saved list longer than any creature has is cut.
    CCombatInformation crowded;
    // The save side holds 40 entries above the limit and the load has to stop at the limit, so a
    // long list in a file cannot grow the object without bound.
    crowded.m_lDamageList.resize(CCombatInformation::kMaxListEntries + 40);
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { crowded.SaveData(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) { back.LoadData(&gff, &top); });
    EXPECT_EQ(back.m_lDamageList.size(), CCombatInformation::kMaxListEntries);
}

}  // namespace
