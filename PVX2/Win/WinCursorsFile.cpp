#include "WinCursorsFile.h"

#include <SDL2/SDL_image.h>

namespace PVX {

namespace {

const size_t kDirHeaderBytes = 6;
const size_t kDirEntryBytes = 16;
const size_t kBitmapHeaderBytes = 40;
const int32_t kMaxCursorSide = 256;  // the directory stores sides in one byte, 0 meaning 256

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsId(const uint8_t* p, const char (&id)[5]) {
    return p[0] == static_cast<uint8_t>(id[0]) && p[1] == static_cast<uint8_t>(id[1]) &&
           p[2] == static_cast<uint8_t>(id[2]) && p[3] == static_cast<uint8_t>(id[3]);
}

// The bitmap header the decoder will read: a plain 40-byte header whose
// sides fit a cursor, so a hostile header cannot ask for a huge surface.
bool BitmapHeaderFits(const uint8_t* data, size_t size, uint32_t offset) {
    if (offset > size || size - offset < kBitmapHeaderBytes)
        return false;
    const uint8_t* header = data + offset;
    const int32_t width = static_cast<int32_t>(Read32(header + 4));
    const int32_t height = static_cast<int32_t>(Read32(header + 8));  // image and mask
    return Read32(header) == kBitmapHeaderBytes && width >= 1 && width <= kMaxCursorSide && height >= 2 &&
           height <= 2 * kMaxCursorSide;
}

}  // namespace

bool ReadCurImage(const uint8_t* data, size_t size, CursorImage& out) {
    if (data == nullptr || size < kDirHeaderBytes || size > kMaxCursorFileBytes)
        return false;
    const uint16_t count = Read16(data + 4);
    if (Read16(data) != 0 || Read16(data + 2) != 2 || count == 0)
        return false;
    if ((size - kDirHeaderBytes) / kDirEntryBytes < count)
        return false;  // the directory runs past the end
    // The entry the decoder takes: the first with the most colours.
    int mostColours = 0;
    const uint8_t* chosen = nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kDirHeaderBytes + i * kDirEntryBytes;
        const int colours = entry[2] != 0 ? entry[2] : 256;
        if (colours > mostColours) {
            mostColours = colours;
            chosen = entry;
        }
    }
    if (!BitmapHeaderFits(data, size, Read32(chosen + 12)))
        return false;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr)
        return false;
    SDL_Surface* surface = IMG_LoadCUR_RW(stream);
    SDL_RWclose(stream);
    if (surface == nullptr)
        return false;
    out.surface = surface;
    out.hotX = Read16(chosen + 4);
    out.hotY = Read16(chosen + 6);
    return true;
}

bool ReadAnimatedCursorFirstFrame(const uint8_t* data, size_t size, CursorImage& out) {
    if (data == nullptr || size > kMaxCursorFileBytes)
        return false;
    // A flat walk: forms and lists of the wanted types are entered, every
    // other chunk skipped. Each step moves on by at least 8 bytes.
    size_t pos = 0;
    while (size - pos >= 8) {
        const uint8_t* chunk = data + pos;
        const uint32_t chunkSize = Read32(chunk + 4);
        if (Read32(chunk) == 0 || chunkSize == 0)
            return false;
        const bool container = IsId(chunk, "RIFF") || IsId(chunk, "LIST");
        if (container && size - pos >= 12 &&
            ((IsId(chunk, "RIFF") && IsId(chunk + 8, "ACON")) ||
             (IsId(chunk, "LIST") && IsId(chunk + 8, "fram")))) {
            pos += 12;
            continue;
        }
        const size_t available = size - pos - 8;
        if (IsId(chunk, "icon") && chunkSize <= available && ReadCurImage(chunk + 8, chunkSize, out))
            return true;
        const uint64_t next = static_cast<uint64_t>(pos) + 8 + chunkSize + (chunkSize & 1u);
        if (next >= size)
            return false;
        pos = static_cast<size_t>(next);
    }
    return false;
}

bool ReadCursorFileImage(const uint8_t* data, size_t size, CursorImage& out) {
    return ReadCurImage(data, size, out) || ReadAnimatedCursorFirstFrame(data, size, out);
}

}  // namespace PVX
