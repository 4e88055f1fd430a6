/*
 * Builds raw input reports for both pad protocols, low byte first, for the tests to decode
 * directly or queue on the fake host.
 */
#pragma once
// Recorded-report builders for the pad tests.
#include <cstdint>
#include <vector>

#include "XInputRecords.h"

namespace padtest {

// Needs out to hold at least at + 2 bytes, as nothing is checked here.
inline void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The older protocol's 20-byte input report.
inline std::vector<uint8_t> OlderReport(const XINPUT_GAMEPAD& pad) {
    std::vector<uint8_t> out(20, 0);
    out[1] = 0x14;
    PutU16(out, 2, pad.wButtons);
    out[4] = pad.bLeftTrigger;
    out[5] = pad.bRightTrigger;
    // The cast keeps the bit pattern of a negative value: -5 becomes 0xFFFB and is stored as FB
    // FF.
    PutU16(out, 6, static_cast<uint16_t>(pad.sThumbLX));
    PutU16(out, 8, static_cast<uint16_t>(pad.sThumbLY));
    PutU16(out, 10, static_cast<uint16_t>(pad.sThumbRX));
    PutU16(out, 12, static_cast<uint16_t>(pad.sThumbRY));
    return out;
}

// The newer protocol's 18-byte input report; triggers are 10-bit.
inline std::vector<uint8_t> NewerReport(uint8_t byte4, uint8_t byte5, uint16_t lt, uint16_t rt, int16_t lx,
                                        int16_t ly, int16_t rx, int16_t ry) {
    std::vector<uint8_t> out(18, 0);
    out[0] = 0x20;
    out[4] = byte4;
    out[5] = byte5;
    // Triggers go in unscaled, 1023 as FF 03, which leaves the reduction to 8 bits to the decoder.
    PutU16(out, 6, lt);
    PutU16(out, 8, rt);
    PutU16(out, 10, static_cast<uint16_t>(lx));
    PutU16(out, 12, static_cast<uint16_t>(ly));
    PutU16(out, 14, static_cast<uint16_t>(rx));
    PutU16(out, 16, static_cast<uint16_t>(ry));
    return out;
}

}  // namespace padtest
