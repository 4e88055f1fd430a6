/*
 * Holds the global script machine pointer and frees script situations; running, saving and loading
 * only return fixed results here.
 */
#include "CVirtualMachine.h"

#include "CVirtualMachineScript.h"

CVirtualMachine* g_pVirtualMachine = nullptr;

CVirtualMachine::CVirtualMachine() = default;

CVirtualMachine::~CVirtualMachine() = default;

int CVirtualMachine::RunScript(const CQelString&, uint64_t, int) {
    return -1;
}

// The included class definition lets delete run the destructor.
void CVirtualMachine::DeleteScriptSituation(CVirtualMachineScript* script) {
    delete script;
}

int CVirtualMachine::SaveScriptSituation(CVirtualMachineScript*, CResGFF*, CResStruct*) {
    return 1;
}

int CVirtualMachine::LoadScriptSituation(CVirtualMachineScript** script, CResGFF*, CResStruct*) {
    *script = nullptr;
    return 0;
}
