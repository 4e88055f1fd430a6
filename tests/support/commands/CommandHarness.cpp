/*
 * Runs script commands in a server world and checks what they leave on the virtual machine's
 * stack. The constructor sets up the world and a known talk table. The Call overloads end in
 * CallCommand, which pushes the arguments, executes the command and records the stack heights. The
 * typed helpers hand that record to Expect and pop a result only when it agrees. The machine and
 * the current talk table are globals, so harnesses alive at the same time would share them.
 */
#include "CommandHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "TlkWriter.h"

namespace qeltest {

namespace {

const char kAlias[] = "CMDWORLD";

// These turn the set and state words of the command table into booleans: QEL_COMMAND pastes the
// word onto QEL_SET_ or QEL_STATE_, so MINIGAME yields true.
#define QEL_SET_MAIN false
#define QEL_SET_MINIGAME true
#define QEL_STATE_BUILT true
#define QEL_STATE_PENDING false
// Each QEL_COMMAND use in the included table becomes one element, with the command and handler
// names turned into strings.
const CommandSignature kSignatures[] = {
#define QEL_COMMAND(id, name, handler, set, state, arguments, result, popfail) \
    {id, #name, #handler, QEL_SET_##set, QEL_STATE_##state, arguments, result, popfail},
#include "CommandTable.inc"
#undef QEL_COMMAND
};
#undef QEL_SET_MAIN
#undef QEL_SET_MINIGAME
#undef QEL_STATE_BUILT
#undef QEL_STATE_PENDING

void WriteTalkTable(const TempDir& data) {
    TlkFile file;
    // Each text is its own index, such as "<7>", so a result shows which entry was read. Entry 3
    // also has a sound and a length.
    for (int i = 0; i < CommandHarness::kTalkEntries; ++i) {
        if (i == 3) {
            file.entries.emplace_back("<3>", "talk3", 2.5f);
        } else {
            file.entries.emplace_back("<" + std::to_string(i) + ">");
        }
    }
    data.WriteFile("dialog.tlk", WriteTlk(file));
}

// Pushes one argument; false when the machine refuses it.
bool Push(const CommandArg& arg) {
    if (const int* i = std::get_if<int>(&arg)) {
        return g_pVirtualMachine->StackPushInteger(*i);
    }
    if (const float* f = std::get_if<float>(&arg)) {
        return g_pVirtualMachine->StackPushFloat(*f);
    }
    if (const std::string* s = std::get_if<std::string>(&arg)) {
        // Passing c_str() ends the string at its first zero byte.
        return g_pVirtualMachine->StackPushString(CQelString(s->c_str()));
    }
    if (const ObjectArg* o = std::get_if<ObjectArg>(&arg)) {
        return g_pVirtualMachine->StackPushObject(o->id);
    }
    if (const Vector* v = std::get_if<Vector>(&arg)) {
        return g_pVirtualMachine->StackPushVector(*v);
    }
    // The last alternative is taken without a test; std::get throws if the variant gains a type
    // that is not handled above.
    const StructArg& s = std::get<StructArg>(arg);
    return g_pVirtualMachine->StackPushEngineStructure(s.number, s.structure);
}

}  // namespace

const std::vector<CommandSignature>& CommandSignatures() {
    // Built on first use and kept until the process ends, so the pointers that
    // FindCommandSignature returns stay valid.
    static const std::vector<CommandSignature> all(std::begin(kSignatures), std::end(kSignatures));
    return all;
}

const CommandSignature* FindCommandSignature(const std::string& name) {
    for (const CommandSignature& s : CommandSignatures()) {
        if (name == s.name) {
            return &s;
        }
    }
    return nullptr;
}

// Splits the argument text at commas, so "int,string" gives two types, while "-" and "?" give
// none. Brackets and defaults stay in the pieces; CellsOf strips them.
std::vector<std::string> ArgumentTypes(const CommandSignature& signature) {
    std::vector<std::string> types;
    const std::string text = signature.arguments;
    if (text == "-" || text == "?") {
        return types;
    }
    size_t start = 0;
    // The bound includes the end of the text, so a trailing comma yields a last, empty type.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        types.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return types;
}

// Counts the stack cells a type takes. Brackets come off first, then everything from '=' on:
// "[int=5]" becomes "int" and takes 1 cell. A name not listed here also counts as 1.
int CellsOf(const std::string& type) {
    std::string base = type;
    if (!base.empty() && base[0] == '[') {
        base = base.substr(1, base.size() - 2);
    }
    base = base.substr(0, base.find('='));
    if (base == "vector") {
        return 3;
    }
    return base == "void" || base == "action" || base.empty() ? 0 : 1;
}

CommandHarness::CommandHarness() : m_pOldTlk(nullptr) {
    world.reset(new ServerWorld(kAlias, {}, WriteTalkTable));
    // The table start-up made (or found) stays the process's; the world's own
    // stands in for it while the harness lives.
    m_pOldTlk = g_pTlkTable;
    m_pTlk.reset(new CTlkTable());
    m_pTlk->OpenFile((std::string(kAlias) + ":dialog").c_str());
    g_pTlkTable = m_pTlk.get();
    ClearStack();
}

CommandHarness::~CommandHarness() {
    ClearStack();
    // Restored before the world and m_pTlk go away, so the global does not point at a destroyed
    // table.
    g_pTlkTable = m_pOldTlk;
    world.reset();
}

CQVVirtualMachineCommands* CommandHarness::Commands() const {
    return world->Internal()->m_pVirtualMachineCommands;
}

int CommandHarness::Height() const {
    return g_pVirtualMachine->GetInternal()->m_cRunTimeStack.GetStackPointer();
}

void CommandHarness::ClearStack() {
    // The check lets this be called while there is no machine.
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->GetInternal()->m_cRunTimeStack.ClearStack();
    }
}

// Runs one command and returns its code with the stack heights around it. A refused push fails the
// test but does not stop the call, so the recorded heights still show what happened.
CommandCall CallCommand(CQVVirtualMachineCommands* commands, int id, const std::vector<CommandArg>& args,
                        int argumentCount, uint32_t caller, int callerValid) {
    auto height = [] { return g_pVirtualMachine->GetInternal()->m_cRunTimeStack.GetStackPointer(); };
    CommandCall call{};
    // Each call counts as a run of its own, with the whole text budget.
    g_pVirtualMachine->GetInternal()->m_cRunTimeStack.ResetTextBudget();
    call.heightBefore = height();
    // Pushes from last to first, which leaves args[0] on top. Testing i before lowering it lets
    // the unsigned index stop after 0.
    for (size_t i = args.size(); i-- > 0;) {
        EXPECT_TRUE(Push(args[i])) << "argument " << i << " of command " << id << " was not pushed";
    }
    call.heightArguments = height();
    commands->m_oidObjectRunScript = caller;
    commands->m_bValidObjectRunScript = callerValid;
    // A negative count stands for the number of args; another value is passed on even when it
    // differs from what was pushed.
    call.code = commands->ExecuteCommand(id, argumentCount < 0 ? static_cast<int>(args.size()) : argumentCount);
    call.heightAfter = height();
    return call;
}

CommandCall CommandHarness::Call(int id, const std::vector<CommandArg>& args, int argumentCount, uint32_t caller,
                                 int callerValid) {
    return CallCommand(Commands(), id, args, argumentCount, caller, callerValid);
}

CommandCall CommandHarness::Call(const std::string& name, const std::vector<CommandArg>& args, int argumentCount) {
    const CommandSignature* signature = FindCommandSignature(name);
    EXPECT_NE(signature, nullptr) << "no command " << name;
    // An unknown name has already failed the test; passing -1 avoids reading through the null
    // pointer.
    return Call(signature != nullptr ? signature->id : -1, args, argumentCount);
}

// Checks that the command consumed its arguments and left just its result: from height 4, a vector
// must end at 7. A type that differs from the signature fails the test but does not change the
// returned value.
bool CommandHarness::Expect(const std::string& name, const CommandCall& call, const std::string& type) {
    const CommandSignature* signature = FindCommandSignature(name);
    EXPECT_EQ(call.code, 0) << name;
    EXPECT_EQ(call.heightAfter, call.heightBefore + CellsOf(type)) << name << ": stack height after the call";
    if (signature != nullptr) {
        EXPECT_EQ(std::string(signature->result), type) << name << ": result type in commands.tsv";
    }
    return call.code == 0 && call.heightAfter == call.heightBefore + CellsOf(type);
}

int CommandHarness::CallInt(const std::string& name, const std::vector<CommandArg>& args, int argumentCount) {
    int value = 0;
    // Pops only after Expect agrees, since otherwise the top of the stack may not be this result;
    // the caller then gets 0.
    if (Expect(name, Call(name, args, argumentCount), "int")) {
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value));
    }
    return value;
}

