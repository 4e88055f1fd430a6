// The passes of the frame-buffer effects. Each runs on either form: with
// ARB fragment programs into frame-buffer objects, or (the ATI forms, when
// no ARB programs exist) into p-buffers with the stages combining by the
// GL defaults. The ATI forms hand over to the ARB ones where ARB programs
// exist.
#include "COzmTexture.h"
#include "GLRender.h"
#include "GLRenderEffects.h"
#include "OzmEffectPath.h"
#include "OzmGLEffects.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"

#include <algorithm>
#include <cmath>

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

const unsigned kFragment = GL_FRAGMENT_PROGRAM_ARB;
// Texels the dream overlay's displacement reaches, as a fraction.
const float kDreamOffset = 0.15625f;
// The blur kernel, row by row.
const float kKernel[5][5] = {
    {0.12f, 0.25f, 0.29f, 0.25f, 0.12f}, {0.25f, 0.49f, 0.58f, 0.49f, 0.25f}, {0.29f, 0.58f, 0.67f, 0.58f, 0.29f},
    {0.25f, 0.49f, 0.58f, 0.49f, 0.25f}, {0.12f, 0.25f, 0.29f, 0.25f, 0.12f},
};

float Width() {
    return static_cast<float>(OzmEffectDraw::Width());
}

float Height() {
    return static_cast<float>(OzmEffectDraw::Height());
}

int Layer(int index) {
    return index < 0 ? 0 : (index > 5 ? 5 : index);
}

bool Ati() {
    return !OzmaraUseARBShaders();
}

void AccumulationBlur(unsigned target, bool ati) {
    const float w = Width(), h = Height();
    OzmEffectDraw::LoadOrtho(w, h);
    OzmEffectDraw::Viewport(0, 0, static_cast<int>(w), static_cast<int>(h));
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::BlendFunc(GL_ONE, GL_ZERO);
    OzmEffectPath::BindTargetTexture(0, GLRender::cm_nAccumulationBlur, GLRender::cm_hAccumulationPBuffer, ati);
    OzmEffectDraw::Bind(1, OzmEffectPath::FrameTarget(ati), target);
    if (!ati) {
        const float r = GLRender::m_fAccumulationRatio;
        OzmEffectDraw::EnvParameter(kFragment, 0, r, r, r, 1.0f);
        OzmEffectDraw::EnvParameter(kFragment, 1, 1.0f - r, 1.0f - r, 1.0f - r, 0.0f);
    }
    OzmEffectPath::Select(296, 0, 0, 0, 0, ati);
    OzmEffectDraw::Disable(GL_LIGHTING);
    const OzmQuadCoords coords[2] = {OzmQuadCoords::Unit(0), OzmEffectPath::FrameCoords(1, ati)};
    OzmEffectDraw::Quad(0.0f, 0.0f, w, h, coords, 2);
    OzmEffectDraw::Unbind(1, OzmEffectPath::FrameTarget(ati));
    OzmEffectDraw::Unbind(0, GL_TEXTURE_2D);
    OzmEffectDraw::Disable(kFragment);
    if (ati)
        OzmEffectDraw::Flush();
}

void FrameToTexture(unsigned target, bool ati) {
    OzmEffectPath::UseTarget(GLRender::s_AccumulationFBO, GLRender::cm_hAccumulationHDC, ati);
    OzmEffectDraw::Viewport(0, 0, 128, 128);
    OzmEffectDraw::LoadOrtho(128.0f, 128.0f);
    OzmEffectPath::Select(8264, 0, 0, 0, 0, ati);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Bind(0, OzmEffectPath::FrameTarget(ati), target);
    OzmEffectDraw::BlendFunc(GL_ONE, GL_ZERO);
    const OzmQuadCoords coords = OzmEffectPath::FrameCoords(0, ati);
    OzmEffectDraw::Quad(0.0f, 0.0f, 128.0f, 128.0f, &coords, 1);
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    OzmEffectPath::UseWindow(ati);
}

