/*
 * Tables and searches that tie opcode numbers, type bytes and engine command ids to the text that
 * names them. Each kind of number can be looked up in both directions, so assembling and
 * disassembling share one set of names. A search from text to number gives -1 for an unknown name,
 * while the way back gives an empty entry, an empty string or null. The tables are constant, so
 * the calls need no set-up and no order.
 */
#include "JcsOpcodes.h"

#include <cstdlib>

namespace jcsasm {

namespace {

// A row's position is its opcode, so rows may not be moved or left out: ADD is the 21st row and
// therefore opcode 20. The last number of a row is a type byte from kSuffixes where one is named
// there, such as 0x20 for "II".
const OpcodeInfo kInfo[45] = {
    {"", kNone, 0},
    {"COPYDOWNSP", kOffsetSize, 1},
    {"RESERVE", kNone, 3},
    {"COPYTOPSP", kOffsetSize, 1},
    {"CONST", kConstant, 3},
    {"CMD", kCommand, 0},
    {"LAND", kNone, 0x20},
    {"LOR", kNone, 0x20},
    {"OR", kNone, 0x20},
    {"XOR", kNone, 0x20},
    {"AND", kNone, 0x20},
    {"EQ", kEquality, 0x20},
    {"NE", kEquality, 0x20},
    {"GE", kNone, 0x20},
    {"GT", kNone, 0x20},
    {"LT", kNone, 0x20},
    {"LE", kNone, 0x20},
    {"SHL", kNone, 0x20},
    {"SHRZ", kNone, 0x20},
    {"SHR", kNone, 0x20},
    {"ADD", kNone, 0x20},
    {"SUB", kNone, 0x20},
    {"MUL", kNone, 0x20},
    {"DIV", kNone, 0x20},
    {"MOD", kNone, 0x20},
    {"NEG", kNone, 3},
    {"COMP", kNone, 3},
    {"MOVSP", kOffset, 0},
    {"STATEALL", kStateAll, 0},
    {"JMP", kJump, 0},
    {"CALL", kJump, 0},
    {"JZ", kJump, 0},
    {"RETN", kNone, 0},
    {"DESTRUCT", kDestruct, 1},
    {"NOT", kNone, 3},
    {"DECSP", kOffset, 3},
    {"INCSP", kOffset, 3},
    {"JNZ", kJump, 0},
    {"COPYDOWNBP", kOffsetSize, 1},
    {"COPYTOPBP", kOffsetSize, 1},
    {"DECBP", kOffset, 3},
    {"INCBP", kOffset, 3},
    {"SAVEBP", kNone, 0},
    {"RESTOREBP", kNone, 0},
    {"STATE", kState, 0},
};

struct Suffix {
    const char* name;
    int type;
};

const Suffix kSuffixes[] = {
    {"I", 3},     {"F", 4},     {"S", 5},     {"O", 6},     {"E0", 16},   {"E1", 17},   {"E2", 18},
    {"E3", 19},   {"E4", 20},   {"E5", 21},   {"E6", 22},   {"E7", 23},   {"E8", 24},   {"E9", 25},
    {"II", 0x20}, {"FF", 0x21}, {"OO", 0x22}, {"SS", 0x23}, {"TT", 0x24}, {"IF", 0x25}, {"FI", 0x26},
    {"EE0", 0x30}, {"EE1", 0x31}, {"EE2", 0x32}, {"EE3", 0x33}, {"EE4", 0x34}, {"EE5", 0x35},
    {"EE6", 0x36}, {"EE7", 0x37}, {"EE8", 0x38}, {"EE9", 0x39}, {"VV", 0x3A}, {"VF", 0x3B}, {"FV", 0x3C},
};

}  // namespace

const OpcodeInfo& GetOpcodeInfo(int opcode) {
    // An opcode outside 1 to 44 is turned to row 0, whose name is empty, so the reference returned
    // is valid for any number.
    return kInfo[(opcode >= 1 && opcode <= 44) ? opcode : 0];
}

int FindOpcode(const std::string& name) {
    if (name == "ACTION") {
        return 5;
    }
    // Starts at 1 so that an empty name does not match the empty row 0.
    for (int i = 1; i <= 44; ++i) {
        if (name == kInfo[i].name) {
            return i;
        }
    }
    return -1;
}

std::string TypeSuffixName(int type) {
    for (const Suffix& s : kSuffixes) {
        if (s.type == type) {
            return s.name;
        }
    }
    // Type bytes such as 0 and 1 have no name in the table and come back empty; TypeFromSuffix
    // takes them in the number form, "#1".
    return std::string();
}

int TypeFromSuffix(const std::string& suffix) {
    if (!suffix.empty() && suffix[0] == '#') {
        const char* text = suffix.c_str() + 1;
        char* end = nullptr;
        const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        // Base 10 is given outright, so "#010" is 10 and not an octal 8. Text left after the
        // digits ("#32x") and values beyond one byte ("#256") are refused.
        const long value = std::strtol(hex ? text + 2 : text, &end, hex ? 16 : 10);
        if (end == text || *end != 0 || value < 0 || value > 255) {
            return -1;
        }
        return static_cast<int>(value);
    }
    for (const Suffix& s : kSuffixes) {
        if (suffix == s.name) {
            return s.type;
        }
    }
    return -1;
}

}  // namespace jcsasm

namespace jcsasm {

namespace {

struct CommandName {
    const char* name;
    int id;
};

// The macro keeps two columns of each line of the command table, the name as text and the id, and
// drops the rest.
const CommandName kCommands[] = {
#define QEL_COMMAND(id, name, handler, set, state, arguments, result, popfail) {#name, id},
#include "CommandTable.inc"
#undef QEL_COMMAND
};

}  // namespace

int FindCommand(const std::string& name) {
    for (const CommandName& c : kCommands) {
        if (name == c.name) {
            return c.id;
        }
    }
    return -1;
}

const char* GetCommandName(int id) {
    for (const CommandName& c : kCommands) {
        // Compares the stored id instead of using it as an index, so the table need not be sorted
        // by id.
        if (c.id == id) {
            return c.name;
        }
    }
    return nullptr;
}

}  // namespace jcsasm
