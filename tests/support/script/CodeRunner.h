#pragma once
#include <cstdint>
#include <string>

class CVirtualMachineInternal;
class CVirtualMachineStack;

namespace qeltest {

// Runs byte code (no header) on the machine the way a top-level run does:
// a fresh instruction budget, an empty return-address stack holding only
// the end marker, and the value stack as the machine has it. Returns the
// interpreter's result; *position gets where it stopped.
int RunCode(CVirtualMachineInternal& machine, const uint8_t* code, int size, int* position = nullptr);
// The same for a whole compiled script (its 13-byte header skipped).
int RunScriptBytes(CVirtualMachineInternal& machine, const std::string& bytes, int* position = nullptr);

// The stack's cells, bottom first: "int 5, float 1.5, string "a", object
// 0x7f000000, struct2".
std::string StackText(const CVirtualMachineStack& stack);

}  // namespace qeltest
