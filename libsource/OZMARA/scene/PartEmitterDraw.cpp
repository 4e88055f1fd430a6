// Emitter drawing: the layer state, the three styles (camera-facing quads,
// ribbons, streaks), life interpolation and sprite-frame stepping.
#include <cmath>
#include <cstring>

#include "Camera.h"
#include "GLRender.h"
#include "Gob.h"
#include "LightningEmitter.h"
#include "MaxTree.h"
#include "Material.h"
#include "MdlNodeEmitter.h"
#include "OzmAntiAliasing.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLScene.h"
#include "OzmModelRender.h"
#include "OzmSwitches.h"
#include "Part.h"
#include "Particle.h"
#include "RenderVertex.h"
#include "SceneGlSteps.h"
#include "TileData.h"
#include "WinRuntimeExtras.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// One shared, growing vertex array per style.
struct EmitterPool {
    // The array is shared by all emitters of one style and refilled by each draw, so its contents
    // hold only until the next emitter of that style.
    RenderVertexVTC* vertices = nullptr;
    int size = 1000;
    // Room for 4 vertices per particle.
    RenderVertexVTC* Hold(int count) {
        if (vertices == nullptr)
            vertices = ResizeEmitterPool(nullptr, 0, static_cast<unsigned>(size));
        // Grows to twice the need to keep reallocation rare: 300 particles need 1200 vertices,
        // more than the initial 1000, so the array becomes 2400 and lasts up to 600 particles.
        // Growing frees the old array, so a pointer from an earlier Hold must not be kept.
        if (size < 4 * count) {
            vertices = ResizeEmitterPool(vertices, static_cast<unsigned>(size), static_cast<unsigned>(8 * count));
            size = 8 * count;
        }
        return vertices;
    }
};

EmitterPool standardPool;
EmitterPool linkedPool;
EmitterPool blurPool;

unsigned char PartEmitterDrawByte(float value) {
    // Truncates, so 0.5 becomes 127 and 1.0 becomes 255. The value must already lie in 0..1;
    // callers clamp it first.
    return static_cast<unsigned char>(value * 255.0f);
}

void Put(RenderVertexVTC& v, const Vector& p, const unsigned char colour[4], float u, float t) {
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    std::memcpy(v.color, colour, 4);
    v.texCoord[0] = u;
    v.texCoord[1] = t;
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void EmitterDepthWrites(bool on) {
    scenegl::DepthWrites(on);
}

// Blend mode state; answers whether fog was on and turned off.
bool ApplyBlendMode(int mode) {
    // Punch-through keeps or drops whole pixels by alpha test instead of blending them.
    if (mode == 1) {
        OzmGlDisable(GL_BLEND);
        OzmGlEnable(GL_ALPHA_TEST);
        return false;
    }
    // Additive drawing turns fog off because fogged fragments would add the fog colour to the
    // picture. The caller must turn fog back on when this answers true.
    if (mode == 2) {
        OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE);
        const bool fog = OzmGlIsEnabled(GL_FOG);
        OzmGlDisable(GL_FOG);
        return fog;
    }
    // Sets only the blend function and relies on LayerBegin having enabled blending.
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return false;
}

// Also clears what a punch-through emitter leaves behind, which is blending off and alpha test on.
// It must therefore run before ApplyBlendMode, which sets the state for the emitter's own mode.
void LayerBegin(int blendMode, bool& fogWasOn) {
    EmitterDepthWrites(false);
    OzmGlDisable(GL_LIGHTING);
    OzmGlEnable(GL_BLEND);
    OzmGlDisable(GL_ALPHA_TEST);
    fogWasOn = false;
    (void)blendMode;
}

Quaternion CameraOrientation() {
    return CurrentCamera != nullptr ? CurrentCamera->GetOrientation() : Quaternion();
}

// The side and along axes of a segment seen through the camera's X and Y.
void SegmentAxes(const Vector& s, const Vector& x, const Vector& y, Vector& across, Vector& along, float& length) {
    // Projects the segment onto the camera plane, dropping depth. With x = (1,0,0), y = (0,1,0)
    // and s = (3,4,7), a1 is 3, b1 is 4 and length is 5, so along is (0.6,0.8,0) and across is
    // (0.8,-0.6,0).
    const float a1 = dot(x, s);
    const float b1 = dot(y, s);
    length = std::sqrt(a1 * a1 + b1 * b1);
    // A segment seen end on has almost no projected length; the camera axes stand in for its
    // direction and the division is avoided.
    if (length > 1e-5f) {
        across = (x * b1 - y * a1) / length;
        along = (x * a1 + y * b1) / length;
    } else {
        across = x;
        along = y;
    }
}

}  // namespace

