// Texture upload against a recording GL table: tiles, the square mip chain
// of packed 16-bit images, S3TC level sizes, cube faces, the generated
// textures and the refusal of records whose sizes do not hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BackEndFixture.h"
#include "COzmTextureBasic.h"
#include "GLDataRecorder.h"
#include "GLRender.h"
#include "OzmImage.h"
#include "OzmNormalMap.h"

namespace {

using gltest::Rec;

// Each test runs between a reset of the back end and another, with the recording table in place
// meanwhile. Teardown undoes the setup in reverse: the table is taken out first, then the back end
// is reset.
class TextureUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBackEnd();
        gltest::Install();
    }
    void TearDown() override {
        gltest::Uninstall();
        ResetBackEnd();
    }

    // A record holding exactly bytes (so a read past them shows under the
    // address sanitizer), one tile, no mip levels, linear filtering.
    static std::unique_ptr<COzmTextureBasic> Texture(const std::vector<uint8_t>& bytes, int w, int h, int bpp) {
        // The buffer's size comes from bytes alone and is not checked against w * h * bpp, which
        // lets the refusal test build records that claim more than they hold. The array form of
        // new matches the delete[] that test uses on m_pImage.
        auto t = std::make_unique<COzmTextureBasic>("uploadtest", "uploadtest");
        t->m_pImage = new unsigned char[bytes.size()];
        std::memcpy(t->m_pImage, bytes.data(), bytes.size());
        t->m_nWidth = w;
        t->m_nHeight = h;
        t->m_nBPP = bpp;
        t->m_bMipMap = false;
        t->m_bFilter = true;
        return t;
    }

    // Byte i holds i * 7 + 3 modulo 256. As 7 is odd, 256 bytes in a row are all different, so a
    // byte tells where in the buffer it came from: offset 0 gives 3, offset 32 gives 227 and
    // offset 40 gives 283 - 256 = 27.
    static std::vector<uint8_t> Counting(size_t n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        return bytes;
    }
};

TEST_F(TextureUploadTest, TilesAreQuartersOfTheImage) {
    // 4 x 4 RGBA: each texel holds its column and row.
    std::vector<uint8_t> image;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.insert(image.end(), {uint8_t(x), uint8_t(y), 9, 255});
    // Every texel is unique in its first two bytes, so a tile cut from the wrong place or with the
    // wrong row step shows as wrong coordinates.
    auto t = Texture(image, 4, 4, 4);
    t->m_nNumX = t->m_nNumY = 2;
    // Clamp value 2 repeats along S and clamps along T, as the wanted parameters below spell out.
    t->m_nClamp = 2;
    for (int tile = 0; tile < 4; ++tile) {
        // Only the levels are dropped between tiles, so levels[0] is the current tile's. The
        // parameters pile up over all four uploads.
        Rec().levels.clear();
        GLRender::CreateTexture(t.get(), false, tile);
        ASSERT_EQ(Rec().levels.size(), 1u);
        const gltest::Level& l = Rec().levels[0];
        EXPECT_EQ(l.width, 2);
        EXPECT_EQ(l.height, 2);
        // Tiles count along a row first: tile 1 starts at column 2, row 0, and tile 2 at column 0,
        // row 2.
        const int left = 2 * (tile % 2), top = 2 * (tile / 2);
        for (int i = 0; i < 4; ++i) {
            // Texel i of the 2 x 2 tile lies at column i % 2 and row i / 2, so the last texel of
            // tile 1 must read column 3, row 1.
            EXPECT_EQ(l.bytes[4 * i], left + i % 2) << tile;
            EXPECT_EQ(l.bytes[4 * i + 1], top + i / 2) << tile;
        }
    }
    // Tile 3 of 2 x 2 is the lower-right quarter: (2, 2) first.
    EXPECT_EQ(Rec().levels[0].bytes[0], 2);
    EXPECT_EQ(Rec().levels[0].bytes[1], 2);
    using Parameters = std::vector<std::pair<unsigned, int>>;
    // The comparison is of whole sequences, so the order of the four calls matters as well as
    // their values.
    const Parameters wanted = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                                          {GL_TEXTURE_WRAP_T, GL_CLAMP},
                                                          {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                                          {GL_TEXTURE_MIN_FILTER, GL_LINEAR}};
    const auto& p = Rec().parameters;
    // The last four entries belong to the last tile, because the list was not cleared in the loop.
    EXPECT_EQ(Parameters(p.end() - 4, p.end()), wanted);
    EXPECT_FALSE(t->IsInvalid());
}