// Into the bound target of side w x h: the source texture (of p-buffer
// source on the p-buffer form) with unit coordinates, added.
void Shrink(unsigned texture, int w, int h, HPBUFFERARB source, bool ati) {
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    OzmEffectDraw::LoadOrtho(static_cast<float>(w), static_cast<float>(h));
    OzmEffectDraw::Viewport(0, 0, w, h);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::ClearToZero();
    OzmEffectPath::BindTargetTexture(0, texture, source, ati);
    OzmEffectPath::Select(4, 0, 0, 0, 0, ati);
    const OzmQuadCoords coords = OzmQuadCoords::Unit(0);
    OzmEffectDraw::Quad(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), &coords, 1);
}

// A part of the bound w x h target, in its pixels.
struct BlurRect {
    float x0, y0, x1, y1;
};

// The 5 x 5 kernel in seven additive passes of four taps over the given
// parts of the bound target of w x h (the stages and program already set).
void BlurPasses(bool soft, int w, int h, float size, const BlurRect* rects, int count, bool ati) {
    const float scale = soft ? softshadowdarkeningfactor : 1.0f;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    for (int pass = 0; pass < 7; ++pass) {
        float offset[4][2];
        for (unsigned j = 0; j < 4; ++j) {
            const int tap = pass * 4 + static_cast<int>(j);
            const bool real = tap < 25;
            const float dx = real ? static_cast<float>(tap % 5) : pixeloffset;
            const float dy = real ? static_cast<float>(tap / 5) : pixeloffset;
            const float weight = real ? kKernel[tap / 5][tap % 5] * scale : 0.0f;
            if (!ati)
                OzmEffectDraw::EnvParameter(kFragment, j, weight, weight, weight, weight);
            offset[j][0] = (dx - pixeloffset) / size;
            offset[j][1] = (dy - pixeloffset) / size;
        }
        for (int r = 0; r < count; ++r) {
            const BlurRect& rect = rects[r];
            OzmQuadCoords coords[4];
            for (unsigned j = 0; j < 4; ++j) {
                coords[j] = OzmQuadCoords::Scaled(j, (rect.x1 - rect.x0) / fw, (rect.y1 - rect.y0) / fh);
                coords[j].base[0] = offset[j][0] + rect.x0 / fw;
                coords[j].base[1] = offset[j][1] + rect.y0 / fh;
            }
            OzmEffectDraw::Quad(rect.x0, rect.y0, rect.x1, rect.y1, coords, 4, 1.0f, 1.0f, 1.0f, multiplier);
        }
    }
}

// Clears the bound target of w x h and sets the additive blend over it.
void BlurTarget(int w, int h, bool ati) {
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    OzmEffectDraw::LoadOrtho(static_cast<float>(w), static_cast<float>(h));
    OzmEffectDraw::Viewport(0, 0, w, h);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::ClearToZero();
}

