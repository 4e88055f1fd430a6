// Hit points, damage, healing, death and resurrection; saving throws;
// modifier effects; death experience; diseases and poisons; and the
// delivery of a landed hit as damage. Effects go through the running
// server's handler table; posted events are delivered by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CFactionManager.h"
#include "CGameEffect.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CQVItemProperty.h"
#include "CQVPartyTable.h"
#include "CQVSItem.h"
#include "CQVSPlayer.h"
#include "CQVClass.h"
#include "CQVLevelStats.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSModule.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;
using H = CQVSEffectListHandler;

// Row labels are the row numbers as text, "0", "1" and so on, so each table built here is
// addressed by row number. The labels follow the number of cell rows. Nothing checks that a row is
// as wide as the column list, so the caller has to keep the two in step.
TwoDATable DamageAndDeathRows(std::vector<std::string> columns, std::vector<std::vector<std::string>> cells) {
    TwoDATable table;
    table.columns = std::move(columns);
    table.cells = std::move(cells);
    for (size_t i = 0; i < table.cells.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    return table;
}

// Starts from the default creature rules and replaces only the tables the cases below calculate
// with. Many expected numbers come straight from these cells, so changing a cell means working
// through the cases that read it.
qeltest::SandboxRules DamageAndDeathRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    // Experience: every level row gives 100 + level for challenge 0, 200
    // for challenge 1.
    std::vector<std::string> xpColumns;
    // The column labels run from 1 to 31 while the cells are indexed from 0 to 30. Challenge 0 is
    // therefore the column labelled "1", and each row needs exactly 31 cells.
    for (int c = 1; c <= 31; ++c) {
        xpColumns.push_back(std::to_string(c));
    }
    std::vector<std::vector<std::string>> xpRows;
    for (int level = 0; level <= 30; ++level) {
        std::vector<std::string> row(31, "0");
        row[0] = std::to_string(100 + level);
        row[1] = "200";
        xpRows.push_back(row);
    }
    rules.tables["XPTable"] = DamageAndDeathRows(xpColumns, xpRows);
    std::vector<std::vector<std::string>> npc(15, std::vector<std::string>{"100"});
    // Row 14 is the party bonus in percent, here 10 for each member. The other fourteen rows hold
    // 100, so they leave an amount as it is. With one member, 102 becomes 102 x 1.1 = 112.2.
    npc[14] = {"10"};
    rules.tables["NPC"] = DamageAndDeathRows({"PercentXP"}, npc);
    // One poison, row 0: each dose costs 3 hit points and 2 Strength, with a duration of 60 and a
    // period of 20. The other abilities stay at 0, so a dose makes a single kind of ability
    // decrease, which the poison case can count.
    rules.tables["poison"] = DamageAndDeathRows({"DAM_HP", "DAM_FP", "DAM_STR", "DAM_DEX", "DAM_CON",
                                                 "DAM_INT", "DAM_WIS", "DAM_CHR", "DURATION", "PERIOD"},
                                                {{"3", "0", "2", "0", "0", "0", "0", "0", "60", "20"}});
    rules.tables["disease"] =
        DamageAndDeathRows({"Subs_Save", "24_Hour_Script", "End_Incu_Script", "Dice_1", "Dam_1", "Type_1"},
                           {{"15", "****", "****", "6", "2", "2"}});
    // Row 0 leaves damage as it is and row 1 doubles it. Build selects difficulty 0, so damage is
    // unscaled until a case sets the level to 1.
    rules.tables["difficultyopt"] = DamageAndDeathRows({"MULTIPLIER"}, {{"1"}, {"2"}});
    rules.appearance = DamageAndDeathRows({"BLOODCOLR", "DestroyObjectDelay"}, {{"R", "5"}});
    // On-hit kinds: only the sleep row (0) takes chance and rounds from the
    // duration table; its row 0 is sure and lasts 2 rounds.
    std::vector<std::vector<std::string>> onHit(12, std::vector<std::string>{"0"});
    onHit[0] = {"1"};
    rules.tables["IPRP_ONHIT"] = DamageAndDeathRows({"Param1ResRef"}, onHit);
    rules.tables["IPRP_ONHITDUR"] = DamageAndDeathRows({"EffectChance", "DurationRounds"}, {{"100", "2"}});
    // The only base item is row 0, which is why the sword below uses base item 0. Its slot mask 48
    // is 0x10 + 0x20, and the on-hit case equips it in 0x10.
    rules.tables["BASEITEMS"] = DamageAndDeathRows(
        {"label", "ItemType", "WeaponWield", "WeaponType", "DamageFlags", "RangedWeapon", "NumDice",
         "DieToRoll", "CritThreat", "CritHitMult", "WeaponSize", "EquipableSlots"},
        {{"sword", "4", "1", "1", "4", "0", "1", "8", "2", "2", "2", "48"}});
    return rules;
}

// Shared ground for the cases: a sandbox built on the rules above, makers for creatures and
// effects, and helpers that drain the event queue and fix the dice. Tests call these helpers
// directly, and most then read the creature's fields rather than any return value.
class DamageAndDeathTest : public ::testing::Test {
protected:
    void SetUp() override { Build(DamageAndDeathRules()); }
    // The sandbox on the rules, with the tables these cases read loaded.
    void Build(const qeltest::SandboxRules& rules) {
        // The old sandbox must be gone before the next one is built. With reset(new ...) alone the
        // new one would be constructed first, two would exist at once, and the old destructor
        // would run over what the new one had just set up. One case calls Build a second time, so
        // this does happen.
        sandbox.reset();
        sandbox.reset(new CreatureSandbox(rules));
        // The table pointer is read through g_pRules after the sandbox is built, and must not be
        // kept across a second Build. The tables named in the rules are only text until these
        // calls load them.
        CTwoDimArrays* tables = g_pRules->m_p2DArrays;
        tables->Load2DArrays_XpBase();
        tables->Load2DArrays_NPC();
        tables->Load2DArrays_Poison();
        tables->Load2DArrays_Disease();
        tables->Load2DArrays_DifficultyOptions();
        tables->Load2DArrays_OnHit();
        tables->Load2DArrays_OnHitDuration();
        g_pRules->m_pBaseItemArray->Load();
        // Level n begins at n x 1000 points. The experience cases rely on this: 2500 lies between
        // 2000 and 3000, so their player counts as level 2 and reads row 2 of the experience
        // table.
        for (int level = 0; level <= CQVRules::kNumExperienceLevels - 1; ++level) {
            g_pRules->m_nExperienceTable[level] = level * 1000;
        }
        sandbox->Internal()->m_pServerInfo->m_nDifficultyLevel = 0;
        // With every difficulty option at 0, the option that holds a player at 1 hit point is off
        // until a case turns it on.
        std::memset(g_pRules->m_nDifficultySettings, 0, sizeof(g_pRules->m_nDifficultySettings));
        // The result is dropped on purpose: whatever was posted during the build should not be
        // mistaken for an event that a case caused.
        sandbox->TakeEvents();
    }
    // Items go first, while the sandbox they were created in still exists. The generator is then
    // seeded with 1 again, because SeedD20 leaves its own seed in state that outlives the fixture,
    // and the next test's rolls would otherwise depend on which test ran before it.
    void TearDown() override {
        for (CQVSItem* item : items) {
            delete item;
        }
        sandbox.reset();
        srand_wincompatible(1);
    }

