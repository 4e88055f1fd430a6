// The creature's equipment and weapon class, and its combat animations:
// attack choice, attack indices, reactions, the fire-and-forget records,
// driving, and the conjure and cast visuals' timers.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCCreatureAppearance.h"
#include "CQVCCreatureServices.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CQVCSpellCastVisual.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "RecordingModel.h"
#include "TwinWorld.h"
#include "TwoDAWriter.h"
#include "WinRuntimeExtras.h"

namespace {

using twintest::RecordingWrapper;
using twintest::TwinWorld;

// An item with a settable base item type that logs the calls the creature makes on it, so a test
// can ask what equipping or combat did to it.
class FakeItem : public CQVCItem {
public:
    explicit FakeItem(uint32_t baseItem) { m_nBaseItem = baseItem; }
    // The call is qualified because virtual dispatch stops at this class during destruction. It
    // deletes the model and nulls the pointer before the base destructor runs, so the base finds
    // nothing left to delete.
    ~FakeItem() override { FakeItem::UnloadModel(); }
    void UnloadModel() override {
        // Counts calls, not models freed: a call with no model loaded still adds one, and deleting
        // the null pointer does nothing.
        ++m_nUnloads;
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
    // Keeps just the first argument, so a log of {1} means one call that switched the item on.
    void PowerItem(int on, int, int, int) override { m_vPowered.push_back(on); }
    void SpawnVisualEffect(const CQelString& visual, const char* node) override {
        // Joins effect and node as "visual@node", so one string comparison checks both.
        m_vSpawned.push_back(std::string(visual.CStr()) + "@" + node);
    }
    int m_nUnloads = 0;
    std::vector<int> m_vPowered;
    std::vector<std::string> m_vSpawned;
};

// A creature recording what its model-event code would play.
class CombatCreature : public CQVCCreature {
public:
    void PlaySoundSetSound(int entry, int) override { m_vShouts.push_back(entry); }
    std::vector<int> m_vShouts;
};

// Writes the cells out as 2DA text and parses that text back, so tests get a table that went
// through the real loader. The caller owns the result; SetUp hands it to the rules' arrays in
// place of the table it deletes.
C2DA* Load(std::vector<std::string> columns, std::vector<std::string> labels,
           std::vector<std::vector<std::string>> rows) {
    qeltest::TwoDATable table;
    table.columns = std::move(columns);
    table.rowLabels = std::move(labels);
    table.cells = std::move(rows);
    const std::string bytes = qeltest::WriteTwoDAText(table);
    C2DA* loaded = new C2DA();
    // The text lives in a local string, so the loader has to take what it needs during this call;
    // the buffer is gone once Load returns.
    loaded->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return loaded;
}

// Puts one creature, server id 1, into a small world with known base items and a known combat
// table. SetUp changes global state as well as the world, and TearDown has to put each of those
// globals back or later tests would run with them.
class CreatureCombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world = std::make_unique<TwinWorld>();
        // Base items 1 to 6 wield 1 to 6; 7 and 8 wield 4 and 2.
        CQVBaseItemArray* items = m_world->m_pRules->m_pBaseItemArray;
        // Swaps the whole array for ten fresh entries. The count below must match the allocation,
        // since valid indices are 0 to 9; entries 0 and 9 keep their defaults.
        delete[] items->m_pBaseItems;
        items->m_pBaseItems = new CQVBaseItem[10];
        items->m_nNumBaseItems = 10;
        for (int i = 1; i <= 6; ++i) {
            items->m_pBaseItems[i].m_nWeaponWield = static_cast<uint8_t>(i);
            // Types run from 11 to 16 so that they can't be mistaken for the wield values 1 to 6.
            // Items 7 and 8 are given no type here.
            items->m_pBaseItems[i].m_nWeaponType = static_cast<uint8_t>(10 + i);
        }
        items->m_pBaseItems[7].m_nWeaponWield = 4;
        items->m_pBaseItems[8].m_nWeaponWield = 2;
        CTwoDimArrays* arrays = m_world->m_pRules->m_p2DArrays;
        // Rows are attack animations and columns depend on the defender's weapon class. Row 122
        // has an empty cell under "8" so that a missing reaction can be tested next to row 387,
        // which has 318 there.
        delete arrays->m_pCombatAnimationsTable;
        arrays->m_pCombatAnimationsTable =
            Load({"2", "Dodge2", "Parry2", "Damage2", "8"}, {"122", "387"},
                 {{"301", "302", "303", "304", "****"}, {"311", "312", "313", "314", "318"}});
        m_saved = g_cQVCCreatureServices;
        // The fixture's fire-and-forget row counts as an attack.
        m_nSavedAttackColumn = CTwoDimArrays::COL2DA_ANIMATIONS_ATTACK;
        // The column index is a static shared by the whole process, which is why its old value is
        // kept in the fixture and restored in TearDown.
        CTwoDimArrays::COL2DA_ANIMATIONS_ATTACK = CTwoDimArrays::COL2DA_ANIMATIONS_FIREFORGET;
        m_creature = new CombatCreature();
        m_wrapper = m_world->Enter(m_creature, 1);
        // Row 0 loops (10000, 10001), row 1 is fire-and-forget (attacks).
        for (uint16_t a : {10000, 10001}) {
            m_wrapper->m_mRows[a] = twintest::kLoopingRow;
        }
        m_creature->SetLoopingAnimation(10000);
        // Set by hand so that the creature already stands in its looping animation when a test
        // starts, without a frame having to run first.
        m_creature->m_nCurrentAnimation = 10000;
        // 1 is the fade value at which the draw animation may play; the draw test switches it to 0
        // to see the animation held back.
        m_creature->m_nFadeState = 1;
    }
    void TearDown() override {
        CTwoDimArrays::COL2DA_ANIMATIONS_ATTACK = m_nSavedAttackColumn;
        g_cQVCCreatureServices = m_saved;
        // The world goes last, so its objects are torn down with the original services and column
        // index back in place. The tests don't delete the creatures and items they enter.
        m_world.reset();
    }
    FakeItem* NewItem(uint32_t baseItem, uint64_t serverId) {
        FakeItem* item = new FakeItem(baseItem);
        m_world->Enter(item, serverId);
        return item;
    }
    // Builds an attack record with a length of 1000 and the damage reaction 10014, which the
    // combat table turns into a concrete animation. The caller passes the record on to
    // AddFireForgetAnimation or links it into another record's chain, and doesn't free it.
    CQVCCombatAttackData* Attack(uint64_t target, uint16_t type, int ranged = 0) {
        auto* record = new CQVCCombatAttackData();
        record->m_nKind = CQVCCombatAttackData::kAttack;
        record->m_oidTarget = target;
        record->m_nAttackType = type;
        record->m_bRanged = ranged;
        record->m_nAnimationLength = 1000;
        record->m_nReactionAnimation = 10014;
        return record;
    }

