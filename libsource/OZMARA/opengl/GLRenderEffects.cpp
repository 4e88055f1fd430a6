// The frame-buffer effects: switches and resources, their set-up on either
// form, the per-frame dispatch and the program selection. The passes are
// in GLRenderEffectPasses.cpp.
#include "GLRenderEffects.h"

#include <cmath>

#include "COzmTexture.h"
#include "GLRender.h"
#include "OzmEffectPath.h"
#include "OzmFrameTarget.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"
#include "OzmSwitches.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Keeps the switches and GL objects of the full-screen effects and runs those effects over a
// finished frame, either with ARB fragment programs and framebuffer objects or with p-buffers.
// Initialization picks one of the two forms and makes ramps, programs and targets; until it has
// run, and again after shutdown, the dispatch functions return without drawing an effect. In a
// frame the first group goes through speed blur, glow, distortion, noise, dream distortion and
// fury, and the second group does the saturation. A pass normally starts from a fresh copy of the
// frame in cm_nTargetTexture, so it works on what the passes before it drew. The warm-up runs both
// groups once and puts the speed blur's history back.
int visualizepass2 = 1;
// A pass runs only while its switch is not zero, whatever the mask asks: 2 is the glow, 3 the
// noise, 4 the saturation, 5 the distortion and 6 the speed blur. Dream distortion and fury have
// no such switch.
int visualizepass3 = 1;
int visualizepass4 = 1;
int visualizepass5 = 1;
int visualizepass6 = 1;
float multiplier = 0.35f;
float pixeloffset = 2.0f;
int displaylayer = 5;
float basesize = 64.0f;
int baselayer = 0;
// Read only while MakeOverbrightenRamps fills its tables, so a new value shows after the next
// initialization. At 0.5 the two halves of that curve meet.
float aquadraticterm = 0.5f;
unsigned g_nGlowLimitProgram = 0;
unsigned g_nGlowQuery = 0;

bool GLRender::m_bSpeedBlurEnabled = false;
bool GLRender::m_bSaturationEnabled = false;
bool GLRender::m_bScanNoiseEnabled = false;
Vector GLRender::m_vSaturationMultiplier(1.0f, 1.0f, 1.0f);
float GLRender::m_fSaturation = 0.0f;
float GLRender::m_fAccumulationRatio = 0.98f;
bool GLRender::m_bDreamDistortEnabled = false;
short GLRender::m_FuryLevel = 0;
COzmTexture* GLRender::m_pFuryTexture = nullptr;
// While this is false the initialization does nothing and EffectsReady refuses each frame.
bool GLRender::cm_bSetUpFrameBuffer = true;
// Set at the end of the target set-up on either form, also where framebuffer objects stand in for
// p-buffers, and cleared by the shutdown.
bool GLRender::cm_bPBuffersAllocated = false;
// True until the first group has run once. The speed blur must not blend while it is true, since
// no earlier picture has been stored.
bool GLRender::cm_bFirstFrameBufferFrame = true;
bool GLRender::cm_bWarmingUp = false;
List<unsigned> GLRender::cm_listSquaresToRender;
COzmTexture* GLRender::m_pDirtyTextures[3] = {nullptr, nullptr, nullptr};
COzmTexture* GLRender::m_pFilmNoiseTexture = nullptr;
COzmTexture* GLRender::m_pHologramFilterTexture = nullptr;
COzmTexture* GLRender::cm_pPsiDistortionTexture = nullptr;
COzmTexture* GLRender::m_pDreamDistortTexture = nullptr;

