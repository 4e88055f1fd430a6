#pragma once
#include <cstdint>
#include <string>

namespace milestest {

// MP3 bytes of a 440 Hz tone lasting ms milliseconds, with the encoder's
// information frame so that decoders know the exact length. Empty on failure.
std::string EncodeMp3Tone(int rate, int channels, int ms);

}  // namespace milestest
