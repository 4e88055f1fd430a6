/*
 * Builds texture files in memory, one function per format. Each creates its fixed-size header
 * first, patches fields at absolute offsets and appends the variable parts last; header bytes that
 * are not patched stay zero. Sizes and pixel data go out as given, so the caller keeps them
 * consistent. Floats are stored by bit pattern.
 */
#include "ImageWriter.h"
#include "LittleEndianBytes.h"

#include <cstring>

namespace qeltest {

std::string WriteTga(const TgaImage& image) {
    std::string out(18, '\0');
    // The length has one byte, so an id may have at most 255 characters.
    out[0] = static_cast<char>(image.id.size());
    out[1] = image.mapLength != 0 ? 1 : 0;
    out[2] = static_cast<char>(image.type);
    Put16At(out, 5, image.mapLength);
    out[7] = static_cast<char>(image.mapBits);
    Put16At(out, 12, image.width);
    Put16At(out, 14, image.height);
    out[16] = static_cast<char>(image.depth);
    out += image.id;
    if (!image.map.empty()) {
        out += image.map;
    } else {
        // 256 entries of 24 bits give 768 zero bytes. A mapLength of 0 gives an empty string, so
        // an image without a colour map gets nothing here.
        out += std::string(static_cast<size_t>(image.mapLength) * (image.mapBits / 8), '\0');
    }
    return out + image.pixels;
}

std::string WriteTpc(const TpcImage& image) {
    std::string out(128, '\0');
    Put32At(out, 0, image.dataSize);
    uint32_t bits;
    std::memcpy(&bits, &image.attrib, sizeof(bits));
    Put32At(out, 4, bits);
    Put16At(out, 8, image.width);
    Put16At(out, 10, image.height);
    out[12] = static_cast<char>(image.encoding);
    out[13] = static_cast<char>(image.mipCount);
    return out + image.data + image.txi;
}

std::string WriteDds(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t firstLevelSize,
                     float alphaMean, const std::string& chain) {
    std::string out(20, '\0');
    // This header has no signature and starts directly with the width.
    Put32At(out, 0, width);
    Put32At(out, 4, height);
    Put32At(out, 8, bytesPerPixel);
    Put32At(out, 12, firstLevelSize);
    uint32_t bits;
    std::memcpy(&bits, &alphaMean, sizeof(bits));
    Put32At(out, 16, bits);
    return out + chain;
}

std::string Write4pc(uint32_t width, uint32_t height, float alphaMean, uint32_t format, const std::string& pixels) {
    std::string out(16, '\0');
    Put32At(out, 0, width);
    Put32At(out, 4, height);
    uint32_t bits;
    std::memcpy(&bits, &alphaMean, sizeof(bits));
    Put32At(out, 8, bits);
    Put32At(out, 12, format);
    return out + pixels;
}

std::string WritePlt(uint32_t width, uint32_t height, uint32_t runLength, const std::string& pixels,
                     uint32_t third) {
    std::string out = "PLT V1  ";
    // The signature fills bytes 0 to 7. The string must grow to the full header before the patches
    // below, since Put32At writes only over bytes that already exist.
    out.resize(24, '\0');
    Put32At(out, 8, third);
    Put32At(out, 12, runLength);
    Put32At(out, 16, width);
    Put32At(out, 20, height);
    return out + pixels;
}

}  // namespace qeltest
