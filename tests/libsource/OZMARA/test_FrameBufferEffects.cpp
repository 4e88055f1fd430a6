// The frame-buffer effects without a context: the power-of-two sizes of the
// p-buffer form, the fury level's clamping, and the gates that keep every
// pass (and every frame copy) from running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackEndFixture.h"
#include "GLRender.h"
#include "GLRenderEffects.h"
#include "OzmEffectPath.h"
#include "OzmGLEffects.h"
#include "OzmGlobals.h"
#include "OzmSwitches.h"

#include <GL/gl.h>

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

TEST(FrameBufferEffects, Log2IntegerAndThePowerOfTwoCopySizes) {
    const struct {
        unsigned x, log;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1023, 9}, {1024, 10}, {1280, 10}, {0xFFFFFFFFu, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(log2integer(c.x), c.log) << c.x;
    const unsigned w = g_nScreenWidth, h = g_nScreenHeight;
    g_nScreenWidth = 1280;
    g_nScreenHeight = 1024;
    OzmEffectPath::UpdatePow2Sizes();
    // A power of two is doubled; a 1280-wide window is read up to 0.625.
    EXPECT_EQ(GLRender::cm_nScreenWidthPow2, 2048u);
    EXPECT_EQ(GLRender::cm_nScreenHeightPow2, 2048u);
    const OzmQuadCoords coords = OzmEffectPath::FrameCoords(0, true);
    EXPECT_FLOAT_EQ(coords.du[0], 0.625f);
    EXPECT_FLOAT_EQ(coords.dv[1], 0.5f);
    EXPECT_FLOAT_EQ(OzmEffectPath::FrameCoords(0, false).du[0], 1280.0f);
    g_nScreenWidth = w;
    g_nScreenHeight = h;
    GLRender::cm_nScreenWidthPow2 = GLRender::cm_nScreenHeightPow2 = 0;
}

TEST(FrameBufferEffects, TheFuryLevelIsClampedAndLevelZeroDropsTheOverlay) {
    GLRender::EnableFury(7);
    EXPECT_EQ(GLRender::m_FuryLevel, 3);
    COzmTexture* overlay = GLRender::m_pFuryTexture;
    ASSERT_NE(overlay, nullptr);
    GLRender::EnableFury(3);
    EXPECT_EQ(GLRender::m_pFuryTexture, overlay);
    GLRender::EnableFury(1);
    EXPECT_EQ(GLRender::m_FuryLevel, 1);
    EXPECT_NE(GLRender::m_pFuryTexture, nullptr);
    GLRender::EnableFury(-2);
    EXPECT_EQ(GLRender::m_FuryLevel, 0);
    EXPECT_EQ(GLRender::m_pFuryTexture, nullptr);
}

// The scene hands its three dirt textures over by index, 0 to 2; another
// index leaves the three as they are.
TEST(FrameBufferEffects, DirtTexturesAreSetByIndexZeroToTwo) {
    COzmTexture* textures[3] = {reinterpret_cast<COzmTexture*>(0x10), reinterpret_cast<COzmTexture*>(0x20),
                                reinterpret_cast<COzmTexture*>(0x30)};
    for (int index = 0; index < 3; ++index)
        GLRender::SetDirtyTexture(index, textures[index]);
    GLRender::SetDirtyTexture(3, textures[0]);
    GLRender::SetDirtyTexture(-1, textures[1]);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(GLRender::m_pDirtyTextures[index], textures[index]) << index;
        GLRender::m_pDirtyTextures[index] = nullptr;
    }
}

// Only fog is switched off while the master switch is off or nothing was
// set up; the second group does not even do that.
TEST(FrameBufferEffects, GatedFramesOnlyDisableFog) {
    ResetBackEnd();
    g_OzmGlEffects.Disable = [](unsigned cap) { Calls().push_back("Disable " + std::to_string(cap)); };
    g_OzmGlEffects.Enable = [](unsigned cap) { Calls().push_back("Enable " + std::to_string(cap)); };
    g_OzmGlEffects.CopyTexSubImage2D = [](unsigned, int, int, int, int, int, int, int) { Calls().push_back("Copy"); };
    g_OzmGlEffects.CopyTexImage2D = [](unsigned, int, unsigned, int, int, int, int, int) { Calls().push_back("Copy"); };
    GLRender::existingextensions = 0xFFFFFFFFu;
    OzmResetCapabilityQueries();
    GLRender::m_bSpeedBlurEnabled = true;
    const struct {
        int master;
        bool allocated;
    } gates[] = {{0, true}, {1, false}};
    for (const auto& gate : gates) {
        doframebuffer = gate.master;
        GLRender::cm_bPBuffersAllocated = gate.allocated;
        Calls().clear();
        GLRender::FrameBufferModifications(63);
        GLRender::FrameBufferModifications2(31);
        EXPECT_EQ(Calls(), std::vector<std::string>{"Disable " + std::to_string(GL_FOG)}) << gate.master;
    }
    EXPECT_TRUE(GLRender::cm_bFirstFrameBufferFrame);
    doframebuffer = 1;
    GLRender::cm_bPBuffersAllocated = false;
    GLRender::m_bSpeedBlurEnabled = false;
    g_OzmGlEffects = OzmGlEffectsApi{};
    ResetBackEnd();
}

}  // namespace
