// Script runs by name, nested runs, and script situations: taking, resuming,
// saving and loading them.
#include <cstring>

#include "CQelString.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CVirtualMachineCmdImplementer.h"
#include "CVirtualMachineInternal.h"

// Runs scripts in frames indexed by m_nRecursionLevel, which is negative when nothing runs, with
// one run-time stack shared by all levels. A run opens a frame, by name through the script cache
// or from a situation, publishes its caller, executes, then ends the frame and lowers the level,
// so frames end in reverse order of opening. A situation holds a paused script's name or code, its
// resume position and its stack cells; it can be resumed later, or written to GFF and read back.
// Only an outermost run resets the stack and the budgets.
void CVirtualMachineInternal::ResetRunTimeStack() {
    m_cRunTimeStack.SetStackPointer(0);
    m_cRunTimeStack.m_nBasePointer = 0;
}

// Fills the cells between the stack pointer and height with integer zeros before they come into
// use: with the pointer at 5 and a height of 8, cells 5, 6 and 7 are set and the pointer becomes
// 8. A height below the pointer just sets it, releasing no cell.
void CVirtualMachineInternal::RaiseStackHeight(int height) {
    CVirtualMachineStack& stack = m_cRunTimeStack;
    // The cells were in use before, so the arrays already hold them.
    for (int i = stack.m_nStackPointer; i < height && i < stack.m_nTotalSize; ++i) {
        stack.m_pchStackTypes[i] = CVirtualMachineStack::TYPE_INT;
        stack.m_pStackNodes[i] = 0;
    }
    // A height beyond the arrays leaves the pointer alone; what the loop filled then lies above
    // it.
    if (height <= stack.m_nTotalSize) {
        stack.m_nStackPointer = height;
    }
}

// Copies the current level's caller to the command implementer. Call it after the level changes,
// so that commands of an outer script see their own caller again once a nested run ends. With no
// level open it changes nothing.
void CVirtualMachineInternal::PublishCaller() {
    if (m_pCmdImplementer != nullptr && m_nRecursionLevel >= 0) {
        m_pCmdImplementer->m_oidObjectRunScript = m_oidObjectRunScript[m_nRecursionLevel];
        m_pCmdImplementer->m_bValidObjectRunScript = m_bValidObjectRunScript[m_nRecursionLevel];
    }
}

// The level rises only once the cache has delivered the code, so after an error there is no frame
// for the caller to undo.
__attribute__((always_inline)) inline int CVirtualMachineInternal::OpenFrame(const CQelString& name) {
    if (m_nRecursionLevel + 1 >= kMaxFrames) {
        return VMERR_TOO_MANY_SCRIPTS;
    }
    CVirtualMachineScript& frame = m_pVirtualMachineScript[m_nRecursionLevel + 1];
    // A frame is left empty when it ends; only one left otherwise is ended here.
    if (frame.m_pPrepared != nullptr || frame.m_pCode != nullptr || frame.m_pStack != nullptr ||
        frame.m_bCodeCarried != 0) {
        DeleteScript(&frame);
    }
    const CVirtualMachinePrepared* prepared = nullptr;
    CVirtualMachineScriptCache::Key key;
    const int result = m_cScriptCache.Get(name, &key, &prepared);
    if (result != 0) {
        return result;
    }
    ++m_nRecursionLevel;
    // The name's bytes as the cache took them: a copy of two words, not a
    // string's.
    std::memcpy(frame.m_sRunName, key.m_sText, sizeof key.m_sText);
    // The terminator goes just past the key's bytes, so m_sRunName must be at least one byte
    // longer than the key's text.
    frame.m_sRunName[sizeof key.m_sText] = '\0';
    frame.m_bRunName = 1;
    // The frame borrows these bytes from the prepared code; the cast only fits the field's type,
    // and nothing may write through it.
    frame.m_pCode = const_cast<uint8_t*>(prepared->Code());
    frame.m_nCodeSize = prepared->Size();
    frame.m_pPrepared = prepared;
    CVirtualMachineScriptCache::Hold(prepared);
    return 0;
}

