// Extension detection on injected lists, the capability queries and the
// switches, without a GL context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BackEndFixture.h"
#include "GLRenderTables.h"
#include "RequestPoolManagerVBO.h"
#include "LlvmpipeExtensions.h"
#include "OzmGLBackEnd.h"
#include "OzmGLEffects.h"
#include "OzmGlobals.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Detection leaves its results in global state, so each test starts and ends with a reset. A test
// that needs a capability mask sets it after the reset and before Detect, which applies it. The GL
// function table is emptied at the end so that the fakes of one test do not reach the next.
class BackEndTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBackEnd(); }
    void TearDown() override {
        ResetBackEnd();
        g_OzmGlBackEnd = OzmGlBackEndApi{};
    }

    // Detection over the GL list (null for none) with the platform's own
    // window-system list.
    unsigned Detect(const char* gl, const char* renderer = "llvmpipe") {
        // The lists are held in the fixture because SetExtensionLists is given their address; a
        // local would be gone once Detect returns.
        m_lists = GLExtensionLists{gl, kOzmWGLExtensions, renderer};
        GLRender::SetExtensionLists(&m_lists);
        OzmInitExtensions();
        // This is the word as it stands for the run, not just what this list gave: without a reset
        // in between, a second call answers the first word again.
        return GLRender::existingextensions;
    }

    GLExtensionLists m_lists{};
};

// Tells whether text ends with tail; null text does not. The length check comes first because a
// tail longer than the text would make text + a - b point before its start.
bool EndsWith(const char* text, const char* tail) {
    if (text == nullptr)
        return false;
    const size_t a = std::strlen(text), b = std::strlen(tail);
    return a >= b && std::strcmp(text + a - b, tail) == 0;
}