// Each 4-bit channel of a level is the sum of the four source channels
// shifted right by 2, down to 1 x 1, stored with four components.
TEST_F(TextureUploadTest, PackedSixteenBitChainsAreFilteredPerNibble) {
    // Two bytes a texel make 32 bytes; a side of 4 gives the three levels 4, 2 and 1.
    const std::vector<uint8_t> image = Counting(4 * 4 * 2);
    auto t = Texture(image, 4, 4, 2);
    t->m_bMipMap = true;
    GLRender::CreateTexture(t.get(), false, 0);
    ASSERT_EQ(Rec().levels.size(), 3u);
    // Each level is computed from the one before it and not from the source image, so the rounding
    // down of every step carries on into the next, as it must in the uploaded chain.
    std::vector<uint8_t> expected = image;
    for (int level = 0, side = 4; level < 3; ++level, side /= 2) {
        const gltest::Level& l = Rec().levels[static_cast<size_t>(level)];
        EXPECT_EQ(l.level, level);
        EXPECT_EQ(l.width, side);
        EXPECT_EQ(l.components, 4);
        EXPECT_EQ(l.type, static_cast<unsigned>(GL_UNSIGNED_SHORT_4_4_4_4));
        EXPECT_EQ(l.bytes, expected) << level;
        // At the last level side / 2 is 0, so next is empty and the loops below do not run.
        std::vector<uint8_t> next(static_cast<size_t>(side / 2) * (side / 2) * 2);
        for (int y = 0; y < side / 2; ++y)
            for (int x = 0; x < side / 2; ++x)
                for (int b = 0; b < 2; ++b) {
                    int value = 0;
                    // A byte holds two 4-bit channels, so working byte by byte with shifts 0 and 4
                    // covers all four channels whatever the byte order of the 16-bit texel.
                    for (int shift = 0; shift < 8; shift += 4) {
                        int sum = 0;
                        // The first byte of level 1 comes from offsets 0, 2, 8 and 10, which hold
                        // 0x03, 0x11, 0x3B and 0x49. The low nibbles add up to 24 and give 6, the
                        // high ones to 8 and give 2, so the result is 0x26.
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                                sum += expected[((2 * y + dy) * side + 2 * x + dx) * 2 + b] >> shift & 15;
                        // Four nibbles sum to 60 at most, and 60 >> 2 is 15, so a channel cannot
                        // spill into its neighbour.
                        value |= (sum >> 2) << shift;
                    }
                    next[(y * (side / 2) + x) * 2 + b] = static_cast<uint8_t>(value);
                }
        expected = next;
    }
}

// The third argument of CreateTexture picks the path: an update replaces the levels one by one and
// needs a square image for its chain, while a first upload hands the whole image to the GLU
// builder.
TEST_F(TextureUploadTest, UpdatesOfUnevenImagesAreScaledSquareFirst) {
    auto t = Texture(Counting(64 * 32 * 4), 64, 32, 4);
    t->m_bMipMap = true;
    GLRender::CreateTexture(t.get(), true, 0);
    // The chain from 64 down to 1 has the sides 64, 32, 16, 8, 4, 2 and 1, seven levels.
    ASSERT_EQ(Rec().levels.size(), 7u);
    EXPECT_EQ(Rec().levels[0].call, "TexSubImage2D");
    EXPECT_EQ(Rec().levels[0].width, 64);
    EXPECT_EQ(Rec().levels[0].height, 64);
    EXPECT_EQ(Rec().levels[6].width, 1);
    // Without an update the GLU builder takes the image as it is.
    Rec().levels.clear();
    GLRender::CreateTexture(t.get(), false, 0);
    ASSERT_EQ(Rec().levels.size(), 1u);
    EXPECT_EQ(Rec().levels[0].call, "Build2DMipmaps");
    // The height of 32 also shows that the update before it did not write the scaled size back
    // into the record.
    EXPECT_EQ(Rec().levels[0].height, 32);
}