// The 5 x 5 kernel in seven additive passes of four taps into the bound
// target of w x h.
void Blur(unsigned texture, bool soft, int w, int h, float size, HPBUFFERARB source, bool ati) {
    if (size <= 0.0f)
        size = static_cast<float>(w);
    BlurTarget(w, h, ati);
    for (unsigned stage = 0; stage < 4; ++stage)
        OzmEffectPath::BindTargetTexture(stage, texture, source, ati);
    OzmEffectPath::Select(soft ? 598 : 8, 0, 0, 0, 0, ati);
    const BlurRect all{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    BlurPasses(soft, w, h, size, &all, 1, ati);
    for (unsigned stage = 4; stage-- > 0;)
        OzmEffectDraw::Unbind(stage, GL_TEXTURE_2D);
    if (ati)
        OzmEffectDraw::Flush();
}

// The glow's blur reads the base layer with its taps a whole texel apart
// (offsets measured in the base layer's own size). Wherever all the taps
// of a pixel and of its neighbours' texels stay inside the base layer,
// every tap has the same bilinear weights, so blurring at the base layer's
// size and stretching the result to 256 x 256 gives the same picture
// (within rounding, and where a pass saturates) at a sixteenth of the
// fill. The band along the edges, where the clamped taps differ, is
// blurred at full size as before. The spare layer 4, which the glow does
// not read when it shows layer 5, holds the small blur in its corner.
struct GlowInterior {
    int side;       // of the base layer
    float lo, hi;   // the exact part of the 256 x 256 target, both axes
};

bool BlurOnWholeTexels(int base, int display, GlowInterior& interior) {
    if (display != 5 || base > 2 || pixeloffset != static_cast<float>(static_cast<int>(pixeloffset)))
        return false;
    interior.side = 64 << base;
    const float side = static_cast<float>(interior.side);
    if (basesize != side)
        return false;
    // The taps reach from kMin to kMax texels (the unused ones read offset 0).
    const float kMin = pixeloffset > 0.0f ? -pixeloffset : 0.0f;
    const float kMax = 4.0f - pixeloffset > 0.0f ? 4.0f - pixeloffset : 0.0f;
    const float ratio = 256.0f / side;
    interior.lo = std::ceil(ratio * (0.5f - kMin) - 0.5f);
    interior.hi = std::ceil(ratio * (side - 0.5f - kMax) - 0.5f);
    return interior.lo >= 0.0f && interior.hi <= 256.0f && interior.lo < interior.hi;
}

void BlurAtBaseSize(int base, const GlowInterior& interior) {
    const int side = interior.side;
    const unsigned texture = GLRender::cm_nConvolutionRenderTexture[base];
    OzmEffectPath::UseTarget(GLRender::s_ConvolutionFBOs[4], nullptr, false);
    GLRender::BloomFilterARB(texture, false, side, side, basesize);
    // The small blur stretched over the inside of layer 5.
    OzmEffectPath::UseTarget(GLRender::s_ConvolutionFBOs[5], nullptr, false);
    BlurTarget(256, 256, false);
    OzmEffectDraw::Bind(0, GL_TEXTURE_2D, GLRender::cm_nConvolutionRenderTexture[4]);
    OzmEffectPath::Select(4, 0, 0, 0, 0, false);
    const float lo = interior.lo, hi = interior.hi;
    const float scale = static_cast<float>(side) / 256.0f;
    OzmQuadCoords inside = OzmQuadCoords::Scaled(0, (hi - lo) / 256.0f * scale, (hi - lo) / 256.0f * scale);
    inside.base[0] = inside.base[1] = lo / 256.0f * scale;
    OzmEffectDraw::Quad(lo, lo, hi, hi, &inside, 1);
    // The edge band at full size.
    OzmEffectPath::Select(2, 0, 0, 0, 0, false);
    for (unsigned stage = 0; stage < 4; ++stage)
        OzmEffectDraw::Bind(stage, GL_TEXTURE_2D, texture);
    OzmEffectPath::Select(8, 0, 0, 0, 0, false);
    const BlurRect band[4] = {
        {0.0f, 0.0f, 256.0f, lo}, {0.0f, hi, 256.0f, 256.0f}, {0.0f, lo, lo, hi}, {hi, lo, 256.0f, hi}};
    BlurPasses(false, 256, 256, basesize, band, 4, false);
    for (unsigned stage = 4; stage-- > 0;)
        OzmEffectDraw::Unbind(stage, GL_TEXTURE_2D);
}

// The bright parts of the frame in glow layer 3 (512 x 512), each pixel
// read at its centre. Or, when nothing reads layer 3 itself, straight in
// its shrunk layer 2 (256 x 256): each pixel the mean of the four layer-3
// pixels it covers, at a quarter of the fill. Returns the layer drawn.
int Overbrighten(unsigned target, bool half, bool ati) {
    const int layer = half ? 2 : 3;
    const float side = half ? 256.0f : 512.0f;
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    OzmEffectPath::UseTarget(GLRender::s_ConvolutionFBOs[layer], GLRender::cm_hConvolutionHDC[layer], ati);
    OzmEffectDraw::LoadOrtho(side, side);
    OzmEffectDraw::Viewport(0, 0, static_cast<int>(side), static_cast<int>(side));
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::ClearToZero();
    OzmEffectDraw::Disable(GL_LIGHTING);
    // Only the bright parts of each channel survive the ramps.
    OzmEffectPath::Select(1, target, GLRender::cm_nRedTexture, GLRender::cm_nGreenTexture,
                          GLRender::cm_nBlueTexture, ati);
    if (!half) {
        const OzmQuadCoords frame = OzmEffectPath::FrameCoords(0, ati);
        OzmEffectDraw::Quad(0.0f, 0.0f, side, side, &frame, 1);
        return layer;
    }
    // The four taps sit a quarter of a layer-2 pixel from its centre.
    OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, GLRender::cm_nPerPixelFlareQuadShaderARB);
    const float dx = Width() / 1024.0f, dy = Height() / 1024.0f;
    OzmQuadCoords taps[4];
    for (unsigned j = 0; j < 4; ++j) {
        taps[j] = OzmEffectPath::FrameCoords(j, false);
        taps[j].base[0] = (j & 1) != 0 ? dx : -dx;
        taps[j].base[1] = (j & 2) != 0 ? dy : -dy;
    }
    OzmEffectDraw::Quad(0.0f, 0.0f, side, side, taps, 4);
    return layer;
}

