/*
 * Hands hand-built image and text bytes straight to the resource readers, without a resource
 * manager, and checks what they accept, refuse and expose. Service lends a string's bytes to a
 * reader and Drop takes them back, so the string must stay alive and unchanged between the two
 * calls. Accepted uncoded data is expected as a pointer into that string, while run-length data is
 * expected expanded. Refused input must give 0, and one test also bounds the largest allocation
 * made on the way.
 */
#include <gtest/gtest.h>

#include <string>

#include "CRes4PC.h"
#include "CResDDS.h"
#include "CResPLT.h"
#include "CResTGA.h"
#include "CResTPC.h"
#include "CResTXI.h"
#include "ImageWriter.h"
#include "LargestAllocation.h"

namespace {

// The reader gets a pointer into the caller's string, not a copy, which is why a writable
// reference is taken. The result is 1 when the reader accepts the bytes and 0 when it refuses
// them.
template <typename Res>
int Service(Res& res, std::string& bytes) {
    res.m_pResource = bytes.data();
    res.m_nSize = static_cast<uint32_t>(bytes.size());
    const int result = res.OnResourceServiced();
    return result;
}

template <typename Res>
void Drop(Res& res) {
    // The reader is told first, while the pointer is still set. The string owns the bytes, so the
    // pointer is then only cleared.
    res.OnResourceFreed();
    res.m_pResource = nullptr;
}

// The literals are split because a hex escape takes in every hex digit after it: "\x02abc" would
// be read as one escape instead of a count and three letters.
TEST(CResPLT, RunLengthRepeatsAndCopies) {
    // 0x83 x gives x four times; 0x02 abc copies three bytes: 7 bytes, so a
    // 7 x 1 image of two bytes a pixel needs 14: add 0x86 y (7 more).
    std::string bytes = qeltest::WritePlt(7, 1, 1, std::string("\x83x\x02" "abc" "\x86y"), 5);
    CResPLT res;
    ASSERT_EQ(Service(res, bytes), 1);
    unsigned w = 0, h = 0, third = 0;
    ASSERT_EQ(res.GetPLTAttrib(&w, &h, &third), 1);
    EXPECT_EQ(third, 5u);
    // The length is given explicitly, so the comparison needs no terminator after the 14 expanded
    // bytes: four x, abc, seven y.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(res.GetPLTDataPtr()), 14), "xxxxabcyyyyyyy");
    Drop(res);
    EXPECT_EQ(res.GetPLTDataPtr(), nullptr);

    // The same reader is used again after Drop, now with uncoded pixels, which are served in place
    // behind the 24-byte header. This string is destroyed before the reader, so it must be dropped
    // before the test ends.
    std::string raw = qeltest::WritePlt(1, 2, 0, "abcd");
    ASSERT_EQ(Service(res, raw), 1);
    EXPECT_EQ(static_cast<const void*>(res.GetPLTDataPtr()), raw.data() + 24);
    Drop(res);
}

TEST(CResPLT, RefusesBadMagicAndPixelsThatOverrun) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string noMagic = qeltest::WritePlt(1, 1, 0, "ab");
    noMagic[0] = 'X';
    // Each case breaks one size rule at two bytes a pixel. The short raw image needs 8 bytes and
    // has 3; the 4 x 1 image needs 8 and its run gives 4; the 1 x 1 image holds 2 and its run
    // gives 6; the copy wants 4 bytes and 2 remain. The huge image's byte count does not fit even
    // in 64 bits.
    const Case cases[] = {
        {"no magic", noMagic},
        {"raw pixels short", qeltest::WritePlt(2, 2, 0, "abc")},
        {"coded input ends early", qeltest::WritePlt(4, 1, 1, "\x83x")},
        {"a run past the image", qeltest::WritePlt(1, 1, 1, "\x85x")},
        {"a copy past the input", qeltest::WritePlt(2, 1, 1, "\x03" "ab")},
        {"huge coded image", qeltest::WritePlt(0xFFFFFFFF, 0xFFFFFFFF, 1, "\xFFx")},
        {"header cut", std::string("PLT V1  ", 8)},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        CResPLT res;
        EXPECT_EQ(Service(res, bytes), 0) << c.what;
        EXPECT_EQ(res.GetPLTDataPtr(), nullptr) << c.what;
        Drop(res);
    }
}