    std::unique_ptr<TwinWorld> m_world;
    CQVCCreatureServices m_saved;
    int m_nSavedAttackColumn = -1;
    CombatCreature* m_creature = nullptr;
    RecordingWrapper* m_wrapper = nullptr;
};

// ---- Weapon class and equipping ----------------------------------------------------

TEST_F(CreatureCombatTest, WeaponClassFollowsTheHands) {
    struct Case {
        int right;  // base item, 0 for none
        int left;
        int expected;
    };
    // Expected values are weapon classes, not wield values. One right-hand item of wield 4, 5 or 6
    // gives 5, 7 or 9. Wield 2 paired with item 7 (wield 4) gives 6, and with item 8 (wield 2)
    // gives 4. A pair that doesn't fit, or an item in the left hand alone, gives 0, while two
    // empty hands give 8.
    const Case cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 5}, {5, 0, 7}, {6, 0, 9},
                          {2, 7, 6}, {2, 8, 4},  {2, 1, 0}, {0, 3, 0}, {0, 0, 8}};
    // Server ids start well above the creature's 1 and grow with each item, so no two objects in
    // the world share one.
    uint64_t next = 100;
    for (const Case& c : cases) {
        FakeItem* right = c.right != 0 ? NewItem(static_cast<uint32_t>(c.right), next++) : nullptr;
        FakeItem* left = c.left != 0 ? NewItem(static_cast<uint32_t>(c.left), next++) : nullptr;
        // Both slots are set in every case, with null emptying one, so nothing stays in hand from
        // the case before. The class is read after both calls because in between the new right
        // item is still paired with the old left one.
        m_creature->EquipToInventorySlot(0x10, right, 1);
        m_creature->EquipToInventorySlot(0x20, left, 1);
        EXPECT_EQ(m_wrapper->m_nWeaponWieldClass, c.expected) << c.right << "/" << c.left;
        // The type is checked for a lone right-hand item, where it must be the 10 + i set up in
        // SetUp; item 3, for example, gives 13.
        if (c.right != 0 && c.left == 0) {
            EXPECT_EQ(m_wrapper->m_nWeaponType, 10 + c.right);
        }
    }
}

