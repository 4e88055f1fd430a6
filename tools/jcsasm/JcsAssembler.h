#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The project's own assembler and disassembler for compiled scripts.
//
// Source: one instruction per line, `;` starts a comment, `name:` defines a
// label. An instruction is a mnemonic with an optional type suffix
// (`ADD.II`, `CONST.S`, `NEG.#32` for a raw type byte) and its operands.
// Jumps and calls take a label, `label+n`/`label-n` or a raw relative
// offset; STATE and STATEALL take the resume label, which becomes the type
// byte (an error unless it lies 0 to 255 bytes ahead). CMD (or ACTION) takes
// the engine command by id or by name, then the argument count. Directives:
//   .header "text"  the bytes written in place of the 13-byte header
//   .bytes 01 ff    raw bytes in the code
//   .size n         cut or zero-pad the code to n bytes
namespace jcsasm {

// The whole file: header and code. False with a message naming the line.
bool Assemble(const std::string& source, std::vector<uint8_t>* out, std::string* error);
// The same, giving the bytes as a string; empty on failure (the error goes
// to the test's failure output).
std::string AssembleOrEmpty(const std::string& source, std::string* error = nullptr);
// Source that assembles to exactly the same bytes.
std::string Disassemble(const uint8_t* data, size_t size);
inline std::string Disassemble(const std::string& bytes) {
    return Disassemble(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace jcsasm
