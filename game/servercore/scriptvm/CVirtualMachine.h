#pragma once

class CResGFF;
class CVirtualMachineScript;
struct CResStruct;

// The script machine, as far as stored script situations go. Running
// scripts comes with the script machine itself.
class CVirtualMachine {
public:
    CVirtualMachine();
    ~CVirtualMachine();

    // Frees the situation; null is ignored.
    void DeleteScriptSituation(CVirtualMachineScript* script);
    // Writes nothing yet; 1.
    int SaveScriptSituation(CVirtualMachineScript* script, CResGFF* gff, CResStruct* s);
    // 1 with a new situation in *script; 0 (and null) until the saved form exists.
    int LoadScriptSituation(CVirtualMachineScript** script, CResGFF* gff, CResStruct* s);
};

// The server's script machine; null while no server runs.
extern CVirtualMachine* g_pVirtualMachine;
