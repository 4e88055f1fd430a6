// Procedural texture controllers: the shared keywords and channel output,
// the kinds' updates, and texture text that would size or divide wrongly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "NewController.h"
#include "OzmGLData.h"
#include "TextureCacheFixture.h"
#include "TextureControllers.h"

namespace {

int& Uploads() {
    static int uploads = 0;
    return uploads;
}

// A texture holding a test-owned image of the given size; the controller
// given is owned by the texture.
struct ControlledTexture {
    ControlledTexture(int width, int height, int bpp) {
        texture.m_nWidth = width;
        texture.m_nHeight = height;
        texture.m_nBPP = bpp;
        texture.m_bMipMap = false;
        image.assign(static_cast<size_t>(width) * height * bpp, 127);
        texture.m_pImage = image.data();
    }
    ~ControlledTexture() { texture.m_pImage = nullptr; }
    template <typename T>
    T* Give(T* controller) {
        texture.m_pController = controller;
        return controller;
    }
    void Line(const char* text) {
        std::string line = text;
        texture.m_pController->ParseField(line.data());
    }
    COzmTextureBasic texture{"proc", "proc"};
    std::vector<unsigned char> image;
};

}  // namespace

class TextureControllerTest : public qeltest::TextureCacheTest {
protected:
    void SetUp() override {
        TextureCacheTest::SetUp();
        m_data = g_OzmGlData;
        g_OzmGlData.TexSubImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {
            ++Uploads();
        };
        Uploads() = 0;
        m_deltaT = DeltaT;
        m_frame = texcurrentframe;
        m_impulses = enablerandomimpulses;
    }
    void TearDown() override {
        g_OzmGlData = m_data;
        DeltaT = m_deltaT;
        texcurrentframe = m_frame;
        enablerandomimpulses = m_impulses;
        TextureCacheTest::TearDown();
    }
    OzmGlDataApi m_data{};
    float m_deltaT = 0.0f;
    int m_frame = 0;
    int m_impulses = 1;
};

namespace {

std::vector<float> Values(const List<float>& list) {
    return std::vector<float>(list.items, list.items + list.count);
}

}  // namespace

TEST_F(TextureControllerTest, ChannelKeywordsFillFourEntriesAndConvertHeights) {
    ControlledTexture t(2, 1, 4);
    auto* c = t.Give(new RandomTextureController(&t.texture));
    t.Line("channelscale2 0.5");
    t.Line("channelscale1 -1");  // negative: ignored
    t.Line("channeltranslate1 0.25");
    EXPECT_EQ(Values(c->m_pChannelScales), (std::vector<float>{1.0f, 1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(Values(c->m_pChannelTranslations), (std::vector<float>{0.0f, 0.25f, 0.0f, 0.0f}));
    t.Line("CHANNELTRANSLATE0 0.5");
    t.Line("distortionamplitude 3");
    t.Line("unknown 7");
    EXPECT_FLOAT_EQ(c->m_fDistortionAmplitude, 3.0f);
    c->Init();
    // Scale 1, translation 0.5: 200 + 127 = 327, kept modulo 256.
    unsigned char heights[2] = {200, 10};
    unsigned char* out = c->Height2Channel(heights, nullptr);
    EXPECT_EQ(out[0], 71);
    EXPECT_EQ(out[1], (200 + 63) % 256);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[4], (10 + 127) % 256);
    delete[] out;
    // Two bytes per texel with scales 1: both 4-bit channels of each byte.
    ControlledTexture two(1, 1, 2);
    auto* d = two.Give(new RandomTextureController(&two.texture));
    d->Init();
    unsigned char height = 0xA7;
    out = d->Height2Channel(&height, nullptr);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 0xAA);
    delete[] out;
}

TEST_F(TextureControllerTest, TwoBindsInOneFrameUpdateOnce) {
    ControlledTexture t(4, 4, 4);
    auto* c = t.Give(new RandomTextureController(&t.texture));
    c->Init();
    ++texcurrentframe;
    t.texture.Bind();
    t.texture.Bind();
    EXPECT_EQ(Uploads(), 1);
    ++texcurrentframe;
    t.texture.Bind();
    EXPECT_EQ(Uploads(), 2);
}

TEST_F(TextureControllerTest, CyclingShowsEachTileInTurn) {
    ControlledTexture t(4, 4, 4);
    t.texture.m_nNumX = 2;
    t.texture.m_nNumY = 2;
    auto* c = t.Give(new CycleTIDTextureController(&t.texture));
    t.Line("fps 0");  // would divide by zero: ignored
    t.Line("fps -2");
    EXPECT_FLOAT_EQ(c->m_fFPS, 1.0f);
    DeltaT = 0.6f;
    std::vector<int> shown;
    for (int frame = 0; frame < 8; ++frame) {
        ++texcurrentframe;
        c->Control();
        if (frame % 2 == 1)
            shown.push_back(c->m_nIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0}));
    // No tiles ("numx 0"): the index stays.
    t.texture.m_nNumX = 0;
    for (int frame = 0; frame < 4; ++frame) {
        ++texcurrentframe;
        c->Control();
    }
    EXPECT_EQ(c->m_nIndex, 0);
}

