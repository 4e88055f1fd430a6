#pragma once
#include <cstdint>

#include "CResHelper.h"
#include "CResJCS.h"
#include "CVirtualMachineIdioms.h"
#include "CVirtualMachinePrepared.h"
#include "CVirtualMachineScript.h"
#include "CVirtualMachineScriptCache.h"
#include "CVirtualMachineStack.h"

class CQelString;
class CResGFF;
class CVirtualMachineCmdImplementer;
struct CResStruct;

// The machine proper: the value stack, the return-address stack, the
// instruction budget and the store-state registers that the interpreter
// works on, and the binding through which compiled scripts are read.
class CVirtualMachineInternal : public CResHelper<CResJCS, CResJCS::kResType> {
public:
    static constexpr int kMaxFrames = 8;
    static constexpr int kMaxReturnAddresses = 128;
    // Instructions one budget runs; the next one fails.
    static constexpr int kInstructionBudget = 131071;
    // Return addresses a run may hold, the end markers of all active runs
    // included.
    static constexpr int kMaxCallDepth = 127;

    // Error codes of a run.
    enum {
        VMERR_BUDGET = -93,
        VMERR_TOO_MANY_SCRIPTS = -94,
        VMERR_NO_SCRIPT = -95,
        VMERR_BAD_HEADER = -96,
        VMERR_BAD_TYPE = -97,
        VMERR_NO_ROOM = -99,
        VMERR_STACK = -100,
        VMERR_BAD_OPCODE = -101,
        VMERR_DIVIDE_BY_ZERO = -105,
        VMERR_OUTSIDE_CODE = -107,
        VMERR_NO_IMPLEMENTER = -108,
        VMERR_NOT_COMPARABLE = -109,
    };

    CVirtualMachineInternal();
    ~CVirtualMachineInternal() override;

    // Finds the compiled script of that name, checks its header and copies
    // its byte code into a new buffer that the caller frees with delete[]
    // (null for empty code). 0; -95 when the script cannot be had, -96 when
    // its header is refused. Names from scripts, data and saves are looked
    // up only when they are resource names (1 to 16 of [a-z0-9_]). The resource is released before returning.
    int ReadScriptCode(const CQelString& name, uint8_t** code, int* size);
    // The same script found, demanded and checked, but its code lent where
    // it lies in the resource's data instead of copied (null for empty
    // code): valid until ReturnScriptCode, which gives the demand and the
    // binding back, or the next read. 0, -95 or -96 as ReadScriptCode.
    int LendScriptCode(const CQelString& name, const uint8_t** code, int* size);
    void ReturnScriptCode();

    // Runs code from *position until it returns through the end marker
    // (0) or an error stops it (a negative code); *position follows. The
    // code is untrusted: every instruction is checked to lie whole inside
    // it before its operands are read.
    int ExecuteCode(int* position, const uint8_t* code, int codeSize);
    // The same for prepared code, run from its decoded steps.
    int ExecuteCode(int* position, const CVirtualMachinePrepared& prepared);

    CVirtualMachineCmdImplementer* GetCommandImplementer() const { return m_pCmdImplementer; }
    void SetCommandImplementer(CVirtualMachineCmdImplementer* implementer) { m_pCmdImplementer = implementer; }

    // Opens a frame for the named script; 0, -94, -95 or -96.
    int ReadScriptFile(const CQelString& name);
    // Runs a script from its start for the caller. 1 when it ran to its end
    // and left at most one value (an int left is the run's return value);
    // 0 otherwise, and at once for an empty name.
    int RunScript(const CQelString& name, uint32_t caller, int callerValid);
    // Runs the current frame's code from position; 0 or an error code.
    int RunScriptFile(int position);
    // 1 with type 3 and the int when the last run left an int; else 0.
    int GetRunScriptReturnValue(int* type, intptr_t* value) const;
    // A new situation from the last store-state instruction; the caller
    // owns it.
    CVirtualMachineScript* StackPopCommand();
    // Resumes a situation for the caller and frees it; 1 when its code ran
    // to its end. Refused (0, the situation freed) while a script runs: the
    // resume replaces the value stack that the running script works on.
    int RunScriptSituation(CVirtualMachineScript* situation, uint32_t caller, int callerValid);
    // Opens a frame for a situation, taking over its code; 0, -94, -95, -96.
    int SetUpScriptSituation(CVirtualMachineScript* situation);
    // Both 1. A situation without code is saved with the script's code as
    // it is now; *situation gets a new situation that carries its code.
    int SaveScriptSituation(CVirtualMachineScript* situation, CResGFF* gff, CResStruct* s);
    int LoadScriptSituation(CVirtualMachineScript** situation, CResGFF* gff, CResStruct* s);
    // Null is ignored.
    void DeleteScriptSituation(CVirtualMachineScript* situation) { delete situation; }
    // Ends a frame: lets its prepared form go and frees what it owns.
    void DeleteScript(CVirtualMachineScript* frame) {
        if (frame->m_pPrepared != nullptr) {
            m_cScriptCache.Leave(frame->m_pPrepared);
        }
        frame->Clear();
    }

    // The largest code a saved situation may bring.
    static constexpr int kMaxSavedCode = 16 * 1024 * 1024;