TEST_F(TextureUploadTest, CompressedLevelsFollowTheBlockRule) {
    // S3TC stores blocks of 4 x 4 texels, 8 bytes each in DXT1 (bpp 3 here) and 16 in DXT5 (bpp
    // 4). An 8 x 8 DXT1 level is 2 x 2 blocks, 32 bytes; the levels of side 4, 2 and 1 each still
    // take one whole block of 8.
    const struct {
        int w, h, bpp, mips;
        std::vector<int> sizes;  // bytes of each level uploaded
        int maxLevel;            // -1 when the whole chain is held
    } cases[] = {
        {8, 8, 3, 4, {32, 8, 8, 8}, -1},
        {8, 8, 4, 4, {64, 16, 16, 16}, -1},
        {16, 16, 3, 5, {128, 32, 8, 8, 8}, -1},
        {8, 8, 3, 2, {32, 8}, 1},  // the image holds two levels only
    };
    for (const auto& c : cases) {
        // The whole recording is replaced, parameters included, because the search for the level
        // cap below goes through all of them.
        Rec() = gltest::Recording{};
        // The buffer gets exactly the sum of the listed sizes, 40 bytes for the case with two
        // levels, so a third level would have to be read from past its end.
        int held = 0;
        for (int s : c.sizes)
            held += s;
        auto t = Texture(Counting(static_cast<size_t>(held)), c.w, c.h, c.bpp);
        t->m_bMipMap = true;
        // The compressed size in the record is that of the first level alone; the upload has to
        // work out the later sizes itself.
        t->m_nCompressedSize = c.sizes[0];
        t->m_nMipCount = static_cast<short>(c.mips);
        t->m_eFormat = c.bpp == 4 ? Ozmara::OZM_FORMAT_DXT5 : Ozmara::OZM_FORMAT_DXT1;
        GLRender::CreateTexture(t.get(), false, 0);
        ASSERT_EQ(Rec().levels.size(), c.sizes.size()) << c.w << "x" << c.h;
        int offset = 0, w = c.w, h = c.h;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const gltest::Level& l = Rec().levels[i];
            EXPECT_EQ(l.call, "Compressed");
            EXPECT_EQ(l.width, w);
            EXPECT_EQ(l.height, h);
            EXPECT_EQ(l.format, c.bpp == 4 ? static_cast<unsigned>(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT)
                                           : static_cast<unsigned>(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
            EXPECT_EQ(l.bytes.size(), static_cast<size_t>(c.sizes[i]));
            // The first byte gives away the offset the level was read from: the second DXT1 level
            // of the 8 x 8 image starts at 32 and must begin with 227.
            EXPECT_EQ(l.bytes[0], static_cast<uint8_t>(offset * 7 + 3));
            offset += c.sizes[i];
            // A side halves until it reaches 1 and then stays there, so that no level gets a side
            // of 0.
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        // A mipmapped texture that lacks the end of its chain is incomplete to GL unless
        // GL_TEXTURE_MAX_LEVEL names the last level present, here 1.
        bool capped = false;
        for (const auto& p : Rec().parameters)
            capped |= p.first == GL_TEXTURE_MAX_LEVEL && p.second == c.maxLevel;
        EXPECT_EQ(capped, c.maxLevel >= 0);
    }
}

// The source is a column of six square faces, 2 texels wide and 12 high, with 16 bytes to a face.
TEST_F(TextureUploadTest, CubeFacesGoToTheirFacesTurned) {
    const int side = 2, bpp = 4;
    const std::vector<uint8_t> image = Counting(side * side * 6 * bpp);
    auto t = Texture(image, side, side * 6, bpp);
    t->m_bCube = true;
    GLRender::CreateCubeTexture(t.get(), false, 0);
    ASSERT_EQ(Rec().levels.size(), 6u);
    // GL numbers the cube targets +X, -X, +Y, -Y, +Z, -Z, so the first stored face goes to -X and
    // the second to +X; the other four keep their places.
    const int faces[6] = {1, 0, 2, 3, 4, 5};
    const int turns[6] = {3, 1, 0, 2, 2, 0};
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> face(image.begin() + i * side * side * bpp, image.begin() + (i + 1) * side * side * bpp);
        // The expected bytes come from ImageQuarterRotated itself, so this checks how many quarter
        // turns each face gets and not the turning.
        unsigned char* turned = ImageQuarterRotated(face.data(), side, side, bpp, turns[i]);
        const std::vector<uint8_t> expected(turned, turned + face.size());
        // The call may hand back the buffer it was given, which the vector owns; only a different
        // buffer is freed, and only after its bytes have been copied.
        if (turned != face.data())
            delete[] turned;
        const gltest::Level& l = Rec().levels[static_cast<size_t>(i)];
        EXPECT_EQ(l.target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + faces[i])) << i;
        EXPECT_EQ(l.bytes, expected) << i;
        // The four texels of a face all differ, so a turned face cannot equal its source; this
        // rules out a rotation that does nothing on both sides.
        if (turns[i] != 0) {
            EXPECT_NE(l.bytes, face) << i;
        }
    }
    // Processed cube faces keep their order and are not turned.
    Rec().levels.clear();
    t->m_bProcessed = true;
    GLRender::CreateProcessedCubeTexture(t.get(), false, 0);
    ASSERT_EQ(Rec().levels.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Rec().levels[static_cast<size_t>(i)].target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i));
        // Faces lie 16 bytes apart, so their first bytes are 3, 115, 227, 83, 195 and 51, enough
        // to tell all six apart.
        EXPECT_EQ(Rec().levels[static_cast<size_t>(i)].bytes[0], image[static_cast<size_t>(i * side * side * bpp)]);
    }
}

