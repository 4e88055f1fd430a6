/*
 * Collects vertex batches between Begin and End, draws them into a texture and lays that texture
 * over the frame as a single quad. Begin flushes the shared image batch and opens the group, Take
 * appends batches that look like the first, and End flushes again before choosing between the
 * texture and plain drawing. The vertices, taken relative to their own corner, are compared with
 * those of the cached picture, and the texture is drawn anew only when they differ. Repeat lays
 * the cached picture without collecting, and Reset has to run while the context is still the
 * renderer's for the GL names to be deleted.
 */
#include "COzmGUIQuadGroup.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "COzmGUIImage.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "Material.h"
#include "OzmEffectDraw.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLEffects.h"
#include "OzmGLTexture.h"
#include "OzmGlobals.h"
#include "RenderVertex.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// What the collected quads have in common.
struct QuadGroupLook {
    bool coloured = false;
    Material* material = nullptr;
    unsigned texture = 0;
    float alpha = 1.0f;
    int viewport[4] = {0, 0, 0, 0};

    // Alpha is compared exactly: the group goes out in one DrawBatch call, which has room for a
    // single alpha, material and colour mode.
    bool operator==(const QuadGroupLook& o) const {
        return coloured == o.coloured && material == o.material && texture == o.texture && alpha == o.alpha &&
               std::memcmp(viewport, o.viewport, sizeof viewport) == 0;
    }
};

// The group being collected.
struct QuadGroupState {
    bool open = false;
    // A batch unlike the first was drawn as usual, and so was the group.
    bool broken = false;
    QuadGroupLook look;
    // Interleaved vertices, six floats each when look.coloured is set and five when not, so the
    // data can't be read without the look.
    std::vector<float> data;
};

// The texture of the last group drawn: its quads with positions in pixels
// from the texture's corner.
struct QuadGroupCache {
    // The context the two names below were made in; in another one they mean nothing and must be
    // neither bound nor deleted.
    HGLRC context = nullptr;
    unsigned framebuffer = 0;
    unsigned texture = 0;
    // Size of the texture's storage; zero after an incomplete frame buffer, which makes the next
    // attempt set it up again.
    int w = 0, h = 0;
    // True while the texture's contents match look and relative. New storage or a group drawn
    // without the texture clears it.
    bool valid = false;
    // Where it was last laid: the viewport and the corner in its pixels.
    int viewport[4] = {0, 0, 0, 0};
    int ox = 0, oy = 0;
    QuadGroupLook look;
    std::vector<float> relative;
};

QuadGroupState s_quadGroup;
QuadGroupCache s_quadGroupCache;

// Floats per vertex. A coloured quad takes 4 * 6 = 24 floats, a plain one 4 * 5 = 20.
int QuadGroupStride(bool coloured) {
    return coloured ? 6 : 5;
}

// The viewport in force; zeros without a back end.
void QuadGroupViewport(int viewport[4]) {
    // The zeros matter: QuadGroupThroughTexture turns down a viewport less than one pixel wide or
    // high before it divides by it.
    viewport[0] = viewport[1] = viewport[2] = viewport[3] = 0;
    if (g_OzmGlBackEnd.GetIntegerv != nullptr)
        g_OzmGlBackEnd.GetIntegerv(GL_VIEWPORT, viewport);
}

// look.alpha already has the viewport's alpha in it from Take, as DrawBatch expects, so it must
// not be multiplied in again here.
void QuadGroupDraw(const std::vector<float>& data, const QuadGroupLook& look, bool premultiplied) {
    if (!data.empty())
        COzmGUIImage::DrawBatch(data.data(), static_cast<int>(data.size()), look.coloured, look.material,
                                look.alpha, premultiplied);
}

// Whether the group can go through a texture: enough quads, blending by
// the source alpha, and the frame-buffer calls.
bool QuadGroupCachable(const QuadGroupState& group) {
    // Checked before anything is bound or pushed, so that the path can't stop halfway with the
    // wrong frame buffer or projection in force.
    const OzmGlEffectsApi& gl = g_OzmGlEffects;
    if (gl.GenFramebuffers == nullptr || gl.BindFramebuffer == nullptr ||
        gl.FramebufferTexture2D == nullptr || gl.CheckFramebufferStatus == nullptr ||
        gl.GenTextures == nullptr || gl.BindTexture == nullptr || gl.TexImage2D == nullptr ||
        gl.TexParameteri == nullptr || gl.GetIntegerv == nullptr || gl.Viewport == nullptr ||
        gl.BlendFuncSeparate == nullptr || gl.Clear == nullptr || gl.MatrixMode == nullptr ||
        gl.PushMatrix == nullptr || gl.PopMatrix == nullptr || gl.LoadIdentity == nullptr ||
        gl.Ortho == nullptr)
        return false;
    // 1536 coloured floats make 1536 / 24 = 64 quads, just enough for kMinQuads; plain quads get
    // there with 1280 floats.
    const int quads = static_cast<int>(group.data.size()) / (4 * QuadGroupStride(group.look.coloured));
    const Material* m = group.look.material;
    return quads >= COzmGUIQuadGroup::kMinQuads && m != nullptr && m->m_lSourceBlend.count > 0 &&
           m->m_lDestinationBlend.count > 0 && m->m_lSourceBlend[0] == Ozmara::OZM_BLEND_SRC_ALPHA &&
           m->m_lDestinationBlend[0] == Ozmara::OZM_BLEND_ONE_MINUS_SRC_ALPHA;
}