// Whether the glow would add nothing to the frame: the layer it shows, or
// for the blurred layers 4 and 5 the base layer they are blurred from, is
// black (every blur tap then reads zero). Otherwise glow holds the part of
// the window (x0, y0, x1, y1) where the shown layer may have a colour:
// the read layer's lit texels grown by what reaches past them (the blur's
// taps, and the bilinear reads of the stretch and of the window's quad),
// or the whole window where that is not known.
bool NothingGlows(int base, int display, float w, float h, float glow[4]) {
    glow[0] = 0.0f;
    glow[1] = 0.0f;
    glow[2] = w;
    glow[3] = h;
    const int layer = display <= 3 ? display : base;
    if (layer > 3)
        return false;
    OzmEffectPath::UseTarget(GLRender::s_ConvolutionFBOs[layer], nullptr, false);
    const int side = 64 << layer;
    int lit[4] = {0, 0, side, side};
    if (!OzmEffectDraw::LitBounds(side, side, lit))
        return true;
    // The taps reach from -pixeloffset to 4 - pixeloffset units of the
    // blur's size (basesize, else the blurred layer's 256), in the read
    // layer's texels.
    const float unit = static_cast<float>(side) / (basesize > 0.0f ? basesize : 256.0f);
    const float taps = std::ceil(std::max(std::fabs(pixeloffset), std::fabs(4.0f - pixeloffset)) * unit);
    const float reach = display <= 3 ? 1.0f : taps + 2.0f;
    const float sx = w / static_cast<float>(side), sy = h / static_cast<float>(side);
    glow[0] = std::max(0.0f, std::floor((static_cast<float>(lit[0]) - reach) * sx));
    glow[1] = std::max(0.0f, std::floor((static_cast<float>(lit[1]) - reach) * sy));
    glow[2] = std::min(w, std::ceil((static_cast<float>(lit[2]) + reach) * sx));
    glow[3] = std::min(h, std::ceil((static_cast<float>(lit[3]) + reach) * sy));
    return false;
}