TEST(CheckExtensionTest, MatchesWholeTokensOnly) {
    // The double space makes an empty token, which the empty name must still not match. GL_C comes
    // last, with no space after it and behind GL_C_x, so the search has to go on after a partial
    // hit and accept the end of the list as the end of a token.
    const auto* list = reinterpret_cast<const unsigned char*>("GL_A_long  GL_B GL_C_x GL_C");
    struct Case {
        const char* name;
        const unsigned char* list;
        int found;
    } cases[] = {
        {"GL_A_long", list, 1},
        {"GL_B", list, 1},
        {"GL_C", list, 1},  // after a longer token that begins with it
        {"GL_A", list, 0},  // only the beginning of a token
        {"GL_C_x_y", list, 0},
        {"long", list, 0},  // only the end of a token
        {"GL_B", reinterpret_cast<const unsigned char*>(""), 0},
        {"GL_B", nullptr, 0},
        {"", list, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckExtension(c.name, c.list), c.found) << c.name;
}

TEST_F(BackEndTest, TheLlvmpipeListGivesItsWordAndTheFragmentProgramPath) {
    EXPECT_EQ(Detect(kLlvmpipeExtensions), 0x7B7EC177u);
    // Detection also picks the functions behind these pointers. With fragment programs they are
    // the fragment shader ones; the null list in the next test gives the combiner ones.
    EXPECT_EQ(GLRender::pfuncEnablePixelShaders, &GLRender::EnableFragmentShaders);
    EXPECT_EQ(GLRender::pfuncSetPixelShaderAmbientColor, &GLRender::SetFragmentShaderConstant0);
    EXPECT_EQ(GLRender::pfuncSetBumpLightColor, &GLRender::SetFragmentShaderConstant1);
    // Only the tail is compared, since that is where the two paths differ here: the programs end
    // in the ATI text on this path and in the NV text on the combiner path.
    EXPECT_TRUE(EndsWith(szBumpyShinyVPARB, szBumpyShinyVPARB_ATI));
    EXPECT_TRUE(EndsWith(szBumpyShinySkinVPARB, szBumpyShinyVPARB_ATI));
    EXPECT_EQ(enableTranslationTable[OZM_VERTEX_PROGRAM], static_cast<unsigned>(GL_VERTEX_PROGRAM_ARB));
    EXPECT_NE(dynamic_cast<RequestPoolManagerVBO*>(GLRender::manRef), nullptr);
    EXPECT_EQ(GLRender::GetPoolManager(), GLRender::manRef);
}

// Each row: the GL list alone, the bits it must give (the swap bit always
// comes from the window-system list).
TEST_F(BackEndTest, SingleListsGiveTheirBits) {
    // One name can give more than one bit: GL_ARB_fragment_program sets the ATI fragment shader
    // bit as well. Longer names that merely begin with a known one give nothing, and the Apple
    // array names give nothing by themselves because a user default has to allow them, as the next
    // test shows.
    struct Case {
        const char* list;
        unsigned bits;
    } cases[] = {
        {nullptr, EXT_SWAP_CONTROL_BIT},
        {"", EXT_SWAP_CONTROL_BIT},
        {"GL_ARB_fragment_program", GL_ARB_FRAGMENT_PROGRAM_BIT | ATI_FRAGMENT_SHADER_BIT | EXT_SWAP_CONTROL_BIT},
        {"GL_ARB_fragment_program_shadow GL_ARB_vertex_program_x", EXT_SWAP_CONTROL_BIT},
        {"GL_ARB_framebuffer_object", WGL_ARB_RENDER_TO_TEXTURE_BIT | EXT_SWAP_CONTROL_BIT},
        {"GL_EXT_texture_rectangle", WGL_NV_RENDER_TO_TEXTURE_RECTANGLE_BIT | EXT_SWAP_CONTROL_BIT},
        {"GL_APPLE_vertex_array_range GL_APPLE_vertex_array_object GL_APPLE_fence", EXT_SWAP_CONTROL_BIT},
        {"GL_NV_register_combiners2", NV_REGISTER_COMBINERS2_BIT | EXT_SWAP_CONTROL_BIT},
    };
    for (const Case& c : cases) {
        // Without a reset for each row, the word of the first row would stand and every later row
        // would be compared with it.
        ResetBackEnd();
        EXPECT_EQ(Detect(c.list), c.bits) << (c.list ? c.list : "(null)");
        EXPECT_EQ(GLRender::existingextensions & WGL_ARB_BUFFER_REGION_BIT, 0u);
    }
    // The null list takes the combiner path and the system pool manager.
    ResetBackEnd();
    Detect(nullptr);
    EXPECT_EQ(GLRender::pfuncEnablePixelShaders, &GLRender::EnableCombiners);
    EXPECT_EQ(GLRender::pfuncSetPixelShaderAmbientColor, &GLRender::SetCombinerConstant0);
    EXPECT_TRUE(EndsWith(szBumpyShinyVPARB, szBumpyShinyVPARB_NV));
    ASSERT_NE(GLRender::manRef, nullptr);
    // Without GL_ARB_vertex_buffer_object in the list there is still a manager, but not the
    // buffer-object one.
    EXPECT_EQ(dynamic_cast<RequestPoolManagerVBO*>(GLRender::manRef), nullptr);
}

TEST_F(BackEndTest, UserDefaultsGateAppleArraysAndBufferObjects) {
    const char* list = "GL_APPLE_vertex_array_range GL_APPLE_vertex_array_object GL_APPLE_fence "
                       "GL_ARB_vertex_buffer_object";
    // The two user defaults are given through the environment. Both "1" and "yes" count as
    // switched on.
    setenv("PVX_PREF_VAREnable", "1", 1);
    setenv("PVX_PREF_VBODisable", "yes", 1);
    EXPECT_EQ(Detect(list),
              NV_VERTEX_ARRAY_RANGE_BIT | NV_VERTEX_ARRAY_RANGE2_BIT | NV_FENCE_BIT | EXT_SWAP_CONTROL_BIT);
    // The list names the extension, so this 0 comes from the user default alone.
    EXPECT_EQ(OzmVertexBufferObjectARBAvailable(), 0);
    ASSERT_NE(GLRender::manRef, nullptr);
    EXPECT_EQ(dynamic_cast<RequestPoolManagerVBO*>(GLRender::manRef), nullptr);

    ResetBackEnd();
    // After the reset neither default counts any more, and the same list gives the opposite
    // result: buffer objects, and none of the Apple array bits.
    EXPECT_EQ(Detect(list), GL_ARB_VERTEX_BUFFER_OBJECT_BIT | EXT_SWAP_CONTROL_BIT);
    EXPECT_EQ(OzmVertexBufferObjectARBAvailable(), 1);
    // The switch works even after the query has already answered 1.
    OzmDisableVertexBufferObjects();
    EXPECT_EQ(OzmVertexBufferObjectARBAvailable(), 0);
}

TEST_F(BackEndTest, DetectingTwiceChangesNothingAndKeepsThePoolManager) {
    const unsigned first = Detect(kLlvmpipeExtensions);
    RequestPoolManager* manager = GLRender::manRef;
    // This pool is made between the two detections. If the second one replaced or emptied the
    // manager, the handle would be dead and the lock below would fail.
    const int pool = GLRender::RequestPool(GLRender::kPoolVertexData, 32, GLRender::kPoolModelUsage, 0, nullptr);
    ASSERT_NE(pool, -1);
    // A second detection on a poorer list adds nothing and removes nothing.
    EXPECT_EQ(Detect("GL_EXT_bgra"), first);
    EXPECT_EQ(GLRender::manRef, manager);
    EXPECT_NE(GLRender::LockPool(pool, 0, 32, GLRender::kLockWrite), nullptr);
    GLRender::UnlockPool(pool);
    // A mode change keeps the pools; a full shut-down drops the manager.
    GLRender::Shutdown(0);
    EXPECT_EQ(GLRender::manRef, manager);
    GLRender::Shutdown(1);
    EXPECT_EQ(GLRender::manRef, nullptr);
}

TEST_F(BackEndTest, GeForce3WithNVProgramsMapsBuffersReadWrite) {
    g_bVertexBufferObjectsWriteOnly = true;
    // The extension alone does not change the flag; the renderer's name has to contain the card as
    // well. The second detection follows without a reset, so the renderer is looked at again even
    // though the extension word is already settled.
    Detect("GL_NV_vertex_program", "llvmpipe");
    EXPECT_TRUE(g_bVertexBufferObjectsWriteOnly);
    Detect("GL_NV_vertex_program", "NVIDIA GeForce3 Ti");
    EXPECT_FALSE(g_bVertexBufferObjectsWriteOnly);
    // Set back by hand, since the flag is global and this test has just cleared it.
    g_bVertexBufferObjectsWriteOnly = true;
}

// The answers of every query on llvmpipe's word, and on the combiner
// profile (no ARB fragment programs) that the capability mask forces.
TEST_F(BackEndTest, QueryTableOnLlvmpipeAndOnTheCombinerProfile) {
    // Each row holds a query and its expected answer under the two profiles. Rows with equal
    // columns do not depend on the two fragment program bits. BumpMapCardValidate goes the other
    // way from most: it answers 0 on llvmpipe and 1 on the combiner profile.
    struct Query {
        const char* name;
        int (*ask)();
        int llvmpipe;
        int combiner;
    } queries[] = {
        {"MultiTexture", OzmMultiTextureAvailable, 1, 1},
        {"CubeMap", OzmCubeMapAvailable, 1, 1},
        {"Anisotropic", OzmAnisotropicFilterAvailable, 1, 1},
        {"SGIMipmap", OzmSGIMipmapAvailable, 0, 1},
        {"TextureCompression", OzmTextureCompressionAvailable, 1, 1},
        {"TwoSidedStencil", OzmTwoSidedStencilAvailable, 1, 1},
        {"SwapControl", OzmSwapControlAvailable, 1, 1},
        {"UseARBShaders", OzmaraUseARBShaders, 1, 0},
        {"AAliasing", OzmIsAAliasingAvailable, 1, 1},
        {"VertexProgramsNV", OzmVertexProgramsNVAvailable, 0, 0},
        {"VertexPrograms", OzmVertexProgramsAvailable, 1, 1},
        {"VertexBufferObjectARB", OzmVertexBufferObjectARBAvailable, 1, 1},
        {"ATIFragmentShader", OzmATIFragmentShaderAvailable, 1, 0},
        {"ATIValidate", OzmATIValidate, 1, 0},
        {"BumpMapCardValidate", OzmBumpMapCardValidate, 0, 1},
        {"NonRadeon8500Validate", OzmNonRadeon8500Validate, 1, 1},
        {"BumpMap", OzmBumpMapAvailable, 1, 0},
        {"NV1xLevelShaders", OzmNV1xLevelShadersAvailable, 1, 0},
        {"BumpyShiny", OzmBumpyShinyAvailable, 1, 0},
        {"NV2xLevelShaders", OzmNV2xLevelShadersAvailable, 1, 0},
        {"OnePassEnvMap", OzmOnePassEnvMapAvailable, 1, 0},
        {"PixelShaders", OzmPixelShadersAvailable, 1, 0},
        {"SoftShadows", OzmSoftShadowsAvailable, 0, 0},
        {"FrameBufferModifications", OzmFrameBufferModificationsAvailable, 0, 0},
        {"ATISoftShadows", OzmATISoftShadowsAvailable, 1, 0},
        {"ATIFrameBufferModifications", OzmATIFrameBufferModificationsAvailable, 1, 0},
        {"CheckSoftShadows", OzmCheckSoftShadowsAvailable, 1, 0},
        {"CheckFrameBufferModifications", OzmCheckFrameBufferModificationsAvailable, 1, 0},
    };
    for (int profile = 0; profile < 2; ++profile) {
        // The reset has to come first in each round: the queries keep their answers, so the second
        // profile would otherwise repeat those of the first.
        ResetBackEnd();
        if (profile == 1)
            GLRender::cm_uiCapabilityMask = ~(GL_ARB_FRAGMENT_PROGRAM_BIT | ATI_FRAGMENT_SHADER_BIT);
        Detect(kLlvmpipeExtensions);
        for (const Query& q : queries)
            EXPECT_EQ(q.ask(), profile == 0 ? q.llvmpipe : q.combiner) << q.name << " profile " << profile;
    }
    // Answers stay fixed for the run, even when the word grows.
    GLRender::existingextensions |= GL_ARB_FRAGMENT_PROGRAM_BIT | ATI_FRAGMENT_SHADER_BIT;
    // The loop ended on the combiner profile, where this query answered 0, and it keeps that
    // answer although both bits are now set. The next query reads the word each time and so turns
    // to 1.
    EXPECT_EQ(OzmATIValidate(), 0);
    EXPECT_EQ(OzmaraUseARBShaders(), 1);  // not cached
}

// What the fake driver below answers. The tests change these values in place and set them back
// when they are done.
int sStencilBits = 8;
int sMaxSamples = 4;
int sIntegerReads = 0;
int sFramebuffer = 0;
// Stands in for glGetIntegerv. The question which framebuffer is bound is answered before the
// counter, so sIntegerReads counts only the reads a cache should save. For names it does not know,
// it leaves the value untouched.
void FakeGetIntegerv(unsigned name, int* value) {
    if (name == GL_DRAW_FRAMEBUFFER_BINDING) {
        *value = sFramebuffer;
        return;
    }
    ++sIntegerReads;
    if (name == GL_STENCIL_BITS)
        *value = sStencilBits;
    else if (name == GL_MAX_SAMPLES)
        *value = sMaxSamples;
}

// A window without a stencil and an off-window target with one: the count
// is the bound framebuffer's, whichever was bound when it was first asked,
// and is asked of the driver again only when another one is bound.
TEST_F(BackEndTest, StencilBitsAreTheBoundFramebuffersWhicheverWasAskedFirst) {
    Detect(kLlvmpipeExtensions);
    g_OzmGlBackEnd.GetIntegerv = FakeGetIntegerv;
    // The effects table is global and this test replaces one of its entries, so a copy is kept and
    // put back at the end.
    const OzmGlEffectsApi effects = g_OzmGlEffects;
    // Does nothing when called: which framebuffer is bound is decided by sFramebuffer alone.
    g_OzmGlEffects.BindFramebuffer = [](unsigned, unsigned) {};
    const struct {
        int framebuffer;
        int bits;
    } window{0, 0}, target{8, 8};
    // Goes through both orders, since a count cached once for the whole run would be right for
    // whichever framebuffer came first and wrong for the other.
    for (const auto& first : {window, target}) {
        OzmResetCapabilityQueries();
        const auto& second = first.framebuffer == window.framebuffer ? target : window;
        // Asks first, second, second, first. With the window first the answers must be 0, 8, 8, 0:
        // the repeat checks that the count holds, and the return checks that the earlier
        // framebuffer gets its own count back.
        for (const auto& bound : {first, second, second, first}) {
            sFramebuffer = bound.framebuffer;
            sStencilBits = bound.bits;
            EXPECT_EQ(OzmGetAvailableStencilBits(), bound.bits) << "framebuffer " << bound.framebuffer;
        }
        // The loop left the first framebuffer bound and answered, so asking once more must need no
        // driver read.
        sIntegerReads = 0;
        EXPECT_EQ(OzmGetAvailableStencilBits(), first.bits);
        EXPECT_EQ(sIntegerReads, 0) << "asked again of the same framebuffer";
    }
    g_OzmGlEffects = effects;
    sFramebuffer = 0;
    sStencilBits = 8;
}

TEST_F(BackEndTest, StencilAndSampleQueriesWithAndWithoutAContext) {
    Detect(kLlvmpipeExtensions);
    // No context: no samples (asked again later), no stencil.
    EXPECT_EQ(OzmQueryAntiAliasingMode(0), 1);
    EXPECT_EQ(OzmQueryAntiAliasingMode(-1), 0);
    EXPECT_EQ(OzmQueryAntiAliasingMode(2), 0);
    g_OzmGlBackEnd.GetIntegerv = FakeGetIntegerv;
    sIntegerReads = 0;
    // The limit of 0 from before was not kept, or 4 would still be refused. The driver's 4 is
    // kept, so the question about 8 needs no second read.
    EXPECT_EQ(OzmQueryAntiAliasingMode(4), 1);
    EXPECT_EQ(OzmQueryAntiAliasingMode(8), 0);
    EXPECT_EQ(sIntegerReads, 1);
    // Each row is a bit count and the clear value expected for it, half the stencil range less
    // one: 8 bits give 128 - 1 = 127, 16 give 32768 - 1 = 32767 and 1 gives 1 - 1 = 0. With 0 bits
    // there is no range to halve, and the value is 0 too.
    const int bits[][2] = {{8, 127}, {1, 0}, {0, 0}, {16, 32767}};
    for (const auto& b : bits) {
        // The count is cached for the framebuffer, which stays the same here, so without this
        // every row would get the count of the first.
        OzmResetCapabilityQueries();
        sStencilBits = b[0];
        EXPECT_EQ(OzmGetAvailableStencilBits(), b[0]);
        EXPECT_EQ(OzmGetStencilClearValue(), b[1]) << b[0];
    }
    sStencilBits = 8;
    // Without multisampling only 0 samples are possible.
    ResetBackEnd();
    Detect("GL_EXT_bgra");
    g_OzmGlBackEnd.GetIntegerv = FakeGetIntegerv;
    // The fake driver would allow 4 samples, but the list has no multisampling, and that decides
    // first.
    EXPECT_EQ(OzmQueryAntiAliasingMode(1), 0);
    EXPECT_EQ(OzmQueryAntiAliasingMode(0), 1);
}

// The software renderer's anisotropic filtering takes a sample for each
// texel along a footprint, whatever the level: on it the textures are
// filtered without, also when the level was asked before its detection; the
// level asked is still answered.
TEST_F(BackEndTest, TheSoftwareRendererFiltersWithoutAnisotropy) {
    // filtered is the level left in use after 4 is asked for. The third renderer mentions LLVM
    // although it is real hardware, so that word alone must not count as the software renderer.
    const struct {
        const char* renderer;
        int filtered;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"llvmpipe", 1},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", 4},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        ResetBackEnd();
        // Stands for a level chosen before detection. On llvmpipe detection brings it down to 1,
        // and on the others it stays at 8.
        GLRender::cm_nAnisotropy = 8;
        Detect(kLlvmpipeExtensions, c.renderer);
        EXPECT_EQ(GLRender::cm_nAnisotropy, c.filtered == 1 ? 1 : 8);
        // The answer is 4 on every renderer, while the level really used, checked next, is 1 on
        // llvmpipe.
        EXPECT_EQ(OzmSetAnisotropy(4), 4);
        EXPECT_EQ(GLRender::cm_nAnisotropy, c.filtered);
    }
}