// Runs the current frame and leaves it open; ending it is the caller's part. After a failure the
// stack height, base pointer and call depth are put back, so an outer script can go on.
__attribute__((always_inline)) inline int CVirtualMachineInternal::RunFrame(int position) {
    // Cleared before the checks, so that a run refused below does not leave an earlier run's value
    // to be read.
    m_nReturnValueParameterType = 0;
    m_nReturnValue = 0;
    if (m_nRecursionLevel < 0 || m_nInstructPtrLevel < 0 || m_nInstructPtrLevel >= kMaxCallDepth) {
        return VMERR_STACK;
    }
    CVirtualMachineScript& frame = m_pVirtualMachineScript[m_nRecursionLevel];
    const int start = m_cRunTimeStack.m_nStackPointer;
    const int base = m_cRunTimeStack.m_nBasePointer;
    const int returnLevel = m_nInstructPtrLevel;
    // The -1 is the return address of the outermost code: returning to it ends the run. With a
    // depth of 3 on entry it goes in slot 3 and the depth becomes 4; a balanced run takes it off
    // and is back at 3, which the test after the run expects.
    m_pnRunTimeInstructPtr[m_nInstructPtrLevel++] = -1;
    int pos = position;
    const int result = frame.m_pPrepared != nullptr ? ExecuteCode(&pos, *frame.m_pPrepared)
                                         : ExecuteCode(&pos, frame.m_pCode, frame.m_nCodeSize);
    if (result < 0 || m_nInstructPtrLevel != returnLevel) {
        if (m_pCmdImplementer != nullptr) {
            m_pCmdImplementer->m_nErrorPosition = pos;
            m_pCmdImplementer->ReportError(frame.Name(), -result);
        }
        // Must come before the base pointer is put back, since that line compares the old base
        // with the restored height.
        RestoreStackHeight(start);
        // The outer run's globals stay where its code expects them.
        m_cRunTimeStack.m_nBasePointer = base <= m_cRunTimeStack.m_nStackPointer ? base : 0;
        m_nInstructPtrLevel = returnLevel;
    }
    return result;
}

// On success a new frame stays open: the caller has to end it with DeleteScript and lower
// m_nRecursionLevel.
int CVirtualMachineInternal::ReadScriptFile(const CQelString& name) {
    return OpenFrame(name);
}

int CVirtualMachineInternal::RunScriptFile(int position) {
    return RunFrame(position);
}

// Returns 1 when the script ran and left the stack at its starting height or one cell above it,
// otherwise 0, also for an empty name or a script that can't be opened.
int CVirtualMachineInternal::RunScript(const CQelString& name, uint32_t caller, int callerValid) {
    if (name.CStr()[0] == '\0') {
        return 0;
    }
    // A nested run skips this: it works above the outer script's cells and goes on using the same
    // instruction count and text budget, so nesting gains no extra allowance.
    if (m_nRecursionLevel < 0) {
        ResetRunTimeStack();
        m_nInstructionsExecuted = 0;
        m_cRunTimeStack.ResetTextBudget();
        m_nInstructPtrLevel = 0;
    }
    if (OpenFrame(name) != 0) {
        return 0;
    }
    const int level = m_nRecursionLevel;
    m_pVirtualMachineScript[level].m_nCRC = 0;
    m_oidObjectRunScript[level] = caller;
    m_bValidObjectRunScript[level] = callerValid;
    if (m_pCmdImplementer != nullptr) {
        m_pCmdImplementer->RunScriptCallback(name);
    }
    PublishCaller();

    const int start = m_cRunTimeStack.m_nStackPointer;
    const int result = RunFrame(0);
    DeleteScript(&m_pVirtualMachineScript[level]);
    m_nRecursionLevel = level - 1;
    PublishCaller();
    if (result < 0) {
        return 0;
    }

    CVirtualMachineStack& stack = m_cRunTimeStack;
    int ran = 0;
    // One cell more than at the start is the script's result: from height 4 to 5, cell 4 holds it.
    // Only an integer is kept, though another type still counts as a run. Any other height, say 7,
    // gives 0.
    if (stack.m_nStackPointer == start + 1) {
        if (stack.GetType(start) == CVirtualMachineStack::TYPE_INT) {
            m_nReturnValueParameterType = CVirtualMachineStack::TYPE_INT;
            m_nReturnValue = stack.GetValue(start);
        }
        ran = 1;
    } else if (stack.m_nStackPointer == start) {
        ran = 1;
    }
    // The result has been copied out by now, so its cell can go.
    RestoreStackHeight(start);
    if (ran && m_nRecursionLevel < 0) {
        ResetRunTimeStack();
    }
    return ran;
}

// Returns 0 and leaves both outputs untouched when no integer result is held. The value is widened
// with its sign, so the bits 0xFFFFFFFF come out as -1.
int CVirtualMachineInternal::GetRunScriptReturnValue(int* type, intptr_t* value) const {
    if (m_nReturnValueParameterType != CVirtualMachineStack::TYPE_INT) {
        return 0;
    }
    *type = m_nReturnValueParameterType;
    *value = static_cast<intptr_t>(static_cast<int32_t>(m_nReturnValue));
    return 1;
}