// A texture of w x h on a frame-buffer object of its own (made again for
// another size or context); false when it is not complete.
bool QuadGroupTarget(QuadGroupCache& cache, int w, int h) {
    const OzmGlEffectsApi& gl = g_OzmGlEffects;
    if (cache.context != GLRender::m_hGLRC) {
        // The names went with the old context.
        cache = QuadGroupCache{};
        cache.context = GLRender::m_hGLRC;
    }
    // A failed set-up left w and h at zero, and a group is at least one pixel wide and high, so
    // this can't match after a failure.
    if (cache.framebuffer != 0 && cache.w == w && cache.h == h)
        return true;
    // Both names are kept when just the size changes; TexImage2D below then replaces the storage
    // under the same texture name.
    if (cache.framebuffer == 0)
        gl.GenFramebuffers(1, &cache.framebuffer);
    if (cache.texture == 0)
        gl.GenTextures(1, &cache.texture);
    // Cleared before the storage is replaced, since its new contents are undefined until the group
    // has been drawn into it.
    cache.valid = false;
    gl.BindTexture(GL_TEXTURE_2D, cache.texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has one level only, and the default minifying filter wants mipmaps, without
    // which it would count as incomplete. Nearest also copies texels unblended.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture cache learns what is bound.
    OzmTextureBindTID(cache.texture, false, false);
    // The frame may itself be going into a frame-buffer object, so the binding found here is put
    // back rather than zero.
    int before = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    gl.BindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cache.texture, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(before));
    cache.w = complete ? w : 0;
    cache.h = complete ? h : 0;
    return complete;
}

// The texture laid over the frame, a texel a pixel.
void QuadGroupLay(const QuadGroupCache& cache) {
    // Turns the pixel rectangle into fractions of the viewport: with a width of 800, ox 100 and w
    // 200 give 0.125 to 0.375. Texture row 0 is the bottom one, so v rises with y and the picture
    // stands upright.
    const float vw = static_cast<float>(cache.viewport[2]), vh = static_cast<float>(cache.viewport[3]);
    const int ox = cache.ox, oy = cache.oy, w = cache.w, h = cache.h;
    const float fx0 = static_cast<float>(ox) / vw, fy0 = static_cast<float>(oy) / vh;
    const float fx1 = static_cast<float>(ox + w) / vw, fy1 = static_cast<float>(oy + h) / vh;
    RenderVertexVT quad[4] = {{{fx0, fy0, 0.0f}, {0.0f, 0.0f}},
                              {{fx1, fy0, 0.0f}, {1.0f, 0.0f}},
                              {{fx1, fy1, 0.0f}, {1.0f, 1.0f}},
                              {{fx0, fy1, 0.0f}, {0.0f, 1.0f}}};
    OzmGlDisable(enableTranslationTable[OZM_LIGHTING]);
    OzmTextureMakeCurrent();
    OzmTextureBindTID(cache.texture, false, false);
    OzmGlTexParameteri(kOzmGlTexture2D, kOzmGlTextureMaxAnisotropy, 1);
    // The texels are already multiplied by their alpha; blending by source alpha would do it
    // twice. Half-transparent white is stored as 0.5 and adds 0.5 to a black frame, where source
    // alpha would make it 0.25.
    OzmGlBlendFunc(blendTranslationTable[Ozmara::OZM_BLEND_ONE],
                   blendTranslationTable[OZM_ONE_MINUS_SRC_ALPHA]);
    // The vertices carry no colour, so one left over from earlier drawing could tint or fade the
    // picture.
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    GLRender::RenderObjectsVTQuadUP(quad, 4);
    // Fixed values, not the ones found on entry: whoever calls this gets source-alpha blending and
    // lighting switched on afterwards.
    OzmGlBlendFunc(blendTranslationTable[OZM_SRC_ALPHA], blendTranslationTable[OZM_ONE_MINUS_SRC_ALPHA]);
    OzmGlEnable(enableTranslationTable[OZM_LIGHTING]);
}

