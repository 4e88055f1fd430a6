/*
 * Checks how CResTPC finds its way through a TPC file: a 128-byte header, the pixel data of every
 * mip level, then the parameter text. The text's place is not given but follows from the sizes, so
 * the first test compares the computed positions with files from WriteTpc, and the second gives
 * files whose data is too short for their headers.
 */
#include <gtest/gtest.h>

#include <string>

#include "CResTPC.h"
#include "ImageWriter.h"

namespace {

using qeltest::TpcImage;

// dataSize is what the header says and dataBytes is how much data really follows; they are
// separate so that a case can make them disagree.
TpcImage Texture(uint32_t dataSize, uint16_t width, uint16_t height, uint8_t encoding, uint8_t mips,
                 size_t dataBytes, const std::string& txi = "mipmap 1\n") {
    TpcImage image;
    image.dataSize = dataSize;
    image.attrib = 0.5f;
    image.width = width;
    image.height = height;
    image.encoding = encoding;
    image.mipCount = mips;
    image.data = std::string(dataBytes, '\x5A');
    image.txi = txi;
    return image;
}

int Service(CResTPC& res, std::string& bytes) {
    res.m_pResource = bytes.data();
    res.m_nSize = static_cast<uint32_t>(bytes.size());
    return res.OnResourceServiced();
}

TEST(CResTPC, FindsTheParameterTextAfterEveryMipLevel) {
    struct Case {
        const char* what;
        TpcImage image;
        int encoding;   // as reported; -1 when left unchanged
        uint32_t size;  // GetTPCSize
    };
    // The height 1536 is 6 x 256, so the image is six square faces. A face has 32768 bytes at the
    // top level and 32 x 32 blocks of 8 bytes at the next, which gives 245760 bytes for the six.
    const uint32_t cube = 6 * 32768 + 6 * 32 * 32 * 8;
    // A dataSize of 0 means uncompressed, and then GetTPCSize is the sum over the levels: 4 x 4 at
    // 4 bytes gives 64 + 16 + 4 = 84. Compressed levels never go below one block, hence 64 + 16 +
    // 16 for 8 x 8.
    const Case cases[] = {
        {"compressed cube, 8-byte blocks", Texture(32768, 256, 1536, 2, 2, cube), 3, 32768},
        {"compressed, 16-byte blocks", Texture(64, 8, 8, 4, 3, 64 + 16 + 16), 4, 64},
        {"compressed, one mip", Texture(64, 8, 8, 4, 1, 64), 4, 64},
        {"uncompressed, 4 bytes a pixel", Texture(0, 4, 4, 4, 3, 64 + 16 + 4), 4, 84},
        {"uncompressed, 1 byte a pixel", Texture(0, 8, 2, 1, 2, 16 + 4), 1, 20},
        {"uncompressed tall cube", Texture(0, 2, 12, 2, 2, 72 + 18), 3, 90},
        {"no encoding bit: 4 bytes, encoding kept", Texture(0, 2, 2, 0, 1, 16), -1, 16},
        {"no mip levels", Texture(0, 2, 2, 4, 0, 0), 4, 0},
        {"zero width compressed", Texture(16, 0, 4, 4, 1, 16), 4, 16},
        {"no parameter text", Texture(0, 2, 2, 4, 1, 16, ""), 4, 16},
    };
    for (const Case& c : cases) {
        std::string bytes = qeltest::WriteTpc(c.image);
        CResTPC res;
        ASSERT_EQ(Service(res, bytes), 1) << c.what;
        const char* data = bytes.data() + 128;
        EXPECT_EQ(static_cast<const void*>(res.GetTPCDataPtr()), data) << c.what;
        EXPECT_EQ(static_cast<const void*>(res.GetTPCTXIPtr()), data + c.image.data.size()) << c.what;
        EXPECT_EQ(res.GetTPCTXISize(), c.image.txi.size()) << c.what;
        EXPECT_EQ(res.GetTPCSize(), c.size) << c.what;
        // The starting values differ from the expected results, so a value that is not written
        // shows up. Only encoding may keep its -1, when the header has no encoding bit.
        int width = 0, height = 0, encoding = -1, mips = 0;
        uint32_t dataSize = 1, computed = 1, txiSize = 0;
        float attrib = 0;
        ASSERT_EQ(res.GetTPCAttrib(width, height, encoding, dataSize, computed, txiSize, attrib, mips), 1);
        EXPECT_EQ(width, c.image.width) << c.what;
        EXPECT_EQ(height, c.image.height) << c.what;
        EXPECT_EQ(encoding, c.encoding) << c.what;
        EXPECT_EQ(dataSize, c.image.dataSize) << c.what;
        EXPECT_EQ(computed, c.image.dataSize ? 0u : c.image.data.size()) << c.what;
        EXPECT_EQ(txiSize, c.image.txi.size()) << c.what;
        EXPECT_EQ(attrib, 0.5f) << c.what;
        EXPECT_EQ(mips, c.image.mipCount) << c.what;
        EXPECT_EQ(res.OnResourceServiced(), 1) << c.what;
        res.OnResourceFreed();
        EXPECT_EQ(res.GetTPCAttrib(width, height, encoding, dataSize, computed, txiSize, attrib, mips), 0);
    }
}

TEST(CResTPC, RefusesMipLevelsPastTheData) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cases that are one byte short carry no parameter text, since its bytes would otherwise
    // fill the gap. In the huge ones, six faces of 0xFFFFFFFF bytes or 65535 x 65535 x 4 exceed 32
    // bits.
    const Case cases[] = {
        {"header cut", qeltest::WriteTpc(Texture(0, 1, 1, 1, 1, 1, "")).substr(0, 127)},
        {"uncompressed one byte short", qeltest::WriteTpc(Texture(0, 4, 4, 4, 3, 83, ""))},
        {"compressed cube one byte short",
         qeltest::WriteTpc(Texture(32768, 256, 1536, 2, 2, 6 * 32768 + 6 * 32 * 32 * 8 - 1, ""))},
        {"huge top level", qeltest::WriteTpc(Texture(0xFFFFFFFF, 4, 24, 4, 255, 16))},
        {"huge uncompressed", qeltest::WriteTpc(Texture(0, 65535, 65535, 4, 255, 16))},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        CResTPC res;
        EXPECT_EQ(Service(res, bytes), 0) << c.what;
        EXPECT_EQ(res.GetTPCDataPtr(), nullptr) << c.what;
        EXPECT_EQ(res.GetTPCTXIPtr(), nullptr) << c.what;
    }
    CResTPC none;
    EXPECT_EQ(none.OnResourceServiced(), 0);
}

}  // namespace
