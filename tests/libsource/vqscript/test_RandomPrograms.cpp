// A seeded set of random programs: mostly well-formed instructions with
// random operands, some raw bytes. Whatever they do, the machine stops
// cleanly, stays inside its code and its stacks, and balances every engine
// structure it makes.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CQelString.h"
#include "CVirtualMachineStack.h"
#include "InterpreterFixture.h"

namespace {

// Generates seeded pseudo-random byte code and uses it in two tests of the interpreter. For each
// item Make picks an opcode, Type picks its type byte, and Operands reads that byte back from the
// code to add operands of the matching shape. The first test runs each program on the fixture's
// machine and checks result, call depth, stack bounds and live structures. The second passes the
// same code and seed to RunOutcome three times, each on a fresh machine in another mode, and
// compares the resulting texts. Its Random command is predictable, so a difference comes from the
// mode.
class ProgramMaker {
public:
    explicit ProgramMaker(uint32_t seed) : m_random(seed) {}

    std::vector<uint8_t> Make() {
        std::vector<uint8_t> code;
        const int count = Pick(1, 40);
        for (int i = 0; i < count; ++i) {
            // About one item in twenty is a lone byte; the machine then takes the next item's
            // opcode as its type, so what follows may decode out of step.
            if (Pick(0, 19) == 0) {
                code.push_back(uint8_t(Pick(0, 255)));
                continue;
            }
            const int opcode = Pick(1, 44);
            code.push_back(uint8_t(opcode));
            code.push_back(Type(opcode));
            Operands(opcode, code);
        }
        // The other quarter gets no closing return, so execution can also reach the end of the
        // code.
        if (Pick(0, 3) != 0) {
            code.push_back(32);  // usually end with a return
            code.push_back(0);
        }
        return code;
    }

private:
    // Both ends are included. The standard fixes the engine's numbers but not how the distribution
    // maps them, so a seed may give other programs with another standard library.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    uint8_t Type(int opcode) {
        static const uint8_t kTypes[] = {3, 4, 5, 6, 16, 17, 18, 19, 20, 0x20, 0x21, 0x22, 0x23, 0x24,
                                         0x25, 0x26, 0x30, 0x32, 0x3A, 0x3B, 0x3C};
        // For these two opcodes the type byte is the resume target, counted from the instruction's
        // start: "STATE here 8 16" assembles to 2c 0a, ten bytes on. A small range lets many
        // targets land inside the program.
        if (opcode == 28 || opcode == 44) {
            return uint8_t(Pick(0, 40));
        }
        if (Pick(0, 15) == 0) {
            return uint8_t(Pick(0, 255));
        }
        return kTypes[Pick(0, int(sizeof kTypes) - 1)];
    }

    void Put16(std::vector<uint8_t>& code, int v) {
        code.push_back(uint8_t(v >> 8));
        code.push_back(uint8_t(v));
    }
    // High half first, and each half high byte first: -2 becomes ff ff ff fe.
    void Put32(std::vector<uint8_t>& code, int v) {
        Put16(code, v >> 16);
        Put16(code, v);
    }
    // Usually a multiple of 4 from -32 to 0. One in ten of those is shifted by up to 3 to lose its
    // alignment, and one offset in ten is any 32-bit value.
    int Offset() { return Pick(0, 9) == 0 ? int(m_random()) : -4 * Pick(0, 8) + (Pick(0, 9) == 0 ? Pick(-3, 3) : 0); }
    int Size() { return Pick(0, 9) == 0 ? Pick(-32768, 32767) : 4 * Pick(0, 4); }

