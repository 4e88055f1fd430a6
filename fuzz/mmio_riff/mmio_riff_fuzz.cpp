// Walks a RIFF file the way the sound loader does: the form, its "fmt " and
// "data" chunks, then every chunk in turn.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "MMSystem_Mac.h"

namespace {

void Walk(HMMIO h) {
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    // The form has to be found first, since riff is the parent that bounds the chunk searches
    // below.
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != 0) {
        return;
    }
    char buffer[256];
    const FOURCC ids[] = {mmioFOURCC('f', 'm', 't', ' '), mmioFOURCC('d', 'a', 't', 'a')};
    // Each search starts where the last ascend left off, so a "data" chunk placed before "fmt " is
    // not found.
    for (FOURCC id : ids) {
        MMCKINFO chunk{};
        chunk.ckid = id;
        if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != 0) {
            break;
        }
        // The size comes from the file, so the read is capped at the buffer: a chunk of 1000 bytes
        // gives 256.
        mmioRead(h, buffer, static_cast<LONG>(chunk.cksize < sizeof buffer ? chunk.cksize : sizeof buffer));
        mmioAscend(h, &chunk, 0);
    }
    mmioAscend(h, &riff, 0);
    // The cap of 64 ends the walk even if the chunks keep coming.
    for (int i = 0; i < 64; ++i) {
        MMCKINFO any{};
        if (mmioDescend(h, &any, nullptr, 0) != 0 || mmioAscend(h, &any, 0) != 0) {
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (f == nullptr) {
        return 0;
    }
    HMMIO h = mmioOpenAlreadyOpenedFile(f, MMIO_READ);
    Walk(h);
    // The handle works on f, so it is closed before the stream.
    mmioClose(h, 0);
    std::fclose(f);
    return 0;
}