TEST_F(TextureUploadTest, GeneratedTextures) {
    GLRender::InitAttenuationTexture();
    ASSERT_EQ(Rec().levels.size(), 1u);
    EXPECT_NE(GLRender::cm_tidAttenuationTexture, 0u);
    // The record of what unit 0 has bound must name the new texture, or a later bind that trusts
    // the record could be skipped wrongly.
    EXPECT_EQ(GLRender::cm_nGLCurrentTID[0], GLRender::cm_tidAttenuationTexture);
    // Both a and the texel helper refer into the recording, so they are used up before the next
    // upload adds to it.
    const gltest::Level& a = Rec().levels[0];
    ASSERT_EQ(a.width, 64);
    auto texel = [&](int row, int column) { return &a.bytes[static_cast<size_t>(row * 64 + column) * 4]; };
    // The light is full at the centre, down to 1 near the corner and 0 on the border row, with
    // alpha at 255 throughout these samples.
    EXPECT_EQ(std::vector<uint8_t>(texel(32, 32), texel(32, 32) + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(texel(1, 1), texel(1, 1) + 4), (std::vector<uint8_t>{1, 1, 1, 255}));
    EXPECT_EQ(std::vector<uint8_t>(texel(0, 40), texel(0, 40) + 4), (std::vector<uint8_t>{0, 0, 0, 255}));

    // Zero marks the table as not built; the second call then finds it set and uploads nothing,
    // which leaves two levels counting the attenuation texture.
    GLRender::lookup = 0;
    GLRender::MakeLookUpTexture(5);
    GLRender::MakeLookUpTexture(5);
    ASSERT_EQ(Rec().levels.size(), 2u);  // built once
    const gltest::Level& l = Rec().levels[1];
    EXPECT_EQ(l.format, static_cast<unsigned>(GL_LUMINANCE_ALPHA));
    // A texel is a luminance and an alpha byte in rows of 256. Luminance follows the column, here
    // 128, and alpha the row raised to the exponent, full in row 255.
    EXPECT_EQ(l.bytes[(255 * 256 + 128) * 2], 128);
    EXPECT_EQ(l.bytes[(255 * 256 + 128) * 2 + 1], 255);
    // Row 128 gives (128 / 255)^5 * 255.99, about 8.16, stored as 8. The factor 255.99 lets 1.0
    // become 255 without overflowing the byte.
    EXPECT_EQ(l.bytes[(128 * 256) * 2 + 1], static_cast<uint8_t>(std::pow(128 / 255.0f, 5.0f) * 255.99f));
    // The name is a global, so it is cleared again to keep this table from counting as built later
    // on.
    GLRender::lookup = 0;

    Rec().levels.clear();
    GLRender::MakeNormalizationCubeMap(4);
    ASSERT_EQ(Rec().levels.size(), 6u);
    // Face +X points along +x: red high, the others near the middle.
    EXPECT_GT(Rec().levels[0].bytes[(1 * 4 + 1) * 3], 230);
    EXPECT_EQ(Rec().levels[5].target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z));
}