// Takes ownership of the old array and frees it, so the caller must replace its pointer with the
// result. Vertices past the copied ones start zeroed, and a null pool simply gives a fresh array.
RenderVertexVTC* ResizeEmitterPool(RenderVertexVTC* pool, unsigned oldSize, unsigned newSize) {
    RenderVertexVTC* grown = new RenderVertexVTC[newSize]();
    if (pool != nullptr && oldSize > 0)
        std::memcpy(grown, pool, sizeof(RenderVertexVTC) * (oldSize < newSize ? oldSize : newSize));
    delete[] pool;
    return grown;
}

void PartEmitter::StartEmitterLayer() {
    EmitterDepthWrites(false);
    OzmGlDisable(GL_LIGHTING);
    OzmGlEnable(GL_BLEND);
    OzmGlDisable(GL_ALPHA_TEST);
    // Emitter vertices carry position, colour and texture coordinates but no normals, so the
    // normal array is switched off until StopEmitterLayer brings it back.
    GLRender::EnableClientState(scenegl::kVertexArray);
    GLRender::EnableClientState(scenegl::kColorArray);
    GLRender::EnableClientState(scenegl::kTexCoordArray);
    GLRender::DisableClientState(scenegl::kNormalArray);
}

void PartEmitter::StopEmitterLayer() {
    EmitterDepthWrites(true);
    OzmGlEnable(GL_LIGHTING);
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLRender::EnableClientState(scenegl::kNormalArray);
}

float PartEmitter::GetTileAlpha() {
    const TileData* tile = static_cast<const TileData*>(m_pTile);
    // The emitter's own tile wins; the owner's tile is only the fallback, and with neither there
    // is no fade.
    if (tile == nullptr && m_pGob != nullptr)
        tile = static_cast<const TileData*>(m_pGob->m_pTile);
    if (tile == nullptr)
        return 1.0f;
    // With the default height of 5, an emitter at z 12 over a tile at z 4 is 8 above it and takes
    // the tile's fade, while one at z 8 stays at full alpha.
    return m_vEmitterWorldPosition.z - tile->m_vPosition.z > emitterfadeheight ? tile->m_fFade : 1.0f;
}

float PartEmitter::LifePosition(const Particle* particle, int index, bool chain) const {
    // Spreads the life range along the chain by list position instead of age: four particles get
    // 0, 0.25, 0.5 and 0.75, so 1 is never reached. The list must not be empty; the draw methods
    // return early in that case.
    if (chain && m_nLifeCoordinate == 6)
        return static_cast<float>(index) * (1.0f / static_cast<float>(m_pParticles.count));
    const float life = m_fControls[kLifeExp];
    // An age of 3 in a life of 4 gives 0.75. A life of zero or less can't be divided by, so the
    // age is scaled by a fixed 0.01.
    return particle->m_fAge * (life > 0.0f ? 1.0f / life : 0.01f);
}