TEST_F(CreatureCombatTest, MovingTheRightItemToTheLeftKeepsItEquipped) {
    FakeItem* blade = NewItem(2, 100);
    m_creature->EquipToInventorySlot(0x10, blade, 1);
    ASSERT_EQ(blade->GetEquippedBy(), m_creature->m_idSelf);
    // For a moment the blade sits in both slots. Clearing the right slot next must notice that the
    // left one still holds it, or the item would lose its owner and its model while in use.
    m_creature->EquipToInventorySlot(0x20, blade, 1);
    m_creature->EquipToInventorySlot(0x10, nullptr, 1);
    EXPECT_EQ(blade->GetEquippedBy(), m_creature->m_idSelf);
    EXPECT_EQ(blade->m_nUnloads, 0);
    EXPECT_NE(blade->GetModel(255, 1), nullptr);
    // Class 0, because a left-hand item with an empty right hand has no wield class.
    EXPECT_EQ(m_wrapper->m_nWeaponWieldClass, 0);
    // Taking it out of the last hand lets it go.
    m_creature->EquipToInventorySlot(0x20, nullptr, 1);
    // 0x7F000000 is the owner id of an item that nobody holds. The single unload shows that the
    // model went with the last slot and not with the earlier one.
    EXPECT_EQ(blade->GetEquippedBy(), 0x7F000000u);
    EXPECT_EQ(blade->m_nUnloads, 1);
}

TEST_F(CreatureCombatTest, DrawAnimationPlaysOnlyWhenShown) {
    for (uint8_t fade : {1, 0}) {
        // Empties the queue so that an animation from the shown pass can't be taken for one queued
        // in the hidden pass.
        m_creature->RemoveAllFireForgetAnimations();
        m_creature->m_nFadeState = fade;
        FakeItem* blade = NewItem(2, 200 + fade);
        m_creature->EquipToInventorySlot(0x10, blade, 0);
        // The count is tested first so that entry 0 isn't read from an empty queue, which is the
        // expected outcome for fade 0.
        const bool queued = m_creature->GetFireForgetQueueCount() > 0 &&
                            m_creature->GetFireForgetEntry(0).m_nAnimation == 10246;
        EXPECT_EQ(queued, fade == 1) << int(fade);
        // Leaves the hand empty so that the next pass draws a new blade instead of replacing one.
        m_creature->EquipToInventorySlot(0x10, nullptr, 1);
    }
}

TEST_F(CreatureCombatTest, CombatStatePowersTheWieldedItems) {
    FakeItem* blade = NewItem(2, 100);
    m_creature->EquipToInventorySlot(0x10, blade, 1);
    // Wielding powers the blade; the combat state does not without a twin.
    EXPECT_EQ(blade->m_vPowered, std::vector<int>{1});
    // Drops the entry made by equipping, so whatever is logged from here on comes from the combat
    // state calls.
    blade->m_vPowered.clear();
    m_creature->SetCombatState(1);
    // Entering combat twice and leaving once must end outside combat: the state is a flag, not a
    // counter.
    m_creature->SetCombatState(1);
    m_creature->SetCombatState(0);
    // No server creature: nothing is powered, but the look-at block follows.
    EXPECT_TRUE(blade->m_vPowered.empty());
    EXPECT_EQ(m_creature->m_bLookAtBlocked, 0);
    // The ready pose follows the same state: 10000 at rest and 10001 in combat.
    EXPECT_EQ(m_creature->GetPauseReadyAnimation(), 10000);
    m_creature->SetCombatState(1);
    EXPECT_EQ(m_creature->m_bLookAtBlocked, 1);
    EXPECT_EQ(m_creature->GetPauseReadyAnimation(), 10001);
}

