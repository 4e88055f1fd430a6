/*
 * Reads 32-bit integers and floats from raw resource bytes at any alignment.
 */
#pragma once
// Little-endian fields of the image resources.
#include <cstdint>
#include <cstring>

namespace qelres {

inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline float GetFloat(const uint8_t* p) {
    float f = 0.0f;
    // Copying avoids reading a float through a misaligned pointer.
    std::memcpy(&f, p, sizeof f);
    return f;
}

}  // namespace qelres