TEST_F(BackEndTest, ShadowGrassAndEffectSwitches) {
    // Switching off first gives a known start, so the values after each enable are the work of
    // that call alone.
    OzmDisableShadows();
    OzmEnableShadows();
    EXPECT_EQ(enableshadows, 1);
    EXPECT_EQ(enablesoftshadows, 0);
    OzmDisableShadows();
    OzmEnableSoftShadows();
    EXPECT_EQ(enableshadows, 1);
    EXPECT_EQ(enablesoftshadows, 1);
    OzmATIUnlockSoftShadowsForHotFix();
    EXPECT_EQ(g_nUnlockATISoftShadowsForHotFix, 1);
    // The hot fix call records the unlock and at the same time turns off the soft shadows that
    // were enabled just before.
    EXPECT_EQ(enablesoftshadows, 0);

    // Anisotropy above the maximum changes nothing and answers the last one.
    EXPECT_EQ(OzmQueryMaximumAnisotropy(), 16);
    // 32 is above the maximum of 16, so the level stays at 1 and the answer is 0, as none has been
    // accepted yet. Once 8 is accepted, the refused 17 answers 8.
    EXPECT_EQ(OzmSetAnisotropy(32), 0);
    EXPECT_EQ(GLRender::cm_nAnisotropy, 1);
    EXPECT_EQ(OzmSetAnisotropy(8), 8);
    EXPECT_EQ(OzmSetAnisotropy(17), 8);
    EXPECT_EQ(GLRender::cm_nAnisotropy, 8);

    // Speed blur follows the player's option; the wish is kept.
    g_allowPsiSpeedEffect = 0;
    OzmEnableSpeedBlur();
    // The wish and the effect are separate: the wish is recorded although the option is off and
    // the blur stays disabled. Once the option is on, enabling again takes effect.
    EXPECT_EQ(g_gameWantsSpeedBlur, 1);
    EXPECT_FALSE(OzmIsSpeedBlurEnabled());
    g_allowPsiSpeedEffect = 1;
    OzmEnableSpeedBlur();
    EXPECT_TRUE(OzmIsSpeedBlurEnabled());
    OzmDisableSpeedBlur();
    EXPECT_EQ(g_gameWantsSpeedBlur, 0);
    EXPECT_FALSE(OzmIsSpeedBlurEnabled());

    OzmSetPauseOverlayColor(1.0f, 0.5f, 0.0f, 0.25f);
    // The first argument lands in the lowest byte and the fourth in the highest, each scaled by
    // 255 and cut off, not rounded: 0.25 gives 63.75 and so 0x3F, 0.5 gives 127.5 and so 0x7F.
    // Rounding would give 0x40 and 0x80.
    EXPECT_EQ(g_rgbaPauseOverlayColor, 0x3F007FFFu);
}

