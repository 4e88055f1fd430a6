// Scripts as a module runs them, against the same work in Lua 5.4 in one
// binary. The machine's scripts are written in the shapes a script compiler
// emits: a top-level stub that reserves main's result and calls it, locals
// on the stack, arguments pushed before a call and results returned through
// a reserved cell, and engine commands taking their arguments off the stack.
// Each script is served by name through the resource manager and run through
// the machine facade, as the game runs one; each Lua twin is a loaded chunk
// called with lua_pcall. Every row runs with the machine's fused idioms on
// (/1) and off (/0), and checks the result on both sides. Both sides are
// timed on the thread's CPU clock, which other load disturbs least.
//   Handler   an event handler: Random, then GetLocalInt or SetLocalInt, in a loop
//   Strings   a message built from constants and IntToString, its length summed
//   Join      s = s + IntToString(i) + ",", the length of the whole returned
//   Vectors   GetPosition, vector arithmetic, a location made and read back
//   Nested    s = s + f(i, s & 15), f calling g twice, all with arguments
//   IntLoop   the plain integer sum loop
//   Command   Random(100) in a loop
//   CallArgs  s = add(s, i)
//   Tiny      a script of two instructions, run by name (batches of 64 runs)
//   Module/k  k distinct 1 KB handlers run by name in turn (256 runs a batch)
//   ModuleCold  256 of them, each run finding and preparing its script again
//             (the cache emptied before each batch), against Lua compiling
//             each chunk before calling it
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../PairTimer.h"
#include "CQelString.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineCmdImplementer.h"
#include "CVirtualMachineInternal.h"
#include "JcsAssembler.h"
#include "ScriptSource.h"
#include "Vector.h"

