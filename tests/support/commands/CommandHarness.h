#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "CQelString.h"
#include "ServerWorld.h"
#include "Vector.h"

class CQVVirtualMachineCommands;
class CTlkTable;

namespace qeltest {

// One row of commands.tsv.
struct CommandSignature {
    int id;
    const char* name;
    const char* handler;
    bool minigame;  // stored by InitializeQVMGCommands
    bool built;
    const char* arguments;  // "int,[int]", "-" for none, "?" not yet written
    const char* result;     // "void", "int", ...; "?" not yet written
    const char* popFailure;  // "-2001", "-" or "?"
};

// All 877 rows, by id.
const std::vector<CommandSignature>& CommandSignatures();
// Null when no command has the name.
const CommandSignature* FindCommandSignature(const std::string& name);
// The argument types of a signature, in order: "int", "[int]", "float=0.0", ...
std::vector<std::string> ArgumentTypes(const CommandSignature& signature);
// Stack cells a value of the type takes: 3 for a vector, 0 for void or an
// action, else 1.
int CellsOf(const std::string& type);

struct ObjectArg {
    uint32_t id;
};
struct StructArg {
    int number;
    void* structure;  // pushed as a copy; the caller keeps it
};
using CommandArg = std::variant<int, float, std::string, ObjectArg, Vector, StructArg>;

// The result of one call: the handler's code and the stack heights.
struct CommandCall {
    int code;
    int heightBefore;     // before the arguments were pushed
    int heightArguments;  // after they were pushed
    int heightAfter;
};

// Pushes the arguments on the running script machine so that the first is
// popped first, sets the caller, and runs commands->ExecuteCommand(id,
// argument count), the number of arguments unless given. For command tests
// over any world whose server holds the commands.
CommandCall CallCommand(CQVVirtualMachineCommands* commands, int id, const std::vector<CommandArg>& args,
                        int argumentCount = -1, uint32_t caller = 0x7F000000, int callerValid = 0);

// A server over a game-data folder with a talk table whose entry n reads
// "<n>" (entry 3 with a 2.5-second sound), the rules, and the server's own
// command implementer installed in the script machine as start-up installs
// it. One at a time.
class CommandHarness {
public:
    static constexpr int kTalkEntries = 8;

    CommandHarness();
    ~CommandHarness();
    CommandHarness(const CommandHarness&) = delete;
    CommandHarness& operator=(const CommandHarness&) = delete;

    CQVVirtualMachineCommands* Commands() const;
    // Cells on the machine's value stack.
    int Height() const;
    void ClearStack();

    // Pushes the arguments so that the first is popped first, sets the
    // caller, runs ExecuteCommand(id, argument count) (the number of
    // arguments unless given).
    CommandCall Call(int id, const std::vector<CommandArg>& args, int argumentCount = -1,
                     uint32_t caller = 0x7F000000, int callerValid = 0);
    CommandCall Call(const std::string& name, const std::vector<CommandArg>& args, int argumentCount = -1);

    // Calls by name, expects code 0 and a stack grown by exactly the cells
    // of the result type, and pops the result (a test failure otherwise).
    int CallInt(const std::string& name, const std::vector<CommandArg>& args, int argumentCount = -1);
    float CallFloat(const std::string& name, const std::vector<CommandArg>& args, int argumentCount = -1);
    std::string CallString(const std::string& name, const std::vector<CommandArg>& args, int argumentCount = -1);
    Vector CallVector(const std::string& name, const std::vector<CommandArg>& args, int argumentCount = -1);
    // For commands without a result: code 0 and every argument cell gone.
    void CallVoid(const std::string& name, const std::vector<CommandArg>& args, int argumentCount = -1);

    std::unique_ptr<ServerWorld> world;

private:
    // Expects a successful call whose stack grew by the cells of type.
    bool Expect(const std::string& name, const CommandCall& call, const std::string& type);

    CTlkTable* m_pOldTlk;
    std::unique_ptr<CTlkTable> m_pTlk;
};

}  // namespace qeltest
