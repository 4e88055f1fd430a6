// A seeded set of random programs: mostly well-formed instructions with
// random operands, some raw bytes. Whatever they do, the machine stops
// cleanly, stays inside its code and its stacks, and balances every engine
// structure it makes.
#include <cstdint>
#include <random>
#include <vector>

#include "CVirtualMachineStack.h"
#include "InterpreterFixture.h"

namespace {

class ProgramMaker {
public:
    explicit ProgramMaker(uint32_t seed) : m_random(seed) {}

    std::vector<uint8_t> Make() {
        std::vector<uint8_t> code;
        const int count = Pick(1, 40);
        for (int i = 0; i < count; ++i) {
            if (Pick(0, 19) == 0) {
                code.push_back(uint8_t(Pick(0, 255)));
                continue;
            }
            const int opcode = Pick(1, 44);
            code.push_back(uint8_t(opcode));
            code.push_back(Type(opcode));
            Operands(opcode, code);
        }
        if (Pick(0, 3) != 0) {
            code.push_back(32);  // usually end with a return
            code.push_back(0);
        }
        return code;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    uint8_t Type(int opcode) {
        static const uint8_t kTypes[] = {3, 4, 5, 6, 16, 17, 18, 19, 20, 0x20, 0x21, 0x22, 0x23, 0x24,
                                         0x25, 0x26, 0x30, 0x32, 0x3A, 0x3B, 0x3C};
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
    void Put32(std::vector<uint8_t>& code, int v) {
        Put16(code, v >> 16);
        Put16(code, v);
    }
    int Offset() { return Pick(0, 9) == 0 ? int(m_random()) : -4 * Pick(0, 8) + (Pick(0, 9) == 0 ? Pick(-3, 3) : 0); }
    int Size() { return Pick(0, 9) == 0 ? Pick(-32768, 32767) : 4 * Pick(0, 4); }

    void Operands(int opcode, std::vector<uint8_t>& code) {
        const uint8_t type = code.back();
        switch (opcode) {
            case 1: case 3: case 38: case 39:
                Put32(code, Offset());
                Put16(code, Size());
                break;
            case 4:
                if (type == 5) {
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
                if (type == 0x24) {
                    Put16(code, Size());
                }
                break;
            case 27: case 35: case 36: case 40: case 41:
                Put32(code, Offset());
                break;
            case 29: case 30: case 31: case 37:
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
        machine.m_pnRunTimeInstructPtr[0] = -1;
        int position = 0;
        const int result = machine.ExecuteCode(&position, code.data(), int(code.size()));
        ASSERT_LE(result, 0);
        ASSERT_GE(machine.m_nInstructPtrLevel, 0);
        ASSERT_LE(machine.m_nInstructPtrLevel, CVirtualMachineInternal::kMaxCallDepth);
        ASSERT_GE(stack.m_nStackPointer, 0);
        ASSERT_LE(stack.m_nStackPointer, stack.m_nTotalSize);
        finished += result == 0;
        stack.ClearStack();
        ASSERT_EQ(qeltest::CountedStructure::s_nLive, 0) << "program " << n;
    }
    // The set is not all failures: a good share runs to its end.
    EXPECT_GT(finished, 200);
}

}  // namespace
