#pragma once
#include <cstdint>

#include "CResHelper.h"
#include "CResJCS.h"
#include "CVirtualMachineStack.h"

class CQelString;
class CVirtualMachineCmdImplementer;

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

    // Runs code from *position until it returns through the end marker
    // (0) or an error stops it (a negative code); *position follows. The
    // code is untrusted: every instruction is checked to lie whole inside
    // it before its operands are read.
    int ExecuteCode(int* position, const uint8_t* code, int codeSize);

    CVirtualMachineCmdImplementer* GetCommandImplementer() const { return m_pCmdImplementer; }

    int m_nReturnValueParameterType;
    uint64_t m_nReturnValue;
    int m_nInstructionsExecuted;
    // -1 while no script runs, else the current frame 0 to 7.
    int m_nRecursionLevel;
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
};
