// The script machine against Lua 5.4. Each pair runs the same loop for the
// same N in one benchmark binary under one timer:
//   a  integer loop summing 0..N-1        b  float accumulator loop
//   c  string concatenation loop          d  call/return loop
//   e  Random(100) through the command dispatch against a Lua C function
//      using the same generator
//   f  reading and running a tiny cached script against lua_pcall
//   h  s = f(s, i), a call with two arguments and a result
//   i  a global: g = g + i
// h and i, and a, c and d again as pairs, run interleaved with their Lua loop
// in one timer pair (the thread's CPU time) and check the result on both
// sides.
// Counters: ns_per_iter (per loop iteration), ns_per_instr (machine only),
// allocs_per_iter. FullBudget runs one script until its 131,071-instruction
// budget is spent. QEL_VM_IDIOMS=0 in the environment runs every machine
// row without the fused idioms.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../PairTimer.h"
#include "AllocationCounter.h"
#include "CQelRand.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CodeRunner.h"
#include "FakeCommands.h"
#include "JcsAssembler.h"
#include "ScriptSource.h"

namespace {

// The machine's fused idioms, on unless QEL_VM_IDIOMS is 0.
int Idioms() {
    static const int on = [] {
        const char* value = std::getenv("QEL_VM_IDIOMS");
        return value != nullptr && value[0] == '0' ? 0 : 1;
    }();
    return on;
}

CQelRand& Generator() {
    static CQelRand rand;
    return rand;
}

std::vector<uint8_t> Code(const std::string& source) {
    const std::string bytes = jcsasm::AssembleOrEmpty(source);
    return std::vector<uint8_t>(bytes.begin() + (bytes.size() >= 13 ? 13 : bytes.size()), bytes.end());
}

std::string Loop(const char* setup, const char* body, const char* teardown, int n) {
    return std::string(setup) + "loop: COPYTOPSP -4 4\nCONST.I " + std::to_string(n) + "\nLT\nJZ end\n" + body +
           "INCSP -4\nJMP loop\nend: " + teardown + "RETN\nf: RETN\n";
}

// Stack [accumulator, i] for a, b and c, the accumulator left as the result;
// [i] for d and e.
std::string MachineSource(char which, int n) {
    switch (which) {
        case 'a':
            return Loop("CONST.I 0\nCONST.I 0\n", "COPYTOPSP -8 8\nADD\nCOPYDOWNSP -12 4\nMOVSP -4\n", "MOVSP -4\n", n);
        case 'b':
            return Loop("CONST.F 0\nCONST.I 0\n", "COPYTOPSP -8 4\nCONST.F 0.5\nADD.FF\nCOPYDOWNSP -12 4\nMOVSP -4\n",
                        "MOVSP -4\n", n);
        case 'c':
            return Loop("CONST.S \"\"\nCONST.I 0\n",
                        "COPYTOPSP -8 4\nCONST.S \"x\"\nADD.SS\nCOPYDOWNSP -12 4\nMOVSP -4\n", "MOVSP -4\n", n);
        case 'd':
            return Loop("CONST.I 0\n", "CALL f\n", "MOVSP -4\n", n);
        default:  // 'e'
            return Loop("CONST.I 0\n", "CONST.I 100\nCMD 0 1\nMOVSP -4\n", "MOVSP -4\n", n);
    }
}

const char* LuaSource(char which) {
    switch (which) {
        case 'a': return "local n = ...; local s = 0; for i = 0, n - 1 do s = s + i end; return s";
        case 'b': return "local n = ...; local f = 0.0; for i = 0, n - 1 do f = f + 0.5 end; return f";
        case 'c': return "local n = ...; local s = ''; for i = 0, n - 1 do s = s .. 'x' end; return s";
        case 'd': return "local n = ...; local function g() end; for i = 0, n - 1 do g() end";
        default: return "local n = ...; local r = rnd; for i = 0, n - 1 do r(100) end";
    }
}

int LuaRandom(lua_State* L) {
    const lua_Integer n = luaL_checkinteger(L, 1);
    lua_pushinteger(L, n > 0 ? static_cast<lua_Integer>(Generator().Rand() % static_cast<uint32_t>(n)) : 0);
    return 1;
}

int IterationCount(char which) {
    return which == 'c' ? 1000 : 10000;
}

// What loops a, b and c leave on both sides: the sum of 0..n-1, n halves and
// a string of n characters; d and e leave nothing to compare.
double ExpectedResult(char which, int n) {
    switch (which) {
        case 'a': return static_cast<double>(n) * (n - 1) / 2;
        case 'b': return 0.5 * n;
        case 'c': return n;
        default: return 0;
    }
}

// Checks the machine's result cell and empties the stack for the next run.
bool MachineResultMatches(CVirtualMachineStack& stack, char which, int n) {
    bool matches = true;
    if (which == 'a' || which == 'b' || which == 'c') {
        const double expected = ExpectedResult(which, n);
        matches = stack.GetStackPointer() == 1 &&
                  (which == 'a'   ? stack.GetType(0) == CVirtualMachineStack::TYPE_INT && stack.GetInt(0) == expected
                   : which == 'b' ? stack.GetType(0) == CVirtualMachineStack::TYPE_FLOAT && stack.GetFloat(0) == expected
                                  : stack.GetType(0) == CVirtualMachineStack::TYPE_STRING &&
                                        std::strlen(stack.GetString(0)->CStr()) == expected);
    } else {
        matches = stack.GetStackPointer() == 0;
    }
    stack.SetStackPointer(0);
    return matches;
}

// Checks the value the chunk returned, on top of the Lua stack.
bool LuaResultMatches(lua_State* L, char which, int n) {
    const double expected = ExpectedResult(which, n);
    switch (which) {
        case 'a': return lua_isinteger(L, -1) && lua_tointeger(L, -1) == expected;
        case 'b': return lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == expected;
        case 'c': return lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == expected;
        default: return true;
    }
}

void Report(benchmark::State& state, int n, double instructions, size_t allocations) {
    const double loops = static_cast<double>(n);
    state.counters["ns_per_iter"] =
        benchmark::Counter(loops, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (instructions > 0) {
        state.counters["ns_per_instr"] = benchmark::Counter(
            instructions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    state.counters["allocs_per_iter"] =
        static_cast<double>(allocations) / (loops * static_cast<double>(state.iterations()));
}

void MachineLoop(benchmark::State& state, char which) {
    const int n = IterationCount(which);
    const std::vector<uint8_t> code = Code(MachineSource(which, n));
    CVirtualMachineInternal machine;
    machine.m_bRunIdioms = Idioms();
    qeltest::FakeCommands commands(&machine);
    machine.m_pCmdImplementer = &commands;
    qeltest::RunCode(machine, code.data(), int(code.size()));  // grows the stack once
    machine.m_cRunTimeStack.SetStackPointer(0);
    const int instructions = machine.m_nInstructionsExecuted;
    const size_t before = qeltest::AllocationCount();
    for (auto _ : state) {
        const int result = qeltest::RunCode(machine, code.data(), int(code.size()));
        if (result != 0 || !MachineResultMatches(machine.m_cRunTimeStack, which, n)) {
            state.SkipWithError("the script failed or left another result");
            break;
        }
    }
    Report(state, n, instructions, qeltest::AllocationCount() - before);
}

void LuaLoop(benchmark::State& state, char which) {
    const int n = IterationCount(which);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "rnd", LuaRandom);
    if (luaL_loadstring(L, LuaSource(which)) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    const size_t before = qeltest::AllocationCount();
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushinteger(L, n);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK || !LuaResultMatches(L, which, n)) {
            state.SkipWithError("the Lua chunk failed or returned another result");
            break;
        }
        lua_pop(L, 1);
    }
    // Lua allocates through its own allocator (malloc), not operator new.
    Report(state, n, 0, qeltest::AllocationCount() - before);
    lua_close(L);
}

void BM_Machine_a_IntLoop(benchmark::State& s) { MachineLoop(s, 'a'); }
void BM_Lua_a_IntLoop(benchmark::State& s) { LuaLoop(s, 'a'); }
void BM_Machine_b_FloatLoop(benchmark::State& s) { MachineLoop(s, 'b'); }
void BM_Lua_b_FloatLoop(benchmark::State& s) { LuaLoop(s, 'b'); }
void BM_Machine_c_StringConcat(benchmark::State& s) { MachineLoop(s, 'c'); }
void BM_Lua_c_StringConcat(benchmark::State& s) { LuaLoop(s, 'c'); }
void BM_Machine_d_CallReturn(benchmark::State& s) { MachineLoop(s, 'd'); }
void BM_Lua_d_CallReturn(benchmark::State& s) { LuaLoop(s, 'd'); }
void BM_Machine_e_RandomCommand(benchmark::State& s) { MachineLoop(s, 'e'); }
void BM_Lua_e_RandomCFunction(benchmark::State& s) { LuaLoop(s, 'e'); }

// f: a tiny script found by name in the loaded resources, its header
// checked and its code lent in place, then run; against calling a loaded
// chunk.
void BM_Machine_f_TinyCachedScript(benchmark::State& state) {
    qeltest::ScriptSource source;
    source.PutSource("tiny", "CONST.I 42\nRETN\n");
    CVirtualMachineInternal machine;
    CRes* pinned = nullptr;
    {
        // Keep the resource's data loaded, as a cache would.
        machine.SetResRef(CResRef("tiny"), 0);
        pinned = machine.m_pRes;
        pinned->Demand();
    }
    CVirtualMachineInternal runner;
    runner.m_bRunIdioms = Idioms();
    const CQelString name("tiny");
    const size_t before = qeltest::AllocationCount();
    for (auto _ : state) {
        const uint8_t* code = nullptr;
        int size = 0;
        if (runner.LendScriptCode(name, &code, &size) != 0 || qeltest::RunCode(runner, code, size) != 0) {
            state.SkipWithError("the script failed");
            runner.ReturnScriptCode();
            break;
        }
        runner.ReturnScriptCode();
        runner.m_cRunTimeStack.SetStackPointer(0);
    }
    Report(state, 1, 2, qeltest::AllocationCount() - before);
    pinned->Release();
    machine.SetResRef(CResRef(), 0);
}

void BM_Lua_f_TinyChunkPcall(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_loadstring(L, "return 42");
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    const size_t before = qeltest::AllocationCount();
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError("the Lua chunk failed");
            break;
        }
        lua_pop(L, 1);
    }
    Report(state, 1, 0, qeltest::AllocationCount() - before);
    lua_close(L);
}

