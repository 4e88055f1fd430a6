// The input of the net-layer harness: a list of steps, each one op byte, a
// 16-bit little-endian length and that many payload bytes (cut short at the
// end of the input). Ops, low two bits: 0 the client sends the payload to
// the server, 1 the server sends it to the client, 2 the server drains,
// 3 the client drains. Bit 2 marks the client as connecting first; bit 3
// moves the receiver's empty area to 65,536 - 4 × (op >> 4) first.
#pragma once

#include <cstdint>
#include <string>

namespace netlayerfuzz {

enum Op : uint8_t { kClientSends = 0, kServerSends = 1, kServerDrains = 2, kClientDrains = 3 };
const uint8_t kConnecting = 4;
const uint8_t kNearWrap = 8;

inline std::string Step(uint8_t op, const std::string& payload) {
    std::string out;
    out += static_cast<char>(op);
    out += static_cast<char>(payload.size() & 0xFF);
    out += static_cast<char>((payload.size() >> 8) & 0xFF);
    return out + payload;
}

}  // namespace netlayerfuzz