// The half-size bright parts' taps drawn into layer 2 through the limit
// program, counted: false when no tap reads a channel at or over its
// ramp's first step, so that every bright part, and the glow, would be
// black. True where it cannot tell (no program or no query).
bool MayGlow(unsigned target) {
    const OzmGlEffectsApi& gl = g_OzmGlEffects;
    if (g_nGlowLimitProgram == 0 || gl.GenQueries == nullptr || gl.BeginQuery == nullptr || gl.EndQuery == nullptr ||
        gl.GetQueryObjectuiv == nullptr)
        return true;
    static unsigned queryProgram = 0;
    unsigned& query = g_nGlowQuery;
    // A new context made the program again, and took the query with it.
    if (query == 0 || queryProgram != g_nGlowLimitProgram) {
        gl.GenQueries(1, &query);
        queryProgram = g_nGlowLimitProgram;
    }
    OzmEffectDraw::Disable(GL_BLEND);
    OzmEffectPath::UseTarget(GLRender::s_ConvolutionFBOs[2], nullptr, false);
    OzmEffectDraw::LoadOrtho(256.0f, 256.0f);
    OzmEffectDraw::Viewport(0, 0, 256, 256);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Disable(GL_LIGHTING);
    OzmEffectDraw::Bind(0, GL_TEXTURE_RECTANGLE_ARB, target);
    OzmEffectDraw::Enable(GL_FRAGMENT_PROGRAM_ARB);
    OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, g_nGlowLimitProgram);
    const float dx = Width() / 1024.0f, dy = Height() / 1024.0f;
    OzmQuadCoords taps[4];
    for (unsigned j = 0; j < 4; ++j) {
        taps[j] = OzmEffectPath::FrameCoords(j, false);
        taps[j].base[0] = (j & 1) != 0 ? dx : -dx;
        taps[j].base[1] = (j & 2) != 0 ? dy : -dy;
    }
    gl.BeginQuery(GL_SAMPLES_PASSED, query);
    OzmEffectDraw::Quad(0.0f, 0.0f, 256.0f, 256.0f, taps, 4);
    gl.EndQuery(GL_SAMPLES_PASSED);
    unsigned passed = 1;
    if (OzmStillFrame::Recall(passed))
        return passed != 0;
    gl.GetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
    passed = passed != 0 ? 1 : 0;
    OzmStillFrame::Remember(passed);
    return passed != 0;
}

void Glow(unsigned target, bool ati) {
    const float w = Width(), h = Height();
    const int base = Layer(baselayer);
    const int display = Layer(displaylayer);
    const bool half = !ati && GLRender::cm_nPerPixelFlareQuadShaderARB != 0 && base < 3 && display != 3;
    // A frame with nothing bright enough to pass a ramp glows nowhere.
    if (half && !MayGlow(target) && !GLRender::cm_bWarmingUp) {
        OzmEffectPath::UseWindow(false);
        OzmEffectDraw::Viewport(0, 0, static_cast<int>(w), static_cast<int>(h));
        OzmEffectPath::Select(2, 0, 0, 0, 0, false);
        return;
    }
    const int drawn = Overbrighten(target, half, ati);
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    for (int layer = drawn - 1; layer >= 0; --layer) {
        const int side = 64 << layer;
        if (ati) {
            GLRender::MipmapFilterATI(GLRender::cm_nConvolutionRenderTexture[layer + 1], side, side, layer);
        } else {
            OzmEffectPath::UseTarget(GLRender::s_ConvolutionFBOs[layer], nullptr, false);
            GLRender::MipmapFilterARB(GLRender::cm_nConvolutionRenderTexture[layer + 1], side, side);
        }
    }
    // Where the glow may add to the window (the whole of it on the p-buffer
    // form, and while warming up).
    float glow[4] = {0.0f, 0.0f, w, h};
    if (!ati && NothingGlows(base, display, w, h, glow) && !GLRender::cm_bWarmingUp) {
        OzmEffectPath::UseWindow(false);
        OzmEffectDraw::Viewport(0, 0, static_cast<int>(w), static_cast<int>(h));
        OzmEffectPath::Select(2, 0, 0, 0, 0, false);
        return;
    }
    GlowInterior interior{};
    if (ati) {
        OzmEffectPath::UseTarget(0, GLRender::cm_hConvolutionHDC[5], true);
        GLRender::BloomFilterATI(GLRender::cm_nConvolutionRenderTexture[base], false, 256, 256, basesize,
                                 GLRender::cm_hConvolutionPBuffer[base]);
    } else if (BlurOnWholeTexels(base, display, interior)) {
        BlurAtBaseSize(base, interior);
    } else {
        OzmEffectPath::UseTarget(GLRender::s_ConvolutionFBOs[5], nullptr, false);
        GLRender::BloomFilterARB(GLRender::cm_nConvolutionRenderTexture[base], false, 256, 256, basesize);
    }
    // The blurred glow is added to the frame, where it may have a colour
    // (elsewhere it would add zero).
    if (GLRender::cm_bWarmingUp) {
        glow[0] = glow[1] = 0.0f;
        glow[2] = w;
        glow[3] = h;
    }
    OzmEffectPath::UseWindow(ati);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    OzmEffectDraw::PushOrtho(w, h);
    OzmEffectDraw::Viewport(0, 0, static_cast<int>(w), static_cast<int>(h));
    OzmEffectPath::BindTargetTexture(0, GLRender::cm_nConvolutionRenderTexture[display],
                                     GLRender::cm_hConvolutionPBuffer[display], ati);
    OzmEffectPath::Select(4, 0, 0, 0, 0, ati);
    OzmQuadCoords part = OzmQuadCoords::Scaled(0, (glow[2] - glow[0]) / w, (glow[3] - glow[1]) / h);
    part.base[0] = glow[0] / w;
    part.base[1] = glow[1] / h;
    OzmEffectDraw::Quad(glow[0], glow[1], glow[2], glow[3], &part, 1);
    OzmEffectDraw::PopOrtho();
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
}

