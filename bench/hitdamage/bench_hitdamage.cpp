// The effect bonus total of a creature carrying 40 effects, against a plain
// walk over the same list that sums the attack amounts (the least a total
// can cost); and one ranged attack action resolved into a volley of three
// shots, against a single melee blow.
#include <benchmark/benchmark.h>

#include "CGameEffect.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::TwoDATable;

// The row labels are the keys the rest of the file depends on: Arm passes 0 or 1 to pick a
// BASEITEMS row, and Attack sets animation 10009, which labels the single row of both other
// tables.
qeltest::SandboxRules Rules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    TwoDATable items;
    items.columns = {"label", "ItemType", "WeaponWield", "WeaponType", "DamageFlags", "RangedWeapon", "NumDice",
                     "DieToRoll", "CritThreat", "CritHitMult"};
    items.rowLabels = {"0", "1"};
    // Row 0 has RangedWeapon 0 and damage dice of 1d8, row 1 has RangedWeapon 1 and 1d6, so the
    // base item number alone decides which kind of attack is measured.
    items.cells = {{"sword", "4", "1", "1", "4", "0", "1", "8", "2", "2"},
                   {"beam", "5", "5", "2", "1", "1", "1", "6", "1", "2"}};
    rules.tables["BASEITEMS"] = items;
    TwoDATable discharge;
    discharge.columns = {"Shots", "Hits", "SwitchMask", "Automech", "Time0", "Time1", "Time2"};
    discharge.rowLabels = {"10009"};
    discharge.cells = {{"3", "3", "010", "0", "100", "200", "300"}};
    rules.tables["WeaponDischarge"] = discharge;
    TwoDATable animations;
    animations.columns = {"Name", "Hit0"};
    animations.rowLabels = {"10009"};
    animations.cells = {{"attack", "600"}};
    rules.tables["CombatAnimations"] = animations;
    return rules;
}

// The sandbox member is initialised before the constructor body runs, which matters because the
// body reaches through g_pRules. On the way out the destructor body deletes the weapon while the
// sandbox still exists.
struct World {
    qeltest::CreatureSandbox sandbox{Rules()};
    CQVSCreature* a;
    CQVSCreature* b;
    CQVSItem* weapon = nullptr;

    World() {
        g_pRules->m_pBaseItemArray->Load();
        g_pRules->m_p2DArrays->Load2DArrays_WeaponDischarge();
        g_pRules->m_p2DArrays->Load2DArrays_CombatAnimations();
        a = sandbox.NewCreature(sandbox.Area(), 1.0f, 5.0f);
        b = sandbox.NewCreature(sandbox.Area(), 8.0f, 5.0f);
        b->m_nBaseHitPoints = b->m_nCurrentHitPoints = 1000;
    }
    ~World() { delete weapon; }

    // 40 effects: attack bonuses from powers and from nowhere, and the
    // neighbouring kinds a real list holds.
    void GiveEffects() {
        // With 40 effects and eight slots each slot is used five times. Type 10 fills two slots,
        // giving ten effects that sum to 20, and type 11 gives five that sum to 10, so the plain
        // walk over these effects yields 20 - 10 = 10.
        static const uint16_t kTypes[] = {1, 10, 10, 11, 13, 26, 36, 55};
        for (int i = 0; i < 40; ++i) {
            CGameEffect* e = new CGameEffect(1);
            e->m_nType = kTypes[i % 8];
            e->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
            e->SetNumIntegers(8);
            e->SetInteger(0, 1 + i % 3);
            e->SetInteger(1, e->m_nType == 13 ? 4 : 0);
            e->SetInteger(2, g_pRules->m_nNumRaces);
            // Every third effect gets a spell id, 14 in total spread over the five ids 100 to 104,
            // so ids repeat: effects 0 and 15 both carry 100. The others carry -1.
            e->m_nSpellId = i % 3 == 0 ? 100 + i % 5 : -1;
            a->ApplyEffect(e, 0, 0);
        }
    }
    // Call this once per World, since weapon holds one pointer and the destructor deletes just
    // that one. The inventory is given the item's id, not the pointer.
    void Arm(int baseItem) {
        weapon = new CQVSItem();
        weapon->m_nBaseItem = baseItem;
        a->m_pInventory->PutItemInSlot(0x10, weapon->m_idSelf);
    }
    // Rewinds the round before resolving, so that a later iteration does not start from the timer,
    // attack counts or attack data the previous one left. The callers arm the creature and start
    // the round first.
    void Attack(int attacks) {
        CQVSCombatRound* round = a->m_pcCombatRound;
        round->m_nRoundLength = 3000;
        round->m_nTimer = 0;
        round->m_nOnHandAttacks = attacks;
        round->m_nOffHandAttacks = 0;
        round->GetCurrentAttack()->ClearAttackData();
        a->m_nAnimation = 10009;
        a->ResolveAttack(b->m_idSelf, attacks, 1500, 0, 0, 4, 0);
    }
};

void BM_EffectBonus40Effects(benchmark::State& state) {
    World world;
    world.GiveEffects();
    for (auto _ : state) {
        // DoNotOptimize keeps the otherwise unused total alive, so the call cannot be dropped.
        benchmark::DoNotOptimize(
            world.a->GetTotalEffectBonus(1, world.b, nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr));
    }
}
BENCHMARK(BM_EffectBonus40Effects);

// Baseline: one pass over the same list summing the attack amounts.
void BM_EffectListWalk40Effects(benchmark::State& state) {
    World world;
    world.GiveEffects();
    for (auto _ : state) {
        int sum = 0;
        CQelArrayList<CGameEffect*>& list = world.a->m_appliedEffects;
        for (int i = 0; i < list.m_nCount; ++i) {
            if (list[i]->m_nType == 10) {
                sum += list[i]->GetInteger(0);
            } else if (list[i]->m_nType == 11) {
                sum -= list[i]->GetInteger(0);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EffectListWalk40Effects);

void BM_ResolveVolleyThreeShots(benchmark::State& state) {
    World world;
    world.Arm(1);
    world.a->m_pcCombatRound->StartCombatRound(world.b->m_idSelf, 0, 0, 0, 0);
    // The fixed seed is the same in both attack benchmarks, so the rolls start from the same state
    // on every run.
    srand_wincompatible(46);
    for (auto _ : state) {
        world.Attack(2);
    }
}
BENCHMARK(BM_ResolveVolleyThreeShots);

// Baseline: one melee blow.
void BM_ResolveMeleeBlow(benchmark::State& state) {
    World world;
    world.Arm(0);
    world.a->m_pcCombatRound->StartCombatRound(world.b->m_idSelf, 0, 0, 0, 0);
    srand_wincompatible(46);
    for (auto _ : state) {
        world.Attack(1);
    }
}
BENCHMARK(BM_ResolveMeleeBlow);

}  // namespace

BENCHMARK_MAIN();