// g: the whole per-run overhead of a run by name through the machine facade:
// the resource demand, the header check, the code copy and the run callback,
// with the resource kept loaded as the game keeps it; against f's bare read
// and run, which is its baseline.
void BM_Machine_g_RunScriptByName(benchmark::State& state) {
    qeltest::ScriptSource source;
    source.PutSource("tiny", "CONST.I 42\nRETN\n");
    CVirtualMachine vm;
    vm.GetInternal()->m_bRunIdioms = Idioms();
    qeltest::FakeCommands commands(vm.GetInternal());
    vm.SetCommandImplementer(&commands);
    CVirtualMachineInternal holder;
    holder.SetResRef(CResRef("tiny"), 0);
    CRes* pinned = holder.m_pRes;
    pinned->Demand();
    const CQelString name("tiny");
    const size_t before = qeltest::AllocationCount();
    for (auto _ : state) {
        if (!vm.RunScript(name, 1, 1)) {
            state.SkipWithError("the script failed");
            break;
        }
        commands.m_lScriptsRun.clear();
    }
    Report(state, 1, 2, qeltest::AllocationCount() - before);
    pinned->Release();
    holder.SetResRef(CResRef(), 0);
}

// One run to the end of its budget: loop a with an N it never reaches.
void BM_Machine_FullBudget(benchmark::State& state) {
    const std::vector<uint8_t> code = Code(MachineSource('a', 100000000));
    CVirtualMachineInternal machine;
    machine.m_bRunIdioms = Idioms();
    for (auto _ : state) {
        machine.m_cRunTimeStack.SetStackPointer(0);
        if (qeltest::RunCode(machine, code.data(), int(code.size())) != CVirtualMachineInternal::VMERR_BUDGET) {
            state.SkipWithError("the budget was not spent");
            break;
        }
    }
    state.counters["instructions"] = machine.m_nInstructionsExecuted - 1;
}

