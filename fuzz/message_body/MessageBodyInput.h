// The input of the message-body fuzz program: byte 0 gives the number k of
// read steps, bytes 1 to k the steps, the rest is the body. A step's low
// four bits choose the field read, its high four bits a length for the
// resource-name and raw reads.
#pragma once
#include <cstdint>

namespace qelfuzz {

enum BodyStep : uint8_t {
    STEP_BYTE, STEP_CHAR, STEP_WORD, STEP_SHORT, STEP_DWORD, STEP_INT, STEP_BOOL, STEP_FLOAT,
    STEP_VECTOR, STEP_RESREF, STEP_STRING, STEP_RAW, STEP_OBJECTID, STEP_LOCSTRING, STEP_CLEAR, STEP_COUNT
};

// Raw-read lengths by a step's high four bits, hostile ones among them.
inline uint32_t RawLength(uint8_t step) {
    static const uint32_t kLengths[16] = {0, 1, 2, 3, 4, 7, 8, 16, 255, 4096, 65536, 0x7FFFFFFF,
                                          0x80000000, 0xFFFFFFF0, 0xFFFFFFFE, 0xFFFFFFFF};
    return kLengths[step >> 4];
}

// A resource-name length: 0 to 15, and 40 for 15 (past the 16 bytes).
inline int ResRefLength(uint8_t step) {
    int n = step >> 4;
    return n == 15 ? 40 : n;
}

}  // namespace qelfuzz