// Pixels whose stencil bit 0 is set read the frame displaced by the
// distortion normal times a tenth of the window.
void PsiDistortion(unsigned target, bool ati) {
    if (GLRender::cm_pHeatDistortionVertexProg == 0)
        return;
    const float w = Width(), h = Height();
    OzmEffectDraw::PushOrtho(w, h);
    OzmEffectDraw::Viewport(0, 0, static_cast<int>(w), static_cast<int>(h));
    OzmEffectDraw::Enable(GL_VERTEX_PROGRAM_ARB);
    OzmEffectDraw::EnvParameter(GL_VERTEX_PROGRAM_ARB, 15, 0.0f, 1.0f, 0.0f, 0.0f);
    OzmEffectDraw::BindProgram(GL_VERTEX_PROGRAM_ARB, GLRender::cm_pHeatDistortionVertexProg);
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::BlendFunc(GL_ONE, GL_ZERO);
    OzmEffectPath::BindTexture(0, GLRender::cm_pPsiDistortionTexture, false);
    OzmEffectDraw::Bind(1, GL_TEXTURE_2D, 0);
    OzmEffectDraw::Bind(2, OzmEffectPath::FrameTarget(ati), target);
    OzmEffectPath::Select(100, 0, 0, 0, 0, ati);
    OzmEffectDraw::Enable(GL_STENCIL_TEST);
    OzmEffectDraw::StencilFunc(GL_LESS, 0, 1);
    OzmEffectDraw::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    float sx = w / 10.0f, sy = h / 10.0f;
    if (ati && GLRender::cm_nScreenWidthPow2 != 0 && GLRender::cm_nScreenHeightPow2 != 0) {
        sx /= static_cast<float>(GLRender::cm_nScreenWidthPow2);
        sy /= static_cast<float>(GLRender::cm_nScreenHeightPow2);
    }
    OzmQuadCoords coords[3] = {OzmQuadCoords::Unit(0), OzmQuadCoords::Constant(1, sx, sy),
                               OzmEffectPath::FrameCoords(2, ati)};
    // Stage 0 runs (0, 0), (0, 1), (1, 1), (1, 0) over the corners.
    coords[0].base[1] = 1.0f;
    coords[0].dv[1] = -1.0f;
    const float margin = ati ? 25.0f : 0.0f;
    OzmEffectDraw::Quad(-margin, -margin, w + margin, h + margin, coords, 3);
    OzmEffectDraw::Disable(GL_STENCIL_TEST);
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    OzmEffectDraw::Disable(GL_VERTEX_PROGRAM_ARB);
    OzmEffectDraw::BindProgram(GL_VERTEX_PROGRAM_ARB, 0);
    GLRender::SelectTextureStage(0);
    OzmEffectDraw::PopOrtho();
    if (ati)
        OzmEffectDraw::Flush();
}