namespace {

constexpr uint32_t kSelf = 1;

// The same generator on both sides, reset before each run.
struct Lcg {
    uint32_t state = 12345;
    int Next(int n) {
        state = state * 1103515245u + 12345u;
        return n > 0 ? static_cast<int>((state >> 16) % static_cast<uint32_t>(n)) : 0;
    }
};

struct World {
    Lcg rand;
    int locals[8] = {};
    void Reset() {
        rand = Lcg();
        for (int& v : locals) {
            v = 0;
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

struct Location {
    float x, y, z, facing;
};

// The engine commands of the suite, on the machine facade's pops and pushes
// as the server's commands use them. The first argument is on top.
class BenchCommands : public CVirtualMachineCmdImplementer {
public:
    enum { kRandom, kGetLocalInt, kSetLocalInt, kIntToString, kGetStringLength, kGetPosition, kLocation,
           kGetPositionFromLocation, kReport };

    explicit BenchCommands(CVirtualMachine* vm) : m_pVm(vm) {}

    void InitializeCommands() override {}
    int ExecuteCommand(int command, int) override {
        CVirtualMachine& vm = *m_pVm;
        World& world = TheWorld();
        int a = 0;
        int b = 0;
        uint32_t object = 0;
        switch (command) {
            case kRandom:
                return vm.StackPopInteger(&a) && vm.StackPushInteger(world.rand.Next(a)) ? 0 : -2001;
            case kGetLocalInt:
                if (!vm.StackPopObject(&object) || !vm.StackPopInteger(&a)) {
                    return -2001;
                }
                return vm.StackPushInteger(object == kSelf ? world.locals[a & 7] : 0) ? 0 : -2000;
            case kSetLocalInt:
                if (!vm.StackPopObject(&object) || !vm.StackPopInteger(&a) || !vm.StackPopInteger(&b)) {
                    return -2001;
                }
                if (object == kSelf) {
                    world.locals[a & 7] = b;
                }
                return 0;
            case kIntToString: {
                if (!vm.StackPopInteger(&a)) {
                    return -2001;
                }
                char text[16];
                std::snprintf(text, sizeof text, "%d", a);
                return vm.StackPushString(CQelString(text)) ? 0 : -2000;
            }
            case kGetStringLength: {
                CQelString text;
                if (!vm.StackPopString(&text)) {
                    return -2001;
                }
                return vm.StackPushInteger(static_cast<int>(std::strlen(text.CStr()))) ? 0 : -2000;
            }
            case kGetPosition:
                if (!vm.StackPopObject(&object)) {
                    return -2001;
                }
                return vm.StackPushVector(Vector(1.25f, 2.5f, 0.0f)) ? 0 : -2000;
            case kLocation: {
                Vector p;
                float facing = 0;
                if (!vm.StackPopVector(&p) || !vm.StackPopFloat(&facing)) {
                    return -2001;
                }
                Location made{p.x, p.y, p.z, facing};
                return vm.StackPushEngineStructure(2, &made) ? 0 : -2000;
            }
            case kGetPositionFromLocation: {
                void* got = nullptr;
                if (!vm.StackPopEngineStructure(2, &got)) {
                    return -2001;
                }
                const Location* l = static_cast<Location*>(got);
                const Vector p(l->x, l->y, l->z);
                delete l;
                return vm.StackPushVector(p) ? 0 : -2000;
            }
            case kReport: {
                CVirtualMachineStack& stack = vm.GetInternal()->m_cRunTimeStack;
                const int top = stack.m_nStackPointer - 1;
                if (top < 0) {
                    return -2001;
                }
                m_fResult = stack.GetType(top) == CVirtualMachineStack::TYPE_FLOAT ? stack.GetFloat(top)
                                                                                    : double(stack.GetInt(top));
                stack.SetStackPointer(top);
                return 0;
            }
            default:
                return -2002;
        }
    }
    void RunScriptCallback(const CQelString&) override {}
    void ReportError(const CQelString&, int error) override { m_nLastError = error; }
    void* CreateGameDefinedStructure(int) override { return new Location{}; }
    void DestroyGameDefinedStructure(int, void* structure) override { delete static_cast<Location*>(structure); }
    int GetEqualGameDefinedStructure(int, void*, void*) override { return 0; }
    void* CopyGameDefinedStructure(int, void* source) override {
        return source != nullptr ? new Location(*static_cast<Location*>(source)) : new Location{};
    }
    int SaveGameDefinedStructure(int, void*, CResGFF*, CResStruct*) override { return 0; }
    int LoadGameDefinedStructure(int, void**, CResGFF*, CResStruct*) override { return 0; }

    CVirtualMachine* m_pVm;
    double m_fResult = 0;
    int m_nLastError = 0;
};

// ---- Lua's side: the same commands as C functions ----

int LuaRandom(lua_State* L) {
    lua_pushinteger(L, TheWorld().rand.Next(static_cast<int>(luaL_checkinteger(L, 1))));
    return 1;
}

int LuaGetLocal(lua_State* L) {
    const lua_Integer object = luaL_checkinteger(L, 1);
    const lua_Integer slot = luaL_checkinteger(L, 2);
    lua_pushinteger(L, object == kSelf ? TheWorld().locals[slot & 7] : 0);
    return 1;
}

int LuaSetLocal(lua_State* L) {
    const lua_Integer object = luaL_checkinteger(L, 1);
    const lua_Integer slot = luaL_checkinteger(L, 2);
    const lua_Integer value = luaL_checkinteger(L, 3);
    if (object == kSelf) {
        TheWorld().locals[slot & 7] = static_cast<int>(value);
    }
    return 0;
}

int LuaIntToString(lua_State* L) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(luaL_checkinteger(L, 1)));
    lua_pushstring(L, text);
    return 1;
}

int LuaStringLength(lua_State* L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    lua_pushinteger(L, static_cast<lua_Integer>(length));
    return 1;
}

int LuaGetPosition(lua_State* L) {
    luaL_checkinteger(L, 1);
    lua_pushnumber(L, 1.25);
    lua_pushnumber(L, 2.5);
    lua_pushnumber(L, 0.0);
    return 3;
}

int LuaLocation(lua_State* L) {
    auto* l = static_cast<Location*>(lua_newuserdatauv(L, sizeof(Location), 0));
    l->x = static_cast<float>(luaL_checknumber(L, 1));
    l->y = static_cast<float>(luaL_checknumber(L, 2));
    l->z = static_cast<float>(luaL_checknumber(L, 3));
    l->facing = static_cast<float>(luaL_checknumber(L, 4));
    return 1;
}

int LuaPositionFromLocation(lua_State* L) {
    const auto* l = static_cast<const Location*>(lua_touserdata(L, 1));
    if (l == nullptr) {
        return luaL_error(L, "not a location");
    }
    lua_pushnumber(L, l->x);
    lua_pushnumber(L, l->y);
    lua_pushnumber(L, l->z);
    return 3;
}

lua_State* NewLua() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "rnd", LuaRandom);
    lua_register(L, "getlocal", LuaGetLocal);
    lua_register(L, "setlocal", LuaSetLocal);
    lua_register(L, "inttostr", LuaIntToString);
    lua_register(L, "strlen", LuaStringLength);
    lua_register(L, "getpos", LuaGetPosition);
    lua_register(L, "location", LuaLocation);
    lua_register(L, "posfromloc", LuaPositionFromLocation);
    lua_pushinteger(L, kSelf);
    lua_setglobal(L, "self");
    return L;
}

