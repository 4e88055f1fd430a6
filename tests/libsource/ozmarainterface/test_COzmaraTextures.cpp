/*
 * Checks the holders that each load one texture or text resource and expose its data and
 * attributes. The fixture writes well-formed and deliberately odd images to the override
 * directory; a test builds a holder by name, may read the header first, then calls Load before it
 * asks for data. While a holder is loaded its data pointer is registered, and Unload must take
 * that entry away.
 */
#include <gtest/gtest.h>

#include <string>

#include "../qelresman/test_CQelResManFixture.h"
#include "COzmaraTextures.h"
#include "ImageWriter.h"

namespace {

class HolderTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        qeltest::TpcImage cube;  // 64 x 384 DXT1: six faces of 64 x 64, two levels
        // One 64 x 64 DXT1 face takes 64 * 64 / 2 = 2048 bytes and its 32 x 32 level 512, so six
        // faces need 15360 bytes.
        cube.dataSize = 2048;
        cube.width = 64;
        cube.height = 384;
        cube.encoding = 2;
        cube.mipCount = 2;
        cube.data = std::string((2048 + 512) * 6, 'c');
        cube.txi = "cube 1\n";
        Write("override/sky.tpc", qeltest::WriteTpc(cube));
        qeltest::TpcImage rgb = cube;  // encoding 2 without a data size: RGB
        rgb.dataSize = 0;
        // The height has to come down from the copied 384, or the image would still have the 6 to
        // 1 shape of a cube.
        rgb.height = 64;
        rgb.mipCount = 1;
        rgb.data = std::string(64 * 64 * 3, 'r');
        rgb.txi = "";
        Write("override/flat.tpc", qeltest::WriteTpc(rgb));
        qeltest::TgaImage tga;
        tga.width = 1;
        tga.height = 1;
        tga.depth = 24;
        tga.pixels = "\x01\x02\x03";
        Write("override/pic.tga", qeltest::WriteTga(tga));
        tga.depth = 16;
        tga.pixels = "ab";
        Write("override/sixteen.tga", qeltest::WriteTga(tga));
        // A 4 x 4 DXT1 level is one block of 8 bytes, and the 24 bytes hold three such blocks. The
        // second file claims a first level of 9999 bytes, more than it has, and must not load.
        Write("override/dxt.dds", qeltest::WriteDds(4, 4, 3, 8, 1.0f, std::string(24, 'd')));
        Write("override/lying.dds", qeltest::WriteDds(4, 4, 3, 9999, 1.0f, std::string(24, 'd')));
        Write("override/words.txi", "mipmap 0\n");
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
};

TEST_F(HolderTest, ProcessedTexturesReportCubesAndEncodings) {
    COzmaraProcessedTexture sky(CResRef("sky"), 0);
    int w = 0, h = 0, compressed = 0, uncompressed = 0, txi = 0;
    char bpp = 0, mips = 0;
    float alpha = 0.0f;
    ASSERT_EQ(sky.ReadProcessedTextureHeader(&w, &h, &bpp, &compressed, &uncompressed, &alpha, &mips), 1);
    EXPECT_EQ(h / w, 6);
    EXPECT_EQ(bpp, 3);
    // The two sizes tell the encodings apart: here the compressed one is set and the other is 0,
    // while flat below has 0 and 64 * 64 * 3 = 12288.
    EXPECT_EQ(compressed, 2048);  // DXT1
    EXPECT_EQ(uncompressed, 0);
    ASSERT_EQ(sky.Load(), 1);
    EXPECT_EQ(sky.GetTextureSize(), (2048u + 512u) * 6u);
    ASSERT_EQ(sky.GetProcessedTextureAttrib(&w, &h, &bpp, &compressed, &uncompressed, &txi, &alpha, &mips), 1);
    // Seven characters, with the newline counted.
    EXPECT_EQ(txi, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sky.GetProcessedTextureTXIPtr()), 7), "cube 1\n");
    const COzmaraHolderRecord* record = OzmaraHolderRecordOf(sky.GetProcessedTextureDataPtr());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_nType, 3007);
    EXPECT_EQ(record->m_pHolder, &sky);
    EXPECT_EQ(sky.GetPtrToResHelperInfo(), record);
    // Saved before Unload because the getter returns null afterwards; it is then used only as a
    // lookup key.
    const unsigned char* data = sky.GetProcessedTextureDataPtr();
    sky.Unload();
    EXPECT_EQ(OzmaraHolderRecordOf(data), nullptr);
    EXPECT_EQ(sky.GetProcessedTextureDataPtr(), nullptr);

    COzmaraProcessedTexture flat(CResRef("flat"), 0);
    ASSERT_EQ(flat.ReadProcessedTextureHeader(&w, &h, &bpp, &compressed, &uncompressed, &alpha, &mips), 1);
    EXPECT_EQ(compressed, 0);  // RGB
    EXPECT_EQ(uncompressed, 64 * 64 * 3);
    ASSERT_EQ(flat.Load(), 1);
    EXPECT_EQ(flat.GetProcessedTextureDataSize(), 64u * 64u * 3u);
}

TEST_F(HolderTest, TexturesAndContainersCheckTheirFormat) {
    COzmaraTexture pic(CResRef("pic"), 0);
    int w = 0, h = 0, bpp = 0;
    ASSERT_EQ(pic.ReadTextureHeader(&w, &h, &bpp), 1);
    EXPECT_EQ(bpp, 3);
    ASSERT_EQ(pic.Load(), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(pic.GetTextureDataPtr()), 3), "\x03\x02\x01");
    pic.Unload();
    // Demanded again from the kept data: still in RGB order.
    ASSERT_EQ(pic.Load(), 1);
    // The swap to RGB must happen once per read of the file: swapping the kept bytes again would
    // give 1, 2, 3.
    EXPECT_EQ(std::string(static_cast<const char*>(pic.GetTextureDataPtr()), 3), "\x03\x02\x01");
    pic.Unload();

    COzmaraTexture sixteen(CResRef("sixteen"), 0);
    // A refused format must also leave no data pointer behind.
    EXPECT_EQ(sixteen.Load(), 0);  // 16 bits a pixel
    EXPECT_EQ(sixteen.GetTextureDataPtr(), nullptr);

    COzmaraCompressedTexture dxt(CResRef("dxt"), 0);
    ASSERT_EQ(dxt.Load(), 1);
    unsigned uw = 0, uh = 0, first = 0;
    unsigned char ubpp = 0;
    float alpha = 0.0f;
    ASSERT_EQ(dxt.GetCompressedTextureAttrib(&uw, &uh, &ubpp, &first, &alpha), 1);
    EXPECT_EQ(first, 8u);
    ASSERT_NE(OzmaraHolderRecordOf(dxt.GetCompressedTextureDataPtr()), nullptr);
    EXPECT_EQ(OzmaraHolderRecordOf(dxt.GetCompressedTextureDataPtr())->m_nType, 2033);
    COzmaraCompressedTexture lying(CResRef("lying"), 0);
    EXPECT_EQ(lying.Load(), 0);

    COzmaraTXI words(CResRef("words"), 0);
    ASSERT_EQ(words.Load(), 1);
    EXPECT_EQ(std::string(words.GetTXIDataPtr(), words.GetTXIDataSize()), "mipmap 0\n");
    COzmaraTXI none(CResRef("none"), 0);
    EXPECT_EQ(none.Load(), 0);
}

}  // namespace