// Builds a situation, owned by the caller, from the current frame and stack. The resume position
// and the two sizes that govern the stack copy are those last set by the script's store-state
// instruction, so that has to run first.
CVirtualMachineScript* CVirtualMachineInternal::StackPopCommand() {
    auto* situation = new CVirtualMachineScript;
    if (m_nRecursionLevel >= 0) {
        const CVirtualMachineScript& frame = m_pVirtualMachineScript[m_nRecursionLevel];
        // Carried code is duplicated because the frame's bytes end with the frame. Otherwise the
        // name is enough: SetUpScriptSituation opens the script by it again.
        if (frame.m_bCodeCarried && frame.m_pCode != nullptr && frame.m_nCodeSize > 0) {
            situation->m_pCode = new uint8_t[frame.m_nCodeSize];
            std::memcpy(situation->m_pCode, frame.m_pCode, static_cast<size_t>(frame.m_nCodeSize));
            situation->m_nCodeSize = frame.m_nCodeSize;
        }
        situation->m_nCRC = frame.m_nCRC;
        situation->m_bCodeCarried = frame.m_bCodeCarried;
        situation->m_sScriptName = frame.Name();
    }
    situation->m_nSecondaryInstructPtr = 0;
    situation->m_nInstructPtr = m_nResumeInstructPtr;
    situation->m_nStackSize = m_cRunTimeStack.m_nStackPointer;
    situation->m_pStack = new CVirtualMachineStack;
    situation->m_pStack->m_pVMachine = this;
    situation->m_pStack->CopyFromStack(&m_cRunTimeStack, m_nStackSizeToSave, m_nBaseStackSizeToSave);
    return situation;
}

// Moves a situation into a new frame. On success its stack and code belong to the frame and its
// pointers are null, so deleting it later can't free them twice; on an error it keeps both.
int CVirtualMachineInternal::SetUpScriptSituation(CVirtualMachineScript* situation) {
    int carried = 0;
    if (situation->m_pCode != nullptr) {
        if (m_nRecursionLevel + 1 >= kMaxFrames) {
            return VMERR_TOO_MANY_SCRIPTS;
        }
        ++m_nRecursionLevel;
        DeleteScript(&m_pVirtualMachineScript[m_nRecursionLevel]);
        // Taken over only when there is code. A loaded situation has the flag set even without
        // code, and its frame, opened by name, must not be marked as carrying any.
        carried = situation->m_bCodeCarried;
    } else {
        const int result = ReadScriptFile(situation->m_sScriptName);
        if (result != 0) {
            return result;
        }
    }
    CVirtualMachineScript& frame = m_pVirtualMachineScript[m_nRecursionLevel];
    frame.m_sScriptName = situation->m_sScriptName;
    frame.m_pStack = situation->m_pStack;
    frame.m_nStackSize = situation->m_nStackSize;
    frame.m_nInstructPtr = situation->m_nInstructPtr;
    frame.m_nSecondaryInstructPtr = situation->m_nSecondaryInstructPtr;
    frame.m_nCRC = situation->m_nCRC;
    if (situation->m_pCode != nullptr) {
        frame.m_pCode = situation->m_pCode;
        frame.m_nCodeSize = situation->m_nCodeSize;
    }
    frame.m_bCodeCarried = carried;
    situation->m_pStack = nullptr;
    situation->m_pCode = nullptr;
    situation->m_nCodeSize = 0;
    return 0;
}

// Takes ownership of a non-null situation and deletes it on every path, so the caller must not use
// it afterwards. Returns 1 only when the run's result is 0.
int CVirtualMachineInternal::RunScriptSituation(CVirtualMachineScript* situation, uint32_t caller,
                                                int callerValid) {
    if (situation == nullptr) {
        return 0;
    }
    // Resuming resets the shared stack, which would destroy the cells of a script still running.
    if (m_nRecursionLevel >= 0) {
        DeleteScriptSituation(situation);
        return 0;
    }
    ResetRunTimeStack();
    // The saved cells go to the run-time stack here, so the frame set up below receives a null
    // stack.
    if (situation->m_pStack != nullptr) {
        m_cRunTimeStack.CopyFromStack(situation->m_pStack, 0, 0);
        delete situation->m_pStack;
        situation->m_pStack = nullptr;
    }
    m_nInstructPtrLevel = 0;
    m_nInstructionsExecuted = 0;
    m_cRunTimeStack.ResetTextBudget();
    if (SetUpScriptSituation(situation) != 0) {
        DeleteScriptSituation(situation);
        return 0;
    }
    const int level = m_nRecursionLevel;
    CVirtualMachineScript& frame = m_pVirtualMachineScript[level];
    int result = VMERR_BAD_HEADER;
    // A situation with a nonzero m_nCRC is not run: the preset error stands and the method returns
    // 0.
    if (frame.m_nCRC == 0) {
        m_oidObjectRunScript[level] = caller;
        m_bValidObjectRunScript[level] = callerValid;
        PublishCaller();
        result = RunScriptFile(frame.m_nInstructPtr);
    }
    DeleteScript(&frame);
    m_nRecursionLevel = level - 1;
    DeleteScriptSituation(situation);
    return result == 0 ? 1 : 0;
}

