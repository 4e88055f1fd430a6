// The 2D GUI layer on a real llvmpipe context: nested viewports with their
// alphas, the flip and quarter-turn table read back from a 2 x 2 texture,
// tiled fills drawn as one list, a group of dots drawn as one picture, and "Hi" in a test font covering the
// pixels its glyph quads should.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../BackEndFixture.h"
#include "../GuiRecorder.h"
#include "COzmGUIImage.h"
#include "COzmGUIQuadGroup.h"
#include "COzmGUIString.h"
#include "COzmTexture.h"
#include "DeviceGlTest.h"
#include "OzmImageRead.h"
#include "OzmResource.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Test images by name, four bytes a pixel with the bottom row first. The raster callbacks capture
// nothing, so they reach their data through static storage like this.
std::map<std::string, std::vector<uint8_t>>& Images() {
    static std::map<std::string, std::vector<uint8_t>> images;
    return images;
}
// The side of each square image. Every name put into Images needs an entry here too: the callback
// looks it up with operator[], which would quietly make a size of 0.
std::map<std::string, int>& Sizes() {
    static std::map<std::string, int> sizes;
    return sizes;
}

class GuiGlTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before any GL work is done.
        if (IsSkipped())
            return;
        ResetBackEnd();
        // The maps are static and still hold the images of the previous test.
        Images().clear();
        Sizes().clear();
        guitest::Texts().clear();
        // Unknown names give null. A known one gives a new[] copy, so the receiver owns its bytes
        // and the stored image stays intact for another load.
        OzmGetRaster = [](char* name, int* w, int* h, int* bpp) -> unsigned char* {
            auto it = Images().find(name);
            if (it == Images().end())
                return nullptr;
            *w = *h = Sizes()[name];
            *bpp = 4;
            auto* bytes = new unsigned char[it->second.size()];
            std::memcpy(bytes, it->second.data(), it->second.size());
            return bytes;
        };
        // Supplies no processed image for any name.
        OzmGetProcessedRaster = [](char*, int*, int*, char*, int*, int*, int*, float*, char*) -> unsigned char* {
            return nullptr;
        };
        // Only .txi texts are served, and the pointer leads straight into the string held by
        // Texts(). That entry must not be changed or erased while the pointer is in use.
        OzmGetResource = [](char* name, char* extension, int* size) -> void* {
            auto it = guitest::Texts().find(name);
            if (std::strcmp(extension, ".txi") != 0 || it == guitest::Texts().end())
                return nullptr;
            *size = static_cast<int>(it->second.size());
            return const_cast<char*>(it->second.data());
        };
        // Nothing to free, since the text still belongs to Texts().
        OzmReleaseResource = [](void*, int) {};
        ASSERT_NE(Start(), nullptr);
        // Opaque black is the background that the tests compare uncovered pixels with.
        Gl<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(0, 0, 0, 1);
        Gl<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
        Gl<void(APIENTRY*)(GLenum)>("glEnable")(GL_TEXTURE_2D);
    }
    // Runs even when a test stopped at a failed ASSERT, perhaps with a layer open or quads still
    // queued. The batch and viewport statics are therefore set back by hand, or the next test
    // would begin with leftovers.
    void TearDown() override {
        COzmGUIImage::cm_nGUIBufferSizeUsed = 0;
        COzmGUIImage::cm_nGUITID = 0;
        COzmGUIImage::cm_pMaterial = nullptr;
        COzmGUIDraw::cm_nCurrentViewport = -1;
        DeviceGlTest::TearDown();
        OzmResetRasterCallbacks();
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        ResetBackEnd();
    }

    // Looks up an entry point by name. T must be the exact signature of the named function, as the
    // compiler has no means of checking one against the other.
    template <class T>
    static T Gl(const char* name) {
        return GlEntry<T>(name);
    }

    // The colour at (x, y) pixels from the window's top-left.
    static Rgb Pixel(int x, int y) {
        unsigned char rgba[4] = {};
        // GL counts rows from the bottom of the 480-pixel window: y = 75 from the top is row 480 -
        // 1 - 75 = 404.
        Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
            x, 480 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    // Two levels of slack a channel take up the rounding of blending and of the 8-bit target.
    static void ExpectNear(Rgb got, Rgb want, const char* where) {
        EXPECT_NEAR(got.r, want.r, 2) << where;
        EXPECT_NEAR(got.g, want.g, 2) << where;
        EXPECT_NEAR(got.b, want.b, 2) << where;
    }
};

// Passed where a colour is optional; the negative components say that there is none.
const Vector kNone(-1.0f, -1.0f, -1.0f);
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

