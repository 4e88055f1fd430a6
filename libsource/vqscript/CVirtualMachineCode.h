#pragma once
#include <cstdint>
#include <cstring>

// Reading the operands of byte code and moving float bits in and out of
// stack cells; shared by the general loop and the decoded steps.
namespace vqcode {

inline int32_t Read32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                                uint32_t(p[3]));
}

inline int16_t Read16(const uint8_t* p) {
    return static_cast<int16_t>((uint16_t(p[0]) << 8) | uint16_t(p[1]));
}

inline uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline float BitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A byte offset as a cell offset: negate, shift right arithmetically by 2,
// negate again (offsets are multiples of 4 in well-formed code).
inline int64_t Cells(int32_t offset) {
    return -((-static_cast<int64_t>(offset)) >> 2);
}

}  // namespace vqcode