    // A creature that is no player character: its maximum is its base hit
    // points at level 1 with no Constitution modifier.
    CQVSCreature* Npc(int hp, float x = 5.0f) {
        // The creature starts at full health, as base and current hit points get the same value.
        // Cases with several creatures pass different x values to keep them apart; y is 5
        // throughout.
        CQVSCreature* c = sandbox->NewCreature(sandbox->Area(), x, 5.0f);
        c->m_pStats->m_bIsPC = 0;
        c->m_nMultiplierSet = 0;
        c->m_nBaseHitPoints = hp;
        c->m_nCurrentHitPoints = hp;
        return c;
    }
    // Fills the integers from slot 0 upwards. The count must be at least as large as the list, and
    // slots beyond the list are not written here. ApplyEffect keeps the very object it is given
    // for a lasting effect: cases read changed integers through their pointer afterwards, or hand
    // it to RemoveEffect, and do not delete it.
    static CGameEffect* Effect(uint16_t type, std::initializer_list<int32_t> ints, int count = 8,
                               uint16_t duration = CGameEffect::DURATION_TYPE_PERMANENT) {
        CGameEffect* e = new CGameEffect(1);
        e->m_nType = type;
        e->SetDurationType(duration);
        e->SetNumIntegers(count);
        int i = 0;
        for (int32_t v : ints) {
            e->SetInteger(i++, v);
        }
        return e;
    }
    // A damage effect as the script command makes it: amount of one kind.
    static CGameEffect* ScriptDamage(int amount, int flag, uint64_t creator = 0x7F000000) {
        // Slots 0 to 14 first become -1, then the slot of the damage kind and slot 14, the total,
        // get the amount. The loop has to come first because it also covers slot 14. For 10 points
        // of fire, slots 8 and 14 hold 10 and the rest of that range stays -1. Slot 19, which
        // marks combat damage, is left to the caller.
        CGameEffect* e = Effect(H::EFFECT_DAMAGE, {}, 21, CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        for (int i = 0; i <= 14; ++i) {
            e->SetInteger(i, -1);
        }
        e->SetInteger(CQVSCombatAttackData::DamageIndex(static_cast<uint16_t>(flag)), amount);
        e->SetInteger(14, amount);
        e->SetInteger(16, 1000);
        e->SetInteger(17, flag);
        e->m_oidCreator = creator;
        return e;
    }
    // Counts applied effects by exact type, adding 1 for each match. A linked or derived effect of
    // another type does not count.
    int Count(CQVSObject* o, uint16_t type) {
        int n = 0;
        for (int i = 0; i < o->m_appliedEffects.m_nCount; ++i) {
            n += o->m_appliedEffects[i]->m_nType == type;
        }
        return n;
    }
    // Delivers every queued event to its object; the kinds and targets seen.
    std::vector<std::pair<uint32_t, uint64_t>> Deliver() {
        // Runs until the queue gives nothing more, so events that a handler posts along the way
        // can be picked up by the same loop. The pairs are recorded before handling, and therefore
        // list events that were not handed to a creature too.
        std::vector<std::pair<uint32_t, uint64_t>> seen;
        CServerAIMaster* master = sandbox->Internal()->m_pServerAIMaster;
        uint32_t day = 0, time = 0, kind = 0;
        uint64_t caller = 0, target = 0;
        void* data = nullptr;
        while (master->GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
            seen.push_back({kind, target});
            CGameObject* object = sandbox->Internal()->GetGameObject(target);
            CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
            // Destroy events are recorded but not carried out, so a dead creature can still be
            // examined by the case. The event data needs an owner on both paths: the handler
            // receives it here, and the other branch deletes it.
            if (creature != nullptr && kind != CServerAIMaster::EVENT_DESTROY_OBJECT) {
                creature->EventHandler(kind, caller, data, day, time);
            } else {
                CServerAIMaster::DeleteEventData(kind, data);
            }
        }
        return seen;
    }
    // Seeds the generator so that the next d20 is the roll.
    static void SeedD20(int roll) {
        // Tries seeds until the first d20 gives the wanted roll, then sets the same seed again
        // because the trial has used that roll up. Call it directly before the throw: any other
        // roll in between would take the number. If no seed fits, FAIL leaves only this function
        // and the calling test goes on.
        for (unsigned seed = 1; seed < 100000; ++seed) {
            srand_wincompatible(seed);
            if (g_pRules->RollDice(1, 20) == roll) {
                srand_wincompatible(seed);
                return;
            }
        }
        FAIL() << "no seed";
    }

    // Owns the server, its areas and its creatures for one test. Creature pointers are valid only
    // until the next Build or the end of the test.
    std::unique_ptr<CreatureSandbox> sandbox;
    // Items a case has made with new. Creatures and containers refer to them by id, so the fixture
    // keeps the pointers and deletes them in TearDown.
    std::vector<CQVSItem*> items;
};

// ---- Hit points and DoDamage ----

TEST_F(DamageAndDeathTest, MaximumHitPointsFollowLevelConstitutionAndFeats) {
    CQVSCreature* c = Npc(0);
    // At level 5 with a modifier of -2 the Constitution part is -10. A base of 0 gives -10, which
    // is raised to the level, 5. A base of 20 gives 10, and the feat adds 2 x 5 for 20.
    c->m_pStats->SetClassLevel(0, 5);
    c->m_pStats->m_nConstitutionModifier = -2;
    EXPECT_EQ(c->GetMaxHitPoints(1), 5) << "base + Con x level below the level: the level";
    c->m_nBaseHitPoints = 20;
    EXPECT_EQ(c->GetMaxHitPoints(1), 10);
    c->m_pStats->m_lstFeats.push_back(95);
    EXPECT_EQ(c->GetMaxHitPoints(1), 20) << "feat 95 adds 2 a level";

    // A player character sums its recorded rolls, each at least 1.
    CQVSCreature* pc = sandbox->NewCreature(sandbox->Area(), 2.0f, 2.0f);
    // NewCreature is used directly because Npc would clear the player character flag. The floor of
    // 1 applies to each level on its own: 8 - 2 = 6 and 1 - 2 = -1, raised to 1, for 7 together. A
    // floor on the sum alone would give 5.
    pc->m_pStats->m_nConstitutionModifier = -2;
    pc->m_pStats->m_lstLevelStats[0]->m_nHitDie = 8;
    pc->m_pStats->m_lstLevelStats.push_back(new CQVLevelStats());
    pc->m_pStats->m_lstLevelStats[1]->m_nHitDie = 1;
    EXPECT_EQ(pc->GetMaxHitPoints(1), 6 + 1);
}

// Checks that the sum is worked out in a wider type and limited afterwards. In the second row 127
// x 254 + 1000 = 33258 is cut to 32767. In the third, -128 x 254 - 32000 = -64512 would wrap in 16
// bits to 1024, a believable total above the level, so limiting after the wrap would be too late.
TEST_F(DamageAndDeathTest, MaximumHitPointsHoldAtTheEdgeOfTheirRange) {
    struct Case {
        int level, con, base, expected;
    } cases[] = {
        {254, 5, 32000, 32767},    // 5 x 254 + 32000 would wrap to -32266
        {254, 127, 1000, 32767},
        {254, -128, -32000, 254},  // below the level: the level
        {10, 2, 100, 120},
    };
    CQVSCreature* c = Npc(0);
    for (const Case& k : cases) {
        c->m_pStats->SetClassLevel(0, static_cast<uint8_t>(k.level));
        c->m_pStats->m_nConstitutionModifier = static_cast<int8_t>(k.con);
        c->m_nBaseHitPoints = k.base;
        EXPECT_EQ(c->GetMaxHitPoints(1), k.expected) << k.level << " " << k.con << " " << k.base;
    }
}

// Effects are used up in the order they were applied, and the creature's total must follow them.
// Damage 10 against 4 + 3 removes both effects and costs 3 real points, 100 to 97. Against 12 + 5
// the first drops to 2 and the second keeps its 5.
TEST_F(DamageAndDeathTest, TemporaryHitPointsAbsorbDamageInOrder) {
    struct Case {
        int first, second, damage;
        int left, firstLeft, secondLeft, hp;
    } cases[] = {
        {4, 3, 10, 0, -1, -1, 97},  // both used up, 3 passes on
        {12, 5, 10, 7, 2, 5, 100},  // the first absorbs it all
    };
    for (const Case& t : cases) {
        CQVSCreature* c = Npc(100);
        CGameEffect* a = Effect(H::EFFECT_TEMPORARY_HITPOINTS, {t.first});
        CGameEffect* b = Effect(H::EFFECT_TEMPORARY_HITPOINTS, {t.second});
        c->ApplyEffect(a, 0, 0);
        c->ApplyEffect(b, 0, 0);
        ASSERT_EQ(c->m_nTemporaryHitPoints, t.first + t.second);
        c->DoDamage(t.damage, 1);
        EXPECT_EQ(c->m_nTemporaryHitPoints, t.left) << t.first;
        EXPECT_EQ(c->m_nCurrentHitPoints, t.hp) << t.first;
        EXPECT_EQ(Count(c, H::EFFECT_TEMPORARY_HITPOINTS), t.firstLeft < 0 ? 0 : 2);
        // A value of -1 in the table means that the effect is gone. Its pointer must then not be
        // read, since the creature has already dropped the effect.
        if (t.firstLeft >= 0) {
            EXPECT_EQ(a->GetInteger(0), t.firstLeft);
            EXPECT_EQ(b->GetInteger(0), t.secondLeft);
        }
    }
}

TEST_F(DamageAndDeathTest, DifficultyScalesPartyDamageAndMayHoldThePlayerAtOne) {
    // Difficulty 1 doubles the damage: 2 becomes 4, and 5 - 4 leaves 1 without any hold. The
    // second blow would be 40 and end at -35, so there the 1 can only come from the option.
    // Controlled by the player is what makes this creature subject to scaling.
    CQVSCreature* player = Npc(5);
    player->m_bPlayerControlled = 1;
    sandbox->Internal()->m_pServerInfo->m_nDifficultyLevel = 1;  // MULTIPLIER 2
    player->DoDamage(2, 1);
    EXPECT_EQ(player->m_nCurrentHitPoints, 1);
    player->m_nCurrentHitPoints = 5;
    g_pRules->m_nDifficultySettings[1][5] = 1;
    player->DoDamage(20, 1);
    EXPECT_EQ(player->m_nCurrentHitPoints, 1) << "option 5 holds the player at 1";
    // Others take damage unscaled, times the global multiplier.
    CQVSCreature* other = Npc(50, 7.0f);
    other->DoDamage(20, 1);
    EXPECT_EQ(other->m_nCurrentHitPoints, 30);
    // This multiplier is a global outside the fixture, so it is set back to 1 right after the one
    // call that needs it. The blow of 5 counts as 10 and takes the creature from 30 to 20, while
    // difficulty 1 is still set and does not apply to it.
    g_nIncreaseDamage = 2;
    other->DoDamage(5, 1);
    g_nIncreaseDamage = 1;
    EXPECT_EQ(other->m_nCurrentHitPoints, 20);
}

// ---- Saving throws ----

TEST_F(DamageAndDeathTest, SavesAddTheCappedEffectBonusAndTheRoomsRating) {
    CQVSCreature* c = Npc(10);
    // Sets the save to exactly 5 whatever the sandbox's default creature brings along, and the
    // next line confirms it before anything is calculated from it.
    c->m_pStats->m_nFortSaveAdjustment = 5 - c->m_pStats->GetFortSavingThrow(1);
    ASSERT_EQ(c->m_pStats->GetFortSavingThrow(1), 5);
    c->m_pStats->m_nGoodEvil = 50;
    // The bonuses add up to 70 but count as 60. With a roll of 1 the total is 1 + 5 + 60 = 66, so
    // dc 66 is made and 67 is missed. Uncapped it would be 76 and both would pass. It also shows
    // that a rolled 1 is no automatic failure here.
    c->ApplyEffect(Effect(H::EFFECT_SAVING_THROW_INCREASE, {40, 0, 0, g_pRules->m_nNumRaces}), 0, 0);
    c->ApplyEffect(Effect(H::EFFECT_SAVING_THROW_INCREASE, {30, 0, 0, g_pRules->m_nNumRaces}), 0, 0);
    for (int dc : {66, 67}) {
        SeedD20(1);
        EXPECT_EQ(c->SavingThrowRoll(1, static_cast<uint16_t>(dc), 0, 0x7F000000, 0, 0, 0), dc == 66 ? 1 : 0) << dc;
    }
    // Room Psi rating 2: the dark lose it, the light gain it.
    CQVSCreature* d = Npc(10, 6.0f);
    d->m_pStats->m_nFortSaveAdjustment = -d->m_pStats->GetFortSavingThrow(1);
    sandbox->SetRoomPsiRating(sandbox->Area(), 2);
    // A roll of 11 on a save of 0 against the dc it just makes and one above.
    struct Case {
        int alignment, total;
    } cases[] = {{30, 9}, {50, 11}, {60, 13}};
    // The roll is 11 and the save 0, so the total shows the room's share alone: 11 - 2 = 9 for
    // alignment 30, 11 for 50 and 11 + 2 = 13 for 60. Meeting the dc succeeds and one more fails.
    // The seed is set before both throws, as each throw uses its roll up.
    for (const Case& t : cases) {
        d->m_pStats->m_nGoodEvil = static_cast<int16_t>(t.alignment);
        SeedD20(11);
        EXPECT_EQ(d->SavingThrowRoll(1, static_cast<uint16_t>(t.total), 0, 0x7F000000, 0, 0, 0), 1) << t.alignment;
        SeedD20(11);
        EXPECT_EQ(d->SavingThrowRoll(1, static_cast<uint16_t>(t.total + 1), 0, 0x7F000000, 0, 0, 0), 0)
            << t.alignment;
    }
    // A failed save against poison by a poison-immune creature: immune (2);
    // an unknown save kind fails at once.
    d->ApplyEffect(Effect(H::EFFECT_IMMUNITY, {H::IMMUNITY_TYPE_POISON, g_pRules->m_nNumRaces}), 0, 0);
    // With a roll of 1 against dc 100 the save itself fails, so the difference between 2 and 0
    // comes from the kind of threat: 12 is covered by the immunity and 10 is not. The last call
    // uses dc 0, which a known save kind would easily make, so its 0 comes from the kind.
    SeedD20(1);
    EXPECT_EQ(d->SavingThrowRoll(1, 100, 12, 0x7F000000, 0, 0, 0), 2);
    SeedD20(1);
    EXPECT_EQ(d->SavingThrowRoll(1, 100, 10, 0x7F000000, 0, 0, 0), 0);
    EXPECT_EQ(d->SavingThrowRoll(4, 0, 0, 0x7F000000, 0, 0, 0), 0);
}

// ---- The damage handler ----

TEST_F(DamageAndDeathTest, DamageEffectsFilterRecordAndFeedBack) {
    CQVSCreature* attacker = Npc(30, 3.0f);
    CQVSCreature* plot = Npc(30, 4.0f);
    // A plot creature loses nothing, and the record kept for the feedback must say 0 too, not the
    // 12 that the effect carried.
    plot->m_bPlotObject = 1;
    plot->ApplyEffect(ScriptDamage(12, H::DAMAGE_FLAG_FIRE, attacker->m_idSelf), 0, 0);
    EXPECT_EQ(plot->m_nCurrentHitPoints, 30);
    EXPECT_EQ(plot->m_nLastDamageAmountByType[8], 0) << "the feedback shows 0";

    // Script damage is filtered once and shows the filtered total in its kind.
    CQVSCreature* c = Npc(30, 5.0f);
    // Half of the 10 fire points is absorbed: 30 - 5 = 25, and the record for fire, index 8, holds
    // the 5 that got through. The record and the hit points have to show the same amount.
    c->ApplyEffect(Effect(H::EFFECT_DAMAGE_IMMUNITY_INCREASE, {H::DAMAGE_FLAG_FIRE, 50}), 0, 0);
    c->ApplyEffect(ScriptDamage(10, H::DAMAGE_FLAG_FIRE, attacker->m_idSelf), 0, 0);
    EXPECT_EQ(c->m_nCurrentHitPoints, 25);
    EXPECT_EQ(c->m_nLastDamageAmountByType[8], 5);
    EXPECT_EQ(c->m_oidLastDamager, attacker->m_idSelf);
    // Combat damage is not filtered again and keeps its kinds.
    CGameEffect* combat = ScriptDamage(10, H::DAMAGE_FLAG_FIRE, attacker->m_idSelf);
    // A 1 in slot 19 says that the damage has already been through the creature's defences in
    // combat. The 50 % immunity is still active, yet the full 10 is taken, 25 to 15. Filtering
    // again would take only 5.
    combat->SetInteger(19, 1);
    c->ApplyEffect(combat, 0, 0);
    EXPECT_EQ(c->m_nCurrentHitPoints, 15);
    EXPECT_EQ(c->m_nLastDamageAmountByType[8], 10);

    // A poison's own damage does not make the poisoner the last hostile actor.
    CQVSCreature* victim = Npc(30, 6.0f);
    CGameEffect* poison = Effect(H::EFFECT_POISON, {0});
    victim->ApplyEffect(poison, 0, 0);
    ASSERT_EQ(Count(victim, H::EFFECT_POISON), 1);
    const uint64_t earlier = 12345;
    // A recognisable value is planted so that any overwrite would show. The tick below carries the
    // id of the poison effect, which ties the damage to the poison already on the victim. The
    // poisoner still becomes the last damager, but the last hostile actor stays 12345.
    victim->m_oidLastHostileActor = earlier;
    victim->m_bPoisoned = 1;
    CGameEffect* tick = ScriptDamage(3, H::DAMAGE_FLAG_POISON, attacker->m_idSelf);
    tick->m_nID = poison->m_nID;
    victim->ApplyEffect(tick, 0, 0);
    EXPECT_EQ(victim->m_nCurrentHitPoints, 27);
    EXPECT_EQ(victim->m_oidLastHostileActor, earlier);
    EXPECT_EQ(victim->m_oidLastDamager, attacker->m_idSelf);
}

TEST_F(DamageAndDeathTest, KillingDamageAppliesDeathAndAFallenMemberSignalsTheModule) {
    // Follows one killing blow through all its results: hit points, AI state, stripped effects,
    // death script and destruction. The damage alone leaves 10 - 20 = -10, and the expected -11 is
    // the value once the death effect has run as well. The armour bonus is there only to be seen
    // disappearing.
    CQVSCreature* c = Npc(10);
    c->m_sScripts[CQVSCreature::SCRIPT_DEATH] = CQelString("k_death");
    c->ApplyEffect(Effect(H::EFFECT_AC_INCREASE, {H::AC_DODGE, 2, g_pRules->m_nNumRaces, 0, 0, 16391}), 0, 0);
    c->ApplyEffect(ScriptDamage(20, H::DAMAGE_FLAG_SLASHING), 0, 0);
    EXPECT_EQ(c->m_nCurrentHitPoints, -11);
    EXPECT_EQ(c->m_nAIStateMask, 0);
    EXPECT_EQ(Count(c, H::EFFECT_AC_INCREASE), 0) << "effects go on death";
    bool ran = false;
    for (const auto& run : sandbox->m_cVirtualMachine.m_lRuns) {
        ran = ran || run.name == "k_death";
    }
    EXPECT_TRUE(ran);
    bool destroy = false;
    // The destroy event is looked up in the queue and not carried out, so the creature is still
    // there for the case to name.
    for (const qeltest::SandboxEvent& e : sandbox->TakeEvents()) {
        destroy = destroy || (e.kind == CServerAIMaster::EVENT_DESTROY_OBJECT && e.target == c->m_idSelf);
    }
    EXPECT_TRUE(destroy);

    // A party member at 0 signals the module instead of being destroyed.
    CQVSCreature* member = Npc(10, 7.0f);
    // The damage is exactly 10, so the member lands on 0 and not below it. That is enough to count
    // as fallen, and the module gets a signal event whose script event type is 10.
    member->m_bPartyMember = 1;
    member->ApplyEffect(ScriptDamage(10, H::DAMAGE_FLAG_SLASHING), 0, 0);
    bool signalled = false;
    destroy = false;
    const uint64_t module = sandbox->Internal()->GetModule() != nullptr ? sandbox->Internal()->GetModule()->m_idSelf
                                                                        : 0x7F000000;
    for (const qeltest::SandboxEvent& e : sandbox->TakeEvents()) {
        signalled = signalled || (e.kind == CServerAIMaster::EVENT_SIGNAL_EVENT && e.scriptEventType == 10 &&
                                  e.target == module);
        destroy = destroy || (e.kind == CServerAIMaster::EVENT_DESTROY_OBJECT && e.target == member->m_idSelf);
    }
    // The expectation depends on the sandbox: without a module the id above falls back to
    // 0x7F000000 and no signal is expected. The member must not be destroyed in either case.
    EXPECT_EQ(signalled, module != 0x7F000000);
    EXPECT_FALSE(destroy);
    // Healing a member lying at 0 or below does nothing.
    const int32_t lying = member->m_nCurrentHitPoints;
    ASSERT_LE(lying, 0);
    member->ApplyEffect(Effect(H::EFFECT_HEAL, {5}, 8, CGameEffect::DURATION_TYPE_INSTANTANEOUS), 0, 0);
    EXPECT_EQ(member->m_nCurrentHitPoints, lying);

    // "Min1HP" stops at 1 and keeps its effects.
    CQVSCreature* kept = Npc(10, 8.0f);
    // The flag has to hold against a death effect too, not just against damage. The surviving
    // armour bonus shows that the death steps which strip effects did not run.
    kept->m_bMin1HP = 1;
    kept->ApplyEffect(Effect(H::EFFECT_AC_INCREASE, {H::AC_DODGE, 2, g_pRules->m_nNumRaces, 0, 0, 16391}), 0, 0);
    kept->ApplyEffect(Effect(H::EFFECT_DEATH, {0, 1}, 8, CGameEffect::DURATION_TYPE_INSTANTANEOUS), 0, 0);
    EXPECT_EQ(kept->m_nCurrentHitPoints, 1);
    EXPECT_EQ(Count(kept, H::EFFECT_AC_INCREASE), 1);
}

TEST_F(DamageAndDeathTest, HealingAndResurrection) {
    CQVSCreature* c = Npc(30);
    c->m_nCurrentHitPoints = 25;
    c->ApplyEffect(Effect(H::EFFECT_HEAL, {10}, 8, CGameEffect::DURATION_TYPE_INSTANTANEOUS), 0, 0);
    EXPECT_EQ(c->m_nCurrentHitPoints, 30) << "never beyond the maximum";

    // Psi healing tops up the current pool only: temporary points stay apart
    // and the healed amount is never negative.
    CQVSCreatureStats* s = c->m_pStats;
    s->m_nBasePsiPoints = 20;
    // Looks for a class id that IsTarn accepts, so the case does not depend on a particular
    // number. If no id fits, the maximum is expected to fail the check below, which also makes
    // sure that a heal of 5 fits into an empty pool.
    for (int id = 0; id < 256 && !CQVClass::IsTarn(s->m_ClassInfo[0].m_nClass); ++id) {
        s->m_ClassInfo[0].m_nClass = static_cast<uint8_t>(id);
    }
    const int maximum = c->GetMaxPsiPoints();
    ASSERT_GT(maximum, 5);
    // The amount healed is limited to maximum - current - temporary, and never falls below 0. For
    // the last row that is 4 - 2 = 2, so the pool ends at maximum - 2. For the third it is -10,
    // treated as 0; without that floor a heal would take points away.
    struct Case {
        int current, temporary, amount, after;
    } cases[] = {{0, 0, 5, 5}, {maximum - 2, 0, 5, maximum}, {maximum, 10, 5, maximum}, {maximum - 4, 2, 5, maximum - 2}};
    for (const Case& t : cases) {
        s->m_nCurrentPsiPoints = static_cast<int16_t>(t.current);
        s->m_nTemporaryPsiPoints = static_cast<int16_t>(t.temporary);
        c->ApplyEffect(Effect(H::EFFECT_HEAL, {t.amount, 54}, 8, CGameEffect::DURATION_TYPE_INSTANTANEOUS), 0, 0);
        EXPECT_EQ(s->m_nCurrentPsiPoints, t.after) << t.current << "+" << t.temporary;
        EXPECT_EQ(s->m_nTemporaryPsiPoints, t.temporary);
    }

    // Resurrection at 50 % of 30 restores 15; 0 % restores 1.
    for (int percent : {50, 0}) {
        CQVSCreature* dead = Npc(30, 7.0f + percent / 10.0f);
        // The blow of 40 brings 30 down to -10, which the next check confirms, because a
        // resurrection proves nothing on a living creature. Afterwards the AI mask must be 0xFFFF
        // again, where death had left 0, or the creature would stand up without acting.
        dead->m_bRaiseable = 1;
        dead->ApplyEffect(ScriptDamage(40, H::DAMAGE_FLAG_SLASHING), 0, 0);
        ASSERT_TRUE(dead->GetDead());
        dead->ApplyEffect(Effect(H::EFFECT_RESURRECTION, {percent}, 8, CGameEffect::DURATION_TYPE_INSTANTANEOUS), 0,
                          0);
        EXPECT_EQ(dead->m_nCurrentHitPoints, percent ? 15 : 1);
        EXPECT_EQ(dead->m_nAIStateMask, 0xFFFF);
    }
}

// The number of a heal floats over a party member and over the client's
// last target, and over no other creature.
TEST_F(DamageAndDeathTest, AHealShowsItsNumberOverThePartyAndTheClientsTarget) {
    // Static, so that the replacement callbacks below can reach them without capturing anything.
    // Statics outlive the test body, hence the clear before use when the test is repeated in one
    // process.
    static uint64_t s_target;
    static std::vector<std::pair<uint64_t, int>> s_floats;
    s_floats.clear();
    const CQVSCreatureClientCalls saved = g_cCreatureClientCalls;
    // Packs the kind and the number into one value: 1004 is kind 1 with a heal of 4. The whole
    // table of calls was saved first and is restored before the final comparison, so no later test
    // meets these callbacks.
    g_cCreatureClientCalls.AddFloatyText = [](uint64_t id, int kind, int32_t value) {
        s_floats.push_back({id, kind * 1000 + value});
    };
    g_cCreatureClientCalls.IsLastTarget = [](uint64_t id) { return id == s_target ? 1 : 0; };
    CQVSCreature* member = Npc(30, 3.0f);
    member->m_bPartyMember = 1;
    CQVSCreature* targeted = Npc(30, 4.0f);
    CQVSCreature* other = Npc(30, 5.0f);
    s_target = targeted->m_idSelf;
    // All three are healed from 20 to 24, so the missing number over the third is a matter of
    // display and not of a heal that failed.
    for (CQVSCreature* c : {member, targeted, other}) {
        c->m_nCurrentHitPoints = 20;
        c->ApplyEffect(Effect(H::EFFECT_HEAL, {4}, 8, CGameEffect::DURATION_TYPE_INSTANTANEOUS), 0, 0);
        EXPECT_EQ(c->m_nCurrentHitPoints, 24);
    }
    g_cCreatureClientCalls = saved;
    const std::vector<std::pair<uint64_t, int>> expected = {{member->m_idSelf, 1004}, {targeted->m_idSelf, 1004}};
    EXPECT_EQ(s_floats, expected);
}

// ---- Death experience ----

TEST_F(DamageAndDeathTest, DeathExperienceByReputationMembersAndTag) {
    CQVSCreature* player = Npc(30, 2.0f);
    sandbox->MakePlayer(player->m_idSelf);
    player->m_pStats->m_nExperience = 2500;  // level 2: row 2 gives 102 for challenge 0
    CQVPartyTable& party = sandbox->PartyTable();
    CFactionManager* factions = CFactionManager::Current();
    ASSERT_NE(factions, nullptr);
    // Default factions are created only if none exist, since the case needs faction 1 for the
    // enemy. Faction 0 stands for the player's side in the reputation calls below.
    if (factions->GetNumNPCFactions() < 1) {
        factions->CreateDefaultFactions();
    }
    ASSERT_GE(factions->GetNumNPCFactions(), 1);

    CQVSCreature* enemy = Npc(5, 5.0f);
    enemy->m_pStats->m_nFactionId = 1;
    // Reputation 0 makes the enemy hostile, so the full table value counts: row 2, challenge 0, is
    // 102. With 11 further down, the same creature is liked and the pool must not move.
    factions->SetNPCFactionReputation(0, 1, 0);
    EXPECT_FLOAT_EQ(enemy->CalculateDeathExperience(), 102.0f);
    party.m_nNumMembers = 1;
    // The pool is compared as a difference, so points already in it do not matter. One member is
    // set because the bonus grows with the size of the party.
    const int before = party.m_nExperiencePool;
    enemy->ApplyDeathExperience();
    EXPECT_EQ(party.m_nExperiencePool - before, 113) << "102 x (10 % x 1 + 1) = 112.2, rounded up";

    factions->SetNPCFactionReputation(0, 1, 11);
    const int liked = party.m_nExperiencePool;
    enemy->ApplyDeathExperience();
    EXPECT_EQ(party.m_nExperiencePool, liked) << "a liked faction gives nothing";

    // "remote" takes no experience; others their share.
    CQVSCreature* remote = Npc(5, 8.0f);
    // The tag alone sets this creature apart from the one below, which receives the same 50 and
    // keeps it.
    remote->m_sTag = CQelString("remote");
    remote->ReceiveExperience(50);
    EXPECT_EQ(remote->m_pStats->m_nExperience, 0u);
    CQVSCreature* other = Npc(5, 9.0f);
    other->ReceiveExperience(50);
    EXPECT_EQ(other->m_pStats->m_nExperience, 50u);
}

// An "NPC" table that names no bonus for the party's size (no row 14): a
// kill is worth the experience table's value, once.
TEST_F(DamageAndDeathTest, AKillCountsOnceWhereNoPartyBonusIsGiven) {
    qeltest::SandboxRules rules = DamageAndDeathRules();
    // Fourteen rows are numbered 0 to 13, so a lookup of row 14 finds nothing. The bonus step must
    // then leave the 102 alone, neither adding it a second time nor dropping it.
    rules.tables["NPC"] = DamageAndDeathRows({"PercentXP"}, std::vector<std::vector<std::string>>(14, {"100"}));
    // Replaces the sandbox made by SetUp. Creatures have to be created after this line, as earlier
    // ones belong to the sandbox that has just been destroyed.
    Build(rules);
    CQVSCreature* player = Npc(30, 2.0f);
    sandbox->MakePlayer(player->m_idSelf);
    player->m_pStats->m_nExperience = 2500;  // level 2: row 2 gives 102 for challenge 0
    CFactionManager* factions = CFactionManager::Current();
    ASSERT_NE(factions, nullptr);
    if (factions->GetNumNPCFactions() < 1) {
        factions->CreateDefaultFactions();
    }
    CQVSCreature* enemy = Npc(5, 5.0f);
    enemy->m_pStats->m_nFactionId = 1;
    factions->SetNPCFactionReputation(0, 1, 0);
    CQVPartyTable& party = sandbox->PartyTable();
    party.m_nNumMembers = 1;
    const int before = party.m_nExperiencePool;
    enemy->ApplyDeathExperience();
    EXPECT_EQ(party.m_nExperiencePool - before, 102);
}

// ---- Over time and modifiers ----

TEST_F(DamageAndDeathTest, DiseaseCuresOnTheSecondSuccessfulSave) {
    CQVSCreature* c = Npc(30);
    CGameEffect* disease = Effect(H::EFFECT_DISEASE, {0, 0, 0, 0, 0});
    // An adjustment of 50 either way outweighs the d20, so the case decides each save without
    // seeding the dice.
    c->m_pStats->m_nFortSaveAdjustment = -50;  // the first save fails: the disease takes hold
    c->ApplyEffect(disease, 0, 0);
    ASSERT_EQ(Count(c, H::EFFECT_DISEASE), 1);
    c->m_pStats->m_nFortSaveAdjustment = 50;  // every save succeeds
    // The call returns 0 for a save that was made and 1 for a failure, and integer 1 of the effect
    // counts the successes. The sequence is success, failure, success: the count stays at 1
    // through the failure, and the second success cures.
    EXPECT_EQ(c->ApplyDiseasePayload(disease, 0, 0), 0);
    EXPECT_EQ(disease->GetInteger(1), 1);
    c->m_pStats->m_nFortSaveAdjustment = -50;  // a failure between
    EXPECT_EQ(c->ApplyDiseasePayload(disease, 0, 0), 1);
    EXPECT_EQ(disease->GetInteger(1), 1) << "a failure keeps the earlier success";
    c->m_pStats->m_nFortSaveAdjustment = 50;
    EXPECT_EQ(c->ApplyDiseasePayload(disease, 0, 0), 0);
    // The cure takes effect through a posted event, so the disease counts as gone only after the
    // queue has been delivered.
    Deliver();
    EXPECT_EQ(Count(c, H::EFFECT_DISEASE), 0);
}

// The player's open container closes with the panels: an item container
// as well as a placeable.
TEST_F(DamageAndDeathTest, ClosingThePanelsClosesAnOpenItemContainer) {
    CQVSCreature* c = Npc(30);
    CQVSPlayer* player = sandbox->MakePlayer(c->m_idSelf);
    ASSERT_EQ(c->GetControllingPlayer(), player);
    CQVSItem* box = new CQVSItem();
    items.push_back(box);
    // The box is linked to the player only by its id in the container panel, while the open state
    // is a flag on the item itself. Closing has to find the item through that id and clear the
    // flag.
    box->SetFlag(CQVSItem::kFlagWindowOpen, 1);
    player->m_pContainerGUI->m_oidContainer = box->m_idSelf;
    c->AutoCloseGUIPanels(0);
    EXPECT_EQ(box->GetFlag(CQVSItem::kFlagWindowOpen), 0);
}

// Each check of a disease, saved or failed, shows the sufferer its floating
// feedback.
TEST_F(DamageAndDeathTest, EveryDiseaseCheckShowsTheFloatingFeedback) {
    CQVSCreature* c = Npc(30);
    sandbox->MakePlayer(c->m_idSelf);
    CGameEffect* disease = Effect(H::EFFECT_DISEASE, {0, 0, 0, 0, 0});
    c->m_pStats->m_nFortSaveAdjustment = -50;
    c->ApplyEffect(disease, 0, 0);
    ASSERT_EQ(Count(c, H::EFFECT_DISEASE), 1);
    // The success comes first and the failure second. Two successes would cure the disease,
    // whereas this order leaves it in place for both checks. The sent messages are cleared each
    // time, so that exactly one is counted per check.
    for (int adjustment : {50, -50}) {
        SCOPED_TRACE(adjustment);
        c->m_pStats->m_nFortSaveAdjustment = static_cast<int8_t>(adjustment);
        sandbox->m_pMessage->m_lSent.clear();
        c->ApplyDiseasePayload(disease, 0, 0);
        int floaties = 0;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            floaties += sent.kind == "cc" && sent.feedbackId == 93 && sent.objectId == c->m_idSelf;
        }
        EXPECT_EQ(floaties, 1);
    }
}