TEST_F(GuiGlTest, NestedViewportAlphasMultiplyAndYRunsDown) {
    Images()["white"] = std::vector<uint8_t>(4 * 4 * 4, 255);
    Sizes()["white"] = 4;
    std::unique_ptr<COzmGUIImage> image(NewCOzmGUIImage(const_cast<char*>("white")));
    OzmGUIStartLayer();
    // The inner viewport is placed relative to the outer one, so it starts at (20 + 100, 10 + 50)
    // = (120, 60) and ends at (160, 90). The black samples below lie two or so pixels outside
    // those edges.
    ASSERT_TRUE(OzmGUISetupViewport(20, 10, 200, 100, kNone, false, 0.5f));
    ASSERT_TRUE(OzmGUISetupViewport(100, 50, 40, 30, kNone, false, 0.5f));
    image->Draw(0, 0, 40, 30, 0, 0.0f, kNone, 1.0f);
    OzmGUICloseViewport();
    OzmGUICloseViewport();
    OzmGUIStopLayer();
    // The alphas multiply to 0.5 * 0.5 * 1.0 = 0.25, and white over black then gives 255 * 0.25 =
    // 63.75.
    ExpectNear(Pixel(140, 75), {63, 63, 63}, "inside");
    ExpectNear(Pixel(118, 75), kBlack, "left of it");
    ExpectNear(Pixel(140, 58), kBlack, "above it");
    ExpectNear(Pixel(140, 92), kBlack, "below it");
}

TEST_F(GuiGlTest, FlipsAndQuarterTurnsReadBackFromATwoByTwoTexture) {
    // Rows from the bottom: red, green; blue, white.
    Images()["quad"] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Sizes()["quad"] = 2;
    guitest::Texts()["quad"] = "mipmap 0\nfilter 0\n";
    std::unique_ptr<COzmGUIImage> image(NewCOzmGUIImage(const_cast<char*>("quad")));
    // The colours are those seen on screen after the turn. Flag 4 swaps top and bottom and flag 8
    // swaps left and right. At 90 degrees the top left shows what was the top right, a
    // counter-clockwise turn; -90 and 270 agree, and 350 is expected to look unturned.
    const struct {
        unsigned char flags;
        float angle;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, 0.0f, kBlue, kWhite, kRed, kGreen},    {4, 0.0f, kRed, kGreen, kBlue, kWhite},
        {8, 0.0f, kWhite, kBlue, kGreen, kRed},    {0, 90.0f, kWhite, kGreen, kBlue, kRed},
        {0, -90.0f, kRed, kBlue, kGreen, kWhite},  {0, 270.0f, kRed, kBlue, kGreen, kWhite},
        {0, 180.0f, kGreen, kRed, kWhite, kBlue},  {0, 350.0f, kBlue, kWhite, kRed, kGreen},
    };
    OzmGUIStartLayer();
    int at = 0;
    for (const auto& c : cases) {
        // The eight quads stand side by side, 64 pixels each, so they end at x = 512, inside the
        // 640-pixel window.
        image->DrawBuffered(at, 0, 64, 64, c.flags, c.angle, kNone, 1.0f);
        at += 64;
    }
    // The queued quads must be flushed while the layer is still open and before any pixel is read.
    COzmGUIImage::FlushBuffer(1.0f);
    OzmGUIStopLayer();
    at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.angle);
        // Offsets 16 and 48 are the middles of the two halves of a 64-pixel quad, where each
        // sample falls at the centre of one texel.
        ExpectNear(Pixel(at + 16, 16), c.topLeft, "top left");
        ExpectNear(Pixel(at + 48, 16), c.topRight, "top right");
        ExpectNear(Pixel(at + 16, 48), c.bottomLeft, "bottom left");
        ExpectNear(Pixel(at + 48, 48), c.bottomRight, "bottom right");
        at += 64;
    }
}