    void Operands(int opcode, std::vector<uint8_t>& code) {
        // Must be read before any operand is added, because back() is the type byte only until
        // then.
        const uint8_t type = code.back();
        switch (opcode) {
            case 1: case 3: case 38: case 39:
                Put32(code, Offset());
                Put16(code, Size());
                break;
            case 4:
                if (type == 5) {
                    // A length of -2 or -1 is written as ff fe or ff ff with no text after it,
                    // since the loop does not run; the interpreter has to cope with that.
                    const int length = Pick(-2, 6);
                    Put16(code, length);
                    for (int i = 0; i < length; ++i) {
                        code.push_back(uint8_t(Pick(0, 3) == 0 ? 0 : Pick('a', 'z')));
                    }
                } else {
                    Put32(code, Pick(0, 3) == 0 ? int(m_random()) : Pick(-3, 3));
                }
                break;
            case 5:
                Put16(code, Pick(0, 7));
                code.push_back(uint8_t(Pick(0, 3)));
                break;
            case 11: case 12:
                // Only structure comparison carries a size, as in "EQ.TT 12", 0b 24 00 0c; the
                // other types end after two bytes.
                if (type == 0x24) {
                    Put16(code, Size());
                }
                break;
            case 27: case 35: case 36: case 40: case 41:
                Put32(code, Offset());
                break;
            case 29: case 30: case 31: case 37:
                // Jumps count from their own instruction's start, so 0 jumps to itself. Nearby
                // targets may fall in the middle of an instruction, and negative ones make loops.
                Put32(code, Pick(0, 9) == 0 ? int(m_random()) : Pick(-60, 60));
                break;
            case 33:
                Put16(code, Size());
                Put16(code, Size());
                Put16(code, Size());
                break;
            case 44:
                Put32(code, Size());
                Put32(code, Size());
                break;
            default:
                break;
        }
    }

    std::mt19937 m_random;
};

TEST_F(InterpreterTest, TenThousandRandomProgramsStopCleanly) {
    // One maker serves all programs, so program n can be made again only by making those before it
    // first.
    ProgramMaker maker(20261214);
    int finished = 0;
    for (int n = 0; n < 10000; ++n) {
        std::vector<uint8_t> code = maker.Make();
        CVirtualMachineStack& stack = machine.m_cRunTimeStack;
        stack.ClearStack();
        // A few seed values below the program, as a caller would leave them.
        stack.AddToTopOfStack(3);
        stack.AddToTopOfStack(5);
        stack.AddToTopOfStack(19);
        // A short budget keeps endless loops cheap.
        machine.m_nInstructionsExecuted = CVirtualMachineInternal::kInstructionBudget - 2000;
        machine.m_nInstructPtrLevel = 1;
        // One call level with the pointer -1 is set up anew each time, since the program before
        // may have left other values.
        machine.m_pnRunTimeInstructPtr[0] = -1;
        int position = 0;
        const int result = machine.ExecuteCode(&position, code.data(), int(code.size()));
        // Errors are negative and a normal end is 0; a positive result is never right.
        ASSERT_LE(result, 0);
        ASSERT_GE(machine.m_nInstructPtrLevel, 0);
        ASSERT_LE(machine.m_nInstructPtrLevel, CVirtualMachineInternal::kMaxCallDepth);
        ASSERT_GE(stack.m_nStackPointer, 0);
        ASSERT_LE(stack.m_nStackPointer, stack.m_nTotalSize);
        finished += result == 0;
        stack.ClearStack();
        // Holds only after the stack is cleared, as structures still lying on it count as live.
        ASSERT_EQ(qeltest::CountedStructure::s_nLive, 0) << "program " << n;
    }
    // The set is not all failures: a good share runs to its end.
    EXPECT_GT(finished, 200);
}

// The fake commands with a Random that gives n - 1, so that runs can be
// compared.
class SteadyCommands : public qeltest::FakeCommands {
public:
    using FakeCommands::FakeCommands;
    int ExecuteCommand(int command, int argumentCount) override {
        if (command != kRandom) {
            return FakeCommands::ExecuteCommand(command, argumentCount);
        }
        CVirtualMachineStack& s = m_pMachine->m_cRunTimeStack;
        const int top = s.m_nStackPointer - 1;
        // An empty stack or a value that is not an int is refused before anything is removed, so
        // the failed command leaves the stack as it found it.
        if (top < 0 || s.GetType(top) != CVirtualMachineStack::TYPE_INT) {
            return -2001;
        }
        const int n = s.GetInt(top);
        // The argument goes first, so the result takes its cell: an int 6 on top is replaced by 5,
        // and 0 or less by 0.
        s.SetStackPointer(top);
        return s.PushValue(CVirtualMachineStack::TYPE_INT, uint32_t(n > 0 ? n - 1 : 0)) ? 0 : -2000;
    }
};