TEST_F(DamageAndDeathTest, PoisonDosesShortenTheirAbilityDamage) {
    CQVSCreature* c = Npc(30);
    CGameEffect* poison = Effect(H::EFFECT_POISON, {0});
    poison->m_nSpellId = 7;
    c->ApplyEffect(poison, 0, 0);
    // Three doses of the same poison are given directly, with the dose number as the factor. The
    // Strength loss grows to 2 x 3 = 6 while its duration falls to 20, a third of the table's 60,
    // and only the newest decrease remains on the creature.
    for (float dose : {1.0f, 2.0f, 3.0f}) {
        EXPECT_EQ(c->ApplyPoisonDamage(0, poison, 0, dose), 1);
    }
    ASSERT_EQ(Count(c, H::EFFECT_ABILITY_DECREASE), 1) << "each dose replaces the last";
    for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* e = c->m_appliedEffects[i];
        if (e->m_nType == H::EFFECT_ABILITY_DECREASE) {
            EXPECT_FLOAT_EQ(e->m_fDuration, 20.0f);
            EXPECT_EQ(e->GetInteger(1), 6) << "damage 2 x 3 doses";
        }
    }
    // Hit point damage waits in the queue, so it is read only after delivery. It does not grow
    // with the dose: three times 3 takes 30 to 21, where scaling by 1, 2 and 3 would have taken
    // 18.
    Deliver();
    EXPECT_EQ(c->m_nCurrentHitPoints, 30 - 3 * 3);
}

