#pragma once
// The wire format of the supported pads' interrupt pipes: input reports
// decoded into pad state, and the output messages (rumble, lights, start).
#include <cstddef>
#include <cstdint>

#include "XInputRecords.h"

class PadReport {
public:
    enum Kind { kIgnored = 0, kGamepad = 1, kLights = 2 };

    // Decodes one input report: kGamepad fills gamepad, kLights fills
    // lights with the pattern the pad now shows; other first bytes, and
    // reports too short for their layout, are kIgnored.
    static Kind Decode(const uint8_t* bytes, size_t length, XINPUT_GAMEPAD* gamepad, uint8_t* lights);

    // The newer protocol's button word (report bytes 4 and 5, byte 4 high)
    // turned into XInput button bits.
    static WORD ConvertNewerButtons(uint8_t high, uint8_t low);

    // Output messages, written to out; each returns its length.
    static constexpr size_t kMaxMessage = 13;
    static size_t BuildRumble(bool newerProtocol, uint8_t left, uint8_t right, uint8_t* out);
    static size_t BuildLights(uint8_t pattern, uint8_t* out);
    static size_t BuildStart(uint8_t* out);
};
