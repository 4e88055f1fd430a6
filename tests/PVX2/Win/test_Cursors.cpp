/*
 * Feeds cursor files built in memory to the file reader, then checks the show counter and the
 * handling of handles that are no cursors. The reader cases are a table of whole files, sound ones
 * and ones damaged at a known byte, all run through one loop. Nothing here opens a window or loads
 * a cursor from disk.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "CurWriter.h"
#include "PVXLastError.h"
#include "WinCursors.h"
#include "WinCursorsFile.h"

namespace {

using qeltest::AniChunk;
using qeltest::AniList;
using qeltest::CurEntry;
using qeltest::WriteAni;
using qeltest::WriteCur;

// The images are square, so width stands for the height too. Where ok is false the numbers are not
// looked at.
struct ReaderCase {
    const char* name;
    std::string bytes;
    bool ok;
    int width;
    int hotX;
    int hotY;
};

// Overwrites bytes in place, so the offsets of everything after them stay the same.
std::string Patched(std::string bytes, size_t at, const std::string& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

std::vector<ReaderCase> ReaderCases() {
    const std::string small = WriteCur({{16, 16, 2, 3, 16}});
    const std::string big = WriteCur({{32, 32, 9, 7, 0}});
    // The last field of an entry is its colour count. An entry with 0 there ranks above one with
    // 16, so the second image is chosen.
    const std::string pair = WriteCur({{16, 16, 1, 1, 16}, {32, 32, 7, 3, 0}});
    // Both counts are 0, and the first entry wins although the second is larger.
    const std::string ties = WriteCur({{24, 24, 4, 5, 0}, {32, 32, 7, 3, 0}});
    const std::string anih = AniChunk("anih", std::string(36, '\0'));
    // A file starts with a 6-byte header (reserved at 0, type at 2, count at 4), then 16 bytes per
    // entry. With one entry the image offset is at 6 + 12 = 18 and the image at 22. A plain
    // literal ends at its first zero byte, so "no entries" gives a length for its two zeros; the
    // trailing zeros in the offset and width patches are not written, but those bytes are zero
    // already.
    return {
        {"single entry", big, true, 32, 9, 7},
        {"most colours wins", pair, true, 32, 7, 3},
        {"first of equals wins", ties, true, 24, 4, 5},
        {"empty", "", false, 0, 0, 0},
        {"no entries", Patched(small, 4, std::string("\0\0", 2)), false, 0, 0, 0},
        {"directory past the end", Patched(small, 4, "\x88\x13"), false, 0, 0, 0},
        {"directory cut short", small.substr(0, 14), false, 0, 0, 0},
        {"icon, not cursor", Patched(small, 2, "\x01"), false, 0, 0, 0},
        {"reserved set", Patched(small, 0, "\x01"), false, 0, 0, 0},
        {"image offset past the end", Patched(small, 18, "\xFF\xFF\x00\x00"), false, 0, 0, 0},
        {"huge bitmap width", Patched(small, 22 + 4, "\xA0\x86\x01\x00"), false, 0, 0, 0},
        {"image cut short", small.substr(0, 22 + 40 + 8), false, 0, 0, 0},
        {"animated: first frame", WriteAni({small, big}), true, 16, 2, 3},
        {"animated: odd chunk skipped with its pad",
         AniList("RIFF", "ACON",
                 anih + AniChunk("junk", "abc") + AniList("LIST", "fram", AniChunk("icon", big))),
         true, 32, 9, 7},
        {"animated: bad first frame, good second", WriteAni({"not a cursor", big}), true, 32, 9, 7},
        {"animated: other form skipped", AniList("RIFF", "WAVE", AniChunk("icon", big)), false, 0, 0, 0},
        {"animated: other list skipped",
         AniList("RIFF", "ACON", AniList("LIST", "INFO", AniChunk("icon", big))), false, 0, 0, 0},
        {"animated: zero-size chunk ends the walk",
         AniList("RIFF", "ACON", AniChunk("junk", "", 0) + AniChunk("icon", big)), false, 0, 0, 0},
        {"animated: icon larger than the file", AniList("RIFF", "ACON", AniChunk("icon", big, 0x7FFFFFF0)),
         false, 0, 0, 0},
        {"animated: size past the end", AniList("RIFF", "ACON", AniChunk("junk", "x", 0xFFFFFFFF)), false, 0,
         0, 0},
    };
}

TEST(CursorFile, ReadsImageAndHotSpotOrRefuses) {
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        PVX::CursorImage image;
        const bool ok =
            PVX::ReadCursorFileImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), image);
        ASSERT_EQ(ok, c.ok) << SDL_GetError();
        if (!ok)
            continue;
        ASSERT_NE(image.surface, nullptr);
        EXPECT_EQ(image.surface->w, c.width);
        EXPECT_EQ(image.surface->h, c.width);
        EXPECT_EQ(image.hotX, c.hotX);
        EXPECT_EQ(image.hotY, c.hotY);
        // The surface belongs to the caller after a successful read.
        SDL_FreeSurface(image.surface);
    }
}

TEST(Cursors, ShowCursorCountsPerThread) {
    EXPECT_EQ(ShowCursor_Win32(false), -1);
    EXPECT_EQ(ShowCursor_Win32(false), -2);
    EXPECT_EQ(ShowCursor_Win32(true), -1);
    // Ending at 0 leaves the thread's counter as the test found it.
    EXPECT_EQ(ShowCursor_Win32(true), 0);
}

TEST(Cursors, HandlesThatAreNoCursors) {
    // Cleared first, so that the error read below can only come from DestroyCursor.
    SetLastError(0);
    EXPECT_EQ(DestroyCursor(nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A readable address that was never made a cursor: a null check alone would let it through.
    int notACursor = 0;
    EXPECT_EQ(DestroyCursor(reinterpret_cast<HCURSOR>(&notACursor)), 0);
    EXPECT_EQ(SetCursor_Win32(reinterpret_cast<HCURSOR>(&notACursor)), nullptr);
    EXPECT_EQ(PVX::Cursor::Create(0), nullptr);
    EXPECT_EQ(PVX::Cursor::Create(12345), nullptr);  // neither a system id nor loaded before

    HICON first = LoadIconA(nullptr, "app");
    HICON second = LoadIconA(nullptr, "app");
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
}

}  // namespace