// Three cases: a negative life holds the start values, a start percentage of 255 mixes two keys,
// and anything else mixes three keys with flat stretches before the first and after the last.
// Sizes come back halved, since the callers build quads outward from a centre.
void PartEmitter::Interpolate(float p, Vector& colour, float& alpha, float& halfWidth, float& halfHeight) {
    const float startY = Param(kSizeStartY);
    const float midY = Param(kSizeMidY);
    const float endY = Param(kSizeEndY);
    float width = 0.0f;
    float height = 0.0f;
    bool heightSet = false;
    auto plateau = [&](const Vector& c, float a, float w, float h) {
        colour = c;
        alpha = a;
        halfWidth = w / 2.0f;
        // A height of zero means a square quad, so the half width is reused.
        halfHeight = h != 0.0f ? h / 2.0f : halfWidth;
        heightSet = true;
    };
    auto mix = [&](const Vector& c0, const Vector& c1, float a0, float a1, float w0, float w1, float h0, float h1,
                   float t) {
        colour = c1 * t + c0 * (1.0f - t);
        alpha = a1 * t + a0 * (1.0f - t);
        width = w1 * t + w0 * (1.0f - t);
        height = h1 * t + h0 * (1.0f - t);
        halfWidth = width / 2.0f;
        // Falls back to the width only when both keys have no height. If just one is zero, the
        // height really shrinks towards or grows from nothing.
        halfHeight = (h0 != 0.0f || h1 != 0.0f) ? height / 2.0f : halfWidth;
        heightSet = true;
    };
    if (Param(kLifeExp) < 0.0f) {
        colour = m_vColorStart;
        alpha = Param(kAlphaStart);
        halfWidth = Param(kSizeStart) / 2.0f;
        halfHeight = (startY == 0.0f && midY == 0.0f && endY == 0.0f) ? halfWidth : startY / 2.0f;
        heightSet = true;
    } else if (Param(kPercentStart) == 255.0f) {
        mix(m_vColorStart, m_vColorEnd, Param(kAlphaStart), Param(kAlphaEnd), Param(kSizeStart), Param(kSizeEnd),
            startY, endY, p);
    } else {
        const float ps = Param(kPercentStart);
        const float pm = Param(kPercentMid);
        const float pe = Param(kPercentEnd);
        // The percentages are compared with p directly, so they are fractions of life. With marks
        // 0.2, 0.5 and 0.8, p = 0.35 is halfway from start to middle, 0.65 is halfway from middle
        // to end, and 0.9 holds the end values. Testing from the top down also means each mix runs
        // only when its two marks differ, so neither division is by zero.
        if (p >= pe)
            plateau(m_vColorEnd, Param(kAlphaEnd), Param(kSizeEnd), endY);
        else if (p >= pm)
            mix(m_vColorMid, m_vColorEnd, Param(kAlphaMid), Param(kAlphaEnd), Param(kSizeMid), Param(kSizeEnd), midY,
                endY, (p - pm) / (pe - pm));
        else if (p >= ps)
            mix(m_vColorStart, m_vColorMid, Param(kAlphaStart), Param(kAlphaMid), Param(kSizeStart),
                Param(kSizeMid), startY, midY, (p - ps) / (pm - ps));
        else
            plateau(m_vColorStart, Param(kAlphaStart), Param(kSizeStart), startY);
    }
    (void)heightSet;
    // Colour and alpha are held to the range that the byte conversion needs; the sizes are passed
    // on as mixed.
    colour = Vector(Clamp01(colour.x), Clamp01(colour.y), Clamp01(colour.z));
    alpha = Clamp01(alpha);
}

void PartEmitter::SpriteCell(int frame, float cell[4]) const {
    const MdlNodeEmitter* node = Node();
    // A missing node or a grid size of zero counts as one cell, which keeps the divisions below
    // valid.
    const int xgrid = node != nullptr && node->m_sData.m_nXGrid > 0 ? node->m_sData.m_nXGrid : 1;
    const int ygrid = node != nullptr && node->m_sData.m_nYGrid > 0 ? node->m_sData.m_nYGrid : 1;
    // Frames run left to right from the top row, where v is 1. On a 4 by 4 grid, frame 6 is row 1,
    // column 2, giving u from 0.5 to 0.75 and v from 0.5 to 0.75.
    const int row = static_cast<int>(frame * (1.0f / xgrid));
    const int col = frame - row * xgrid;
    cell[0] = static_cast<float>(col) / xgrid;
    cell[1] = static_cast<float>(col + 1) / xgrid;
    cell[2] = 1.0f - static_cast<float>(row + 1) / ygrid;
    cell[3] = 1.0f - static_cast<float>(row) / ygrid;
}

