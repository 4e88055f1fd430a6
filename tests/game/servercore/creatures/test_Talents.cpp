// Talents for the AI: which powers, feats and skills a creature can use now,
// and the random and best picks by category, ranking and exclusion.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVBaseItemArray.h"
#include "CQVItemProperty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;

constexpr uint64_t kTalentsNone = 0x7F000000;
constexpr int kPsiClass = 3;
constexpr int kFighterClass = 0;

// Powers: 1 category 0x1000 rank 5; 2 and 3 category 0x1000 rank 9; 4
// category 0x2000; 5 excluded from random picks; 6 costs 10; 7 a grenade.
// Each costs its PsiPoints cell.
enum : int32_t {
    kRank5 = 1,
    kRank9a = 2,
    kRank9b = 3,
    kTop2 = 4,
    kExcluded = 5,
    kCosts10 = 6,
    kTalentGrenade = 7
};
// Feats: 1 category 0x1000, 2 category 0x2000, 3 excluded from random picks.
enum : int32_t { kFeatTop1 = 1, kFeatTop2 = 2, kFeatExcluded = 3 };

qeltest::SandboxRules TalentsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["SPELLS"] =
        qeltest::NumberedTable({"Label", "Category", "MaxCR", "PsiPoints", "Exclusion", "UserType"},
                               {{"p0", "0", "0", "1", "0", "1"},
                                {"p1", "4096", "5", "1", "0", "1"},
                                {"p2", "4096", "9", "1", "0", "1"},
                                {"p3", "4096", "9", "1", "****", "1"},
                                {"p4", "8192", "9", "1", "0", "1"},
                                {"p5", "4096", "20", "1", "1", "1"},
                                {"p6", "4096", "1", "10", "0", "1"},
                                {"p7", "4096", "1", "50", "0", "1"}});
    rules.tables["Feat"] = qeltest::NumberedTable({"Name", "Category", "MaxCR", "Exclusion", "UsesPerDay"},
                                                  {{"1", "0", "0", "0", "****"},
                                                   {"1", "4096", "1", "0", "****"},
                                                   {"1", "8192", "1", "0", "****"},
                                                   {"1", "4096", "1", "1", "****"}});
    rules.tables["Skills"] =
        qeltest::NumberedTable({"Name", "KeyAbility", "Untrained"}, {{"1", "STR", "1"}, {"1", "DEX", "0"}});
    rules.tables["BASEITEMS"] =
        qeltest::NumberedTable({"label", "ItemType", "EquipableSlots", "Stacking"},
                               {{"grenade", "6", "0", "10"}, {"rifle", "5", "16", "1"}});
    return rules;
}

struct Pick {
    int result = 0;
    int kind = 0;
    int id = 0;
    uint8_t slot = 0;
    uint64_t item = 0;
    int property = 0;
    uint8_t casterLevel = 0;
};

class TalentTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = std::make_unique<CreatureSandbox>(TalentsRules());
        g_pRules->m_pSpellArray->Load();
        g_pRules->m_pBaseItemArray->Load();
        // The "Exclusion" cells are read from the tables themselves.
        g_pRules->m_p2DArrays->Load2DArrays_Spells();
        g_pRules->m_p2DArrays->Load2DArrays_Feat();
        srand_wincompatible(7);
    }
    void TearDown() override {
        sandbox.reset();
        srand_wincompatible(1);
    }

    // A creature of one class with 20 hit points and 100 Psi points.
    CQVSCreature* NewCreature(int classId) {
        CQVSCreature* c = sandbox->NewCreature(sandbox->Area(), 2.0f, 2.0f);
        CQVSCreatureStats* stats = c->m_pStats;
        stats->m_nNumMultiClasses = 1;
        stats->m_ClassInfo[0].m_nClass = static_cast<uint8_t>(classId);
        stats->m_ClassInfo[0].m_nLevel = 5;
        stats->m_nCurrentPsiPoints = 100;
        stats->m_nTemporaryPsiPoints = 0;
        stats->m_nCharismaModifier = 0;
        c->m_nBaseHitPoints = 20;
        c->m_nCurrentHitPoints = 20;
        c->m_nTemporaryHitPoints = 0;
        return c;
    }
    static void Know(CQVSCreature* c, std::vector<int32_t> powers) {
        c->m_pStats->m_ClassInfo[0].m_lstKnownPowers[0] = std::move(powers);
    }
    static Pick Talent(CQVSCreature* c, int category, int best, int excludeKind = -1, int excludeId = -1) {
        Pick p;
        p.result = c->m_pStats->GetCreatureTalentRandom(category, best, p.kind, p.id, p.slot, p.item, p.property,
                                                        p.casterLevel, 0, excludeKind, excludeId);
        return p;
    }
    // The ids of the talents picked over many draws.
    static std::set<int> Picked(CQVSCreature* c, int category, int best, int excludeKind = -1,
                                int excludeId = -1) {
        std::set<int> ids;
        for (int i = 0; i < 200; ++i) {
            const Pick p = Talent(c, category, best, excludeKind, excludeId);
            ids.insert(p.result ? p.kind * 100 + p.id : -1);
        }
        return ids;
    }
    // A grenade carried in the creature's items: power kTalentGrenade, charges.
    CQVSItem* CarriedGrenade(CQVSCreature* c) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = 0;
        item->m_nCharges = 1;
        item->SetNumActiveProperties(1);
        CQVItemProperty* property = item->GetActiveProperty(0);
        property->m_nPropertyName = 10;
        property->m_nSubType = kTalentGrenade;
        property->m_bUseable = 0;
        CQVSItem* added = item;
        c->GetItemRepository(1)->AddItem(&added, 0, 0, 0);
        item->SetPossessor(c->m_idSelf, 0, 0, kTalentsNone);
        return item;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
};