// ---- the scripts ----

// The stub a compiler puts before main: reserve main's result, call it,
// report the result, return. Then main's locals: whatever `locals` pushes.
std::string Stub(const char* resultType) {
    return std::string("RESERVE.") + resultType + "\nCALL main\nCMD 8 1\nRETN\nmain:\n";
}

// A counted loop over local i (on top), with n iterations, around body; the
// loop variable's increment as a compiler emits i++.
std::string Loop(int n, const std::string& body) {
    return "CONST.I 0\nloop: COPYTOPSP -4 4\nCONST.I " + std::to_string(n) + "\nLT.II\nJZ end\n" + body +
           "INCSP -4\nJMP loop\nend:\n";
}

struct Row {
    const char* name;
    int n;
    std::string machine;
    const char* lua;
};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    // int hits = 0; for (i..) { int r = Random(10); if (r < 5) hits += GetLocalInt(OBJECT_SELF, i & 7);
    // else SetLocalInt(OBJECT_SELF, i & 7, r); } return hits;   [ret, hits, i]
    rows.push_back({"Handler", 2000,
                    Stub("I") + "CONST.I 0\n" +
                        Loop(2000,
                             "CONST.I 10\nCMD 0 1\n"
                             "COPYTOPSP -4 4\nCONST.I 5\nLT.II\nJZ else\n"
                             "COPYTOPSP -12 4\nCOPYTOPSP -12 4\nCONST.I 7\nAND.II\nCONST.O 0\nCMD 1 2\nADD.II\n"
                             "COPYDOWNSP -16 4\nMOVSP -4\nJMP next\n"
                             "else: COPYTOPSP -4 4\nCOPYTOPSP -12 4\nCONST.I 7\nAND.II\nCONST.O 0\nCMD 2 3\n"
                             "next: MOVSP -4\n") +
                        "COPYTOPSP -8 4\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n",
                    "local n = ...; local rnd, getlocal, setlocal, self = rnd, getlocal, setlocal, self\n"
                    "local hits = 0\n"
                    "for i = 0, n - 1 do local r = rnd(10)\n"
                    "  if r < 5 then hits = hits + getlocal(self, i & 7) else setlocal(self, i & 7, r) end end\n"
                    "return hits"});
    // int total = 0; string msg; for (i..) { msg = "Hit " + IntToString(i) + " for " +
    // IntToString(i * 3) + " points"; total += GetStringLength(msg); }   [ret, total, msg, i]
    rows.push_back({"Strings", 500,
                    Stub("I") + "CONST.I 0\nRESERVE.S\n" +
                        Loop(500,
                             "CONST.S \"Hit \"\nCOPYTOPSP -8 4\nCMD 3 1\nADD.SS\nCONST.S \" for \"\nADD.SS\n"
                             "COPYTOPSP -8 4\nCONST.I 3\nMUL.II\nCMD 3 1\nADD.SS\nCONST.S \" points\"\nADD.SS\n"
                             "COPYDOWNSP -12 4\nMOVSP -4\n"
                             "COPYTOPSP -12 4\nCOPYTOPSP -12 4\nCMD 4 1\nADD.II\nCOPYDOWNSP -16 4\nMOVSP -4\n") +
                        "COPYTOPSP -12 4\nCOPYDOWNSP -20 4\nMOVSP -16\nRETN\n",
                    "local n = ...; local inttostr, strlen = inttostr, strlen\n"
                    "local total = 0; local msg\n"
                    "for i = 0, n - 1 do msg = 'Hit ' .. inttostr(i) .. ' for ' .. inttostr(i * 3) .. ' points'\n"
                    "  total = total + strlen(msg) end\n"
                    "return total"});
    // string s = ""; for (i..) s = s + IntToString(i) + ","; return GetStringLength(s);   [ret, s, i]
    rows.push_back({"Join", 500,
                    Stub("I") + "CONST.S \"\"\n" +
                        Loop(500,
                             "COPYTOPSP -8 4\nCOPYTOPSP -8 4\nCMD 3 1\nADD.SS\nCONST.S \",\"\nADD.SS\n"
                             "COPYDOWNSP -12 4\nMOVSP -4\n") +
                        "COPYTOPSP -8 4\nCMD 4 1\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n",
                    "local n = ...; local inttostr, strlen = inttostr, strlen; local s = ''\n"
                    "for i = 0, n - 1 do s = s .. inttostr(i) .. ',' end\n"
                    "return strlen(s)"});
    // float sum = 0.0; for (i..) { vector p = GetPosition(OBJECT_SELF); p = p + Vector(1.0, 2.0, 0.0) * 0.5;
    // location l = Location(p, 90.0); vector q = GetPositionFromLocation(l); sum = sum + q.x + q.y; }
    // [ret, sum, i], then p, l, q in the loop.
    rows.push_back({"Vectors", 1000,
                    Stub("F") + "CONST.F 0.0\n" +
                        Loop(1000,
                             "CONST.O 0\nCMD 5 1\n"
                             "COPYTOPSP -12 12\nCONST.F 1.0\nCONST.F 2.0\nCONST.F 0.0\nCONST.F 0.5\nMUL.VF\nADD.VV\n"
                             "COPYDOWNSP -24 12\nMOVSP -12\n"
                             "CONST.F 90.0\nCOPYTOPSP -16 12\nCMD 6 2\n"
                             "COPYTOPSP -4 4\nCMD 7 1\n"
                             "COPYTOPSP -36 4\nCOPYTOPSP -16 4\nADD.FF\nCOPYTOPSP -12 4\nADD.FF\nCOPYDOWNSP -40 4\n"
                             "MOVSP -4\nMOVSP -28\n") +
                        "COPYTOPSP -8 4\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n",
                    "local n = ...; local getpos, location, posfromloc, self = getpos, location, posfromloc, self\n"
                    "local sum = 0.0\n"
                    "for i = 0, n - 1 do local px, py, pz = getpos(self)\n"
                    "  local vx, vy, vz, k = 1.0, 2.0, 0.0, 0.5\n"
                    "  px, py, pz = px + vx * k, py + vy * k, pz + vz * k\n"
                    "  local l = location(px, py, pz, 90.0)\n"
                    "  local qx, qy, qz = posfromloc(l)\n"
                    "  sum = sum + qx + qy end\n"
                    "return sum"});
    // int g(int x) { return x * 2 + 1; } int f(int a, int b) { return g(a) + g(b); }
    // int s = 0; for (i..) s = s + f(i, s & 15);   [ret, s, i]
    rows.push_back({"Nested", 2000,
                    Stub("I") + "CONST.I 0\n" +
                        Loop(2000,
                             "COPYTOPSP -8 4\nRESERVE.I\nCOPYTOPSP -12 4\nCOPYTOPSP -20 4\nCONST.I 15\nAND.II\n"
                             "CALL f\nADD.II\nCOPYDOWNSP -12 4\nMOVSP -4\n") +
                        "COPYTOPSP -8 4\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n"
                        "f: RESERVE.I\nCOPYTOPSP -12 4\nCALL g\nRESERVE.I\nCOPYTOPSP -12 4\nCALL g\nADD.II\n"
                        "COPYDOWNSP -16 4\nMOVSP -12\nRETN\n"
                        "g: COPYTOPSP -4 4\nCONST.I 2\nMUL.II\nCONST.I 1\nADD.II\nCOPYDOWNSP -12 4\nMOVSP -8\nRETN\n",
                    "local n = ...\n"
                    "local function g(x) return x * 2 + 1 end\n"
                    "local function f(a, b) return g(a) + g(b) end\n"
                    "local s = 0; for i = 0, n - 1 do s = s + f(i, s & 15) end\n"
                    "return s"});
    // int s = 0; for (i..) s = s + i;   [ret, s, i]
    rows.push_back({"IntLoop", 10000,
                    Stub("I") + "CONST.I 0\n" +
                        Loop(10000, "COPYTOPSP -8 4\nCOPYTOPSP -8 4\nADD.II\nCOPYDOWNSP -12 4\nMOVSP -4\n") +
                        "COPYTOPSP -8 4\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n",
                    "local n = ...; local s = 0; for i = 0, n - 1 do s = s + i end; return s"});
    // int s = 0; for (i..) s = s + Random(100);   [ret, s, i]
    rows.push_back({"Command", 5000,
                    Stub("I") + "CONST.I 0\n" +
                        Loop(5000, "COPYTOPSP -8 4\nCONST.I 100\nCMD 0 1\nADD.II\nCOPYDOWNSP -12 4\nMOVSP -4\n") +
                        "COPYTOPSP -8 4\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n",
                    "local n = ...; local rnd = rnd; local s = 0\n"
                    "for i = 0, n - 1 do s = s + rnd(100) end; return s"});
    // int add(int a, int b) { return a + b; } int s = 0; for (i..) s = add(s, i);   [ret, s, i]
    rows.push_back({"CallArgs", 5000,
                    Stub("I") + "CONST.I 0\n" +
                        Loop(5000,
                             "RESERVE.I\nCOPYTOPSP -12 4\nCOPYTOPSP -12 4\nCALL add\nCOPYDOWNSP -12 4\nMOVSP -4\n") +
                        "COPYTOPSP -8 4\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n"
                        "add: COPYTOPSP -8 4\nCOPYTOPSP -8 4\nADD.II\nCOPYDOWNSP -16 4\nMOVSP -12\nRETN\n",
                    "local n = ...; local function add(a, b) return a + b end\n"
                    "local s = 0; for i = 0, n - 1 do s = add(s, i) end; return s"});
    return rows;
}

