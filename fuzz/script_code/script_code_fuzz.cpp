// Runs the input as byte code on a machine with the test commands, over a
// few values a caller might leave on the stack. Every engine structure made
// must be destroyed exactly once, and the run with the machine's one-step
// sequences must end exactly as the run of single instructions does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CQelString.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"
#include "FakeCommands.h"

namespace {

// The test commands with a Random that gives the same on both runs.
class SameRandomCommands : public qeltest::FakeCommands {
public:
    explicit SameRandomCommands(CVirtualMachineInternal* machine) : FakeCommands(machine), m_pRunner(machine) {}
    int ExecuteCommand(int command, int argumentCount) override {
        if (command != 0) {
            return FakeCommands::ExecuteCommand(command, argumentCount);
        }
        CVirtualMachineStack& stack = m_pRunner->m_cRunTimeStack;
        const int top = stack.m_nStackPointer - 1;
        if (top < 0 || stack.GetType(top) != CVirtualMachineStack::TYPE_INT) {
            return -2001;
        }
        const int n = stack.GetInt(top);
        stack.SetStackPointer(top);
        return stack.PushValue(CVirtualMachineStack::TYPE_INT, static_cast<uint32_t>(n > 0 ? n / 2 : 0)) ? 0 : -2000;
    }

private:
    CVirtualMachineInternal* m_pRunner;
};

std::string RunScriptCode(const std::vector<uint8_t>& code, bool idioms) {
    std::string outcome;
    CVirtualMachineInternal machine;
    SameRandomCommands commands(&machine);
    machine.m_pCmdImplementer = &commands;
    machine.m_bRunIdioms = idioms ? 1 : 0;
    CVirtualMachineStack& stack = machine.m_cRunTimeStack;
    stack.AddToTopOfStack(CVirtualMachineStack::TYPE_INT);
    stack.AddToTopOfStack(CVirtualMachineStack::TYPE_STRING);
    stack.AddToTopOfStack(CVirtualMachineStack::TYPE_STRUCTURE_FIRST + 2);
    // A shorter budget keeps endless loops from timing out.
    machine.m_nInstructionsExecuted = CVirtualMachineInternal::kInstructionBudget - 20000;
    machine.m_nInstructPtrLevel = 1;
    machine.m_pnRunTimeInstructPtr[0] = -1;
    int position = 0;
    const int result =
        machine.ExecuteCode(&position, code.empty() ? nullptr : code.data(), static_cast<int>(code.size()));
    if (result > 0 || machine.m_nInstructPtrLevel < 0 ||
        machine.m_nInstructPtrLevel > CVirtualMachineInternal::kMaxCallDepth ||
        stack.m_nStackPointer > stack.m_nTotalSize) {
        std::abort();
    }
    const int head[] = {result, position, machine.m_nInstructionsExecuted, machine.m_nInstructPtrLevel,
                        static_cast<int>(stack.m_nTextLeft), stack.m_nStackPointer, stack.m_nBasePointer,
                        stack.m_nTotalSize, machine.m_nResumeInstructPtr, machine.m_nStackSizeToSave,
                        machine.m_nBaseStackSizeToSave};
    outcome.append(reinterpret_cast<const char*>(head), sizeof head);
    for (int i = 0; i < stack.m_nStackPointer; ++i) {
        const uint8_t type = stack.GetType(i);
        outcome += static_cast<char>(type);
        if (type == CVirtualMachineStack::TYPE_STRING) {
            outcome += stack.GetString(i) != nullptr ? stack.GetString(i)->CStr() : "";
            outcome += '\0';
        } else if (!CVirtualMachineStack::IsStructureType(type)) {
            const uint64_t value = stack.GetValue(i);
            outcome.append(reinterpret_cast<const char*>(&value), sizeof value);
        }
    }
    stack.ClearStack();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    // An exact-size copy: a read past the end is a sanitizer report.
    std::vector<uint8_t> code(data, data + size);
    qeltest::CountedStructure::ResetCounts();
    const std::string stepped = RunScriptCode(code, true);
    if (qeltest::CountedStructure::s_nLive != 0) {
        std::abort();
    }
    if (RunScriptCode(code, false) != stepped || qeltest::CountedStructure::s_nLive != 0) {
        std::abort();
    }
    return 0;
}
