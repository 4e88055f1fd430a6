// Texture parameter text, materials, the texture memory budget, normal maps
// and snapshot names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "COzmInternal.h"
#include "Material.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGlobals.h"
#include "OzmImage.h"
#include "OzmNormalMap.h"
#include "OzmResource.h"
#include "OzmSnapshot.h"
#include "OzmTextureMemory.h"
#include "PVXFiles.h"
#include "TempDir.h"
#include "TextureCacheFixture.h"
#include "TextureControllers.h"
#include "WarningsLog.h"

namespace {

// Kept in a function-local static because the hooks below are lambdas without captures and cannot
// reach the fixture. It outlives each test, so SetUp has to clear it.
std::map<std::string, std::string>& TextureTextTexts() {
    static std::map<std::string, std::string> texts;
    return texts;
}

// What the fake GL functions were called with, in call order, one list for each function.
struct GlCalls {
    std::vector<std::pair<unsigned, unsigned>> blend;
    std::vector<int> depthMask;
    std::vector<float> alphaRef;
};

GlCalls& TextureTextCalls() {
    static GlCalls calls;
    return calls;
}

// Parameter text served by file name as the resource bridge serves it.
class TextureTextTest : public qeltest::TextureCacheTest {
protected:
    void SetUp() override {
        TextureCacheTest::SetUp();
        TextureTextTexts().clear();
        TextureTextCalls() = GlCalls();
        // Serves only ".txi" requests for registered names. The pointer leads straight into the
        // map's string, so an entry must not be changed while a caller still holds its text; that
        // is also why the release hook has nothing to free.
        OzmGetResource = [](char* name, char* extension, int* size) -> void* {
            auto it = TextureTextTexts().find(name);
            if (std::strcmp(extension, ".txi") != 0 || it == TextureTextTexts().end())
                return nullptr;
            *size = static_cast<int>(it->second.size());
            return const_cast<char*>(it->second.data());
        };
        OzmReleaseResource = [](void*, int) {};
        // Saved before the entries are replaced, so TearDown puts back the whole table.
        m_assets = g_OzmGlAssets;
        g_OzmGl.BlendFunc = [](unsigned s, unsigned d) { TextureTextCalls().blend.emplace_back(s, d); };
        g_OzmGlAssets.DepthMask = [](unsigned char on) { TextureTextCalls().depthMask.push_back(on); };
        g_OzmGlAssets.AlphaFunc = [](unsigned, float ref) { TextureTextCalls().alphaRef.push_back(ref); };
    }
    // Undoes this class's hooks before the base class tears down, the reverse of SetUp.
    void TearDown() override {
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        g_OzmGlAssets = m_assets;
        TextureCacheTest::TearDown();
    }
    // ParseField takes a writable buffer, so the literal is copied into a local string first.
    static void Apply(COzmTextureBasic& t, const char* text) {
        std::string line = text;
        t.ParseField(line.data());
    }
    OzmGlAssetsApi m_assets{};
};

// Keywords match in either case but need a separator, so "mipmap0" is ignored. A value of the
// wrong form, such as "no" or "x", leaves the field as it was, while a line end or further words
// after a good value do no harm.
TEST_F(TextureTextTest, KeywordsReadTheirValueFormsAndLeaveBadValues) {
    struct Case {
        const char* line;
        bool mipmap;
        short clamp;
        short level;
    } cases[] = {
        {"MIPMAP 0", false, 0, 0},      {"mipmap no", true, 0, 0},   {"mipmap0", true, 0, 0},
        {"mipmap FALSE\r\n", false, 0, 0}, {"clamp 3", true, 3, 0},  {"clamp x", true, 0, 0},
        {"downsamplemin 2", true, 0, 2}, {"clamp 3 more", true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new texture for each line, so that the expected mipmap true, clamp 0 and level 0 are
        // the defaults, not leftovers of an earlier case.
        COzmTextureBasic t("k", "k");
        Apply(t, c.line);
        EXPECT_EQ(t.m_bMipMap, c.mipmap);
        EXPECT_EQ(t.m_nClamp, c.clamp);
        EXPECT_EQ(t.m_nDownSampleLevel, c.level);
    }
    COzmTextureBasic t("v", "v");
    Apply(t, "specularcolor 0.5 0.25 1");
    Apply(t, "isbumpmap true");
    Apply(t, "gamma 2.2");
    // Not a number, so the 2.2 from the line before has to survive.
    Apply(t, "gamma none");
    EXPECT_FLOAT_EQ(t.m_vSpecularColor.y, 0.25f);
    EXPECT_EQ(t.m_nBumpMapKind, 1);
    EXPECT_FLOAT_EQ(t.m_fGamma, 2.2f);
}

TEST_F(TextureTextTest, ProcedureTypesMakeKeepAndRemoveControllers) {
    COzmTextureBasic t("p", "p");
    Apply(t, "proceduretype perlin");
    ASSERT_NE(dynamic_cast<PerlinTextureController*>(t.m_pController), nullptr);
    // Without a value the controller stays; an unknown value or "none" removes it.
    Apply(t, "proceduretype");
    EXPECT_NE(dynamic_cast<PerlinTextureController*>(t.m_pController), nullptr);
    Apply(t, "proceduretype Perlin");  // compared exactly: no controller
    EXPECT_EQ(t.m_pController, nullptr);
    Apply(t, "proceduretype perlin");
    Apply(t, "proceduretype none");
    EXPECT_EQ(t.m_pController, nullptr);
    EXPECT_FALSE(t.m_b3D);
    Apply(t, "proceduretype dirty2");
    auto* dirt = dynamic_cast<DirtyTextureController*>(t.m_pController);
    ASSERT_NE(dirt, nullptr);
    // The kind counts from 0, so "dirty2" gives 1.
    EXPECT_EQ(dirt->GetDirtKind(), 1);
    EXPECT_TRUE(t.m_b3D);
}

// A character count and a font height alone make no font info, although the text itself counts as
// loaded.
TEST_F(TextureTextTest, FontInfoComesOnlyWithUpperLeftCoordinates) {
    TextureTextTexts()["plain"] = "numchars 2\nfontheight 0.5\n";
    // Uses both list forms: the first list gives its length, 2, after the keyword, while the
    // second gives none and runs until "endlist".
    TextureTextTexts()["font"] =
        "numchars 2\nfontheight 0.5\nupperleftcoords 2\n0 0 0\n0.5 0 0\nlowerrightcoords\n0.5 1 0\n1 1 0\n"
        "endlist\nclamp 1\n";
    COzmTexture* plain = Reference("plain");
    EXPECT_EQ(plain->GetFontInfo(), nullptr);
    EXPECT_TRUE(plain->IsTxiLoaded());
    COzmTexture* font = Reference("font");
    COzmFontInfo* info = font->GetFontInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->numchars, 2);
    EXPECT_FLOAT_EQ(info->fontheight, 0.5f);
    ASSERT_EQ(info->upperleftcoords.count, 2);
    EXPECT_FLOAT_EQ(info->upperleftcoords[1].x, 0.5f);
    ASSERT_EQ(info->lowerrightcoords.count, 2);
    EXPECT_FLOAT_EQ(info->lowerrightcoords[1].y, 1.0f);
    EXPECT_EQ(font->GetClamp(), 1);  // lines after the lists still apply
}

TEST_F(TextureTextTest, KeptTextIsReappliedWithoutOverrunningTheLineBuffer) {
    // One line of 20000 characters that is no keyword. With the 9 characters appended next, the
    // kept size is 20009, and the clamp line is reached only if the long line is skipped whole.
    std::string text(20000, 'x');
    text.append("\nclamp 2\n");
    TextureTextTexts()["long"] = text;
    COzmTexture* handle = Reference("long");
    COzmTextureBasic* basic = Basic(handle);
    ASSERT_EQ(basic->m_nClamp, 2);
    ASSERT_EQ(basic->m_nTxiSize, 20009);
    // Cleared by hand, so the 2 found after Init shows that the text was applied again.
    basic->m_nClamp = 0;
    basic->Init(basic->m_sFileName);
    EXPECT_EQ(basic->m_nClamp, 2);
}

// Additive blending turns depth writes off, punchthrough raises the alpha reference to 0.35, and
// an unknown word still sets a blend pair, with depth writes on.
TEST_F(TextureTextTest, BlendingModesSetFactorsDepthWritesAndAlphaTest) {
    struct Case {
        const char* line;
        unsigned source, destination;
        int depth;
        float alpha;
    } cases[] = {{"blending additive", 0x0302, 1, 0, 0.0f},
                 {"blending punchthrough", 1, 0, 1, 0.35f},
                 {"blending other", 0x0302, 0x0303, 1, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Emptied for each case, so the counts of one below belong to this material alone.
        TextureTextCalls() = GlCalls();
        Material m;
        std::string line = c.line;
        m.ParseField(line.data());
        m.SetBlendingMode(0);
        ASSERT_EQ(TextureTextCalls().blend.size(), 1u);
        EXPECT_EQ(TextureTextCalls().blend[0].first, c.source);
        EXPECT_EQ(TextureTextCalls().blend[0].second, c.destination);
        ASSERT_EQ(TextureTextCalls().depthMask.size(), 1u);
        EXPECT_EQ(TextureTextCalls().depthMask[0], c.depth);
        ASSERT_EQ(TextureTextCalls().alphaRef.size(), 1u);
        EXPECT_FLOAT_EQ(TextureTextCalls().alphaRef[0], c.alpha);
    }
}

TEST_F(TextureTextTest, MaterialTexturesFollowTheFirstTexturesText) {
    AddImage("diffuse", 4, 4, 4);
    AddImage("shiny", 4, 4, 4);
    TextureTextTexts()["diffuse"] = "envmaptexture NULL\nbumpyshinytexture shiny\ndecal 1\nwateralpha 0.5\n";
    // The constructor adds the material to this global list and the destructor takes it out. The
    // inner scope ends the material's life before the count is compared again.
    const int before = materials.count;
    {
        Material m;
        EXPECT_EQ(materials.count, before + 1);
        char diffuse[] = "diffuse";
        m.InitializeTextures(diffuse, nullptr, nullptr, nullptr);
        // The bumpy-shiny name gives the slot; "NULL" replaces nothing but
        // still marks the first texture environment-mapped.
        ASSERT_NE(m.m_pEnvMapTexture.Get(), nullptr);
        EXPECT_STREQ(m.m_pEnvMapTexture.Get()->GetName(), "shiny");
        EXPECT_TRUE(m.m_pTextures[0].Get()->IsEnvironmentMapped());
        EXPECT_TRUE(m.m_bDecal);
        EXPECT_FLOAT_EQ(m.m_fWaterAlpha, 0.5f);
        EXPECT_EQ(m.m_pEnvMapTextureName, nullptr);
        // A slot given no name still holds a texture object, one that reports itself as null, so
        // it can be called without a pointer check.
        EXPECT_TRUE(m.m_pTextures[1].Get()->IsNull());
        m.SetDownSampling(2);
        // The material passes its limit on to the texture it uses.
        EXPECT_EQ(Basic(m.m_pTextures[0].Get())->m_nDownSampleMax, 2);
    }
    EXPECT_EQ(materials.count, before);
    // The same "NULL" without a bumpy-shiny name: the slot stays empty, but the first texture is
    // still marked.
    TextureTextTexts()["plainmat"] = "envmaptexture NULL\n";
    AddImage("plainmat", 4, 4, 4);
    Material m;
    char name[] = "plainmat";
    m.InitializeTextures(name, nullptr, nullptr, nullptr);
    EXPECT_EQ(m.m_pEnvMapTexture.Get(), nullptr);
    EXPECT_TRUE(m.m_pTextures[0].Get()->IsEnvironmentMapped());
}

TEST_F(TextureTextTest, AnInvalidBumpMapIsReportedOnceAndDropped) {
    TextureTextTexts()["rock"] = "bumpmaptexture rock_b\n";
    AddImage("rock", 4, 4, 4);
    Material m;
    char rock[] = "rock";
    m.InitializeTextures(rock, nullptr, nullptr, nullptr);
    ASSERT_NE(m.m_pBumpMapTexture.Get(), nullptr);
    EXPECT_TRUE(m.HasBumpMap());  // still loading
    // Remembers the log's length so that only text added from here on is searched.
    const size_t logged = qeltest::ReadWarningsLog().size();
    // The texture is now finished without ever having been made a bump map. The next HasBumpMap
    // call finds that out, logs it and clears the handle; the call after it has nothing left to
    // report.
    Basic(m.m_pBumpMapTexture.Get())->m_bConstructed = true;
    EXPECT_FALSE(m.HasBumpMap());
    EXPECT_EQ(m.m_pBumpMapTexture.Get(), nullptr);
    EXPECT_FALSE(m.HasBumpMap());
    // Logged once, without a box in the middle of the frame.
    const std::string log = qeltest::ReadWarningsLog().substr(logged);
    const size_t first = log.find("Warning: In the game data file \"rock_b.tga\": the texture is named as a bump "
                                  "map but is not one, so the surface is drawn without it");
    EXPECT_NE(first, std::string::npos) << log;
    // The name begins 32 characters into the message, so a search from 40 on skips that mention
    // and finds only a repeated one.
    EXPECT_EQ(log.find("rock_b.tga", first + 40), std::string::npos) << log;
}

// A constructed texture of the given size, as the image reader leaves it.
void Shape(COzmTextureBasic& t, int w, int h, int bpp, int compressed, bool mipmap) {
    t.m_nWidth = w;
    t.m_nHeight = h;
    t.m_nBPP = bpp;
    t.m_nCompressedSize = compressed;
    t.m_bMipMap = mipmap;
    t.m_bConstructed = true;
    // The fields are written directly, so the size has to be marked out of date, or one counted
    // for an earlier shape could be used again.
    t.m_bMemorySizeStale = true;
}

uint32_t Counted(COzmTextureBasic& t) {
    TEXTUREMEMORYSTATS stats;
    t.GetMemoryUsage(&stats);
    return stats.total;
}

TEST_F(TextureTextTest, CountedSizesFollowFormatDepthAndLevel) {
    const unsigned short depth = COzmInternal::m_nColorDepth;
    COzmTextureBasic t("m_lm", "m_lm");
    // Uncompressed sizes are the first level times 4/3, cut to a whole number, with three bytes
    // counted as four at 32 bits: 256 x 256 x 4 x 4/3 gives 349525, and level 1 starts from 128 x
    // 128 and gives 87381. Compressed sizes add up the levels in whole blocks: 32768 + 8192 + 2048
    // + 512 + 128 + 32 + 8 + 8 + 8 = 43704.
    struct Case {
        int bpp, compressed, colorDepth, level;
        uint32_t size;
    } cases[] = {{3, 0, 32, 0, 349525}, {3, 0, 16, 0, 174762}, {3, 8, 32, 0, 43704},
                 {4, 16, 32, 0, 87408}, {3, 0, 32, 1, 87381}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        COzmInternal::m_nColorDepth = static_cast<unsigned short>(c.colorDepth);
        Shape(t, 256, 256, c.bpp, c.compressed, true);
        t.m_nDownSampleLevel = static_cast<short>(c.level);
        EXPECT_EQ(Counted(t), c.size);
    }
    // The colour depth is shared by all textures, so the loop's last value must not reach other
    // tests.
    COzmInternal::m_nColorDepth = depth;
    TEXTUREMEMORYSTATS stats;
    t.GetMemoryUsage(&stats);
    EXPECT_EQ(stats.lightmap, stats.total);  // "_lm" in the file name

    COzmTextureBasic small("small", "small");
    Shape(small, 4, 4, 4, 0, false);
    EXPECT_TRUE(small.CanDownSampleFurther());
    // One level down, 4 x 4 becomes 2 x 2, and there it stops: 16 bytes at four a pixel.
    small.SetNewDownSampleLevel(1);
    EXPECT_FALSE(small.CanDownSampleFurther());
    EXPECT_EQ(Counted(small), 2u * 2u * 4u);
    // Back at full size the texture could shrink again, so the maximum of 0 is what refuses it
    // now.
    small.m_nDownSampleLevel = 0;
    small.m_nDownSampleMax = 0;
    EXPECT_FALSE(small.CanDownSampleFurther());
}

// A texture destroyed takes its counted memory off the display counters;
// a temporary one was never counted.
TEST_F(TextureTextTest, ADestroyedTextureLeavesTheMemoryCounters) {
    // The counters are global; their values are kept here and put back at the end.
    const uint32_t total = usedtexturememory, lightmaps = usedlightmapmemory;
    usedtexturememory = 400000;
    usedlightmapmemory = 360000;
    auto* lightmap = new COzmTextureBasic("gone_lm", "gone_lm");
    Shape(*lightmap, 256, 256, 3, 0, true);  // 349525, all of it a light map
    delete lightmap;
    EXPECT_EQ(usedtexturememory, 400000u - 349525u);
    EXPECT_EQ(usedlightmapmemory, 360000u - 349525u);
    auto* temporary = new COzmTextureBasic("temp_lm", "temp_lm");
    Shape(*temporary, 256, 256, 3, 0, true);
    temporary->m_bTemporary = true;
    delete temporary;
    EXPECT_EQ(usedtexturememory, 400000u - 349525u);
    // Only 50475 and 10475 bytes are still counted, less than the 349525 this texture takes off. A
    // plain unsigned subtraction would wrap to a huge number.
    auto* large = new COzmTextureBasic("large_lm", "large_lm");
    Shape(*large, 256, 256, 3, 0, true);
    delete large;
    EXPECT_EQ(usedtexturememory, 0u) << "never below 0";
    EXPECT_EQ(usedlightmapmemory, 0u);
    usedtexturememory = total;
    usedlightmapmemory = lightmaps;
}

// Memory between the threshold and the budget is put up with while frame time adds up in
// currentoverflow. At 20 a check the sum goes 20, 40, 60, and the third passes the limit of 50.
TEST_F(TextureTextTest, OverflowIsToleratedUntilFrameTimesPassTheLimit) {
    const float delta = DeltaT;
    DeltaT = 20.0f;
    currentoverflow = 0.0f;
    COzmTextureBasic big("big", "big"), other("other", "other");
    Shape(big, 256, 256, 3, 0, true);   // 349525
    Shape(other, 16, 16, 4, 0, false);  // 1024
    List<COzmTextureBasic*> list;
    // The small texture goes in first, so the large one being reduced is not owed to its place in
    // the list.
    list.Add(&other);
    list.Add(&big);
    TEXTUREMEMORYSTATS stats;
    // Threshold 320000, budget 400000: within the budget, tolerated twice.
    for (int check = 0; check < 2; ++check) {
        // The two textures take 349525 + 1024 = 350549 bytes, over the threshold but under the
        // budget.
        OzmTextureMemCheck(list, 400000, &stats, 0.8f);
        EXPECT_EQ(big.m_nDownSampleLevel, 0);
    }
    OzmTextureMemCheck(list, 400000, &stats, 0.8f);  // 60 > 50
    EXPECT_EQ(big.m_nDownSampleLevel, 1);
    EXPECT_EQ(other.m_nDownSampleLevel, 0);
    EXPECT_EQ(stats.total, 87381u + 1024u);
    // Reducing a texture starts the tolerance over.
    EXPECT_FLOAT_EQ(currentoverflow, 0.0f);
    // Above the budget: at once, down to the threshold.
    OzmTextureMemCheck(list, 20000, &stats, 1.0f);
    EXPECT_LE(stats.total, 20000u);
    // Level 2 would leave 21845 + 1024 = 22869 bytes, still too many; level 3 leaves 5461 + 1024 =
    // 6485.
    EXPECT_EQ(big.m_nDownSampleLevel, 3);
    DeltaT = delta;
    // Emptied before the two local textures are destroyed, so the global list cannot go on naming
    // them.
    RefreshTextures.Reset();
}

TEST(NormalMap, SizesAreAcceptedAsPowersOfTwoOrOneMore) {
    struct Case {
        int w, h, result, outW, outH;
    } cases[] = {{64, 64, 1, 64, 64}, {65, 33, 1, 64, 32}, {100, 64, 0, 100, 64}, {64, 100, 0, 64, 100},
                 {3, 3, 1, 2, 2}};
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        // Without height data only the sizes are judged. They are passed by reference: 65 x 33 is
        // taken and cut to 64 x 32, while a refused pair such as 100 x 64 is left as it was.
        EXPECT_EQ(BuildTextureNormalMap(nullptr, 1.0f, w, h, 0, 0, false), c.result) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
    }
}

TEST(NormalMap, SlopesTiltTheNormalAndDownSamplingAverages) {
    // Both rows rise from 0 to 255, so the slope runs across the columns only. Two parts of the
    // normal become 0.7071 and the third stays 0, stored as 128.
    unsigned char heights[4] = {0, 255, 0, 255};
    unsigned char* map = convertHeightFieldToNormalMap(heights, 2, 2, 2, 2, 1.0f);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0], 217);  // (int)(0.7071 * 127 + 128)
    EXPECT_EQ(map[1], 217);
    EXPECT_EQ(map[2], 128);
    EXPECT_EQ(map[3], 255);
    delete[] map;
    EXPECT_EQ(convertHeightFieldToNormalMap(heights, 4, 2, 2, 2, 1.0f), nullptr);  // stride too short

    // Sixteen equal normals, so averaging must keep the direction; a length lost on the way would
    // show in the fourth byte.
    Normal* flat = new Normal[16];
    for (int i = 0; i < 16; ++i)
        flat[i] = Normal{{255, 128, 128, 255}};
    Normal* half = downSampleNormalMap(flat, 4, 4, 2, 2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half[3].c[0], 255);
    EXPECT_EQ(half[3].c[1], 128);
    EXPECT_EQ(half[3].c[3], 63);  // length 1: (int)(0.25 * 255)
    delete[] half;

    // Oblong maps, as a mip chain halves them, read only their own texels.
    const struct {
        // With 4 x 1 the height is already 1 and stays 1, so there is no second row for a 2 x 2
        // average to take.
        int width, height, newWidth, newHeight;
    } oblong[] = {{4, 1, 2, 1}, {1, 4, 1, 2}, {8, 2, 4, 1}, {2, 8, 1, 4}};
    for (const auto& c : oblong) {
        Normal* map = new Normal[static_cast<size_t>(c.width) * c.height];
        for (int i = 0; i < c.width * c.height; ++i)
            map[i] = Normal{{255, 128, 128, 255}};
        Normal* smaller = downSampleNormalMap(map, c.width, c.height, c.newWidth, c.newHeight);
        ASSERT_NE(smaller, nullptr) << c.width << "x" << c.height;
        for (int i = 0; i < c.newWidth * c.newHeight; ++i) {
            EXPECT_EQ(smaller[i].c[0], 255) << c.width << "x" << c.height << " texel " << i;
            EXPECT_EQ(smaller[i].c[3], 63) << c.width << "x" << c.height << " texel " << i;
        }
        delete[] smaller;
    }
}