TEST_F(TextureControllerTest, DirtTakesEachChannelModuloItsColourByte) {
    ControlledTexture t(2, 2, 4);
    t.texture.m_b3D = true;
    auto* d = t.Give(new DirtyTextureController(&t.texture, 0));
    // A 255, R 16, G 32, B 48.
    d->Init(static_cast<int>(0xFF102030u), 4, 3, 0);
    EXPECT_EQ(t.texture.m_nDepth, 4);
    EXPECT_EQ(d->m_nFormula, 3);
    ASSERT_NE(d->m_pVoxels, nullptr);
    for (int i = 0; i < 4 * 4 * 4; ++i) {
        const unsigned char* v = d->m_pVoxels + 4 * i;
        // m below 256: m mod 255 is m except for 255.
        const int m = v[0] == v[3] % 16 ? v[3] : 255;
        EXPECT_EQ(v[0], m % 16);
        EXPECT_EQ(v[1], m % 32);
        EXPECT_EQ(v[2], m % 48);
    }
    // A colour byte of 0 gives 0; a huge size is cut; without an area the
    // default is a 16-texel cube.
    d->Init(0x00000010, 1 << 20, 0, 1);
    EXPECT_EQ(t.texture.m_nWidth, TextureController::kMaxDirtSize);
    EXPECT_EQ(d->m_pVoxels[0], 0);
    EXPECT_EQ(d->m_pVoxels[3], 0);
    d->Init();
    EXPECT_EQ(t.texture.m_nDepth, 16);
}

TEST_F(TextureControllerTest, WaterGridWrapsAtItsEdges) {
    ControlledTexture t(8, 8, 1);
    auto* w = t.Give(new WaterTextureController(&t.texture));
    t.Line("waterwidth 0");
    t.Line("waterheight -3");
    t.Line("waterwidth 100000");
    EXPECT_EQ(w->m_nGridWidth, 31);
    EXPECT_EQ(w->m_nGridHeight, 31);
    t.Line("waterwidth 4");
    t.Line("waterheight 4");
    w->Init();
    enablerandomimpulses = 0;
    DeltaT = 0.04f;
    w->m_pHeights[0] = 200.0f;
    ++texcurrentframe;
    w->Control();
    EXPECT_EQ(Uploads(), 1);
    // The corner's neighbours across both edges felt it.
    EXPECT_GT(w->m_pHeights[3], 127.0f);      // row 0, last column
    EXPECT_GT(w->m_pHeights[3 * 4], 127.0f);  // last row, column 0
    EXPECT_FLOAT_EQ(w->m_pHeights[2 * 4 + 2], 127.0f);
    // Every second frame only.
    ++texcurrentframe;
    w->Control();
    EXPECT_EQ(Uploads(), 1);
    ++texcurrentframe;
    w->Control();
    EXPECT_EQ(Uploads(), 2);
}