bool QuadGroupSame(const QuadGroupCache& cache, const QuadGroupLook& look, const std::vector<float>& relative,
                   int w, int h) {
    // The viewport is left out on purpose. The positions are in pixels from the group's corner, so
    // a picture stays usable in another viewport as long as its pixels come out the same.
    if (!cache.valid ||
        !(cache.look.coloured == look.coloured && cache.look.material == look.material &&
          cache.look.texture == look.texture && cache.look.alpha == look.alpha) ||
        cache.w != w || cache.h != h || cache.relative.size() != relative.size())
        return false;
    const size_t stride = static_cast<size_t>(QuadGroupStride(look.coloured));
    // x and y may differ by a thousandth of a pixel, as subtracting another corner rounds
    // differently. The other values are compared bit by bit: the colour slot holds four bytes
    // that, read as a float, could be a NaN and then never equal itself.
    for (size_t i = 0; i < relative.size(); ++i) {
        const bool position = i % stride < 2;
        if (position ? std::fabs(cache.relative[i] - relative[i]) > 1.0e-3f
                     : std::memcmp(&cache.relative[i], &relative[i], sizeof(float)) != 0)
            return false;
    }
    return true;
}

// The group through its texture; false when it has to be drawn quad by
// quad.
bool QuadGroupThroughTexture(QuadGroupState& group) {
    if (!QuadGroupCachable(group))
        return false;
    const QuadGroupLook& look = group.look;
    const float vw = static_cast<float>(look.viewport[2]), vh = static_cast<float>(look.viewport[3]);
    if (vw < 1.0f || vh < 1.0f)
        return false;
    // The extent in pixels of the viewport, y up as the vertices run.
    const size_t stride = static_cast<size_t>(QuadGroupStride(look.coloured));
    // Starting inside out lets the first vertex set both ends of the extent.
    float x0 = 1.0e30f, y0 = 1.0e30f, x1 = -1.0e30f, y1 = -1.0e30f;
    for (size_t i = 0; i + 1 < group.data.size(); i += stride) {
        const float x = group.data[i] * vw, y = group.data[i + 1] * vh;
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        x0 = std::fmin(x0, x), x1 = std::fmax(x1, x);
        y0 = std::fmin(y0, y), y1 = std::fmax(y1, y);
    }
    // Keeps the casts to int below in range, and whole pixels up to a million are exact in a
    // float.
    if (x0 < -1.0e6f || y0 < -1.0e6f || x1 > 1.0e6f || y1 > 1.0e6f)
        return false;
    // Vertices from 10.25 to 73.5 give ox 10 and w = 74 - 10 + 1 = 65. Moved by one pixel they
    // give ox 11 and again 65, so the cached size still fits.
    const int ox = static_cast<int>(std::floor(x0)), oy = static_cast<int>(std::floor(y0));
    const int w = static_cast<int>(std::ceil(x1)) - ox + 1, h = static_cast<int>(std::ceil(y1)) - oy + 1;
    if (w > COzmGUIQuadGroup::kMaxSide || h > COzmGUIQuadGroup::kMaxSide)
        return false;
    // A copy, because group.data has to keep its viewport fractions for the drawing below and for
    // the fallback in End.
    std::vector<float> relative = group.data;
    for (size_t i = 0; i + 1 < relative.size(); i += stride) {
        relative[i] = relative[i] * vw - static_cast<float>(ox);
        relative[i + 1] = relative[i + 1] * vh - static_cast<float>(oy);
    }
    QuadGroupCache& cache = s_quadGroupCache;
    if (!QuadGroupSame(cache, look, relative, w, h)) {
        if (!QuadGroupTarget(cache, w, h))
            return false;
        // The quads as they land in the viewport's pixels, moved to the
        // texture's corner by whole pixels; whole (the viewport clips the
        // texture as it is laid), so that they can move inside it.
        const OzmGlEffectsApi& gl = g_OzmGlEffects;
        int before = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
        gl.BindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
        gl.Viewport(0, 0, w, h);
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        gl.LoadIdentity();
        // The projection shows just the group's pixels: for a viewport 800 wide, ox 10 and w 65 it
        // spans 0.0125 to 0.09375. With a viewport of w x h this keeps one texel per pixel.
        gl.Ortho(ox / static_cast<double>(vw), (ox + w) / static_cast<double>(vw),
                 oy / static_cast<double>(vh), (oy + h) / static_cast<double>(vh), -1.0, 1.0);
        gl.MatrixMode(GL_MODELVIEW);
        // Texels no quad covers must have zero colour and alpha, so that laying the texture leaves
        // the frame behind them unchanged.
        OzmEffectDraw::ClearToZero();
        QuadGroupDraw(group.data, look, true);
        gl.MatrixMode(GL_PROJECTION);
        gl.PopMatrix();
        gl.MatrixMode(GL_MODELVIEW);
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(before));
        gl.Viewport(look.viewport[0], look.viewport[1], look.viewport[2], look.viewport[3]);
        cache.look = look;
        cache.relative.swap(relative);
        cache.valid = true;
    }
    // Done for a reused texture too: the group may have moved, and Repeat needs the place where it
    // lay last.
    std::memcpy(cache.viewport, look.viewport, sizeof cache.viewport);
    cache.ox = ox;
    cache.oy = oy;
    QuadGroupLay(cache);
    return true;
}

}  // namespace

