// Debug text posts: replacement on a line, fading, expiry, trace entries and
// the bitmap font's display lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "COzmTexture.h"
#include "OzmBackEnd.h"
#include "OzmConsole.h"
#include "OzmGL.h"
#include "OzmGLDebug.h"
#include "OzmGlobals.h"
#include "PostedString.h"

namespace {

class DebugPosts : public ::testing::Test {
protected:
    void SetUp() override {
        m_fSavedDelta = DeltaT;
        m_cSavedGl = g_OzmGl;
        // The posts are global, so each test begins by dropping what may be left from before.
        OzmStringsFree();
    }
    void TearDown() override {
        OzmStringsFree();
        untrace(nullptr);
        std::memcpy(g_cDefCol, kWhite, sizeof(kWhite));
        std::memcpy(g_cDefCol2, kWhite, sizeof(kWhite));
        DeltaT = m_fSavedDelta;
        g_OzmGl = m_cSavedGl;
    }
    // OzmPostString wants writable text, hence the copy. It is gone when this returns, yet the
    // tests read the text later, so a post must keep its own.
    static void Post(const char* text, int column, int line, float seconds) {
        std::string copy = text;
        OzmPostString(copy.data(), column, line, seconds);
    }
    // "text@column,line" for every post, oldest first.
    static std::string Posts() {
        std::string out;
        for (int i = 0; i < posts.count; ++i)
            out += (i > 0 ? " " : "") + std::string(posts[i]->text) + "@" + std::to_string(posts[i]->column) + "," +
                   std::to_string(posts[i]->line);
        return out;
    }