// Headers that declare images far larger than the few coded bytes after them
// can fill: each reader refuses them without asking for a block larger than
// what the input could produce (at most 64 pixel bytes per coded byte).
TEST(HostileImageHeaders, AllocateNoMoreThanTheInputCanFill) {
    // Each pair expands to 128 bytes, so these 50 coded bytes yield 3200, against the 512 MiB the
    // header declares.
    std::string runs;
    for (int i = 0; i < 25; ++i)
        runs += "\xFFx";
    qeltest::TgaImage tga;
    tga.type = 10;
    tga.width = tga.height = 4096;
    tga.depth = 32;
    tga.pixels = "\xFF" "abcd";
    qeltest::TpcImage tpc;
    tpc.width = tpc.height = 8192;
    // 8192 is 2 to the 13th, so 14 levels run all the way down to 1 x 1.
    tpc.mipCount = 14;
    tpc.data = "ab";
    struct Case {
        const char* what;
        std::string bytes;
        // A plain function pointer lets one table drive different reader types; each lambda
        // creates, serves and drops its own reader.
        int (*serve)(std::string&);
    };
    const Case cases[] = {
        {"coded layered image, 512 MiB", qeltest::WritePlt(16384, 16384, 1, runs),
         [](std::string& b) { CResPLT r; int ok = Service(r, b); Drop(r); return ok; }},
        {"run-length TGA, 64 MiB", qeltest::WriteTga(tga),
         [](std::string& b) { CResTGA r; int ok = Service(r, b); Drop(r); return ok; }},
        {"TPC, 256 MiB of mips", qeltest::WriteTpc(tpc),
         [](std::string& b) { CResTPC r; int ok = Service(r, b); Drop(r); return ok; }},
        {"container, 64 K square", qeltest::WriteDds(0x10000, 0x10000, 4, 16, 1.0f, "ab"),
         [](std::string& b) { CResDDS r; int ok = Service(r, b); Drop(r); return ok; }},
        {"16-bit, 64 K square", qeltest::Write4pc(0x10000, 0x10000, 1.0f, 0, "ab"),
         [](std::string& b) { CRes4PC r; int ok = Service(r, b); Drop(r); return ok; }},
    };
    // Without allocation sizes the bound can't be measured, so the whole test is skipped,
    // including its refusal checks.
    if (!qeltest::LargestAllocationKnown())
        GTEST_SKIP() << "allocation sizes are seen only under the sanitizer runtime";
    for (const Case& c : cases) {
        // Copied before measuring starts, so that the copy's own allocation is not counted.
        std::string bytes = c.bytes;
        int served = -1;
        const size_t largest = qeltest::LargestAllocationDuring([&] { served = c.serve(bytes); });
        EXPECT_EQ(served, 0) << c.what;
        EXPECT_LE(largest, 64 * bytes.size() + 64) << c.what;
    }
}

TEST(CResDDS, ChainsMustFitTheResource) {
    // A 4 x 4 DXT1 container holds 8 + 8 + 8 bytes.
    std::string good = qeltest::WriteDds(4, 4, 3, 8, 0.5f, std::string(24, 'c'));
    CResDDS res;
    ASSERT_EQ(Service(res, good), 1);
    unsigned w = 0, h = 0, first = 0;
    unsigned char bpp = 0;
    float alpha = 0.0f;
    ASSERT_EQ(res.GetDDSAttrib(&w, &h, &bpp, &first, &alpha), 1);
    EXPECT_EQ(bpp, 3);
    EXPECT_EQ(alpha, 0.5f);
    EXPECT_EQ(static_cast<const void*>(res.GetDDSDataPtr()), good.data() + 20);
    // A block covers 4 x 4 pixels, so the 4 x 4, 2 x 2 and 1 x 1 levels each still take one 8-byte
    // block, 24 in total.
    EXPECT_EQ(CResDDS::ChainBytes(4, 4, 3, 8), 24u);
    EXPECT_EQ(CResDDS::ChainBytes(1, 1, 4, 16), 16u);
    Drop(res);
    // The last entry is shorter than the 20-byte header that precedes the data.
    const std::string bad[] = {
        qeltest::WriteDds(4, 4, 3, 8, 0.5f, std::string(23, 'c')),      // chain one byte short
        qeltest::WriteDds(4, 4, 3, 4096, 0.5f, std::string(4096, 'c')),  // first level above its blocks
        qeltest::WriteDds(4, 4, 5, 8, 0.5f, std::string(64, 'c')),      // no such block size
        std::string(12, '\0'),
    };
    for (const std::string& b : bad) {
        std::string bytes = b;
        CResDDS refused;
        EXPECT_EQ(Service(refused, bytes), 0);
        EXPECT_EQ(refused.GetDDSAttrib(&w, &h, &bpp, &first, &alpha), 0);
        Drop(refused);
    }
}

TEST(CRes4PCAndText, ServeTheirData) {
    std::string four = qeltest::Write4pc(2, 1, 0.25f, 2, "abcd");
    CRes4PC res;
    ASSERT_EQ(Service(res, four), 1);
    unsigned w = 0, h = 0;
    float alpha = 0.0f;
    int format = 0;
    ASSERT_EQ(res.Get4PCAttrib(&w, &h, &alpha, &format), 1);
    EXPECT_EQ(format, 2);
    EXPECT_EQ(static_cast<const void*>(res.Get4PCDataPtr()), four.data() + 16);
    Drop(res);
    // 65536 x 65536 pixels at two bytes each is 2 to the 33rd, which wraps to 0 in 32 bits; a size
    // computed that way would let these two bytes pass.
    std::string shortFour = qeltest::Write4pc(0x10000, 0x10000, 1.0f, 0, "ab");
    CRes4PC refused;
    EXPECT_EQ(Service(refused, shortFour), 0);
    Drop(refused);

    // Text has no header, so the reader must expose the string from its first byte and at its full
    // length.
    std::string text = "mipmap 0\n";
    CResVIS vis;
    ASSERT_EQ(Service(vis, text), 1);
    EXPECT_EQ(vis.GetVISDataPtr(), text.data());
    EXPECT_EQ(vis.GetVISSize(), text.size());
    Drop(vis);
    EXPECT_EQ(vis.GetVISDataPtr(), nullptr);
}

}  // namespace
