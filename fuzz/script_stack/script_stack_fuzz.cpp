// Loads the input as a GFF and reads a saved value stack from its top
// struct, then saves it, copies slices of it and clears it; every engine
// structure made on the way must be destroyed exactly once.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CResGFF.h"
#include "CResStruct.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"
#include "FakeCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    const char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    if (!gff.LoadGFFFromMemory(fileType, data, static_cast<uint32_t>(size)) || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    qeltest::CountedStructure::ResetCounts();
    {
        CVirtualMachineInternal machine;
        qeltest::FakeCommands commands(&machine);
        machine.m_pCmdImplementer = &commands;
        CVirtualMachineStack& stack = machine.m_cRunTimeStack;
        if (stack.LoadStack(&gff, &top)) {
            CResGFF out;
            CResStruct outTop;
            out.CreateGFFFile(&outTop, "SAV ", "V3.2");
            stack.SaveStack(&out, &outTop);
            std::vector<uint8_t> bytes;
            uint32_t written = 0;
            out.WriteGFFData(bytes, written);
            CVirtualMachineStack slice;
            slice.m_pVMachine = &machine;
            slice.CopyFromStack(&stack, 8, 8);
            slice.CopyFromStack(&stack, 0, 0);
            for (int i = 0; i + 1 < stack.GetStackPointer(); i += 2) {
                stack.AssignLocationToLocation(i, i + 1);
            }
            stack.SetStackPointer(stack.GetStackPointer() / 2);
            slice.ClearStack();
        }
        stack.ClearStack();
    }
    if (qeltest::CountedStructure::s_nLive != 0) {
        std::abort();
    }
    return 0;
}