TEST_F(BackEndTest, PsiSightNeedsTheFrameBufferEffects) {
    // Takes away the fragment program bits, and with them the frame buffer effects, so the enable
    // call below is quietly ignored. The later reset lifts the mask again, and the same call then
    // works.
    GLRender::cm_uiCapabilityMask = ~(GL_ARB_FRAGMENT_PROGRAM_BIT | ATI_FRAGMENT_SHADER_BIT);
    Detect(kLlvmpipeExtensions);
    OzmEnablePsiSight();
    EXPECT_EQ(g_PsiSight, 0);
    ResetBackEnd();
    Detect(kLlvmpipeExtensions);
    OzmEnablePsiSight();
    EXPECT_EQ(g_PsiSight, 1);
    OzmDisablePsiSight();
    EXPECT_EQ(g_PsiSight, 0);
}

TEST_F(BackEndTest, VSyncOnlyWithSwapControl) {
    // The swap bit comes from the window-system list, which Detect supplies even when the GL list
    // is null, so only the mask can take it away.
    GLRender::cm_uiCapabilityMask = ~EXT_SWAP_CONTROL_BIT;
    Detect(nullptr);
    // Starts as true so that a call that is wrongly obeyed would show as a change to false.
    GLRender::cm_bVSync = true;
    OzmSetVSyncState(false);
    EXPECT_TRUE(GLRender::cm_bVSync);
    ResetBackEnd();
    Detect(nullptr);
    OzmSetVSyncState(false);  // the swap interval itself may fail: harmless
    EXPECT_FALSE(GLRender::cm_bVSync);
    OzmSetVSyncState(true);
    EXPECT_TRUE(GLRender::cm_bVSync);
}

