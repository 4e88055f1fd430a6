#pragma once
#include <cstdint>

class CQelString;
class CResGFF;
class CVirtualMachineScript;
struct CResStruct;

// The script machine, as far as stored script situations go. Running
// scripts comes with the script machine itself.
class CVirtualMachine {
public:
    CVirtualMachine();
    virtual ~CVirtualMachine();

    // Runs the compiled script with the object as caller; the script's
    // result, or a negative error code. -1 (nothing runs) until the
    // interpreter exists.
    virtual int RunScript(const CQelString& name, uint64_t callerId, int flag);

    // Frees the situation; null is ignored.
    void DeleteScriptSituation(CVirtualMachineScript* script);
    // Writes nothing yet; 1.
    int SaveScriptSituation(CVirtualMachineScript* script, CResGFF* gff, CResStruct* s);
    // 1 with a new situation in *script; 0 (and null) until the saved form exists.
    int LoadScriptSituation(CVirtualMachineScript** script, CResGFF* gff, CResStruct* s);
};

// The server's script machine; null while no server runs.
extern CVirtualMachine* g_pVirtualMachine;
