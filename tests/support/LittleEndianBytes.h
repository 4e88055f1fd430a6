#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Little-endian integers written into the byte strings the fixture writers
// build: appended at the end, or over bytes already there.
namespace qeltest {

inline void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline void Put16At(std::string& out, size_t at, uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32At(std::string& out, size_t at, uint32_t v) {
    Put16At(out, at, v & 0xFFFF);
    Put16At(out, at + 2, v >> 16);
}

}  // namespace qeltest