// Runs from the draw methods, so the sprite animation catches up when the emitter is drawn. After
// a gap a particle may advance several frames in one call.
void PartEmitter::updateParticleFrame(float ft) {
    const float start = Param(kFrameStart);
    const float end = Param(kFrameEnd);
    // A zero duration means no frame rate was set, and equal ends mean a single frame; both leave
    // the particles as they are.
    if (ft == 0.0f || start == end)
        return;
    const bool random = HasFlag(MdlNodeEmitter::kRandom);
    const bool randomOrder = HasFlag2(MdlNodeEmitter::kRandomOrder);
    const MdlNodeEmitter* node = Node();
    const bool loop = node != nullptr && node->m_sData.m_bLoop != 0;
    const int first = static_cast<int>(start);
    const int last = static_cast<int>(end);
    int n = static_cast<int>(end - start);
    // Counts both ends, so 0 to 7 and 7 to 0 are each 8 frames.
    n = (n < 0 ? -n : n) + 1;
    for (int i = 0; i < m_pParticles.count; ++i) {
        Particle* p = m_pParticles[i];
        const float mark = random ? p->m_fLastFrameTime : p->m_fFrameTime;
        if (p->m_fAge - mark < ft)
            continue;
        // Whole frames elapsed since the mark, at least one here. With ft 0.1, mark 0.5 and age
        // 0.75, s is 2 and m_fFrameTime moves to 0.7, so the remaining 0.05 counts towards the
        // next frame.
        const int s = static_cast<int>(std::floor((p->m_fAge - mark) / ft));
        if (randomOrder) {
            // The drawn frame ignores s; the elapsed steps only move the time mark.
            p->m_nFrame = first + rand_wincompatible() % n;
            p->m_fFrameTime = mark + s * ft;
        } else if (start < end) {
            p->m_nFrame += s;
            if (random) {
                // Wraps by whole ranges and keeps the overshoot: in 0 to 7, frame 9 becomes 1.
                while (p->m_nFrame > last)
                    p->m_nFrame -= n;
            } else {
                // Looping restarts at the first frame exactly, dropping any overshoot; without
                // looping the next test holds the last frame.
                if (p->m_nFrame > last && loop)
                    p->m_nFrame = first;
                if (p->m_nFrame > last)
                    p->m_nFrame = last;
            }
            p->m_fFrameTime = mark + s * ft;
        } else {
            p->m_nFrame -= s;
            if (random) {
                while (p->m_nFrame < last)
                    p->m_nFrame += n;
            } else {
                // Backward looping keeps the overshoot. Running from 7 down to 0, frame -1 becomes
                // 7 and frame -2 becomes 6.
                if (p->m_nFrame < last && loop)
                    p->m_nFrame = first - (last - p->m_nFrame - 1) % n;
                if (p->m_nFrame < last)
                    p->m_nFrame = last;
            }
            p->m_fFrameTime = mark + s * ft;
        }
        if (Param(kLifeExp) >= 0.0f) {
            // The random kind measures from this field, so its next frame is timed from the
            // current age.
            p->m_fLastFrameTime = p->m_fAge;
        } else {
            // A negative life has no end, so age and marks restart together after each step
            // instead of growing without limit. Interpolate doesn't need the age in that case, as
            // it holds the start values.
            p->m_fLastFrameTime = 0.0f;
            p->m_fAge = 0.0f;
            p->m_fFrameTime = 0.0f;
        }
    }
}

void PartEmitter::RenderFunc() {
    const Model* model = m_pGob != nullptr ? m_pGob->m_pModel : nullptr;
    // Such objects draw no colour. They only write 1 into the stencil buffer where their pixels
    // pass the depth test, marking the area they cover.
    const bool marking = model != nullptr && (m_pGob->m_bDistortion || (model->m_nClassBits & 0x2) != 0);
    if (marking) {
        OzmGlEnable(GL_STENCIL_TEST);
        OzmGlColorMask(false);
        OzmGlStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        OzmGlStencilMask(1);
        OzmGlStencilFunc(GL_ALWAYS, 1, 0xFF);
    } else {
        OzmGlColorMask(true);
        OzmGlStencilMask(0);
        OzmGlDisable(GL_STENCIL_TEST);
    }
    // A point-to-point emitter without a target draws nothing, but control still reaches the end
    // so that the stencil state is put back.
    const bool noTarget = HasFlag(MdlNodeEmitter::kP2P) && m_pTarget.Get() == nullptr;
    if (!noTarget) {
        if (IsChunky()) {
            RenderNothing();
        } else {
            if (g_PsiSight) {
                OzmSelectPixelShading(56);
                OzmGlProgramEnvParameter(GL_FRAGMENT_PROGRAM_ARB, 1, 0.0f, 0.0f, 0.0f, 1.0f);
            }
            if (m_nRenderMode == 9) {
                RenderMotionBlurred();
            } else if (m_nRenderMode == 4) {
                // Active branches are drawn through RenderLinked directly rather than RenderFunc,
                // so they share the stencil and shader state set here for the parent emitter.
                if (LightningEmitter* lightning = AsLightningEmitter())
                    for (int b = 0; b < lightning->m_nActiveBranches; ++b)
                        lightning->m_pBranches[b]->RenderLinked();
                RenderLinked();
            } else {
                RenderStandard();
            }
            if (g_PsiSight)
                OzmSelectPixelShading(74);
        }
    }
    if (marking) {
        // Colour writes must come back on here, or whatever is drawn next would stay invisible.
        OzmGlColorMask(true);
        OzmGlStencilMask(0);
        OzmGlDisable(GL_STENCIL_TEST);
    }
}

