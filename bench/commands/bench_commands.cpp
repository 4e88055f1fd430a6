// The cost of the engine command dispatch: Random(100) through
// ExecuteCommand (the range check, the table lookup and the member call)
// against the same handler called directly, which is its baseline; the
// difference is the dispatch overhead. Both push the argument and pop the
// result on the machine's stack.
//
// The capture of a deferred action: DelayCommand taking a 20-cell slice of
// the stack as a script situation (and, with no world to queue it in,
// dropping it), against the bare capture and free of the same slice, which
// is its baseline.
#include <benchmark/benchmark.h>

#include <type_traits>

#include "CQVVirtualMachineCommands.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineScript.h"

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

// Pushes the integer argument, runs one call and pops its result, so the
// dispatched and the direct form of a command time the same stack work.
template <typename Result, typename Call>
void RunCommand(benchmark::State& state, int argument, Call call) {
    Machine m;
    Result value{};
    for (auto _ : state) {
        g_pVirtualMachine->StackPushInteger(argument);
        benchmark::DoNotOptimize(call(m.commands));
        if constexpr (std::is_same_v<Result, float>)
            g_pVirtualMachine->StackPopFloat(&value);
        else
            g_pVirtualMachine->StackPopInteger(&value);
        benchmark::DoNotOptimize(value);
    }
}

void BM_Commands_e_DispatchRandom(benchmark::State& state) {
    RunCommand<int>(state, 100, [](CQVVirtualMachineCommands& c) { return c.ExecuteCommand(0, 1); });
}

void BM_Commands_e_HandlerDirect(benchmark::State& state) {
    RunCommand<int>(state, 100, [](CQVVirtualMachineCommands& c) { return c.ExecuteCommandRandom(0, 1); });
}

// The shortest handler, for the dispatch's share of a call.
void BM_Commands_e_DispatchIntToFloat(benchmark::State& state) {
    RunCommand<float>(state, 3, [](CQVVirtualMachineCommands& c) { return c.ExecuteCommand(230, 1); });
}

void BM_Commands_e_HandlerDirectIntToFloat(benchmark::State& state) {
    RunCommand<float>(state, 3, [](CQVVirtualMachineCommands& c) { return c.ExecuteCommandIntToFloat(230, 1); });
}

const int kSliceCells = 20;

// A machine whose stack holds 20 cells (ints, floats and strings) and whose
// last store-state instruction saves all of them.
void PrepareSlice(Machine& m) {
    CVirtualMachineInternal* machine = m.vm.GetInternal();
    for (int i = 0; i < kSliceCells; ++i) {
        if (i % 4 == 3) {
            m.vm.StackPushString(CQelString("slice text"));
        } else if (i % 2 == 0) {
            m.vm.StackPushInteger(i);
        } else {
            m.vm.StackPushFloat(static_cast<float>(i));
        }
    }
    machine->m_nResumeInstructPtr = 0;
    machine->m_nBaseStackSizeToSave = 0;
    machine->m_nStackSizeToSave = kSliceCells * 4;
}

void BM_Commands_e_SituationCapture20(benchmark::State& state) {
    Machine m;
    PrepareSlice(m);
    for (auto _ : state) {
        CVirtualMachineScript* situation = nullptr;
        m.vm.StackPopCommand(&situation);
        benchmark::DoNotOptimize(situation);
        m.vm.DeleteScriptSituation(situation);
    }
}

void BM_Commands_e_DelayCommand20(benchmark::State& state) {
    Machine m;
    PrepareSlice(m);
    for (auto _ : state) {
        m.vm.StackPushFloat(2.5f);
        benchmark::DoNotOptimize(m.commands.ExecuteCommand(7, 2));
    }
}

}  // namespace

BENCHMARK(BM_Commands_e_SituationCapture20);
BENCHMARK(BM_Commands_e_DelayCommand20);
BENCHMARK(BM_Commands_e_DispatchRandom);
BENCHMARK(BM_Commands_e_HandlerDirect);
BENCHMARK(BM_Commands_e_DispatchIntToFloat);
BENCHMARK(BM_Commands_e_HandlerDirectIntToFloat);
BENCHMARK_MAIN();
