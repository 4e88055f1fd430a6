// The sequences the machine runs in one step give exactly what the single
// instructions give: the result, the position, the instructions counted, the
// stack, the text budget. Checked on programs built from those sequences with
// random operands, random jumps (into the middle of a sequence or of an
// instruction), budgets that end inside a sequence and stacks that must grow.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CQelString.h"
#include "CVirtualMachineIdioms.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"
#include "FakeCommands.h"

namespace {

using IdiomStack = CVirtualMachineStack;

class IdiomProgram {
public:
    explicit IdiomProgram(uint32_t seed) : m_random(seed) {}

    std::vector<uint8_t> Make() {
        m_code.clear();
        m_jumps.clear();
        const int pieces = Pick(1, 8);
        for (int i = 0; i < pieces; ++i) {
            Piece();
        }
        if (Pick(0, 3) != 0) {
            Op(32, 0);  // return
        }
        // Jumps land anywhere in the code, on its end marker or outside.
        for (const size_t at : m_jumps) {
            const int from = int(at) - 2;
            const int target = Pick(0, 7) == 0   ? -1
                               : Pick(0, 9) == 0 ? int(m_code.size()) + 3
                                                 : Pick(0, int(m_code.size()) - 1);
            const int offset = target - from;
            for (int b = 0; b < 4; ++b) {
                m_code[at + b] = uint8_t(uint32_t(offset) >> (24 - 8 * b));
            }
        }
        return m_code;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

private:
    void Op(int opcode, int type) {
        m_code.push_back(uint8_t(opcode));
        m_code.push_back(uint8_t(type));
    }
    void Put16(int v) {
        m_code.push_back(uint8_t(v >> 8));
        m_code.push_back(uint8_t(v));
    }
    void Put32(int v) {
        Put16(v >> 16);
        Put16(v);
    }
    int Offset() { return Pick(0, 19) == 0 ? Pick(-30, 30) : -4 * Pick(1, 7); }
    void Copy(bool top, int cells) {
        Op(top ? (Pick(0, 2) == 0 ? 39 : 3) : (Pick(0, 2) == 0 ? 38 : 1), 1);
        Put32(Offset());
        Put16(4 * cells);
    }
    void IntConstant() {
        Op(4, 3);
        Put32(Pick(0, 4) == 0 ? int(m_random()) : Pick(-3, 12));
    }
    // A float constant: small halves mostly, any bits (NaNs among them) now
    // and then.
    void FloatConstant() {
        Op(4, 4);
        const float value = 0.5f * float(Pick(-8, 8));
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(Pick(0, 9) == 0 ? int(m_random()) : int(bits));
    }
    void PushFloat() {
        if (Pick(0, 1) == 0) {
            Copy(true, 1);
        } else {
            FloatConstant();
        }
    }
    void Jump(int opcode) {
        Op(opcode, 0);
        m_jumps.push_back(m_code.size());
        Put32(0);
    }
    void Push() {
        if (Pick(0, 1) == 0) {
            Copy(true, 1);
        } else {
            IntConstant();
        }
    }
    void MoveDown(bool one) {
        Op(27, 0);
        Put32(one ? -4 : -4 * Pick(1, 3));
    }

    // A push an operation may take its operand from: a copied cell, an int
    // or float constant, now and then an object constant or a reserve.
    void Operand() {
        switch (Pick(0, 7)) {
            case 0: case 1: case 2: Copy(true, 1); break;
            case 3: case 4: IntConstant(); break;
            case 5: FloatConstant(); break;
            case 6: Op(4, 6); Put32(Pick(0, 1)); break;
            default: Op(2, 3); break;
        }
    }
    // Any operation on two cells, with the types it wants mostly.
    void Operation() {
        static const int kOps[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
        const int op = kOps[Pick(0, int(sizeof kOps / sizeof kOps[0]) - 1)];
        static const int kTypes[] = {0x20, 0x20, 0x20, 0x21, 0x21, 0x22, 0x23, 0x25};
        Op(op, kTypes[Pick(0, int(sizeof kTypes / sizeof kTypes[0]) - 1)]);
    }
    // An operation whose operands come from none, one or two pushes (or a
    // copy of two cells), and whose result stays, is stored and popped, or
    // is tested by a jump.
    void FoldedOperation() {
        switch (Pick(0, 3)) {
            case 0: break;
            case 1: Operand(); break;
            case 2: Copy(true, 2); break;
            default: Operand(); Operand(); break;
        }
        Operation();
        switch (Pick(0, 2)) {
            case 0: break;
            case 1: Copy(false, 1); MoveDown(false); break;
            default: Jump(Pick(0, 1) == 0 ? 31 : 37); break;
        }
    }

    void Piece() {
        switch (Pick(0, 19)) {
            case 19: {  // a destruct of a few cells, keeping some of them
                const int all = Pick(0, 6);
                const int keep = Pick(0, all);
                Op(33, 0);
                Put16(4 * all);
                Put16(4 * Pick(0, all - keep));
                Put16(4 * keep);
                break;
            }
            case 18: {  // vector arithmetic on pushed floats, mostly of the right count
                static const int kTypes[] = {0x3A, 0x3B, 0x3C};
                const int type = kTypes[Pick(0, 2)];
                const int floats = Pick(0, 5) == 0 ? Pick(2, 6) : (type == 0x3A ? 6 : 4);
                for (int i = 0; i < floats; ++i) {
                    PushFloat();
                }
                Op(Pick(20, 23), type);
                break;
            }
            case 14:
            case 15:
                FoldedOperation();
                break;
            case 16:  // an assignment, or a branch on a copied cell
                Operand();
                if (Pick(0, 1) == 0) {
                    Copy(false, 1);
                    MoveDown(false);
                } else {
                    Jump(Pick(0, 1) == 0 ? 31 : 37);
                }
                break;
            case 17: {  // a counter stepped in place, then its test
                static const int kSteps[] = {35, 36, 40, 41};
                Op(kSteps[Pick(0, 3)], Pick(0, 9) == 0 ? 4 : 3);
                Put32(Offset());
                if (Pick(0, 1) == 0) {
                    Jump(29);
                }
                Copy(true, 1);
                Operand();
                Op(Pick(13, 16), Pick(0, 9) == 0 ? 0x21 : 0x20);
                Jump(Pick(0, 1) == 0 ? 31 : 37);
                break;
            }
            case 0:  // loop test
                Copy(true, 1);
                IntConstant();
                Op(Pick(13, 16), Pick(0, 9) == 0 ? 0x21 : 0x20);
                Jump(Pick(0, 1) == 0 ? 31 : 37);
                break;
            case 1:  // sum of a two-cell copy
                Copy(true, 2);
                Op(Pick(20, 22), 0x20);
                Copy(false, 1);
                MoveDown(false);
                break;
            case 2:  // sum of two pushes
                Push();
                Push();
                Op(Pick(20, 22), Pick(0, 9) == 0 ? 0x21 : 0x20);
                Copy(false, 1);
                MoveDown(false);
                break;
            case 3: {  // text append
                Copy(true, 1);
                Op(4, 5);
                const int length = Pick(1, 4);
                Put16(length);
                for (int i = 0; i < length; ++i) {
                    m_code.push_back(uint8_t(Pick(0, 12) == 0 ? 0 : Pick('a', 'z')));
                }
                Op(20, 0x23);
                Copy(false, 1);
                MoveDown(true);
                break;
            }
            case 4:  // store the top and pop
                Copy(false, 1);
                MoveDown(false);
                break;
            case 5: {  // step and jump back
                static const int kSteps[] = {35, 36, 40, 41};
                Op(kSteps[Pick(0, 3)], Pick(0, 9) == 0 ? 4 : 3);
                Put32(Offset());
                Jump(29);
                break;
            }
            case 6:
                Op(2, Pick(0, 1) == 0 ? 3 : 5);  // reserve
                break;
            case 7:
                IntConstant();
                break;
            case 8:
                Op(4, 5);
                Put16(1);
                m_code.push_back('q');
                break;
            case 9:  // a lone copy to the top, of one cell or more
                Copy(true, Pick(0, 3) == 0 ? Pick(0, 3) : 1);
                break;
            case 10:
                MoveDown(Pick(0, 1) == 0);
                break;
            case 11:
                Op(32, 0);  // return
                break;
            case 12:  // float sum of two pushes or of a two-cell copy
                if (Pick(0, 3) == 0) {
                    Copy(true, 2);
                } else {
                    PushFloat();
                    PushFloat();
                }
                Op(Pick(20, 23), Pick(0, 9) == 0 ? 0x20 : 0x21);
                Copy(false, 1);
                MoveDown(false);
                break;
            default:
                Jump(Pick(0, 3) == 0 ? 30 : 29);
                break;
        }
    }

    std::mt19937 m_random;
    std::vector<uint8_t> m_code;
    std::vector<size_t> m_jumps;
};

// Everything a run leaves that a later instruction, a save or a caller sees.
std::string IdiomOutcome(const CVirtualMachineInternal& machine, int result, int position) {
    const IdiomStack& s = machine.m_cRunTimeStack;
    std::string out = "result " + std::to_string(result) + " at " + std::to_string(position) + " after " +
                      std::to_string(machine.m_nInstructionsExecuted) + " return level " +
                      std::to_string(machine.m_nInstructPtrLevel) + " text left " + std::to_string(s.m_nTextLeft) +
                      " sp " + std::to_string(s.m_nStackPointer) + " bp " + std::to_string(s.m_nBasePointer) +
                      " size " + std::to_string(s.m_nTotalSize) + ":";
    for (int i = 0; i < machine.m_nInstructPtrLevel && i < CVirtualMachineInternal::kMaxReturnAddresses; ++i) {
        out += " r" + std::to_string(machine.m_pnRunTimeInstructPtr[i]);
    }
    for (int i = 0; i < s.m_nStackPointer; ++i) {
        const int type = s.GetType(i);
        out += " " + std::to_string(type) + "=";
        if (type == IdiomStack::TYPE_STRING) {
            out += s.GetString(i) != nullptr ? std::string("\"") + s.GetString(i)->CStr() + "\"" : "null";
        } else if (!IdiomStack::IsStructureType(type)) {
            out += std::to_string(s.GetValue(i));
        }
    }
    return out;
}

struct IdiomStart {
    int cells;       // seed cells below the program
    int budgetLeft;  // instructions before the budget ends
    size_t textLeft;
    int position;
};

// How a case runs: through the general loop alone (the reference), on
// decoded single-instruction steps, or with the fused sequences too.
enum RunMode { kReference, kSteps, kFused };

std::string RunIdiomCase(const std::vector<uint8_t>& code, const IdiomStart& start, uint32_t seed, RunMode mode) {
    CVirtualMachineInternal machine;
    qeltest::FakeCommands commands(&machine);
    machine.m_pCmdImplementer = &commands;
    machine.m_bRunIdioms = mode == kFused ? 1 : 0;
    machine.m_bRunSteps = mode == kReference ? 0 : 1;
    IdiomStack& s = machine.m_cRunTimeStack;
    std::mt19937 random(seed);
    for (int i = 0; i < start.cells; ++i) {
        const int kind = int(random() % 8);
        if (kind == 0) {
            s.PushValue(IdiomStack::TYPE_STRING, IdiomStack::FromPointer(new CQelString("ab")));
        } else if (kind == 1) {
            s.AddToTopOfStack(IdiomStack::TYPE_STRING);
        } else if (kind == 2) {
            s.AddToTopOfStack(IdiomStack::TYPE_FLOAT);
        } else if (kind == 3) {
            s.AddToTopOfStack(IdiomStack::TYPE_STRUCTURE_FIRST + 3);
        } else if (kind == 4) {
            const float value = 0.25f * float(random() % 9);
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            s.PushValue(IdiomStack::TYPE_FLOAT, bits);
        } else {
            s.PushValue(IdiomStack::TYPE_INT, random() % 5);
        }
    }
    s.m_nBasePointer = start.cells > 2 ? int(random() % uint32_t(start.cells)) : 0;
    s.m_nTextLeft = start.textLeft;
    machine.m_nInstructionsExecuted = CVirtualMachineInternal::kInstructionBudget - start.budgetLeft;
    machine.m_nInstructPtrLevel = 1;
    machine.m_pnRunTimeInstructPtr[0] = -1;
    int position = start.position;
    const int result = machine.ExecuteCode(&position, code.data(), int(code.size()));
    std::string outcome = IdiomOutcome(machine, result, position);
    s.ClearStack();
    return outcome;
}

TEST(ScriptIdioms, RandomSequencesGiveWhatSingleInstructionsGive) {
    qeltest::CountedStructure::ResetCounts();
    IdiomProgram maker(20261215);
    int marked = 0;
    // The folded kinds each program's steps hold, counted by kind.
    std::vector<int> folded(CVirtualMachineIdioms::IDIOM_LAST + 1, 0);
    int prefixed = 0;
    for (int n = 0; n < 6000; ++n) {
        const std::vector<uint8_t> code = maker.Make();
        std::vector<uint8_t> marks(code.size());
        CVirtualMachineIdioms::Mark(code.data(), int(code.size()), marks.data());
        for (const uint8_t mark : marks) {
            marked += mark != 0;
        }
        CVirtualMachineIdioms::Table table;
        CVirtualMachineIdioms::Build(&table, code.data(), int(code.size()), false);
        for (const CVirtualMachineIdioms::Step& step : table.m_lSteps) {
            if (step.m_nKind >= CVirtualMachineIdioms::IDIOM_OPERATE) {
                ++folded[step.m_nKind];
            }
            prefixed += (step.m_nFold & CVirtualMachineIdioms::FOLD_PREFIX) != 0;
        }
        IdiomStart start;
        // Sometimes the stack is one or two cells short of its next growth.
        start.cells = maker.Pick(0, 5) == 0 ? maker.Pick(250, 256) : maker.Pick(0, 8);
        start.budgetLeft = maker.Pick(0, 3) == 0 ? maker.Pick(0, 12) : maker.Pick(13, 400);
        start.textLeft = maker.Pick(0, 3) == 0 ? size_t(maker.Pick(0, 40)) : IdiomStack::kTextBudget;
        start.position = maker.Pick(0, 4) == 0 ? maker.Pick(0, int(code.size()) - 1) : 0;
        const uint32_t seed = uint32_t(n);
        const std::string reference = RunIdiomCase(code, start, seed, kReference);
        ASSERT_EQ(RunIdiomCase(code, start, seed, kFused), reference) << "program " << n;
        ASSERT_EQ(RunIdiomCase(code, start, seed, kSteps), reference) << "program " << n;
        ASSERT_EQ(qeltest::CountedStructure::s_nLive, 0) << "program " << n;
    }
    // The programs do exercise the sequences, and every folded kind (an
    // operation on two stack cells pushing its result is a single step).
    EXPECT_GT(marked, 6000);
    using I = CVirtualMachineIdioms;
    for (int kind = I::IDIOM_OPERATE + 1; kind <= I::IDIOM_LAST; ++kind) {
        const bool constants = kind < I::IDIOM_ASSIGN && (kind - I::IDIOM_OPERATE) % I::SHAPES == I::SHAPE_KK;
        EXPECT_GT(folded[kind], constants ? 0 : 5) << "kind " << kind;
    }
    EXPECT_GT(prefixed, 20);
}

// The int loop of the benchmark: 10 instructions an iteration, every one of
// them a possible place for the budget to end.
TEST(ScriptIdioms, BudgetEndsAtTheSameInstructionInsideALoop) {
    const std::vector<uint8_t> code = {
        4, 3, 0, 0, 0, 0,             // 0  CONST.I 0 (the sum)
        4, 3, 0, 0, 0, 0,             // 6  CONST.I 0 (i)
        3, 1, 255, 255, 255, 252, 0, 4,  // 12 COPYTOPSP -4 4
        4, 3, 0, 0, 0, 100,           // 20 CONST.I 100
        15, 0x20,                     // 26 LT
        31, 0, 0, 0, 0, 42,           // 28 JZ +42 (70)
        3, 1, 255, 255, 255, 248, 0, 8,  // 34 COPYTOPSP -8 8
        20, 0x20,                     // 42 ADD
        1, 1, 255, 255, 255, 244, 0, 4,  // 44 COPYDOWNSP -12 4
        27, 0, 255, 255, 255, 252,    // 52 MOVSP -4
        36, 3, 255, 255, 255, 252,    // 58 INCSP -4
        29, 0, 255, 255, 255, 204,    // 64 JMP -52 (12)
        32, 0,                        // 70 RETN
    };
    std::vector<uint8_t> marks(code.size());
    CVirtualMachineIdioms::Mark(code.data(), int(code.size()), marks.data());
    ASSERT_EQ(marks[12], CVirtualMachineIdioms::IDIOM_COMPARE_JUMP);
    ASSERT_EQ(marks[34], CVirtualMachineIdioms::IDIOM_ARITHMETIC);
    ASSERT_EQ(marks[58], CVirtualMachineIdioms::IDIOM_STEP_JUMP);
    for (int left = 0; left < 60; ++left) {
        const IdiomStart start{0, left, IdiomStack::kTextBudget, 0};
        EXPECT_EQ(RunIdiomCase(code, start, 1, kFused), RunIdiomCase(code, start, 1, kReference)) << left << " instructions";
    }
    // A resume at each byte of the code, as a situation may bring.
    for (int position = 0; position < int(code.size()); ++position) {
        const IdiomStart start{4, 1200, IdiomStack::kTextBudget, position};
        EXPECT_EQ(RunIdiomCase(code, start, 2, kFused), RunIdiomCase(code, start, 2, kReference)) << "from " << position;
    }
}

// A loop of a test, a sum and a counter's step jumping back, as a compiler
// writes it: two cells set up, the counter (the top) tested against a limit,
// the body, the step, the jump back and a return after the loop.
struct WholeLoop {
    const char* name;
    std::vector<uint8_t> setup;  // two pushes: the sum, then the counter
    int32_t limit;
    uint8_t compare;  // 13 >=, 14 >, 15 <, 16 <=
    uint8_t jump;     // 31 leaves when the test is false, 37 when true
    std::vector<uint8_t> body;
    uint8_t step;  // 36 increment, 35 decrement
};

void Put32(std::vector<uint8_t>* code, int32_t v) {
    for (int b = 0; b < 4; ++b) {
        code->push_back(uint8_t(uint32_t(v) >> (24 - 8 * b)));
    }
}

std::vector<uint8_t> WholeLoopCode(const WholeLoop& loop) {
    std::vector<uint8_t> code = loop.setup;
    const int top = int(code.size());
    code.insert(code.end(), {3, 1, 255, 255, 255, 252, 0, 4, 4, 3});  // COPYTOPSP -4 4, CONST.I
    Put32(&code, loop.limit);
    code.insert(code.end(), {loop.compare, 0x20, loop.jump, 0});
    const int test = int(code.size()) - 2;
    const int body = int(code.size()) + 4;
    const int after = body + int(loop.body.size()) + 12;
    Put32(&code, after - test);
    code.insert(code.end(), loop.body.begin(), loop.body.end());
    code.insert(code.end(), {loop.step, 3, 255, 255, 255, 252, 29, 0});  // the step of the top; JMP
    Put32(&code, top - (after - 6));
    code.insert(code.end(), {32, 0});
    return code;
}

// Loops the machine runs whole iterations of at a time end where the single
// instructions end, whatever instruction the budget ends at, and leave the
// same cells.
TEST(ScriptIdioms, WholeIterationsGiveWhatSingleInstructionsGive) {
    const std::vector<uint8_t> ints = {4, 3, 0, 0, 0, 1, 4, 3, 0, 0, 0, 0};
    const std::vector<uint8_t> floats = {4, 4, 0x3F, 0x80, 0, 0, 4, 3, 0, 0, 0, 0};
    const std::vector<uint8_t> countDown = {4, 3, 0, 0, 0, 1, 4, 3, 0, 0, 0, 90};
    // COPYTOPSP -8 8, an operation, COPYDOWNSP to, MOVSP -4.
    auto pairSum = [](uint8_t op, uint8_t to) {
        return std::vector<uint8_t>{3, 1, 255, 255, 255, 248, 0, 8, op, 0x20, 1, 1, 255, 255, 255, to, 0, 4,
                                    27, 0, 255, 255, 255, 252};
    };
    // COPYTOPSP -8 4, CONST.F 0.5, an operation, COPYDOWNSP -12 4, MOVSP -4.
    auto floatSum = [](uint8_t op) {
        return std::vector<uint8_t>{3, 1, 255, 255, 255, 248, 0, 4, 4, 4, 0x3F, 0, 0, 0, op, 0x21,
                                    1, 1, 255, 255, 255, 244, 0, 4, 27, 0, 255, 255, 255, 252};
    };
    const WholeLoop loops[] = {
        {"int sum", ints, 100, 15, 31, pairSum(20, 244), 36},
        {"sum into the counter", ints, 300, 16, 31, pairSum(20, 248), 36},
        {"product counting down", countDown, 0, 16, 37, pairSum(22, 244), 35},
        {"float sum", floats, 100, 15, 31, floatSum(20), 36},
        {"float product", floats, 60, 13, 37, floatSum(22), 36},
    };
    for (const WholeLoop& loop : loops) {
        const std::vector<uint8_t> code = WholeLoopCode(loop);
        std::vector<uint8_t> marks(code.size());
        CVirtualMachineIdioms::Mark(code.data(), int(code.size()), marks.data());
        ASSERT_EQ(marks[12], CVirtualMachineIdioms::IDIOM_COMPARE_JUMP) << loop.name;
        ASSERT_EQ(marks[34], CVirtualMachineIdioms::IDIOM_ARITHMETIC) << loop.name;
        ASSERT_EQ(marks[34 + loop.body.size()], CVirtualMachineIdioms::IDIOM_STEP_JUMP) << loop.name;
        for (int left = 0; left < 1400; left += left < 40 ? 1 : 7) {
            const IdiomStart start{0, left, IdiomStack::kTextBudget, 0};
            EXPECT_EQ(RunIdiomCase(code, start, 1, kFused), RunIdiomCase(code, start, 1, kReference))
                << loop.name << ", " << left << " instructions";
        }
        // The loop ends before the budget: the cells it leaves.
        const IdiomStart start{0, CVirtualMachineInternal::kInstructionBudget, IdiomStack::kTextBudget, 0};
        EXPECT_EQ(RunIdiomCase(code, start, 1, kFused), RunIdiomCase(code, start, 1, kReference)) << loop.name;
    }
}

// A text append whose copy, constant, join or copy back finds the text
// budget spent fails at that instruction, as it does one by one.
TEST(ScriptIdioms, TextAppendStopsWhereTheTextBudgetEnds) {
    const std::vector<uint8_t> code = {
        2, 5,                            // 0  RESERVE.S
        3, 1, 255, 255, 255, 252, 0, 4,  // 2  COPYTOPSP -4 4
        4, 5, 0, 2, 'x', 'y',            // 10 CONST.S "xy"
        20, 0x23,                        // 16 ADD
        1, 1, 255, 255, 255, 248, 0, 4,  // 18 COPYDOWNSP -8 4
        27, 0, 255, 255, 255, 252,       // 26 MOVSP -4
        29, 0, 255, 255, 255, 232,       // 32 JMP -24 (8: inside the copy's operand)
        32, 0,
    };
    // The same with the jump back to the copy: the append repeats until a
    // budget ends.
    std::vector<uint8_t> fixed = code;
    fixed[37] = 226;  // JMP -30 (2)
    std::vector<uint8_t> marks(fixed.size());
    CVirtualMachineIdioms::Mark(fixed.data(), int(fixed.size()), marks.data());
    ASSERT_EQ(marks[2], CVirtualMachineIdioms::IDIOM_TEXT_APPEND);
    for (size_t textLeft = 0; textLeft < 200; textLeft += 3) {
        for (const std::vector<uint8_t>* program : {&code, static_cast<const std::vector<uint8_t>*>(&fixed)}) {
            const IdiomStart start{0, 1000, textLeft, 0};
            EXPECT_EQ(RunIdiomCase(*program, start, 3, kFused), RunIdiomCase(*program, start, 3, kReference)) << textLeft;
        }
    }
}

}  // namespace

namespace {

// A command that runs nine other codes inside the current run, more than the
// machine keeps tables for.
class IdiomNestingCommands : public qeltest::FakeCommands {
public:
    explicit IdiomNestingCommands(CVirtualMachineInternal* machine) : FakeCommands(machine), m_pRunner(machine) {}
    int ExecuteCommand(int, int) override {
        for (int k = 0; k < 9; ++k) {
            const std::vector<uint8_t> code = {4, 3, 0, 0, 0, uint8_t(k), 27, 0, 255, 255, 255, 252, 32, 0};
            m_pRunner->m_pnRunTimeInstructPtr[m_pRunner->m_nInstructPtrLevel++] = -1;
            int position = 0;
            if (m_pRunner->ExecuteCode(&position, code.data(), int(code.size())) != 0) {
                return -2003;
            }
        }
        return 0;
    }

private:
    CVirtualMachineInternal* m_pRunner;
};

}  // namespace

// The loop goes on with its own steps after a command whose nested runs
// replaced every table the machine keeps.
TEST(ScriptIdioms, ALoopAfterNestedRunsKeepsItsOwnSteps) {
    const std::vector<uint8_t> code = {
        4, 3, 0, 0, 0, 0,                // 0  CONST.I 0 (the sum)
        4, 3, 0, 0, 0, 0,                // 6  CONST.I 0 (i)
        3, 1, 255, 255, 255, 252, 0, 4,  // 12 COPYTOPSP -4 4
        4, 3, 0, 0, 0, 20,               // 20 CONST.I 20
        15, 0x20,                        // 26 LT
        31, 0, 0, 0, 0, 47,              // 28 JZ +47 (75)
        5, 0, 0, 9, 0,                   // 34 a command
        3, 1, 255, 255, 255, 248, 0, 8,  // 39 COPYTOPSP -8 8
        20, 0x20,                        // 47 ADD
        1, 1, 255, 255, 255, 244, 0, 4,  // 49 COPYDOWNSP -12 4
        27, 0, 255, 255, 255, 252,       // 57 MOVSP -4
        36, 3, 255, 255, 255, 252,       // 63 INCSP -4
        29, 0, 255, 255, 255, 199,       // 69 JMP -57 (12)
        27, 0, 255, 255, 255, 252,       // 75 MOVSP -4
        32, 0,
    };
    std::string outcomes[3];
    for (int mode = kReference; mode <= kFused; ++mode) {
        CVirtualMachineInternal machine;
        IdiomNestingCommands commands(&machine);
        machine.m_pCmdImplementer = &commands;
        machine.m_bRunIdioms = mode == kFused ? 1 : 0;
        machine.m_bRunSteps = mode == kReference ? 0 : 1;
        machine.m_nInstructPtrLevel = 1;
        machine.m_pnRunTimeInstructPtr[0] = -1;
        int position = 0;
        const int result = machine.ExecuteCode(&position, code.data(), int(code.size()));
        outcomes[mode] = IdiomOutcome(machine, result, position);
        machine.m_cRunTimeStack.ClearStack();
    }
    EXPECT_EQ(outcomes[kFused], outcomes[kReference]);
    EXPECT_EQ(outcomes[kSteps], outcomes[kReference]);
    EXPECT_EQ(outcomes[kFused].rfind("result 0 at -1", 0), 0u) << outcomes[kFused];
    EXPECT_NE(outcomes[kFused].find(" 3=190"), std::string::npos) << outcomes[kFused];
}
