// The still-frame skip against GL tables of stand-ins: loop frames that
// draw the same calls become probes that are not drawn, and data handed to
// GL between two loop frames (texels, buffer bytes, a program, a mapped
// buffer; a load's or an input handler's), which the calls of the frames
// that use it cannot show, makes the next frame draw. The frame's own
// presentation (the brightness pass's copy of the frame) does not. A frame
// that changed only in its regions makes the next one partial: drawn within
// the changed regions' bounds, and not shown when it changed more.
#include <gtest/gtest.h>

#include <vector>

#include "GLRender.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLDebug.h"
#include "OzmGLEffects.h"
#include "OzmGLGui.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmFrameTarget.h"
#include "OzmGlArrays.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

int s_stillClears = 0;
unsigned char s_stillMapped[16] = {};

class StillFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_gl = g_OzmGl;
        m_data = g_OzmGlData;
        m_backEnd = g_OzmGlBackEnd;
        m_assets = g_OzmGlAssets;
        m_gui = g_OzmGlGui;
        m_scene = g_OzmGlScene;
        m_mesh = g_OzmGlMesh;
        m_debug = g_OzmGlDebug;
        m_effects = g_OzmGlEffects;
        m_enabled = OzmStillFrame::s_bEnabled;
        g_OzmGl = OzmGlApi{};
        g_OzmGlData = OzmGlDataApi{};
        g_OzmGlBackEnd = OzmGlBackEndApi{};
        g_OzmGlAssets = OzmGlAssetsApi{};
        g_OzmGlGui = OzmGlGuiApi{};
        g_OzmGlScene = OzmGlSceneApi{};
        g_OzmGlMesh = OzmGlMeshApi{};
        g_OzmGlDebug = OzmGlDebugApi{};
        g_OzmGlEffects = OzmGlEffectsApi{};
        // The stand-in tables are a context of their own: no array is set
        // (an array an earlier case left on would be hashed at each draw).
        OzmGlArrays::Reset();
        s_stillClears = 0;
        g_OzmGl.Clear = [](unsigned) { ++s_stillClears; };
        g_OzmGl.Begin = [](unsigned) {};
        g_OzmGl.ProgramStringARB = [](unsigned, unsigned, int, const void*) {};
        g_OzmGlData.DrawArrays = [](unsigned, int, int) {};
        g_OzmGlData.DrawElements = [](unsigned, int, unsigned, const void*) {};
        g_OzmGlData.BufferDataARB = [](unsigned, std::ptrdiff_t, const void*, unsigned) {};
        g_OzmGlData.BufferSubDataARB = [](unsigned, std::ptrdiff_t, std::ptrdiff_t, const void*) {};
        g_OzmGlData.MapBufferARB = [](unsigned, unsigned) -> void* { return s_stillMapped; };
        g_OzmGlData.TexImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {};
        g_OzmGlData.TexSubImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {};
        g_OzmGlEffects.TexImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {};
        g_OzmGlEffects.CopyTexImage2D = [](unsigned, int, unsigned, int, int, int, int, int) {};
        OzmStillFrame::s_bEnabled = true;
        OzmStillFrame::Install();
        ASSERT_TRUE(OzmStillFrame::Installed());
    }
    void TearDown() override {
        OzmStillFrame::s_bEnabled = m_enabled;
        OzmStillFrame::Invalidate();
        OzmGlArrays::Reset();
        g_OzmGl = m_gl;
        g_OzmGlData = m_data;
        g_OzmGlBackEnd = m_backEnd;
        g_OzmGlAssets = m_assets;
        g_OzmGlGui = m_gui;
        g_OzmGlScene = m_scene;
        g_OzmGlMesh = m_mesh;
        g_OzmGlDebug = m_debug;
        g_OzmGlEffects = m_effects;
    }
    // One frame as the frame loop runs it, the same calls each time, with
    // the brightness pass's copy of the frame before a drawn frame's swap.
    // It reads a value back from GL reads times after its draw: a drawn
    // frame gets kDrawnValue, a probe (its draw held back) kHeldValue; read
    // is the last value the frame took. True for a probe that matched (not
    // drawn).
    static constexpr unsigned kDrawnValue = 7;
    static constexpr unsigned kHeldValue = 99;
    static bool LoopFrame(int reads = 0, unsigned* read = nullptr) {
        const bool probe = OzmStillFrame::BeginFrame(true);
        g_OzmGl.Clear(GL_COLOR_BUFFER_BIT);
        g_OzmGlData.DrawArrays(GL_TRIANGLES, 0, 3);
        for (int i = 0; i < reads; ++i) {
            unsigned value = 0;
            if (!OzmStillFrame::Recall(value)) {
                value = probe ? kHeldValue : kDrawnValue;
                OzmStillFrame::Remember(value);
            }
            if (read != nullptr)
                *read = value;
        }
        const bool skipped = OzmStillFrame::EndDrawing();
        if (!probe) {
            g_OzmGlEffects.CopyTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, 0, 0, 64, 64, 0);
            OzmStillFrame::Swapped();
        }
        OzmStillFrame::EndFrame(!probe);
        return skipped;
    }
    // Frames until one is skipped; false when none of a few is.
    static bool ReachAStillFrame(int reads = 0) {
        for (int i = 0; i < 5; ++i)
            if (LoopFrame(reads))
                return true;
        return false;
    }

    OzmGlApi m_gl{};
    OzmGlDataApi m_data{};
    OzmGlBackEndApi m_backEnd{};
    OzmGlAssetsApi m_assets{};
    OzmGlGuiApi m_gui{};
    OzmGlSceneApi m_scene{};
    OzmGlMeshApi m_mesh{};
    OzmGlDebugApi m_debug{};
    OzmGlEffectsApi m_effects{};
    bool m_enabled = false;
};