TEST(CreatureForceGlow, BandsMeetWithoutDarkening) {
    struct Case {
        int g;
        float r, gr, b, t;
    };
    // Colour runs linearly inside a band. At 49, t is 0.9, so green is 0.65 + 0.35 x 0.9 = 0.965.
    // From 50 to 60, t falls from 1 to 0, so 55 gives 0.65 + 0.35 x 0.5 = 0.825 for red and green.
    // The rows at 49 and 50 check that green doesn't dip where the two bands meet.
    const Case cases[] = {{100, 0.01f, 0.05f, 1.0f, 1.0f}, {0, 1.0f, 0.05f, 0.01f, 1.0f},
                          {40, 1.0f, 0.65f, 0.65f, 0.0f},  {49, 1.0f, 0.965f, 0.965f, 0.9f},
                          {50, 1.0f, 1.0f, 0.9f, 1.0f},    {60, 0.65f, 0.65f, 0.9f, 0.0f},
                          {55, 0.825f, 0.825f, 0.9f, 0.5f}};
    for (const Case& c : cases) {
        float r = 0, gr = 0, b = 0, t = 0;
        CQVCCreature::GetPsiGlowColor(c.g, r, gr, b, t);
        EXPECT_NEAR(r, c.r, 1e-4f) << c.g;
        EXPECT_NEAR(gr, c.gr, 1e-4f) << c.g;
        EXPECT_NEAR(b, c.b, 1e-4f) << c.g;
        EXPECT_NEAR(t, c.t, 1e-4f) << c.g;
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
    // Every value of the 50 to 60 band stays between the neighbours.
    for (int g = 50; g <= 60; ++g) {
        float r = 0, gr = 0, b = 0, t = 0;
        CQVCCreature::GetPsiGlowColor(g, r, gr, b, t);
        // Red is 1.0 at 50 and 0.65 at 60, so a value outside that range would show as a flicker
        // as the number passes through the band. The margin absorbs float rounding.
        EXPECT_GE(r, 0.65f - 1e-4f) << g;
        EXPECT_LE(r, 1.0f + 1e-4f) << g;
    }
}

// ---- Attack choice ---------------------------------------------------------------

TEST_F(CreatureCombatTest, MeleeAttackTableDrawsItsRandomNumbersInOrder) {
    static const uint16_t kSingle[5] = {122, 123, 410, 411, 412};
    static const uint16_t kUnarmedFlurry[3] = {497, 498, 499};
    for (unsigned seed : {1u, 7u, 99u}) {
        // Takes the first two draws for this seed, then reseeds so that the calls under test meet
        // the same numbers. The first call must use draw one modulo 5 and the second draw two
        // modulo 3; an extra or swapped draw would pick other animations.
        srand_wincompatible(seed);
        const int r5 = rand_wincompatible() % 5;
        const int r3 = rand_wincompatible() % 3;
        srand_wincompatible(seed);
        EXPECT_EQ(m_creature->UpdateMeleeAttackData(10005, 0, 0, 2), kSingle[r5]);
        EXPECT_EQ(m_creature->UpdateMeleeAttackData(10005, 11, 0, 8), kUnarmedFlurry[r3]);
        // Power weapons of type 101 to 103 draw nothing.
        const int before = rand_wincompatible();
        srand_wincompatible(seed);
        rand_wincompatible();
        rand_wincompatible();
        EXPECT_EQ(m_creature->UpdateMeleeAttackData(10005, 101, 0, 3), 387);
        EXPECT_EQ(rand_wincompatible(), before);
    }
    EXPECT_EQ(m_creature->UpdateMeleeAttackData(10005, 220, 0, 1), 562);
    // An attack type without an entry yields 0, meaning no animation.
    EXPECT_EQ(m_creature->UpdateMeleeAttackData(10005, 999, 0, 2), 0);
    // Animation 10109 is the engaged attack, which works from an attack index instead of a draw.
    // With the index fixed at 3, the results differ by weapon class alone, or by the third
    // argument in the case of 169.
    m_creature->m_nAttackIndex = 3;
    EXPECT_EQ(m_creature->UpdateMeleeAttackData(10109, 0, 0, 2), 97);
    EXPECT_EQ(m_creature->UpdateMeleeAttackData(10109, 0, 0, 1), 88);
    EXPECT_EQ(m_creature->UpdateMeleeAttackData(10109, 0, 1, 3), 169);
    EXPECT_EQ(m_creature->UpdateMeleeAttackData(10109, 0, 0, 8), 248);
}

TEST_F(CreatureCombatTest, RangedAttacksByWeaponClass) {
    EXPECT_EQ(m_creature->UpdateRangedAttackData(18, 5), 362);
    EXPECT_EQ(m_creature->UpdateRangedAttackData(26, 9), 353);
    EXPECT_EQ(m_creature->UpdateRangedAttackData(1, 7), 239);
    // Class 8 is empty hands and class 4 a pair of wield 2 items. Neither shoots, so both give 0
    // whatever the first argument is.
    EXPECT_EQ(m_creature->UpdateRangedAttackData(18, 8), 0);
    EXPECT_EQ(m_creature->UpdateRangedAttackData(20, 4), 0);
}

TEST_F(CreatureCombatTest, EngagedAttacksNeverRepeatAnIndex) {
    srand_wincompatible(12345);
    int previous = -1;
    for (int i = 0; i < 1000; ++i) {
        // Every seventh pass also forbids the index after the previous one, so two of the five are
        // ruled out and three remain; -1 forbids nothing extra. If the previous index was 4, (4 +
        // 1) % 5 forbids 0.
        const int avoid = i % 7 == 0 ? (previous + 1) % 5 : -1;
        // The previous index isn't passed in, so the creature has to remember its last choice
        // between calls.
        const int index = m_creature->ResolveAttackIndex(10109, 0, avoid);
        ASSERT_NE(index, previous) << i;
        ASSERT_NE(index, avoid) << i;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 5);
        previous = index;
    }
    // Outside the engaged animation the choice is between two indices, not five.
    const int other = m_creature->ResolveAttackIndex(10005, 0, -1);
    EXPECT_TRUE(other == 0 || other == 1);
}