float CommandHarness::CallFloat(const std::string& name, const std::vector<CommandArg>& args, int argumentCount) {
    float value = 0.0f;
    if (Expect(name, Call(name, args, argumentCount), "float")) {
        EXPECT_TRUE(g_pVirtualMachine->StackPopFloat(&value));
    }
    return value;
}

std::string CommandHarness::CallString(const std::string& name, const std::vector<CommandArg>& args,
                                       int argumentCount) {
    CQelString value;
    // On a mismatch the string stays as constructed, and the stack is left as the command left it.
    if (Expect(name, Call(name, args, argumentCount), "string")) {
        EXPECT_TRUE(g_pVirtualMachine->StackPopString(&value));
    }
    return value.CStr();
}

Vector CommandHarness::CallVector(const std::string& name, const std::vector<CommandArg>& args, int argumentCount) {
    Vector value;
    if (Expect(name, Call(name, args, argumentCount), "vector")) {
        EXPECT_TRUE(g_pVirtualMachine->StackPopVector(&value));
    }
    return value;
}

void CommandHarness::CallVoid(const std::string& name, const std::vector<CommandArg>& args, int argumentCount) {
    // A void result takes no cells, so there is nothing to pop and the height must be back where
    // it was before the arguments.
    Expect(name, Call(name, args, argumentCount), "void");
}

}  // namespace qeltest