TEST_F(BackEndTest, DrawableSquaresWriteTheirCornersAndRegister) {
    float corners[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The colour is passed in 64 bits but only the low 32 are stored: 0x1122334455667788 becomes
    // 0x55667788 in each vertex.
    const unsigned handle = OzmAddDrawableSquare(corners, 0x1122334455667788ul, __FILE__, __LINE__);
    ASSERT_NE(handle, 0xFFFFFFFFu);
    ASSERT_EQ(GLRender::cm_listSquaresToRender.count, 1);
    EXPECT_EQ(GLRender::cm_listSquaresToRender[0], handle);
    const auto* bytes = static_cast<const unsigned char*>(GLRender::LockPool(static_cast<int>(handle), 0, 80, 8));
    ASSERT_NE(bytes, nullptr);
    // The square is stored as five vertices of 16 bytes, 80 in all: three floats for the position
    // and then 4 bytes of colour. The fifth repeats the first corner (4 % 4 = 0), which closes the
    // outline.
    for (int vertex = 0; vertex < 5; ++vertex) {
        float xyz[3];
        unsigned colour = 0;
        std::memcpy(xyz, bytes + 16 * vertex, 12);
        std::memcpy(&colour, bytes + 16 * vertex + 12, 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(xyz[i], corners[3 * (vertex % 4) + i]) << vertex;
        EXPECT_EQ(colour, 0x55667788u);
    }
    GLRender::UnlockPool(static_cast<int>(handle));
    // The failed-request handle is refused with -1. A handle that is not in the list, tried next,
    // must likewise leave the registered square in place.
    EXPECT_EQ(OzmRemoveDrawableSquare(0xFFFFFFFFul), -1);
    EXPECT_EQ(GLRender::cm_listSquaresToRender.count, 1);
    OzmRemoveDrawableSquare(handle + 1000);
    EXPECT_EQ(GLRender::cm_listSquaresToRender.count, 1);
    EXPECT_EQ(OzmRemoveDrawableSquare(handle), 0);
    EXPECT_EQ(GLRender::cm_listSquaresToRender.count, 0);
    // Taken off the list first, so that no square still to be drawn refers to a deleted pool.
    GLRender::DeletePool(static_cast<int>(handle));
}

// The log shared by the fakes below. Each adds one short text, so a test can compare the kinds of
// calls, their arguments and their order in one go.
std::vector<std::string> sCalls;
void RecordEnableAttrib(unsigned i) {
    sCalls.push_back("attrib+" + std::to_string(i));
}
void RecordDisableAttrib(unsigned i) {
    sCalls.push_back("attrib-" + std::to_string(i));
}
void RecordEnableClient(unsigned e) {
    sCalls.push_back("client+" + std::to_string(e));
}
void RecordDisableClient(unsigned e) {
    sCalls.push_back("client-" + std::to_string(e));
}
// Logs the stage number, not the GL enum, so GL_TEXTURE0_ARB + 3 appears as active3.
void RecordActive(unsigned unit) {
    sCalls.push_back("active" + std::to_string(unit - GL_TEXTURE0_ARB));
}

// The generic attribute arrays go through their own enable, never through
// the NV client-state enums; the Apple range array only where detected.
TEST_F(BackEndTest, ClientStatesAndTextureStages) {
    g_OzmGlBackEnd.EnableVertexAttribArrayARB = RecordEnableAttrib;
    g_OzmGlBackEnd.DisableVertexAttribArrayARB = RecordDisableAttrib;
    g_OzmGlBackEnd.EnableClientState = RecordEnableClient;
    g_OzmGlBackEnd.DisableClientState = RecordDisableClient;
    g_OzmGlBackEnd.ActiveTextureARB = RecordActive;
    sCalls.clear();
    // Begins before the table and runs to 13 to cover the ends. Of the 15 indices only 0 to 11
    // lead to a call: four client arrays, then eight generic attributes. -1 and 13 have no array,
    // and 12 is the Apple range array, which was not detected.
    for (int index = -1; index <= 13; ++index)
        GLRender::EnableClientState(index);
    // Index 7 is generic attribute 5, as the last entry of the expected list shows; the index and
    // the attribute number are not the same.
    GLRender::DisableClientState(7);
    const std::vector<std::string> want = {
        "client+" + std::to_string(GL_TEXTURE_COORD_ARRAY), "client+" + std::to_string(GL_NORMAL_ARRAY),
        "client+" + std::to_string(GL_COLOR_ARRAY),         "client+" + std::to_string(GL_VERTEX_ARRAY),
        "attrib+1", "attrib+3", "attrib+4", "attrib+5", "attrib+12", "attrib+13", "attrib+14", "attrib+15",
        "attrib-5"};
    EXPECT_EQ(sCalls, want);

    // Stage selection: the cache always, the GL only with multitexturing.
    sCalls.clear();
    GLRender::SelectTextureStage(2);
    // The stage is remembered although no GL call was made, so code that reads the cache sees the
    // stage it selected.
    EXPECT_EQ(GLRender::cm_uiCurrentStage, 2u);
    EXPECT_TRUE(sCalls.empty());
    // The first answer (no multitexturing) stands until the next detection,
    // which asks again: frames drawn before the device starts must not
    // leave the context with one texture stage.
    GLRender::existingextensions |= ARB_MULTITEXTURE_BIT;
    GLRender::SelectTextureStage(1);
    EXPECT_TRUE(sCalls.empty());
    Detect("GL_ARB_multitexture");
    GLRender::SelectTextureStage(3);
    GLRender::SelectTextureStage(0);
    EXPECT_EQ(sCalls, (std::vector<std::string>{"active3", "active0"}));

    // There are six stages, 0 to 5. The first call uses the last valid one, and the second must
    // not write past the end of the array.
    GLRender::SetCurrentStageTID(5, 77);
    GLRender::SetCurrentStageTID(6, 99);  // no such stage
    EXPECT_EQ(GLRender::cm_nGLCurrentTID[5], 77u);
    // Starting the render system forgets all cached textures and goes back to stage 0.
    GLRender::InitRenderSystem();
    for (unsigned tid : GLRender::cm_nGLCurrentTID)
        EXPECT_EQ(tid, 0u);
    EXPECT_EQ(GLRender::cm_uiCurrentStage, 0u);
}

// Samples the tables by index. The index is the engine's own number for a state, so an entry added
// or dropped in the middle of a table would shift those after it to the wrong GL name.
TEST(BackEndTables, TranslateToGLNames) {
    EXPECT_EQ(primTypeTranslationTable[9], static_cast<unsigned>(GL_LINE_LOOP));
    EXPECT_EQ(textureFormatTranslationTable[8], static_cast<unsigned>(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
    EXPECT_EQ(clientStateTranslationTable[4], static_cast<unsigned>(GL_VERTEX_ATTRIB_ARRAY1_NV));
    EXPECT_EQ(clientStateTranslationTable[12], static_cast<unsigned>(GL_VERTEX_ARRAY_RANGE_APPLE));
    EXPECT_EQ(texParamTargetTranslationTable[7], static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z));
    EXPECT_EQ(queryTranslationTable[0], static_cast<unsigned>(GL_FOG));
    EXPECT_EQ(transformTranslationTable[2], static_cast<unsigned>(GL_MODELVIEW));
    EXPECT_EQ(cmpTranslationTable[5], static_cast<unsigned>(GL_NOTEQUAL));
    EXPECT_EQ(stencilOpTranslationTable[5], static_cast<unsigned>(GL_INVERT));
    EXPECT_EQ(colorTrackingTranslationTable[4], static_cast<unsigned>(GL_AMBIENT_AND_DIFFUSE));
    EXPECT_EQ(lightTranslationTable[4], static_cast<unsigned>(GL_QUADRATIC_ATTENUATION));
    // An entry of 0 marks a state that has no GL name.
    EXPECT_EQ(enableTranslationTable[14], 0u);
    EXPECT_EQ(blendTranslationTable[7], static_cast<unsigned>(GL_DST_ALPHA));
}

TEST(QuaternionAxis, SmallTurnsGiveTheXAxis) {
    // In all three the first component is 1 or just above it, so the turn has no usable axis. The
    // second would put 1 - w * w below zero, and a square root of that gives NaN; the third has a
    // tiny x part that must not be divided by a zero length.
    const Quaternion cases[] = {Quaternion(1, 0, 0, 0), Quaternion(1.0000001f, 0, 0, 0), Quaternion(1, 1e-9f, 0, 0)};
    for (const Quaternion& q : cases) {
        const Vector axis = q.axis();
        EXPECT_EQ(axis.x, 1.0f);
        EXPECT_EQ(axis.y, 0.0f);
        EXPECT_EQ(axis.z, 0.0f);
    }
    // An ordinary turn gives back the axis it was made from, within rounding, so the fixed x axis
    // is kept for the degenerate cases.
    const Vector z = Quaternion(Vector(0, 0, 1), 1.0f).axis();
    EXPECT_NEAR(z.z, 1.0f, 1e-5f);
    EXPECT_NEAR(z.x, 0.0f, 1e-6f);
}

}  // namespace