void PartEmitter::RenderStandard() {
    const int count = m_pParticles.count;
    // Returns before any render state changes, so nothing needs restoring. Frame stepping is
    // skipped too.
    if (count == 0 || HiddenByFog())
        return;
    RenderVertexVTC* pool = standardPool.Hold(count);
    const float scale = ObjectScale();
    const float ft = Param(kFps) > 0.0f ? 1.0f / Param(kFps) : 0.0f;
    if (m_pEmitterMaterial != nullptr) {
        m_pEmitterMaterial->BindTexture0();
        m_pEmitterMaterial->SetBlendingMode(0);
    }
    Quaternion base;
    Vector facing(0.0f, 0.0f, 1.0f);
    float sigma = 1.0f;
    // Mode 2 lies in the emitter's own plane, mode 3 keeps the default orientation with world Z as
    // its normal, and the other modes turn with the camera.
    if (m_nRenderMode == 2) {
        base = m_qWorldOrientation;
        facing = base * Vector(0.0f, 0.0f, 1.0f);
    } else if (m_nRenderMode != 3) {
        base = CameraOrientation();
        facing = base * Vector(0.0f, 0.0f, 1.0f);
        // Used by mode 5, whose quads stand along world Z: the sign flips when the camera is
        // upside down, so the sprite keeps its upright side on screen.
        if ((base * Vector(0.0f, 1.0f, 0.0f)).z < 0.0f)
            sigma = -1.0f;
    }
    const MdlNodeEmitter* node = Node();
    const bool twoSided = node != nullptr && node->m_sData.m_bTwoSidedTexture != 0;
    const bool blending = node != nullptr && node->m_sData.m_bFrameBlending != 0;
    const bool splat = HasFlag2(MdlNodeEmitter::kSplat);
    bool fogWasOn = false;
    LayerBegin(m_nBlendMode, fogWasOn);
    if (g_nAliasingMode > 0)
        OzmGlDisable(GL_MULTISAMPLE);
    if (twoSided) {
        if (g_OzmGlBackEnd.PolygonMode)
            g_OzmGlBackEnd.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        OzmGlDisable(GL_CULL_FACE);
    }
    // Must follow LayerBegin, which resets the blend state and the fog flag.
    fogWasOn = ApplyBlendMode(m_nBlendMode);
    updateParticleFrame(ft);
    particlecount += count;
    if (g_OzmGlBackEnd.PushMatrix)
        g_OzmGlBackEnd.PushMatrix();
    const float tileAlpha = GetTileAlpha();
    const float objectAlpha = m_pGob != nullptr ? m_pGob->m_fAlpha : 1.0f;
    const float start = Param(kFrameStart);
    const float end = Param(kFrameEnd);
    // Frame blending draws the current frame at half weight, then adds two frames on each side in
    // four more passes.
    const int passes = blending ? 5 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // The neighbouring frames are added on top, so fog goes off for them as well. The flag is
        // only ever raised here, because ApplyBlendMode may already have turned fog off and
        // recorded it.
        if (pass == 1) {
            OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE);
            if (OzmGlIsEnabled(GL_FOG))
                fogWasOn = true;
            OzmGlDisable(GL_FOG);
        }
        RenderVertexVTC* v = pool;
        for (int i = count - 1; i >= 0; --i, v += 4) {
            Particle* p = m_pParticles[i];
            Vector colour;
            float alpha = 0.0f;
            float w = 0.0f;
            float h = 0.0f;
            Interpolate(LifePosition(p, i, false), colour, alpha, w, h);
            // Splat particles don't change size with age; they switch from the start size to the
            // end size when they land.
            if (splat) {
                w = p->m_bLanded ? Param(kSizeEnd) : Param(kSizeStart);
                const float y = p->m_bLanded ? Param(kSizeEndY) : Param(kSizeStartY);
                h = y != 0.0f ? y : w;
            }
            if (scale != 1.0f) {
                w *= scale;
                h *= scale;
            }
            // A landed particle spins about its own direction on top of its stored orientation,
            // while a flying one spins about the facing axis of the shared base.
            const Quaternion c = p->m_bLanded ? Quaternion(p->m_vDirection, p->m_fAngle) * p->m_qOrientation
                                              : Quaternion(facing, p->m_fAngle) * base;
            Vector right;
            Vector up;
            // Mode 8 takes its axes from the particle's own orientation, so the spin angle in c
            // has no effect on it.
            if (m_nRenderMode == 8) {
                right = p->m_qOrientation * Vector(1.0f, 0.0f, 0.0f);
                up = p->m_qOrientation * Vector(0.0f, 0.0f, 1.0f);
            } else {
                right = c * Vector(1.0f, 0.0f, 0.0f);
                if (m_nRenderMode == 5)
                    up = Vector(0.0f, 0.0f, sigma);
                else if (splat)
                    up = cross(p->m_vDirection, right);
                else
                    up = cross(facing, right);
            }
            int frame = p->m_nFrame;
            float weight = blending ? 0.5f : 1.0f;
            if (pass > 0) {
                // f is the part of the current frame's time already used. At f = 0.4 the next
                // frame gets 0.2, the previous 0.8, the second next 0.1 and the second previous
                // 0.15. For a backward animation the offsets change sign, so next still means the
                // next one shown.
                const float f = ft > 0.0f ? (p->m_fAge - p->m_fFrameTime) / ft : 0.0f;
                const bool forward = start < end;
                const int offsets[5] = {0, forward ? 1 : -1, forward ? -1 : 1, forward ? 2 : -2, forward ? -2 : 2};
                const float weights[5] = {0.0f, 0.5f * f, 1.0f - 0.5f * f, 0.25f * f, 0.25f * (1.0f - f)};
                frame = p->m_nFrame + offsets[pass];
                const float lo = forward ? start : end;
                const float hi = forward ? end : start;
                // A neighbour outside the frame range gets zero weight and a valid cell. Its quad
                // is still written, fully transparent, so each pass fills exactly 4 * count
                // vertices.
                const bool shown = ft > 0.0f && start != end && frame >= 0 && frame >= lo && frame <= hi;
                weight = shown ? weights[pass] : 0.0f;
                if (!shown)
                    frame = 0;
            }
            float cell[4];
            SpriteCell(frame, cell);
            const unsigned char rgba[4] = {
                PartEmitterDrawByte(colour.x), PartEmitterDrawByte(colour.y), PartEmitterDrawByte(colour.z),
                PartEmitterDrawByte(Clamp01(alpha * weight * tileAlpha * objectAlpha))};
            const Vector& pos = p->m_vPosition;
            // Corners run from bottom left to bottom right, top right and top left, matching the
            // cell's left, right, bottom and top coordinates.
            Put(v[0], pos - right * w - up * h, rgba, cell[0], cell[2]);
            Put(v[1], pos + right * w - up * h, rgba, cell[1], cell[2]);
            Put(v[2], pos + right * w + up * h, rgba, cell[1], cell[3]);
            Put(v[3], pos - right * w + up * h, rgba, cell[0], cell[3]);
        }
        countfaces += count;
        // Each pass overwrites the same array, so it has to be submitted before the next pass
        // starts.
        GLRender::RenderObjectsVTCQuadUP(pool, 4 * count);
    }
    if (g_OzmGlBackEnd.PopMatrix)
        g_OzmGlBackEnd.PopMatrix();
    EmitterDepthWrites(true);
    OzmGlEnable(GL_LIGHTING);
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (g_nAliasingMode > 0)
        OzmGlEnable(GL_MULTISAMPLE);
    if (twoSided) {
        if (g_OzmGlBackEnd.PolygonMode)
            g_OzmGlBackEnd.PolygonMode(GL_FRONT, GL_FILL);
        OzmGlEnable(GL_CULL_FACE);
    }
    // Fog returns only if it was on before, so a scene without fog isn't given any.
    if (fogWasOn)
        OzmGlEnable(GL_FOG);
}

