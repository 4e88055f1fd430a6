// The frame-buffer effects, the soft shadows and the gamma pass on a real
// llvmpipe context: set-up makes every program and complete target, each
// pass changes a test frame as its formula says, the passes leave the GL
// state as they found it, the frame copies follow a size change, and the
// p-buffer forms run cleanly when ARB programs are masked away; the warm-up
// draws every pass of the usual set and no pixel.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../BackEndFixture.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "GLRenderEffects.h"
#include "OzmFrameTarget.h"
#include "OzmGLEffects.h"
#include "OzmGLExt.h"
#include "OzmGlWrap.h"
#include "OzmGlobals.h"
#include "OzmShaderWarmUp.h"
#include "OzmStillFrame.h"
#include "OzmSwitches.h"

#include "DeviceGlTest.h"

namespace {

using Rgba = std::array<int, 4>;

GLenum GlError() {
    return GlEntry<GLenum(APIENTRY*)()>("glGetError")();
}

bool GlEnabled(GLenum cap) {
    return GlEntry<GLboolean(APIENTRY*)(GLenum)>("glIsEnabled")(cap) != GL_FALSE;
}

void Call(const char* name, GLenum cap) {
    GlEntry<void(APIENTRY*)(GLenum)>(name)(cap);
}

// A region of the window (or all of it) cleared to a colour; stencil
// clears write the value into the region.
void Fill(const Rgba& c, int x = 0, int y = 0, int w = 640, int h = 480) {
    Call("glEnable", GL_SCISSOR_TEST);
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glScissor")(x, y, w, h);
    GlEntry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(c[0] / 255.0f, c[1] / 255.0f,
                                                                                   c[2] / 255.0f, c[3] / 255.0f);
    GlEntry<void(APIENTRY*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
    Call("glDisable", GL_SCISSOR_TEST);
}

void FillStencil(int value, int x = 0, int y = 0, int w = 640, int h = 480) {
    Call("glEnable", GL_SCISSOR_TEST);
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glScissor")(x, y, w, h);
    GlEntry<void(APIENTRY*)(GLuint)>("glStencilMask")(255);
    GlEntry<void(APIENTRY*)(GLint)>("glClearStencil")(value);
    GlEntry<void(APIENTRY*)(GLbitfield)>("glClear")(GL_STENCIL_BUFFER_BIT);
    Call("glDisable", GL_SCISSOR_TEST);
}

Rgba Pixel(int x, int y) {
    unsigned char p[4] = {};
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

void ExpectRgb(const Rgba& got, const Rgba& want, int tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
}

// A 1 x 1 2D texture of one colour.
GLuint SolidTexture(const std::array<unsigned char, 4>& rgba) {
    GLuint name = 0;
    GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures")(1, &name);
    GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D, name);
    GlEntry<void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
        "glTexImage2D")(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D, 0);
    return name;
}

class RawTexture : public COzmTexture {
public:
    explicit RawTexture(GLuint name) : m_nName(name) {}
    void Bind() override { OzmTextureBindTID(m_nName, false, false); }

private:
    GLuint m_nName;
};

// The GL state the scene relies on between passes, as the effects must
// leave it.
struct StateSnapshot {
    GLint framebuffer, viewport[4], projectionDepth, modelviewDepth, attribDepth, activeTexture;
    bool fragmentPrograms, vertexPrograms;

    static StateSnapshot Take() {
        StateSnapshot s{};
        s.framebuffer = GlInteger(GL_FRAMEBUFFER_BINDING);
        GlEntry<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv")(GL_VIEWPORT, s.viewport);
        s.projectionDepth = GlInteger(GL_PROJECTION_STACK_DEPTH);
        s.modelviewDepth = GlInteger(GL_MODELVIEW_STACK_DEPTH);
        s.attribDepth = GlInteger(GL_ATTRIB_STACK_DEPTH);
        s.activeTexture = GlInteger(GL_ACTIVE_TEXTURE);
        s.fragmentPrograms = GlEnabled(GL_FRAGMENT_PROGRAM_ARB);
        s.vertexPrograms = GlEnabled(GL_VERTEX_PROGRAM_ARB);
        return s;
    }
    void ExpectSame(const StateSnapshot& after, const std::string& what) const {
        EXPECT_EQ(after.framebuffer, framebuffer) << what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(after.viewport[i], viewport[i]) << what;
        EXPECT_EQ(after.projectionDepth, projectionDepth) << what;
        EXPECT_EQ(after.modelviewDepth, modelviewDepth) << what;
        EXPECT_EQ(after.attribDepth, attribDepth) << what;
        EXPECT_EQ(after.activeTexture, static_cast<GLint>(GL_TEXTURE0)) << what;
        EXPECT_FALSE(after.fragmentPrograms) << what;
        EXPECT_FALSE(after.vertexPrograms) << what;
    }
};

class FrameBufferEffectsGlTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        if (IsSkipped())
            return;
        ResetBackEnd();
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 640;
        g_nScreenHeight = 480;
    }
    void TearDown() override {
        if (!IsSkipped()) {
            GLRender::m_FuryLevel = 0;
            GLRender::m_pFuryTexture = nullptr;
            GLRender::m_bSpeedBlurEnabled = false;
            GLRender::m_bSaturationEnabled = false;
            GLRender::m_bScanNoiseEnabled = false;
            GLRender::m_fSaturation = 0.0f;
            GLRender::m_vSaturationMultiplier = Vector(1, 1, 1);
            GLRender::DisableDreamDistortion();
            GLRender::m_pFilmNoiseTexture = nullptr;
            GLRender::cm_pPsiDistortionTexture = nullptr;
            GLRender::m_pDreamDistortTexture = nullptr;
            g_fGammaExponent = 1.0f;
            displaylayer = 5;
            g_PsiSight = 0;
            doframebuffer = 1;
            GLRender::cm_bSetUpImageSpaceShadows = true;
            enablesoftshadows = 1;
            g_nScreenWidth = m_nSavedWidth;
            g_nScreenHeight = m_nSavedHeight;
        }
        DeviceGlTest::TearDown();
        ResetBackEnd();
    }

    // The device started the client's way on a window with (or without)
    // destination alpha, the frame drawn to the window's back buffer.
    void StartDevice(bool alpha = true) {
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha ? 8 : 0);
        m_pDevice = Start();
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        ASSERT_NE(m_pDevice, nullptr);
        while (GlError() != GL_NO_ERROR) {
        }
        Call("glDisable", GL_DEPTH_TEST);
        Call("glDisable", GL_LIGHTING);
        Call("glDisable", GL_ALPHA_TEST);
        Call("glDisable", GL_TEXTURE_2D);
    }

    COzmInternalGL* m_pDevice = nullptr;
    unsigned m_nSavedWidth = 0, m_nSavedHeight = 0;
};