// The frame plus the film noise, stretched across and repeated 7.5 times
// down the screen when scan is set (horizontal lines).
void FilmNoise(unsigned target, bool scan, bool ati) {
    const float w = Width(), h = Height();
    OzmEffectDraw::PushOrtho(w, h);
    OzmEffectDraw::BlendFunc(GL_ONE, GL_ZERO);
    OzmEffectDraw::Bind(0, OzmEffectPath::FrameTarget(ati), target);
    OzmEffectPath::BindTexture(1, GLRender::m_pFilmNoiseTexture, true);
    OzmEffectPath::Select(50, 0, 0, 0, 0, ati);
    const float s = scan ? 0.0f : 7.5f;
    const OzmQuadCoords noise{1, 2, {s, 7.5f, 0.0f}, {-s, 0.0f, 0.0f}, {0.0f, -7.5f, 0.0f}};
    const OzmQuadCoords coords[2] = {OzmEffectPath::FrameCoords(0, ati), noise};
    OzmEffectDraw::Quad(0.0f, 0.0f, w, h, coords, 2);
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    OzmEffectDraw::Unbind(1, GL_TEXTURE_2D);
    OzmEffectDraw::Unbind(0, OzmEffectPath::FrameTarget(ati));
    OzmEffectDraw::PopOrtho();
    if (ati)
        OzmEffectDraw::Flush();
}