TEST_F(StillFrameTest, TheSameFramesAreSkippedAndDataHandedOverBetweenThemDrawsTheNext) {
    const unsigned char bytes[16] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        void (*hand)(const unsigned char* bytes);
    };
    const Case cases[] = {
        {"texels",
         [](const unsigned char* b) {
             g_OzmGlData.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, b);
         }},
        {"texels in part",
         [](const unsigned char* b) {
             g_OzmGlData.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, b);
         }},
        {"an effect's texels",
         [](const unsigned char* b) {
             g_OzmGlEffects.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, b);
         }},
        {"buffer bytes",
         [](const unsigned char* b) {
             g_OzmGlData.BufferDataARB(GL_ARRAY_BUFFER_ARB, 16, b, GL_STATIC_DRAW_ARB);
         }},
        {"buffer bytes in place",
         [](const unsigned char* b) { g_OzmGlData.BufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, 16, b); }},
        {"a mapped buffer",
         [](const unsigned char*) { g_OzmGlData.MapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB); }},
        {"a program",
         [](const unsigned char* b) {
             g_OzmGl.ProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, 4, b);
         }},
    };
    ASSERT_TRUE(ReachAStillFrame()) << "the same frames were all drawn";
    EXPECT_TRUE(LoopFrame()) << "a still frame's probe after the skipped one";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReachAStillFrame());
        c.hand(bytes);
        const int clears = s_stillClears;
        EXPECT_FALSE(LoopFrame()) << "the frame after the new data was skipped";
        EXPECT_EQ(s_stillClears, clears + 1) << "the frame after the new data was not drawn";
    }
}

// However long the picture stays still, a frame is drawn whole and shown
// again after the longest run of frames not drawn whole: a change that the
// frame's calls do not show reaches the window within that run.
TEST_F(StillFrameTest, AStillPictureIsDrawnWholeAgainAfterItsLongestRun) {
    ASSERT_TRUE(ReachAStillFrame());
    const unsigned long most = OzmStillFrame::kMostFramesNotWhole / OzmStillFrame::kSkippedFrameWeight;
    unsigned long run = 0, longest = 0;
    int drawn = 0;
    for (unsigned long i = 0; i < 3 * most; ++i) {
        const int clears = s_stillClears;
        if (LoopFrame()) {
            longest = ++run > longest ? run : longest;
            continue;
        }
        run = 0;
        drawn += s_stillClears > clears ? 1 : 0;
    }
    EXPECT_LE(longest, most) << "skipped in a row";
    EXPECT_GE(drawn, 2) << "frames drawn whole";
    EXPECT_TRUE(LoopFrame()) << "the still frames after one drawn whole are skipped again";
}