TEST_F(FrameBufferEffectsGlTest, SetUpLoadsEveryProgramCompletesEveryTargetAndBuildsTheRamps) {
    StartDevice();
    // Every text loads cleanly on its own.
    auto gen = GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenProgramsARB");
    auto bind = GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindProgramARB");
    auto load = GlEntry<void(APIENTRY*)(GLenum, GLenum, GLsizei, const void*)>("glProgramStringARB");
    const struct {
        const char* text;
        GLenum target;
    } texts[] = {
        {kOzmOverbrightenProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmPsiDistortionProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmFilmNoiseProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmAccumulationBlurProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmSaturationProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmPerPixelFlareProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmDecalProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmDecalRectProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzm4DecalProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmDreamDistortProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmSoftShadowProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmGammaProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmPerPixelFlareQuadProgram, GL_FRAGMENT_PROGRAM_ARB},
        {kOzmHeatDistortionProgram, GL_VERTEX_PROGRAM_ARB},
    };
    for (const auto& t : texts) {
        GLuint name = 0;
        gen(1, &name);
        bind(t.target, name);
        load(t.target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(t.text)), t.text);
        EXPECT_EQ(GlInteger(GL_PROGRAM_ERROR_POSITION_ARB), -1) << t.text;
        bind(t.target, 0);
        GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteProgramsARB")(1, &name);
    }
    // The device's set-up made them all, and complete targets.
    auto isProgram = GlEntry<GLboolean(APIENTRY*)(GLuint)>("glIsProgramARB");
    for (unsigned program : {GLRender::cm_nOverbrightenShaderARB, GLRender::cm_nPsiDistortionShaderARB,
                             GLRender::cm_nFilmNoiseShaderARB, GLRender::cm_nAccumulationBlurShaderARB,
                             GLRender::cm_nSaturationShaderARB, GLRender::cm_nPerPixelFlareShaderARB,
                             GLRender::cm_nPerPixelFlareQuadShaderARB, GLRender::cm_nDecalShaderARB,
                             GLRender::cm_nDecalShaderRectARB, GLRender::cm_n4DecalShaderARB,
                             GLRender::cm_nDreamDistortShaderARB, GLRender::cm_nSoftShadowShaderARB,
                             GLRender::cm_pHeatDistortionVertexProg})
        EXPECT_TRUE(program != 0 && isProgram(program)) << program;
    EXPECT_TRUE(GLRender::cm_bPBuffersAllocated);
    auto bindFramebuffer = GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer");
    auto status = GlEntry<GLenum(APIENTRY*)(GLenum)>("glCheckFramebufferStatus");
    const GLint window = GlInteger(GL_FRAMEBUFFER_BINDING);
    unsigned targets[9];
    std::memcpy(targets, GLRender::s_ConvolutionFBOs, sizeof GLRender::s_ConvolutionFBOs);
    targets[6] = GLRender::s_AccumulationFBO;
    targets[7] = GLRender::s_ShadowKnockDownFBO;
    targets[8] = GLRender::s_ShadowBlurFBO;
    for (unsigned target : targets) {
        ASSERT_NE(target, 0u);
        bindFramebuffer(GL_FRAMEBUFFER, target);
        EXPECT_EQ(status(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE)) << target;
    }
    bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
    // Glow ramps: 255 gives 178, nothing up to the thresholds.
    auto ramp = [](unsigned texture, int texel, int channel) {
        unsigned char texels[256 * 4] = {};
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_1D, texture);
        GlEntry<void(APIENTRY*)(GLenum, GLint, GLenum, GLenum, void*)>("glGetTexImage")(GL_TEXTURE_1D, 0, GL_RGBA,
                                                                                      GL_UNSIGNED_BYTE, texels);
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_1D, 0);
        return static_cast<int>(texels[4 * texel + channel]);
    };
    EXPECT_EQ(ramp(GLRender::cm_nRedTexture, 255, 0), 178);
    EXPECT_EQ(ramp(GLRender::cm_nRedTexture, 233, 0), 0);
    EXPECT_EQ(ramp(GLRender::cm_nGreenTexture, 255, 1), 178);
    EXPECT_EQ(ramp(GLRender::cm_nGreenTexture, 215, 1), 0);
    EXPECT_EQ(ramp(GLRender::cm_nBlueTexture, 255, 2), 178);
    EXPECT_EQ(ramp(GLRender::cm_nBlueTexture, 255, 0), 0);
    EXPECT_EQ(ramp(GLRender::cm_nOverbrightenRed, 255, 0), 255);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameBufferEffectsGlTest, SaturationAndGammaFollowTheirFormulas) {
    StartDevice();
    // Saturation 0 turns red into grey.
    Fill({255, 0, 0, 255});
    GLRender::m_bSaturationEnabled = true;
    GLRender::m_fSaturation = 0.0f;
    GLRender::FrameBufferModifications2(31);
    ExpectRgb(Pixel(320, 240), {79, 79, 79, 255}, 2, "saturation 0");
    // Saturation 1 with the plain multiplier leaves the frame alone.
    Fill({200, 100, 50, 255});
    GLRender::m_fSaturation = 1.0f;
    GLRender::FrameBufferModifications2(31);
    ExpectRgb(Pixel(10, 10), {200, 100, 50, 255}, 2, "saturation 1");
    // Without the flag bit nothing runs.
    GLRender::m_fSaturation = 0.0f;
    GLRender::FrameBufferModifications2(31 & ~kOzmEffectSaturation);
    ExpectRgb(Pixel(10, 10), {200, 100, 50, 255}, 0, "no saturation bit");
    GLRender::m_bSaturationEnabled = false;

    // Gamma 2 squares every channel; gamma 1 draws nothing. Blending and
    // the alpha test, on as the GUI leaves them, are on again after the pass.
    const struct {
        float exponent;
        int expected;
    } gammas[] = {{2.0f, 64}, {0.5f, 181}, {1.0f, 128}};
    for (const auto& g : gammas) {
        Fill({128, 128, 128, 255});
        g_fGammaExponent = g.exponent;
        const unsigned before = GLRender::cm_nBufferRegionTexture.name;
        Call("glEnable", GL_BLEND);
        Call("glEnable", GL_ALPHA_TEST);
        GLRender::RenderGammaCorrection();
        EXPECT_TRUE(GlEnabled(GL_BLEND)) << g.exponent;
        EXPECT_TRUE(GlEnabled(GL_ALPHA_TEST)) << g.exponent;
        Call("glDisable", GL_BLEND);
        Call("glDisable", GL_ALPHA_TEST);
        ExpectRgb(Pixel(320, 240), {g.expected, g.expected, g.expected, 255}, 2, std::to_string(g.exponent));
        if (g.exponent == 1.0f) {
            EXPECT_EQ(GLRender::cm_nBufferRegionTexture.name, before);
        }
    }
    EXPECT_EQ(gMac_GammaShaderNeedsInit, 0);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The program starts by drawing frames (the legal screens) before its
// device exists, and their gamma pass asks for texture stages with no
// extensions known: the device's own detection must answer again, or the
// ramp lands on the frame's stage and the pass draws the window black.
// Every brightness the options offer (exponents 2 to 0.23) keeps the frame.
TEST_F(FrameBufferEffectsGlTest, TheGammaPassKeepsTheFrameAfterFramesDrawnBeforeTheDeviceStarted) {
    g_fGammaExponent = 0.7256f;
    GLRender::RenderGammaCorrection();
    GLRender::SelectTextureStage(1);
    GLRender::SelectTextureStage(0);
    StartDevice();
    const float exponents[] = {2.0f, 1.4f, 0.7256f, 0.5f, 0.23f};
    for (float exponent : exponents) {
        Fill({128, 64, 200, 255});
        g_fGammaExponent = exponent;
        GLRender::RenderGammaCorrection();
        const auto expected = [exponent](int c) {
            return static_cast<int>(std::lround(255.0 * std::pow(c / 255.0, static_cast<double>(exponent))));
        };
        ExpectRgb(Pixel(320, 240), {expected(128), expected(64), expected(200), 255}, 2,
                  std::to_string(exponent));
    }
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Where the driver refuses the pass's program or its copy of the frame, the
// frame is shown as drawn instead of black.
using ProgramString = void(APIENTRY*)(GLenum, GLenum, GLsizei, const void*);
using CopyImage = void(APIENTRY*)(GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint);
ProgramString gRealProgramString = nullptr;
CopyImage gRealCopyImage = nullptr;

void RejectedProgramString(unsigned target, unsigned format, int, const void*) {
    static const char kBroken[] = "!!ARBfp1.0\nTEX r0, nothing;\nEND\n";
    gRealProgramString(target, format, static_cast<GLsizei>(sizeof(kBroken) - 1), kBroken);
}

void RefusedCopyImage(unsigned target, int level, unsigned format, int x, int y, int w, int h, int) {
    gRealCopyImage(target, level, format, x, y, w, h, 7);  // no such border
}

void RefusedCopySubImage(unsigned target, int level, int, int, int, int, int, int) {
    gRealCopyImage(target, level, GL_RGBA8, 0, 0, 1, 1, 7);
}

TEST_F(FrameBufferEffectsGlTest, WhereTheDriverRefusesTheGammaPassTheFrameIsShownAsDrawn) {
    for (const char* refused : {"program", "copy"}) {
        SCOPED_TRACE(refused);
        StartDevice();
        // The driver's own entries, fetched from the device just started.
        gRealProgramString = GlEntry<ProgramString>("glProgramStringARB");
        gRealCopyImage = GlEntry<CopyImage>("glCopyTexImage2D");
        ASSERT_NE(gRealProgramString, nullptr);
        ASSERT_NE(gRealCopyImage, nullptr);
        if (std::string(refused) == "program") {
            g_OzmGlEffects.ProgramStringARB = RejectedProgramString;
        } else {
            g_OzmGlEffects.CopyTexImage2D = RefusedCopyImage;
            g_OzmGlEffects.CopyTexSubImage2D = RefusedCopySubImage;
        }
        g_fGammaExponent = 0.5f;
        for (int frame = 0; frame < 2; ++frame) {
            Fill({128, 64, 200, 255});
            GLRender::RenderGammaCorrection();
            ExpectRgb(Pixel(320, 240), {128, 64, 200, 255}, 0, "frame " + std::to_string(frame));
        }
        if (std::string(refused) == "copy") {
            EXPECT_EQ(GLRender::cm_nBufferRegionTexture.name, 0u) << "the refused copy is dropped";
        }
        EXPECT_FALSE(GlEnabled(GL_FRAGMENT_PROGRAM_ARB));
        EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0));
        while (GlError() != GL_NO_ERROR) {
        }
        m_pDevice->ShutDown(0, 1);
        DestroyCOzmara();
        g_hRenderWnd = nullptr;
    }
}