// A group still open is ended first, so its quads aren't lost. The flush comes before open is set,
// which keeps quads buffered earlier out of the new group.
void COzmGUIQuadGroup::Begin() {
    if (s_quadGroup.open)
        End();
    COzmGUIImage::FlushBuffer(COzmGUIImage::cm_fAlpha);
    s_quadGroup.open = true;
    s_quadGroup.broken = false;
    s_quadGroup.data.clear();
}

void COzmGUIQuadGroup::End() {
    if (!s_quadGroup.open)
        return;
    // Flushed while the group is still open, so that the last batch reaches Take. That batch may
    // break the group, hence broken is read afterwards.
    COzmGUIImage::FlushBuffer(COzmGUIImage::cm_fAlpha);
    QuadGroupState& group = s_quadGroup;
    group.open = false;
    const bool drawn = group.broken || group.data.empty();
    if (drawn || !QuadGroupThroughTexture(group)) {
        // The texture no longer shows the last group.
        s_quadGroupCache.valid = false;
        if (!drawn)
            QuadGroupDraw(group.data, group.look, false);
    }
    group.data.clear();
}

// Refuses while a group is open, and in another viewport, as the stored corner is in pixels of the
// old one. The flush waits until the checks have passed, so false leaves the buffer as it was; it
// comes before the laying to keep the drawing order.
bool COzmGUIQuadGroup::Repeat() {
    QuadGroupCache& cache = s_quadGroupCache;
    int viewport[4];
    QuadGroupViewport(viewport);
    if (s_quadGroup.open || !cache.valid || cache.context != GLRender::m_hGLRC ||
        std::memcmp(viewport, cache.viewport, sizeof viewport) != 0)
        return false;
    COzmGUIImage::FlushBuffer(COzmGUIImage::cm_fAlpha);
    QuadGroupLay(cache);
    return true;
}

bool COzmGUIQuadGroup::Take(const float* data, int floats, bool coloured, Material* material, float alpha) {
    QuadGroupState& group = s_quadGroup;
    if (!group.open || group.broken || data == nullptr || floats <= 0)
        return false;
    QuadGroupLook look;
    look.coloured = coloured;
    look.material = material;
    // Read for each batch, because a material can be given another texture between two flushes.
    look.texture = material != nullptr ? material->GetTextureTID() : 0;
    look.alpha = COzmGUIDraw::GetViewportAlpha() * alpha;
    QuadGroupViewport(look.viewport);
    if (group.data.empty()) {
        group.look = look;
    } else if (!(look == group.look)) {
        // Drawn as usual from here on, in order.
        QuadGroupDraw(group.data, group.look, false);
        // Emptied because these quads are now in the frame; End would otherwise find them again.
        group.data.clear();
        group.broken = true;
        return false;
    }
    group.data.insert(group.data.end(), data, data + floats);
    return true;
}

void COzmGUIQuadGroup::Reset() {
    QuadGroupCache& cache = s_quadGroupCache;
    const OzmGlEffectsApi& gl = g_OzmGlEffects;
    // Names from another context are just forgotten: deleting them here could hit unrelated
    // objects that have the same numbers.
    if (cache.context != nullptr && cache.context == GLRender::m_hGLRC) {
        if (cache.framebuffer != 0 && gl.DeleteFramebuffers != nullptr)
            gl.DeleteFramebuffers(1, &cache.framebuffer);
        if (cache.texture != 0 && gl.DeleteTextures != nullptr)
            gl.DeleteTextures(1, &cache.texture);
    }
    cache = QuadGroupCache{};
}