int CVirtualMachineInternal::SaveScriptSituation(CVirtualMachineScript* situation, CResGFF* gff, CResStruct* s) {
    if (situation == nullptr || gff == nullptr || s == nullptr) {
        return 1;
    }
    const uint8_t* code = situation->m_pCode;
    int size = situation->m_nCodeSize;
    bool opened = false;
    // Without code of its own, the situation's script is opened by name just to reach its bytes.
    // If that fails, a CodeSize of 0 is written and no Code field.
    if (code == nullptr && ReadScriptFile(situation->m_sScriptName) == 0) {
        opened = true;
        code = m_pVirtualMachineScript[m_nRecursionLevel].m_pCode;
        size = m_pVirtualMachineScript[m_nRecursionLevel].m_nCodeSize;
    }
    if (code == nullptr || size <= 0) {
        gff->WriteFieldINT(s, 0, "CodeSize");
    } else {
        gff->WriteFieldINT(s, size, "CodeSize");
        gff->WriteFieldVOID(s, code, static_cast<uint32_t>(size), "Code");
    }
    // Only after the bytes have been written, as they belong to this temporary frame.
    if (opened) {
        DeleteScript(&m_pVirtualMachineScript[m_nRecursionLevel]);
        --m_nRecursionLevel;
    }
    // Written as 0 whatever the situation holds, so that once loaded it passes the test in
    // RunScriptSituation.
    gff->WriteFieldDWORD(s, 0, "CRC");
    gff->WriteFieldINT(s, situation->m_nInstructPtr, "InstructionPtr");
    gff->WriteFieldINT(s, situation->m_nSecondaryInstructPtr, "SecondaryPtr");
    gff->WriteFieldCQelString(s, situation->m_sScriptName, "Name");
    gff->WriteFieldINT(s, situation->m_nStackSize, "StackSize");
    CResStruct stackStruct;
    if (gff->AddStructToStruct(&stackStruct, s, "Stack", 0)) {
        if (situation->m_pStack != nullptr) {
            situation->m_pStack->SaveStack(gff, &stackStruct);
        } else {
            CVirtualMachineStack empty;
            empty.m_pVMachine = this;
            empty.SaveStack(gff, &stackStruct);
        }
    }
    situation->m_nCRC = 0;
    return 1;
}

// Returns 1 with a new situation that the caller owns. Absent fields become zero or an empty name,
// and an absent stack an empty one.
int CVirtualMachineInternal::LoadScriptSituation(CVirtualMachineScript** out, CResGFF* gff, CResStruct* s) {
    auto* situation = new CVirtualMachineScript;
    int found = 0;
    const int32_t declared = gff->ReadFieldINT(s, "CodeSize", found, 0);
    if (declared > 0) {
        // The code is as long as both the declared size and the stored bytes.
        uint8_t probe = 0;
        uint32_t stored = 0;
        // A read of zero bytes, made to learn the stored length before allocating.
        gff->ReadFieldVOID(s, &probe, 0, "Code", found, nullptr, &stored);
        uint32_t size = found ? stored : 0;
        // The smaller length wins: 100 declared with 80 stored gives 80, and 50 declared with 80
        // stored gives 50.
        if (size > static_cast<uint32_t>(declared)) {
            size = static_cast<uint32_t>(declared);
        }
        // Code over the limit is dropped whole rather than cut short; the situation then has no
        // code and is resumed by name.
        if (size > static_cast<uint32_t>(kMaxSavedCode)) {
            size = 0;
        }
        if (size > 0) {
            situation->m_pCode = new uint8_t[size];
            gff->ReadFieldVOID(s, situation->m_pCode, size, "Code", found);
            situation->m_nCodeSize = static_cast<int>(size);
        }
    }
    situation->m_nCRC = gff->ReadFieldDWORD(s, "CRC", found, 0);
    situation->m_bCodeCarried = 1;
    situation->m_nInstructPtr = gff->ReadFieldINT(s, "InstructionPtr", found, 0);
    situation->m_nSecondaryInstructPtr = gff->ReadFieldINT(s, "SecondaryPtr", found, 0);
    situation->m_sScriptName = gff->ReadFieldCQelString(s, "Name", found, CQelString());
    situation->m_nStackSize = gff->ReadFieldINT(s, "StackSize", found, 0);
    situation->m_pStack = new CVirtualMachineStack;
    situation->m_pStack->m_pVMachine = this;
    CResStruct stackStruct;
    if (gff->GetStructFromStruct(&stackStruct, s, "Stack")) {
        situation->m_pStack->LoadStack(gff, &stackStruct);
    }
    *out = situation;
    return 1;
}