// A probe's read would see what its held-back drawing left: it takes the
// value the shown frame read at the same place, and is skipped; a probe
// that reads more than the shown frame did, or a frame that reads more than
// is kept, is drawn.
TEST_F(StillFrameTest, AProbeTakesTheValuesTheShownFrameReadBack) {
    struct Case {
        const char* name;
        int shownReads;
        int probeReads;
        bool skipped;
    };
    const Case cases[] = {
        {"one read", 1, 1, true},
        {"a few reads", 4, 4, true},
        {"a read more than the shown frame", 1, 2, false},
        {"more reads than are kept", 40, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OzmStillFrame::Invalidate();
        // Two drawn frames alike; the third runs as a probe.
        for (int i = 0; i < 2; ++i) {
            unsigned read = 0;
            EXPECT_FALSE(LoopFrame(c.shownReads, &read)) << "frame " << i;
            EXPECT_EQ(read, kDrawnValue);
        }
        unsigned read = 0;
        EXPECT_EQ(LoopFrame(c.probeReads, &read), c.skipped);
        if (c.skipped) {
            EXPECT_EQ(read, kDrawnValue) << "the probe took the value its held-back drawing left";
        }
    }
}

int s_textureDraws = 0;
int s_textureBound = 0;

// A frame that first draws into a texture (a shadow map, a blur: four
// draws, the one at differsAt taking another vertex range when it is not
// -1), then into the window.
bool TextureThenWindowFrame(int differsAt) {
    const bool probe = OzmStillFrame::BeginFrame(true);
    g_OzmGlEffects.BindFramebuffer(GL_FRAMEBUFFER, 5);
    g_OzmGlEffects.Clear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < 4; ++i)
        g_OzmGlData.DrawArrays(GL_TRIANGLES, i == differsAt ? 30 : 0, 3);
    g_OzmGl.Begin(GL_QUADS);
    g_OzmGl.Vertex3f(0.0f, 0.0f, 0.0f);
    g_OzmGl.End();
    g_OzmGlEffects.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g_OzmGl.Clear(GL_COLOR_BUFFER_BIT);
    g_OzmGlData.DrawArrays(GL_TRIANGLES, 0, 3);
    const bool skipped = OzmStillFrame::EndDrawing();
    if (!probe)
        OzmStillFrame::Swapped();
    OzmStillFrame::EndFrame(!probe);
    return skipped;
}

