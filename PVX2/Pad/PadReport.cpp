/*
 * Translates between raw pad reports and XInput-style state, for two protocols. Decode picks the
 * layout by the first byte, checks the length, and fills either the gamepad record or the lights
 * byte; the Build functions write outgoing messages into the caller's buffer and return their
 * length. No state is kept between calls.
 */
#include "PadReport.h"

#include <cstring>

namespace {

constexpr size_t kOlderGamepadEnd = 14;  // the gamepad record is bytes 2 to 13
constexpr size_t kNewerGamepadEnd = 18;  // right y is bytes 16 and 17
constexpr size_t kLightsEnd = 3;

// Low byte first, whatever the host's byte order: 0x34, 0x12 gives 0x1234.
uint16_t ReadU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The cast brings back the sign: bytes 0x00, 0x80 are 0x8000, or -32768.
SHORT ReadS16(const uint8_t* bytes) {
    return static_cast<SHORT>(ReadU16(bytes));
}

WORD MoveBit(WORD value, WORD from, WORD to) {
    const bool set = (value & from) != 0;
    // Both bits are cleared first, so whatever stood in to is lost; the caller must have moved it
    // away already.
    value = static_cast<WORD>(value & ~(from | to));
    return set ? static_cast<WORD>(value | to) : value;
}

void DecodeOlder(const uint8_t* bytes, XINPUT_GAMEPAD* gamepad) {
    gamepad->wButtons = ReadU16(bytes + 2);
    gamepad->bLeftTrigger = bytes[4];
    gamepad->bRightTrigger = bytes[5];
    gamepad->sThumbLX = ReadS16(bytes + 6);
    gamepad->sThumbLY = ReadS16(bytes + 8);
    gamepad->sThumbRX = ReadS16(bytes + 10);
    gamepad->sThumbRY = ReadS16(bytes + 12);
}

void DecodeNewer(const uint8_t* bytes, XINPUT_GAMEPAD* gamepad) {
    gamepad->wButtons = PadReport::ConvertNewerButtons(bytes[4], bytes[5]);
    // 10-bit triggers; the shift leaves 8 significant bits.
    gamepad->bLeftTrigger = static_cast<BYTE>(ReadU16(bytes + 6) >> 2);
    // A full 10-bit value of 1023 gives 255, the top of a BYTE.
    gamepad->bRightTrigger = static_cast<BYTE>(ReadU16(bytes + 8) >> 2);
    gamepad->sThumbLX = ReadS16(bytes + 10);
    gamepad->sThumbLY = ReadS16(bytes + 12);
    gamepad->sThumbRX = ReadS16(bytes + 14);
    gamepad->sThumbRY = ReadS16(bytes + 16);
}

}  // namespace

WORD PadReport::ConvertNewerButtons(uint8_t high, uint8_t low) {
    WORD value = static_cast<WORD>(high * 256 + low);
    // The shoulders go first because START and BACK land on the bits they vacate, 0x0010 and
    // 0x0020. With high 0x04 and low 0x10 the value 0x0410 becomes 0x0500, then 0x0110: left
    // shoulder and start. The other order would clear the shoulder.
    value = MoveBit(value, 0x0010, XINPUT_GAMEPAD_LEFT_SHOULDER);
    value = MoveBit(value, 0x0020, XINPUT_GAMEPAD_RIGHT_SHOULDER);
    value = MoveBit(value, 0x0400, XINPUT_GAMEPAD_START);
    value = MoveBit(value, 0x0800, XINPUT_GAMEPAD_BACK);
    return value;
}

PadReport::Kind PadReport::Decode(const uint8_t* bytes, size_t length, XINPUT_GAMEPAD* gamepad,
                                  uint8_t* lights) {
    if (bytes == nullptr || length == 0)
        return kIgnored;
    switch (bytes[0]) {
        case 0x00:
            // Checked before decoding, which reads up to byte 13; a short report leaves gamepad
            // untouched.
            if (length < kOlderGamepadEnd)
                return kIgnored;
            DecodeOlder(bytes, gamepad);
            return kGamepad;
        case 0x01:
            if (length < kLightsEnd)
                return kIgnored;
            *lights = bytes[2];
            return kLights;
        case 0x20:
            if (length < kNewerGamepadEnd)
                return kIgnored;
            DecodeNewer(bytes, gamepad);
            return kGamepad;
        default:
            return kIgnored;
    }
}

// out must have room for 13 bytes with the newer protocol and 8 with the older; left and right go
// in unscaled.
size_t PadReport::BuildRumble(bool newerProtocol, uint8_t left, uint8_t right, uint8_t* out) {
    if (newerProtocol) {
        const uint8_t message[13] = {0x09, 0x00, 0x00,  0x09, 0x00, 0x0F, 0x00,
                                     0x00, left, right, 0xFF, 0x00, 0x00};
        std::memcpy(out, message, sizeof message);
        return sizeof message;
    }
    const uint8_t message[8] = {0x00, 0x08, 0x00, left, right, 0x00, 0x00, 0x00};
    std::memcpy(out, message, sizeof message);
    return sizeof message;
}

size_t PadReport::BuildLights(uint8_t pattern, uint8_t* out) {
    out[0] = 0x01;
    out[1] = 0x03;
    out[2] = pattern;
    return 3;
}

size_t PadReport::BuildStart(uint8_t* out) {
    out[0] = 0x05;
    out[1] = 0x20;
    return 2;
}