void PartEmitter::RenderLinked() {
    const int count = m_pParticles.count;
    if (count == 0 || HiddenByFog())
        return;
    LightningEmitter* lightning = AsLightningEmitter();
    // Lightning offsets go into a copy of the positions, leaving the particles where the motion
    // code put them. A point without an offset uses its plain position.
    List<Vector> points;
    points.allocate(count);
    for (int i = 0; i < count; ++i) {
        Vector q = m_pParticles[i]->m_vPosition;
        if (lightning != nullptr && i < lightning->m_vPointOffsets.count)
            q = q + lightning->m_vPointOffsets[i];
        points.Add(q);
    }
    RenderVertexVTC* pool = linkedPool.Hold(count);
    const float scale = ObjectScale();
    const float ft = Param(kFps) > 0.0f ? 1.0f / Param(kFps) : 0.0f;
    const Quaternion camera = CameraOrientation();
    const Vector x = camera * Vector(1.0f, 0.0f, 0.0f);
    const Vector y = camera * Vector(0.0f, 1.0f, 0.0f);
    if (m_pEmitterMaterial != nullptr) {
        m_pEmitterMaterial->BindTexture0();
        m_pEmitterMaterial->SetBlendingMode(0);
    }
    bool fogWasOn = false;
    LayerBegin(m_nBlendMode, fogWasOn);
    fogWasOn = ApplyBlendMode(m_nBlendMode);
    updateParticleFrame(ft);
    particlecount += count;
    const float tileAlpha = GetTileAlpha();
    const float objectAlpha = m_pGob != nullptr ? m_pGob->m_fAlpha : 1.0f;
    RenderVertexVTC* v = pool;
    // Each quad spans two neighbouring points and takes colour, size and frame from the first, so
    // the last particle only ends the ribbon.
    for (int i = 0; i + 1 < count; ++i, v += 4) {
        Particle* p = m_pParticles[i];
        Vector colour;
        float alpha = 0.0f;
        float hw = 0.0f;
        float hh = 0.0f;
        Interpolate(LifePosition(p, i, true), colour, alpha, hw, hh);
        Vector across;
        Vector along;
        float length = 0.0f;
        SegmentAxes(points[i + 1] - points[i], x, y, across, along, length);
        // Since hw and hh are already halves, a size of 2 at scale 1 puts the edges 2 to either
        // side of the line and carries the end 0.5 past the point.
        const float w = 2.0f * hw * scale;
        const float h = hh * scale * 0.5f;
        float cell[4];
        SpriteCell(p->m_nFrame, cell);
        const unsigned char rgba[4] = {PartEmitterDrawByte(colour.x), PartEmitterDrawByte(colour.y),
                                       PartEmitterDrawByte(colour.z),
                                       PartEmitterDrawByte(Clamp01(alpha * tileAlpha * objectAlpha))};
        // From the second quad on, the near corners are copied from the far corners of the quad
        // before, so the ribbon bends without gaps or overlaps.
        const Vector first = i > 0 ? Vector(v[-4 + 1].position[0], v[-4 + 1].position[1], v[-4 + 1].position[2])
                                   : points[i] + across * w - along * h;
        const Vector fourth = i > 0 ? Vector(v[-4 + 2].position[0], v[-4 + 2].position[1], v[-4 + 2].position[2])
                                    : points[i] - across * w - along * h;
        Put(v[0], first, rgba, cell[1], cell[2]);
        Put(v[1], points[i + 1] + across * w + along * h, rgba, cell[1], cell[3]);
        Put(v[2], points[i + 1] - across * w + along * h, rgba, cell[0], cell[3]);
        Put(v[3], fourth, rgba, cell[0], cell[2]);
    }
    countfaces += count;
    // One quad fewer than there are points: 5 particles make 4 quads, or 16 vertices. A single
    // particle gives none.
    GLRender::RenderObjectsVTCQuadUP(pool, 4 * count - 4);
    EmitterDepthWrites(true);
    OzmGlEnable(GL_LIGHTING);
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (fogWasOn)
        OzmGlEnable(GL_FOG);
}