// A tiled fill drawn as one list gives the pixels of its tiles drawn one by
// one, flipped, quarter-turned or turned freely (each about its own centre).
TEST_F(GuiGlTest, TiledFillsDrawTheSamePixelsAsTheirTilesOneByOne) {
    // The last texel is half transparent, so a tile blended twice would change the picture.
    Images()["quad"] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    Sizes()["quad"] = 2;
    guitest::Texts()["quad"] = "mipmap 0\nfilter 0\n";
    std::unique_ptr<COzmGUIImage> image(NewCOzmGUIImage(const_cast<char*>("quad")));
    const struct {
        unsigned char flags;
        float angle;
    } cases[] = {{0, 0.0f}, {4, 90.0f}, {8, -90.0f}, {0, 30.0f}};
    // The tiles' part of the window after drawing them in one list or one
    // by one.
    auto drawn = [&](bool listed, const std::vector<int>& tiles, unsigned char flags, float angle) {
        Gl<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
        OzmGUIStartLayer();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // lambda that returns one.
        EXPECT_TRUE(OzmGUISetupViewport(0, 0, 640, 480, kNone, false, 0.75f));
        const Vector colour(1.0f, 0.5f, 1.0f);
        if (listed) {
            // The list is flat, with x, y, width and height for each tile, hence the division by
            // 4.
            image->DrawTiles(tiles.data(), static_cast<int>(tiles.size() / 4), flags, angle, colour, 0.8f);
        } else {
            for (size_t i = 0; i < tiles.size(); i += 4)
                image->Draw(tiles[i], tiles[i + 1], tiles[i + 2], tiles[i + 3], flags, angle, colour, 0.8f);
        }
        OzmGUICloseViewport();
        OzmGUIStopLayer();
        // Covers x 0 to 70 and y 30 to 100 from the top. The tiles lie within x 5 to 59 and y 45
        // to 90, which leaves room for the corners of turned ones.
        std::vector<uint8_t> rgba(70 * 70 * 4);
        Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
            0, 480 - 100, 70, 70, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    // Twelve tiles of uneven sizes, as a fill spreads its remainder.
    std::vector<int> tiles;
    // Each step adds the size of the tile just placed, before the counter moves on: columns start
    // at 5, 17, 30 and 44, rows at 45, 59 and 74. The tiles touch without overlapping and cover 54
    // * 45 = 2430 pixels when not turned.
    for (int row = 0, y = 45; row < 3; y += 14 + row, ++row)
        for (int col = 0, x = 5; col < 4; x += 12 + col, ++col)
            tiles.insert(tiles.end(), {x, y, 12 + col, 14 + row});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.angle);
        const std::vector<uint8_t> listed = drawn(true, tiles, c.flags, c.angle);
        // Compared exactly, with no tolerance. EXPECT_TRUE keeps a failure from printing 19,600
        // bytes of each picture.
        EXPECT_TRUE(listed == drawn(false, tiles, c.flags, c.angle));
        // Two blank pictures would be equal as well, so the lit pixels are counted to show that
        // something was drawn.
        int lit = 0;
        for (size_t i = 0; i < listed.size(); i += 4)
            lit += listed[i] != 0 || listed[i + 1] != 0 || listed[i + 2] != 0;
        EXPECT_GT(lit, 2000) << "the tiles cover about 2,400 pixels";
    }
}

// Many soft, overlapping dots drawn as one group give the pixels of the
// dots drawn one by one; moved by whole pixels the group gives their
// pixels moved, and the last group's picture laid again gives its pixels.
TEST_F(GuiGlTest, ADotGroupGivesThePixelsOfItsDotsOneByOne) {
    // Rows from the bottom; alpha falls off from the middle.
    std::vector<uint8_t> dot;
    for (int i = 0; i < 16; ++i) {
        // Counts how many outer borders the texel lies on: 0 for the middle four, 1 along a side,
        // 2 in a corner. Texel 0 is a corner and gets alpha 60; texel 5 is in the middle and gets
        // 230.
        const int edge = (i % 4 == 0 || i % 4 == 3 ? 1 : 0) + (i / 4 == 0 || i / 4 == 3 ? 1 : 0);
        dot.insert(dot.end(), {20, 30, 200, static_cast<uint8_t>(edge == 0 ? 230 : (edge == 1 ? 140 : 60))});
    }
    Images()["dot"] = dot;
    Sizes()["dot"] = 4;
    std::unique_ptr<COzmGUIImage> image(NewCOzmGUIImage(const_cast<char*>("dot")));
    // Dots 5.5 x 11 pixels a cell of 1.375 x 2.75 apart, as the map's fog
    // lays them, over a viewport filled with a colour.
    auto drawn = [&](bool grouped, int dx, int dy) {
        Gl<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
        OzmGUIStartLayer();
        EXPECT_TRUE(OzmGUISetupViewport(30, 40, 120, 120, Vector(0.2f, 0.6f, 0.4f), false, 1.0f));
        if (grouped)
            COzmGUIQuadGroup::Begin();
        int count = 0;
        // The condition drops one cell in five and the left part of the lower twenty rows, so the
        // shape has holes and an uneven outline. It leaves 1280 + 784 = 2064 dots, well above the
        // 1000 checked below.
        for (int r = 0; r < 40; ++r)
            for (int k = 0; k < 80; ++k)
                if ((r * 7 + k * 3) % 5 != 0 && (r < 20 || k > 30)) {
                    // Taking off half a dot, 2.75 by 5.5 pixels, centres the dots on the cell
                    // grid. Dividing by 120 turns pixels into the fractions of the viewport that
                    // are passed to DrawBuffered.
                    const float x = static_cast<float>(dx) + 1.375f * static_cast<float>(k) - 2.75f;
                    const float y = static_cast<float>(dy) + 2.75f * static_cast<float>(r) - 5.5f;
                    image->DrawBuffered(x / 120.0f, y / 120.0f, 5.5f / 120.0f, 11.0f / 120.0f, 0, 0.0f, kNone,
                                        1.0f);
                    ++count;
                }
        // Flushed before End, so that the dots still queued are drawn inside the group.
        COzmGUIImage::FlushBuffer(1.0f);
        if (grouped)
            COzmGUIQuadGroup::End();
        EXPECT_GT(count, 1000);
        OzmGUICloseViewport();
        OzmGUIStopLayer();
        // 140 pixels square from (20, 30), ten more on every side than the viewport at (30, 40),
        // so a dot spilling over the edge would be compared too.
        std::vector<uint8_t> rgba(140 * 140 * 4);
        Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
            20, 480 - 170, 140, 140, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    // Counts colour channels, not pixels, that differ by more than 2; alpha is left out. The bytes
    // are widened to int before subtracting, so the difference can be negative.
    auto off = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                count += std::abs(a[i + c] - b[i + c]) > 2 ? 1 : 0;
        return count;
    };
    for (const auto& move : {std::pair<int, int>{0, 0}, {5, -3}}) {
        SCOPED_TRACE(testing::Message() << move.first << ", " << move.second);
        const std::vector<uint8_t> one = drawn(false, move.first, move.second);
        EXPECT_EQ(off(one, drawn(true, move.first, move.second)), 0);
    }
    // Laid again: the moved group's pixels, the dots not drawn.
    const std::vector<uint8_t> last = drawn(true, 5, -3);
    Gl<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
    OzmGUIStartLayer();
    // The clear wiped the viewport's fill as well, so the viewport is opened again with the same
    // place and colour before the picture is laid.
    EXPECT_TRUE(OzmGUISetupViewport(30, 40, 120, 120, Vector(0.2f, 0.6f, 0.4f), false, 1.0f));
    EXPECT_TRUE(COzmGUIQuadGroup::Repeat());
    OzmGUICloseViewport();
    OzmGUIStopLayer();
    std::vector<uint8_t> again(140 * 140 * 4);
    Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        20, 480 - 170, 140, 140, GL_RGBA, GL_UNSIGNED_BYTE, again.data());
    EXPECT_EQ(off(last, again), 0);
    // Drops the kept group here, ahead of the fixture's TearDown.
    COzmGUIQuadGroup::Reset();
}