TEST(Snapshot, NamesCountFromOneAndStayBelowTheFolder) {
    // Only a null name or "NULL" uses the counter and moves it on. Given names and refused ones
    // leave it alone, so it ends at 3 after two numbered pictures.
    int counter = 1;
    char out[64];
    ASSERT_TRUE(OzmSnapshotFileName(nullptr, &counter, out, sizeof out));
    EXPECT_STREQ(out, "snap1.tga");
    ASSERT_TRUE(OzmSnapshotFileName("NULL", &counter, out, sizeof out));
    EXPECT_STREQ(out, "snap2.tga");
    ASSERT_TRUE(OzmSnapshotFileName("shot", &counter, out, sizeof out));
    EXPECT_STREQ(out, "shot.tga");
    // An extension in capitals counts as one, so no second is added.
    ASSERT_TRUE(OzmSnapshotFileName("a.TGA", &counter, out, sizeof out));
    EXPECT_STREQ(out, "a.TGA");
    ASSERT_TRUE(OzmSnapshotFileName("saves\\one", &counter, out, sizeof out));
    // Parent steps with either slash, an absolute path, a folder alias and a drive letter are all
    // refused.
    for (const char* bad : {"../up", "a\\..\\..\\b", "/etc/x", "{kTemporaryFolderType}\\x", "c:x"})
        EXPECT_FALSE(OzmSnapshotFileName(bad, &counter, out, sizeof out)) << bad;
    EXPECT_EQ(counter, 3);
}