TEST_F(CreatureCombatTest, ReactionsComeFromTheCombatTable) {
    // The attack picks the row, and the reaction with the defender's class picks the column: 10011
    // reads "Dodge2", 10012 "Parry2", 10014 "Damage2" and 10013 the plain class column. 10001 is
    // no reaction and comes back unchanged. An empty cell, as for 122 against class 8, or an
    // absent row such as 500 gives 0.
    EXPECT_EQ(m_creature->ResolveReactionAnimation(122, 10011, 2), 302);
    EXPECT_EQ(m_creature->ResolveReactionAnimation(122, 10012, 2), 303);
    EXPECT_EQ(m_creature->ResolveReactionAnimation(387, 10014, 2), 314);
    EXPECT_EQ(m_creature->ResolveReactionAnimation(387, 10013, 8), 318);
    EXPECT_EQ(m_creature->ResolveReactionAnimation(387, 10001, 2), 10001);
    EXPECT_EQ(m_creature->ResolveReactionAnimation(122, 10013, 8), 0);
    EXPECT_EQ(m_creature->ResolveReactionAnimation(500, 10011, 2), 0);
}

// ---- Records ---------------------------------------------------------------------------

TEST_F(CreatureCombatTest, AttackRecordQueuesAttackAndReaction) {
    CombatCreature* target = new CombatCreature();
    RecordingWrapper* targetWrapper = m_world->Enter(target, 2);
    targetWrapper->m_mRows[10000] = twintest::kLoopingRow;
    // The target's own class selects the reaction column, while the attacker's class 3 with type
    // 101 selects attack 387. Row 387 under "Damage2" is the 314 expected below.
    targetWrapper->m_nWeaponWieldClass = 2;
    target->SetLoopingAnimation(10000);
    target->m_nCurrentAnimation = 10000;
    m_wrapper->m_nWeaponWieldClass = 3;
    // The animation is 2000 long but the record allows 1000, so it has to play at 2000 / 1000 =
    // 2.0 times normal speed to fit.
    m_wrapper->m_mLengths[387] = 2000.0f;
    m_creature->AddFireForgetAnimation(10005, Attack(target->m_idSelf, 101), 1);
    ASSERT_EQ(m_creature->GetFireForgetQueueCount(), 1);
    EXPECT_EQ(m_creature->GetFireForgetEntry(0).m_nAnimation, 387);
    EXPECT_EQ(m_creature->GetFireForgetEntry(0).m_nDuration, 1000u);
    EXPECT_FLOAT_EQ(m_creature->GetFireForgetEntry(0).m_fSpeed, 2.0f);
    ASSERT_EQ(target->GetFireForgetQueueCount(), 1);
    EXPECT_EQ(target->GetFireForgetEntry(0).m_nAnimation, 314);

    // A reaction of 10001 is never queued on the target.
    auto* ready = Attack(target->m_idSelf, 101);
    ready->m_nReactionAnimation = 10001;
    m_creature->AddFireForgetAnimation(10005, ready, 1);
    EXPECT_EQ(target->GetFireForgetQueueCount(), 1);

    // An unknown target drops the record with no animation.
    const int queued = m_creature->GetFireForgetQueueCount();
    m_creature->AddFireForgetAnimation(10005, Attack(0x7F000123, 101), 1);
    EXPECT_EQ(m_creature->GetFireForgetQueueCount(), queued);
}