TEST_F(TalentTest, CategoryFieldsFitOrMatchAnything) {
    struct Case {
        int32_t category;
        int32_t request;
        int fits;
    };
    const Case cases[] = {
        {0x0000, 0xFFFF, 1}, {0x7A3C, 0xFFFF, 1},  // 0xFFFF fits anything
        {0x1000, 0x1FFF, 1}, {0x1ABC, 0x1FFF, 1},  // top field 1, the rest free
        {0x2000, 0x1FFF, 0}, {0x0000, 0x1FFF, 0},  // any other top field fails
        {0x1234, 0x1234, 1}, {0x1235, 0x1234, 0}, {0x1234, 0xF2F4, 1}, {0x1334, 0xF2F4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQVSCreatureStats::TalentCategoryFits(c.category, c.request), c.fits)
            << std::hex << c.category << " for " << c.request;
    }
    // A request of 0x1FFF never picks the power or feat of top field 2.
    CQVSCreature* c = NewCreature(kPsiClass);
    Know(c, {kRank5, kTop2});
    c->m_pStats->m_lstFeats = {kFeatTop1, kFeatTop2};
    EXPECT_EQ(Picked(c, 0x1FFF, -1), (std::set<int>{kRank5, 100 + kFeatTop1}));
    EXPECT_EQ(Picked(c, 0xFFFF, -1), (std::set<int>{kRank5, kTop2, 100 + kFeatTop1, 100 + kFeatTop2}));
}

TEST_F(TalentTest, BestPickKeepsTheHighestRankingOnly) {
    CQVSCreature* c = NewCreature(kPsiClass);
    Know(c, {kRank5, kRank9a, kRank9b});
    EXPECT_EQ(Picked(c, 0xFFFF, 1), (std::set<int>{kRank9a, kRank9b}));
    EXPECT_EQ(Picked(c, 0xFFFF, -1), (std::set<int>{kRank5, kRank9a, kRank9b}));
    const Pick p = Talent(c, 0xFFFF, 1);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.slot, 0) << "the class slot that knows it";
    EXPECT_EQ(p.item, kTalentsNone);
    EXPECT_EQ(p.property, -1);
    EXPECT_EQ(p.casterLevel, 255);
}

TEST_F(TalentTest, ExcludingTheOnlyPowerFallsBackToAFeatOrNothing) {
    CQVSCreature* c = NewCreature(kPsiClass);
    Know(c, {kRank9a});
    c->m_pStats->m_lstFeats = {kFeatTop1, kFeatExcluded};
    EXPECT_EQ(Picked(c, 0xFFFF, -1, 0, kRank9a), (std::set<int>{100 + kFeatTop1}));
    // Excluding the feat leaves the power.
    EXPECT_EQ(Picked(c, 0xFFFF, -1, 1, kFeatTop1), (std::set<int>{kRank9a}));
    c->m_pStats->m_lstFeats.clear();
    const Pick none = Talent(c, 0xFFFF, -1, 0, kRank9a);
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.kind, -1);
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.slot, 255);
    EXPECT_EQ(none.item, kTalentsNone);
}