double LuaNumber(lua_State* L) {
    return lua_isinteger(L, -1) ? double(lua_tointeger(L, -1)) : lua_tonumber(L, -1);
}

// One machine, its commands and a script source for a benchmark.
struct Machine {
    qeltest::ScriptSource source;
    CVirtualMachine vm;
    BenchCommands commands{&vm};
    explicit Machine(int idioms) {
        vm.SetCommandImplementer(&commands);
        vm.GetInternal()->m_bRunIdioms = idioms;
    }
    bool Run(const CQelString& name) { return vm.RunScript(name, kSelf, 1) != 0; }
};

void PairRow(benchmark::State& state, int which) {
    const Row row = Rows()[static_cast<size_t>(which)];
    Machine machine(static_cast<int>(state.range(0)));
    lua_State* L = NewLua();
    if (!machine.source.PutSource(row.name, row.machine) || luaL_loadstring(L, row.lua) != LUA_OK) {
        state.SkipWithError("a script did not build");
        lua_close(L);
        return;
    }
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    const CQelString name(row.name);
    qelbench::PairTimer timer(qelbench::PairTimer::Clock::Thread);
    for (auto _ : state) {
        TheWorld().Reset();
        bool ran = false;
        state.SetIterationTime(timer.Ours([&] { ran = machine.Run(name); }));
        const double ours = machine.commands.m_fResult;
        TheWorld().Reset();
        double theirs = -1;
        timer.Baseline([&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, function);
            lua_pushinteger(L, row.n);
            if (lua_pcall(L, 1, 1, 0) == LUA_OK) {
                theirs = LuaNumber(L);
            }
            lua_pop(L, 1);
        });
        if (!ran || ours != theirs) {
            char text[128];
            std::snprintf(text, sizeof text, "results differ: %g (error %d) and %g", ours,
                          machine.commands.m_nLastError, theirs);
            state.SkipWithError(text);
            break;
        }
    }
    timer.Report(state);
    state.counters["instructions"] = machine.vm.GetInternal()->m_nInstructionsExecuted;
    lua_close(L);
}