    static constexpr float kWhite[4] = {1, 1, 1, 1};
    float m_fSavedDelta = 0.0f;
    OzmGlApi m_cSavedGl{};
};

TEST_F(DebugPosts, OverlappingPostsOnALineAreReplaced) {
    struct Case {
        int column;
        int line;
        const char* after;
    } cases[] = {
        {14, 3, "bbbbb@14,3"},            // 10..15 meets 14..19
        {15, 3, "bbbbb@15,3"},            // the ends touch
        {16, 3, "aaaaa@10,3 bbbbb@16,3"},
        {10, 4, "aaaaa@10,3 bbbbb@10,4"},
        {6, 3, "bbbbb@6,3"},              // 6..11 from the left
    };
    // A post covers its column up to column plus length, both ends included. Five letters at 10
    // reach 15, so a new post at 15 replaces the old one and a post at 16 does not. Other lines
    // are never affected.
    for (const Case& c : cases) {
        Post("aaaaa", 10, 3, 5.0f);
        Post("bbbbb", c.column, c.line, 5.0f);
        EXPECT_EQ(Posts(), c.after) << c.column << "," << c.line;
        OzmStringsFree();
    }
    // A long text is cut to 1023 characters; a null text posts an empty one.
    const std::string longText(3000, 'x');
    Post(longText.c_str(), 0, 9, 1.0f);
    ASSERT_EQ(posts.count, 1);
    EXPECT_EQ(posts[0]->length, 1023);
    EXPECT_EQ(std::strlen(posts[0]->text), 1023u);
    OzmPostString(nullptr, 0, 20, 1.0f);
    EXPECT_EQ(posts[1]->length, 0);
}

// The Color4f replacement captures nothing and finds the test's list through this pointer.
std::vector<float>* g_pAlphas = nullptr;

TEST_F(DebugPosts, PostsFadeAndExpireButZeroSecondsStays) {
    std::vector<float> alphas;
    g_pAlphas = &alphas;
    g_OzmGl.Color4f = [](float, float, float, float a) { g_pAlphas->push_back(a); };
    const float start[4] = {1, 1, 1, 1};
    const float end[4] = {0, 0, 0, 0};
    // A post fades from the first default colour to the second, so both are set before posting.
    std::memcpy(g_cDefCol, start, sizeof(start));
    std::memcpy(g_cDefCol2, end, sizeof(end));
    Post("fading", 0, 1, 2.0f);
    Post("stays", 0, 2, 0.0f);
    DeltaT = 0.5f;
    // Each frame draws first and ages the posts afterwards: at 0.5 s a frame, a 2 s post is drawn
    // at ages 0, 0.5, 1 and 1.5.
    for (int frame = 0; frame < 4; ++frame)
        OzmRenderStrings();
    // Newest first each frame; the fading post's alpha falls by a quarter a frame.
    const std::vector<float> expected = {1, 1, 1, 0.75f, 1, 0.5f, 1, 0.25f};
    EXPECT_EQ(alphas, expected);
    EXPECT_EQ(Posts(), "fading@0,1 stays@0,2") << "2 s have passed, not more";
    // The fifth frame takes the age past 2 s, and the post is removed.
    OzmRenderStrings();
    EXPECT_EQ(Posts(), "stays@0,2");
    // Even one huge time step must not expire a post made with zero seconds.
    DeltaT = 1000.0f;
    OzmRenderStrings();
    EXPECT_EQ(Posts(), "stays@0,2");
    EXPECT_FLOAT_EQ(g_cSavedCol[0], 1.0f);
    g_pAlphas = nullptr;
}

// The per-frame step ends by starting the render statistics afresh: the
// texture binds are counted per frame, never summed over the run.
TEST_F(DebugPosts, EachFrameStartsTheBindCountAfresh) {
    // Any value but zero would do; it makes the reset visible.
    countbinds = 41;
    OzmRenderStrings();
    EXPECT_EQ(countbinds, 0);
}

TEST_F(DebugPosts, TraceEntriesPostTheirValuesAndUntraceCounts) {
    EXPECT_STREQ(untrace(nullptr), "deleted 0 trace commands");
    for (const char* name : {"zzqa", "zzqb", "mzq"}) {
        // Each entry is a separate new[] copy that the test does not delete, so it belongs to the
        // list from here on.
        char* copy = new char[std::strlen(name) + 1];
        std::strcpy(copy, name);
        TraceStrings.Add(copy);
    }
    g_bKeepHistory = true;
    OzmRenderStrings();
    // Posting the trace lines must leave the flag as it was found.
    EXPECT_TRUE(g_bKeepHistory);
    ASSERT_EQ(posts.count, 3);
    // A name that cannot be resolved still gets its line, with a message in place of a value.
    EXPECT_EQ(std::string(posts[0]->text), "zzqa: Function zzqa not found");
    EXPECT_EQ(posts[2]->line, -3);
    EXPECT_EQ(posts[2]->column, 0);
    g_bKeepHistory = false;
    // Names are matched from their start, so zzqa and zzqb go and mzq stays.
    std::string prefix = "zzq";
    EXPECT_STREQ(untrace(prefix.data()), "deleted 2 trace commands");
    ASSERT_EQ(TraceStrings.count, 1);
    EXPECT_STREQ(TraceStrings[0], "mzq");
    // An empty prefix matches every name, which clears the rest.
    std::string empty;
    EXPECT_STREQ(untrace(empty.data()), "deleted 1 trace commands");
}

struct FontCalls {
    std::vector<unsigned> lists;
    int bitmaps = 0;
    int deleted = 0;
};
FontCalls* g_pFont = nullptr;

TEST_F(DebugPosts, FontBuildsOneListPerPrintableCode) {
    FontCalls calls;
    g_pFont = &calls;
    const OzmGlDebugApi saved = g_OzmGlDebug;
    // Lists are handed out from 1000, but only for a request of exactly 128; zero is GL's sign of
    // failure.
    g_OzmGlDebug.GenLists = [](int range) { return range == 128 ? 1000u : 0u; };
    g_OzmGlDebug.NewList = [](unsigned list, unsigned) { g_pFont->lists.push_back(list); };
    g_OzmGlDebug.EndList = [] {};
    g_OzmGlDebug.Bitmap = [](int w, int h, float, float y, float move, float, const unsigned char* glyph) {
        // The glyph must be the raster belonging to the list opened last, so a bitmap counts only
        // if NewList came before it and the order of codes is kept.
        if (w == 8 && h == 13 && y == 2.0f && move == 10.0f)
            g_pFont->bitmaps += glyph == rasters[g_pFont->lists.size() - 1] ? 1 : 0;
    };
    g_OzmGlDebug.DeleteLists = [](unsigned list, int range) { g_pFont->deleted += list == 1000u && range == 128; };
    OzmInitFont();
    EXPECT_TRUE(initialized);
    // Codes 32 to 126 make 95 lists, each numbered base plus code: 1000 + 32 = 1032 up to 1000 +
    // 126 = 1126.
    ASSERT_EQ(calls.lists.size(), 95u);
    EXPECT_EQ(calls.lists.front(), 1032u);
    EXPECT_EQ(calls.lists.back(), 1126u);
    EXPECT_EQ(calls.bitmaps, 95);
    OzmFreeFont();
    // A second free must do nothing, so the delete count below stays at 1.
    OzmFreeFont();
    EXPECT_FALSE(initialized);
    EXPECT_EQ(calls.deleted, 1);
    // Every printable glyph but the blank has pixels.
    for (int c = 1; c < 95; ++c) {
        // The rows are combined with OR, so a single set pixel anywhere makes the result nonzero.
        int ink = 0;
        for (unsigned char row : rasters[c])
            ink |= row;
        EXPECT_NE(ink, 0) << static_cast<char>(c + 32);
    }
    g_OzmGlDebug = saved;
    g_pFont = nullptr;
}

}  // namespace
