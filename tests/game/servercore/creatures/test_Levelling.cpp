/*
 * Checks how a creature gains and loses levels, and the feats, skill ranks, powers and Psi points
 * that come with them, against a small invented rule set. LevelRules builds the 2DA tables, and
 * the fixture loads them into a fresh sandbox for each test. Tests put a class and level straight
 * into a creature, then hand a level record to ValidateLevelUp, LevelUp or LevelDown, or let
 * AutoLevelup build one. Snapshot compares the state before and after. An accepted record belongs
 * to the creature's history, while a refused one stays with the test, which deletes it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CQVItemProperty.h"
#include "CQVLevelStats.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSPlayer.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;

// Classes: 0 a fighter (d10, 2 points, feats "SOL"), 1 a scout, 2 a class
// whose every skill is cross-class (1 point), 3 a Psi class (d10, Psi d4,
// one power a level). Level L needs 1000 x L experience. Race 1 favours
// class 2; race 5 is the automech.
enum : uint16_t {
    // The values are row numbers of the Feat table built in LevelRules, so a feat's properties are
    // found by looking up its number there. Cells that refer to other feats hold these numbers as
    // text, so a renumbering must be carried into those strings too.
    kNormal1 = 1,
    kNormal2 = 2,
    kBoth = 3,
    kBonus = 4,
    kGrantedAt6 = 5,
    kNeedsFeat1 = 6,
    kEitherFeat = 7,
    kThreeADay = 8,
    kNeedsSkill3 = 9,
    kNeedsStrength = 10,
    kNotForTavik = 11,
    kSentrineAt3 = 12,
    kGrantedAt2 = 13,
    kRecommended = 14,
    kRecommendedLate = 15,
    kBonus2 = 16,
    kGrantedAt4 = 17,
    // The blade's ReqFeat0 cell holds this number as the text "20"; the two must change together.
    kProficiency = 20,
    kPsiLevelFeat = 212,
    // Its row gets the same list value as an ordinary normal feat, yet the tests expect it to be
    // refused. The refusal therefore hangs on the number 207 and not on any cell set here.
    kNeverChosen = 207,
};
enum : int32_t {
    // Row numbers of the SPELLS table. Rows 4 and 20 keep the default UserType of 0, which is what
    // makes kNotChoosable refused.
    kPower1 = 1,
    kNeedsPower1 = 2,
    kLevel7Power = 3,
    kNotChoosable = 4,
    kCosts20 = 5,
    kGrenade = 20
};
// The order must match the rows of BASEITEMS, since these values are used as base item numbers.
enum : int { kBlade, kGrenadeItem, kRifle };

// Starts from the sandbox's default rules and replaces whole tables by name, so a table assigned
// here holds only the columns written here.
qeltest::SandboxRules LevelRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    std::vector<std::vector<std::string>> xp;
    // There are 51 rows, from 0 to 50, and row L holds what a creature of level L needs to leave
    // it: row 10 holds 10000, which opens level 11. Row 0 holds 0, so a creature of level 0 can
    // take its first level with no experience.
    for (int level = 0; level <= 50; ++level) {
        xp.push_back({std::to_string(level * 1000)});
    }
    rules.tables["EXPTABLE"] = qeltest::NumberedTable({"XP"}, xp);
    // Seven rows make race 5 a valid row. "****" is an empty cell, here a race with no favoured
    // class.
    std::vector<std::vector<std::string>> races(7, {"1", "****"});
    races[1] = {"1", "2"};
    rules.tables["RacialTypes"] = qeltest::NumberedTable({"Name", "Favored"}, races);
    // The text in FeatsTable, SkillsTable and FeatGain is the prefix of that class's columns in
    // the other tables: "SOL" leads to SOL_List, SOL_Class and SOL_REG. The Feat and Skills tables
    // have no SCO columns, so class 1 is offered nothing by them.
    rules.tables["CLASSES"] =
        qeltest::NumberedTable({"Name", "HitDie", "PsiDie", "SkillPointBase", "PrimaryAbil", "SpellCaster",
                                "FeatsTable", "SkillsTable", "FeatGain", "SpellGainTable"},
                               {{"1", "10", "0", "2", "STR", "0", "SOL", "SOL", "SOL", "****"},
                                {"1", "8", "0", "4", "DEX", "0", "SCO", "SCO", "SCO", "****"},
                                {"1", "6", "0", "1", "INT", "0", "THR", "THR", "THR", "****"},
                                {"1", "10", "4", "2", "WIS", "1", "TG", "TG", "TG", "TG"}});
    std::vector<std::vector<std::string>> gain;
    // Row 0 stands for class level 1, hence the row + 1. The fighter gets a normal feat at each
    // level and a bonus feat at even ones: row 5, class level 6, holds 1 and 1. The table ends at
    // class level 50.
    for (int row = 0; row < 50; ++row) {
        const std::string even = (row + 1) % 2 == 0 ? "1" : "0";
        gain.push_back({"1", even, "1", "0", "0", "0", "1", "0"});
    }
    rules.tables["featgain"] = qeltest::NumberedTable(
        {"SOL_REG", "SOL_BON", "SCO_REG", "SCO_BON", "THR_REG", "THR_BON", "TG_REG", "TG_BON"}, gain);
    rules.tables["CLS_SPGN_TARN"] =
        qeltest::NumberedTable({"NumSpellLevels"}, std::vector<std::vector<std::string>>(50, {"1"}));
    rules.tables["ClassPowerGain"] =
        qeltest::NumberedTable({"TG"}, std::vector<std::vector<std::string>>(50, {"1"}));

    // Feat columns: Name, UsesPerDay, PrereqFeat1, OrReqFeat0, OrReqFeat1,
    // REQSKILL, MinSTR, MinCharLevel, TAVIK, SENTRINE, SOL_List,
    // SOL_Granted, SOL_Recom, TG_List, TG_Granted.
    std::vector<std::vector<std::string>> feats(
        240, {"1", "****", "****", "****", "****", "****", "****", "****", "****", "****", "4", "****", "-1",
              "4", "****"});
    // Columns count from 0 in the order listed above. In column 10, the fighter's list, "0" is a
    // normal feat, "1" fits a normal or a bonus slot, "2" a bonus slot only, and "3" is granted
    // and cannot be picked. The default "4" keeps a feat off the class's list, so a row left alone
    // is not offered.
    auto set = [&](int feat, int column, const char* value) { feats[feat][column] = value; };
    for (int feat : {kNormal1, kNormal2, kNeedsFeat1, kEitherFeat, kThreeADay, kNeedsSkill3, kNeedsStrength,
                     kNotForTavik, kRecommended, kRecommendedLate, kProficiency, kNeverChosen}) {
        set(feat, 10, "0");
    }
    set(kBoth, 10, "1");
    set(kBonus, 10, "2");
    set(kBonus2, 10, "2");
    set(kGrantedAt6, 10, "3");
    set(kGrantedAt6, 11, "6");
    set(kGrantedAt2, 10, "3");
    set(kGrantedAt2, 11, "2");
    set(kGrantedAt4, 10, "3");
    set(kGrantedAt4, 11, "4");
    set(kNeedsFeat1, 2, "1");
    set(kEitherFeat, 3, "1");
    set(kEitherFeat, 4, "2");
    set(kThreeADay, 1, "3");
    set(kNeedsSkill3, 5, "3");
    set(kNeedsStrength, 6, "14");
    set(kNotForTavik, 8, "255");
    set(kSentrineAt3, 9, "3");
    set(kRecommended, 12, "1");
    set(kRecommendedLate, 12, "2");
    set(kRecommendedLate, 7, "5");
    set(kPsiLevelFeat, 13, "3");
    set(kPsiLevelFeat, 14, "12");
    // The cells are matched to these headings by position. A column inserted in the middle would
    // shift the numbers passed to set without any error, so new columns belong at the end.
    rules.tables["Feat"] =
        qeltest::NumberedTable({"Name", "UsesPerDay", "PrereqFeat1", "OrReqFeat0", "OrReqFeat1", "REQSKILL",
                                "MinSTR", "MinCharLevel", "TAVIK", "SENTRINE", "SOL_List", "SOL_Granted",
                                "SOL_Recom", "TG_List", "TG_Granted"},
                               feats);

    // Skills 0 to 7: 0 a fighter's class skill for anyone; 1 and 2 cross-
    // class, not for automechs; 3 trained only; 4 not for companions.
    rules.tables["Skills"] =
        qeltest::NumberedTable({"Name", "KeyAbility", "Untrained", "NPCCanUse", "AutomechCanUse", "SOL_Class",
                                "SOL_Reco", "THR_Class", "THR_Reco", "TG_Class", "TG_Reco"},
                               {{"1", "STR", "1", "1", "1", "1", "1", "0", "****", "1", "1"},
                                {"1", "DEX", "1", "1", "0", "0", "2", "0", "1", "0", "****"},
                                {"1", "INT", "1", "1", "0", "0", "3", "0", "****", "0", "****"},
                                {"1", "INT", "0", "1", "1", "1", "****", "0", "****", "0", "****"},
                                {"1", "WIS", "1", "0", "1", "1", "4", "0", "****", "0", "****"},
                                {"1", "CON", "1", "1", "1", "0", "****", "0", "****", "0", "****"},
                                {"1", "CHA", "1", "1", "1", "0", "****", "0", "****", "0", "****"},
                                {"1", "STR", "1", "1", "1", "0", "****", "0", "****", "0", "****"}});

    // Powers: columns Label, UserType, PsiPoints, Warden, Light_Recom,
    // Dark_Recom, Prerequisites. Rows that are not listed cannot be chosen.
    std::vector<std::vector<std::string>> powers(270, {"p", "0", "10", "1", "-1", "-1", "****"});
    // The Warden column is the lowest level at which class 3 may learn the power, and the two
    // Recom columns give the order in which automatic levelling prefers powers, 1 before 2.
    powers[kPower1] = {"p1", "1", "10", "1", "1", "1", "****"};
    // The last cell names row 1, kPower1, as the prerequisite.
    powers[kNeedsPower1] = {"p2", "1", "10", "1", "2", "2", "1"};
    powers[kLevel7Power] = {"p3", "1", "10", "7", "-1", "-1", "****"};
    powers[kCosts20] = {"p5", "1", "20", "1", "-1", "-1", "****"};
    rules.tables["SPELLS"] = qeltest::NumberedTable(
        {"Label", "UserType", "PsiPoints", "Warden", "Light_Recom", "Dark_Recom", "Prerequisites"}, powers);

    // EquipableSlots "16" is the 0x10 that the tests pass to EquipItem. The grenade has no slot
    // and no weapon type, which lets it offer its power while merely carried; the rifle is a
    // weapon and has to be equipped.
    rules.tables["BASEITEMS"] =
        qeltest::NumberedTable({"label", "ItemType", "WeaponWield", "WeaponType", "RangedWeapon",
                                "EquipableSlots", "BaseAC", "WeaponSize", "Stacking", "ReqFeat0"},
                               {{"blade", "4", "1", "1", "0", "16", "0", "2", "1", "20"},
                                {"grenade", "1", "0", "0", "0", "0", "0", "0", "10", "****"},
                                {"rifle", "5", "1", "2", "1", "16", "0", "2", "1", "****"}});
    return rules;
}

// GoogleTest builds a new fixture object for each test, so changes to the server's maximum level
// or to a creature do not reach the next test. The client call table is a global and has to be
// cleaned by hand.
class LevellingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pSandbox = std::make_unique<CreatureSandbox>(LevelRules());
        // Matches the last row of EXPTABLE. Tests that lower or raise it set it back themselves
        // when later checks in the same test need 50.
        Internal()->m_pServerInfo->m_nMaxLevel = 50;
    }
    void TearDown() override {
        // The automatic level-up test installs a hook that writes through a pointer to one of its
        // local vectors. Left in place, the hook would write to a dead vector the next time a
        // creature sends floating text.
        g_cCreatureClientCalls.AddFloatyText = nullptr;
        m_pSandbox.reset();
    }
    CServerQelAppInternal* Internal() { return m_pSandbox->Internal(); }

    // A creature of the class at the level, 20 hit points, not in the party
    // and not autobalanced.
    CQVSCreature* NewCreature(uint8_t classId, uint8_t level, int pc = 0) {
        CQVSCreature* creature = m_pSandbox->NewCreature(m_pSandbox->Area(), 2.0f, 2.0f);
        CQVSCreatureStats* stats = creature->m_pStats;
        stats->m_bIsPC = pc;
        stats->m_nRace = 0;
        creature->m_nMultiplierSet = 0;  // no autobalance
        // Class and level are written straight into the first class slot. No level is applied, so
        // the creature has none of the feats, ranks or hit points that its level would normally
        // have brought.
        stats->m_ClassInfo[0].m_nClass = classId;
        stats->m_ClassInfo[0].m_nLevel = level;
        // A fixed base makes the effect of a level easy to read: one level with a die of 10 gives
        // 30.
        creature->m_nBaseHitPoints = 20;
        creature->m_nCurrentHitPoints = 20;
        return creature;
    }
    // The caller owns the result until a level-up accepts it. From then on the creature's history
    // holds this very pointer, and LevelDown destroys it.
    static CQVLevelStats* Record(uint8_t classId, uint8_t hitDie = 10, uint8_t psi = 0) {
        CQVLevelStats* record = new CQVLevelStats();
        record->m_nClass = classId;
        record->m_nHitDie = hitDie;
        record->m_nPsiGain = psi;
        return record;
    }
    // Names the owner on the item but puts it in no container; the caller must equip it or add it
    // to the carried items.
    CQVSItem* Item(CQVSCreature* owner, int baseItem) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = baseItem;
        item->SetPossessor(owner->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
        return item;
    }
    CQVSItem* Carried(CQVSCreature* owner, int baseItem) {
        CQVSItem* item = Item(owner, baseItem);
        // AddItem takes the address of the pointer, so it is given a copy. The function then
        // returns the item made here, whatever happens to that copy.
        CQVSItem* added = item;
        owner->GetItemRepository(1)->AddItem(&added, 0, 0, 0);
        return item;
    }
    // Puts the effect straight into the creature's list, so a test can set a state that the
    // statistics read from applied effects without going through the code that applies them.
    static void AddEffect(CQVSCreature* creature, uint16_t type, int32_t integer0) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = type;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        effect->SetInteger(0, integer0);
        creature->m_appliedEffects.Add(effect);
    }

    std::unique_ptr<CreatureSandbox> m_pSandbox;
};

// ---- Experience and levelling ----

TEST_F(LevellingTest, LevellingNeedsExperienceRoomBelowTheMaximumAndAStandingPartyMember) {
    struct Case {
        const char* what;
        int level;
        int maxLevel;
        uint32_t experience;
        int partyMember;
        int hitPoints;
        int canLevel;
    };
    // The experience cases sit on the limits: 49000 is exactly enough to leave level 49, and 9999
    // is one short of leaving level 10. Level 50 stays closed even when the server would allow 70.
    // For a party member a single hit point is enough to count as standing.
    const Case cases[] = {
        {"level 49 of 50", 49, 50, 49000, 0, 20, 1},
        {"level 50 of 50", 50, 50, 4000000000u, 0, 20, 0},
        {"the server's maximum", 30, 30, 4000000000u, 0, 20, 0},
        {"a maximum above the table", 50, 70, 4000000000u, 0, 20, 0},
        {"too little experience", 10, 50, 9999, 0, 20, 0},
        {"a party member at 0 hit points", 10, 50, 10000, 1, 0, 0},
        {"a standing party member", 10, 50, 10000, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CQVSCreature* creature = NewCreature(0, static_cast<uint8_t>(c.level));
        // The maximum is shared by the whole sandbox, so it is set for each case before CanLevelUp
        // is asked.
        Internal()->m_pServerInfo->m_nMaxLevel = c.maxLevel;
        creature->m_pStats->m_nExperience = c.experience;
        creature->m_bPartyMember = c.partyMember;
        creature->m_nCurrentHitPoints = c.hitPoints;
        EXPECT_EQ(creature->m_pStats->CanLevelUp(), c.canLevel) << c.what;
    }
    // The potential level of a player character walks the table up to the
    // maximum; any other creature stays where it is.
    Internal()->m_pServerInfo->m_nMaxLevel = 50;
    CQVSCreature* pc = NewCreature(0, 10, 1);
    // 12500 covers the 10000, 11000 and 12000 needed to leave levels 10, 11 and 12, but not the
    // 13000 for level 13, so the walk ends at 13.
    pc->m_pStats->m_nExperience = 12500;
    EXPECT_EQ(pc->m_pStats->GetPotentialLevel(), 13);
    Internal()->m_pServerInfo->m_nMaxLevel = 12;
    EXPECT_EQ(pc->m_pStats->GetPotentialLevel(), 12);
    pc->m_pStats->m_bIsPC = 0;
    EXPECT_EQ(pc->m_pStats->GetPotentialLevel(), 10);
    // The player's own character publishes its potential level.
    Internal()->m_pServerInfo->m_nMaxLevel = 50;
    CQVSCreature* hero = NewCreature(0, 3, 1);
    hero->m_bPlayerCreated = 1;
    // From level 3, 5500 pays for 3000, 4000 and 5000, which makes the potential level 6. The
    // global holds that number although no level-up has been chosen.
    hero->ReceiveExperience(5500);
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_PC_LEVEL"), 6);
    // Past the table the last entry answers.
    CQVSCreature* big = NewCreature(0, 60);
    // Level 60 has no row, so the 50000 of row 50 is returned.
    EXPECT_EQ(big->m_pStats->GetExpNeededForLevelUp(), 50000);
}

TEST_F(LevellingTest, ALaggingClassCostsAFifthOfTheExperienceAndTheSumSaturates) {
    struct Case {
        const char* what;
        uint16_t race;
        uint32_t amount;
        uint32_t gained;
    };
    // The creature holds class 0 at level 6 and class 1 at level 3. Race 0 favours nothing, so the
    // higher class counts as favoured and the gap costs nothing. Race 1 favours class 2, which the
    // creature lacks, so a fifth is lost: 999 x 0.8 is 799.2, kept as 799.
    const Case cases[] = {
        {"no favoured class: the higher class is favoured", 0, 1000, 1000},
        {"a favoured class neither holds", 1, 1000, 800},
        {"truncated toward zero", 1, 999, 799},
    };
    for (const Case& c : cases) {
        CQVSCreature* creature = NewCreature(0, 6);
        CQVSCreatureStats* stats = creature->m_pStats;
        stats->AddClass(1, 3);
        stats->m_nRace = c.race;
        stats->m_nExperience = 1000000;  // far past the levels, nothing replays
        stats->AddExperience(c.amount);
        EXPECT_EQ(stats->m_nExperience, 1000000 + c.gained) << c.what;
    }
    CQVSCreature* creature = NewCreature(0, 6);
    // Adding 100 to a value 5 below the limit would wrap round to 94 in 32 bits. The sum has to
    // stop at the limit instead.
    creature->m_pStats->m_nExperience = UINT32_MAX - 5;
    creature->m_pStats->AddExperience(100);
    EXPECT_EQ(creature->m_pStats->m_nExperience, UINT32_MAX);
}

// Everything LevelUp changes, as one value to compare.
struct Snapshot {
    // Plain numbers share one vector so that a single comparison covers them. Current hit points
    // and current Psi points are left out, because LevelDown is not expected to restore them; the
    // test checks them separately.
    std::vector<int> values;
    std::vector<int8_t> ranks;
    std::vector<uint16_t> feats;
    // Only the number of entries is kept for feat uses and for the level history, so a changed
    // entry in a list of the same length would not show here.
    size_t featUses;
    std::vector<int32_t> known;
    size_t history;
    bool operator==(const Snapshot&) const = default;
};

// Reads only the first class slot and its first list of powers. Of a second class just the number
// of classes is seen, so a test about the second slot has to check that slot itself.
Snapshot Take(CQVSCreature* creature) {
    CQVSCreatureStats* s = creature->m_pStats;
    // The braces fill Snapshot in the order of its members. A new member needs its value at the
    // same place here.
    return {{s->m_nNumMultiClasses, s->m_ClassInfo[0].m_nLevel, creature->m_nBaseHitPoints,
             s->m_nBasePsiPoints, s->m_nStrengthBase, s->m_nDexterityBase, s->m_nConstitutionBase,
             s->m_nIntelligenceBase, s->m_nWisdomBase, s->m_nWisdomModifier, s->m_nCharismaBase,
             s->m_nSkillPoints, s->m_ClassInfo[0].m_nPowersPerDay},
            s->m_lstSkillRanks,
            s->m_lstFeats,
            s->m_lstFeatUses.size(),
            s->m_ClassInfo[0].m_lstKnownPowers[0],
            s->m_lstLevelStats.size()};
}

TEST_F(LevellingTest, LevelDownIsTheExactInverseOfLevelUp) {
    CQVSCreature* creature = NewCreature(3, 2, 1);
    CQVSCreatureStats* stats = creature->m_pStats;
    // 13 is chosen because one more point lifts the modifier from 1 to 2, so the test can see
    // whether derived values follow the base score up and down again.
    stats->SetWISBase(13);
    stats->SetSkillRank(0, 1);
    // Known beforehand so that the record has a power to take away, which LevelDown must then give
    // back.
    stats->AddKnownSpell(0, kCosts20);
    stats->AddFeat(kNormal1);
    CQVSItem* blade = Item(creature, kBlade);
    // The blade is in its slot before the creature has the feat it asks for. The level brings that
    // feat and LevelDown removes it, which is when the blade has to come off.
    creature->EquipItem(0x10, blade, 1, 1, 1);
    // Well below the maximum, so that full healing by the level can be told from a mere gain of
    // the die.
    creature->m_nCurrentHitPoints = 3;
    const Snapshot before = Take(creature);
    const int psiMaximum = creature->GetMaxPsiPoints();
    const int psiCurrent = stats->m_nCurrentPsiPoints;

    // A die of 10 takes the base hit points from 20 to 30, and the 4 becomes the base Psi points.
    CQVLevelStats* record = Record(3, 10, 4);
    record->m_nAbilityGain = 4;  // Wisdom 13 -> 14: its modifier rises
    record->SetSkillRankChange(0, 2);
    record->SetSkillRankChange(2, 1);
    record->m_nSkillPoints = 1;
    record->AddFeat(kThreeADay);
    record->AddFeat(kProficiency);
    record->m_lstPowersAdded = {kPower1};
    record->m_lstPowersRemoved = {kCosts20};
    // LevelUp is called directly because this record raises an ability at level 3, which
    // ValidateLevelUp refuses for a player's creature. The test is about applying and undoing a
    // record, not about whether it is allowed.
    ASSERT_EQ(stats->LevelUp(record, 1), 1);
    EXPECT_EQ(stats->m_ClassInfo[0].m_nLevel, 3);
    EXPECT_EQ(creature->m_nBaseHitPoints, 30);
    EXPECT_EQ(stats->m_nBasePsiPoints, 4);
    EXPECT_EQ(stats->m_nWisdomModifier, 2);
    EXPECT_EQ(stats->GetSkillRank(0, nullptr, 1), 3);
    EXPECT_EQ(stats->m_nSkillPoints, 1);
    EXPECT_TRUE(stats->HasFeat(kThreeADay) && stats->HasFeat(kProficiency));
    EXPECT_EQ(stats->m_ClassInfo[0].m_lstKnownPowers[0], std::vector<int32_t>{kPower1});
    EXPECT_EQ(stats->m_lstLevelStats.back(), record);
    EXPECT_EQ(creature->m_nCurrentHitPoints, creature->GetMaxHitPoints(1)) << "a level heals fully";
    EXPECT_GT(creature->GetMaxPsiPoints(), psiMaximum);
    // Unlike hit points, Psi points are not refilled: the current value rises by exactly as much
    // as the maximum did.
    EXPECT_EQ(stats->m_nCurrentPsiPoints, psiCurrent + creature->GetMaxPsiPoints() - psiMaximum);
    // Without this check the empty slot expected after LevelDown would prove nothing, since the
    // blade might never have been there.
    ASSERT_EQ(creature->GetItemInSlot(0x10), blade);

    // Damage is measured as the distance from the maximum, because LevelDown lowers the maximum.
    // The same distance is expected below the new maximum, not the same 4 hit points.
    const int damage = creature->GetMaxHitPoints(1) - 4;
    creature->m_nCurrentHitPoints = 4;
    stats->LevelDown(record);  // destroys the record
    EXPECT_EQ(Take(creature), before);
    EXPECT_EQ(creature->m_nCurrentHitPoints, creature->GetMaxHitPoints(1) - damage)
        << "the damage taken stays";
    // The blade needs the feat the level brought: it went back to the
    // carried items.
    EXPECT_EQ(creature->GetItemInSlot(0x10), nullptr);
    EXPECT_TRUE(creature->GetItemRepository(1)->GetItemInRepository(blade, 0));
}

TEST_F(LevellingTest, ANewClassTakesTheFreeSlotAndAThirdIsRefused) {
    CQVSCreature* creature = NewCreature(0, 3);
    CQVSCreatureStats* stats = creature->m_pStats;
    stats->m_nExperience = 100000;
    CQVLevelStats* second = Record(1, 8);
    ASSERT_EQ(stats->ValidateLevelUp(second), 1);
    EXPECT_EQ(stats->m_nNumMultiClasses, 2);
    EXPECT_EQ(stats->GetClass(1), 1);
    EXPECT_EQ(stats->GetClassLevel(1, 0), 1);
    // Slot 5 does not exist. The answer is an empty string, so callers can show it without
    // checking the slot first.
    EXPECT_STREQ(stats->GetClassString(5).CStr(), "");

    const Snapshot before = Take(creature);
    CQVLevelStats* third = Record(2, 6);
    // Both entry points must refuse a third class, because LevelUp can also be reached without
    // ValidateLevelUp.
    EXPECT_EQ(stats->ValidateLevelUp(third), 0);
    EXPECT_EQ(stats->LevelUp(third, 1), 0);
    EXPECT_EQ(Take(creature), before);
    // Checked apart from the snapshot, which does not look into the second class slot.
    EXPECT_EQ(stats->GetClass(1), 1);
    delete third;
}

TEST_F(LevellingTest, TheHistoryReplaysAsFarAsTheExperienceAllows) {
    CQVSCreature* creature = NewCreature(0, 1, 1);
    CQVSCreatureStats* stats = creature->m_pStats;
    for (int i = 0; i < 3; ++i) {
        // The records go into the history without being applied, so the creature stays at level 1
        // while holding the choices for levels 2, 3 and 4.
        CQVLevelStats* record = Record(0, 10);
        record->SetSkillRankChange(0, 1);
        stats->m_lstLevelStats.push_back(record);
    }
    // Leaving level 1 takes 1000 and leaving level 2 takes 2000, but leaving level 3 takes 3000,
    // so two records are applied. Two dice of 10 on the base of 20 give the 40 below, and two
    // single ranks give rank 2.
    stats->SetExperience(2500, 1);  // levels 2 and 3, not 4
    EXPECT_EQ(stats->GetLevel(0), 3);
    EXPECT_EQ(creature->m_nBaseHitPoints, 40);
    EXPECT_EQ(stats->GetSkillRank(0, nullptr, 1), 2);
    // Three records were added here and the creature already had one for its first level. The
    // third added record stays in the list too, waiting for more experience.
    EXPECT_EQ(stats->m_lstLevelStats.size(), 4u) << "replayed records stay where they are";
}

// A requested level of a player character: every kind of record a client
// could send wrongly is refused and leaves the creature as it was.
TEST_F(LevellingTest, ARequestedLevelIsCheckedBeforeItIsApplied) {
    struct Case {
        const char* what;
        int level;
        // Alters a record that would be accepted as it stands, so a refusal can be put down to
        // this one change.
        std::function<void(CQVLevelStats*)> change;
        int accepted;
    };
    // Level 3 to 4 of class 0: 2 skill points (2 + Intelligence 11), one
    // normal and one bonus feat, an ability raise allowed.
    const Case cases[] = {
        {"the level as the client builds it", 3, [](CQVLevelStats*) {}, 1},
        {"a class the rules lack", 3, [](CQVLevelStats* r) { r->m_nClass = 200; }, 0},
        {"an ability past Charisma", 3, [](CQVLevelStats* r) { r->m_nAbilityGain = 7; }, 0},
        {"an ability raise off the fourth level", 5, [](CQVLevelStats* r) { r->m_nAbilityGain = 0; }, 0},
        {"a rank past the ceiling", 3, [](CQVLevelStats* r) { r->SetSkillRankChange(0, 8); }, 0},
        {"a rank taken away", 3, [](CQVLevelStats* r) { r->SetSkillRankChange(5, -1); }, 0},
        {"a die above the class's", 3, [](CQVLevelStats* r) { r->m_nHitDie = 11; }, 0},
        {"ranks past the points", 3, [](CQVLevelStats* r) { r->SetSkillRankChange(1, 1); }, 0},
        {"more points kept than are left", 3, [](CQVLevelStats* r) { r->m_nSkillPoints = 2; }, 0},
        {"Intelligence raised first brings its point", 3,
         [](CQVLevelStats* r) {
             // Abilities are numbered from 0 for Strength, with 3 for Intelligence. Going from 11
             // to 12 lifts the modifier from 0 to 1, so the level brings 3 points: one for the
             // rank in skill 0 and two for the cross-class rank in skill 1, with none left to
             // keep. The points must be counted after the ability raise.
             r->m_nAbilityGain = 3;
             r->SetSkillRankChange(1, 1);
             r->m_nSkillPoints = 0;
         },
         1},
        {"a feat the class does not offer", 3, [](CQVLevelStats* r) { r->AddFeat(kSentrineAt3); }, 0},
        {"a feat nobody picks", 3, [](CQVLevelStats* r) { r->AddFeat(kNeverChosen); }, 0},
        {"two normal feats for one slot", 3, [](CQVLevelStats* r) { r->AddFeat(kNormal2); }, 0},
        {"a feat the level grants", 3, [](CQVLevelStats* r) { r->AddFeat(kGrantedAt4); }, 1},
        {"a power the class cannot learn", 3, [](CQVLevelStats* r) { r->m_lstPowersAdded = {kPower1}; }, 0},
        {"giving up a power it lacks", 3, [](CQVLevelStats* r) { r->m_lstPowersRemoved = {kPower1}; }, 0},
    };
    for (const Case& c : cases) {
        CQVSCreature* creature = NewCreature(0, static_cast<uint8_t>(c.level), 1);
        CQVSCreatureStats* stats = creature->m_pStats;
        stats->SetINTBase(11);
        stats->m_nExperience = 100000;
        CQVLevelStats* record = Record(0, 10);
        // Level 4 allows an ability raise. The record spends what the level brings: one point on
        // class skill 0, one point kept, one normal feat and one bonus feat.
        record->m_nAbilityGain = 0;
        // The case that starts at level 5 begins without a raise, and its own change then adds the
        // forbidden one. Level 6 is even like level 4, so the bonus feat in the record stays
        // valid.
        if (c.level != 3) {
            record->m_nAbilityGain = CQVLevelStats::kNoAbility;
        }
        record->SetSkillRankChange(0, 1);
        record->m_nSkillPoints = 1;
        record->AddFeat(kNormal1);
        record->AddFeat(kBonus);
        c.change(record);
        // Taken after the record is built and before it is checked, so it shows whether a refusal
        // leaves anything half applied.
        const Snapshot before = Take(creature);
        const int accepted = stats->ValidateLevelUp(record);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (accepted) {
            EXPECT_EQ(stats->GetLevel(0), c.level + 1) << c.what;
            EXPECT_EQ(stats->m_lstLevelStats.back(), record) << c.what;
        } else {
            EXPECT_EQ(Take(creature), before) << c.what;
            // The creature did not take the record, so it is freed here. Freeing an accepted one
            // would leave a dangling pointer in the history.
            delete record;
        }
    }
    // The client sends only feats the creature lacks: one it holds as a
    // bonus feat would be taken away with the level.
    CQVSCreature* holder = NewCreature(0, 3, 1);
    holder->m_pStats->m_nExperience = 100000;
    // The same feat is accepted in the table above when the creature lacks it. What matters here
    // is that it is already held, and only as a bonus feat.
    holder->m_pStats->m_lstBonusFeats.push_back(kGrantedAt4);
    CQVLevelStats* held = Record(0, 10);
    held->AddFeat(kGrantedAt4);
    EXPECT_EQ(holder->m_pStats->ValidateLevelUp(held), 0);
    delete held;
    // Only a player's levels are held to the dice and the points.
    CQVSCreature* companion = NewCreature(0, 3, 0);
    companion->m_pStats->m_nExperience = 100000;
    // For a player's creature a die of 11 on a d10 class is refused, and so is keeping more points
    // than are left. For a companion the same record passes.
    CQVLevelStats* record = Record(0, 11);
    record->m_nSkillPoints = 9;
    EXPECT_EQ(companion->m_pStats->ValidateLevelUp(record), 1);
}

TEST_F(LevellingTest, APlayersLevelTellsTheModule) {
    CQVSModule* module = new CQVSModule(CQelString("mod"), 0);
    uint64_t id = CGameObject::INVALID_OBJECT_ID;
    // The array writes the new object's number into id. The module and the server both need that
    // number, as the event is addressed through it.
    Internal()->m_pGameObjectArray->AddInternalObject(id, module, 0);
    module->m_idSelf = id;
    Internal()->m_oidModule = id;
    CQVSCreature* creature = NewCreature(1, 1, 1);
    creature->m_pStats->m_nExperience = 5000;
    // Empties the queue, so the count below covers only what the level-up itself sends.
    m_pSandbox->TakeEvents();
    ASSERT_EQ(creature->m_pStats->ValidateLevelUp(Record(1, 8)), 1);
    const auto events = m_pSandbox->TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, CServerAIMaster::EVENT_SIGNAL_EVENT);
    EXPECT_EQ(events[0].caller, creature->m_idSelf);
    EXPECT_EQ(events[0].target, id);
    EXPECT_EQ(events[0].scriptEventType, 37);
    // Cleared before the module is deleted, so that the server no longer names an object that is
    // gone.
    Internal()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
    delete module;
}

// ---- Feat and power prerequisites ----

TEST_F(LevellingTest, FeatSlotsPrerequisitesAndGrantLevels) {
    CQVSCreature* creature = NewCreature(0, 4);
    CQVSCreatureStats* stats = creature->m_pStats;
    // Two short of the 14 that kNeedsStrength asks for.
    stats->m_nStrengthBase = 12;
    using Chosen = std::vector<uint16_t>;
    struct Case {
        const char* what;
        uint16_t feat;
        // The two numbers are the slots the level offers in total; the feats in chosen have
        // already used some of them up.
        int normal;
        int bonus;
        Chosen chosen;
        int answer;
    };
    // Chosen feats are matched to slots by kind. A chosen bonus-only feat does not use a normal
    // slot, even when there is no bonus slot for it. A feat of both kinds may take whichever slot
    // is left: with one of each and kNormal1 chosen, kBoth still fits the bonus slot. Feats chosen
    // in the same level also count as prerequisites.
    const Case cases[] = {
        {"bonus-only without a bonus slot", kBonus, 2, 0, {}, 0},
        {"bonus-only with a bonus slot", kBonus, 0, 1, {}, 1},
        {"the bonus slot already taken", kBonus2, 0, 1, {kBonus}, 0},
        {"a chosen bonus-only feat with no bonus slot takes no normal one", kNormal2, 1, 0, {kBonus}, 1},
        {"a second normal feat for one slot", kNormal2, 1, 0, {kNormal1}, 0},
        {"a feat of both kinds with no slot left", kBoth, 1, 0, {kNormal1}, 0},
        {"a feat of both kinds beside a chosen one", kBoth, 1, 1, {kNormal1}, 1},
        {"no slots at all", kNormal1, 0, 0, {}, 0},
        {"already chosen", kNormal1, 2, 0, {kNormal1}, 0},
        {"its prerequisite chosen in the same level", kNeedsFeat1, 2, 0, {kNormal1}, 1},
        {"its prerequisite missing", kNeedsFeat1, 2, 0, {}, 0},
        {"one of two alternatives", kEitherFeat, 2, 0, {kNormal2}, 1},
        {"neither alternative", kEitherFeat, 2, 0, {}, 0},
        {"too weak", kNeedsStrength, 1, 0, {}, 0},
        {"a skill it cannot use", kNeedsSkill3, 1, 0, {}, 0},
        {"never picked", kNeverChosen, 1, 1, {}, 0},
        {"granted only", kGrantedAt2, 1, 1, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stats->CanChooseFeat(c.feat, static_cast<uint8_t>(c.normal), static_cast<uint8_t>(c.bonus),
                                       &c.chosen, 1),
                  c.answer)
            << c.what;
    }
    // The 3 in REQSKILL is the number of the skill, not a rank. Skill 3 is trained only, so a
    // single rank makes it usable and meets the requirement.
    stats->SetSkillRank(3, 1);
    EXPECT_EQ(stats->CanChooseFeat(kNeedsSkill3, 1, 0, nullptr, 1), 1);
    stats->AddFeat(kNormal1);
    EXPECT_EQ(stats->CanChooseFeat(kNormal1, 1, 0, nullptr, 1), 0) << "a feat it has";
    // The creature's tag selects the column of the Feat table, whatever its case, and the 255
    // there bars the feat. A tag without a column of its own, such as the one set next, puts no
    // limit on the choice.
    creature->m_sTag = CQelString("Tavik");
    EXPECT_EQ(stats->CanChooseFeat(kNotForTavik, 1, 0, nullptr, 1), 0);
    creature->m_sTag = CQelString("other");
    EXPECT_EQ(stats->CanChooseFeat(kNotForTavik, 1, 0, nullptr, 1), 1);

    // Granted at class level 6: not while levelling 4 to 5, but 5 to 6.
    EXPECT_EQ(stats->FeatRequirementsMet(kGrantedAt6, nullptr, 1), 0);
    stats->m_ClassInfo[0].m_nLevel = 5;
    EXPECT_EQ(stats->FeatRequirementsMet(kGrantedAt6, nullptr, 1), 1);

    // Starting both at 9 shows that the call writes both results, since neither expected value is
    // 9.
    uint8_t normal = 9;
    uint8_t bonus = 9;
    stats->CalcLevelUpNumberFeats(0, normal, bonus);  // class level 6: even
    EXPECT_EQ(normal, 1);
    EXPECT_EQ(bonus, 1);
    // The next class level would be 51, past the 50 rows of featgain, so neither kind of feat is
    // given.
    stats->m_ClassInfo[0].m_nLevel = 50;
    stats->CalcLevelUpNumberFeats(0, normal, bonus);
    EXPECT_EQ(normal + bonus, 0) << "past class level 50";
}

TEST_F(LevellingTest, DailyUsesCountDownAndAFeatComesOffWithItsUses) {
    CQVSCreatureStats* stats = NewCreature(0, 2)->m_pStats;
    stats->AddFeat(kThreeADay);
    stats->AddFeat(kNormal1);
    // Put straight into the bonus list, so the feat is held there and not in the ordinary list
    // that RemoveFeat works on.
    stats->m_lstBonusFeats.push_back(kNormal2);
    stats->DecrementFeatRemainingUses(kThreeADay);
    EXPECT_EQ(stats->GetFeatRemainingUses(kThreeADay), 2);
    EXPECT_EQ(stats->GetFeatRemainingUses(kNormal1), 100) << "no uses record: unlimited";
    EXPECT_EQ(stats->GetFeatRemainingUses(kBoth), 0) << "a feat it lacks";
    // Together with the use spent above this makes four out of three allowed. The answer stays at
    // 0 and does not go below it.
    for (int i = 0; i < 3; ++i) {
        stats->DecrementFeatRemainingUses(kThreeADay);
    }
    EXPECT_EQ(stats->GetFeatRemainingUses(kThreeADay), 0) << "more spent than allowed leaves none";

    stats->RemoveFeat(kThreeADay);
    stats->RemoveFeat(kNormal2);
    EXPECT_FALSE(stats->HasFeat(kThreeADay));
    // The entry that counts daily uses goes away with its feat; kNormal1 and kNormal2 never had
    // one.
    EXPECT_TRUE(stats->m_lstFeatUses.empty());
    EXPECT_TRUE(stats->HasFeat(kNormal2)) << "bonus feats stay";
}

TEST_F(LevellingTest, PowersNeedTheirPrerequisitesALevelAndRoom) {
    CQVSCreature* creature = NewCreature(3, 5);
    CQVSCreatureStats* stats = creature->m_pStats;
    // Enough for the 10 points that kPower1 costs, because a known prerequisite counts only while
    // the creature can pay for it.
    stats->m_nCurrentPsiPoints = 50;
    using Chosen = std::vector<int32_t>;
    const Chosen withPower1 = {kPower1};
    // The second argument is how many powers the level may bring. Here two are allowed and one is
    // chosen, so there is room for another; with one allowed the same choice is refused.
    EXPECT_EQ(stats->CanChooseSpell(kNeedsPower1, 2, &withPower1, 1), 1) << "learned in the same level";
    EXPECT_EQ(stats->CanChooseSpell(kNeedsPower1, 2, nullptr, 1), 0);
    EXPECT_EQ(stats->CanChooseSpell(kNeedsPower1, 1, &withPower1, 1), 0) << "no room left";
    EXPECT_EQ(stats->CanChooseSpell(kLevel7Power, 2, nullptr, 1), 0) << "level 7 at level 6";
    EXPECT_EQ(stats->CanChooseSpell(kNotChoosable, 2, nullptr, 1), 0);
    EXPECT_EQ(stats->CanChooseSpell(kPower1, 0, nullptr, 1), 0);
    stats->AddKnownSpell(0, kPower1);
    EXPECT_EQ(stats->CanChooseSpell(kPower1, 2, nullptr, 1), 0) << "already known";
    EXPECT_EQ(stats->CanChooseSpell(kNeedsPower1, 2, nullptr, 1), 1) << "known and affordable";
    // Nothing but the points has changed since the check above, so the refusal comes from the
    // prerequisite no longer being affordable.
    stats->m_nCurrentPsiPoints = 0;
    EXPECT_EQ(stats->CanChooseSpell(kNeedsPower1, 2, nullptr, 1), 0) << "known but not affordable";
    // The soldier's class has no level for Psi powers.
    EXPECT_EQ(NewCreature(0, 5)->m_pStats->CanChooseSpell(kPower1, 2, nullptr, 1), 0);
}

// ---- Known powers, Psi costs and item powers ----

TEST_F(LevellingTest, PsiCostsComeFromTemporaryPointsFirstAndPsiBodySharesThem) {
    struct Case {
        const char* what;
        int32_t power;
        int psiBody;  // -2: no effect
        int current, temporary, hitPoints, temporaryHitPoints;
        int usable;
        int currentAfter, temporaryAfter, hitPointsAfter, temporaryHitPointsAfter;
    };
    // kPower1 costs 10. Psi Body 0 halves that, taking 5 from each side, and must leave at least 1
    // hit point: 6 is enough and 5 is not. Psi Body 2 turns a cost of 20 into 6 and 6. Temporary
    // points are used first: 4 of them and 6 of the current points pay 10. When temporary Psi
    // points cover the whole Psi share, the hit points are not charged. Of 5 hit points, 3 come
    // from the temporary ones and 2 from the rest.
    const Case cases[] = {
        {"10 of 10 points", kPower1, -2, 6, 4, 20, 0, 1, 0, 0, 20, 0},
        {"9 points", kPower1, -2, 5, 4, 20, 0, 0, 0, 0, 20, 0},
        {"Psi Body 0: 5 points and 5 hit points", kPower1, 0, 5, 0, 6, 0, 1, 0, 0, 1, 0},
        {"Psi Body 0 needs 6 hit points", kPower1, 0, 5, 0, 5, 0, 0, 0, 0, 0, 0},
        {"Psi Body 0 needs 5 points", kPower1, 0, 4, 0, 20, 0, 0, 0, 0, 15, 0},
        {"Psi Body 2 on 20: 6 and 6", kCosts20, 2, 20, 0, 20, 0, 1, 14, 0, 14, 0},
        {"Psi Body -1 is no Psi Body", kPower1, -1, 10, 0, 20, 0, 1, 0, 0, 20, 0},
        {"another Psi Body level costs nothing", kPower1, 7, 10, 0, 20, 0, 1, 10, 0, 20, 0},
        {"temporary points pay first", kPower1, -2, 10, 4, 20, 0, 1, 4, 0, 20, 0},
        {"temporary points cover it all", kPower1, 0, 10, 6, 20, 0, 1, 10, 1, 20, 0},
        {"temporary hit points pay first", kPower1, 0, 10, 0, 20, 3, 1, 5, 0, 18, 0},
    };
    for (const Case& c : cases) {
        CQVSCreature* creature = NewCreature(3, 5);
        CQVSCreatureStats* stats = creature->m_pStats;
        if (c.psiBody != -2) {
            // The Psi Body level travels as the effect's first integer. No effect at all is a
            // different case from a level of -1, which is why the table uses -2 for it.
            AddEffect(creature, 110, c.psiBody);
        }
        stats->m_nCurrentPsiPoints = static_cast<int16_t>(c.current);
        stats->m_nTemporaryPsiPoints = static_cast<int16_t>(c.temporary);
        creature->m_nCurrentHitPoints = c.hitPoints;
        creature->m_nTemporaryHitPoints = c.temporaryHitPoints;
        EXPECT_EQ(stats->GetSpellUsesLeft(static_cast<uint32_t>(c.power), 0, 0, 0), c.usable) << c.what;
        // A power that cannot be paid for is not spent in this test, so the expected values after
        // the cost are not read in those cases.
        if (!c.usable) {
            continue;
        }
        EXPECT_EQ(stats->UnReadySpell(static_cast<uint32_t>(c.power)), 1) << c.what;
        EXPECT_EQ(stats->m_nCurrentPsiPoints, c.currentAfter) << c.what;
        EXPECT_EQ(stats->m_nTemporaryPsiPoints, c.temporaryAfter) << c.what;
        EXPECT_EQ(creature->m_nCurrentHitPoints, c.hitPointsAfter) << c.what;
        EXPECT_EQ(creature->m_nTemporaryHitPoints, c.temporaryHitPointsAfter) << c.what;
    }
    CQVSCreatureStats* stats = NewCreature(3, 5)->m_pStats;
    // 9999 lies past the 270 rows of the table, so there is no cost to take and the call reports
    // failure.
    EXPECT_EQ(stats->UnReadySpell(9999), 0);
    EXPECT_EQ(stats->GetSpellUsesLeft(kPower1, 1, 0, 0), 0) << "a slot it does not have";
}

TEST_F(LevellingTest, KnownPowersAndSpecialAbilities) {
    CQVSCreatureStats* stats = NewCreature(3, 4)->m_pStats;
    stats->AddKnownSpell(0, kPower1);
    stats->AddKnownSpell(0, kCosts20);
    stats->m_ClassInfo[0].m_nPowersPerDayLeft = 3;
    EXPECT_EQ(stats->GetNumberKnownSpells(0, 0), 2);
    EXPECT_EQ(stats->GetKnownSpell(0, 0, 1), kCosts20);
    // Position 2 is just past the two known powers and class slot 1 does not exist. Both give -1
    // instead of reading out of range.
    EXPECT_EQ(stats->GetKnownSpell(0, 0, 2), -1);
    EXPECT_EQ(stats->GetKnownSpell(1, 0, 0), -1);
    EXPECT_EQ(stats->GetSpellsPerDayLeft(0, 0), 3);
    EXPECT_EQ(stats->GetSpellsPerDayLeft(0, 1), 0);
    stats->RemoveKnownSpell(0, kPower1);
    // Removing a power the creature does not know changes nothing, which is why one is still
    // counted below.
    stats->RemoveKnownSpell(0, 9999);
    EXPECT_EQ(stats->GetNumberKnownSpells(0, 0), 1);
    EXPECT_EQ(stats->ComputeNumberKnownSpellsLeft(0, 1), 1);
    EXPECT_EQ(NewCreature(0, 4)->m_pStats->ComputeNumberKnownSpellsLeft(0, 1), 0) << "not a Psi class";

    // Each entry holds the power, its flags with 1 for ready, and the caster level. The same power
    // appears twice, so an entry is picked out by power and caster level together.
    stats->m_lstSpecialAbilities = {{kPower1, 1, 3}, {kPower1, 1, 5}};
    EXPECT_EQ(stats->SetSpellLikeAbilityReady(kPower1, 0, 5), 2);
    EXPECT_EQ(stats->m_lstSpecialAbilities[0].m_nFlags, 1) << "caster level 3 stays ready";
    EXPECT_EQ(stats->m_lstSpecialAbilities[1].m_nFlags, 0);
    // The entry of level 5 has just been used up, so the search passes over it and finds the one
    // of level 3. 255 is the answer when there is no entry to find.
    EXPECT_EQ(stats->GetSpellLikeAbilityCasterLevel(kPower1), 3);
    EXPECT_EQ(stats->GetSpellLikeAbilityCasterLevel(kCosts20), 255);
    EXPECT_EQ(stats->GetIsInSpellLikeAbilityList(kPower1), 1);
    // With both entries used up, the power no longer counts as being in the list, although the
    // entries themselves remain.
    stats->SetSpellLikeAbilityReady(kPower1, 0, 3);
    EXPECT_EQ(stats->GetIsInSpellLikeAbilityList(kPower1), 0);
}

TEST_F(LevellingTest, ACarriedGrenadeOffersItsPowerAndACarriedWeaponDoesNot) {
    CQVSCreature* creature = NewCreature(0, 4);
    CQVSCreatureStats* stats = creature->m_pStats;
    CQVItemProperty cast;
    cast.m_nPropertyName = 10;
    // The subtype is the number of the power that the item offers.
    cast.m_nSubType = kGrenade;
    CQVSItem* rifle = Carried(creature, kRifle);
    rifle->m_lActiveProperties = {cast};
    EXPECT_EQ(stats->GetHasPowerFromItem(kGrenade), 0) << "a weapon must be equipped";

    CQVSItem* grenade = Carried(creature, kGrenadeItem);
    CQVItemProperty other = cast;
    other.m_nSubType = kPower1;
    CQVItemProperty spent = cast;
    spent.m_bUseable = 0;
    // The first property offers another power and must be skipped, so the index found is 1. The
    // second is marked as not usable, but the item still has 2 charges, and that is enough.
    grenade->m_lActiveProperties = {other, spent};
    grenade->m_nCharges = 2;
    // Neither starting value is an answer expected below, so both results must really have been
    // written.
    uint64_t itemId = 0;
    int index = -1;
    ASSERT_EQ(stats->GetItemDetailsForPower(kGrenade, itemId, index), 1);
    EXPECT_EQ(itemId, grenade->m_idSelf);
    EXPECT_EQ(index, 1);
    grenade->m_nCharges = 0;
    EXPECT_EQ(stats->GetHasPowerFromItem(kGrenade), 0) << "spent and no charges";

    // Equipped: a usable property in force counts; an upgrade's property
    // only with its upgrade.
    rifle->m_lActiveProperties[0].m_nUpgradeType = 3;
    // Taken out of the carried items first, so that the rifle is not in both places once it is
    // equipped.
    creature->GetItemRepository(1)->RemoveItem(rifle);
    creature->EquipItem(0x10, rifle, 0, 1, 1);
    EXPECT_EQ(stats->GetHasPowerFromItem(kGrenade), 0);
    rifle->m_nUpgrades = 1u << 3;
    // Reset because it still holds the grenade's number. The grenade has no charges left, so only
    // the rifle can answer now.
    itemId = 0;
    EXPECT_EQ(stats->GetItemDetailsForPower(kGrenade, itemId, index), 1);
    EXPECT_EQ(itemId, rifle->m_idSelf);
}

// ---- Automatic level-up ----

TEST_F(LevellingTest, AutoLevelupTakesEveryLevelTheExperienceAllows) {
    std::vector<std::pair<uint64_t, int>> floaty;
    // The hook is a lambda without captures, so it reaches the local vector through a static
    // pointer. TearDown removes the hook once the vector is gone.
    static std::vector<std::pair<uint64_t, int>>* s_floaty = nullptr;
    s_floaty = &floaty;
    g_cCreatureClientCalls.AddFloatyText = [](uint64_t id, int kind, int32_t value) {
        // Other kinds of floating text are ignored, so they cannot upset the count.
        if (kind == 4) {
            s_floaty->push_back({id, value});
        }
    };
    CQVSCreature* creature = NewCreature(0, 1, 1);
    CQVSCreatureStats* stats = creature->m_pStats;
    // 3500 pays for leaving levels 1, 2 and 3 but not for the 4000 of level 4, so a single call
    // takes three levels.
    stats->m_nExperience = 3500;
    stats->AutoLevelup(1);
    EXPECT_EQ(stats->GetLevel(0), 4);
    ASSERT_EQ(stats->m_lstLevelStats.size(), 4u) << "one record per level";
    // The first record was there from the start, so index 1 is level 2 and index 3 is level 4.
    EXPECT_EQ(stats->m_lstLevelStats[1]->m_nAbilityGain, CQVLevelStats::kNoAbility);
    EXPECT_EQ(stats->m_lstLevelStats[2]->m_nAbilityGain, CQVLevelStats::kNoAbility);
    EXPECT_EQ(stats->m_lstLevelStats[3]->m_nAbilityGain, 0) << "the fourth level raises Strength";
    EXPECT_EQ(stats->m_lstLevelStats[1]->m_nHitDie, 10);
    EXPECT_TRUE(stats->HasFeat(kGrantedAt2)) << "granted with class level 2";
    EXPECT_TRUE(stats->HasFeat(kGrantedAt4));
    EXPECT_FALSE(stats->HasFeat(kGrantedAt6));
    // The record names only the feat that was picked. kGrantedAt2 came with the same level and is
    // held, but it does not appear in this list.
    EXPECT_EQ(stats->m_lstLevelStats[1]->m_lstFeats, std::vector<uint16_t>{kRecommended});
    EXPECT_FALSE(stats->HasFeat(kRecommendedLate)) << "its minimum level is 5";
    // Three levels bring one message, not three.
    EXPECT_EQ(floaty, (std::vector<std::pair<uint64_t, int>>{{creature->m_idSelf, 4}}));

    // The server's maximum stops it.
    Internal()->m_pServerInfo->m_nMaxLevel = 6;
    // Far more than level 6 needs, so only the server's maximum can end the climb. On the way the
    // creature passes level 5, which opens kRecommendedLate, and class level 6, which grants
    // kGrantedAt6.
    stats->m_nExperience = 1000000;
    stats->AutoLevelup(0);
    EXPECT_EQ(stats->GetLevel(0), 6);
    EXPECT_TRUE(stats->HasFeat(kRecommendedLate));
    EXPECT_TRUE(stats->HasFeat(kGrantedAt6));
}

TEST_F(LevellingTest, AutoLevelupSpendsSkillPointsByTheClassRules) {
    struct Case {
        const char* what;
        uint8_t classId;
        uint8_t level;
        uint8_t intelligence;
        uint16_t race;
        const char* tag;
        int pc;
        std::vector<int8_t> ranks;  // changes of skills 0 to 4
        int left;
    };
    // Points are the class base plus the Intelligence modifier, at least 1, and four times that at
    // the first level. Intelligence 30 gives 2 + 10 = 12. Skill 0 takes 5 up to its ceiling, skill
    // 1 takes 4 for two cross-class ranks and skill 2 takes 2 for one, which leaves 1. A companion
    // keeps that point, while the player's own character spends it on skill 4. An automech passes
    // over skills 1 and 2 and keeps 7.
    const Case cases[] = {
        {"a first level: 4 x (2 - 1)", 0, 0, 8, 0, "", 1, {4, 0, 0, 0, 0}, 0},
        {"a later level with no gain still brings 1", 2, 3, 6, 0, "", 1, {0, 0, 0, 0, 0}, 1},
        {"cross-class ranks cost 2", 2, 2, 14, 0, "", 1, {0, 1, 0, 0, 0}, 1},
        {"a companion skips what companions cannot use", 0, 1, 30, 0, "", 0, {5, 2, 1, 0, 0}, 1},
        {"an automech skips what automechs cannot use", 0, 1, 30, 5, "", 0, {5, 0, 0, 0, 0}, 7},
        {"the one automech that learns skill 2", 0, 1, 30, 5, "K4R4", 0, {5, 0, 2, 0, 0}, 3},
        {"the player's own character uses them all", 0, 1, 30, 5, "", 1, {5, 2, 1, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        CQVSCreature* creature = NewCreature(c.classId, c.level, c.pc);
        CQVSCreatureStats* stats = creature->m_pStats;
        stats->m_nRace = c.race;
        creature->m_sTag = CQelString(c.tag);
        stats->SetINTBase(c.intelligence);
        // Exactly what leaving this level costs, so one level is taken and no more. For level 0
        // that is 0.
        stats->m_nExperience = c.level * 1000;
        const size_t before = stats->m_lstLevelStats.size();
        stats->AutoLevelup(0);
        ASSERT_EQ(stats->GetLevel(0), c.level + 1) << c.what;
        // The new record goes to the end of the history, so the old size is its index. It is
        // looked up only for a player's creature.
        const CQVLevelStats* record = c.pc ? stats->m_lstLevelStats[before] : nullptr;
        for (uint8_t skill = 0; skill < 5; ++skill) {
            EXPECT_EQ(stats->GetSkillRank(skill, nullptr, 1), c.ranks[skill])
                << c.what << " skill " << int(skill);
        }
        EXPECT_EQ(stats->m_nSkillPoints, c.left) << c.what;
        if (record != nullptr) {
            EXPECT_EQ(record->m_nSkillPoints, c.left) << c.what;
        }
    }
}

TEST_F(LevellingTest, AutoLevelupGrantsFormAndCompanionPowersAndFeats) {
    // Psi-class level 12 brings the warden's second form power.
    CQVSCreature* warden = NewCreature(3, 11, 1);
    CQVSCreatureStats* stats = warden->m_pStats;
    // The exact cost of leaving level 11, so the last record in the history is the one for level
    // 12.
    stats->m_nExperience = 11000;
    stats->AutoLevelup(0);
    ASSERT_EQ(stats->GetLevel(0), 12);
    // The granted power comes first and does not use up the level's one choice, which still goes
    // to kPower1, the power recommended first.
    EXPECT_EQ(stats->m_lstLevelStats.back()->m_lstPowersAdded, (std::vector<int32_t>{259, kPower1}));
    EXPECT_TRUE(stats->HasSpell(0, 259, 0));
    EXPECT_TRUE(stats->HasFeat(kPsiLevelFeat));
    // A form power it knows already is not granted again.
    CQVSCreature* knowing = NewCreature(3, 11, 1);
    // Known beforehand, so a second grant would put 259 in the record; LevelDown would then take
    // away a power the creature had before.
    knowing->m_pStats->AddKnownSpell(0, 259);
    knowing->m_pStats->m_nExperience = 11000;
    knowing->m_pStats->AutoLevelup(0);
    ASSERT_EQ(knowing->m_pStats->GetLevel(0), 12);
    EXPECT_EQ(knowing->m_pStats->m_lstLevelStats.back()->m_lstPowersAdded, std::vector<int32_t>{kPower1});
    // At 15 there is none.
    CQVSCreature* later = NewCreature(3, 14, 1);
    later->m_pStats->m_nExperience = 14000;
    later->m_pStats->AutoLevelup(0);
    ASSERT_EQ(later->m_pStats->GetLevel(0), 15);
    EXPECT_EQ(later->m_pStats->m_lstLevelStats.back()->m_lstPowersAdded, std::vector<int32_t>{kPower1});

    // A companion's own feat comes with its level.
    CQVSCreature* sentrine = NewCreature(1, 2);
    // The tag leads to the SENTRINE column, where the 3 is the level that brings the feat. Class 1
    // has no feat columns of its own, so the feat can only come through the tag. It has to be set
    // before levelling.
    sentrine->m_sTag = CQelString("Sentrine");
    sentrine->m_pStats->m_nExperience = 2000;
    sentrine->m_pStats->AutoLevelup(0);
    EXPECT_TRUE(sentrine->m_pStats->HasFeat(kSentrineAt3));
}

}  // namespace

namespace {

// The server's start installs the calls through which objects and casts
// read a creature's skills, level and Psi points.
TEST_F(LevellingTest, ObjectsAndCastsReadTheStatisticsThroughTheInstalledCalls) {
    CQVSCreature* creature = NewCreature(3, 7, 1);
    CQVSCreatureStats* stats = creature->m_pStats;
    const CQVSObjectActionHandlers::Calls& handlers = CQVSObjectActionHandlers::GetCalls();
    // Stops the test with a plain failure where a call through a null pointer would end the whole
    // run.
    ASSERT_NE(handlers.GetCanUseSkill, nullptr);
    EXPECT_EQ(handlers.GetCanUseSkill(creature, 3), 0) << "trained only";
    stats->SetSkillRank(3, 1);
    EXPECT_EQ(handlers.GetCanUseSkill(creature, 3), 1);
    ASSERT_NE(handlers.GetPlayerLevel, nullptr);
    // With no player in the list there is no creature to ask, and 1 is the answer in that case.
    EXPECT_EQ(handlers.GetPlayerLevel(), 1) << "no player's creature";
    CQVSPlayer* player = new CQVSPlayer(0);  // the local player
    // The player is tied to the creature by its object number, and the level is then read through
    // that creature.
    player->m_oidNWSObject = creature->m_idSelf;
    Internal()->m_lPlayerList.AddTail(player);
    EXPECT_EQ(handlers.GetPlayerLevel(), 7);

    ASSERT_NE(g_cQVSObjectCastServices.GetPsiPointsTotal, nullptr);
    stats->m_nCurrentPsiPoints = 12;
    stats->m_nTemporaryPsiPoints = 5;
    EXPECT_EQ(g_cQVSObjectCastServices.GetPsiPointsTotal(creature), 17);
    stats->m_nGoodEvil = 80;
    // The score of 14 comes back as 2 below: the cast cost is given the modifier, not the score.
    stats->SetCHABase(14);
    creature->m_bPartyMember = 1;
    creature->m_nCurrentForm = 266;
    // The four results start at 0 and each expected value differs from 0, so one that is not
    // written would show.
    uint32_t goodEvil = 0;
    int inParty = 0;
    int form = 0;
    int8_t charisma = 0;
    ASSERT_EQ(g_cQVSObjectCastServices.GetCastCostInputs(creature, &goodEvil, &inParty, &form, &charisma), 1);
    EXPECT_EQ(goodEvil, 80u);
    EXPECT_EQ(inParty, 1);
    EXPECT_EQ(form, 266);
    EXPECT_EQ(charisma, 2);
}

}  // namespace