TEST_F(DamageAndDeathTest, ModifierCachesFollowApplyAndRemove) {
    CQVSCreature* c = Npc(30);
    const int any = g_pRules->m_nNumRaces;
    // Damage immunity: 50 + 25, remove the 50, 25 stays.
    CGameEffect* fifty = Effect(H::EFFECT_DAMAGE_IMMUNITY_INCREASE, {H::DAMAGE_FLAG_FIRE, 50});
    c->ApplyEffect(fifty, 0, 0);
    c->ApplyEffect(Effect(H::EFFECT_DAMAGE_IMMUNITY_INCREASE, {H::DAMAGE_FLAG_FIRE, 25}), 0, 0);
    EXPECT_EQ(c->GetDamageImmunityByFlags(H::DAMAGE_FLAG_FIRE), 75);
    // The cached value must be rebuilt from the effects that remain, giving 25, and not simply be
    // cleared. The effect pointer must not be used after this call.
    c->RemoveEffect(fifty);
    EXPECT_EQ(c->GetDamageImmunityByFlags(H::DAMAGE_FLAG_FIRE), 25);

    // Attack increase of 0 and a decrease on a plot creature are dropped.
    c->ApplyEffect(Effect(H::EFFECT_ATTACK_INCREASE, {0, 0, any}), 0, 0);
    EXPECT_EQ(Count(c, H::EFFECT_ATTACK_INCREASE), 0);
    // The plot flag is set for this one decrease and cleared again below, so that the later
    // modifiers meet an ordinary creature.
    c->m_bPlotObject = 1;
    c->ApplyEffect(Effect(H::EFFECT_ATTACK_DECREASE, {2, 0, any}), 0, 0);
    EXPECT_EQ(Count(c, H::EFFECT_ATTACK_DECREASE), 0);
    c->m_bPlotObject = 0;

    // Natural armour: the larger bonus is cached, the second sends 189.
    sandbox->MakePlayer(c->m_idSelf);
    // Counts the notices since the creature became a player's. The list is not cleared in between,
    // so the second check expects a running total of 1, which shows that the first bonus sent
    // none.
    auto notes189 = [&] {
        int n = 0;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            n += sent.kind == "cc" && sent.feedbackId == 189;
        }
        return n;
    };
    c->ApplyEffect(Effect(H::EFFECT_AC_INCREASE, {H::AC_NATURAL, 2, any, 0, 0, 16391}), 0, 0);
    EXPECT_EQ(notes189(), 0);
    // Natural bonuses do not add up: with 2 and 4 the cache at index 3 holds 4, not 6. Removing
    // the 4 must bring back the 2, which is still applied, so the cache has to be worked out anew
    // on removal.
    CGameEffect* four = Effect(H::EFFECT_AC_INCREASE, {H::AC_NATURAL, 4, any, 0, 0, 16391});
    c->ApplyEffect(four, 0, 0);
    EXPECT_EQ(c->m_pStats->m_nACModifiers[3][0], 4);
    EXPECT_EQ(notes189(), 1);
    c->RemoveEffect(four);
    EXPECT_EQ(c->m_pStats->m_nACModifiers[3][0], 2);
    // Dodge sums are no byte: 130 in 13 effects of 10.
    for (int i = 0; i < 13; ++i) {
        c->ApplyEffect(Effect(H::EFFECT_AC_INCREASE, {H::AC_DODGE, 10, any, 0, 0, 16391}), 0, 0);
    }
    EXPECT_EQ(c->m_pStats->m_nACModifiers[4][0], 130);

    // Psi resistance up to 128 held as it is; removing the larger leaves the smaller.
    CGameEffect* big = Effect(H::EFFECT_PSI_RESISTANCE_INCREASE, {200});
    c->ApplyEffect(Effect(H::EFFECT_PSI_RESISTANCE_INCREASE, {20}), 0, 0);
    c->ApplyEffect(big, 0, 0);
    EXPECT_EQ(c->m_pStats->m_nPsiResistance, 128);
    c->RemoveEffect(big);
    EXPECT_EQ(c->m_pStats->m_nPsiResistance, 20);
}

