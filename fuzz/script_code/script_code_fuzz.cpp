// Runs the input as byte code on a machine with the test commands, over a
// few values a caller might leave on the stack. Every engine structure made
// must be destroyed exactly once.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"
#include "FakeCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    // An exact-size copy: a read past the end is a sanitizer report.
    std::vector<uint8_t> code(data, data + size);
    qeltest::CountedStructure::ResetCounts();
    {
        CVirtualMachineInternal machine;
        qeltest::FakeCommands commands(&machine);
        machine.m_pCmdImplementer = &commands;
        CVirtualMachineStack& stack = machine.m_cRunTimeStack;
        stack.AddToTopOfStack(CVirtualMachineStack::TYPE_INT);
        stack.AddToTopOfStack(CVirtualMachineStack::TYPE_STRING);
        stack.AddToTopOfStack(CVirtualMachineStack::TYPE_STRUCTURE_FIRST + 2);
        // A shorter budget keeps endless loops from timing out.
        machine.m_nInstructionsExecuted = CVirtualMachineInternal::kInstructionBudget - 20000;
        machine.m_nInstructPtrLevel = 1;
        machine.m_pnRunTimeInstructPtr[0] = -1;
        int position = 0;
        const int result = machine.ExecuteCode(&position, code.empty() ? nullptr : code.data(),
                                               static_cast<int>(code.size()));
        if (result > 0 || machine.m_nInstructPtrLevel < 0 ||
            machine.m_nInstructPtrLevel > CVirtualMachineInternal::kMaxCallDepth ||
            stack.m_nStackPointer > stack.m_nTotalSize) {
            std::abort();
        }
        stack.ClearStack();
    }
    if (qeltest::CountedStructure::s_nLive != 0) {
        std::abort();
    }
    return 0;
}
