/*
 * Plays the game's side of the script virtual machine: it carries out a few commands, records what
 * scripts pass to them, and makes, copies, compares, saves and frees the structures scripts hold.
 * ExecuteCommand takes arguments off the top of the machine's value stack and pushes any result
 * back there. The structure methods hand out CountedStructure objects as void pointers, and those
 * objects keep program-wide counts of their own creation and destruction.
 */
#include "FakeCommands.h"

#include "CQelString.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"

namespace qeltest {

// These are shared by all instances and carry over from one test to the next until ResetCounts
// clears them.
int CountedStructure::s_nLive = 0;
int CountedStructure::s_nMade = 0;
int CountedStructure::s_nDestroyed = 0;

CountedStructure::CountedStructure(int n, int v) : number(n), value(v) {
    ++s_nLive;
    ++s_nMade;
}

CountedStructure::~CountedStructure() {
    --s_nLive;
    ++s_nDestroyed;
}

FakeCommands::FakeCommands(CVirtualMachineInternal* machine) : m_pMachine(machine) {}

// On an empty stack, or a top cell that is not an int, returns false with the stack and *out
// unchanged. The value is read before the pointer is lowered, as the cell is no longer part of the
// stack afterwards.
bool FakeCommands::PopInt(int* out) {
    CVirtualMachineStack& stack = m_pMachine->m_cRunTimeStack;
    const int top = stack.m_nStackPointer - 1;
    if (top < 0 || stack.GetType(top) != CVirtualMachineStack::TYPE_INT) {
        return false;
    }
    *out = stack.GetInt(top);
    stack.SetStackPointer(top);
    return true;
}

int FakeCommands::ExecuteCommand(int command, int) {
    // Counted before the id is looked at, so failed and unknown commands are in the total too.
    ++m_nCommands;
    CVirtualMachineStack& stack = m_pMachine->m_cRunTimeStack;
    const int top = stack.m_nStackPointer - 1;
    int a = 0;
    int b = 0;
    switch (command) {
        case kRandom:
            if (!PopInt(&a)) {
                return -2001;
            }
            // The test on a keeps the remainder from dividing by zero: an argument of 0 or less
            // gives 0. With an argument of 6, a Rand() of 20 gives 2.
            return stack.PushValue(CVirtualMachineStack::TYPE_INT,
                                   static_cast<uint32_t>(a > 0 ? static_cast<int>(m_cRand.Rand() % a) : 0))
                       ? 0
                       : -2000;
        case kRecordInt:
            if (!PopInt(&a)) {
                return -2001;
            }
            m_lInts.push_back(a);
            return 0;
        case kRecordString:
            if (top < 0 || stack.GetType(top) != CVirtualMachineStack::TYPE_STRING) {
                return -2001;
            }
            // The text is copied out before the cell is popped, so the record does not depend on
            // the stack's string. A null string is recorded as empty text.
            m_lStrings.push_back(stack.GetString(top) != nullptr ? stack.GetString(top)->CStr() : "");
            stack.SetStackPointer(top);
            return 0;
        case kRecordFloat:
            if (top < 0 || stack.GetType(top) != CVirtualMachineStack::TYPE_FLOAT) {
                return -2001;
            }
            m_lFloats.push_back(stack.GetFloat(top));
            stack.SetStackPointer(top);
            return 0;
        case kMakeStructure: {
            // The first argument lies on top, so the first pop gives the number and the second the
            // value. MakeStructure(2, 7) sets a to 2 and b to 7 and pushes a cell of type
            // TYPE_STRUCTURE_FIRST + 2. A number out of range is refused after both ints have been
            // popped.
            if (!PopInt(&a) || !PopInt(&b) || a < 0 || a > 3) {
                return -2001;
            }
            auto* made = new CountedStructure(a, b);
            if (!stack.PushValue(static_cast<uint8_t>(CVirtualMachineStack::TYPE_STRUCTURE_FIRST + a),
                                 CVirtualMachineStack::FromPointer(made))) {
                // The stack did not take the object, so it is freed here and the counts stay
                // balanced.
                delete made;
                return -2000;
            }
            return 0;
        }
        case kFail:
            if (!PopInt(&a)) {
                return -2001;
            }
            return a;
        default:
            return -2002;
    }
}

void FakeCommands::RunScriptCallback(const CQelString& name) {
    m_lScriptsRun.push_back(name.CStr());
}

void FakeCommands::ReportError(const CQelString&, int error) {
    m_lErrors.push_back(error);
}

void* FakeCommands::CreateGameDefinedStructure(int number) {
    // The caller owns the result and gives it back through DestroyGameDefinedStructure.
    return (number >= 0 && number <= 3) ? new CountedStructure(number, 0) : nullptr;
}

void FakeCommands::DestroyGameDefinedStructure(int, void* structure) {
    // The cast is needed for the counting destructor to run. Deleting null does nothing and is not
    // counted.
    delete static_cast<CountedStructure*>(structure);
}

int FakeCommands::GetEqualGameDefinedStructure(int number, void* a, void* b) {
    // A null on either side compares as unequal, even when both are null.
    if (number < 0 || number > 3 || a == nullptr || b == nullptr) {
        return 0;
    }
    return static_cast<CountedStructure*>(a)->value == static_cast<CountedStructure*>(b)->value;
}

void* FakeCommands::CopyGameDefinedStructure(int number, void* source) {
    // A null source gives a fresh structure with value 0; a number without a structure gives null.
    auto* copy = static_cast<CountedStructure*>(CreateGameDefinedStructure(number));
    if (copy != nullptr && source != nullptr) {
        copy->value = static_cast<CountedStructure*>(source)->value;
    }
    return copy;
}

int FakeCommands::SaveGameDefinedStructure(int number, void* structure, CResGFF* gff, CResStruct* s) {
    CResStruct inner;
    if (!gff->AddStructToStruct(&inner, s, "GameDefinedStrct", static_cast<uint32_t>(number))) {
        return 0;
    }
    if (number < 0 || number > 3 || structure == nullptr) {
        return 0;
    }
    return gff->WriteFieldINT(&inner, static_cast<CountedStructure*>(structure)->value, "Value");
}

int FakeCommands::LoadGameDefinedStructure(int number, void** out, CResGFF* gff, CResStruct* s) {
    CResStruct inner;
    // *out is written only when the load succeeds, and the structure then belongs to the caller.
    if (number < 0 || number > 3 || !gff->GetStructFromStruct(&inner, s, "GameDefinedStrct")) {
        return 0;
    }
    int found = 0;
    *out = new CountedStructure(number, gff->ReadFieldINT(&inner, "Value", found));
    return 1;
}

}  // namespace qeltest