// The copy of the frame that the passes read. CopyForPass renews it, so its content is only good
// until the next pass draws.
OzmFrameCopy GLRender::cm_nTargetTexture;
OzmFrameCopy GLRender::cm_nBufferRegionTexture;
// One texture for each glow layer, with sides from kGlowSides. The ARB form draws into them
// through s_ConvolutionFBOs, the other form through the p-buffers of the same index.
unsigned GLRender::cm_nConvolutionRenderTexture[6] = {0, 0, 0, 0, 0, 0};
unsigned GLRender::s_ConvolutionFBOs[6] = {0, 0, 0, 0, 0, 0};
unsigned GLRender::s_AccumulationFBO = 0;
unsigned GLRender::cm_nAccumulationBlur = 0;
unsigned GLRender::cm_nRedTexture = 0;
unsigned GLRender::cm_nGreenTexture = 0;
unsigned GLRender::cm_nBlueTexture = 0;
unsigned GLRender::cm_nOverbrightenRed = 0;
unsigned GLRender::cm_nOverbrightenGreen = 0;
unsigned GLRender::cm_nOverbrightenBlue = 0;
// Program names of the GL; zero stands for none loaded. Both forms load this vertex program, while
// the effects' fragment programs are loaded by the ARB form alone.
unsigned GLRender::cm_pHeatDistortionVertexProg = 0;
unsigned GLRender::cm_nOverbrightenShaderARB = 0;
unsigned GLRender::cm_nPsiDistortionShaderARB = 0;
unsigned GLRender::cm_nFilmNoiseShaderARB = 0;
unsigned GLRender::cm_nAccumulationBlurShaderARB = 0;
unsigned GLRender::cm_nSaturationShaderARB = 0;
unsigned GLRender::cm_nPerPixelFlareShaderARB = 0;
unsigned GLRender::cm_nPerPixelFlareQuadShaderARB = 0;
unsigned GLRender::cm_nDecalShaderARB = 0;
unsigned GLRender::cm_nDecalShaderRectARB = 0;
unsigned GLRender::cm_n4DecalShaderARB = 0;
unsigned GLRender::cm_nDreamDistortShaderARB = 0;
unsigned GLRender::cm_nSoftShadowShaderARB = 0;
unsigned GLRender::gammaPS = 0;
HPBUFFERARB GLRender::cm_hConvolutionPBuffer[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
HDC GLRender::cm_hConvolutionHDC[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
HGLRC GLRender::cm_hConvolutionHGLRC[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
HPBUFFERARB GLRender::cm_hAccumulationPBuffer = nullptr;
HDC GLRender::cm_hAccumulationHDC = nullptr;
HGLRC GLRender::cm_hAccumulationHGLRC = nullptr;
unsigned GLRender::cm_nScreenWidthPow2 = 0;
unsigned GLRender::cm_nScreenHeightPow2 = 0;

namespace {

// Marks "no pool" for AddSquareToRender and RemoveSquareToRender, which ignore it.
const unsigned kNoPool = 0xFFFFFFFFu;
const unsigned kGLRenderEffectsFragment = GL_FRAGMENT_PROGRAM_ARB;
const int kGlowSides[6] = {64, 128, 256, 512, 256, 256};
// Indexed by the fury level. Entry 0 only fills the place of "off": EnableFury asks for no texture
// at that level.
const char* const kFuryTextures[4] = {"", "fx_Fury01", "fx_Fury02", "fx_Fury03"};

// Whether the previous effect frame drew the speed blur, per dispatcher.
bool sSpeedBlurLastFrame[2] = {false, false};

// Walks a table that pairs the address of each program name with its text, so a new effect program
// needs one more row here and a line in the shutdown list. Ends by binding program 0, which leaves
// none of them current.
void LoadEffectPrograms() {
    const struct {
        unsigned* name;
        const char* text;
    } programs[] = {
        {&GLRender::cm_nOverbrightenShaderARB, kOzmOverbrightenProgram},
        {&GLRender::cm_nPsiDistortionShaderARB, kOzmPsiDistortionProgram},
        {&GLRender::cm_nFilmNoiseShaderARB, kOzmFilmNoiseProgram},
        {&GLRender::cm_nAccumulationBlurShaderARB, kOzmAccumulationBlurProgram},
        {&GLRender::cm_nSaturationShaderARB, kOzmSaturationProgram},
        {&GLRender::cm_nPerPixelFlareShaderARB, kOzmPerPixelFlareProgram},
        {&GLRender::cm_nPerPixelFlareQuadShaderARB, kOzmPerPixelFlareQuadProgram},
        {&GLRender::cm_nDecalShaderARB, kOzmDecalProgram},
        {&GLRender::cm_nDecalShaderRectARB, kOzmDecalRectProgram},
        {&GLRender::cm_n4DecalShaderARB, kOzm4DecalProgram},
        {&GLRender::cm_nDreamDistortShaderARB, kOzmDreamDistortProgram},
        {&g_nGlowLimitProgram, kOzmGlowLimitProgram},
    };
    for (const auto& program : programs)
        OzmEffectDraw::LoadProgram(kGLRenderEffectsFragment, *program.name, program.text);
    OzmEffectDraw::BindProgram(kGLRenderEffectsFragment, 0);
}

// Glow ramps: the channel keeps only values above the threshold, scaled
// to 0.7 of full at 255.
void MakeGlowRamps() {
    // Zeroed first, so all entries at or below a threshold stay black. Each ramp fills only its
    // own colour channel, which lets the fragment programs add the three reads back into one
    // colour.
    unsigned char texels[3][256 * 4] = {};
    for (int i = 0; i < 256; ++i) {
        // Red starts at 234, which itself gives 0: 235 gives 8.5, stored as 8, and 255 gives
        // 178.5, stored as 178. The limits in kOzmGlowLimitProgram are the texel centres of these
        // first steps, 234.5 / 256 = 0.916015625 for red, so a threshold moved here has to move
        // there too.
        if (i > 233)
            texels[0][4 * i] = static_cast<unsigned char>(static_cast<int>((i - 234) / 21.0f * 255.0f * 0.7f));
        // Green and blue share the lower start of 216: 217 gives 4.57, stored as 4, and 255 again
        // ends at 178.
        if (i > 215) {
            const auto value = static_cast<unsigned char>(static_cast<int>((i - 216) / 39.0f * 255.0f * 0.7f));
            texels[1][4 * i + 1] = value;
            texels[2][4 * i + 2] = value;
        }
    }
    GLRender::cm_nRedTexture = OzmEffectDraw::MakeRamp(texels[0]);
    GLRender::cm_nGreenTexture = OzmEffectDraw::MakeRamp(texels[1]);
    GLRender::cm_nBlueTexture = OzmEffectDraw::MakeRamp(texels[2]);
}

// Builds a contrast curve, the same for the three channels but written into a separate channel of
// each ramp. The lower half is a parabola that darkens, the upper half a square root that
// brightens.
void MakeOverbrightenRamps() {
    unsigned char texels[3][256 * 4] = {};
    const float k = 4.0f * aquadraticterm;
    for (int i = 0; i < 256; ++i) {
        const float d = static_cast<float>(i) / 255.0f;
        // With k = 2 both halves approach 0.5 at d = 0.5, and the upper one reaches 1 at d = 1.
        // Input 64 becomes 32, 127 becomes 126 and 128 becomes 135. Only the lower half depends on
        // k, so another aquadraticterm opens a step in the middle.
        const float curve = d < 0.5f ? d * k * d : std::sqrt((d - 0.5f) * 0.5f) + 0.5f;
        const int value = static_cast<int>(255.0f * curve);
        // The default curve stays within 0 to 255; the clamp matters for other values of
        // aquadraticterm. With 1.5, k is 6 and an input of 127 would give about 379, which would
        // wrap when cast to a byte.
        const auto byte = static_cast<unsigned char>(value < 0 ? 0 : (value > 255 ? 255 : value));
        for (int channel = 0; channel < 3; ++channel)
            texels[channel][4 * i + channel] = byte;
    }
    GLRender::cm_nOverbrightenRed = OzmEffectDraw::MakeRamp(texels[0]);
    GLRender::cm_nOverbrightenGreen = OzmEffectDraw::MakeRamp(texels[1]);
    GLRender::cm_nOverbrightenBlue = OzmEffectDraw::MakeRamp(texels[2]);
}

// Called by both set-ups, as either form can use a vertex program. Program 0 is bound at the end
// so that ordinary drawing does not run through it.
void MakeHeatDistortionProgram() {
    OzmEffectDraw::LoadProgram(GL_VERTEX_PROGRAM_ARB, GLRender::cm_pHeatDistortionVertexProg,
                               kOzmHeatDistortionProgram);
    OzmGetVertexProgramARBError(kOzmHeatDistortionProgram);
    OzmEffectDraw::BindProgram(GL_VERTEX_PROGRAM_ARB, 0);
}

// Stage 0 selected and the frame copied for the next pass.
void CopyForPass(bool ati) {
    GLRender::SelectTextureStage(0);
    OzmEffectPath::CopyFrame(GLRender::cm_nTargetTexture, ati);
}

// The first group on either form.
void RunFirstGroup(unsigned flags, bool ati) {
    const float w = static_cast<float>(OzmEffectDraw::Width());
    const float h = static_cast<float>(OzmEffectDraw::Height());
    OzmEffectDraw::Begin();
    OzmEffectDraw::Disable(GL_ALPHA_TEST);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Disable(GL_LIGHTING);
    OzmEffectDraw::DepthMask(false);
    OzmEffectDraw::Disable(GL_BLEND);
    OzmEffectDraw::PushOrtho(w, h);

    // The p-buffer form leaves the speed blur to Psi sight.
    const bool speedBlur = visualizepass6 != 0 && GLRender::m_bSpeedBlurEnabled && (flags & kOzmEffectSpeedBlur) &&
                           !(ati && g_PsiSight != 0);
    // A reference into the history of this form, so the assignment after the blur is what the next
    // frame reads.
    bool& lastFrame = sSpeedBlurLastFrame[ati ? 1 : 0];
    // Blending needs a picture stored by the frame directly before. If the blur is switched on in
    // frame 10, frame 10 only stores its picture and frame 11 is the first to blend; without the
    // lastFrame test, frame 10 would mix in whatever was stored when the blur last ran.
    if (speedBlur && !GLRender::cm_bFirstFrameBufferFrame && lastFrame) {
        // The blend takes the last frame's picture, which the frame's calls
        // do not show: a frame with the same calls draws another picture.
        if (OzmStillFrame::Hashing())
            OzmStillFrame::Changed();
        CopyForPass(ati);
        ati ? GLRender::RenderAccumulationBlurATI(GLRender::cm_nTargetTexture.name)
            : GLRender::RenderAccumulationBlurARB(GLRender::cm_nTargetTexture.name);
    }
    // Runs after the blend and from a new copy, so what is stored already contains the earlier
    // frames and the trail fades over several frames rather than after one.
    if (speedBlur) {
        CopyForPass(ati);
        // The blur program samples the accumulation as a 2D texture on stage 0. A texture that is
        // still bound for reading while it is drawn into forms a feedback loop, whose result
        // OpenGL leaves undefined.
        OzmEffectDraw::Unbind(0, GL_TEXTURE_2D);
        ati ? GLRender::RenderFrameToTextureATI(GLRender::cm_nTargetTexture.name)
            : GLRender::RenderFrameToTextureARB(GLRender::cm_nTargetTexture.name);
    }
    // Also written when the blur did not run, which is how a gap in the blur is noticed.
    lastFrame = speedBlur;

    if (visualizepass2 != 0 && (flags & kOzmEffectGlow)) {
        // The glow reads the frame only while it draws into its own layers:
        // a frame drawn off the window is read where it is.
        const unsigned drawn = ati ? 0 : OzmFrameTarget::DrawnTexture(static_cast<int>(w), static_cast<int>(h));
        if (drawn != 0) {
            // CopyForPass is skipped on this path, so its selection of stage 0 is repeated here.
            GLRender::SelectTextureStage(0);
            GLRender::RenderOverlayConvolutionARB(drawn);
        } else {
            CopyForPass(ati);
            ati ? GLRender::RenderOverlayConvolutionATI(GLRender::cm_nTargetTexture.name)
                : GLRender::RenderOverlayConvolutionARB(GLRender::cm_nTargetTexture.name);
        }
    }
    if (visualizepass5 != 0 && (flags & kOzmEffectDistortion)) {
        CopyForPass(ati);
        ati ? GLRender::RenderPsiDistortionATI(GLRender::cm_nTargetTexture.name)
            : GLRender::RenderPsiDistortionARB(GLRender::cm_nTargetTexture.name);
    }
    COzmTexture* noise = GLRender::m_pFilmNoiseTexture;
    // The texture is tested before the copy is made, so a missing or empty noise texture costs
    // nothing and leaves the frame as it is.
    if (visualizepass3 != 0 && GLRender::m_bScanNoiseEnabled && (flags & kOzmEffectNoise) && noise != nullptr &&
        !noise->IsNull()) {
        CopyForPass(ati);
        ati ? GLRender::RenderOverlayFilmNoiseATI(GLRender::cm_nTargetTexture.name, true)
            : GLRender::RenderOverlayFilmNoiseARB(GLRender::cm_nTargetTexture.name, true);
    }
    // Neither this pass nor the fury looks at the mask: their own state alone turns them on. One
    // copy serves both steps, first stored through RenderFrameToTexture and then handed to the
    // distortion.
    if (GLRender::m_bDreamDistortEnabled) {
        CopyForPass(ati);
        ati ? GLRender::RenderFrameToTextureATI(GLRender::cm_nTargetTexture.name)
            : GLRender::RenderFrameToTextureARB(GLRender::cm_nTargetTexture.name);
        ati ? GLRender::RenderDreamDistortionATI(GLRender::cm_nTargetTexture.name)
            : GLRender::RenderDreamDistortionARB(GLRender::cm_nTargetTexture.name, false);
    }
    // The ARB form draws the fury with the dream distortion's function and tells the two apart by
    // the last argument; the other form has a function of its own. With both effects on, the fury
    // works on the already distorted frame.
    if (GLRender::m_FuryLevel != 0) {
        CopyForPass(ati);
        ati ? GLRender::RenderFrameToTextureATI(GLRender::cm_nTargetTexture.name)
            : GLRender::RenderFrameToTextureARB(GLRender::cm_nTargetTexture.name);
        ati ? GLRender::RenderFuryATI(GLRender::cm_nTargetTexture.name)
            : GLRender::RenderDreamDistortionARB(GLRender::cm_nTargetTexture.name, true);
    }

    // These calls set fixed values and do not read back what was set on entry. A state newly
    // changed by a pass needs its counterpart here.
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmEffectDraw::Enable(GL_ALPHA_TEST);
    OzmEffectDraw::Enable(GL_DEPTH_TEST);
    OzmEffectDraw::Enable(GL_LIGHTING);
    OzmEffectDraw::DepthMask(true);
    OzmEffectDraw::PopOrtho();
    OzmEffectDraw::End();
    // Cleared even if no speed blur ran. From then on sSpeedBlurLastFrame alone guards against
    // blending with an old picture.
    GLRender::cm_bFirstFrameBufferFrame = false;
}

// The saturation group on either form.
void RunSecondGroup(unsigned flags, bool ati) {
    if (visualizepass4 == 0 || !GLRender::m_bSaturationEnabled || !(flags & kOzmEffectSaturation))
        return;
    OzmEffectDraw::Begin();
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Disable(GL_LIGHTING);
    OzmEffectDraw::DepthMask(false);
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::PushOrtho(static_cast<float>(OzmEffectDraw::Width()), static_cast<float>(OzmEffectDraw::Height()));
    CopyForPass(ati);
    ati ? GLRender::RenderSaturationAdjustmentATI(GLRender::cm_nTargetTexture.name)
        : GLRender::RenderSaturationAdjustmentARB(GLRender::cm_nTargetTexture.name);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmEffectDraw::Enable(GL_DEPTH_TEST);
    OzmEffectDraw::Enable(GL_ALPHA_TEST);
    OzmEffectDraw::Enable(GL_LIGHTING);
    OzmEffectDraw::DepthMask(true);
    OzmEffectDraw::PopOrtho();
    OzmEffectDraw::End();
}

// Guards each public entry into the effects. The availability test counts for the ARB form as
// well, although InitializeFrameBufferModifications asks it only when ARB shaders are not in use.
bool EffectsReady() {
    return doframebuffer != 0 && GLRender::cm_bPBuffersAllocated && GLRender::cm_bSetUpFrameBuffer &&
           OzmATIFrameBufferModificationsAvailable();
}

// Stages 0 to 3 without textures of any target, fragment programs off.
void ResetStages(bool rectangle) {
    OzmEffectDraw::Disable(kGLRenderEffectsFragment);
    // The test compares before it decrements, so the body sees 3, 2, 1 and 0 and the unsigned
    // counter is not used after it wraps. The rectangle target is left alone on the p-buffer form,
    // whose frame copy is a 2D texture.
    for (unsigned stage = 4; stage-- > 0;) {
        OzmEffectDraw::Unbind(stage, GL_TEXTURE_1D);
        OzmEffectDraw::Unbind(stage, GL_TEXTURE_2D);
        if (rectangle)
            OzmEffectDraw::Unbind(stage, GL_TEXTURE_RECTANGLE_ARB);
        OzmEffectDraw::Unbind(stage, GL_TEXTURE_CUBE_MAP);
    }
    GLRender::SelectTextureStage(0);
}

// Kinds 1 and 1298: the frame on stage 0 and the three ramps on 1 to 3.
void BindRamps(unsigned frameTarget, unsigned t0, unsigned t1, unsigned t2, unsigned t3) {
    OzmEffectDraw::Bind(0, frameTarget, t0);
    OzmEffectDraw::Bind(1, GL_TEXTURE_1D, t1);
    OzmEffectDraw::Bind(2, GL_TEXTURE_1D, t2);
    OzmEffectDraw::Bind(3, GL_TEXTURE_1D, t3);
}

}  // namespace

void GLRender::EnableDreamDistortion(bool) {
    m_bDreamDistortEnabled = true;
}

void GLRender::DisableDreamDistortion() {
    m_bDreamDistortEnabled = false;
}

// Levels outside 0 to 3 are clamped: 7 loads "fx_Fury03" and -2 switches the effect off. Asking
// again for the level that is already on returns early and keeps the texture, while level 0 always
// runs through to the end.
void GLRender::EnableFury(short level) {
    level = level < 0 ? 0 : (level > 3 ? 3 : level);
    if (level != 0 && level == m_FuryLevel)
        return;
    // Stage 3 lets go of the old fury texture before the reference is released below, so the stage
    // does not keep the name of a texture that may be gone.
    SetCurrentStageTID(3, 0);
    if (level == 0) {
        // The caller's stage is remembered and selected again, because SelectTextureStage changes
        // state shared by the whole renderer.
        const unsigned stage = cm_uiCurrentStage;
        SelectTextureStage(3);
        OzmEffectDraw::Disable(GL_TEXTURE_2D);
        SelectTextureStage(stage);
    }
    OzmTextureRelease(m_pFuryTexture);
    m_pFuryTexture = level != 0 ? OzmTextureGetReference(kFuryTextures[level], nullptr) : nullptr;
    m_FuryLevel = level;
}

// Stores the bare pointer without taking a reference here, so the texture must outlive its use. An
// index outside 0 to 2 is ignored.
void GLRender::SetDirtyTexture(int index, COzmTexture* texture) {
    if (index >= 0 && index < 3)
        m_pDirtyTextures[index] = texture;
}

// Keeps only the pointer, as SetDirtyTexture does. Null is allowed and makes RunFirstGroup skip
// the noise.
void GLRender::SetFilmNoiseTexture(COzmTexture* texture) {
    m_pFilmNoiseTexture = texture;
}

// ARB shaders take precedence. If neither form is available nothing is made, cm_bPBuffersAllocated
// stays false and the frame functions do no effect work.
void GLRender::InitializeFrameBufferModifications() {
    if (doframebuffer == 0 || !cm_bSetUpFrameBuffer)
        return;
    if (OzmaraUseARBShaders())
        InitializeFrameBufferModificationsARB();
    else if (OzmATIFrameBufferModificationsAvailable())
        InitializeFrameBufferModificationsATI();
}

void GLRender::InitializeFrameBufferModificationsARB() {
    LoadEffectPrograms();
    if (cm_nTargetTexture.name == 0)
        OzmEffectPath::CopyFrame(cm_nTargetTexture, false);
    MakeGlowRamps();
    // This form draws through framebuffer objects, so the p-buffer handles are set to null.
    for (int i = 0; i < 6; ++i) {
        cm_hConvolutionPBuffer[i] = nullptr;
        cm_hConvolutionHDC[i] = nullptr;
        cm_hConvolutionHGLRC[i] = nullptr;
    }
    cm_hAccumulationPBuffer = nullptr;
    cm_hAccumulationHDC = nullptr;
    cm_hAccumulationHGLRC = nullptr;
    cm_bPBuffersAllocated = true;
    // Making the targets changes the framebuffer and renderbuffer bindings. They are remembered
    // here and put back after the last target, so that drawing continues where the caller had it.
    const unsigned framebuffer = OzmEffectDraw::BoundFramebuffer();
    const unsigned renderbuffer = OzmEffectDraw::BoundRenderbuffer();
    for (int i = 0; i < 6; ++i)
        OzmEffectDraw::MakeTarget(s_ConvolutionFBOs[i], cm_nConvolutionRenderTexture[i], kGlowSides[i]);
    OzmEffectDraw::MakeTarget(s_AccumulationFBO, cm_nAccumulationBlur, 128);
    OzmEffectDraw::RestoreBindings(framebuffer, renderbuffer);
    MakeHeatDistortionProgram();
    MakeOverbrightenRamps();
}

void GLRender::InitializeFrameBufferModificationsATI() {
    OzmEffectPath::UpdatePow2Sizes();
    if (cm_nTargetTexture.name == 0)
        OzmEffectPath::CopyFrame(cm_nTargetTexture, true);
    MakeGlowRamps();
    for (int i = 0; i < 6; ++i) {
        cm_hConvolutionPBuffer[i] =
            OzmEffectPath::MakePBuffer(kGlowSides[i], cm_hConvolutionHDC[i], cm_nConvolutionRenderTexture[i]);
        // The p-buffers are used with the window's own rendering context, so textures and programs
        // made for the window are there too.
        cm_hConvolutionHGLRC[i] = m_hGLRC;
    }
    cm_hAccumulationPBuffer = OzmEffectPath::MakePBuffer(128, cm_hAccumulationHDC, cm_nAccumulationBlur);
    cm_hAccumulationHGLRC = m_hGLRC;
    // Returns to the window after the p-buffers and before the remaining programs and ramps are
    // made.
    OzmEffectPath::UseWindow(true);
    cm_bPBuffersAllocated = true;
    MakeHeatDistortionProgram();
    MakeOverbrightenRamps();
}

void GLRender::FrameBufferModifications(int mask) {
    // Comes before the readiness test, so fog is off after this call even if no effect can run.
    OzmEffectDraw::Disable(GL_FOG);
    if (!EffectsReady())
        return;
    if (OzmaraUseARBShaders())
        FrameBufferModificationsARB(static_cast<unsigned>(mask));
    else
        FrameBufferModificationsATI(static_cast<unsigned>(mask));
}

void GLRender::FrameBufferModifications2(int mask) {
    if (!EffectsReady())
        return;
    if (OzmaraUseARBShaders())
        RunSecondGroup(static_cast<unsigned>(mask), false);
    else
        FrameBufferModificationsATI2(static_cast<unsigned>(mask));
}

// Runs both groups once ahead of the first real frame, with the mask 31, which sets the five
// lowest bits. Returns false without drawing if the effects are not ready.
bool GLRender::WarmUpFrameBufferModifications() {
    if (!EffectsReady())
        return false;
    // RunFirstGroup changes these values. Without putting them back, the first real frame with
    // speed blur would take the warm-up's picture for the frame before it and blend it in.
    const bool first = cm_bFirstFrameBufferFrame;
    const bool last[2] = {sSpeedBlurLastFrame[0], sSpeedBlurLastFrame[1]};
    cm_bWarmingUp = true;
    FrameBufferModifications(31);
    FrameBufferModifications2(31);
    cm_bWarmingUp = false;
    cm_bFirstFrameBufferFrame = first;
    sSpeedBlurLastFrame[0] = last[0];
    sSpeedBlurLastFrame[1] = last[1];
    return true;
}

void GLRender::FrameBufferModificationsARB(unsigned flags) {
    RunFirstGroup(flags, false);
}

// Asks for the form again instead of assuming p-buffers, so a direct call while ARB shaders are in
// use still runs the ARB passes.
void GLRender::FrameBufferModificationsATI(unsigned flags) {
    RunFirstGroup(flags, !OzmaraUseARBShaders());
}

void GLRender::FrameBufferModificationsATI2(unsigned flags) {
    RunSecondGroup(flags, !OzmaraUseARBShaders());
}

// Selects the fragment program for a pass by its kind. Only kinds 1 and 1298 bind the textures
// passed in; for the other kinds the caller binds them. Kind 2 ends a pass by clearing the stages,
// and an unknown kind returns with nothing changed.
void GLRender::FrameBufferModificationPixelShadersARB(int kind, unsigned t0, unsigned t1, unsigned t2, unsigned t3) {
    unsigned program = 0;
    switch (kind) {
        case 1:
        case 1298:
            BindRamps(GL_TEXTURE_RECTANGLE_ARB, t0, t1, t2, t3);
            OzmEffectDraw::Enable(kGLRenderEffectsFragment);
            OzmEffectDraw::BindProgram(kGLRenderEffectsFragment,
                                       kind == 1 ? cm_nPerPixelFlareShaderARB : cm_nOverbrightenShaderARB);
            // The three unit rows make each dot product pick one channel as the coordinate of its
            // ramp. A texel of (0.9, 0.5, 0.2) reads the red ramp at 0.9, the green one at 0.5 and
            // the blue one at 0.2.
            OzmEffectDraw::EnvParameter(kGLRenderEffectsFragment, 0, 1.0f, 0.0f, 0.0f, 0.0f);
            OzmEffectDraw::EnvParameter(kGLRenderEffectsFragment, 1, 0.0f, 1.0f, 0.0f, 0.0f);
            OzmEffectDraw::EnvParameter(kGLRenderEffectsFragment, 2, 0.0f, 0.0f, 1.0f, 0.0f);
            return;
        case 2:
            ResetStages(true);
            return;
        case 4:
            program = cm_nDecalShaderARB;
            break;
        case 8:
            program = cm_n4DecalShaderARB;
            break;
        case 22:
            // These rows send the three dot products of the colour matrix to red, green and blue.
            // The matrix itself, env 0 to 2, is not set here and must come from the caller. Env
            // parameters belong to the program target and not to one program, so they may be set
            // before the bind.
            OzmEffectDraw::EnvParameter(kGLRenderEffectsFragment, 3, 1.0f, 0.0f, 0.0f, 0.0f);
            OzmEffectDraw::EnvParameter(kGLRenderEffectsFragment, 4, 0.0f, 1.0f, 0.0f, 0.0f);
            OzmEffectDraw::EnvParameter(kGLRenderEffectsFragment, 5, 0.0f, 0.0f, 1.0f, 0.0f);
            program = cm_nSaturationShaderARB;
            break;
        case 50:
            program = cm_nFilmNoiseShaderARB;
            break;
        case 100:
            program = cm_nPsiDistortionShaderARB;
            break;
        case 296:
            program = cm_nAccumulationBlurShaderARB;
            break;
        case 598:
            program = cm_nSoftShadowShaderARB;
            break;
        case 4132:
            // The program compares overlay alpha plus this 0.5 with 0.500001. Alpha 0 gives 0.5
            // and fails, leaving the overlay alone; the smallest 8-bit step, 1 / 255, gives about
            // 0.504 and passes, so the small frame is added wherever the overlay is not fully
            // transparent.
            OzmEffectDraw::EnvParameter(kGLRenderEffectsFragment, 7, 0.0f, 0.0f, 0.0f, 0.5f);
            program = cm_nDreamDistortShaderARB;
            break;
        case 8264:
            program = cm_nDecalShaderRectARB;
            break;
        default:
            return;
    }
    OzmEffectDraw::BindProgram(kGLRenderEffectsFragment, program);
    OzmEffectDraw::Enable(kGLRenderEffectsFragment);
}

// Hands over to the ARB version when ARB shaders are in use. Otherwise no program is bound: only
// kinds 1, 1298, 2 and 4132 change state, and the others return at once.
void GLRender::FrameBufferModificationPixelShadersATI(int kind, unsigned t0, unsigned t1, unsigned t2, unsigned t3) {
    if (OzmaraUseARBShaders()) {
        FrameBufferModificationPixelShadersARB(kind, t0, t1, t2, t3);
        return;
    }
    switch (kind) {
        case 1:
        case 1298:
            BindRamps(GL_TEXTURE_2D, t0, t1, t2, t3);
            return;
        case 2:
            ResetStages(false);
            return;
        case 4132:
            // Turns on 2D texturing for stages 0 and 3 and ends on stage 0, which later calls
            // expect to be selected.
            GLRender::SelectTextureStage(0);
            OzmEffectDraw::Enable(GL_TEXTURE_2D);
            GLRender::SelectTextureStage(3);
            OzmEffectDraw::Enable(GL_TEXTURE_2D);
            GLRender::SelectTextureStage(0);
            return;
        default:
            return;
    }
}

// Releases the objects of both forms without asking which one made them, together with those of
// the soft shadows and the gamma pass. Afterwards the effects stay off until the initialization
// runs again.
void GLRender::ShutdownFrameBufferModifications() {
    // Soft-shadow targets.
    OzmEffectPath::ReleasePBuffer(cm_hSoftShadowPBuffer, cm_hSoftShadowHDC, cm_hSoftShadowHGLRC,
                                  cm_nSoftShadowRenderTexture);
    OzmEffectPath::ReleasePBuffer(cm_hSoftShadowTargetPBuffer, cm_hSoftShadowTargetHDC, cm_hSoftShadowTargetHGLRC,
                                  cm_nSoftShadowTargetRenderTexture);
    OzmEffectDraw::DeleteFramebuffer(s_ShadowKnockDownFBO);
    OzmEffectDraw::DeleteFramebuffer(s_ShadowBlurFBO);
    OzmEffectDraw::DeleteCopy(cm_nBufferRegionTexture);
    OzmEffectDraw::DeleteCopy(cm_nTargetTexture);
    for (unsigned* ramp : {&cm_nRedTexture, &cm_nGreenTexture, &cm_nBlueTexture, &cm_nOverbrightenRed,
                           &cm_nOverbrightenGreen, &cm_nOverbrightenBlue})
        OzmEffectDraw::DeleteTexture(*ramp);
    // Effect targets.
    for (int i = 0; i < 6; ++i) {
        OzmEffectPath::ReleasePBuffer(cm_hConvolutionPBuffer[i], cm_hConvolutionHDC[i], cm_hConvolutionHGLRC[i],
                                      cm_nConvolutionRenderTexture[i]);
        OzmEffectDraw::DeleteFramebuffer(s_ConvolutionFBOs[i]);
    }
    OzmEffectPath::ReleasePBuffer(cm_hAccumulationPBuffer, cm_hAccumulationHDC, cm_hAccumulationHGLRC,
                                  cm_nAccumulationBlur);
    OzmEffectDraw::DeleteFramebuffer(s_AccumulationFBO);
    // From here EffectsReady refuses frames, so no pass can use the released targets.
    cm_bPBuffersAllocated = false;
    OzmEffectDraw::DeleteProgram(cm_pHeatDistortionVertexProg);
    for (unsigned* program :
         {&cm_nPerPixelFlareShaderARB, &cm_nPerPixelFlareQuadShaderARB, &cm_nDecalShaderARB,
          &cm_nDecalShaderRectARB, &cm_n4DecalShaderARB, &cm_nSaturationShaderARB,
          &cm_nAccumulationBlurShaderARB, &cm_nFilmNoiseShaderARB, &cm_nPsiDistortionShaderARB,
          &cm_nSoftShadowShaderARB, &cm_nOverbrightenShaderARB, &cm_nDreamDistortShaderARB, &gammaPS})
        OzmEffectDraw::DeleteProgram(*program);
    // A new context names its own queries: one kept from the old context
    // could be a name another user takes in the new one.
    g_nGlowQuery = 0;
    // A new context starts the speed blur afresh.
    cm_bFirstFrameBufferFrame = true;
    sSpeedBlurLastFrame[0] = sSpeedBlurLastFrame[1] = false;
}

// Collects pool numbers in cm_listSquaresToRender; kNoPool is dropped so that the list holds only
// real ones.
void GLRender::AddSquareToRender(unsigned pool) {
    if (pool != kNoPool)
        cm_listSquaresToRender.Add(pool);
}

void GLRender::RemoveSquareToRender(unsigned pool) {
    if (pool != kNoPool)
        cm_listSquaresToRender.Remove(pool);
}