// A bump map's height field becomes a BGRA normal map with its chain down
// to 1 x 1; a side one more than a power of two is cut to it, other sizes
// upload nothing.
TEST_F(TextureUploadTest, HeightFieldsBecomeNormalMapChains) {
    // Detection installs the back end's normal-map uploader.
    GLExtensionLists lists{nullptr, nullptr, nullptr};
    GLRender::SetExtensionLists(&lists);
    OzmInitExtensions();
    ASSERT_NE(g_pOzmNormalMapUploader, nullptr);
    // Anything recorded during detection is dropped, so the count below is of the normal map's
    // levels alone.
    Rec().levels.clear();
    std::vector<uint8_t> flat(9 * 9, 100);
    // The sizes are passed by reference and come back cut: 9 is 8 + 1, so w reads 8 afterwards and
    // the chain is 8, 4, 2, 1.
    int w = 9, h = 9;
    ASSERT_EQ(BuildTextureNormalMap(flat.data(), 2.0f, w, h, 1, 0, false), 1);
    EXPECT_EQ(w, 8);
    ASSERT_EQ(Rec().levels.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const gltest::Level& l = Rec().levels[i];
        EXPECT_EQ(l.width, 8 >> i);
        EXPECT_EQ(l.format, static_cast<unsigned>(GL_BGRA));
        EXPECT_EQ(l.components, static_cast<int>(GL_RGBA8));
    }
    // A flat field points straight up: byte 0 high, the others at the middle.
    EXPECT_EQ(Rec().levels[0].bytes[0], 255);
    EXPECT_EQ(Rec().levels[0].bytes[1], 128);
    EXPECT_EQ(Rec().levels[0].bytes[2], 128);
    Rec().levels.clear();
    // Both sizes are set anew because the first build changed them. 6 is neither a power of two
    // nor one more than one, so the height of 8 does not help and the result is 0.
    w = 6;
    h = 8;
    EXPECT_EQ(BuildTextureNormalMap(flat.data(), 2.0f, w, h, 1, 0, false), 0);
    EXPECT_TRUE(Rec().levels.empty());

    // Through the upload of a bump-mapped texture, with llvmpipe's word
    // (bump mapping available).
    GLRender::existingextensions = 0x7B7EC177u;
    // The reset follows the write to existingextensions, so that the queries made during the
    // upload meet the new word.
    OzmResetCapabilityQueries();
    auto t = Texture(flat, 9, 9, 1);
    // The record has mipmaps off, so a plain upload would leave one level; four levels show that
    // the height field went through the normal map.
    t->m_nBumpMapKind = 1;
    GLRender::CreateTexture(t.get(), false, 0);
    EXPECT_EQ(Rec().levels.size(), 4u);
}

