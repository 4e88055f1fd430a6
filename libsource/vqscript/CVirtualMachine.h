#pragma once
#include <cstdint>

#include "CQelString.h"

class CResGFF;
class CVirtualMachineCmdImplementer;
class CVirtualMachineInternal;
class CVirtualMachineScript;
class Vector;
struct CResStruct;

// The script machine as the rest of the program sees it: runs scripts,
// resumes script situations, and gives engine commands their arguments and
// results on the value stack. Also holds the script parameters a caller sets
// before running a script. Owns the machine proper and forwards to it.
class CVirtualMachine {
public:
    CVirtualMachine();
    virtual ~CVirtualMachine();
    CVirtualMachine(const CVirtualMachine&) = delete;
    CVirtualMachine& operator=(const CVirtualMachine&) = delete;

    // 1 when the script ran to its end and left at most one value. A name
    // holding "a_createzr52" also locks the player's input for a second.
    virtual int RunScript(const CQelString& name, uint32_t caller, int callerValid);
    // Resumes the situation and frees it; 1 when its code ran to its end.
    int RunScriptSituation(void* situation, uint32_t caller, int callerValid);
    // 1 with type 3 and the int when the last run left an int.
    int GetRunScriptReturnValue(int* type, intptr_t* value) const;
    // Stores the implementer and, when not null, builds its command table.
    void SetCommandImplementer(CVirtualMachineCmdImplementer* implementer);
    // A new situation from the running code's last store-state instruction.
    int StackPopCommand(CVirtualMachineScript** situation);
    int SaveScriptSituation(CVirtualMachineScript* situation, CResGFF* gff, CResStruct* s);
    int LoadScriptSituation(CVirtualMachineScript** situation, CResGFF* gff, CResStruct* s);
    // Frees the situation; null is ignored.
    void DeleteScriptSituation(CVirtualMachineScript* situation);

    // Arguments and results of engine commands. A push gives 1; a pop gives
    // 0, and leaves the stack as it was, unless the top cell has the type.
    int StackPushInteger(int value);
    int StackPushFloat(float value);
    int StackPushString(const CQelString& value);
    int StackPushObject(uint32_t id);
    int StackPushVector(const Vector& value);
    // Pushes a copy; the caller keeps its structure. 0 without an implementer.
    int StackPushEngineStructure(int number, void* structure);
    int StackPopInteger(int* value);
    int StackPopFloat(float* value);
    int StackPopString(CQelString* value);
    int StackPopObject(uint32_t* id);
    // z, then y, then x; 0 as soon as one fails, the floats popped before
    // it being gone.
    int StackPopVector(Vector* value);
    // A new copy the caller owns and destroys.
    int StackPopEngineStructure(int number, void** structure);

    void SetScriptParams(int p1, int p2, int p3, int p4, int p5, const CQelString& text);
    // Index 1 to 5; any other gives 0.
    int GetScriptParameter(int index) const;
    const CQelString& GetScriptStringParameter() const { return m_sScriptParam; }

    CVirtualMachineInternal* GetInternal() const { return m_pVirtualMachineInternal; }

    int m_nScriptParams[5];
    CQelString m_sScriptParam;
    CVirtualMachineInternal* m_pVirtualMachineInternal;
};

// The one script machine; null while no server runs.
extern CVirtualMachine* g_pVirtualMachine;

// Seconds for which the client skips the player's input; counted down by
// the client each frame.
extern float g_inputDisabledTime;