// ---- h and i: interleaved pairs, result checked on both sides ----

// Both leave the sum 0 + 1 + ... + (n - 1) on the stack, alone.
std::string PairMachineSource(char which, int n) {
    const std::string count = std::to_string(n);
    if (which == 'h') {
        // [s, i]: reserve the result, push s and i, call; the result goes to s.
        return "CONST.I 0\nCONST.I 0\n"
               "loop: COPYTOPSP -4 4\nCONST.I " + count + "\nLT\nJZ end\n"
               "RESERVE.I\nCOPYTOPSP -12 4\nCOPYTOPSP -12 4\nCALL pair\nCOPYDOWNSP -12 4\nMOVSP -4\n"
               "INCSP -4\nJMP loop\n"
               "end: MOVSP -4\nRETN\n"
               // [result, a, b]: result = a + b, the arguments popped.
               "pair: COPYTOPSP -8 4\nCOPYTOPSP -8 4\nADD\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n";
    }
    // [g, saved base pointer, i]: g is read and written through the base pointer.
    return "CONST.I 0\nSAVEBP\nCONST.I 0\n"
           "loop: COPYTOPSP -4 4\nCONST.I " + count + "\nLT\nJZ end\n"
           "COPYTOPBP -4 4\nCOPYTOPSP -8 4\nADD\nCOPYDOWNBP -4 4\nMOVSP -4\n"
           "INCSP -4\nJMP loop\n"
           "end: MOVSP -4\nRESTOREBP\nRETN\n";
}