TEST_F(DamageAndDeathTest, LosingTemporaryHitPointsThatKeptACreatureAliveKillsIt) {
    CQVSCreature* c = Npc(5);
    CGameEffect* temporary = Effect(H::EFFECT_TEMPORARY_HITPOINTS, {10});
    c->ApplyEffect(temporary, 0, 0);
    // Written directly, since DoDamage would use up the temporary points first. With 10 of them
    // the creature has 7 left in all and lives. Removing the effect leaves -3, so the removal
    // itself has to start the death, without any damage arriving.
    c->m_nCurrentHitPoints = -3;  // alive on the temporary points alone
    ASSERT_FALSE(c->GetDead());
    c->RemoveEffect(temporary);
    EXPECT_EQ(c->m_nTemporaryHitPoints, 0);
    EXPECT_TRUE(c->GetDead());
    EXPECT_EQ(c->m_nAIStateMask, 0) << "the death effect ran";
}

// ---- A landed hit ----

TEST_F(DamageAndDeathTest, ALandedMeleeHitBecomesDamageAndTheRecordIsCopied) {
    // Follows a hit from the attacker's record through SignalDamage and the event queue to the
    // target. Because the record is cleared before delivery, the 7 points can reach the target
    // only if the event carries its own copy: 30 - 7 = 23, through exactly one effect event.
    CQVSCreature* attacker = Npc(30, 4.0f);
    CQVSCreature* target = Npc(30, 5.0f);
    CQVSCombatAttackData* r = attacker->m_pcCombatRound->GetCurrentAttack();
    r->ClearAttackData();
    r->m_oidReactObject = target->m_idSelf;
    r->m_nAttackResult = 1;
    r->SetBaseDamage(7);
    r->SetDamage(H::DAMAGE_FLAG_SLASHING, 7);
    attacker->SignalDamage();
    // The live record may change before the events run.
    r->ClearAttackData();
    const auto seen = Deliver();
    EXPECT_EQ(target->m_nCurrentHitPoints, 23);
    EXPECT_EQ(target->m_oidLastAttacker, attacker->m_idSelf);
    int damage = 0;
    for (const auto& e : seen) {
        damage += e.first == CServerAIMaster::EVENT_APPLY_EFFECT && e.second == target->m_idSelf;
    }
    EXPECT_EQ(damage, 1);

    // A miss deals nothing.
    r->m_oidReactObject = target->m_idSelf;
    // The base damage is set again, so only the result 4 keeps the target at 23.
    r->m_nAttackResult = 4;
    r->SetBaseDamage(7);
    attacker->SignalDamage();
    Deliver();
    EXPECT_EQ(target->m_nCurrentHitPoints, 23);
}

