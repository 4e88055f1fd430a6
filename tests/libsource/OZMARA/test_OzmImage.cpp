/*
 * Checks the image routines on small byte arrays whose results can be worked out by hand. Routines
 * that return a new array answer null for input they refuse, and their results mostly go through
 * Take, which frees the array and hands back its bytes. Others change the buffer in place, so
 * later checks in the same test depend on the earlier ones. The TGA writer is checked by reading
 * its file back from a temporary folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CQelAliasList.h"
#include "OzmImage.h"
#include "TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes over the array and releases it with delete[]. The caller states the length, which must not
// exceed what the routine allocated. Null becomes an empty vector, so a refused image fails the
// comparison instead of crashing.
Bytes Take(unsigned char* image, size_t bytes) {
    std::unique_ptr<unsigned char[]> owned(image);
    return image == nullptr ? Bytes() : Bytes(image, image + bytes);
}

TEST(ImageScale, AveragesCoveredAreaAndRoundsHalvesUp) {
    Bytes pair = {10, 21};
    // The mean of 10 and 21 is 15.5, which rounds up to 16.
    EXPECT_EQ(Take(ImageScale(pair.data(), 2, 1, 1, 1, 1), 1), Bytes{16});
    // Same size: an equal copy.
    Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Take(ImageScale(rgba.data(), 2, 1, 4, 2, 1), 8), rgba);
    // Three to two: each output covers one and a half source pixels.
    Bytes three = {0, 90, 180};
    // The first output takes all of 0 and half of 90, (0 + 45) / 1.5 = 30; the second takes the
    // other half and all of 180, (45 + 180) / 1.5 = 150.
    EXPECT_EQ(Take(ImageScale(three.data(), 3, 1, 1, 2, 1), 2), (Bytes{30, 150}));
    // Up-scaling repeats.
    Bytes one = {77};
    EXPECT_EQ(Take(ImageScale(one.data(), 1, 1, 1, 2, 2), 4), (Bytes{77, 77, 77, 77}));
    // An empty target or a negative source size is refused with null, so there is nothing to free.
    EXPECT_EQ(ImageScale(one.data(), 1, 1, 1, 0, 4), nullptr);
    EXPECT_EQ(ImageScale(one.data(), -1, 1, 1, 1, 1), nullptr);
}

TEST(ImageScale, LargeImagesDoNotOverflowTheSums) {
    // 4096 x 4096 of 255 down to one pixel: 32-bit sums would wrap.
    const int side = 4096;
    // The sum is 16,777,216 x 255 = 4,278,190,080, well past the signed 32-bit limit of
    // 2,147,483,647.
    Bytes big(static_cast<size_t>(side) * side, 255);
    EXPECT_EQ(Take(ImageScale(big.data(), side, side, 1, 1, 1), 1), Bytes{255});
}

TEST(ImageUtilities, S3TCSizeGammaAlphaAndRotation) {
    // The size covers the whole mipmap chain in 4 x 4 blocks, 8 bytes each for three channels and
    // 16 for four. Sides 4, 2 and 1 take one block each, so 3 x 8 = 24. For 8 x 2 the first level
    // needs two blocks and the three smaller ones a block each.
    EXPECT_EQ(ImageGetS3TCSize(4, 4, 3), 24);
    EXPECT_EQ(ImageGetS3TCSize(1, 1, 4), 16);
    EXPECT_EQ(ImageGetS3TCSize(0, 0, 3), 0);
    EXPECT_EQ(ImageGetS3TCSize(8, 2, 4), 32 + 16 + 16 + 16);

    Bytes g = {0, 64, 255};
    // A gamma of 2 takes the square root of the scaled value: 64 / 255 is about 0.251, its root
    // 0.501, and times 255 that is 127.75, cut to 127. Both ends stay fixed.
    ImageGammaCorrect(3, 1, 1, g.data(), 2.0f);
    EXPECT_EQ(g, (Bytes{0, 127, 255}));
    ImageGammaCorrect(3, 1, 1, g.data(), 1.0f);
    EXPECT_EQ(g, (Bytes{0, 127, 255}));

    Bytes rgb = {1, 2, 3};
    // Three channels carry no alpha and count as opaque. An image without pixels also gives 1,
    // which avoids dividing by zero.
    EXPECT_EQ(ImageGetAlphaMean(rgb.data(), 1, 1, 3), 1.0f);
    Bytes alphas = {9, 9, 9, 0, 9, 9, 9, 255};
    EXPECT_EQ(ImageGetAlphaMean(alphas.data(), 2, 1, 4), 0.5f);
    EXPECT_EQ(ImageGetAlphaMean(alphas.data(), 0, 0, 4), 1.0f);

    // 2 x 2: a b / c d.
    Bytes square = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(Take(ImageQuarterRotated(square.data(), 2, 2, 1, 0), 4), square);
    EXPECT_EQ(Take(ImageQuarterRotated(square.data(), 2, 2, 1, 4), 4), square);
    // One turn is clockwise. Turns are taken modulo 4, so 4 equals 0 and -1 equals 3.
    EXPECT_EQ(Take(ImageQuarterRotated(square.data(), 2, 2, 1, 1), 4), (Bytes{'c', 'a', 'd', 'b'}));
    EXPECT_EQ(Take(ImageQuarterRotated(square.data(), 2, 2, 1, -1), 4),
              Take(ImageQuarterRotated(square.data(), 2, 2, 1, 3), 4));
    EXPECT_EQ(Take(ImageQuarterRotated(square.data(), 2, 2, 1, 3), 4), (Bytes{'b', 'd', 'a', 'c'}));

    ImageFlipY(square.data(), 2, 2, 1);
    EXPECT_EQ(square, (Bytes{'c', 'd', 'a', 'b'}));
    Bytes wide = {1, 2, 3, 4, 5, 6};
    // Column 1, row 1, size 2 x 1. Starting at column 2 instead would need column 3, past the
    // width of 3, and is refused.
    EXPECT_EQ(Take(ImageGetSubImage(wide.data(), 3, 2, 1, 1, 1, 2, 1), 2), (Bytes{5, 6}));
    EXPECT_EQ(ImageGetSubImage(wide.data(), 3, 2, 1, 2, 1, 2, 1), nullptr);
}

TEST(ImageUtilities, DecodeUsesTheSchemeRowsAndRefusesWhatTheTableCannotHold) {
    std::vector<unsigned char> palette(3 * 1024, 0);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 4; ++c)
                palette[static_cast<size_t>(row) * 1024 + i * 4 + c] = static_cast<unsigned char>(row * 10 + c);
    // Marks entry 5 of row 2, so the result shows that both the row and the index were used.
    palette[2 * 1024 + 5 * 4] = 200;
    // Each pixel is a palette index followed by a layer, and the scheme names the palette row for
    // a layer. Layer 0 goes to row 2, giving 200, 21, 22, 23; layer 1 goes to row 0, giving 0, 1,
    // 2, 3.
    Bytes layers = {5, 0, 5, 1};
    int scheme[2] = {2, 0};
    EXPECT_EQ(Take(ImageDecode(layers.data(), 2, 1, palette.data(), 3, scheme, 2), 8),
              (Bytes{200, 21, 22, 23, 0, 1, 2, 3}));
    int many[16] = {};
    Bytes beyond = {0, 2};
    // Refused in turn: a scheme of 16 entries, a layer beyond the scheme's two, no palette, and a
    // row beyond the palette's three.
    EXPECT_EQ(ImageDecode(layers.data(), 2, 1, palette.data(), 3, many, 16), nullptr);
    EXPECT_EQ(ImageDecode(beyond.data(), 1, 1, palette.data(), 3, scheme, 2), nullptr);
    EXPECT_EQ(ImageDecode(layers.data(), 2, 1, nullptr, 0, scheme, 2), nullptr);
    int outside[1] = {3};
    EXPECT_EQ(ImageDecode(layers.data(), 1, 1, palette.data(), 3, outside, 1), nullptr);
}

TEST(ImageUtilities, InterpolateAndBlursWrapAtTheEdges) {
    Bytes row = {0, 100};
    EXPECT_EQ(ImageInterpolate(row.data(), 0.5f, 0.0f, 2, 1), 50);
    EXPECT_EQ(ImageInterpolate(row.data(), 1.5f, 0.0f, 2, 1), 50);  // wraps to column 0
    EXPECT_EQ(ImageInterpolate(row.data(), 2.0f, 0.0f, 2, 1), 0);   // outside: refused
    Bytes flat(9, 200);
    ImageLowpassBlur(flat.data(), 3, 3, 1);
    // 0.025 x 200 = 5, 0.1 x 200 = 20, 0.5 x 200 = 100: 4 x 5 + 4 x 20 + 100.
    EXPECT_EQ(flat, Bytes(9, 200));
    Bytes in(9, 100), out(9, 0);
    // The work is split into three parts that fill the output together, so all must run before it
    // is compared. A flat 100 comes out as 90.
    for (int part = 0; part < 3; ++part)
        ImageLowpassLowQualityBlur(out.data(), in.data(), 3, 3, part);
    EXPECT_EQ(out, Bytes(9, 90));
    Bytes shifted(4, 80);
    ImageLowpassLowQualityBlur2(shifted.data(), 2, 2);
    EXPECT_EQ(shifted, Bytes(4, 80));
}

TEST(ImageWriteTGA, WritesBgrAndFlippedRowsBelowTheSupportFolder) {
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir dir;
    const int cloud = g_useSteamCloud;
    g_useSteamCloud = 1;  // the path is then taken as given
    std::string path = dir.Join("shot.tga");
    Bytes rgb = {1, 2, 3, 4, 5, 6};
    ImageWriteTGA(path.data(), 1, 2, 3, rgb.data(), false);
    std::string file = dir.ReadFile("shot.tga");
    // The TGA header is 18 bytes, followed by two pixels of three. Byte 2 is the uncompressed
    // true-colour type, bytes 12 and 14 hold the low halves of width and height, and byte 16 the
    // bits per pixel.
    ASSERT_EQ(file.size(), 18u + 6u);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[12], 1);
    EXPECT_EQ(file[14], 2);
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file.substr(18), std::string("\x03\x02\x01\x06\x05\x04", 6));
    // The last argument reverses the order of the rows; within a pixel the bytes are still blue,
    // green, red.
    ImageWriteTGA(path.data(), 1, 2, 3, rgb.data(), true);
    EXPECT_EQ(dir.ReadFile("shot.tga").substr(18), std::string("\x06\x05\x04\x03\x02\x01", 6));
    g_useSteamCloud = cloud;
}

}  // namespace
