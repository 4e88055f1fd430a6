// Loads the input as a GFF, reads a script event from its top struct and
// each engine structure (effect, event, location, talent and the numbers
// without one) as a saved stack cell holds it, and saves what was read.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptEvent.h"
#include "GffWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CScriptEvent event;
    event.LoadEvent(&gff, &top);
    event.SetInteger(event.m_lstIntegers.m_nCount, 1);
    qeltest::WriteGffBytes("EVT ", [&](CResGFF& out, CResStruct& outTop) { event.SaveEvent(&out, &outTop); });

    CQVVirtualMachineCommands commands;
    for (int number = 0; number < 10; ++number) {
        void* structure = nullptr;
        commands.LoadGameDefinedStructure(number, &structure, &gff, &top);
        void* copy = commands.CopyGameDefinedStructure(number, structure);
        commands.GetEqualGameDefinedStructure(number, structure, copy);
        qeltest::WriteGffBytes("STK ", [&](CResGFF& out, CResStruct& outTop) {
            commands.SaveGameDefinedStructure(number, copy, &out, &outTop);
        });
        commands.DestroyGameDefinedStructure(number, copy);
        commands.DestroyGameDefinedStructure(number, structure);
    }
    return 0;
}
