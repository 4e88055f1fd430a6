#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the assembler and disassembler know of each opcode. The interpreter
// has its own decoding; golden hex in the tests keeps the two honest.
namespace jcsasm {

// A compiled script's header: its signature and version (nine characters)
// and the file's size, four bytes big-endian; the code follows.
constexpr size_t kHeaderSize = 13;

enum OperandKind {
    kNone,        // opcode and type byte only
    kOffsetSize,  // 32-bit offset, 16-bit size
    kConstant,    // by type: 32-bit value, or 16-bit length and text
    kCommand,     // 16-bit id, 8-bit argument count
    kEquality,    // a 16-bit size for type 0x24 only
    kOffset,      // 32-bit offset (a number)
    kJump,        // 32-bit relative target
    kStateAll,    // the type byte is the resume target
    kDestruct,    // three 16-bit values
    kState,       // the type byte is the resume target; two 32-bit sizes
};

struct OpcodeInfo {
    const char* name;
    OperandKind kind;
    int defaultType;  // the type byte written without a suffix
};

// Indexed by opcode 1 to 44; entry 0 is empty.
const OpcodeInfo& GetOpcodeInfo(int opcode);
// ACTION is another name of CMD.
int FindOpcode(const std::string& name);
// The id of an engine command by its name; -1 when none has it.
int FindCommand(const std::string& name);
// The name of command id; null outside 0 to 876.
const char* GetCommandName(int id);

// Type suffix text for a type byte ("II", "E3", ...) or empty.
std::string TypeSuffixName(int type);
// The type byte a suffix names ("I", "#32", "#0x20"); -1 when unknown.
int TypeFromSuffix(const std::string& suffix);

}  // namespace jcsasm