TEST_F(DamageAndDeathTest, DamageShieldsStrikeBackAndShieldsOfNoTypeAreSkipped) {
    CQVSCreature* attacker = Npc(30, 4.0f);
    CQVSCreature* shielded = Npc(30, 5.0f);
    // The integers are a fixed part of 3, a rolled or added part of 2 and the damage kind. The
    // blow's creator is the one struck back, so it must name the attacker: 30 - 5 = 25. The second
    // shield would bring 11 more if kind 0 were not skipped.
    shielded->ApplyEffect(Effect(H::EFFECT_DAMAGE_SHIELD, {3, 2, H::DAMAGE_FLAG_FIRE}), 0, 0);
    shielded->ApplyEffect(Effect(H::EFFECT_DAMAGE_SHIELD, {9, 2, 0}), 0, 0);
    CGameEffect* hit = ScriptDamage(4, H::DAMAGE_FLAG_SLASHING, attacker->m_idSelf);
    hit->SetInteger(19, 1);
    shielded->ApplyEffect(hit, 0, 0);
    EXPECT_EQ(shielded->m_nCurrentHitPoints, 26);
    EXPECT_EQ(attacker->m_nCurrentHitPoints, 30 - 5) << "3 + 2 of fire; the untyped shield deals nothing";
}