TEST_F(CreatureCombatTest, LeadInTimedAndOtherRecordsAreFreedAtOnce) {
    m_wrapper->m_mLengths[10219] = 800.0f;
    m_wrapper->m_mLengths[10300] = 500.0f;
    auto* lead = new CQVCCombatAttackData();
    lead->m_nKind = CQVCCombatAttackData::kLeadIn;
    lead->m_nReactionAnimation = 10300;
    lead->m_nReactionLength = 200;
    lead->m_pNextAttack = new CQVCCombatAttackData();  // freed with its chain
    m_creature->AddFireForgetAnimation(10219, lead, 1);
    ASSERT_EQ(m_creature->GetFireForgetQueueCount(), 2);
    EXPECT_EQ(m_creature->GetFireForgetEntry(0).m_nDuration, 1000u);
    EXPECT_EQ(m_creature->GetFireForgetEntry(1).m_nAnimation, 10300);
    // 200 of extra length plus the 800 of the lead-in animation 10219. The follow-up's own length
    // of 500 doesn't enter into it.
    EXPECT_EQ(m_creature->GetFireForgetEntry(1).m_nDuration, 1000u);
    auto* timed = new CQVCCombatAttackData();
    timed->m_nKind = CQVCCombatAttackData::kTimed;
    timed->m_nAnimationLength = 400;
    m_creature->AddFireForgetAnimation(10219, timed, 1);
    auto* other = new CQVCCombatAttackData();
    other->m_nKind = 9;
    m_creature->AddFireForgetAnimation(10219, other, 1);
    // Two entries come from the lead-in, and the two records after it add one between them.
    ASSERT_EQ(m_creature->GetFireForgetQueueCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // A queue entry that still pointed at one of these records would be left with a dangling
        // pointer, since they are freed while being added.
        EXPECT_EQ(m_creature->GetFireForgetEntry(i).m_pData, nullptr) << i;
    }
    // The sanitizers report a second free or a leak.
}

// Lengths divided by any speed, and lengths from the tables, become times
// the queue's timers hold: 0 for NaN and below, at most ten minutes.
TEST_F(CreatureCombatTest, AnimationTimesHoldToWhatTheTimersPlay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Duration is length over the size of the speed, so -2 halves 800 to 400, and a speed of 0
    // counts as 1. At 4.66e-7 the quotient is about 1.7 billion and is cut to 600000; at 2e12 it
    // falls below one and becomes 0.
    const struct {
        float speed, length;
        uint32_t duration;
    } cases[] = {
        {1.0f, 800.0f, 800},        {-2.0f, 800.0f, 400},     {0.0f, 800.0f, 800},
        {4.66e-7f, 800.0f, 600000}, {2e12f, 800.0f, 0},       {1.0f, nan, 0},
        {1.0f, 1e12f, 600000},      {1.0f, -5.0f, 0},
    };
    for (const auto& c : cases) {
        m_creature->RemoveAllFireForgetAnimations();
        m_creature->m_fAnimationSpeed = c.speed;
        m_wrapper->m_mLengths[10300] = c.length;
        m_creature->AddFireForgetAnimation(10300, nullptr, 0);
        ASSERT_EQ(m_creature->GetFireForgetQueueCount(), 1);
        EXPECT_EQ(m_creature->GetFireForgetEntry(0).m_nDuration, c.duration) << c.speed << " " << c.length;
    }
    // A lead-in's follow-up: the extra length plus a table length.
    m_creature->RemoveAllFireForgetAnimations();
    m_creature->m_fAnimationSpeed = 1.0f;
    // 1e10 is more than 32 bits can hold, so the sum has to be limited while it is still a float;
    // converting first would be undefined behaviour.
    m_wrapper->m_mLengths[10219] = 1e10f;
    auto* lead = new CQVCCombatAttackData();
    lead->m_nKind = CQVCCombatAttackData::kLeadIn;
    lead->m_nReactionAnimation = 10300;
    lead->m_nReactionLength = 200;
    m_creature->AddFireForgetAnimation(10219, lead, 1);
    ASSERT_EQ(m_creature->GetFireForgetQueueCount(), 2);
    EXPECT_EQ(m_creature->GetFireForgetEntry(1).m_nDuration, 600000u);
}