// The force and direction angles turn by their cycle speeds in degrees per
// second and lose one full turn when they pass it; a negative cycle speed
// turns them the other way.
TEST_F(TextureControllerTest, WaterAnglesTurnByTheirCycleSpeeds) {
    ControlledTexture t(8, 8, 1);
    auto* w = t.Give(new WaterTextureController(&t.texture));
    t.Line("forcecyclespeed -57.2957763671875");
    w->Init();
    enablerandomimpulses = 0;
    DeltaT = 0.04f;
    w->m_fDirectionAngle = 6.27f;
    ++texcurrentframe;
    w->Control();
    EXPECT_NEAR(w->m_fForceAngle, -0.04f, 1e-5f);
    EXPECT_NEAR(w->m_fDirectionAngle, 6.27f + 0.002f, 1e-5f);
    w->m_fDirectionAngle = 6.28f;
    w->m_fDirectionCycleSpeed = 57.2957763671875f;
    ++texcurrentframe;
    w->Control();  // the odd frame only counts
    ++texcurrentframe;
    w->Control();
    EXPECT_NEAR(w->m_fForceAngle, -0.08f, 1e-5f);
    EXPECT_NEAR(w->m_fDirectionAngle, 6.28f + 0.04f - 6.2831853f, 1e-5f);
}

TEST_F(TextureControllerTest, TexturesThatDoNotSuitAKindAreLeftAlone) {
    DeltaT = 0.05f;
    // Distortion of a large texture uses the controller's own buffer.
    ControlledTexture big(512, 512, 4);
    auto* water = big.Give(new WaterTextureController(&big.texture));
    big.Line("distort 1");
    water->Init();
    for (int frame = 0; frame < 4; ++frame) {
        ++texcurrentframe;
        water->Control();
    }
    EXPECT_EQ(Uploads(), 2);
    // Non-square noise, rings and cells of other texel sizes: nothing made.
    ControlledTexture oblong(8, 4, 1);
    auto* perlin = oblong.Give(new PerlinTextureController(&oblong.texture));
    perlin->Init();
    EXPECT_EQ(perlin->m_pFrom, nullptr);
    ControlledTexture rgb(4, 4, 3);
    auto* ring = rgb.Give(new RingDistortTextureController(&rgb.texture));
    ring->Init();
    EXPECT_EQ(ring->m_pImage, nullptr);
    LifeTextureController life(&rgb.texture);
    life.Init();
    EXPECT_EQ(life.m_pCells, nullptr);
    ++texcurrentframe;
    ring->Control();
    perlin->Control();
    EXPECT_EQ(Uploads(), 2);
    // A texture reloaded at another size waits for its next Init.
    ControlledTexture grows(4, 4, 1);
    auto* random = grows.Give(new RandomTextureController(&grows.texture));
    random->Init();
    grows.texture.m_nWidth = 64;
    ++texcurrentframe;
    random->Control();
    EXPECT_EQ(Uploads(), 2);
}

TEST_F(TextureControllerTest, CellsLiveByTheirNeighbours) {
    ControlledTexture t(5, 5, 4);
    auto* life = t.Give(new LifeTextureController(&t.texture));
    life->Init();
    ASSERT_NE(life->m_pCells, nullptr);
    // A row of three in the middle turns into a column of three.
    for (int i = 0; i < 25; ++i) {
        const bool alive = i == 11 || i == 12 || i == 13;
        life->m_pCells[4 * i] = alive ? 255 : 0;
        life->m_pCells[4 * i + 2] = 0;
    }
    texcurrentframe += 5;
    life->Control();
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(life->m_pCells[4 * i] != 0, i == 7 || i == 12 || i == 17) << i;
    EXPECT_EQ(life->m_pCells[4 * 12 + 2], 4);    // still alive: third byte + 4
    EXPECT_EQ(life->m_pCells[4 * 11 + 2], 128);  // just died
    // Fewer than five texture frames later nothing changes.
    texcurrentframe += 2;
    life->Control();
    EXPECT_NE(life->m_pCells[4 * 7], 0);
}