// A lasting condition on hit needs its on-hit row to read the duration
// table (stun's does not, sleep's does); a save that succeeds stops it.
TEST_F(DamageAndDeathTest, OnHitConditionsNeedTheirDurationRowAndAFailedSave) {
    CQVSCreature* attacker = Npc(30, 4.0f);
    CQVSCreature* target = Npc(30, 5.0f);
    CQVSItem* sword = new CQVSItem();
    items.push_back(sword);
    sword->m_nBaseItem = 0;
    sword->SetNumPassiveProperties(1);
    CQVItemProperty* onHit = sword->GetPassiveProperty(0);
    onHit->m_nPropertyName = 32;
    onHit->m_nParam1Value = 0;
    onHit->m_nUpgradeType = 255;
    attacker->m_pInventory->PutItemInSlot(0x10, sword->m_idSelf);
    CQVSCombatAttackData* r = attacker->m_pcCombatRound->GetCurrentAttack();
    struct Case {
        uint16_t subtype;
        int willAdjustment;
        size_t effects;  // sleep: a visual and the linked condition
    } cases[] = {{1, -50, 0}, {0, -50, 2}, {0, 50, 0}};
    for (const Case& t : cases) {
        onHit->m_nSubType = t.subtype;
        target->m_pStats->m_nWillSaveAdjustment = static_cast<int8_t>(t.willAdjustment);
        // Clears the effects of the previous row, since the expected sizes count from an empty
        // list. The weapon attack type has to be set after this, as the record starts afresh.
        r->ClearAttackData();
        r->m_nWeaponAttackType = 1;
        attacker->ResolveOnHitEffect(target);
        ASSERT_EQ(r->m_lstOnHitEffects.size(), t.effects) << t.subtype << " " << t.willAdjustment;
        if (t.effects > 0) {
            // The link is expected second, after the visual. Two rounds last 6 seconds, so a round
            // counts as 3, and the effect has to be temporary for that duration to mean anything.
            const CGameEffect* link = r->m_lstOnHitEffects[1];
            EXPECT_EQ(link->m_nType, H::EFFECT_LINK);
            EXPECT_FLOAT_EQ(link->m_fDuration, 6.0f) << "2 rounds";
            EXPECT_EQ(link->GetDurationType(), CGameEffect::DURATION_TYPE_TEMPORARY);
        }
    }
    r->ClearAttackData();
}

