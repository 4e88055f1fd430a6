/*
 * Builds RIFF wave files in memory, either from given chunks, whose size fields can be overridden,
 * or as a generated tone that WritePcmWave describes through WaveFormat and wraps with
 * WriteRiffWave.
 */
#include "WaveWriter.h"

#include <cmath>

namespace qeltest {

std::string LE16(uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string LE32(uint32_t v) {
    return LE16(static_cast<uint16_t>(v & 0xFFFF)) + LE16(static_cast<uint16_t>(v >> 16));
}

std::string WriteRiffWave(const std::vector<WaveChunk>& chunks, bool pad, int64_t riffSize) {
    std::string body = "WAVE";
    for (const WaveChunk& c : chunks) {
        uint32_t size =
            c.sizeField >= 0 ? static_cast<uint32_t>(c.sizeField) : static_cast<uint32_t>(c.body.size());
        body += c.id + LE32(size) + c.body;
        // The pad byte is left out of the chunk's own size but counted in the RIFF size: a 3-byte
        // body stores 3, takes 12 bytes with its header, and alone gives a RIFF size of 16.
        if (pad && (c.body.size() & 1))
            body += '\0';
    }
    uint32_t size = riffSize >= 0 ? static_cast<uint32_t>(riffSize) : static_cast<uint32_t>(body.size());
    return "RIFF" + LE32(size) + body;
}

std::string WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                       const std::string& extra) {
    // Bits are rounded up to whole bytes, so 12-bit stereo takes 2 * 2 = 4 bytes per frame.
    uint16_t block = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    return LE16(tag) + LE16(channels) + LE32(rate) + LE32(rate * block) + LE16(block) + LE16(bits) + extra;
}

std::string WritePcmWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t ms) {
    // The product needs 64 bits: 44100 * 100000 is already too large for 32.
    uint32_t frames = static_cast<uint32_t>(static_cast<uint64_t>(rate) * ms / 1000);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        double v = std::sin(2.0 * M_PI * 440.0 * i / rate) / 3.0;
        for (uint16_t c = 0; c < channels; ++c) {
            // Eight-bit samples are unsigned around 128, here from about 85 to 170; the 16-bit
            // ones are signed, here within about 10922 of 0.
            if (bits == 8)
                data += static_cast<char>(static_cast<uint8_t>(128 + v * 127));
            else
                data += LE16(static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
        }
    }
    return WriteRiffWave({{"fmt ", WaveFormat(1, channels, rate, bits)}, {"data", data}});
}

}  // namespace qeltest