TEST_F(TalentTest, HasTalentBySkillFeatPowerAndState) {
    CQVSCreature* c = NewCreature(kPsiClass);
    CQVSCreatureStats* stats = c->m_pStats;
    Know(c, {kCosts10});
    stats->m_lstFeats = {kFeatTop1};
    stats->m_lstSkillRanks.assign(2, 0);
    struct Case {
        int kind;
        int id;
        int has;
    };
    const Case cases[] = {
        {-1, 1, 0}, {0, -1, 0}, {3, 1, 0},   // no talent
        {2, 0, 1}, {2, 1, 0}, {2, 9, 0},     // untrained use, trained only, no such skill
        {1, kFeatTop1, 1}, {1, kFeatTop2, 0},  // held, not held
        {0, kCosts10, 1}, {0, kRank5, 0},      // known, not known
    };
    for (const Case& t : cases) {
        EXPECT_EQ(stats->GetCreatureHasTalent(t.kind, t.id), t.has) << t.kind << "/" << t.id;
    }
    stats->m_lstSkillRanks[1] = 2;
    EXPECT_EQ(stats->GetCreatureHasTalent(2, 1), 1) << "trained";
    stats->m_nCurrentPsiPoints = 9;
    EXPECT_EQ(stats->GetCreatureHasTalent(0, kCosts10), 0) << "not affordable";
    stats->m_nCurrentPsiPoints = 10;
    c->m_nAIStateMask = static_cast<uint16_t>(0xFFFF & ~0x8);
    EXPECT_EQ(stats->GetCreatureHasTalent(0, kCosts10), 0) << "AI state without powers";

    // Dead: talents only while the AI-state mask keeps both 0x2 and 0x4.
    c->m_nAIStateMask = 0xFFFF;
    c->m_nCurrentHitPoints = 0;
    EXPECT_EQ(stats->GetCreatureHasTalent(1, kFeatTop1), 1);
    EXPECT_EQ(Talent(c, 0xFFFF, -1, 1, -1).id, kFeatTop1);
    for (uint16_t mask : {0xFFFF & ~0x2, 0xFFFF & ~0x4}) {
        c->m_nAIStateMask = mask;
        EXPECT_EQ(stats->GetCreatureHasTalent(1, kFeatTop1), 0) << mask;
        EXPECT_EQ(Talent(c, 0xFFFF, -1).result, 0) << mask;
    }
}

TEST_F(TalentTest, UnaffordablePowerGivesWayToACarriedItemPower) {
    CQVSCreature* c = NewCreature(kPsiClass);
    Know(c, {kCosts10});
    c->m_pStats->m_nCurrentPsiPoints = 9;
    EXPECT_EQ(Talent(c, 0xFFFF, -1).result, 0);
    CQVSItem* grenade = CarriedGrenade(c);
    const Pick p = Talent(c, 0xFFFF, -1);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.id, kTalentGrenade);
    EXPECT_EQ(p.item, grenade->m_idSelf);
    EXPECT_EQ(p.property, 0);
    EXPECT_EQ(p.slot, 255);
    // A carried grenade still needs its category to fit.
    EXPECT_EQ(Talent(c, 0x2FFF, -1).result, 0);
}

// An "Exclusion" cell other than 0 keeps a special ability or a feat out of
// every pick, even the best one.
TEST_F(TalentTest, ExcludedRowsAreNeverPicked) {
    CQVSCreature* c = NewCreature(kFighterClass);
    c->m_pStats->m_lstSpecialAbilities = {{kExcluded, 1, 5}, {kRank5, 1, 5}};
    c->m_pStats->m_lstFeats = {kFeatExcluded};
    EXPECT_EQ(Picked(c, 0xFFFF, 1), (std::set<int>{kRank5}));
    EXPECT_EQ(Picked(c, 0xFFFF, -1), (std::set<int>{kRank5}));
    EXPECT_EQ(c->m_pStats->CheckInclusionMatch(0, kRank9b, 0), 1) << "a blank cell counts as 0";
    EXPECT_EQ(c->m_pStats->CheckInclusionMatch(1, kFeatExcluded, 0), 0);
    EXPECT_EQ(c->m_pStats->CheckInclusionMatch(2, kFeatExcluded, 0), 1) << "skills are never excluded";
}

TEST_F(TalentTest, SpecialAbilityReportsSlot254AndItsCasterLevel) {
    CQVSCreature* c = NewCreature(kFighterClass);
    c->m_pStats->m_lstSpecialAbilities = {{kRank9a, 0, 3}, {kRank5, 1, 7}};  // the first is used up
    const Pick p = Talent(c, 0xFFFF, -1);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.id, kRank5);
    EXPECT_EQ(p.slot, 254);
    EXPECT_EQ(p.casterLevel, 7);
    EXPECT_EQ(c->m_pStats->GetCreatureHasTalent(0, kRank9a), 0);
}

TEST_F(TalentTest, KnownPowerSearchAndUsesLeftTestPsiBodyDifferently) {
    // Psi Body level 0 on a cost of 10: a share of 5 from Psi points and 5
    // from hit points. Paying accepts 6 hit points (more than 0 left); the
    // AI's search wants more than 1 left, so it needs 7.
    CQVSCreature* c = NewCreature(kPsiClass);
    Know(c, {kCosts10});
    c->m_pStats->m_nCurrentPsiPoints = 5;
    CGameEffect* body = new CGameEffect(1);
    body->m_nType = 110;
    body->SetInteger(0, 0);
    body->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    c->m_appliedEffects.Add(body);
    c->m_nCurrentHitPoints = 6;
    EXPECT_EQ(c->m_pStats->GetSpellUsesLeft(kCosts10, 0, 0, 0), 1);
    EXPECT_EQ(Talent(c, 0xFFFF, -1).result, 0);
    c->m_nCurrentHitPoints = 7;
    EXPECT_EQ(Talent(c, 0xFFFF, -1).id, kCosts10);
    c->m_appliedEffects.Remove(body);
    delete body;
}

}  // namespace
