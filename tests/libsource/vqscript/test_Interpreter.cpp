/*
 * Assembles short scripts, runs them on one interpreter and compares the returned code and the
 * cells left behind with literal expectations. Groups of plain cases go through a table helper
 * that empties the value stack before each row, while cases that need registers, counters or
 * return addresses set those on the machine directly. Both routes share the fixture's machine, so
 * whatever one step leaves in it is what the next step starts from. The later tests check
 * resources as well as results: reads past the code's end, allocations in loops, text growth, and
 * a stack that moves while a command runs.
 */
#include <cstring>
#include <functional>
#include <vector>

#include "AllocationCounter.h"
#include "CVirtualMachineStack.h"
#include "InterpreterFixture.h"
#include "LargestAllocation.h"

namespace {

// One row: assembler text, the code the run must return, and the cells it must leave. A failing
// run is checked for its cells too, because what an instruction has popped before it fails is part
// of the expected behaviour.
struct Case {
    const char* source;
    int result;
    // Cells are listed from the bottom up, separated by commas: pushing 1 and then 2 reads "int 1,
    // int 2".
    const char* stack;
};

// The caller must pass the stack that `run` executes on. With another one the clearing would miss
// the cells of the previous row, and each expectation would see them as well.
void RunTable(InterpreterTest* test, const std::vector<Case>& cases,
              const std::function<int(const std::string&)>& run, const std::function<std::string()>& stack,
              CVirtualMachineStack& machineStack) {
    (void)test;
    for (const Case& c : cases) {
        // Clearing comes before a row and not after it, so the last row's cells are still there
        // when the table ends. Tests that go on with the same machine clear it themselves where
        // that matters.
        machineStack.ClearStack();
        // Expectations rather than assertions, so one bad row does not hide the rows after it; the
        // source text identifies the row that failed.
        EXPECT_EQ(run(c.source), c.result) << c.source;
        EXPECT_EQ(stack(), c.stack) << c.source;
    }
}

// A macro because the lambdas must capture the test's own `this` and find `Run`, `Stack` and
// `machine` by name inside the test body.
#define RUN_TABLE(cases)                                                                 \
    RunTable(this, cases, [this](const std::string& s) { return Run(s); },               \
             [this] { return Stack(); }, machine.m_cRunTimeStack)

// Shift counts wrap at 32: 1 SHL 33 shifts by 1 and gives 2, and a count of -1 acts as 31. SHR
// rounds down, so -5 by 1 gives -3, while SHRZ shifts the magnitude and puts the sign back: 5
// becomes 2, then -2. By the same rule 0x80000000 SHRZ 31 gives -1. MOD takes the sign of the left
// operand. The smallest int divided by -1 must wrap to itself, with remainder 0, instead of
// trapping in the processor.
TEST_F(InterpreterTest, IntegerArithmetic) {
    // The failing rows fix when operands are popped. A zero divisor gives -105 with both operands
    // gone. A type byte the opcode does not take gives -97 before anything is popped. A wrong
    // operand gives -100 part way: with a float under an int, ADD has already taken the int and
    // leaves the float.
    const std::vector<Case> cases = {
        {"CONST.I -5\nCONST.I 2\nDIV\nRETN", 0, "int -2"},
        {"CONST.I -5\nCONST.I 3\nMOD\nRETN", 0, "int -2"},
        {"CONST.I 5\nCONST.I -3\nMOD\nRETN", 0, "int 2"},
        {"CONST.I 1\nCONST.I 33\nSHL\nRETN", 0, "int 2"},
        {"CONST.I -8\nCONST.I 33\nSHR\nRETN", 0, "int -4"},
        {"CONST.I 1\nCONST.I -1\nSHL\nRETN", 0, "int -2147483648"},
        {"CONST.I -5\nCONST.I 1\nSHRZ\nRETN", 0, "int -2"},
        {"CONST.I -5\nCONST.I 1\nSHR\nRETN", 0, "int -3"},
        {"CONST.I 5\nCONST.I 1\nSHRZ\nRETN", 0, "int 2"},
        {"CONST.I 0x80000000\nCONST.I 31\nSHRZ\nRETN", 0, "int -1"},
        {"CONST.I 7\nCONST.I 0\nDIV\nRETN", -105, ""},
        {"CONST.I 7\nCONST.I 0\nMOD\nRETN", -105, ""},
        {"CONST.I 0x80000000\nCONST.I -1\nDIV\nRETN", 0, "int -2147483648"},
        {"CONST.I 0x80000000\nCONST.I -1\nMOD\nRETN", 0, "int 0"},
        {"CONST.I 0x7fffffff\nCONST.I 1\nADD\nRETN", 0, "int -2147483648"},
        {"CONST.I 0x10000\nCONST.I 0x10000\nMUL\nRETN", 0, "int 0"},
        {"CONST.I 3\nCONST.I 10\nSUB\nRETN", 0, "int -7"},
        {"CONST.I 0x80000000\nNEG\nRETN", 0, "int -2147483648"},
        {"CONST.I 0\nCOMP\nRETN", 0, "int -1"},
        {"CONST.I 5\nNOT\nCONST.I 0\nNOT\nRETN", 0, "int 0, int 1"},
        {"CONST.I 2\nCONST.I 0\nLAND\nCONST.I 2\nCONST.I 0\nLOR\nRETN", 0, "int 0, int 1"},
        {"CONST.I 12\nCONST.I 10\nOR\nCONST.I 12\nCONST.I 10\nXOR\nCONST.I 12\nCONST.I 10\nAND\nRETN", 0,
         "int 14, int 6, int 8"},
        {"CONST.I -1\nCONST.I 1\nLT\nCONST.I -1\nCONST.I 1\nGE\nCONST.I 1\nCONST.I 1\nLE\nCONST.I 1\nCONST.I 1\nGT\nRETN",
         0, "int 1, int 0, int 1, int 0"},
        // Type bytes the opcode does not take.
        {"CONST.I 1\nNEG.II\nRETN", -97, "int 1"},
        {"CONST.I 1\nCONST.I 1\nSHL.FF\nRETN", -97, "int 1, int 1"},
        {"CONST.I 1\nCONST.I 1\nADD.OO\nRETN", -97, "int 1, int 1"},
        {"CONST.I 1\nCONST.I 1\nGE.SS\nRETN", -97, "int 1, int 1"},
        {"CONST.I 1\nCOMP.F\nRETN", -97, "int 1"},
        {"RESERVE.#7\nRETN", -97, ""},
        {"CONST.II 1\nRETN", -97, ""},
        // Operands of the wrong type, or none.
        {"CONST.F 1\nCONST.I 1\nADD\nRETN", -100, "float 1"},
        {"CONST.I 1\nADD\nRETN", -100, ""},
        {"CONST.F 1\nNEG\nRETN", -100, "float 1"},
    };
    RUN_TABLE(cases);
}

// A divisor of -0.0 counts as zero, and each ordered comparison with a NaN gives 0. In VF the
// scalar is on top, so 1, 2, 4, 2 under DIV.VF is (1, 2, 4) / 2; in FV it lies below the vector.
TEST_F(InterpreterTest, FloatStringAndVectorArithmetic) {
    // Some type pairs are accepted without producing a result: SUB.SS, MUL.VV and ADD.VF return 0,
    // take their operands and push nothing. MUL.VF with three floats has popped all three before
    // it misses the fourth, whereas ADD.SS over a string and an int fails with both still in
    // place.
    const std::vector<Case> cases = {
        {"CONST.F 1.5\nCONST.F 2\nMUL.FF\nRETN", 0, "float 3"},
        {"CONST.I 2\nCONST.F 1.5\nMUL.IF\nRETN", 0, "float 3"},
        {"CONST.F 1.5\nCONST.I 2\nADD.FI\nRETN", 0, "float 3.5"},
        {"CONST.F 1\nCONST.F 4\nSUB.FF\nRETN", 0, "float -3"},
        {"CONST.F 1\nCONST.F 4\nDIV.FF\nRETN", 0, "float 0.25"},
        {"CONST.F 1\nCONST.F 0\nDIV.FF\nRETN", -105, ""},
        {"CONST.F 1\nCONST.F -0.0\nDIV.FF\nRETN", -105, ""},
        {"CONST.F 1\nCONST.I 0\nDIV.FI\nRETN", -105, ""},
        {"CONST.F -0.0\nNEG.F\nRETN", 0, "float 0"},
        {"CONST.F 0x7fc00000\nCONST.F 1\nGE.FF\nCONST.F 0x7fc00000\nCONST.F 1\nLT.FF\n"
         "CONST.F 1\nCONST.F 0x7fc00000\nLE.FF\nCONST.F 0x7fc00000\nCONST.F 0x7fc00000\nGT.FF\nRETN",
         0, "int 0, int 0, int 0, int 0"},
        {"CONST.F 2\nCONST.F 1\nGT.FF\nRETN", 0, "int 1"},
        {"CONST.S \"ab\"\nCONST.S \"Cd\"\nADD.SS\nRETN", 0, "string \"abCd\""},
        {"RESERVE.S\nCONST.S \"x\"\nADD.SS\nCONST.S \"y\"\nRESERVE.S\nADD.SS\nRETN", 0, "string \"x\", string \"y\""},
        {"CONST.S \"ab\"\nCONST.S \"Cd\"\nSUB.SS\nRETN", 0, ""},
        {"CONST.S \"ab\"\nCONST.I 1\nADD.SS\nRETN", -100, "string \"ab\", int 1"},
        {"CONST.F 1\nCONST.F 2\nCONST.F 4\nCONST.F 2\nDIV.VF\nRETN", 0, "float 0.5, float 1, float 2"},
        {"CONST.F 1\nCONST.F 2\nCONST.F 4\nCONST.F 0\nDIV.VF\nRETN", -105, ""},
        {"CONST.F 3\nCONST.F 1\nCONST.F 2\nCONST.F 4\nMUL.FV\nRETN", 0, "float 3, float 6, float 12"},
        {"CONST.F 1\nCONST.F 2\nCONST.F 3\nCONST.F 10\nCONST.F 20\nCONST.F 30\nADD.VV\nRETN", 0,
         "float 11, float 22, float 33"},
        {"CONST.F 1\nCONST.F 2\nCONST.F 3\nCONST.F 10\nCONST.F 20\nCONST.F 30\nSUB.VV\nRETN", 0,
         "float -9, float -18, float -27"},
        {"CONST.F 1\nCONST.F 2\nCONST.F 3\nCONST.F 10\nCONST.F 20\nCONST.F 30\nMUL.VV\nRETN", 0, ""},
        {"CONST.F 1\nCONST.F 2\nCONST.F 3\nCONST.F 2\nADD.VF\nRETN", 0, ""},
        {"CONST.F 2\nCONST.F 3\nCONST.F 2\nMUL.VF\nRETN", -100, ""},
    };
    RUN_TABLE(cases);
}

// Text compares without regard to case, and a reserved string equals an empty constant. Float
// equality separates 0.0 from -0.0. A cell of another type than the one asked for is unequal, not
// an error. The operand of EQ.TT is the size of one side in bytes, so 8 compares two cells with
// two cells; with three on the stack it fails and leaves them.
TEST_F(InterpreterTest, Equality) {
    const std::vector<Case> cases = {
        {"CONST.S \"Abc\"\nCONST.S \"aBC\"\nEQ.SS\nRETN", 0, "int 1"},
        {"CONST.S \"Abc\"\nCONST.S \"aBd\"\nNE.SS\nRETN", 0, "int 1"},
        {"RESERVE.S\nCONST.S \"\"\nEQ.SS\nRETN", 0, "int 1"},
        {"RESERVE.S\nCONST.S \"a\"\nEQ.SS\nRETN", 0, "int 0"},
        {"CONST.F 0.0\nCONST.F -0.0\nEQ.FF\nCONST.F 0.0\nCONST.F -0.0\nNE.FF\nRETN", 0, "int 0, int 1"},
        {"CONST.O 5\nCONST.O 0\nEQ.OO\nRETN", 0, "int 1"},
        {"CONST.I 1\nCONST.I 2\nCONST.I 1\nCONST.I 2\nEQ.TT 8\nRETN", 0, "int 1"},
        {"CONST.I 1\nCONST.I 2\nCONST.I 1\nCONST.I 3\nEQ.TT 8\nRETN", 0, "int 0"},
        {"CONST.I 1\nCONST.I 2\nCONST.I 1\nEQ.TT 8\nRETN", -100, "int 1, int 2, int 1"},
        {"CONST.I 1\nEQ\nRETN", -100, "int 1"},
        {"CONST.I 1\nCONST.S \"a\"\nEQ.SS\nRETN", 0, "int 0"},
        {"CONST.I 1\nCONST.I 1\nEQ.FV\nRETN", -97, "int 1, int 1"},
        // Engine structures compare through the implementer.
        {"CONST.I 4\nCONST.I 2\nCMD 4 2\nCONST.I 4\nCONST.I 2\nCMD 4 2\nEQ.EE2\nRETN", 0, "int 1"},
        {"CONST.I 4\nCONST.I 2\nCMD 4 2\nCONST.I 5\nCONST.I 2\nCMD 4 2\nNE.EE2\nRETN", 0, "int 1"},
    };
    RUN_TABLE(cases);
    // Cells no equality knows: a type the stack would never make itself.
    machine.m_cRunTimeStack.ClearStack();
    ASSERT_TRUE(machine.m_cRunTimeStack.PushValue(7, 0));
    ASSERT_TRUE(machine.m_cRunTimeStack.PushValue(7, 0));
    EXPECT_EQ(Run("EQ.II\nRETN"), -109);
    machine.m_cRunTimeStack.ClearStack();
    // Structures without an implementer.
    machine.m_cRunTimeStack.PushValue(17, 0);
    machine.m_cRunTimeStack.PushValue(17, 0);
    // This has to follow the table, whose EE2 rows need the implementer both to make their
    // structures and to compare them.
    machine.m_pCmdImplementer = nullptr;
    EXPECT_EQ(Run("EQ.EE1\nRETN"), -108);
}

// Offsets and sizes are bytes, four to a cell, and SP offsets count down from the top: COPYDOWNSP
// -12 4 over 1, 2, 3 writes the top onto the third cell, giving 3, 2, 3. DESTRUCT 16 4 8 over 1,
// 2, 3, 4 removes four cells but keeps the two that start one cell up, 2 and 3.
TEST_F(InterpreterTest, StackOpcodes) {
    // In the base pointer row SAVEBP pushes the old base, and BP offset -4 then names the 7
    // beneath it. That cell becomes 8, is copied to the top and is overwritten by 9; MOVSP -12
    // drops the three cells above the saved base and RESTOREBP takes the base itself. MOVSP by a
    // positive or too large amount changes nothing, while a copy, step or destruct that reaches
    // outside the stack gives -100 and leaves it whole.
    const std::vector<Case> cases = {
        {"CONST.I 1\nCONST.I 2\nCONST.I 3\nCOPYDOWNSP -12 4\nRETN", 0, "int 3, int 2, int 3"},
        {"CONST.I 1\nCONST.I 2\nCOPYTOPSP -8 8\nRETN", 0, "int 1, int 2, int 1, int 2"},
        {"CONST.S \"s\"\nCOPYTOPSP -4 4\nCONST.S \"t\"\nADD.SS\nRETN", 0, "string \"s\", string \"st\""},
        {"CONST.I 1\nCONST.I 2\nCONST.I 3\nCONST.I 4\nDESTRUCT 16 4 8\nRETN", 0, "int 2, int 3"},
        {"CONST.I 1\nCONST.I 2\nCONST.I 3\nDESTRUCT 12 0 4\nRETN", 0, "int 1"},
        {"CONST.I 1\nCONST.I 2\nMOVSP -4\nMOVSP 8\nMOVSP -400\nRETN", 0, "int 1"},
        {"CONST.I 5\nINCSP -4\nINCSP -4\nDECSP -4\nRETN", 0, "int 6"},
        {"CONST.I 5\nINCSP.F -4\nRETN", 0, "int 5"},
        {"CONST.F 1\nINCSP -4\nRETN", 0, "float 1"},
        {"CONST.I 7\nSAVEBP\nCONST.I 1\nINCBP -4\nCOPYTOPBP -4 4\nCONST.I 9\nCOPYDOWNBP -4 4\nMOVSP -12\nRESTOREBP\n"
         "RETN", 0, "int 9"},
        {"RESERVE.I\nRESERVE.F\nRESERVE.S\nRESERVE.O\nRESERVE.E1\nRESERVE.E5\nRETN", 0,
         "int 0, float 0, string \"\", object 0x7f000000, struct1, struct5"},
        {"CONST.S \"ab\\x00cd\"\nCONST.S \"\"\nRETN", 0, "string \"ab\", string \"\""},
        // Operands reaching outside the stack.
        {"CONST.I 1\nDESTRUCT 8 0 4\nRETN", -100, "int 1"},
        {"CONST.I 1\nCONST.I 2\nDESTRUCT 8 4 8\nRETN", -100, "int 1, int 2"},
        {"CONST.I 1\nDESTRUCT -4 0 0\nRETN", -100, "int 1"},
        {"CONST.I 1\nCOPYTOPSP -8 4\nRETN", -100, "int 1"},
        {"CONST.I 1\nCOPYTOPSP -4 8\nRETN", -100, "int 1"},
        {"CONST.I 1\nCOPYDOWNSP -4 8\nRETN", -100, "int 1"},
        {"CONST.I 1\nCOPYDOWNSP 0 4\nRETN", -100, "int 1"},
        {"COPYTOPBP 0 4\nRETN", -100, ""},
        {"CONST.I 1\nINCSP -8\nRETN", -100, "int 1"},
        {"CONST.I 1\nINCSP 0\nRETN", -100, "int 1"},
        {"CONST.I 1\nCOPYTOPSP 0x80000000 4\nRETN", -100, "int 1"},
        {"RESTOREBP\nRETN", -100, ""},
    };
    RUN_TABLE(cases);
    // The structures reserved by the table are gone by now because a later row's clearing
    // destroyed them. This row order matters: had the reserving row come last, its structures
    // would still be alive here.
    EXPECT_EQ(qeltest::CountedStructure::s_nMade, qeltest::CountedStructure::s_nDestroyed);
}

// Jump distances count from the jump's own first byte, which is why JMP -1 at position 0 reaches
// the end marker at -1. A negative command result ends the run and becomes its result. JZ on a
// float fails with -100 and leaves the float on the stack.
TEST_F(InterpreterTest, ControlFlow) {
    const std::vector<Case> cases = {
        {"RETN", 0, ""},
        {"CALL f\nRETN\nf: CONST.I 3\nRETN", 0, "int 3"},
        {"CONST.I 0\nJZ yes\nCONST.I 1\nRETN\nyes: CONST.I 2\nRETN", 0, "int 2"},
        {"CONST.I 5\nJNZ yes\nCONST.I 1\nRETN\nyes: CONST.I 2\nRETN", 0, "int 2"},
        {"CONST.I 5\nJZ yes\nCONST.I 1\nRETN\nyes: CONST.I 2\nRETN", 0, "int 1"},
        {"CONST.F 0\nJZ.I out\nout: RETN", -100, "float 0"},
        {"JMP -1\n", 0, ""},  // from position 0 straight to the end marker
        {"RETN\nRETN", 0, ""},
        {"JMP skip\n.bytes 00 00\nskip: RETN", 0, ""},
        {"CONST.I 3\nCMD 5 1\nRETN", 0, ""},  // a non-negative command result goes on
        {"CONST.I -5\nCMD 5 1\nRETN", -5, ""},
        {"CMD 77 0\nRETN", -2002, ""},
        {"CONST.I 100\nCMD 0 1\nCONST.I 100\nLT\nRETN", 0, "int 1"},
    };
    RUN_TABLE(cases);
    // A return with no return address left.
    machine.m_cRunTimeStack.ClearStack();
    EXPECT_EQ(Run("RETN\n"), 0);
    std::vector<uint8_t> code = {32, 0};
    // The level is set by hand and the code run through ExecuteCode directly, so that the return
    // finds no address at all.
    machine.m_nInstructPtrLevel = 0;
    int position = 0;
    EXPECT_EQ(machine.ExecuteCode(&position, code.data(), 2), -100);
    // The failed return must not take the level below zero, where it would later index in front of
    // the address array.
    EXPECT_EQ(machine.m_nInstructPtrLevel, 0);
    // Without an implementer: commands -108, structure reserves -99.
    machine.m_pCmdImplementer = nullptr;
    EXPECT_EQ(Run("CMD 0 0\nRETN"), -108);
    EXPECT_EQ(Run("RESERVE.E0\nRETN"), -99);
}

TEST_F(InterpreterTest, StoreStateSetsTheRegisters) {
    EXPECT_EQ(Run("CONST.I 1\nSTATE resume 8 4\nJMP end\nresume: RETN\nend: RETN"), 0);
    // CONST.I takes 6 bytes, so STATE starts at 6. STATE is 10 bytes long and the JMP after it 6,
    // which puts the label 16 bytes from the start of STATE, at 22.
    EXPECT_EQ(machine.m_nResumeInstructPtr, 6 + 16);
    EXPECT_EQ(machine.m_nBaseStackSizeToSave, 8);
    EXPECT_EQ(machine.m_nStackSizeToSave, 4);
    // STATEALL is two bytes long, so its label is at 2. It also has to reset both sizes, which
    // still hold 8 and 4 from the run above.
    EXPECT_EQ(Run("STATEALL resume\nresume: RETN"), 0);
    EXPECT_EQ(machine.m_nResumeInstructPtr, 2);
    EXPECT_EQ(machine.m_nBaseStackSizeToSave, 0);
    EXPECT_EQ(machine.m_nStackSizeToSave, 0);
}

// Each limit is tried on both sides where it has two: the last value that works and the first that
// fails.
TEST_F(InterpreterTest, Limits) {
    EXPECT_EQ(Run(""), -107);
    EXPECT_EQ(Run(".bytes 00 03\nRETN"), -101);
    EXPECT_EQ(Run(".bytes 2d 03\nRETN"), -101);
    // The byte 20 is RETN's opcode without its type byte, so it counts as running off the end and
    // not as an unknown opcode.
    EXPECT_EQ(Run(".bytes 20"), -107);
    // The budget: 131,071 instructions run; the next one fails.
    int position = 0;
    EXPECT_EQ(Run("top: JMP top", &position), -93);
    // The refused instruction is counted as well, which leaves the counter one above the budget.
    EXPECT_EQ(machine.m_nInstructionsExecuted, CVirtualMachineInternal::kInstructionBudget + 1);
    const uint8_t retn[] = {32, 0};
    for (auto [used, result] : {std::pair{131069, 0}, {131070, 0}, {131071, -93}}) {
        // ExecuteCode continues from the counter it finds. With 131,070 used, RETN is the last
        // instruction allowed; with 131,071 used it is refused.
        machine.m_nInstructionsExecuted = used;
        // Each pass needs its own return address, since a successful RETN uses it up. The -1 is
        // the end marker.
        machine.m_nInstructPtrLevel = 1;
        machine.m_pnRunTimeInstructPtr[0] = -1;
        position = 0;
        EXPECT_EQ(machine.ExecuteCode(&position, retn, 2), result) << used;
    }
    // Nested calls: with the end marker, 126 succeed and the 127th fails.
    for (auto [depth, result] : {std::pair{126, 0}, {127, -99}}) {
        std::string source;
        // Builds calls nested inside each other, not one after another. For a depth of 2 the text
        // is CALL l0, RETN, l0:, CALL l1, RETN, l1:, and the RETN added below is the innermost
        // body.
        for (int i = 0; i < depth; ++i) {
            source += "CALL l" + std::to_string(i) + "\nRETN\nl" + std::to_string(i) + ":\n";
        }
        source += "RETN\n";
        EXPECT_EQ(Run(source), result) << depth;
    }
    // The call that failed took no slot, so the level stands at the limit and not past it.
    EXPECT_EQ(machine.m_nInstructPtrLevel, CVirtualMachineInternal::kMaxCallDepth);
    // Endless recursion must meet the depth limit long before it could use up the instruction
    // budget, hence -99 and not -93.
    EXPECT_EQ(Run("f: CALL f"), -99);
    // Object constant 0 follows the caller-valid flag of the current frame.
    machine.m_nRecursionLevel = 0;
    machine.m_oidObjectRunScript[0] = 0x1234;
    for (auto [valid, text] : {std::pair{1, "object 0x1234, object 0x7f000000"},
                               {0, "object 0x7f000000, object 0x7f000000"}}) {
        machine.m_cRunTimeStack.ClearStack();
        machine.m_bValidObjectRunScript[0] = valid;
        EXPECT_EQ(Run("CONST.O 0\nCONST.O 1\nRETN"), 0);
        EXPECT_EQ(Stack(), text);
    }
    // With no frame active the valid flag in slot 0 must not be used, and nothing may be read at
    // index -1. The flag is set on purpose to show that it is ignored.
    machine.m_nRecursionLevel = -1;
    machine.m_bValidObjectRunScript[0] = 1;
    machine.m_cRunTimeStack.ClearStack();
    EXPECT_EQ(Run("CONST.O 0\nRETN"), 0);
    EXPECT_EQ(Stack(), "object 0x7f000000");
}

// Jumps anywhere but an instruction start inside the code are caught
// without reading outside it.
TEST_F(InterpreterTest, JumpsOutsideTheCode) {
    // Position -1 is the end marker, so -2 is the first target outside on that side, and the
    // code's size is the first on the other. In the last two rows JMP starts at 6 and lands on 2,
    // the constant's high byte: 2d is no opcode and gives -101, while 20 followed by 00 is a
    // complete RETN.
    const std::vector<Case> cases = {
        {"JMP -2", -107, ""},
        {"here: CONST.I 1\nJMP here-2", -107, "int 1"},
        {"JMP end\nend:", -107, ""},
        {"JMP 0x7fffffff", -107, ""},
        {"CONST.I 1\nJMP 0x80000000", -107, "int 1"},
        {"CALL -8", -107, ""},
        {"CONST.I 0x2d000000\nJMP -4", -101, "int 754974720"},  // into the constant's operand
        {"CONST.I 0x20000000\nJMP -4", 0, "int 536870912"},     // the operand happens to read as RETN
    };
    RUN_TABLE(cases);
}

// Every instruction cut short at every byte stops with -107 and reads
// nothing past the end (the code buffer is sized exactly; ASan watches).
TEST_F(InterpreterTest, EveryTruncatedInstructionIsOutsideTheCode) {
    const char* instructions[] = {
        "COPYDOWNSP -4 4", "RESERVE.I", "COPYTOPSP -4 4", "CONST.I 1", "CONST.F 1", "CONST.O 0",
        "CONST.S \"abcdef\"", "CMD 1 1", "LAND", "LOR", "OR", "XOR", "AND", "EQ", "EQ.TT 8", "NE", "NE.TT 8",
        "GE", "GT", "LT", "LE", "SHL", "SHRZ", "SHR", "ADD", "SUB", "MUL", "DIV", "MOD", "NEG", "COMP",
        "MOVSP -4", "STATEALL 0", "JMP 0", "CALL 0", "JZ 0", "RETN", "DESTRUCT 4 0 4", "NOT", "DECSP -4",
        "INCSP -4", "JNZ 0", "COPYDOWNBP -4 4", "COPYTOPBP -4 4", "DECBP -4", "INCBP -4", "SAVEBP",
        "RESTOREBP", "STATE 0 4 4",
    };
    for (const char* instruction : instructions) {
        const std::string bytes = jcsasm::AssembleOrEmpty(instruction);
        // Stops the test if the assembler rejected the text; the bytes from 13 on would otherwise
        // be missing or make `substr` throw.
        ASSERT_GT(bytes.size(), 13u) << instruction;
        // The machine takes bare code here, so the 13 bytes that the assembler puts in front of it
        // are dropped.
        const std::string code = bytes.substr(13);
        // The full length is left out, as a complete instruction may succeed or fail for other
        // reasons. A cut of 0 tests code with no bytes at all.
        for (size_t cut = 0; cut < code.size(); ++cut) {
            machine.m_cRunTimeStack.ClearStack();
            std::vector<uint8_t> exact(code.begin(), code.begin() + cut);
            // The stack is empty, so many of these would fail with -100 if they looked at their
            // operands first. Expecting -107 therefore also requires the length check to come
            // before the stack is touched.
            EXPECT_EQ(qeltest::RunCode(machine, exact.data(), int(cut)), -107) << instruction << " cut at " << cut;
        }
    }
    // A string constant whose length runs past the end, and a negative one.
    EXPECT_EQ(Run(".bytes 04 05 00 09 41 42"), -107);
    machine.m_cRunTimeStack.ClearStack();
    // The length ff fe is read as signed, -2, and gives a text of no characters; execution goes on
    // right behind the length field. Read as unsigned it would be 65,534 and run past the end.
    EXPECT_EQ(Run(".bytes 04 05 ff fe\nRETN"), 0);
    EXPECT_EQ(Stack(), "string \"\"");
}

// Loops of the benchmark: after a first run has grown the stack, further
// runs allocate nothing per iteration.
TEST_F(InterpreterTest, IntegerFloatAndCallLoopsAllocateNothing) {
    // If allocations were not counted, the comparison below would hold whatever the loops did.
    ASSERT_TRUE(qeltest::AllocationCounting()) << "every build counts allocations";
    const char* loops[] = {
        // Sum of 0..N-1.
        "CONST.I 0\nCONST.I 0\nloop: COPYTOPSP -4 4\nCONST.I 1000\nLT\nJZ end\nCOPYTOPSP -8 8\nADD\n"
        "COPYDOWNSP -12 4\nMOVSP -4\nINCSP -4\nJMP loop\nend: MOVSP -8\nRETN",
        // A float accumulator.
        "CONST.F 0\nCONST.I 0\nloop: COPYTOPSP -4 4\nCONST.I 1000\nLT\nJZ end\nCOPYTOPSP -8 4\nCONST.F 0.5\n"
        "ADD.FF\nCOPYDOWNSP -12 4\nMOVSP -4\nINCSP -4\nJMP loop\nend: MOVSP -8\nRETN",
        // A call and return each time round.
        "CONST.I 0\nloop: COPYTOPSP -4 4\nCONST.I 1000\nLT\nJZ end\nCALL f\nINCSP -4\nJMP loop\n"
        "end: MOVSP -4\nRETN\nf: RETN",
    };
    for (const char* loop : loops) {
        const std::string bytes = jcsasm::AssembleOrEmpty(loop);
        // This run lets the stack reach the size the loop needs, so its growth does not show up in
        // the measured run.
        ASSERT_EQ(qeltest::RunScriptBytes(machine, bytes), 0) << loop;
        // The copy is made before the count is taken, because the vector's own allocation would be
        // counted too.
        std::vector<uint8_t> code(bytes.begin() + 13, bytes.end());
        const size_t before = qeltest::AllocationCount();
        EXPECT_EQ(qeltest::RunCode(machine, code.data(), int(code.size())), 0);
        EXPECT_EQ(qeltest::AllocationCount(), before) << loop;
        // Each loop drops its variables before returning. Leftover cells would make the next loop
        // start higher and possibly grow the stack again.
        EXPECT_EQ(machine.m_cRunTimeStack.GetStackPointer(), 0);
    }
}

// Scripts that grow text without end stop with "no room" once a text would
// pass the longest length or the run has made its budget of text, without
// asking for a block much larger than the longest text.
TEST_F(InterpreterTest, GrowingTextStopsTheScript) {
    std::string toLongest = "CONST.S \"ab\"\n";
    for (int i = 0; i < 15; ++i)
        toLongest += "COPYTOPSP -4 4\nADD.SS\n";  // 2^16 bytes: the longest text
    // The endings differ. Doubling runs into the longest length, while copying the longest text
    // and dropping it, or assigning it to a variable, never lengthens anything and can only be
    // stopped by the run's budget of text.
    const std::string cases[] = {
        "CONST.S \"ab\"\nloop: COPYTOPSP -4 4\nADD.SS\nJMP loop",
        "CONST.S \"x\"\nloop: CONST.S \"" + std::string(100, 'k') + "\"\nADD.SS\nJMP loop",
        toLongest + "loop: COPYTOPSP -4 4\nMOVSP -4\nJMP loop",
        toLongest + "CONST.I 0\nloop: COPYTOPSP -8 4\nCOPYDOWNSP -8 4\nMOVSP -4\nJMP loop",
        "loop: CONST.S \"" + std::string(4096, 'k') + "\"\nJMP loop",
        // A variable's text grown in place by a constant each time round.
        "CONST.S \"x\"\nloop: COPYTOPSP -4 4\nCONST.S \"" + std::string(100, 'k') +
            "\"\nADD.SS\nCOPYDOWNSP -8 4\nMOVSP -4\nJMP loop",
    };
    for (const std::string& source : cases) {
        machine.m_cRunTimeStack.ClearStack();
        int result = 0;
        // Only the run is measured, and its result comes out through the captured variable.
        const size_t largest = qeltest::LargestAllocationDuring([&] { result = Run(source); });
        EXPECT_EQ(result, CVirtualMachineInternal::VMERR_NO_ROOM) << source.substr(source.size() - 60);
        // Shows that text stopped the script; a loop that merely ran out of instructions would
        // reach the budget.
        EXPECT_LT(machine.m_nInstructionsExecuted, CVirtualMachineInternal::kInstructionBudget);
        EXPECT_LE(largest, CVirtualMachineStack::kMaxTextLength + 64);
    }
    // The last case spent the budget: a new run has all of it again.
    machine.m_cRunTimeStack.ClearStack();
    EXPECT_EQ(Run(toLongest + "MOVSP -4\nRETN"), 0);
}

// A command that grows the value stack (the arrays move) and leaves it as
// high as it found it: the instructions after it work on the grown stack,
// whether the steps, folded or fused, or the general loop run them.
class GrowingCommands : public qeltest::FakeCommands {
public:
    using FakeCommands::FakeCommands;
    static constexpr int kGrow = 6;
    int ExecuteCommand(int command, int argumentCount) override {
        // Other commands keep the fake's behaviour, so a script can mix growing with recording its
        // values.
        if (command != kGrow) {
            return FakeCommands::ExecuteCommand(command, argumentCount);
        }
        CVirtualMachineStack& stack = m_pMachine->m_cRunTimeStack;
        const int height = stack.m_nStackPointer;
        const int total = stack.m_nTotalSize;
        // Pushing until the total size changes forces exactly one growth, whatever size the stack
        // had and however it grows. A refused push returns an error, as the loop would otherwise
        // never end.
        while (stack.m_nTotalSize == total) {
            if (!stack.PushValue(CVirtualMachineStack::TYPE_INT, 0)) {
                return -2000;
            }
        }
        // The filler cells are removed again, so the script sees the same height and only the
        // storage behind it has changed.
        stack.SetStackPointer(height);
        return 0;
    }
};

TEST_F(InterpreterTest, InstructionsAfterACommandWorkOnTheStackItGrew) {
    GrowingCommands growing(&machine);
    // `growing` lives only as long as this test body, so the machine must be handed back the
    // fixture's commands before the body ends.
    machine.m_pCmdImplementer = &growing;
    // x = 5; Grow(); RecordInt(x + 2); x = x * 3; Grow(); RecordInt(x).
    const char* source =
        "CONST.I 5\nCMD 6 0\nCOPYTOPSP -4 4\nCONST.I 2\nADD.II\nCMD 1 1\n"
        "COPYTOPSP -4 4\nCONST.I 3\nMUL.II\nCOPYDOWNSP -8 4\nMOVSP -4\nCMD 6 0\nCOPYTOPSP -4 4\nCMD 1 1\nRETN";
    struct Way {
        int steps;
        int idioms;
    };
    // The three ways are the general loop alone, decoded single steps, and steps with fused
    // sequences. Growth may already have happened in an earlier way, but the command grows the
    // stack again from whatever size it has.
    for (const Way way : {Way{0, 0}, Way{1, 0}, Way{1, 1}}) {
        machine.m_cRunTimeStack.ClearStack();
        machine.m_bRunSteps = way.steps;
        machine.m_bRunIdioms = way.idioms;
        growing.m_lInts.clear();
        EXPECT_EQ(Run(source), 0) << way.steps << way.idioms;
        // With x = 5 the first record is 5 + 2 = 7 and the second 5 * 3 = 15. A read or write
        // through the old arrays would show up in one of them or in the 15 left on the stack.
        EXPECT_EQ(growing.m_lInts, (std::vector<int>{7, 15})) << way.steps << way.idioms;
        EXPECT_EQ(Stack(), "int 15");
    }
    machine.m_pCmdImplementer = &commands;
}

}  // namespace