const char* PairLuaSource(char which) {
    if (which == 'h') {
        return "local n = ...; local function add(a, b) return a + b end; local s = 0; "
               "for i = 0, n - 1 do s = add(s, i) end; return s";
    }
    return "local n = ...; g = 0; for i = 0, n - 1 do g = g + i end; return g";
}

// The pairs: h and i above, and the loops a (int sum), c (string join) and d
// (call/return) of MachineSource/LuaSource, timed interleaved.
std::string PairSource(char which, int n) {
    return which == 'h' || which == 'i' ? PairMachineSource(which, n) : MachineSource(which, n);
}

const char* PairBaselineSource(char which) {
    return which == 'h' || which == 'i' ? PairLuaSource(which) : LuaSource(which);
}

int PairCount(char which) {
    // Within the machine's instruction budget: 18 instructions an iteration for h.
    return which == 'h' ? 5000 : IterationCount(which);
}

// What both sides leave: a sum for a, h and i (checked against n(n-1)/2),
// the string's length for c, nothing for d.
bool PairMachineResult(CVirtualMachineStack& stack, char which, int64_t* value) {
    if (which == 'd') {
        *value = 0;
        return stack.m_nStackPointer == 0;
    }
    if (stack.m_nStackPointer != 1) {
        return false;
    }
    if (which == 'c') {
        *value = stack.GetType(0) == CVirtualMachineStack::TYPE_STRING && stack.GetString(0) != nullptr
                     ? int64_t(std::strlen(stack.GetString(0)->CStr()))
                     : -1;
    } else {
        *value = stack.GetType(0) == CVirtualMachineStack::TYPE_INT ? stack.GetInt(0) : -1;
    }
    return true;
}

