// The cost of the engine command dispatch: Random(100) through
// ExecuteCommand (the range check, the table lookup and the member call)
// against the same handler called directly, which is its baseline; the
// difference is the dispatch overhead. Both push the argument and pop the
// result on the machine's stack.
#include <benchmark/benchmark.h>

#include <type_traits>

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

}  // namespace

BENCHMARK(BM_Commands_e_DispatchRandom);
BENCHMARK(BM_Commands_e_HandlerDirect);
BENCHMARK(BM_Commands_e_DispatchIntToFloat);
BENCHMARK(BM_Commands_e_HandlerDirectIntToFloat);
BENCHMARK_MAIN();
