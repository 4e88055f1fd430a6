/*
 * Parses RIFF files over a stdio stream held in a heap-allocated handle. The stream position is
 * the parse state: a descend reads headers from wherever the stream stands and, on success,
 * records the chunk's size and data offset in the caller's ck. An ascend seeks from those recorded
 * values, so ck must come unchanged from a successful descend. A failed descend does not restore
 * the position.
 */
#include "MMSystem_Mac.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "PVXPaths.h"

struct MMIOHandle_Mac {
    FILE* file;
    DWORD flags;
    bool borrowed;  // the stream belongs to the caller and stays open
    MMIOINFO info;
};

namespace {

constexpr FOURCC kRIFF = mmioFOURCC('R', 'I', 'F', 'F');

HMMIO NewHandle(FILE* file, DWORD flags, bool borrowed) {
    HMMIO h = new MMIOHandle_Mac;
    h->file = file;
    h->flags = flags;
    h->borrowed = borrowed;
    h->info = MMIOINFO{};
    return h;
}

bool ReadDWord(FILE* file, DWORD& value) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4) {
        return false;
    }
    // The file stores numbers low byte first, so bytes 24 08 00 00 give 0x0824, whatever the byte
    // order of the machine.
    value = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
            (static_cast<DWORD>(b[3]) << 24);
    return true;
}

// The current position as a 32-bit data offset.
bool Tell32(FILE* file, DWORD& offset) {
    const off_t pos = ftello(file);
    if (pos < 0 || pos > static_cast<off_t>(UINT32_MAX)) {
        return false;
    }
    offset = static_cast<DWORD>(pos);
    return true;
}

// Chunks start on even offsets: an odd-sized chunk is followed by a pad byte.
off_t PaddedSize(DWORD size) {
    // The sum is made in off_t, so where that is 64 bits wide, size 0xFFFFFFFF gives 0x100000000
    // instead of wrapping to 0. Size 5 gives 6, size 6 stays 6.
    return static_cast<off_t>(size) + (size & 1);
}

bool FindRiff(FILE* file, LPMMCKINFO ck) {
    DWORD id = 0;
    DWORD size = 0;
    DWORD offset = 0;
    DWORD form = 0;
    // The offset is taken before the form type is read, because cksize counts the form type too.
    // For a header at 0, dwDataOffset is 8 and the stream ends up at 12.
    if (!ReadDWord(file, id) || id != kRIFF || !ReadDWord(file, size) || !Tell32(file, offset) ||
        !ReadDWord(file, form) || form != ck->fccType) {
        return false;
    }
    ck->cksize = size;
    ck->dwDataOffset = offset;
    return true;
}

bool FindChunk(FILE* file, LPMMCKINFO ck) {
    for (;;) {
        DWORD id = 0;
        DWORD size = 0;
        DWORD offset = 0;
        if (!ReadDWord(file, id) || !ReadDWord(file, size) || !Tell32(file, offset)) {
            return false;
        }
        if (id == ck->ckid) {
            ck->cksize = size;
            ck->dwDataOffset = offset;
            return true;
        }
        // Seeking past the end of a file succeeds, so an oversized chunk ends the search at the
        // next header read, not here.
        if (fseeko(file, PaddedSize(size), SEEK_CUR) != 0) {
            return false;
        }
    }
}

// Writes straight into ck, so a failure can leave it partly filled; the two finders above change
// it only on success.
bool NextChunk(FILE* file, LPMMCKINFO ck) {
    return ReadDWord(file, ck->ckid) && ReadDWord(file, ck->cksize) && Tell32(file, ck->dwDataOffset) &&
           ReadDWord(file, ck->fccType);
}

}  // namespace

HMMIO mmioOpenA(LPSTR path, LPMMIOINFO, DWORD flags) {
    if (path == nullptr) {
        return nullptr;
    }
    std::string real;
    if (!PVX::TranslatePath(path, real)) {
        return nullptr;
    }
    FILE* file = std::fopen(real.c_str(), "rb");
    return file != nullptr ? NewHandle(file, flags, false) : nullptr;
}

HMMIO mmioOpenAlreadyOpenedFile(FILE* file, DWORD flags) {
    return file != nullptr ? NewHandle(file, flags, true) : nullptr;
}

LONG mmioRead(HMMIO h, HPSTR buffer, LONG length) {
    // A negative length has to stop here: as a size_t it would become a huge count.
    if (h == nullptr || buffer == nullptr || length <= 0) {
        return 0;
    }
    return static_cast<LONG>(std::fread(buffer, 1, static_cast<size_t>(length), h->file));
}

MMRESULT mmioDescend(HMMIO h, LPMMCKINFO ck, const MMCKINFO*, UINT flags) {
    if (h == nullptr || ck == nullptr) {
        return 1;
    }
    bool found = false;
    if (flags == MMIO_FINDRIFF) {
        found = FindRiff(h->file, ck);
    } else if (flags == MMIO_FINDCHUNK) {
        found = FindChunk(h->file, ck);
    } else if (flags == 0) {
        found = NextChunk(h->file, ck);
    }
    if (!found) {
        return 1;
    }
    ck->dwFlags = 0;
    return 0;
}

MMRESULT mmioAscend(HMMIO h, LPMMCKINFO ck, UINT) {
    if (h == nullptr || ck == nullptr) {
        return static_cast<MMRESULT>(-1);
    }
    // The target is absolute, so it does not matter how much of the chunk was read.
    const off_t end = static_cast<off_t>(ck->dwDataOffset) + PaddedSize(ck->cksize);
    return static_cast<MMRESULT>(fseeko(h->file, end, SEEK_SET));
}

MMRESULT mmioClose(HMMIO h, UINT) {
    if (h == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (!h->borrowed && h->file != nullptr) {
        std::fclose(h->file);
    }
    delete h;
    return 0;
}
