#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

std::string LE16(uint16_t v);
std::string LE32(uint32_t v);

struct WaveChunk {
    std::string id;  // four characters
    std::string body;
    int64_t sizeField = -1;  // written instead of body.size() when >= 0
};

// A RIFF WAVE file of the chunks in the given order. Odd-sized chunks get a
// pad byte unless pad is false; riffSize >= 0 replaces the RIFF size field.
std::string WriteRiffWave(const std::vector<WaveChunk>& chunks, bool pad = true, int64_t riffSize = -1);

// The 16 bytes of a "fmt " chunk, plus extra (the size field and what follows) when given.
std::string WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                       const std::string& extra = std::string());

// A PCM tone (440 Hz, a third of full scale) of ms milliseconds.
std::string WritePcmWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t ms);

}  // namespace qeltest