void BM_Handler(benchmark::State& s) { PairRow(s, 0); }
void BM_Strings(benchmark::State& s) { PairRow(s, 1); }
void BM_Vectors(benchmark::State& s) { PairRow(s, 3); }
void BM_Nested(benchmark::State& s) { PairRow(s, 4); }
void BM_IntLoop(benchmark::State& s) { PairRow(s, 5); }
void BM_Command(benchmark::State& s) { PairRow(s, 6); }
void BM_CallArgs(benchmark::State& s) { PairRow(s, 7); }
void BM_Join(benchmark::State& s) { PairRow(s, 2); }

// ---- runs by name: a tiny script, and a module's working set ----

// A handler of a module: reads a local of its own object, adds its own
// number and writes it back; followed, as compiled scripts are, by the
// unused functions of its include files (about 1 KB in all).
// With marked, each constant is written as a mark standing for it: kMark
// plus 0 for k & 7, 1 for k, and 2 + i for the library's i + k.
constexpr int32_t kMark = 0x7E000000;

std::string ModuleScript(int k, bool marked = false) {
    auto constant = [&](int slot, int value) { return std::to_string(marked ? kMark + slot : value); };
    std::string source = "CALL main\nRETN\nmain:\n"
                         "CONST.I " + constant(0, k & 7) + "\nCONST.O 0\nCMD 1 2\n"
                         "CONST.I " + constant(1, k) + "\nADD.II\n"
                         "CONST.I " + constant(0, k & 7) + "\nCONST.O 0\nCMD 2 3\nRETN\n"
                         "library:\n";
    for (int i = 0; i < 40; ++i) {
        source +=
            "COPYTOPSP -4 4\nCONST.I " + constant(2 + i, i + k) + "\nADD.II\nCOPYDOWNSP -8 4\nMOVSP -4\n";
    }
    return source + "RETN\n";
}

