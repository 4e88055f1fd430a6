// The cost of the engine command dispatch: Random(100) through
// ExecuteCommand (the range check, the table lookup and the member call)
// against the same handler called directly, which is its baseline; the
// difference is the dispatch overhead. Both push the argument and pop the
// result on the machine's stack.
#include <benchmark/benchmark.h>

#include "CQVVirtualMachineCommands.h"
#include "CVirtualMachine.h"

namespace {

struct Machine {
    Machine() {
        g_pVirtualMachine = &vm;
        vm.SetCommandImplementer(&commands);
    }
    ~Machine() {
        vm.SetCommandImplementer(nullptr);
        g_pVirtualMachine = nullptr;
    }
    CVirtualMachine vm;
    CQVVirtualMachineCommands commands;
};

void BM_Commands_e_DispatchRandom(benchmark::State& state) {
    Machine m;
    int value = 0;
    for (auto _ : state) {
        g_pVirtualMachine->StackPushInteger(100);
        benchmark::DoNotOptimize(m.commands.ExecuteCommand(0, 1));
        g_pVirtualMachine->StackPopInteger(&value);
        benchmark::DoNotOptimize(value);
    }
}

void BM_Commands_e_HandlerDirect(benchmark::State& state) {
    Machine m;
    int value = 0;
    for (auto _ : state) {
        g_pVirtualMachine->StackPushInteger(100);
        benchmark::DoNotOptimize(m.commands.ExecuteCommandRandom(0, 1));
        g_pVirtualMachine->StackPopInteger(&value);
        benchmark::DoNotOptimize(value);
    }
}

// The shortest handler, for the dispatch's share of a call.
void BM_Commands_e_DispatchIntToFloat(benchmark::State& state) {
    Machine m;
    float value = 0.0f;
    for (auto _ : state) {
        g_pVirtualMachine->StackPushInteger(3);
        benchmark::DoNotOptimize(m.commands.ExecuteCommand(230, 1));
        g_pVirtualMachine->StackPopFloat(&value);
        benchmark::DoNotOptimize(value);
    }
}

void BM_Commands_e_HandlerDirectIntToFloat(benchmark::State& state) {
    Machine m;
    float value = 0.0f;
    for (auto _ : state) {
        g_pVirtualMachine->StackPushInteger(3);
        benchmark::DoNotOptimize(m.commands.ExecuteCommandIntToFloat(230, 1));
        g_pVirtualMachine->StackPopFloat(&value);
        benchmark::DoNotOptimize(value);
    }
}

}  // namespace

BENCHMARK(BM_Commands_e_DispatchRandom);
BENCHMARK(BM_Commands_e_HandlerDirect);
BENCHMARK(BM_Commands_e_DispatchIntToFloat);
BENCHMARK(BM_Commands_e_HandlerDirectIntToFloat);
BENCHMARK_MAIN();
