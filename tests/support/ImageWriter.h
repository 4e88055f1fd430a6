#pragma once
#include <cstdint>
#include <string>

namespace qeltest {

// A TGA file: the 18-byte header, the image id, the colour map (zero bytes
// of mapLength x mapBits / 8 unless map is given), then the pixel bytes as
// given (already run-length encoded for types 9 and 10).
struct TgaImage {
    uint8_t type = 2;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 24;
    std::string id;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    std::string map;
    std::string pixels;
};
std::string WriteTga(const TgaImage& image);

// A TPC texture: the 128-byte header, the mip data as given, then the
// texture-parameter text.
struct TpcImage {
    uint32_t dataSize = 0;  // top mip of one face when block-compressed, else 0
    float attrib = 0.0f;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t encoding = 4;
    uint8_t mipCount = 1;
    std::string data;
    std::string txi;
};
std::string WriteTpc(const TpcImage& image);

// The renderer's compressed container: the 20-byte header, then the chain
// as given.
std::string WriteDds(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t firstLevelSize,
                     float alphaMean, const std::string& chain);
// A 16-bit image: the 16-byte header, then the pixels as given.
std::string Write4pc(uint32_t width, uint32_t height, float alphaMean, uint32_t format, const std::string& pixels);
// A layered texture: "PLT V1  ", third attribute, run-length flag, width and
// height, then the pixels as given (already coded when runLength is set).
std::string WritePlt(uint32_t width, uint32_t height, uint32_t runLength, const std::string& pixels,
                     uint32_t third = 0);

}  // namespace qeltest