TEST_F(CreatureCombatTest, PlayingAnAttackCopiesItsRecordWithoutTheChain) {
    CombatCreature* target = new CombatCreature();
    m_world->Enter(target, 2);
    m_wrapper->m_nWeaponWieldClass = 3;
    m_wrapper->m_mRows[387] = twintest::kFireForgetRow;
    auto* first = Attack(target->m_idSelf, 101);
    // A recognisable value that shows the current attack data was really copied from this record.
    first->m_nTotalDamage = 7;
    first->m_pNextAttack = Attack(target->m_idSelf, 101);
    m_creature->AddFireForgetAnimation(10005, first, 1);
    m_creature->AnimateFireAndForget();
    EXPECT_EQ(m_creature->GetCurrentAnimation(), 387);
    EXPECT_EQ(m_creature->GetFireForgetQueueCount(), 0);
    EXPECT_EQ(m_creature->m_pCurrentAttackData->m_nTotalDamage, 7);
    // The copy must not point at the chain, because the chain belongs to the record that was
    // queued and two owners would free it twice. m_bHasNext keeps the fact that another attack
    // followed.
    EXPECT_EQ(m_creature->m_pCurrentAttackData->m_pNextAttack, nullptr);
    EXPECT_EQ(m_creature->m_pCurrentAttackData->m_bHasNext, 1);
}

// ---- Driving ---------------------------------------------------------------------------

TEST_F(CreatureCombatTest, DriveTableChoosesTheMovement) {
    CQVCCreatureAppearance* look = m_creature->m_pAppearance;
    look->m_fDriveMaxSpeed = 5.0f;
    look->m_fDriveAnimWalk = 2.0f;
    look->m_fDriveAnimRun = 4.0f;
    m_wrapper->m_mLengths[10002] = 1000.0f;
    m_wrapper->m_mLengths[10004] = 800.0f;
    m_wrapper->m_mLengths[10133] = 1000.0f;
    struct Case {
        float c, d;
        int activity;
        uint16_t expected;
        float speed;
    };
    // Turning and backward cases divide by the top speed of 5: a turn of 2 gives 0.4 and -1 gives
    // -0.2. Moving backward swaps the turn animations, so a positive second value gives 10103
    // instead of 10102. For walking, 3 / (2 / (1000 x 0.001)) = 1.5; for running, 3.5 / (4 / 0.8)
    // = 0.7. Stealth cuts 3.5 to the walk value of 2, giving 2 / 2 = 1.0.
    const Case cases[] = {
        {1.0f, 2.0f, 0, 10102, 0.4f},   {1.0f, -2.0f, 0, 10103, 0.4f},  {0.0f, 1.0f, 0, 10104, 0.2f},
        {0.0f, -1.0f, 0, 10105, 0.2f},  {-1.0f, 0.0f, 0, 10004, -0.2f}, {-1.0f, 1.0f, 0, 10103, -0.2f},
        {-1.0f, -1.0f, 0, 10102, -0.2f},
        // Walk up to 0.6 x 5 = 3, run above: c / (N / (L x 0.001)).
        {3.0f, 0.0f, 0, 10002, 1.5f},   {3.5f, 0.0f, 0, 10004, 0.7f},
        // Stealth walks at most at the walk value.
        {3.5f, 0.0f, 1, 10133, 1.0f},
    };
    for (const Case& c : cases) {
        m_creature->m_nActivityFlags = static_cast<uint16_t>(c.activity);
        m_creature->SetQVAnimationSpeed(c.c, c.d);
        // Each case starts from standing, so the movement chosen by the case before has no
        // influence.
        m_creature->m_nCurrentAnimation = 10000;
        m_creature->DriveAnimationUpdate();
        EXPECT_EQ(m_creature->m_nDriveAnimation, c.expected) << c.c << "," << c.d;
        EXPECT_NEAR(m_creature->m_fAnimationSpeed, c.speed, 1e-4f) << c.c << "," << c.d;
    }
    // An injured party member limps and runs injured: a stand-in server
    // object that only the test's own calls look at.
    const CQVCObjectServices savedObjects = g_cQVCObjectServices;
    // The server object attached below is really an int, so a callback that read through it would
    // touch invalid memory. These two are switched off, and the creature services are cleared down
    // to two lambdas that ignore their argument.
    g_cQVCObjectServices.IsCreatureDown = nullptr;
    g_cQVCObjectServices.DetachServerObject = nullptr;
    g_cQVCCreatureServices = CQVCCreatureServices();
    g_cQVCCreatureServices.IsInjured = [](CQVSObject*) { return 1; };
    g_cQVCCreatureServices.GetAIState = [](CQVSObject*) -> uint32_t { return 0x2; };
    int standIn = 0;
    m_creature->AttachmentFromServerObject(reinterpret_cast<CQVSObject*>(&standIn));
    m_creature->m_bInParty = 1;
    m_creature->m_nActivityFlags = 0;
    // 3.0 is at the walk limit and 3.5 above it, so the pair covers the injured walk, 10093, and
    // the injured run, 10094.
    for (float c : {3.0f, 3.5f}) {
        m_creature->SetQVAnimationSpeed(c, 0.0f);
        m_creature->DriveAnimationUpdate();
        EXPECT_EQ(m_creature->m_nDriveAnimation, c < 3.2f ? 10093 : 10094) << c;
    }
    m_creature->m_bInParty = 0;
    // Must come before the saved services return and before the int goes out of scope; otherwise
    // real callbacks could be given its address.
    m_creature->DetachFromServerObject();
    g_cQVCObjectServices = savedObjects;
}