int64_t PairLuaResult(lua_State* L, char which) {
    switch (which) {
        case 'c': return lua_type(L, -1) == LUA_TSTRING ? int64_t(lua_rawlen(L, -1)) : -1;
        case 'd': return 0;
        default: return lua_isinteger(L, -1) ? int64_t(lua_tointeger(L, -1)) : -1;
    }
}

void MachineVersusLua(benchmark::State& state, char which) {
    const int n = PairCount(which);
    const int64_t expected = which == 'c' ? n : which == 'd' ? 0 : int64_t(n) * (n - 1) / 2;
    const std::vector<uint8_t> code = Code(PairSource(which, n));
    CVirtualMachineInternal machine;
    machine.m_bRunIdioms = Idioms();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (code.empty() || luaL_loadstring(L, PairBaselineSource(which)) != LUA_OK) {
        state.SkipWithError("a loop did not build");
        lua_close(L);
        return;
    }
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    qelbench::PairTimer timer(qelbench::PairTimer::Clock::Thread);
    int instructions = 0;
    for (auto _ : state) {
        int64_t machineResult = -1;
        const double ours = timer.Ours([&] {
            machine.m_cRunTimeStack.SetStackPointer(0);
            if (qeltest::RunCode(machine, code.data(), int(code.size())) != 0 ||
                !PairMachineResult(machine.m_cRunTimeStack, which, &machineResult)) {
                machineResult = -1;
            }
        });
        state.SetIterationTime(ours);
        instructions = machine.m_nInstructionsExecuted;
        int64_t luaResult = -1;
        timer.Baseline([&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, function);
            lua_pushinteger(L, n);
            if (lua_pcall(L, 1, 1, 0) == LUA_OK) {
                luaResult = PairLuaResult(L, which);
            }
            lua_pop(L, 1);
        });
        if (machineResult != expected || luaResult != expected) {
            state.SkipWithError("a loop left another result");
            break;
        }
    }
    timer.Report(state);
    state.counters["instructions_per_iter"] = double(instructions) / n;
    lua_close(L);
}

void BM_Pair_a_IntLoop(benchmark::State& s) { MachineVersusLua(s, 'a'); }
void BM_Pair_c_StringConcat(benchmark::State& s) { MachineVersusLua(s, 'c'); }
void BM_Pair_d_CallReturn(benchmark::State& s) { MachineVersusLua(s, 'd'); }
void BM_Pair_h_CallTwoArgumentsResult(benchmark::State& s) { MachineVersusLua(s, 'h'); }
void BM_Pair_i_GlobalAdd(benchmark::State& s) { MachineVersusLua(s, 'i'); }

}  // namespace

BENCHMARK(BM_Machine_a_IntLoop);
BENCHMARK(BM_Lua_a_IntLoop);
BENCHMARK(BM_Machine_b_FloatLoop);
BENCHMARK(BM_Lua_b_FloatLoop);
BENCHMARK(BM_Machine_c_StringConcat);
BENCHMARK(BM_Lua_c_StringConcat);
BENCHMARK(BM_Machine_d_CallReturn);
BENCHMARK(BM_Lua_d_CallReturn);
BENCHMARK(BM_Machine_e_RandomCommand);
BENCHMARK(BM_Lua_e_RandomCFunction);
BENCHMARK(BM_Machine_f_TinyCachedScript);
BENCHMARK(BM_Lua_f_TinyChunkPcall);
BENCHMARK(BM_Machine_g_RunScriptByName);
BENCHMARK(BM_Machine_FullBudget)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_a_IntLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_c_StringConcat)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_d_CallReturn)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_h_CallTwoArgumentsResult)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_i_GlobalAdd)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