TEST_F(GuiGlTest, HiCoversTheExpectedPixels) {
    // A 256 x 256 atlas of 16 x 16 cells, opaque only in the cells of 'H'
    // and 'i'.
    std::vector<uint8_t> atlas(256 * 256 * 4, 0);
    for (int ch : {'H', 'i'}) {
        // 'H' is 72, so column 8 and row 15 - 4 = 11; 'i' is 105, so column 9 and row 15 - 6 = 9.
        const int col = ch % 16, row = 15 - ch / 16;  // rows counted from the bottom
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = col * 16; x < col * 16 + 16; ++x)
                std::memset(&atlas[(static_cast<size_t>(y) * 256 + x) * 4], 255, 4);
    }
    Images()["hifont"] = atlas;
    Sizes()["hifont"] = 256;
    guitest::Texts()["hifont"] = "mipmap 0\n" + guitest::FontText();
    std::unique_ptr<COzmGUIString> text(
        NewCOzmGUIString(const_cast<char*>("Hi"), const_cast<char*>("hifont"), Vector(1.0f, 0.0f, 0.0f), 1.0f));
    // Position and size are set before wrapping. The two glyphs need about 55 of the 200 pixels,
    // hence the single line expected.
    text->SetPositionBoundingRect(10, 20);
    text->SetSizeBoundingRect(200, 100);
    text->WrapStrings(-1);
    ASSERT_EQ(text->GetNumLines(), 1);
    OzmTextureMakeCurrent();
    OzmGUIStartLayer();
    text->Draw();
    OzmGUIStopLayer();
    // 'H' covers x 10 to 35 and y 20 to 45; 'i' starts 28.9 pixels on.
    ExpectNear(Pixel(12, 22), kRed, "H top left");
    ExpectNear(Pixel(33, 43), kRed, "H bottom right");
    ExpectNear(Pixel(41, 30), kRed, "i left");
    ExpectNear(Pixel(62, 30), kRed, "i right");
    // x = 37 falls into the gap between the end of 'H' near 35 and the start of 'i' at about 10 +
    // 28.9 = 38.9.
    ExpectNear(Pixel(37, 30), kBlack, "between");
    ExpectNear(Pixel(8, 30), kBlack, "before");
    ExpectNear(Pixel(20, 47), kBlack, "below");
    ExpectNear(Pixel(20, 18), kBlack, "above");
    ExpectNear(Pixel(66, 30), kBlack, "after");
}

}  // namespace