// The assembled bytes of ModuleScript(k): the marked script assembled once,
// its marks replaced by k's constants (assembling thousands of scripts
// would take most of a sanitizer build's run).
std::string ModuleBytes(int k) {
    static const std::string marked = jcsasm::AssembleOrEmpty(ModuleScript(0, true));
    std::string bytes = marked;
    for (size_t at = 0; at + 6 <= bytes.size(); ++at) {
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
        // CONST.I, its value big-endian.
        if (byte(0) != 4 || byte(1) != 3 || byte(2) != 0x7E || byte(3) != 0) {
            continue;
        }
        const int slot = (byte(4) << 8) | byte(5);
        const int32_t value = slot == 0 ? (k & 7) : slot == 1 ? k : slot - 2 + k;
        for (int i = 0; i < 4; ++i) {
            const uint32_t shifted = static_cast<uint32_t>(value) >> (24 - 8 * i);
            bytes[at + 2 + static_cast<size_t>(i)] = static_cast<char>(shifted);
        }
        at += 5;
    }
    return bytes;
}

std::string LuaModuleScript(int k) {
    return "local getlocal, setlocal, self = getlocal, setlocal, self\n"
           "setlocal(self, " + std::to_string(k & 7) + ", getlocal(self, " + std::to_string(k & 7) + ") + " +
           std::to_string(k) + ")";
}