// Everything a run leaves that the next instruction or the caller can see.
std::string RunOutcome(uint32_t seed, const std::vector<uint8_t>& code, bool steps, bool fused) {
    CVirtualMachineInternal machine;
    SteadyCommands commands(&machine);
    machine.m_pCmdImplementer = &commands;
    machine.m_bRunSteps = steps ? 1 : 0;
    machine.m_bRunIdioms = fused ? 1 : 0;
    CVirtualMachineStack& stack = machine.m_cRunTimeStack;
    // The starting stack depends on the seed alone, so every mode starts from the same cells and
    // base pointer.
    std::mt19937 random(seed);
    const int cells = int(random() % 7);
    for (int i = 0; i < cells; ++i) {
        switch (random() % 5) {
            // The cell holds the only pointer to the new string; nothing in this function deletes
            // it.
            case 0: stack.PushValue(CVirtualMachineStack::TYPE_STRING, CVirtualMachineStack::FromPointer(new CQelString("ab"))); break;
            case 1: stack.AddToTopOfStack(CVirtualMachineStack::TYPE_STRUCTURE_FIRST + 3); break;
            case 2: stack.PushValue(CVirtualMachineStack::TYPE_FLOAT, 0x3fc00000u); break;
            case 3: stack.PushValue(CVirtualMachineStack::TYPE_OBJECT, random() % 3); break;
            default: stack.PushValue(CVirtualMachineStack::TYPE_INT, random() % 5); break;
        }
    }
    // Picks one of the pushed cells, 0 to 2 for three cells; the test for 0 avoids a modulo by
    // zero.
    stack.m_nBasePointer = cells > 0 ? int(random() % uint32_t(cells)) : 0;
    machine.m_nInstructionsExecuted = CVirtualMachineInternal::kInstructionBudget - 2000;
    machine.m_nInstructPtrLevel = 1;
    machine.m_pnRunTimeInstructPtr[0] = -1;
    int position = 0;
    const int result = machine.ExecuteCode(&position, code.data(), int(code.size()));
    // The instruction count is part of the text, so a mode that runs several instructions as one
    // step must still count them as the general loop does, also where the budget ends the run.
    std::string out = "result " + std::to_string(result) + " at " + std::to_string(position) + " after " +
                      std::to_string(machine.m_nInstructionsExecuted) + " level " +
                      std::to_string(machine.m_nInstructPtrLevel) + " bp " + std::to_string(stack.m_nBasePointer) +
                      " state " + std::to_string(machine.m_nResumeInstructPtr) + "/" +
                      std::to_string(machine.m_nBaseStackSizeToSave) + "/" + std::to_string(machine.m_nStackSizeToSave) +
                      " text " + std::to_string(stack.m_nTextLeft) + ": " + qeltest::StackText(stack) + " commands";
    for (int v : commands.m_lInts) {
        out += " " + std::to_string(v);
    }
    for (const std::string& v : commands.m_lStrings) {
        out += " \"" + v + "\"";
    }
    for (float v : commands.m_lFloats) {
        // As text, two NaNs printed alike match, where comparing the floats themselves would fail.
        out += " " + std::to_string(v);
    }
    // Cleared after the stack's text is taken but before returning: commands is destroyed ahead of
    // machine, and the stack's engine structures need their implementer while they are released.
    stack.ClearStack();
    return out;
}

// The decoded steps, with and without the fused sequences, leave exactly
// what the general loop leaves, error codes and positions included.
TEST(RandomPrograms, DecodedStepsGiveWhatTheGeneralLoopGives) {
    // The count is static and this test has no fixture to reset it, so an earlier test's leftovers
    // would otherwise show up here.
    qeltest::CountedStructure::ResetCounts();
    ProgramMaker maker(20261218);
    for (int n = 0; n < 10000; ++n) {
        const std::vector<uint8_t> code = maker.Make();
        const std::string reference = RunOutcome(uint32_t(n), code, false, false);
        // Steps are compared without fusing first, so a failure here lies in the decoded steps and
        // one only on the next line points to the fused sequences.
        ASSERT_EQ(RunOutcome(uint32_t(n), code, true, false), reference) << "program " << n;
        ASSERT_EQ(RunOutcome(uint32_t(n), code, true, true), reference) << "program " << n;
        ASSERT_EQ(qeltest::CountedStructure::s_nLive, 0) << "program " << n;
    }
}

}  // namespace
