// A script's attack increase: the constructor command builds the effect and
// pushes it, the apply command pops it and applies it to a creature, for as
// long as a permanent effect stays; each iteration takes the effect off
// again so the creature's list stays as it was. The baseline builds the same
// effect and applies and removes it without the script stack.
#include <benchmark/benchmark.h>

#include "CGameEffect.h"
#include "CQVSCreature.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CreatureSandbox.h"

namespace {

constexpr int kEffectAttackIncrease = 118;
constexpr int kApplyEffectOnObject = 220;

struct Target {
    Target() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        creature = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        sandbox.TakeEvents();
    }
    ~Target() { sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr); }
    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }

    qeltest::CreatureSandbox sandbox;
    CQVSCreature* creature = nullptr;
};

void BM_Effects_ConstructPushPopApply(benchmark::State& state) {
    Target t;
    CQVVirtualMachineCommands* commands = t.Commands();
    const uint32_t target = static_cast<uint32_t>(t.creature->m_idSelf);
    for (auto _ : state) {
        // The script's pushes: the apply command's duration and target, the
        // constructor's arguments, then the duration kind over the effect.
        g_pVirtualMachine->StackPushFloat(0.0f);
        g_pVirtualMachine->StackPushObject(target);
        g_pVirtualMachine->StackPushInteger(0);
        g_pVirtualMachine->StackPushInteger(2);
        benchmark::DoNotOptimize(commands->ExecuteCommand(kEffectAttackIncrease, 2));
        g_pVirtualMachine->StackPushInteger(2);
        benchmark::DoNotOptimize(commands->ExecuteCommand(kApplyEffectOnObject, 4));
        t.creature->RemoveEffectById(CGameEffect::m_nNextID - 1);
    }
}

void BM_Effects_DirectApplyBaseline(benchmark::State& state) {
    Target t;
    for (auto _ : state) {
        auto* effect = new CGameEffect(1);
        effect->m_nType = 10;
        effect->SetSubType(8);
        effect->SetInteger(0, 2);
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        t.creature->ApplyEffect(effect, 0, 1);
        t.creature->RemoveEffectById(CGameEffect::m_nNextID - 1);
    }
}

}  // namespace

BENCHMARK(BM_Effects_ConstructPushPopApply);
BENCHMARK(BM_Effects_DirectApplyBaseline);
BENCHMARK_MAIN();
