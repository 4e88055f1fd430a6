// Writes saved value stacks into the corpus folder given as the argument:
// one cell of every type, an empty stack and a stack with spare room.
#include <cstring>
#include <string>
#include <vector>

#include "CQelString.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"
#include "FakeCommands.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Turns the stack's present state into one GFF image without emptying it, so QelWriteSeedCorpus
// can grow and then cut a single run-time stack and call this between the steps. That makes the
// order of pushes and saves decide what each seed holds.
std::string Save(CVirtualMachineStack& stack) {
    return qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) { stack.SaveStack(&gff, &top); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    CVirtualMachineInternal machine;
    qeltest::FakeCommands commands(&machine);
    machine.m_pCmdImplementer = &commands;
    CVirtualMachineStack& stack = machine.m_cRunTimeStack;
    std::vector<qeltest::NamedSeed> seeds;
    seeds.push_back({"empty.gff", Save(stack)});
    stack.PushValue(CVirtualMachineStack::TYPE_INT, 7);
    const float f = 2.5f;
    // PushValue takes the cell as an integer, so the float goes in as its bit pattern: 2.5 becomes
    // 0x40200000, where a plain conversion would give 2.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    stack.PushValue(CVirtualMachineStack::TYPE_FLOAT, bits);
    stack.PushValue(CVirtualMachineStack::TYPE_STRING, CVirtualMachineStack::FromPointer(new CQelString("text")));
    stack.PushValue(CVirtualMachineStack::TYPE_OBJECT, 5);
    for (int number = 0; number < 5; ++number) {
        // The same number picks the type byte, 16 to 20, and the structure, so each cell's type
        // fits its pointer.
        stack.PushValue(uint8_t(16 + number),
                        CVirtualMachineStack::FromPointer(commands.CopyGameDefinedStructure(number, nullptr)));
    }
    stack.m_nBasePointer = 2;
    seeds.push_back({"every_type.gff", Save(stack)});
    stack.SetStackPointer(1);
    seeds.push_back({"one_int.gff", Save(stack)});
    // The implementer is declared after the machine and so is destroyed before it; the stack is
    // emptied while both still exist.
    stack.ClearStack();
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