// Records whose sizes do not describe what they hold are refused whole:
// nothing reaches the GL and the texture draws as the null texture.
TEST_F(TextureUploadTest, HostileRecordsAreRefused) {
    using Upload = void (*)(COzmTexture*, bool, int);
    // One row is one broken record. The upload is a plain function pointer, since the four entry
    // points share a signature.
    const struct {
        const char* name;
        int w, h, bpp;
        // What the buffer really holds, apart from what the sizes claim. The 32768 x 32768 record
        // claims 2^32 bytes, which wraps to 0 in 32 bits, and holds 16.
        size_t bytes;
        // Runs on the finished record before the upload. The edit that removes the image also sets
        // the pointer to null, so nothing is left pointing at the freed array.
        std::function<void(COzmTextureBasic&)> edit;
        Upload upload;
        // Tiles count from 0, so with 2 x 2 tiles the first one past the end is 4, and with two
        // tiles it is 2.
        int tile;
    } cases[] = {
        {"no image", 4, 4, 4, 64, [](COzmTextureBasic& t) { delete[] t.m_pImage; t.m_pImage = nullptr; },
         GLRender::CreateTexture, 0},
        {"zero width", 0, 4, 4, 64, {}, GLRender::CreateTexture, 0},
        {"five bytes a texel", 4, 4, 5, 64, {}, GLRender::CreateTexture, 0},
        {"NumX 0", 4, 4, 4, 64, [](COzmTextureBasic& t) { t.m_nNumX = 0; }, GLRender::CreateTexture, 0},
        {"more tiles than texels", 4, 4, 4, 64, [](COzmTextureBasic& t) { t.m_nNumY = 8; }, GLRender::CreateTexture, 0},
        {"tile past the end", 4, 4, 4, 64, [](COzmTextureBasic& t) { t.m_nNumX = t.m_nNumY = 2; },
         GLRender::CreateTexture, 4},
        {"negative tile", 4, 4, 4, 64, {}, GLRender::CreateTexture, -1},
        {"short compressed buffer", 64, 64, 3, 8,
         [](COzmTextureBasic& t) {
             // A 64 x 64 DXT1 level is 16 x 16 blocks of 8 bytes, 2048 in all, against the 8 given
             // here.
             t.m_nCompressedSize = 8;
             t.m_bMipMap = true;
         },
         GLRender::CreateTexture, 0},
        {"compressed format not S3TC", 4, 4, 3, 8,
         [](COzmTextureBasic& t) {
             // Eight bytes are right for one 4 x 4 DXT1 block, which leaves the format as the only
             // reason to refuse.
             t.m_nCompressedSize = 8;
             t.m_eFormat = Ozmara::OZM_FORMAT_RGB;
         },
         GLRender::CreateTexture, 0},
        {"size past a gigabyte", 1 << 15, 1 << 15, 4, 16, {}, GLRender::CreateTexture, 0},
        {"tiled 3D", 4, 4, 1, 16,
         [](COzmTextureBasic& t) {
             t.m_nDepth = 4;
             t.m_nNumX = 2;
         },
         GLRender::CreateTexture, 0},
        {"processed tile past the end", 8, 8, 3, 48, [](COzmTextureBasic& t) { t.m_nNumX = 2; },
         GLRender::CreateProcessedTexture, 2},
        {"processed chain longer than 1 x 1", 4, 4, 4, 64,
         [](COzmTextureBasic& t) {
             t.m_bMipMap = true;
             // A 4 x 4 image has three levels, 4, 2 and 1, so twelve cannot exist.
             t.m_nMipCount = 12;
         },
         GLRender::CreateProcessedTexture, 0},
        {"processed compressed first level too short", 8, 8, 3, 16,
         [](COzmTextureBasic& t) { t.m_nCompressedSize = 16; }, GLRender::CreateProcessedTexture, 0},
        {"cube not six faces", 2, 10, 4, 80, {}, GLRender::CreateCubeTexture, 0},
        {"cube faces not square", 4, 12, 4, 192, {}, GLRender::CreateCubeTexture, 0},
        {"processed cube of two bytes", 2, 12, 2, 48, {}, GLRender::CreateProcessedCubeTexture, 0},
        {"processed cube chain too long", 2, 12, 4, 96,
         [](COzmTextureBasic& t) {
             t.m_bMipMap = true;
             // Faces of 2 x 2 have two levels, one fewer than claimed.
             t.m_nMipCount = 3;
         },
         GLRender::CreateProcessedCubeTexture, 0},
    };
    for (const auto& c : cases) {
        Rec() = gltest::Recording{};
        auto t = Texture(Counting(c.bytes), c.w, c.h, c.bpp);
        // Rows that need no edit hold an empty std::function, and calling one would throw.
        if (c.edit)
            c.edit(*t);
        c.upload(t.get(), false, c.tile);
        // Both halves are needed: an upload could stop without marking the record, or mark it
        // after some levels had already gone out.
        EXPECT_TRUE(Rec().levels.empty()) << c.name;
        EXPECT_TRUE(t->IsInvalid()) << c.name;
    }
}

}  // namespace
