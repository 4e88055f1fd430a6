/*
 * Forwards script runs to the internal machine and moves typed values between engine commands and
 * its value stack. A command pops its arguments and pushes its result on that one stack, and a pop
 * looks at the type of the top cell before it takes anything. Ints, floats and object ids lie in
 * the cells themselves, while strings and engine structures are cells holding pointers to copies,
 * which is why their pushes and pops take more steps. The script parameters lie beside the stack
 * and stay until they are set again.
 */
#include "CVirtualMachine.h"

#include <cstring>

#include "CVirtualMachineCmdImplementer.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineScript.h"
#include "Vector.h"

CVirtualMachine* g_pVirtualMachine = nullptr;
float g_inputDisabledTime = 0.0f;

namespace {

// The script that needs the player's input held back while it runs.
const char kInputLockScript[] = "a_createzr52";

// Whether the name holds the input-locking script's name anywhere.
bool NamesInputLockScript(const CQelString& text) {
    constexpr size_t kLength = sizeof kInputLockScript - 1;
    // A string's array holds its text and the terminator: one too small for
    // that name cannot hold it.
    if (text.m_pText == nullptr || text.m_nCapacity < kLength + 1) {
        return false;
    }
    const char* name = text.m_pText;
    // Each 'a' is a possible start, so a failed match goes on at the next one. strncmp stops at
    // the terminator and so does not read past a short rest of the name.
    for (const char* p = std::strchr(name, kInputLockScript[0]); p != nullptr; p = std::strchr(p + 1, kInputLockScript[0])) {
        if (std::strncmp(p, kInputLockScript, kLength) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

CVirtualMachine::CVirtualMachine()
    : m_nScriptParams{}, m_pVirtualMachineInternal(new CVirtualMachineInternal()) {}

CVirtualMachine::~CVirtualMachine() {
    delete m_pVirtualMachineInternal;
}

int CVirtualMachine::RunScript(const CQelString& name, uint32_t caller, int callerValid) {
    if (NamesInputLockScript(name)) {
        // Set before the run, whether or not the script can then be run; the second starts anew
        // each time and does not add up.
        g_inputDisabledTime = 1.0f;
    }
    return m_pVirtualMachineInternal->RunScript(name, caller, callerValid);
}

int CVirtualMachine::RunScriptSituation(void* situation, uint32_t caller, int callerValid) {
    return m_pVirtualMachineInternal->RunScriptSituation(static_cast<CVirtualMachineScript*>(situation), caller,
                                                         callerValid);
}

int CVirtualMachine::GetRunScriptReturnValue(int* type, intptr_t* value) const {
    return m_pVirtualMachineInternal->GetRunScriptReturnValue(type, value);
}

void CVirtualMachine::SetCommandImplementer(CVirtualMachineCmdImplementer* implementer) {
    // The implementer is stored before it builds its table; null just takes the old one away.
    m_pVirtualMachineInternal->SetCommandImplementer(implementer);
    if (implementer != nullptr) {
        implementer->InitializeCommands();
    }
}

int CVirtualMachine::StackPopCommand(CVirtualMachineScript** situation) {
    *situation = m_pVirtualMachineInternal->StackPopCommand();
    // Always 1, so the result says nothing about *situation.
    return 1;
}

int CVirtualMachine::SaveScriptSituation(CVirtualMachineScript* situation, CResGFF* gff, CResStruct* s) {
    return m_pVirtualMachineInternal->SaveScriptSituation(situation, gff, s);
}

int CVirtualMachine::LoadScriptSituation(CVirtualMachineScript** situation, CResGFF* gff, CResStruct* s) {
    return m_pVirtualMachineInternal->LoadScriptSituation(situation, gff, s);
}

void CVirtualMachine::DeleteScriptSituation(CVirtualMachineScript* situation) {
    m_pVirtualMachineInternal->DeleteScriptSituation(situation);
}

int CVirtualMachine::StackPushInteger(int value) {
    return m_pVirtualMachineInternal->m_cRunTimeStack.PushValue(CVirtualMachineStack::TYPE_INT,
                                                                static_cast<uint32_t>(value));
}

int CVirtualMachine::StackPushFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return m_pVirtualMachineInternal->m_cRunTimeStack.PushValue(CVirtualMachineStack::TYPE_FLOAT, bits);
}

int CVirtualMachine::StackPushString(const CQelString& value) {
    // The text is charged to the stack before the copy is made, so a refused charge costs no
    // allocation. After a successful push the cell owns the copy; a refused push leaves it here to
    // be deleted.
    if (!m_pVirtualMachineInternal->m_cRunTimeStack.ChargeText(std::strlen(value.CStr()))) {
        return 0;
    }
    auto* copy = new CQelString(value);
    if (!m_pVirtualMachineInternal->m_cRunTimeStack.PushValue(CVirtualMachineStack::TYPE_STRING,
                                                              CVirtualMachineStack::FromPointer(copy))) {
        delete copy;
        return 0;
    }
    return 1;
}

int CVirtualMachine::StackPushObject(uint32_t id) {
    return m_pVirtualMachineInternal->m_cRunTimeStack.PushValue(CVirtualMachineStack::TYPE_OBJECT, id);
}

int CVirtualMachine::StackPushVector(const Vector& value) {
    // x goes first and z ends on top, the order that StackPopVector undoes. When a later push
    // fails, the floats pushed before it stay on the stack.
    return StackPushFloat(value.x) && StackPushFloat(value.y) && StackPushFloat(value.z) ? 1 : 0;
}

int CVirtualMachine::StackPushEngineStructure(int number, void* structure) {
    CVirtualMachineCmdImplementer* implementer = m_pVirtualMachineInternal->GetCommandImplementer();
    // The number selects the cell type as TYPE_STRUCTURE_FIRST + number, so one beyond the last
    // structure type would name something else.
    if (implementer == nullptr || number < 0 ||
        number > CVirtualMachineStack::TYPE_STRUCTURE_LAST - CVirtualMachineStack::TYPE_STRUCTURE_FIRST) {
        return 0;
    }
    void* copy = implementer->CopyGameDefinedStructure(number, structure);
    if (!m_pVirtualMachineInternal->m_cRunTimeStack.PushValue(
            static_cast<uint8_t>(CVirtualMachineStack::TYPE_STRUCTURE_FIRST + number),
            CVirtualMachineStack::FromPointer(copy))) {
        // The stack did not take the copy, so it is still ours and goes back through the
        // implementer that made it.
        implementer->DestroyGameDefinedStructure(number, copy);
        return 0;
    }
    return 1;
}

namespace {

// The top cell's index when it has the type, else -1.
int TopOfType(const CVirtualMachineStack& stack, int type) {
    // The stack pointer is the index of the first free cell, hence the - 1; an empty stack gives
    // -1 and no cell is read.
    const int top = stack.m_nStackPointer - 1;
    return top >= 0 && stack.GetType(top) == type ? top : -1;
}

}  // namespace

int CVirtualMachine::StackPopInteger(int* value) {
    CVirtualMachineStack& stack = m_pVirtualMachineInternal->m_cRunTimeStack;
    const int top = TopOfType(stack, CVirtualMachineStack::TYPE_INT);
    if (top < 0) {
        return 0;
    }
    *value = stack.GetInt(top);
    // A plain cell: nothing to release.
    stack.m_nStackPointer = top;
    return 1;
}

int CVirtualMachine::StackPopFloat(float* value) {
    CVirtualMachineStack& stack = m_pVirtualMachineInternal->m_cRunTimeStack;
    const int top = TopOfType(stack, CVirtualMachineStack::TYPE_FLOAT);
    if (top < 0) {
        return 0;
    }
    *value = stack.GetFloat(top);
    // A plain cell: nothing to release.
    stack.m_nStackPointer = top;
    return 1;
}

int CVirtualMachine::StackPopString(CQelString* value) {
    CVirtualMachineStack& stack = m_pVirtualMachineInternal->m_cRunTimeStack;
    const int top = TopOfType(stack, CVirtualMachineStack::TYPE_STRING);
    if (top < 0) {
        return 0;
    }
    // Copied before SetStackPointer gives the cell up, since the cell's string goes with it. A
    // null pointer in the cell reads as an empty string.
    const CQelString* cell = stack.GetString(top);
    *value = cell != nullptr ? *cell : CQelString();
    stack.SetStackPointer(top);
    return 1;
}

int CVirtualMachine::StackPopObject(uint32_t* id) {
    CVirtualMachineStack& stack = m_pVirtualMachineInternal->m_cRunTimeStack;
    const int top = TopOfType(stack, CVirtualMachineStack::TYPE_OBJECT);
    if (top < 0) {
        return 0;
    }
    *id = stack.GetObject(top);
    // A plain cell: nothing to release.
    stack.m_nStackPointer = top;
    return 1;
}

int CVirtualMachine::StackPopVector(Vector* value) {
    return StackPopFloat(&value->z) && StackPopFloat(&value->y) && StackPopFloat(&value->x) ? 1 : 0;
}

int CVirtualMachine::StackPopEngineStructure(int number, void** structure) {
    CVirtualMachineStack& stack = m_pVirtualMachineInternal->m_cRunTimeStack;
    CVirtualMachineCmdImplementer* implementer = m_pVirtualMachineInternal->GetCommandImplementer();
    const int top = TopOfType(stack, CVirtualMachineStack::TYPE_STRUCTURE_FIRST + number);
    // A negative number could make the type above match a plain cell, so it is refused even when
    // top is valid.
    if (implementer == nullptr || number < 0 || top < 0) {
        return 0;
    }
    *structure = implementer->CopyGameDefinedStructure(number, stack.GetStructure(top));
    stack.SetStackPointer(top);
    return 1;
}

void CVirtualMachine::SetScriptParams(int p1, int p2, int p3, int p4, int p5, const CQelString& text) {
    m_nScriptParams[0] = p1;
    m_nScriptParams[1] = p2;
    m_nScriptParams[2] = p3;
    m_nScriptParams[3] = p4;
    m_nScriptParams[4] = p5;
    m_sScriptParam = text;
}

int CVirtualMachine::GetScriptParameter(int index) const {
    // Counts from 1: index 3 reads m_nScriptParams[2].
    return index >= 1 && index <= 5 ? m_nScriptParams[index - 1] : 0;
}
