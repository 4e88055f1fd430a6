// Loads the input as a GFF and reads a saved script situation from its top
// struct, saves it again and resumes it; every engine structure made on the
// way must be destroyed exactly once.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzScratch.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineScript.h"
#include "FakeCommands.h"
#include "ScriptSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    // Scripts read by name come from an empty folder of our own.
    static qeltest::ScriptSource* source = qelfuzz::DeletedAtExit(new qeltest::ScriptSource());
    (void)source;
    CResGFF gff;
    CResStruct top;
    const char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    if (!gff.LoadGFFFromMemory(fileType, data, static_cast<uint32_t>(size)) || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    qeltest::CountedStructure::ResetCounts();
    {
        CVirtualMachine vm;
        qeltest::FakeCommands commands(vm.GetInternal());
        vm.SetCommandImplementer(&commands);
        CVirtualMachineScript* situation = nullptr;
        if (vm.LoadScriptSituation(&situation, &gff, &top) && situation != nullptr) {
            CResGFF out;
            CResStruct outTop;
            out.CreateGFFFile(&outTop, "SAV ", "V3.2");
            vm.SaveScriptSituation(situation, &out, &outTop);
            std::vector<uint8_t> bytes;
            uint32_t written = 0;
            out.WriteGFFData(bytes, written);
            vm.RunScriptSituation(situation, 1, 1);
        }
        if (vm.GetInternal()->m_nRecursionLevel != -1) {
            std::abort();
        }
        vm.GetInternal()->m_cRunTimeStack.ClearStack();
    }
    if (qeltest::CountedStructure::s_nLive != 0) {
        std::abort();
    }
    return 0;
}