// ---- Cast visuals ------------------------------------------------------------------------

TEST_F(CreatureCombatTest, StopFlagTimersClearConjureThenCastModels) {
    AnimModelFactory old = g_pfnNewAnimModel;
    // The lambda captures nothing, so it converts to the plain function pointer the hook needs.
    // With it in place the visuals build recording models, which makes the downcast of the head
    // model below valid.
    g_pfnNewAnimModel = [](const char* model, const char* object) -> COzmObject* {
        return new qeltest::RecordingModel(model, object);
    };
    CQVCSpellCastVisual& visual = *m_creature->m_pCastVisual;
    visual.LoadConjureVisual(CResRef("vhead"), CResRef("vhand"), CResRef("vground"), CResRef(), CResRef(),
                             m_creature);
    visual.LoadCastVisual(CResRef("chead"), CResRef(), CResRef("cground"), m_creature);
    ASSERT_NE(visual.m_pHeadConjure, nullptr);
    ASSERT_NE(visual.m_pHeadCast, nullptr);
    EXPECT_EQ(visual.m_pHandCast, nullptr);
    auto* head = static_cast<qeltest::RecordingModel*>(visual.m_pHeadConjure);
    EXPECT_EQ(head->m_sObject, "conjurevisual");
    EXPECT_EQ(head->m_sParentPart, "headconjure");
    EXPECT_EQ(head->m_vPlays.back().name, "fade");
    visual.m_nConjureTimeLeft = 5000;
    visual.m_nCastTimeLeft = 5000;
    visual.m_bStop = 1;
    // The timers run one after the other. Conjure loses 1000 a frame and reaches 0 in frame 5,
    // when its models go; the cast timer starts counting after that and ends in frame 10. Had both
    // counted together, the cast head would be gone by frame 5 too.
    for (int frame = 1; frame <= 10; ++frame) {
        visual.UpdateTimer(1000);
        EXPECT_EQ(visual.m_pHeadConjure == nullptr, frame >= 5) << frame;
        EXPECT_EQ(visual.m_pHeadCast == nullptr, frame >= 10) << frame;
    }
    EXPECT_EQ(visual.m_bStop, 0);
    // A fade event from a model that is not a conjure model changes nothing.
    qeltest::RecordingModel stranger;
    // The handler receives the visual as untyped context and has to match the model against its
    // own conjure models before it sets a done flag.
    CQVCSpellCastVisual::FadeAnimDoneEvent(&stranger, "donefade", &visual);
    EXPECT_EQ(visual.m_bHeadFadeDone, 0);
    g_pfnNewAnimModel = old;
}

}  // namespace