// Drawing into a texture is held back in a probe while the probe's calls so
// far are the shown frame's: a still frame draws nothing into its textures;
// a probe that differs draws into them from the first draw that differs on
// (the ones before it were the shown frame's), and the next frame draws
// them all.
TEST_F(StillFrameTest, AProbeDrawsIntoTexturesOnlyFromItsFirstDifferingDraw) {
    g_OzmGlEffects.BindFramebuffer = [](unsigned, unsigned name) { s_textureBound = static_cast<int>(name); };
    g_OzmGlEffects.Clear = [](unsigned) { s_textureDraws += s_textureBound != 0 ? 1 : 0; };
    g_OzmGlData.DrawArrays = [](unsigned, int, int) { s_textureDraws += s_textureBound != 0 ? 1 : 0; };
    g_OzmGl.Vertex3f = [](float, float, float) { s_textureDraws += s_textureBound != 0 ? 1 : 0; };
    g_OzmGl.End = [] {};
    OzmStillFrame::Install();
    ASSERT_TRUE(OzmStillFrame::Installed());
    // Of the clear, four draws and a begun draw's vertex.
    const int kAll = 6;
    struct Case {
        const char* name;
        int differsAt;
        bool skipped;
        int drawn;
    };
    const Case cases[] = {
        {"the same frame", -1, true, 0},
        {"the first draw differs", 0, false, kAll - 1},
        {"the third draw differs", 2, false, kAll - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OzmStillFrame::Invalidate();
        for (int i = 0; i < 2; ++i) {
            s_textureDraws = 0;
            EXPECT_FALSE(TextureThenWindowFrame(-1)) << "frame " << i;
            EXPECT_EQ(s_textureDraws, kAll) << "a drawn frame held its textures back";
        }
        s_textureDraws = 0;
        EXPECT_EQ(TextureThenWindowFrame(c.differsAt), c.skipped);
        EXPECT_EQ(s_textureDraws, c.drawn) << "the probe's draws into the texture";
        if (!c.skipped) {
            s_textureDraws = 0;
            EXPECT_FALSE(TextureThenWindowFrame(c.differsAt));
            EXPECT_EQ(s_textureDraws, kAll) << "the frame after a differing probe held its textures back";
        }
    }
    s_textureBound = 0;
}

// A picture drawn in a probe to be read back at once (a save's) reaches
// GL: after DrawNow the probe holds nothing back, the frame is not taken
// for a skipped one, and the next frame draws whole.
TEST_F(StillFrameTest, DrawNowLetsTheRestOfAProbeReachGl) {
    ASSERT_TRUE(ReachAStillFrame());
    ASSERT_TRUE(OzmStillFrame::BeginFrame(true)) << "a probe";
    const int clears = s_stillClears;
    g_OzmGl.Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(s_stillClears, clears) << "held back in the probe";
    OzmStillFrame::DrawNow();
    g_OzmGl.Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(s_stillClears, clears + 1) << "the picture's clear reaches GL";
    EXPECT_FALSE(OzmStillFrame::EndDrawing()) << "not skipped";
    OzmStillFrame::EndFrame(false);
    EXPECT_FALSE(LoopFrame()) << "the next frame draws";
}

// A frame drawn into the frame target as the loop draws it: a draw with a
// colour, then a region of its own (10, 20, 30 x 40) drawing in another
// colour; after it a draw that takes GL's current colour when asked, and
// a scissor of the frame's own when asked; when asked, before the region,
// a shadow volume clipped to its darkening's reach (a quad from 16, 16 to
// 48, 48). True when the frame is shown (swapped).
struct RegionLook {
    float outside;
    float region;
    bool takesColour;
    bool ownScissor;
    bool shadows;
};
int s_scissor[4] = {};
bool s_scissorOn = false;
// The scissor boxes GL was given while the test was on.
std::vector<std::vector<int>> s_scissorsOn;
const RenderVertexVC kShadowReach[4] = {
    {{-0.5f, -0.5f, 0.0f}, {0, 0, 0, 128}},
    {{0.5f, -0.5f, 0.0f}, {0, 0, 0, 128}},
    {{0.5f, 0.5f, 0.0f}, {0, 0, 0, 128}},
    {{-0.5f, 0.5f, 0.0f}, {0, 0, 0, 128}},
};
unsigned s_nextName = 1;

bool RegionFrame(const RegionLook& look) {
    const bool probe = OzmStillFrame::BeginFrame(true);
    OzmFrameTarget::Begin(64, 64);
    OzmStillFrame::ScissorDamage(true);
    g_OzmGl.Clear(GL_COLOR_BUFFER_BIT);
    g_OzmGl.Color4f(1.0f, 1.0f, 1.0f, look.outside);
    g_OzmGlData.DrawArrays(GL_TRIANGLES, 0, 3);
    if (look.shadows) {
        GLRender::BeginShadowVolumes(kShadowReach, 4);
        g_OzmGlData.DrawArrays(GL_TRIANGLE_STRIP, 0, 3);
        GLRender::EndShadowVolumes();
    }
    if (look.ownScissor)
        g_OzmGlScene.Scissor(0, 0, 8, 8);
    OzmStillFrame::BeginRegion(10, 20, 30, 40);
    g_OzmGl.Color4f(1.0f, 1.0f, 1.0f, look.region);
    g_OzmGlData.DrawArrays(GL_TRIANGLES, 0, 3);
    OzmStillFrame::EndRegion();
    if (look.takesColour)
        g_OzmGlData.DrawArrays(GL_TRIANGLES, 0, 3);
    OzmStillFrame::EndDrawing();
    const bool keep = probe || OzmStillFrame::Withheld();
    if (!keep) {
        OzmFrameTarget::ReadToWindow();
        OzmFrameTarget::End();
        OzmStillFrame::Swapped();
    } else {
        OzmFrameTarget::Release();
    }
    OzmStillFrame::EndFrame(!keep);
    return !keep;
}

// A changed region alone: the frame after the probe that finds it draws
// within the region's bounds with the scissor on, and is shown; then each
// frame is partial while only the region changes. A change outside the
// region, a draw after the region that takes the colour it left, or a
// scissor of the partial frame's own has the frame drawn whole (or the
// partial one not shown). The shadows' scissor is no scissor of the
// frame's own: within a partial frame it stays inside the damage.
TEST_F(StillFrameTest, AFrameThatChangedOnlyInARegionIsDrawnThereAlone) {
    const float oldGamma = g_fGammaExponent;
    g_fGammaExponent = 0.7f;
    g_OzmGlEffects.GetIntegerv = [](unsigned, int* value) { *value = 0; };
    g_OzmGlEffects.GenTextures = [](int, unsigned* names) { *names = s_nextName++; };
    g_OzmGlEffects.DeleteTextures = [](int, const unsigned*) {};
    g_OzmGlEffects.BindTexture = [](unsigned, unsigned) {};
    g_OzmGlEffects.GenFramebuffers = [](int, unsigned* names) { *names = s_nextName++; };
    g_OzmGlEffects.DeleteFramebuffers = [](int, const unsigned*) {};
    g_OzmGlEffects.BindFramebuffer = [](unsigned, unsigned) {};
    g_OzmGlEffects.FramebufferTexture2D = [](unsigned, unsigned, unsigned, unsigned, int) {};
    g_OzmGlEffects.CheckFramebufferStatus = [](unsigned) -> unsigned { return GL_FRAMEBUFFER_COMPLETE; };
    g_OzmGlEffects.BindRenderbuffer = [](unsigned, unsigned) {};
    g_OzmGlEffects.GenRenderbuffers = [](int, unsigned* names) { *names = s_nextName++; };
    g_OzmGlEffects.DeleteRenderbuffers = [](int, const unsigned*) {};
    g_OzmGlEffects.RenderbufferStorage = [](unsigned, unsigned, int, int) {};
    g_OzmGlEffects.FramebufferRenderbuffer = [](unsigned, unsigned, unsigned, unsigned) {};
    g_OzmGlEffects.BlitFramebuffer = [](int, int, int, int, int, int, int, int, unsigned, unsigned) {};
    g_OzmGl.Color4f = [](float, float, float, float) {};
    g_OzmGl.Enable = [](unsigned cap) {
        s_scissorOn = s_scissorOn || cap == GL_SCISSOR_TEST;
        if (cap == GL_SCISSOR_TEST)
            s_scissorsOn.push_back({s_scissor[0], s_scissor[1], s_scissor[2], s_scissor[3]});
    };
    g_OzmGl.Disable = [](unsigned cap) { s_scissorOn = s_scissorOn && cap != GL_SCISSOR_TEST; };
    g_OzmGlScene.Scissor = [](int x, int y, int w, int h) {
        s_scissor[0] = x;
        s_scissor[1] = y;
        s_scissor[2] = w;
        s_scissor[3] = h;
        if (s_scissorOn)
            s_scissorsOn.push_back({x, y, w, h});
    };
    // What the shadows' clip reads: the scissor as the calls left it, a
    // 64 x 64 viewport and the identity for both matrices.
    g_OzmGlScene.IsEnabled = [](unsigned cap) -> unsigned char { return cap == GL_SCISSOR_TEST && s_scissorOn; };
    g_OzmGlBackEnd.GetIntegerv = [](unsigned name, int* values) {
        const int viewport[4] = {0, 0, 64, 64};
        for (int i = 0; i < 4; ++i)
            values[i] = name == GL_SCISSOR_BOX ? s_scissor[i] : viewport[i];
    };
    g_OzmGlBackEnd.GetFloatv = [](unsigned, float* values) {
        for (int i = 0; i < 16; ++i)
            values[i] = i % 5 == 0 ? 1.0f : 0.0f;
    };
    OzmFrameTarget::Forget();
    OzmStillFrame::Install();
    ASSERT_TRUE(OzmStillFrame::Installed());
    struct Case {
        const char* name;
        RegionLook changed;
        bool partial;
    };
    const Case cases[] = {
        {"the region alone", {0.5f, 0.25f, false, false, false}, true},
        {"outside the region too", {0.75f, 0.25f, false, false, false}, false},
        {"the region's colour taken after it", {0.5f, 0.25f, true, false, false}, false},
        {"a scissor of the partial frame's own", {0.5f, 0.25f, false, true, false}, false},
        {"shadows clipped to their reach", {0.5f, 0.25f, false, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionLook look = c.changed;
        look.outside = 0.5f;
        look.region = 1.0f;
        OzmStillFrame::Invalidate();
        for (int i = 0; i < 3; ++i)
            RegionFrame(look);
        EXPECT_FALSE(RegionFrame(look)) << "the still frame was drawn";
        const unsigned long partial = OzmStillFrame::PartialFrames();
        // The probe that finds the change, then the frame that draws it.
        EXPECT_FALSE(RegionFrame(c.changed));
        s_scissor[0] = s_scissor[1] = s_scissor[2] = s_scissor[3] = 0;
        s_scissorsOn.clear();
        const bool shown = RegionFrame(c.changed);
        if (c.partial) {
            // Every box GL drew with lies inside the damage.
            for (const std::vector<int>& box : s_scissorsOn)
                EXPECT_TRUE(box[0] >= 10 && box[1] >= 20 && box[0] + box[2] <= 40 && box[1] + box[3] <= 60)
                    << box[0] << "," << box[1] << " " << box[2] << "x" << box[3];
        }
        const bool scissored =
            s_scissor[2] == 30 && s_scissor[3] == 40 && s_scissor[0] == 10 && s_scissor[1] == 20;
        EXPECT_EQ(OzmStillFrame::PartialFrames() - partial, c.partial ? 1u : 0u);
        EXPECT_EQ(scissored, c.partial)
            << s_scissor[0] << "," << s_scissor[1] << " " << s_scissor[2] << "x" << s_scissor[3];
        EXPECT_FALSE(s_scissorOn) << "the scissor was left on";
        EXPECT_EQ(shown, !c.changed.ownScissor);
        if (c.partial) {
            look = c.changed;
            look.region = 0.125f;
            EXPECT_TRUE(RegionFrame(look));
            EXPECT_EQ(OzmStillFrame::PartialFrames() - partial, 2u) << "the next region change drew whole";
        }
    }
    {
        SCOPED_TRACE("a region that changes every frame");
        // The frames stay partial; one is drawn whole and shown again at
        // the end of the longest run.
        RegionLook look{0.5f, 1.0f, false, false, false};
        OzmStillFrame::Invalidate();
        unsigned long run = 0, longest = 0;
        int whole = 0;
        for (unsigned long i = 0; i < 3 * OzmStillFrame::kMostFramesNotWhole; ++i) {
            look.region = i % 2 == 0 ? 0.25f : 0.75f;
            const unsigned long partial = OzmStillFrame::PartialFrames();
            const bool shown = RegionFrame(look);
            if (OzmStillFrame::PartialFrames() > partial) {
                longest = ++run > longest ? run : longest;
            } else if (shown) {
                ++whole;
                run = 0;
            }
        }
        EXPECT_GT(longest, 1u) << "partial frames in a row";
        EXPECT_LE(longest, OzmStillFrame::kMostFramesNotWhole);
        EXPECT_GE(whole, 3) << "frames drawn whole";
    }
    OzmFrameTarget::Forget();
    g_fGammaExponent = oldGamma;
}

}  // namespace