// Runs a batch of runs by name over `count` distinct scripts in turn. cold:
// the cache is emptied before each batch (outside the timer), so that every
// run of it finds its script again and prepares it, against Lua compiling
// the same chunk and calling it.
void RunsByName(benchmark::State& state, int count, bool tiny, bool cold = false) {
    constexpr int kBatch = 256;
    Machine machine(static_cast<int>(state.range(0)));
    lua_State* L = NewLua();
    lua_newtable(L);
    const int scripts = lua_gettop(L);
    std::vector<CQelString> names;
    std::vector<std::string> luaNames;
    std::vector<std::string> luaSources;
    std::vector<std::pair<std::string, std::string>> sources;
    for (int k = 0; k < count; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, tiny ? "tiny%03d" : "handler%03d", k);
        const std::string lua = tiny ? "return 42" : LuaModuleScript(k);
        if (luaL_loadstring(L, lua.c_str()) != LUA_OK) {
            state.SkipWithError("a script did not build");
            lua_close(L);
            return;
        }
        lua_setfield(L, scripts, name);
        sources.emplace_back(name, tiny ? jcsasm::AssembleOrEmpty("CONST.I 42\nRETN\n") : ModuleBytes(k));
        names.emplace_back(name);
        luaNames.emplace_back(name);
        luaSources.push_back(lua);
    }
    // The replaced marks give what the assembler gives.
    const bool same = tiny || ModuleBytes(count - 1) == jcsasm::AssembleOrEmpty(ModuleScript(count - 1));
    if (!same || !machine.source.PutAll(sources)) {
        state.SkipWithError("a script did not build");
        lua_close(L);
        return;
    }
    // One round first on both sides: every script read, prepared and
    // loaded before the timing starts.
    for (size_t k = 0; k < names.size(); ++k) {
        machine.Run(names[k]);
        lua_getfield(L, scripts, luaNames[k].c_str());
        lua_pcall(L, 0, tiny ? 1 : 0, 0);
        lua_settop(L, scripts);
    }
    qelbench::PairTimer timer(qelbench::PairTimer::Clock::Thread);
    const CVirtualMachineScriptCache& cache = machine.vm.GetInternal()->m_cScriptCache;
    const int preparedBefore = cache.Prepared();
    size_t next = 0;
    for (auto _ : state) {
        if (cold) {
            machine.vm.GetInternal()->m_cScriptCache.Clear();
        }
        TheWorld().Reset();
        bool ran = true;
        const size_t first = next;
        state.SetIterationTime(timer.Ours([&] {
            for (int i = 0; i < kBatch; ++i) {
                ran = machine.Run(names[next]) && ran;
                next = next + 1 == names.size() ? 0 : next + 1;
            }
        }));
        int ours[8];
        std::copy(std::begin(TheWorld().locals), std::end(TheWorld().locals), ours);
        TheWorld().Reset();
        next = first;
        timer.Baseline([&] {
            for (int i = 0; i < kBatch; ++i) {
                if (cold) {
                    ran = luaL_loadstring(L, luaSources[next].c_str()) == LUA_OK && ran;
                } else {
                    lua_getfield(L, scripts, luaNames[next].c_str());
                }
                ran = lua_pcall(L, 0, tiny ? 1 : 0, 0) == LUA_OK && ran;
                lua_settop(L, scripts);
                next = next + 1 == names.size() ? 0 : next + 1;
            }
        });
        if (!ran || !std::equal(std::begin(ours), std::end(ours), std::begin(TheWorld().locals))) {
            state.SkipWithError("a run failed or the two sides differ");
            break;
        }
    }
    timer.Report(state);
    state.counters["us_per_run"] =
        benchmark::Counter(kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The share of runs that prepared their script.
    const double batches = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const double runs = static_cast<double>(kBatch) * batches;
    state.counters["misses"] = static_cast<double>(cache.Prepared() - preparedBefore) / runs;
    lua_close(L);
}

void BM_Tiny(benchmark::State& s) { RunsByName(s, 1, true); }
void BM_Module(benchmark::State& s) { RunsByName(s, static_cast<int>(s.range(1)), false); }
void BM_ModuleCold(benchmark::State& s) { RunsByName(s, 256, false, true); }

}  // namespace

#define QEL_PAIR(f) BENCHMARK(f)->ArgName("idioms")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)
QEL_PAIR(BM_Handler);
QEL_PAIR(BM_Strings);
QEL_PAIR(BM_Join);
QEL_PAIR(BM_Vectors);
QEL_PAIR(BM_Nested);
QEL_PAIR(BM_IntLoop);
QEL_PAIR(BM_Command);
QEL_PAIR(BM_CallArgs);
QEL_PAIR(BM_Tiny);
BENCHMARK(BM_Module)
    ->ArgNames({"idioms", "scripts"})
    ->ArgsProduct({{0, 1}, {1, 128, 1024, 4096, 8192}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
QEL_PAIR(BM_ModuleCold);

BENCHMARK_MAIN();
