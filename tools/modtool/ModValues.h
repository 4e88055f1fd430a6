#pragma once
// Values the dumps share: floats that read back to the same bits, and bytes
// as hexadecimal text.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ModJson.h"

namespace modtool {

// The shortest number that reads back as the same float; a float that is no
// number (infinite, not a number) as its bits, "0x7fc00000".
JsonValue FloatJson(float value);
JsonValue FloatsJson(std::initializer_list<float> values);
// Either form back; 0 with what set for anything else.
int FloatOf(const JsonValue& v, float* out, std::string* what);

// Four bytes, least significant first.
inline uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string HexOf(const std::vector<uint8_t>& bytes);
// Two hexadecimal digits a byte, nothing else; 0 otherwise.
int BytesOfHex(const std::string& text, std::vector<uint8_t>* out);

}  // namespace modtool