    int m_nReturnValueParameterType;
    uint64_t m_nReturnValue;
    int m_nInstructionsExecuted;
    // -1 while no script runs, else the current frame 0 to 7.
    int m_nRecursionLevel;
    CVirtualMachineScript m_pVirtualMachineScript[kMaxFrames];
    int m_bValidObjectRunScript[kMaxFrames];
    uint32_t m_oidObjectRunScript[kMaxFrames];
    CVirtualMachineStack m_cRunTimeStack;
    int m_nInstructPtrLevel;
    int m_pnRunTimeInstructPtr[kMaxReturnAddresses];
    // Store-state registers: where the stored code resumes and the byte
    // sizes of the top and base slices it keeps.
    int m_nResumeInstructPtr;
    int m_nStackSizeToSave;
    int m_nBaseStackSizeToSave;
    CVirtualMachineCmdImplementer* m_pCmdImplementer;
    // The step tables of codes run without a prepared form, found again by
    // their bytes. 0 in m_bRunIdioms runs the steps without the fused
    // sequences (the folded steps stay); 0 in m_bRunSteps runs every instruction through
    // the general decode-and-dispatch loop alone, as the reference the
    // steps are tested against. The result is the same in all three.
    CVirtualMachineIdioms m_cIdioms;
    int m_bRunIdioms = 1;
    int m_bRunSteps = 1;
    // Set while LendScriptCode's demand on the bound resource is held.
    int m_bCodeLent = 0;
    // The prepared forms of the scripts run by name.
    CVirtualMachineScriptCache m_cScriptCache;

private:
    // The interpreter proper. table: the code's steps or null; memo: the
    // table is one of m_cIdioms', which a nested run may replace; stepsRan:
    // the steps already ran from *position and stopped there.
    int Execute(int* position, const uint8_t* code, int codeSize, const CVirtualMachineIdioms::Table* table,
                bool memo, bool stepsRan);
    // Runs decoded steps from *position while the stack and the budget allow
    // them; *position, *executed and the stack then are as the single
    // instructions leave them. Returns 0, or the negative result of an
    // engine command that stopped the code (*position at the command).
    // memo: the table is one of m_cIdioms', which a nested run may replace;
    // the steps then stop after a command that built a table.
    int RunIdioms(const CVirtualMachineIdioms::Table& table, int* position, const uint8_t* code, int* executed,
                  bool memo);
    // RunIdioms, inlined into the run of prepared code.
    int StepsFrom(const CVirtualMachineIdioms::Table& table, int* position, const uint8_t* code, int* executed,
                  bool memo);
    // What the steps leave off at: the stack and base pointers, the count,
    // the position and the step entered next (or, with resume, the step
    // after which they go on), and what they ask to be done outside.
    struct StepState {
        int sp;
        int base;
        int count;
        int pos;
        const CVirtualMachineIdioms::Step* next;
        const CVirtualMachineIdioms::Step* step;
        bool resume;
        int request;
        // The cell a text is made in, or the stack pointer a move goes to.
        int64_t target;
        // Whether the table is one of m_cIdioms', and the negative result of
        // an engine command that stopped the code (0 while none did).
        bool memo;
        int failed;
    };
    // The requests: none (the steps stopped, or an engine command they
    // made failed), a move of the stack pointer to target releasing cells,
    // a text appended to the cell at target.
    // Strings or structures among the cells a copy copies; a text constant;
    // a join of two texts.
    // whole iterations of the counted loop a step jumps back into (the test
    // in next).
    // a text stored into a cell below it, the stack pointer then moved down
    // past it (into the cell at target).
    enum {
        kStepLeave = 0,
        kStepMove,
        kStepText,
        kStepCopy,
        kStepTextConstant,
        kStepJoin,
        kStepCountedLoop,
        kStepMoveText
    };
    // Runs steps from state->next (or on after state->step, resuming) until
    // one stops or needs work done outside (engine commands it makes itself);
    // the request.
    int RunSteps(const CVirtualMachineIdioms::Table& table, StepState* state);
    // Does what a request asks, as the step's
    // instructions would; 0, nothing changed, when one of them would fail
    // (the general loop then runs them and reports it).
    int RunStepOutside(const CVirtualMachineIdioms::Step& step, int request, StepState* state, const uint8_t* code);
    // Empties the value stack for a top-level run.
    void ResetRunTimeStack();
    // Sets the stack pointer to height: cells above are released; cells a
    // run removed below it come back as plain ints of 0, so that nothing
    // refers to a released string or structure.
    void RestoreStackHeight(int height) {
        if (m_cRunTimeStack.m_nStackPointer > height) {
            m_cRunTimeStack.SetStackPointer(height);
        } else if (m_cRunTimeStack.m_nStackPointer < height) {
            RaiseStackHeight(height);
        }
    }
    // The same for a height above the stack pointer.
    void RaiseStackHeight(int height);
    // ReadScriptFile and RunScriptFile, inlined where a run by name uses them.
    int OpenFrame(const CQelString& name);
    int RunFrame(int position);
    // Tells the command implementer whom the current frame runs for.
    void PublishCaller();
};
