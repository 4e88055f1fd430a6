/*
 * Runs script byte code on a virtual machine and renders its value stack as text that tests can
 * compare. RunScriptBytes strips the header and passes the rest to RunCode, which resets the
 * per-run counters and the return-address stack before it calls the interpreter. RunCode does not
 * clear the value stack, so arguments can be pushed before a run and results read with StackText
 * after it.
 */
#include "CodeRunner.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "CQelString.h"
#include "CResJCS.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"

namespace qeltest {

int RunCode(CVirtualMachineInternal& machine, const uint8_t* code, int size, int* position) {
    machine.m_nInstructionsExecuted = 0;
    machine.m_cRunTimeStack.ResetTextBudget();
    machine.m_nInstructPtrLevel = 1;
    machine.m_pnRunTimeInstructPtr[0] = -1;
    int pos = 0;
    const int result = machine.ExecuteCode(&pos, code, size);
    if (position != nullptr) {
        *position = pos;
    }
    return result;
}

int RunScriptBytes(CVirtualMachineInternal& machine, const std::string& bytes, int* position) {
    // Checked first because the begin iterator plus the header size would pass the end of a
    // shorter string. On this return *position is not written.
    if (bytes.size() < CResJCS::kHeaderSize) {
        return CVirtualMachineInternal::VMERR_BAD_HEADER;
    }
    // An exact-size copy, so that a read past the end is caught by the sanitizers.
    std::vector<uint8_t> code(bytes.begin() + CResJCS::kHeaderSize, bytes.end());
    return RunCode(machine, code.data(), static_cast<int>(code.size()), position);
}

std::string StackText(const CVirtualMachineStack& stack) {
    std::string out;
    for (int i = 0; i < stack.m_nStackPointer; ++i) {
        if (i > 0) {
            out += ", ";
        }
        char text[64];
        const int type = stack.GetType(i);
        switch (type) {
            case CVirtualMachineStack::TYPE_INT:
                std::snprintf(text, sizeof text, "int %d", stack.GetInt(i));
                out += text;
                break;
            case CVirtualMachineStack::TYPE_FLOAT:
                // %g keeps six significant digits and drops trailing zeros, so 1.0 prints as
                // "float 1".
                std::snprintf(text, sizeof text, "float %g", double(stack.GetFloat(i)));
                out += text;
                break;
            case CVirtualMachineStack::TYPE_STRING:
                out += "string \"";
                out += stack.GetString(i) != nullptr ? stack.GetString(i)->CStr() : "";
                out += "\"";
                break;
            case CVirtualMachineStack::TYPE_OBJECT:
                std::snprintf(text, sizeof text, "object 0x%x", stack.GetObject(i));
                out += text;
                break;
            default:
                // Any other type is shown by its distance from the first structure type:
                // TYPE_STRUCTURE_FIRST + 2 gives "struct2".
                std::snprintf(text, sizeof text, "struct%d", type - CVirtualMachineStack::TYPE_STRUCTURE_FIRST);
                out += text;
                break;
        }
    }
    return out;
}

}  // namespace qeltest
