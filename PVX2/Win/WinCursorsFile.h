#pragma once
// Readers of cursor files held in memory: a Windows cursor (".cur") and the
// first frame of an animated cursor in RIFF form. SDL2_image decodes the
// image; it does not report the hot spot, so the directory is read here,
// bounded, and the entry SDL2_image decodes (the first with the most
// colours) gives it. No video subsystem is needed.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>

namespace PVX {

struct CursorImage {
    SDL_Surface* surface = nullptr;  // owned by the caller once read
    int hotX = 0;
    int hotY = 0;
};

// Cursor files above this size are refused.
const size_t kMaxCursorFileBytes = 16u * 1024u * 1024u;

// A ".cur" image with its hot spot; false for anything else.
bool ReadCurImage(const uint8_t* data, size_t size, CursorImage& out);
// The first "icon" frame of a RIFF "ACON" form; false when there is none.
bool ReadAnimatedCursorFirstFrame(const uint8_t* data, size_t size, CursorImage& out);
// ".cur" first, then the animated form.
bool ReadCursorFileImage(const uint8_t* data, size_t size, CursorImage& out);

}  // namespace PVX
