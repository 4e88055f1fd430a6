/*
 * Builds cursor files as byte strings. WriteCur puts a directory in front of the bitmaps made by
 * Image, and WriteAni wraps each frame string it is given in nested chunks. Chunks are built from
 * the inside out, because a chunk stores its size ahead of its body.
 */
#include "CurWriter.h"
#include "LittleEndianBytes.h"

namespace qeltest {

namespace {

// A bottom-up 32-bit bitmap with its header (height doubled for the mask)
// and an all-opaque AND mask.
std::string Image(const CurEntry& e) {
    // The mask has one bit per pixel and rows padded to 32 bits: a width of 16 gives 4 bytes a
    // row, a width of 33 gives 8.
    const uint32_t maskRow = static_cast<uint32_t>((e.width + 31) / 32 * 4);
    const uint32_t pixels = static_cast<uint32_t>(e.width * e.height * 4);
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(e.width));
    Put32(out, static_cast<uint32_t>(e.height * 2));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, pixels + maskRow * static_cast<uint32_t>(e.height));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    for (int i = 0; i < e.width * e.height; ++i)
        Put32(out, e.argb);
    out.append(maskRow * static_cast<uint32_t>(e.height), '\0');
    return out;
}

}  // namespace

std::string WriteCur(const std::vector<CurEntry>& entries) {
    std::string out;
    Put16(out, 0);
    Put16(out, 2);
    Put16(out, static_cast<uint32_t>(entries.size()));
    std::vector<std::string> images;
    // Images start after the 6-byte header and 16 bytes per entry, so at 38 for two entries. Each
    // image is built inside the loop because its size goes into its own entry and moves the next
    // offset.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const CurEntry& e : entries) {
        images.push_back(Image(e));
        // A width or height of 256 wraps to 0 here, which is how the format stores 256.
        out += static_cast<char>(e.width & 0xFF);
        out += static_cast<char>(e.height & 0xFF);
        out += static_cast<char>(e.colourCount);
        out += '\0';
        Put16(out, e.hotX);
        Put16(out, e.hotY);
        Put32(out, static_cast<uint32_t>(images.back().size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(images.back().size());
    }
    for (const std::string& image : images)
        out += image;
    return out;
}

std::string AniChunk(const std::string& id, const std::string& body, int64_t sizeField) {
    std::string out = id;
    Put32(out, static_cast<uint32_t>(sizeField >= 0 ? sizeField : static_cast<int64_t>(body.size())));
    out += body;
    // The pad byte is not counted in the size field: a 5-byte body stores 5 and takes up 6.
    if (body.size() & 1)
        out += '\0';
    return out;
}

std::string AniList(const std::string& id, const std::string& type, const std::string& content) {
    return AniChunk(id, type + content);
}

std::string WriteAni(const std::vector<std::string>& frames) {
    std::string header;
    // The header's own size, counting this field: nine 32-bit values.
    Put32(header, 36);
    Put32(header, static_cast<uint32_t>(frames.size()));  // frames
    Put32(header, static_cast<uint32_t>(frames.size()));  // steps
    for (int i = 0; i < 4; ++i)
        Put32(header, 0);
    Put32(header, 10);  // jiffies per frame
    Put32(header, 1);   // frames are icons
    std::string icons;
    for (const std::string& frame : frames)
        icons += AniChunk("icon", frame);
    return AniList("RIFF", "ACON", AniChunk("anih", header) + AniList("LIST", "fram", icons));
}

}  // namespace qeltest