TEST_F(FrameBufferEffectsGlTest, TheSpeedBlurRecordsTheFirstFrameAndBlendsTheNext) {
    StartDevice();
    GLRender::m_bSpeedBlurEnabled = true;
    Fill({200, 100, 0, 255});
    GLRender::FrameBufferModifications(kOzmEffectSpeedBlur);
    ExpectRgb(Pixel(320, 240), {200, 100, 0, 255}, 0, "first frame");
    EXPECT_FALSE(GLRender::cm_bFirstFrameBufferFrame);
    Fill({0, 100, 250, 255});
    GLRender::FrameBufferModifications(kOzmEffectSpeedBlur);
    // 0.98 of the recorded frame and 0.02 of the new one.
    ExpectRgb(Pixel(320, 240), {196, 100, 5, 255}, 2, "second frame");
    // A frame without the blur is not blended into the next.
    GLRender::FrameBufferModifications(0);
    Fill({0, 0, 0, 255});
    GLRender::FrameBufferModifications(kOzmEffectSpeedBlur);
    ExpectRgb(Pixel(320, 240), {0, 0, 0, 255}, 0, "after a pause");
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Under the speed blur each frame blends the last one's picture in: a
// still scene's frames make the same calls and still draw other pictures,
// so none of them is skipped as still (the blend reaches the scene).
TEST_F(FrameBufferEffectsGlTest, UnderTheSpeedBlurAStillScenesFramesAreNotSkipped) {
    StartDevice();
    ASSERT_TRUE(OzmStillFrame::Installed());
    GLRender::m_bSpeedBlurEnabled = true;
    OzmStillFrame::Invalidate();
    const unsigned long skipped = OzmStillFrame::SkippedFrames();
    for (int frame = 0; frame < 8; ++frame) {
        const bool probe = OzmStillFrame::BeginFrame(true);
        Fill(frame == 0 ? Rgba{200, 100, 0, 255} : Rgba{0, 100, 250, 255});
        GLRender::FrameBufferModifications(kOzmEffectSpeedBlur);
        EXPECT_FALSE(OzmStillFrame::EndDrawing()) << "frame " << frame << " skipped";
        if (!probe)
            OzmStillFrame::Swapped();
        OzmStillFrame::EndFrame(!probe);
    }
    EXPECT_EQ(OzmStillFrame::SkippedFrames(), skipped);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameBufferEffectsGlTest, TheGlowLeavesDimFramesAloneAndSpreadsBrightParts) {
    StartDevice();
    Fill({215, 200, 100, 255});
    GLRender::FrameBufferModifications(kOzmEffectGlow);
    ExpectRgb(Pixel(320, 240), {215, 200, 100, 255}, 0, "dim frame");
    ExpectRgb(Pixel(0, 0), {215, 200, 100, 255}, 0, "dim corner");
    // A white left half glows into the black right half.
    Fill({0, 0, 0, 255});
    Fill({255, 255, 255, 255}, 0, 0, 320, 480);
    GLRender::FrameBufferModifications(kOzmEffectGlow);
    const Rgba near = Pixel(322, 240), far = Pixel(600, 240);
    EXPECT_GT(near[0], 0);
    EXPECT_GT(near[2], 0);
    ExpectRgb(far, {0, 0, 0, 255}, 0, "far from the bright half");
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The fragments the glow shades for the frame on the window (0 without
// the driver's statistics).
unsigned long long GlowFragments() {
    auto gen = GlEntry<void(APIENTRY*)(GLsizei, GLuint*)>("glGenQueries");
    auto begin = GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBeginQuery");
    auto end = GlEntry<void(APIENTRY*)(GLenum)>("glEndQuery");
    auto result = GlEntry<void(APIENTRY*)(GLuint, GLenum, GLuint64*)>("glGetQueryObjectui64v");
    auto remove = GlEntry<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteQueries");
    const char* list =
        reinterpret_cast<const char*>(GlEntry<const GLubyte*(APIENTRY*)(GLenum)>("glGetString")(GL_EXTENSIONS));
    if (gen == nullptr || begin == nullptr || result == nullptr || list == nullptr ||
        std::strstr(list, "GL_ARB_pipeline_statistics_query") == nullptr)
        return 0;
    GLuint query = 0;
    gen(1, &query);
    const GLenum kFragmentInvocations = 0x82F4;
    begin(kFragmentInvocations, query);
    GLRender::FrameBufferModifications(kOzmEffectGlow);
    end(kFragmentInvocations);
    GLuint64 fragments = 0;
    result(query, GL_QUERY_RESULT, &fragments);
    remove(1, &query);
    return fragments;
}

// A small bright spot glows around itself, on every side, and the glow
// shades the window only about it: its fragments fall short of a glow
// over a wholly bright frame by most of the window.
TEST_F(FrameBufferEffectsGlTest, ASmallBrightSpotsGlowShadesOnlyTheWindowAboutIt) {
    StartDevice();
    Fill({255, 255, 255, 255});
    const unsigned long long whole = GlowFragments();
    if (whole == 0)
        GTEST_SKIP() << "no pipeline statistics";
    Fill({0, 0, 0, 255});
    Fill({255, 255, 255, 255}, 300, 220, 20, 20);
    const unsigned long long spot = GlowFragments();
    EXPECT_LT(spot + 640 * 480 * 3 / 4, whole) << "the spot's glow shaded the whole window";
    const int around[][2] = {{297, 230}, {323, 230}, {310, 217}, {310, 243}};
    for (const auto& p : around)
        EXPECT_GT(Pixel(p[0], p[1])[0], 0) << "no glow at " << p[0] << "," << p[1];
    ExpectRgb(Pixel(600, 400), {0, 0, 0, 255}, 0, "far from the spot");
    ExpectRgb(Pixel(310, 230), {255, 255, 255, 255}, 0, "the spot");
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The glow stops early on a frame with no channel past the first step of
// its ramp, and only there: a channel a few steps past it, alone, still
// brightens the frame.
TEST_F(FrameBufferEffectsGlTest, TheGlowStopsEarlyOnlyWhereNoChannelPassesItsRamp) {
    StartDevice();
    Fill({233, 215, 215, 255});
    GLRender::FrameBufferModifications(kOzmEffectGlow);
    ExpectRgb(Pixel(320, 240), {233, 215, 215, 255}, 0, "every channel at its last dark step");
    const struct {
        Rgba colour;
        int channel;
    } bright[] = {{{236, 0, 0, 255}, 0}, {{0, 220, 0, 255}, 1}, {{0, 0, 220, 255}, 2}};
    for (const auto& b : bright) {
        Fill(b.colour);
        GLRender::FrameBufferModifications(kOzmEffectGlow);
        EXPECT_GT(Pixel(320, 240)[b.channel], b.colour[b.channel]) << "channel " << b.channel;
    }
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The glow's bright parts made straight at 256 x 256 (four taps a pixel)
// match the 512 x 512 ones shrunk, which the glow still draws when it
// shows layer 3 itself.
TEST_F(FrameBufferEffectsGlTest, TheGlowsBrightPartsAtHalfSizeMatchTheFullSizeOnesShrunk) {
    StartDevice();
    auto layer2 = [&](int display) {
        Fill({100, 100, 100, 255});
        Fill({255, 255, 255, 255}, 101, 57, 203, 131);
        Fill({245, 230, 222, 255}, 333, 201, 77, 45);
        Fill({236, 220, 250, 255}, 450, 300, 3, 97);
        displaylayer = display;
        GLRender::FrameBufferModifications(kOzmEffectGlow);
        std::vector<unsigned char> texels(256 * 256 * 4);
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D,
                                                                  GLRender::cm_nConvolutionRenderTexture[2]);
        GlEntry<void(APIENTRY*)(GLenum, GLint, GLenum, GLenum, void*)>("glGetTexImage")(
            GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        GlEntry<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture")(GL_TEXTURE_2D, 0);
        return texels;
    };
    const std::vector<unsigned char> full = layer2(3), half = layer2(5);
    int bright = 0, off = 0;
    for (size_t i = 0; i < full.size(); i += 4) {
        bright += (full[i] | full[i + 1] | full[i + 2]) != 0 ? 1 : 0;
        for (size_t c = 0; c < 3; ++c)
            off += std::abs(full[i + c] - half[i + c]) > 2 ? 1 : 0;
    }
    EXPECT_GT(bright, 2000);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameBufferEffectsGlTest, TheDistortionMovesOnlyPixelsWithStencilBitZero) {
    StartDevice();
    // A normal pointing along x: each pixel reads a tenth of the width
    // (64 pixels) to its right.
    RawTexture normal(SolidTexture({255, 128, 255, 255}));
    GLRender::cm_pPsiDistortionTexture = &normal;
    Fill({255, 0, 0, 255});
    Fill({0, 0, 255, 255}, 320, 0, 320, 480);
    FillStencil(0);
    FillStencil(1, 200, 0, 120, 480);
    GLRender::FrameBufferModifications(kOzmEffectDistortion);
    ExpectRgb(Pixel(300, 240), {0, 0, 255, 255}, 2, "stencil set");
    ExpectRgb(Pixel(100, 240), {255, 0, 0, 255}, 0, "stencil clear");
    ExpectRgb(Pixel(330, 240), {0, 0, 255, 255}, 0, "right half");
    // The same frame with flags 31 (no distortion bit) is untouched.
    Fill({255, 0, 0, 255});
    GLRender::FrameBufferModifications(31 & ~kOzmEffectGlow);
    ExpectRgb(Pixel(300, 240), {255, 0, 0, 255}, 0, "no distortion bit");
    EXPECT_FALSE(GlEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameBufferEffectsGlTest, WithTheMasterSwitchOffNothingRunsButFogGoesOff) {
    StartDevice();
    doframebuffer = 0;
    GLRender::m_bSpeedBlurEnabled = true;
    Fill({255, 255, 255, 255});
    Fill({0, 0, 0, 255}, 320, 0, 320, 480);
    Call("glEnable", GL_FOG);
    const unsigned copy = GLRender::cm_nTargetTexture.name;
    GLRender::FrameBufferModifications(63);
    EXPECT_FALSE(GlEnabled(GL_FOG));
    ExpectRgb(Pixel(322, 240), {0, 0, 0, 255}, 0, "no glow");
    EXPECT_TRUE(GLRender::cm_bFirstFrameBufferFrame);
    EXPECT_EQ(GLRender::cm_nTargetTexture.name, copy);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameBufferEffectsGlTest, EveryEffectRunsAndLeavesTheStateAsFound) {
    StartDevice();
    RawTexture normal(SolidTexture({128, 128, 255, 255}));
    RawTexture noise(SolidTexture({20, 20, 20, 255}));
    RawTexture overlay(SolidTexture({40, 0, 0, 128}));
    GLRender::cm_pPsiDistortionTexture = &normal;
    GLRender::m_pFilmNoiseTexture = &noise;
    GLRender::m_pDreamDistortTexture = &overlay;
    GLRender::m_bSpeedBlurEnabled = true;
    GLRender::m_bScanNoiseEnabled = true;
    GLRender::m_bSaturationEnabled = true;
    GLRender::m_fSaturation = 0.5f;
    GLRender::EnableDreamDistortion(true);
    GLRender::m_FuryLevel = 2;
    GLRender::m_pFuryTexture = &overlay;
    const StateSnapshot before = StateSnapshot::Take();
    for (int letterbox = 0; letterbox < 2; ++letterbox) {
        g_bLetterBoxMode = letterbox != 0;
        g_Letterbox_top = 60;
        g_Letterbox_bottom = 420;
        Fill({90, 120, 150, 255});
        GLRender::FrameBufferModifications(63);
        GLRender::FrameBufferModifications2(31);
        EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR)) << letterbox;
        before.ExpectSame(StateSnapshot::Take(), "letterbox " + std::to_string(letterbox));
        EXPECT_FALSE(GlEnabled(GL_FOG));
        EXPECT_TRUE(GlEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GlInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
        EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(GlInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    }
    g_bLetterBoxMode = false;
    g_Letterbox_top = g_Letterbox_bottom = 0;
}

// The whole window, read back.
std::vector<unsigned char> WindowPixels() {
    std::vector<unsigned char> pixels(640 * 480 * 4);
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int g_effectDraws = 0;

// The draws of f.
template <class F>
int CountDraws(F f) {
    g_effectDraws = 0;
    OzmGlWrap::s_pfnCount = [](int callClass) {
        if (callClass == kOzmCallDraw)
            ++g_effectDraws;
    };
    OzmGlWrap::Use(kOzmWrapCount, true);
    f();
    OzmGlWrap::Use(kOzmWrapCount, false);
    OzmGlWrap::s_pfnCount = nullptr;
    return g_effectDraws;
}

// On a black frame, where the glow stops early, the warm-up still draws
// all the passes a glowing frame draws, and no pixel of the frame; the
// record of the first effect frame and the scissor are as they were.
TEST_F(FrameBufferEffectsGlTest, TheWarmUpDrawsEveryPassOfAGlowingFrameAndNoPixel) {
    StartDevice();
    GLRender::m_bSaturationEnabled = true;
    GLRender::m_fSaturation = 0.5f;
    Fill({0, 0, 0, 255});
    Fill({255, 255, 255, 255}, 0, 0, 320, 480);
    const int glowing = CountDraws([] {
        GLRender::FrameBufferModifications(31);
        GLRender::FrameBufferModifications2(31);
    });
    Fill({0, 0, 0, 255});
    const int dark = CountDraws([] {
        GLRender::FrameBufferModifications(31);
        GLRender::FrameBufferModifications2(31);
    });
    ASSERT_LT(dark, glowing) << "the glow stops early on a black frame";

    const struct {
        const char* what;
        bool firstFrame;
        bool scissor;
    } cases[] = {{"after an effect frame, scissor off", false, false}, {"before any, scissor on", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill({0, 0, 0, 255});
        Fill({30, 60, 90, 255}, 100, 100, 50, 50);
        GLRender::cm_bFirstFrameBufferFrame = c.firstFrame;
        GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glScissor")(3, 4, 500, 400);
        if (c.scissor)
            Call("glEnable", GL_SCISSOR_TEST);
        const std::vector<unsigned char> before = WindowPixels();
        OzmShaderWarmUp::Reset();
        int steps = 0;
        const int warm = CountDraws([&] {
            while (OzmShaderWarmUp::Step())
                ++steps;
        });
        EXPECT_EQ(steps, OzmShaderWarmUp::StepCount());
        EXPECT_GE(warm, glowing);
        EXPECT_TRUE(WindowPixels() == before) << "no pixel drawn";
        EXPECT_EQ(GLRender::cm_bFirstFrameBufferFrame, c.firstFrame);
        EXPECT_EQ(GlEnabled(GL_SCISSOR_TEST), c.scissor);
        GLint box[4] = {};
        GlEntry<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv")(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[0], 3);
        EXPECT_EQ(box[1], 4);
        EXPECT_EQ(box[2], 500);
        EXPECT_EQ(box[3], 400);
        Call("glDisable", GL_SCISSOR_TEST);
        EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_FALSE(OzmShaderWarmUp::Step()) << "every step ran";
    OzmShaderWarmUp::Reset();
}

TEST_F(FrameBufferEffectsGlTest, TheFrameCopyFollowsAWindowSizeChange) {
    StartDevice();
    Fill({255, 0, 0, 255});
    GLRender::m_bSaturationEnabled = true;
    GLRender::FrameBufferModifications2(31);
    EXPECT_EQ(GLRender::cm_nTargetTexture.width, 640);
    // The game switched to a smaller mode: the copy is made again at the
    // new size and still reads the frame.
    g_nScreenWidth = 320;
    g_nScreenHeight = 240;
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(0, 0, 320, 240);
    Fill({255, 0, 0, 255});
    GLRender::FrameBufferModifications2(31);
    EXPECT_EQ(GLRender::cm_nTargetTexture.width, 320);
    EXPECT_EQ(GLRender::cm_nTargetTexture.height, 240);
    ExpectRgb(Pixel(300, 200), {79, 79, 79, 255}, 2, "after the change");
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The whole window read back (RGBA, bottom row first).
std::vector<unsigned char> Window() {
    std::vector<unsigned char> rgba(640 * 480 * 4);
    GlEntry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels")(
        0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// A frame as the loop draws one: the target chosen before the clear, a
// glowing left half, a dark band and a mid grey, the glow, then the swap's
// brightness pass (the exponent set just before it); the window read back.
std::vector<unsigned char> LoopFrame(bool offWindow, float exponent, float exponentAtSwap) {
    OzmFrameTarget::s_bEnabled = offWindow;
    g_fGammaExponent = exponent;
    EXPECT_EQ(OzmFrameTarget::Begin(640, 480), offWindow);
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING) != 0, offWindow);
    Fill({90, 120, 160, 255});
    Fill({255, 255, 255, 255}, 0, 0, 200, 480);
    Fill({20, 10, 0, 255}, 400, 100, 120, 60);
    GLRender::FrameBufferModifications(kOzmEffectGlow);
    g_fGammaExponent = exponentAtSwap;
    OzmFrameTarget::ReadToWindow();
    GLRender::RenderGammaCorrection();
    OzmFrameTarget::End();
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_FALSE(OzmFrameTarget::Active());
    OzmFrameTarget::s_bEnabled = true;
    return Window();
}

// The largest difference of a channel between two read-backs.
int LargestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// Drawn off the window, the frame shows as it does drawn straight into the
// window: through the brightness pass, and copied as it is when the
// brightness came back to 1 during the frame (the glow's stretched layers
// may round a unit apart on a target the other way up). With the exponent
// at 1 from the start the frame goes to the window.
TEST_F(FrameBufferEffectsGlTest, AFrameDrawnOffTheWindowShowsAsOneDrawnIntoIt) {
    StartDevice();
    const std::vector<unsigned char> direct = LoopFrame(false, 0.5f, 0.5f);
    const std::vector<unsigned char> off = LoopFrame(true, 0.5f, 0.5f);
    EXPECT_LE(LargestDifference(direct, off), 1);
    EXPECT_NE(Pixel(100, 240)[0], 0);
    ExpectRgb(Pixel(600, 10), {151, 175, 202, 255}, 2, "grey under the brightness pass");
    const std::vector<unsigned char> plain = LoopFrame(false, 1.0f, 1.0f);
    const std::vector<unsigned char> cameBack = LoopFrame(true, 0.5f, 1.0f);
    EXPECT_LE(LargestDifference(plain, cameBack), 1);
    ExpectRgb(Pixel(600, 10), {90, 120, 160, 255}, 0, "the frame as drawn");
    // A brightness pass that stopped before drawing leaves the frame to be
    // copied as it is.
    g_fGammaExponent = 0.5f;
    EXPECT_TRUE(OzmFrameTarget::Begin(640, 480));
    Fill({70, 80, 90, 255});
    OzmFrameTarget::ReadToWindow();
    OzmFrameTarget::End();
    ExpectRgb(Pixel(320, 240), {70, 80, 90, 255}, 0, "a pass that did not run");
    g_fGammaExponent = 1.0f;
    EXPECT_FALSE(OzmFrameTarget::Begin(640, 480));
    // A frame that is not shown gives the window back.
    g_fGammaExponent = 0.5f;
    EXPECT_TRUE(OzmFrameTarget::Begin(640, 480));
    OzmFrameTarget::Release();
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_FALSE(OzmFrameTarget::Active());
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameBufferEffectsGlTest, ASoftShadowBlursAndTheBracketsEndWithStencilOffAndDepthOn) {
    StartDevice();
    ASSERT_NE(GLRender::s_ShadowBlurFBO, 0u);
    Fill({200, 200, 200, 255});
    GLRender::SetUpSoftShadows();
    // The colour buffer is cleared for the shadow image.
    ExpectRgb(Pixel(320, 240), {0, 0, 0, 0}, 0, "cleared");
    Fill({0, 0, 0, 128}, 200, 140, 240, 200);
    Call("glEnable", GL_STENCIL_TEST);
    Call("glDisable", GL_DEPTH_TEST);
    GlEntry<void(APIENTRY*)(GLuint)>("glStencilMask")(1);
    GLRender::FinishSoftShadows();
    const int far = Pixel(50, 50)[0], inside = Pixel(320, 240)[0], edge = Pixel(199, 240)[0];
    EXPECT_NEAR(far, 200, 2);
    EXPECT_LT(inside, far - 20);
    EXPECT_LT(edge, far);
    EXPECT_GT(edge, inside);
    EXPECT_FALSE(GlEnabled(GL_STENCIL_TEST));
    EXPECT_TRUE(GlEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK), 255);
    EXPECT_EQ(GlInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_FALSE(GlEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Nothing is made with soft shadows off, nor on a window without alpha
// bits (the scene then keeps its plain shadows, until a context with alpha
// comes); the brackets then leave the frame alone.
TEST_F(FrameBufferEffectsGlTest, WithSoftShadowsOffOrNoDestinationAlphaNothingIsMade) {
    for (bool alpha : {true, false}) {
        enablesoftshadows = alpha ? 0 : 1;
        StartDevice(alpha);
        EXPECT_EQ(GLRender::cm_bSetUpImageSpaceShadows, alpha) << alpha;
        EXPECT_EQ(GLRender::s_ShadowKnockDownFBO, 0u);
        EXPECT_EQ(GLRender::cm_nSoftShadowShaderARB, 0u);
        EXPECT_EQ(GLRender::cm_nBufferRegionTexture.name, 0u);
        // Gamma 1 makes no copy either.
        GLRender::RenderGammaCorrection();
        EXPECT_EQ(GLRender::cm_nBufferRegionTexture.name, 0u);
        Fill({200, 200, 200, 255});
        GLRender::SetUpSoftShadows();
        GLRender::FinishSoftShadows();
        ExpectRgb(Pixel(320, 240), {200, 200, 200, 255}, 0, "brackets without targets");
        m_pDevice->ShutDown(0, 1);
        DestroyCOzmara();
        g_hRenderWnd = nullptr;
    }
    StartDevice(true);
    EXPECT_TRUE(GLRender::cm_bSetUpImageSpaceShadows);
    EXPECT_NE(GLRender::s_ShadowKnockDownFBO, 0u);
}

// The text-shader profile: no ARB programs, so set-up makes p-buffers and
// every pass takes its p-buffer form (drawn on the window by the WGL
// emulation) without a GL error; natively the p-buffer forms hand over.
TEST_F(FrameBufferEffectsGlTest, ThePBufferFormsRunCleanlyUnderTheTextShaderMaskAndHandOverNatively) {
    GLRender::cm_uiCapabilityMask = ~GL_ARB_FRAGMENT_PROGRAM_BIT;
    StartDevice();
    ASSERT_FALSE(OzmaraUseARBShaders());
    ASSERT_TRUE(OzmATIFrameBufferModificationsAvailable());
    EXPECT_TRUE(GLRender::cm_bPBuffersAllocated);
    for (HPBUFFERARB pbuffer : GLRender::cm_hConvolutionPBuffer)
        EXPECT_NE(pbuffer, nullptr);
    EXPECT_NE(GLRender::cm_hAccumulationPBuffer, nullptr);
    EXPECT_NE(GLRender::cm_hSoftShadowPBuffer, nullptr);
    EXPECT_EQ(GLRender::cm_nPerPixelFlareShaderARB, 0u);
    EXPECT_EQ(GLRender::cm_nScreenWidthPow2, 1024u);
    EXPECT_EQ(GLRender::cm_nScreenHeightPow2, 512u);
    RawTexture normal(SolidTexture({128, 128, 255, 255}));
    RawTexture noise(SolidTexture({20, 20, 20, 255}));
    GLRender::cm_pPsiDistortionTexture = &normal;
    GLRender::m_pFilmNoiseTexture = &noise;
    GLRender::m_pDreamDistortTexture = &noise;
    GLRender::m_bSpeedBlurEnabled = true;
    GLRender::m_bScanNoiseEnabled = true;
    GLRender::m_bSaturationEnabled = true;
    GLRender::EnableDreamDistortion(false);
    GLRender::m_FuryLevel = 1;
    GLRender::m_pFuryTexture = &noise;
    const StateSnapshot before = StateSnapshot::Take();
    for (int frame = 0; frame < 2; ++frame) {
        Fill({90, 120, 150, 255});
        GLRender::FrameBufferModifications(63);
        GLRender::FrameBufferModifications2(31);
        GLRender::SetUpSoftShadows();
        GLRender::FinishSoftShadows();
        EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR)) << frame;
        before.ExpectSame(StateSnapshot::Take(), "p-buffer frame " + std::to_string(frame));
    }
    EXPECT_EQ(GLRender::cm_nTargetTexture.width, 1024);
    // Psi sight keeps the speed blur off on this form.
    g_PsiSight = 1;
    GLRender::FrameBufferModifications(kOzmEffectSpeedBlur);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
    m_pDevice->ShutDown(0, 1);
    EXPECT_EQ(GLRender::cm_hSoftShadowPBuffer, nullptr);
    EXPECT_EQ(GLRender::cm_hConvolutionPBuffer[0], nullptr);
    EXPECT_FALSE(GLRender::cm_bPBuffersAllocated);
}

TEST_F(FrameBufferEffectsGlTest, NativelyThePBufferFormsHandOverToTheProgramForms) {
    StartDevice();
    ASSERT_TRUE(OzmaraUseARBShaders());
    Fill({255, 0, 0, 255});
    GLRender::m_bSaturationEnabled = true;
    GLRender::FrameBufferModificationsATI2(kOzmEffectSaturation);
    ExpectRgb(Pixel(320, 240), {79, 79, 79, 255}, 2, "second group");
    Fill({200, 100, 0, 255});
    GLRender::m_bSpeedBlurEnabled = true;
    GLRender::FrameBufferModificationsATI(kOzmEffectSpeedBlur);
    Fill({0, 100, 250, 255});
    GLRender::FrameBufferModificationsATI(kOzmEffectSpeedBlur);
    ExpectRgb(Pixel(320, 240), {196, 100, 5, 255}, 2, "first group");
    Fill({200, 200, 200, 255});
    GLRender::SetUpSoftShadowsATI();
    ExpectRgb(Pixel(320, 240), {0, 0, 0, 0}, 0, "soft-shadow bracket");
    GLRender::FinishSoftShadowsATI();
    ExpectRgb(Pixel(320, 240), {200, 200, 200, 255}, 2, "no shadow drawn");
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
