// Cursor files: ".cur" images and animated cursors in RIFF form.
#include <cstddef>
#include <cstdint>

#include "WinCursorsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PVX::CursorImage image;
    if (PVX::ReadCursorFileImage(data, size, image))
        SDL_FreeSurface(image.surface);
    return 0;
}