void PartEmitter::RenderMotionBlurred() {
    const int count = m_pParticles.count;
    if (count == 0 || HiddenByFog())
        return;
    RenderVertexVTC* pool = blurPool.Hold(count);
    const float scale = ObjectScale();
    const float ft = Param(kFps) > 0.0f ? 1.0f / Param(kFps) : 0.0f;
    if (m_pEmitterMaterial != nullptr) {
        m_pEmitterMaterial->BindTexture0();
        m_pEmitterMaterial->SetBlendingMode(0);
    }
    const Quaternion camera = CameraOrientation();
    const Vector x = camera * Vector(1.0f, 0.0f, 0.0f);
    const Vector y = camera * Vector(0.0f, 1.0f, 0.0f);
    bool fogWasOn = false;
    LayerBegin(m_nBlendMode, fogWasOn);
    OzmGlDisable(GL_CULL_FACE);
    fogWasOn = ApplyBlendMode(m_nBlendMode);
    updateParticleFrame(ft);
    particlecount += count;
    const float tileAlpha = GetTileAlpha();
    const float objectAlpha = m_pGob != nullptr ? m_pGob->m_fAlpha : 1.0f;
    RenderVertexVTC* v = pool;
    for (int i = 0; i < count; ++i, v += 4) {
        Particle* p = m_pParticles[i];
        Vector colour;
        float alpha = 0.0f;
        float hw = 0.0f;
        float hh = 0.0f;
        Interpolate(LifePosition(p, i, true), colour, alpha, hw, hh);
        const Vector head = p->m_vPosition;
        const Vector tail = p->m_vTailPosition;
        Vector across;
        Vector along;
        float length = 0.0f;
        SegmentAxes(head - tail, x, y, across, along, length);
        // Keeps the fade division below valid when head and tail coincide on screen.
        if (length == 0.0f)
            length = 1.0f;
        const float w = 2.0f * hw * scale;
        const float h = hh * scale * 0.5f;
        float cell[4];
        SpriteCell(p->m_nFrame, cell);
        const float headAlpha = Clamp01(alpha * tileAlpha * objectAlpha);
        // The longer the streak, the fainter its tail. A width of 1 over a projected length of 4
        // leaves the tail a quarter of the head's alpha, while a streak no longer than its width
        // doesn't fade.
        const float fade = std::fmin(1.0f, 2.0f * hw / length);
        const unsigned char headColour[4] = {PartEmitterDrawByte(colour.x), PartEmitterDrawByte(colour.y),
                                             PartEmitterDrawByte(colour.z), PartEmitterDrawByte(headAlpha)};
        const unsigned char tailColour[4] = {PartEmitterDrawByte(colour.x), PartEmitterDrawByte(colour.y),
                                             PartEmitterDrawByte(colour.z),
                                             PartEmitterDrawByte(Clamp01(headAlpha * fade))};
        // The head corners take the top of the sprite cell and the tail corners the bottom, so the
        // sprite is stretched along the path.
        Put(v[0], head + across * w + along * h, headColour, cell[1], cell[3]);
        Put(v[1], head - across * w + along * h, headColour, cell[0], cell[3]);
        Put(v[2], tail - across * w - along * h, tailColour, cell[0], cell[2]);
        Put(v[3], tail + across * w - along * h, tailColour, cell[1], cell[2]);
    }
    countfaces += count;
    GLRender::RenderObjectsVTCQuadUP(pool, 4 * count);
    EmitterDepthWrites(true);
    OzmGlEnable(GL_LIGHTING);
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmGlEnable(GL_CULL_FACE);
    if (fogWasOn)
        OzmGlEnable(GL_FOG);
}

// Submits no geometry itself; it moves each particle's model object to where the particle is now.
void PartEmitter::RenderNothing() {
    if (HiddenByFog())
        return;
    for (int i = 0; i < m_pParticles.count; ++i) {
        ChunkyParticle* chunky = m_pParticles[i]->AsChunkyParticle();
        if (chunky == nullptr || chunky->m_pChunk == nullptr)
            continue;
        chunky->m_pChunk->SetPosition(chunky->m_vPosition);
        // Landed pieces, and pieces of emitters without rotation, keep the orientation they
        // already have.
        if (Param(kParticleRot) != 0.0f && !chunky->m_bLanded)
            chunky->m_pChunk->SetOrientation(Quaternion(chunky->m_vDirection, chunky->m_fAngle));
    }
}