// The frame buffer as a fake GL reads it: a viewport and a solid colour.
struct FakeFrame {
    static void Viewport(unsigned, int* v) {
        v[0] = 0;
        v[1] = 0;
        v[2] = 1024;
        v[3] = 768;
    }
    static void Read(int, int, int w, int h, unsigned, unsigned, void* pixels) {
        // Fills three bytes a pixel without row padding, so the caller's buffer must hold w x h x
        // 3 bytes.
        std::memset(pixels, 200, static_cast<size_t>(w) * h * 3);
    }
};

// Returns the picture's bytes and removes the file, so the next call cannot read an old one. A
// file that does not open gives an empty string, which the size checks catch before any byte is
// indexed.
std::string ReadBack(const char* name) {
    std::string path = std::string("{kApplicationSupportFolderType}\\") + name;
    std::string bytes;
    if (FILE* f = PVX_fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    PVX_remove(path.c_str());
    return bytes;
}

TEST(Snapshot, SaveGamePicturesKeepTheSceneRowsAndFillTheRestWithGrey) {
    // Both tables are copied whole and put back at the end, since the fake functions must not
    // outlive the test.
    const OzmGlBackEndApi backEnd = g_OzmGlBackEnd;
    const OzmGlAssetsApi assets = g_OzmGlAssets;
    g_OzmGlBackEnd.GetIntegerv = FakeFrame::Viewport;
    g_OzmGlAssets.ReadPixels = FakeFrame::Read;
    char name[] = "qeltest_thumb";
    // With false the picture keeps its shape: 1024 x 768 scaled to a width of 256 is 192 rows,
    // which leaves 64 of the 256 to fill.
    OzmSaveGameSnapshot(name, 256, false);
    std::string file = ReadBack("qeltest_thumb.tga");
    ASSERT_EQ(file.size(), 18u + 256u * 256u * 3u);
    // Width and height are stored low byte first, at offsets 12 and 14 of the 18-byte header.
    EXPECT_EQ(static_cast<unsigned char>(file[12]) | static_cast<unsigned char>(file[13]) << 8, 256);
    EXPECT_EQ(static_cast<unsigned char>(file[14]) | static_cast<unsigned char>(file[15]) << 8, 256);
    // Written bottom row first: the picture's last 64 rows are grey, its
    // first 192 the scene.
    const size_t row = 256 * 3;
    EXPECT_EQ(static_cast<unsigned char>(file[18]), 127);
    // The last byte of the 64th stored row, the end of the grey; the scene starts with the next
    // byte.
    EXPECT_EQ(static_cast<unsigned char>(file[18 + 63 * row + row - 1]), 127);
    EXPECT_EQ(static_cast<unsigned char>(file[18 + 64 * row]), 200);
    EXPECT_EQ(static_cast<unsigned char>(file[file.size() - 1]), 200);
    // With true the scene fills the whole square, so the first stored pixel is already scene
    // colour.
    OzmSaveGameSnapshot(name, 256, true);
    file = ReadBack("qeltest_thumb.tga");
    ASSERT_EQ(file.size(), 18u + 256u * 256u * 3u);
    EXPECT_EQ(static_cast<unsigned char>(file[18]), 200);
    g_OzmGlBackEnd = backEnd;
    g_OzmGlAssets = assets;
}

// A save's picture goes into the save's own folder, given as an absolute
// path; any other folder or a name with a folder part writes nothing, and
// without a frame to read nothing is drawn.
TEST(Snapshot, SaveFolderPicturesStayInThatFolder) {
    const OzmGlBackEndApi backEnd = g_OzmGlBackEnd;
    const OzmGlAssetsApi assets = g_OzmGlAssets;
    qeltest::TempDir save;
    const std::string folder = save.Path();
    // Without a viewport function there is no frame to read. That returns -1, apart from the 0 of
    // a refused folder or name and the 1 of a written picture.
    g_OzmGlBackEnd.GetIntegerv = nullptr;
    EXPECT_EQ(OzmSaveGameSnapshotInFolder(folder.c_str(), "Screen", 256, true), -1) << "no frame";
    g_OzmGlBackEnd.GetIntegerv = FakeFrame::Viewport;
    g_OzmGlAssets.ReadPixels = FakeFrame::Read;
    ASSERT_EQ(OzmSaveGameSnapshotInFolder(folder.c_str(), "Screen", 256, true), 1);
    FILE* file = std::fopen(save.Join("Screen.tga").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(std::ftell(file), 18L + 256L * 256L * 3L);
    std::fclose(file);
    // The cases with a bad name use the folder that has just worked, so the name alone causes the
    // refusal. "NULL" is refused here, although OzmSnapshotFileName turns it into a numbered name.
    const struct {
        std::string folder;
        const char* name;
    } refused[] = {
        {"relative/folder", "Screen"}, {folder + "/../x", "Screen"}, {"", "Screen"},
        {folder, "../Screen"},        {folder, "sub/Screen"},     {folder, "sub\\Screen"},
        {folder, ""},                 {folder, "NULL"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(OzmSaveGameSnapshotInFolder(c.folder.c_str(), c.name, 256, true), 0) << c.folder << " " << c.name;
    g_OzmGlBackEnd = backEnd;
    g_OzmGlAssets = assets;
}

}  // namespace