// A ranged hit reaches its target when the bolt does; a bolt deflected back
// hits the shooter after twice the flight time.
TEST_F(DamageAndDeathTest, RangedHitsLandAfterTheFlightAndDeflectedBoltsReturn) {
    CQVSCreature* shooter = Npc(30, 2.0f);
    CQVSCreature* target = Npc(30, 9.0f);
    CQVSCombatAttackData* r = shooter->m_pcCombatRound->GetCurrentAttack();
    struct Case {
        uint8_t result;
        uint64_t hurt;
        uint32_t delay;
    } cases[] = {{1, target->m_idSelf, 200}, {9, shooter->m_idSelf, 400}};
    for (const Case& t : cases) {
        r->ClearAttackData();
        r->m_oidReactObject = target->m_idSelf;
        r->m_bRangedAttack = 1;
        r->m_nAttackResult = t.result;
        r->m_nReaxnDelay = 200;
        r->SetBaseDamage(6);
        r->SetDamage(H::DAMAGE_FLAG_PIERCING, 6);
        // The order matters: the attack is stored as a sub-attack, its top entry is brought back
        // into the record, SignalDamage posts from the record, and only then is the entry removed.
        r->ResolveAttackToRangedSubAttack(0, 0, 1, 1, 0);
        r->ResolveTopSubAttackToAttack();
        shooter->SignalDamage();
        r->RemoveTopSubAttack();
        CServerAIMaster* master = sandbox->Internal()->m_pServerAIMaster;
        uint32_t day = 0, time = 0, kind = 0;
        uint64_t caller = 0, object = 0;
        void* data = nullptr;
        bool landed = false;
        // Events are taken out but not handled, because the case asks when and on whom they land.
        // The data is therefore deleted here. It may be read as an effect only for the
        // apply-effect kind, which is why that test stands first in the condition.
        while (master->GetPendingEvent(&day, &time, &caller, &object, &kind, &data)) {
            if (kind == CServerAIMaster::EVENT_APPLY_EFFECT && static_cast<CGameEffect*>(data)->m_nType == H::EFFECT_DAMAGE) {
                EXPECT_EQ(object, t.hurt) << int(t.result);
                EXPECT_EQ(sandbox->Internal()->m_pWorldTimer->GetTotalMsDifference(day, time, sandbox->Day(),
                                                                                    sandbox->Time()),
                          t.delay)
                    << int(t.result);
                landed = true;
            }
            CServerAIMaster::DeleteEventData(kind, data);
        }
        EXPECT_TRUE(landed) << int(t.result);
    }
    r->ClearAttackData();
}

// A shot that carries an attack tells the target of it after as many ms as
// the round's record number: at once, unless a loaded round set another.
TEST_F(DamageAndDeathTest, AnAttackShotTellsTheTargetAfterTheRecordNumberInMs) {
    CQVSCreature* shooter = Npc(30, 2.0f);
    CQVSCreature* target = Npc(30, 9.0f);
    CQVSCombatRound* round = shooter->m_pcCombatRound;
    for (uint8_t record : {0, 2}) {
        SCOPED_TRACE(record);
        // The record number selects which attack record GetCurrentAttack returns, so it has to be
        // set before that call. The same number is then the expected delay, 0 or 2 ms.
        round->m_nCurrentAttack = record;
        CQVSCombatAttackData* r = round->GetCurrentAttack();
        r->ClearAttackData();
        r->m_oidReactObject = target->m_idSelf;
        r->m_bRangedAttack = 1;
        // The attack is a miss, yet the target must still be told of it exactly once. No damage is
        // needed for this event.
        r->m_nAttackResult = 4;
        r->ResolveAttackToRangedSubAttack(0, 0, 1, 0, 0);
        r->ResolveTopSubAttackToAttack();
        shooter->SignalDamage();
        r->RemoveTopSubAttack();
        CServerAIMaster* master = sandbox->Internal()->m_pServerAIMaster;
        uint32_t day = 0, time = 0, kind = 0;
        uint64_t caller = 0, object = 0;
        void* data = nullptr;
        int told = 0;
        while (master->GetPendingEvent(&day, &time, &caller, &object, &kind, &data)) {
            if (kind == CServerAIMaster::EVENT_ON_MELEE_ATTACKED) {
                EXPECT_EQ(object, target->m_idSelf);
                EXPECT_EQ(sandbox->Internal()->m_pWorldTimer->GetTotalMsDifference(day, time, sandbox->Day(),
                                                                                    sandbox->Time()),
                          record);
                ++told;
            }
            CServerAIMaster::DeleteEventData(kind, data);
        }
        EXPECT_EQ(told, 1);
        r->ClearAttackData();
    }
    round->m_nCurrentAttack = 0;
}

}  // namespace