// The small frame displaced by the distortion normal, added where the
// overlay shows, over the letterbox picture or the whole window.
void DreamOverlay(COzmTexture* overlay, bool ati) {
    const float w = Width(), h = Height();
    OzmEffectDraw::LoadOrtho(w, h);
    OzmEffectDraw::Viewport(0, 0, static_cast<int>(w), static_cast<int>(h));
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Enable(GL_ALPHA_TEST);
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmEffectPath::BindTexture(0, GLRender::cm_pPsiDistortionTexture, false);
    OzmEffectDraw::Bind(1, GL_TEXTURE_2D, 0);
    OzmEffectPath::BindTargetTexture(2, GLRender::cm_nAccumulationBlur, GLRender::cm_hAccumulationPBuffer, ati);
    OzmEffectPath::BindTexture(3, overlay, false);
    OzmEffectPath::Select(4132, 0, 0, 0, 0, ati);
    const OzmQuadCoords coords[4] = {
        OzmQuadCoords::Unit(0),
        {1, 3, {kDreamOffset, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {2, 3, {0.0f, kDreamOffset, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        OzmQuadCoords::Unit(3),
    };
    float bottom = -25.0f, top = h + 25.0f;
    if (g_bLetterBoxMode) {
        bottom = static_cast<float>(g_Letterbox_bottom) + 25.0f;
        top = static_cast<float>(g_Letterbox_top) - 25.0f;
    }
    OzmEffectDraw::Quad(-25.0f, bottom, w + 25.0f, top, coords, 4, 1.0f, 1.0f, 1.0f, 0.85f);
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    OzmEffectDraw::Unbind(2, GL_TEXTURE_2D);
    if (ati) {
        for (unsigned stage : {1u, 2u, 3u, 0u})
            OzmEffectDraw::Unbind(stage, GL_TEXTURE_2D);
        OzmEffectDraw::Flush();
    }
}

void Saturation(unsigned target, bool ati) {
    const float w = Width(), h = Height();
    OzmEffectDraw::PushOrtho(w, h);
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::BlendFunc(GL_ONE, GL_ZERO);
    OzmEffectDraw::Bind(0, OzmEffectPath::FrameTarget(ati), target);
    if (!ati) {
        const float s = GLRender::m_fSaturation;
        const Vector& m = GLRender::m_vSaturationMultiplier;
        const float a = 0.3086f * (1.0f - s), b = 0.6094f * (1.0f - s), c = 0.082f * (1.0f - s);
        auto atMost1 = [](float x) { return x < 1.0f ? x : 1.0f; };
        OzmEffectDraw::EnvParameter(kFragment, 0, atMost1(m.x * (a + s)), atMost1(m.x * b), atMost1(m.x * c), 0.0f);
        OzmEffectDraw::EnvParameter(kFragment, 1, atMost1(m.y * a), atMost1(m.y * (b + s)), atMost1(m.y * c), 0.0f);
        OzmEffectDraw::EnvParameter(kFragment, 2, atMost1(m.z * a), atMost1(m.z * b), m.z * (c + s), 0.0f);
    }
    OzmEffectPath::Select(22, 0, 0, 0, 0, ati);
    const OzmQuadCoords coords = OzmEffectPath::FrameCoords(0, ati);
    OzmEffectDraw::Quad(0.0f, 0.0f, w, h, &coords, 1);
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    OzmEffectDraw::Unbind(0, OzmEffectPath::FrameTarget(ati));
    OzmEffectDraw::PopOrtho();
}

}  // namespace

void GLRender::RenderAccumulationBlurARB(unsigned target) {
    AccumulationBlur(target, false);
}

void GLRender::RenderFrameToTextureARB(unsigned target) {
    FrameToTexture(target, false);
}

void GLRender::RenderOverlayConvolutionARB(unsigned target) {
    Glow(target, false);
}

void GLRender::MipmapFilterARB(unsigned texture, int w, int h) {
    Shrink(texture, w, h, nullptr, false);
}

void GLRender::BloomFilterARB(unsigned texture, bool soft, int w, int h, float size) {
    Blur(texture, soft, w, h, size, nullptr, false);
}

void GLRender::RenderPsiDistortionARB(unsigned target) {
    PsiDistortion(target, false);
}

void GLRender::RenderOverlayFilmNoiseARB(unsigned target, bool scan) {
    FilmNoise(target, scan, false);
}

void GLRender::RenderDreamDistortionARB(unsigned, bool fury) {
    DreamOverlay(fury ? m_pFuryTexture : m_pDreamDistortTexture, false);
}

void GLRender::RenderSaturationAdjustmentARB(unsigned target) {
    Saturation(target, false);
}

void GLRender::RenderAccumulationBlurATI(unsigned target) {
    AccumulationBlur(target, Ati());
}

void GLRender::RenderFrameToTextureATI(unsigned target) {
    FrameToTexture(target, Ati());
}

void GLRender::RenderOverlayConvolutionATI(unsigned target) {
    Glow(target, Ati());
}

// Draws into glow p-buffer layer from the next larger one.
void GLRender::MipmapFilterATI(unsigned texture, int w, int h, int layer) {
    if (!Ati()) {
        MipmapFilterARB(texture, w, h);
        return;
    }
    layer = Layer(layer);
    OzmEffectPath::UseTarget(0, cm_hConvolutionHDC[layer], true);
    Shrink(texture, w, h, cm_hConvolutionPBuffer[Layer(layer + 1)], true);
}

void GLRender::BloomFilterATI(unsigned texture, bool soft, int w, int h, float size, HPBUFFERARB source) {
    if (!Ati()) {
        BloomFilterARB(texture, soft, w, h, size);
        return;
    }
    Blur(texture, soft, w, h, size, source, true);
}

void GLRender::RenderPsiDistortionATI(unsigned target) {
    PsiDistortion(target, Ati());
}

void GLRender::RenderOverlayFilmNoiseATI(unsigned target, bool scan) {
    FilmNoise(target, scan, Ati());
}

void GLRender::RenderDreamDistortionATI(unsigned target) {
    if (!Ati()) {
        RenderDreamDistortionARB(target, false);
        return;
    }
    DreamOverlay(m_pDreamDistortTexture, true);
}

void GLRender::RenderFuryATI(unsigned target) {
    if (!Ati()) {
        RenderDreamDistortionARB(target, true);
        return;
    }
    DreamOverlay(m_pFuryTexture, true);
}

void GLRender::RenderSaturationAdjustmentATI(unsigned target) {
    Saturation(target, Ati());
}
