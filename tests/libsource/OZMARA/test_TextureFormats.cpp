/*
 * Writes small image files with chosen headers into a scratch folder and reads them back through
 * the image readers, checking pixels, sizes and refusals. The fixture enters that folder before
 * each test, so the bare names passed to the readers resolve there. Returned buffers go through
 * one helper that copies and frees them, so pixels can be compared as strings. Valid images come
 * first, then headers whose sizes do not fit the bytes behind them, then names that point outside
 * the folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImageWriter.h"
#include "OzmImageRead.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace {

// A scratch working folder the default readers open their files in.
class TextureFiles : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no reader runs against a folder that
    // was not entered.
    void SetUp() override { ASSERT_TRUE(m_folder.Enter(m_dir.Path())); }
    void TearDown() override { m_folder.Leave(); }
    void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(m_dir.WriteFile(name, bytes)); }

    // Declared before m_folder and so destroyed after it; TearDown has already left the folder by
    // then.
    qeltest::TempDir m_dir;
    qeltest::WorkingFolder m_folder;
};

// Takes ownership of a new[] buffer and returns its first size bytes. Null becomes an empty
// string, so a failed read shows up as a mismatch, not a crash. The size is not checked here: it
// must not exceed what the reader allocated.
std::string TextureFormatsBytes(unsigned char* image, size_t size) {
    std::unique_ptr<unsigned char[]> owned(image);
    return image == nullptr ? std::string() : std::string(reinterpret_cast<char*>(image), size);
}

TEST_F(TextureFiles, TgaComesOutInRgbOrder) {
    qeltest::TgaImage tga;
    tga.width = 2;
    tga.height = 1;
    tga.depth = 32;
    // Two pixels of four bytes. The first and third byte of each trade places: 01 02 03 04 is read
    // as 03 02 01 04.
    tga.pixels = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    Write("rgba.tga", qeltest::WriteTga(tga));
    // Still 2 x 1, now two bytes a pixel, so "abcd" is the whole image and must come back
    // unswapped.
    tga.depth = 16;
    tga.pixels = "abcd";
    Write("short.tga", qeltest::WriteTga(tga));
    char name[] = "rgba";
    int w = 0, h = 0, bpp = 0;
    EXPECT_EQ(TextureFormatsBytes(ImageRead(name, &w, &h, &bpp), 8),
              std::string("\x03\x02\x01\x04\x07\x06\x05\x08", 8));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(bpp, 4);
    char shortName[] = "short.tga";
    EXPECT_EQ(TextureFormatsBytes(ImageReadTGA(shortName, &w, &h, &bpp), 4), "abcd");
    EXPECT_EQ(bpp, 2);
    EXPECT_EQ(ImageReadHeader(name, &w, &h, &bpp), 1);
    char missing[] = "none";
    EXPECT_EQ(ImageReadHeader(missing, &w, &h, &bpp), 0);
    // The width was 2 after the reads above, so 0 shows that a failed header read clears it.
    EXPECT_EQ(w, 0);
}

TEST_F(TextureFiles, CompressedContainerReadsTheWholeChain) {
    // 4 x 4 DXT1: 8 + 8 + 8 bytes (4 x 4, 2 x 2, 1 x 1).
    Write("dxt.dds", qeltest::WriteDds(4, 4, 3, 8, 0.75f, std::string(8, 'a') + std::string(8, 'b') +
                                                          std::string(8, 'c')));
    // 1 x 1 DXT5 holds only its first level.
    Write("one.dds", qeltest::WriteDds(1, 1, 4, 16, 1.0f, std::string(16, 'z')));
    char dxt[] = "dxt", one[] = "one";
    int w = 0, h = 0, bpp = 0, first = 0;
    float alpha = 0.0f;
    EXPECT_EQ(TextureFormatsBytes(ImageReadS3TC(dxt, &w, &h, &bpp, &first, &alpha), 24),
              std::string(8, 'a') + std::string(8, 'b') + std::string(8, 'c'));
    // The size of the first level alone, 8 of the 24 bytes returned.
    EXPECT_EQ(first, 8);
    EXPECT_EQ(alpha, 0.75f);
    EXPECT_EQ(TextureFormatsBytes(ImageReadS3TC(one, &w, &h, &bpp, &first, &alpha), 16),
              std::string(16, 'z'));
    EXPECT_EQ(ImageReadS3TCHeader(one, &w, &h, &bpp, &first, &alpha), 1);
    EXPECT_EQ(bpp, 4);
}

TEST_F(TextureFiles, SixteenBitAndLayeredImages) {
    Write("sixteen.4pc", qeltest::Write4pc(2, 1, 0.5f, 2, "wxyz"));
    Write("layers.plt", qeltest::WritePlt(1, 2, 0, "pqrs", 9));
    char sixteen[] = "sixteen", layers[] = "layers";
    // Starts at -1 so that the 2 checked below must have been written by the reader.
    int w = 0, h = 0, format = -1, third = 0;
    float alpha = 0.0f;
    EXPECT_EQ(TextureFormatsBytes(ImageRead16bit(sixteen, &w, &h, &alpha, &format), 4), "wxyz");
    EXPECT_EQ(format, 2);
    EXPECT_EQ(alpha, 0.5f);
    EXPECT_EQ(ImageRead16bitHeader(sixteen, &w, &h, &alpha, &format), 1);
    EXPECT_EQ(TextureFormatsBytes(ImageReadPLT(layers, &w, &h, &third), 4), "pqrs");
    EXPECT_EQ(h, 2);
    EXPECT_EQ(third, 9);
    char bpp = 0, mips = 0;
    int size = 0;
    // The name exists as a 4PC file, yet the processed readers give null and 0 for it.
    EXPECT_EQ(ImageReadProcessed(sixteen, &w, &h, &bpp, &size, &size, &size, &alpha, &mips), nullptr);
    EXPECT_EQ(ImageReadProcessedHeader(sixteen, &w, &h, &bpp, &size, &size, &alpha, &mips), 0);
}

TEST_F(TextureFiles, HostileHeadersAreRefused) {
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
    };
    // 65535 x 65535 x 4 is 17179344900 bytes, which neither the four bytes present nor a 32-bit
    // size can hold.
    qeltest::TgaImage huge;
    huge.width = 0xFFFF;
    huge.height = 0xFFFF;
    huge.depth = 32;
    huge.pixels = "tiny";
    // 3 x 1 x 5 is 15 bytes and all are present, so the depth is the only thing left to refuse.
    qeltest::TgaImage wide;
    wide.width = 3;
    wide.height = 1;
    wide.depth = 40;
    wide.pixels = std::string(15, 'x');
    // Some sizes are merely too large, such as 1000 x 1000 x 2 bytes against two present. Others
    // wrap: 0x80000000 x 2 is 0 in 32 bits, so a check made after a 32-bit multiplication would
    // pass.
    const Case cases[] = {
        {"TGA pixels past the file", "a.tga", qeltest::WriteTga(huge)},
        {"TGA of five bytes a pixel", "b.tga", qeltest::WriteTga(wide)},
        {"DDS first level above its blocks", "c.dds", qeltest::WriteDds(4, 4, 3, 4096, 1.0f, std::string(24, 'q'))},
        {"DDS chain past the file", "d.dds", qeltest::WriteDds(64, 64, 4, 1024, 1.0f, std::string(1024, 'q'))},
        {"DDS dimension overflow", "e.dds", qeltest::WriteDds(0x7FFFFFFF, 0x7FFFFFFF, 4, 16, 1.0f, "")},
        {"DDS negative size", "f.dds", qeltest::WriteDds(0xFFFFFFF0, 4, 4, 16, 1.0f, std::string(64, 'q'))},
        {"4PC pixels past the file", "g.4pc", qeltest::Write4pc(1000, 1000, 1.0f, 0, "ab")},
        {"4PC dimension overflow", "h.4pc", qeltest::Write4pc(0x80000000, 2, 1.0f, 0, "ab")},
        {"PLT pixels past the file", "i.plt", qeltest::WritePlt(100, 100, 0, "ab")},
        {"DDS header cut", "j.dds", std::string(10, '\x01')},
    };
    for (const Case& c : cases) {
        Write(c.file, c.bytes);
        std::string name = c.file;
        name = name.substr(0, name.find('.'));
        int w = 0, h = 0, bpp = 0, first = 0, format = 0;
        float alpha = 0.0f;
        unsigned char* image = nullptr;
        if (std::string(c.file).find(".tga") != std::string::npos)
            image = ImageRead(name.data(), &w, &h, &bpp);
        else if (std::string(c.file).find(".dds") != std::string::npos)
            image = ImageReadS3TC(name.data(), &w, &h, &bpp, &first, &alpha);
        else if (std::string(c.file).find(".4pc") != std::string::npos)
            image = ImageRead16bit(name.data(), &w, &h, &alpha, &format);
        else
            image = ImageReadPLT(name.data(), &w, &h, &bpp);
        EXPECT_EQ(image, nullptr) << c.what;
        // Frees a buffer that was returned against expectation, since EXPECT_EQ lets the loop go
        // on; for null it does nothing.
        delete[] image;
    }
}

TEST_F(TextureFiles, NamesThatLeaveTheFolderOpenNothing) {
    Write("sub/pic.tga", "");
    char up[] = "../pic", absolute[] = "/etc/passwd", empty[] = "";
    int w = 0, h = 0, bpp = 0;
    EXPECT_EQ(ImageRead(up, &w, &h, &bpp), nullptr);
    EXPECT_EQ(ImageRead(absolute, &w, &h, &bpp), nullptr);
    EXPECT_EQ(ImageRead(empty, &w, &h, &bpp), nullptr);
    EXPECT_EQ(ImageRead(nullptr, &w, &h, &bpp), nullptr);
}

}  // namespace
