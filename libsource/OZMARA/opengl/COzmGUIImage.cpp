/*
 * Draws textured GUI quads in two ways. Draw and DrawTiles bind the texture and emit vertices at
 * once, while DrawBuffered appends records to one static buffer shared by all images, which is
 * flushed when the next quad differs in texture, colouring or alpha, or does not fit. A flush
 * offers the batch to COzmGUIQuadGroup first and draws it through DrawBatch if it is not taken.
 * Positions are fractions of the viewport current at the time of the call, so buffered quads need
 * flushing before the viewport changes. The immediate path does not flush pending quads itself.
 */
#include "COzmGUIImage.h"

#include <cmath>
#include <cstring>

#include "COzmGUIQuadGroup.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "Material.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLEffects.h"
#include "OzmGlobals.h"
#include "RenderVertex.h"

#include <GL/gl.h>

alignas(8) float COzmGUIImage::cm_fGUIBuffer[COzmGUIImage::kBufferFloats];
int COzmGUIImage::cm_nGUIBufferSizeUsed = 0;
unsigned COzmGUIImage::cm_nGUITID = 0;
// Not owned: it points at the material of the image that began the batch, so that image's
// destructor has to clear it.
Material* COzmGUIImage::cm_pMaterial = nullptr;
bool COzmGUIImage::cm_bIsVTC = false;
// The image alpha of the pending batch, without the viewport's share, which is multiplied in
// later.
float COzmGUIImage::cm_fAlpha = 1.0f;

namespace {

// Texture corners k = 0 to 3.
const float kCornerU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// Corners run top left, bottom left, bottom right, top right, the same order as the slots, with v
// = 1 at the top.
const float kCornerV[4] = {1.0f, 0.0f, 0.0f, 1.0f};

bool IsNoColour(Vector const& c) {
    return c.x == -1.0f && c.y == -1.0f && c.z == -1.0f;
}

void GUIImageCap(int index, bool on) {
    if (on)
        OzmGlEnable(enableTranslationTable[index]);
    else
        OzmGlDisable(enableTranslationTable[index]);
}

// Expects 0 to 1 and truncates, so 0.5 gives 127. The cast to a byte keeps the low 8 bits and does
// not clamp.
unsigned char Byte(float unit) {
    return static_cast<unsigned char>(OzmGUIToInt(unit * 255.0f));
}

// The quad's slots in GUI fractions: x and y of slots 0 to 3.
void Slots(float x, float y, float w, float h, float sx[4], float sy[4]) {
    // Here y still points down; callers store 1 - y, after which the order is counter-clockwise in
    // GL's terms.
    sx[0] = x, sy[0] = y;
    sx[1] = x, sy[1] = y + h;
    sx[2] = x + w, sy[2] = y + h;
    sx[3] = x + w, sy[3] = y;
}

}  // namespace

// Gives, for each texture corner, the quad slot it lands on. The mirror picks the corner order
// first, then q shifts every corner q slots on, a counter-clockwise quarter turn each. With flags
// 0 and q = 1, the top-left corner 0 goes to slot 1, the bottom left.
void OzmGUICornerSlots(unsigned char flags, int q, int slots[4]) {
    static const int kBase[3][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}};
    // Bit 4 swaps top and bottom, bit 8 swaps left and right. Both together give 12, which matches
    // neither test and draws unmirrored.
    const int flip = flags & 0x0C;
    const int* base = kBase[flip == 4 ? 1 : flip == 8 ? 2 : 0];
    for (int k = 0; k < 4; ++k)
        slots[base[k]] = (k + q) & 3;
}

COzmGUIImageInternal::COzmGUIImageInternal(char* name) : m_pMaterial(new Material) {
    // A null name leaves the material without a texture set up; SetTexture can name one later.
    if (name != nullptr)
        m_pMaterial->InitializeTextures(name, nullptr, nullptr, nullptr);
}

COzmGUIImageInternal::~COzmGUIImageInternal() {
    // The batch may hold this material while the texture's GL id has
    // changed since it was buffered: compare both, so the batch never keeps
    // a material that is gone.
    if (cm_nGUITID == m_pMaterial->GetTextureTID() || cm_pMaterial == m_pMaterial) {
        // Pending quads are drawn while the material still exists, because the flush uses
        // cm_pMaterial. Only then are the batch's references cleared and the material deleted.
        FlushBuffer(cm_fAlpha);
        cm_nGUITID = 0;
        cm_pMaterial = nullptr;
    }
    delete m_pMaterial;
}

COzmGUIImage* NewCOzmGUIImage(char* name) {
    return new COzmGUIImageInternal(name);
}

void COzmGUIImageInternal::SetTexture(char* name) {
    m_pMaterial->InitializeTextures(name, nullptr, nullptr, nullptr);
}

int COzmGUIImageInternal::GetImageWidth() {
    COzmTexture* t = m_pMaterial->m_pTextures[0].Get();
    return t != nullptr ? t->GetWidth() : 0;
}

int COzmGUIImageInternal::GetImageHeight() {
    COzmTexture* t = m_pMaterial->m_pTextures[0].Get();
    return t != nullptr ? t->GetHeight() : 0;
}

int COzmGUIImageInternal::IsImageMissing() {
    COzmTexture* t = m_pMaterial->m_pTextures[0].Get();
    // Load completion is tested first, so a texture still loading is not reported as missing;
    // neither is an image with no texture.
    return t != nullptr && t->IsFullyLoaded() && t->IsInvalid() ? 1 : 0;
}

void COzmGUIImageInternal::Draw() {
    Draw(1.0f);
}

void COzmGUIImageInternal::Draw(float alpha) {
    // The integer arguments select the pixel overload, so the image appears at its texture's size
    // in the viewport's top-left corner.
    Draw(0, 0, GetImageWidth(), GetImageHeight(), 0, 0.0f, Vector(-1.0f, -1.0f, -1.0f), alpha);
}

void COzmGUIImageInternal::Draw(int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
                                float alpha) {
    // Pixels become fractions of the current viewport: x = 100 in one 400 wide gives 0.25.
    const float vw = static_cast<float>(GetViewportWidth());
    const float vh = static_cast<float>(GetViewportHeight());
    Draw(static_cast<float>(x) / vw, static_cast<float>(y) / vh, static_cast<float>(w) / vw,
         static_cast<float>(h) / vh, flags, angle, colour, alpha);
}

void COzmGUIImageInternal::DrawBuffered(int x, int y, int w, int h, unsigned char flags, float angle,
                                        Vector const& colour, float alpha) {
    const float vw = static_cast<float>(GetViewportWidth());
    const float vh = static_cast<float>(GetViewportHeight());
    DrawBuffered(static_cast<float>(x) / vw, static_cast<float>(y) / vh, static_cast<float>(w) / vw,
                 static_cast<float>(h) / vh, flags, angle, colour, alpha);
}

namespace {

// What one unbuffered quad of an image sets: the texture, the texture
// coordinates of each slot (half a texel inside the cell), the colour.
struct OzmGUIQuadLook {
    // Indexed by slot, not by texture corner, so mirroring and turning are already settled when
    // the vertices are emitted.
    float su[4], sv[4];
    unsigned char rgba[4];
};

// Binds the image's texture and gives the look of its quads at the
// quarter turn q (viewportAlpha: the viewport's alpha times the image's).
OzmGUIQuadLook OzmGUIQuadSetUp(Material* material, unsigned char flags, int q, Vector const& colour,
                               float viewportAlpha) {
    COzmTexture* t = material->m_pTextures[0].Get();
    float hu = 0.0f, hv = 0.0f;
    if (t != nullptr) {
        const int nx = t->GetNumX() > 0 ? t->GetNumX() : 1;
        const int ny = t->GetNumY() > 0 ? t->GetNumY() : 1;
        // A texture 256 wide with 4 columns has cells of 64 texels and an inset of 0.5 / 64 =
        // 0.0078125. A cell size of 0 keeps the inset at 0 and avoids a division by zero.
        const int cellW = t->GetWidth() / nx, cellH = t->GetHeight() / ny;
        hu = cellW > 0 ? 0.5f / static_cast<float>(cellW) : 0.0f;
        hv = cellH > 0 ? 0.5f / static_cast<float>(cellH) : 0.0f;
    }
    OzmTextureMakeCurrent();
    material->BindTexture0();
    OzmTextureSampleFlat();
    OzmGUIQuadLook look;
    // The same corners as kCornerU and kCornerV, pulled inward by the inset.
    const float insetU[4] = {hu, hu, 1.0f - hu, 1.0f - hu};
    const float insetV[4] = {1.0f - hv, hv, hv, 1.0f - hv};
    int slots[4];
    OzmGUICornerSlots(flags, q, slots);
    for (int k = 0; k < 4; ++k) {
        look.su[slots[k]] = insetU[k];
        look.sv[slots[k]] = insetV[k];
    }
    look.rgba[0] = look.rgba[1] = look.rgba[2] = 255;
    look.rgba[3] = Byte(viewportAlpha);
    if (!IsNoColour(colour)) {
        look.rgba[0] = Byte(colour.x);
        look.rgba[1] = Byte(colour.y);
        look.rgba[2] = Byte(colour.z);
    }
    return look;
}

// The four vertices of one quad, inside Begin and End.
void OzmGUIQuadVertices(const OzmGUIQuadLook& look, float x, float y, float w, float h) {
    float sx[4], sy[4];
    Slots(x, y, w, h, sx, sy);
    // Colour and texture coordinate go before the position, because glVertex emits a vertex with
    // whatever values are current at that moment.
    for (int s = 0; s < 4; ++s) {
        if (g_OzmGlData.Color4ubv != nullptr)
            g_OzmGlData.Color4ubv(look.rgba);
        if (g_OzmGlData.TexCoord2f != nullptr)
            g_OzmGlData.TexCoord2f(look.su[s], look.sv[s]);
        const float xyz[3] = {sx[s], 1.0f - sy[s], 0.0f};
        if (g_OzmGlData.Vertex3fv != nullptr)
            g_OzmGlData.Vertex3fv(xyz);
    }
}

// The quarter turn of an angle of Draw (angles below zero taken once
// round); -1 for any other angle.
int OzmGUIQuarterTurn(float angle) {
    // Only exact quarter turns match: -90 becomes 270 and gives 3, while 45 or 360 gives -1 and
    // leaves the turn to the caller.
    if (angle < 0.0f)
        angle += 360.0f;
    if (angle == 0.0f)
        return 0;
    if (angle == 90.0f)
        return 1;
    if (angle == 180.0f)
        return 2;
    if (angle == 270.0f)
        return 3;
    return -1;
}

}  // namespace

void COzmGUIImageInternal::Draw(float x, float y, float w, float h, unsigned char flags, float angle,
                                Vector const& colour, float alpha) {
    if (angle < 0.0f)
        angle += 360.0f;
    const int turn = OzmGUIQuarterTurn(angle);
    // At a free angle the texture corners stay unturned, since the matrix below does the whole
    // rotation.
    const int q = turn < 0 ? 0 : turn;
    const OzmGUIQuadLook look = OzmGUIQuadSetUp(m_pMaterial, flags, q, colour, GetViewportAlpha() * alpha);
    if (g_OzmGlData.PushMatrix != nullptr)
        g_OzmGlData.PushMatrix();
    if (turn < 0) {
        // The centre in GL's upward y. The matrix calls apply to vertices in reverse order: the
        // last one moves the centre to the origin, then comes the rotation, then the move back.
        // PopMatrix later undoes the loaded identity as well.
        const float cx = x + w / 2.0f, cy = 1.0f - y - h / 2.0f;
        if (g_OzmGlBackEnd.LoadIdentity != nullptr)
            g_OzmGlBackEnd.LoadIdentity();
        if (g_OzmGlBackEnd.Translatef != nullptr)
            g_OzmGlBackEnd.Translatef(cx, cy, 0.0f);
        if (g_OzmGlBackEnd.Rotatef != nullptr)
            g_OzmGlBackEnd.Rotatef(angle, 0.0f, 0.0f, 1.0f);
        if (g_OzmGlBackEnd.Translatef != nullptr)
            g_OzmGlBackEnd.Translatef(-cx, -cy, 0.0f);
    }
    GUIImageCap(OZM_LIGHTING, false);
    m_pMaterial->SetGUIBlendingMode();
    if (g_OzmGl.Begin != nullptr)
        g_OzmGl.Begin(GL_QUADS);
    OzmGUIQuadVertices(look, x, y, w, h);
    if (g_OzmGl.End != nullptr)
        g_OzmGl.End();
    if (g_OzmGlData.PopMatrix != nullptr)
        g_OzmGlData.PopMatrix();
    GUIImageCap(OZM_LIGHTING, true);
}

void COzmGUIImageInternal::DrawTiles(const int* rects, int count, unsigned char flags, float angle,
                                     Vector const& colour, float alpha) {
    // A free angle turns each tile about its own centre: one by one.
    const int turn = OzmGUIQuarterTurn(angle);
    if (turn < 0) {
        COzmGUIImage::DrawTiles(rects, count, flags, angle, colour, alpha);
        return;
    }
    if (count <= 0)
        return;
    const float vw = static_cast<float>(GetViewportWidth());
    const float vh = static_cast<float>(GetViewportHeight());
    // One set-up serves every tile, as texture, colour, alpha and turn are shared; only the
    // positions differ within the single Begin and End.
    const OzmGUIQuadLook look = OzmGUIQuadSetUp(m_pMaterial, flags, turn, colour, GetViewportAlpha() * alpha);
    GUIImageCap(OZM_LIGHTING, false);
    m_pMaterial->SetGUIBlendingMode();
    if (g_OzmGl.Begin != nullptr)
        g_OzmGl.Begin(GL_QUADS);
    // Each tile takes four ints from rects: x, y, width and height in viewport pixels.
    for (int i = 0; i < count; ++i, rects += 4)
        OzmGUIQuadVertices(look, static_cast<float>(rects[0]) / vw, static_cast<float>(rects[1]) / vh,
                           static_cast<float>(rects[2]) / vw, static_cast<float>(rects[3]) / vh);
    if (g_OzmGl.End != nullptr)
        g_OzmGl.End();
    GUIImageCap(OZM_LIGHTING, true);
}

void COzmGUIImageInternal::DrawBuffered(float x, float y, float w, float h, unsigned char flags, float angle,
                                        Vector const& colour, float alpha) {
    const bool coloured = !IsNoColour(colour);
    const unsigned tid = m_pMaterial->GetTextureTID();
    // Four vertices of x, y, z, u and v make 20 floats; a colour adds one float-sized slot to
    // each, making 24.
    const int needed = 20 + (coloured ? 4 : 0);
    // A batch has a single texture, record layout and alpha, so a change in one of them ends it.
    // The refresh flag ends it even when the texture id still matches, and is cleared once the new
    // batch begins.
    if (tid != cm_nGUITID || coloured != cm_bIsVTC || alpha != cm_fAlpha ||
        cm_nGUIBufferSizeUsed + needed > kBufferFloats - 1 || g_bTextureRefsGotRefreshed) {
        // Runs before the fields below change, because the flush reads the old batch's material
        // and layout from them.
        FlushBuffer(cm_fAlpha);
        cm_nGUITID = tid;
        cm_pMaterial = m_pMaterial;
        cm_bIsVTC = coloured;
        cm_fAlpha = alpha;
        g_bTextureRefsGotRefreshed = false;
    }
    // Quarter turns index a table of four: an angle outside one turn, or
    // not a number, is brought into it first.
    if (!std::isfinite(angle))
        angle = 0.0f;
    // fmod keeps the sign, so -450 becomes -90 and then 270.
    angle = std::fmod(angle, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    // Rounds to the nearest quarter turn, so unlike Draw a free angle is snapped: 44 gives 0 and
    // 45 gives 1. From 315 up the result is 4, which wraps to 0.
    int q = static_cast<int>((angle + 45.0f) / 90.0f);
    if (q >= 4)
        q = 0;
    int slots[4];
    OzmGUICornerSlots(flags, q, slots);
    float su[4], sv[4];
    for (int k = 0; k < 4; ++k) {
        su[slots[k]] = kCornerU[k];
        sv[slots[k]] = kCornerV[k];
    }
    // Coloured quads fix their alpha here, from the viewport current now. Plain quads carry none
    // and get theirs when the batch is drawn.
    unsigned char rgba[4] = {Byte(colour.x), Byte(colour.y), Byte(colour.z), Byte(GetViewportAlpha() * alpha)};
    float sx[4], sy[4];
    Slots(x, y, w, h, sx, sy);
    float* out = cm_fGUIBuffer + cm_nGUIBufferSizeUsed;
    for (int s = 0; s < 4; ++s) {
        *out++ = sx[s];
        *out++ = 1.0f - sy[s];
        *out++ = 0.0f;
        if (coloured) {
            // The four colour bytes are copied unconverted into one float's space, so this slot
            // must not be read as a number. The order x, y, z, colour, u, v is what the coloured
            // draw in DrawBatch expects.
            std::memcpy(out, rgba, 4);
            ++out;
        }
        *out++ = su[s];
        *out++ = sv[s];
    }
    cm_nGUIBufferSizeUsed = static_cast<int>(out - cm_fGUIBuffer);
}

void COzmGUIImage::FlushBuffer(float alpha) {
    // Take receives the image's alpha alone, while DrawBatch gets it multiplied by the viewport's.
    // The buffer is emptied either way, but the batch's texture and material stay, so a matching
    // quad can follow without a new flush.
    if (cm_nGUIBufferSizeUsed > 0 &&
        !COzmGUIQuadGroup::Take(cm_fGUIBuffer, cm_nGUIBufferSizeUsed, cm_bIsVTC, cm_pMaterial, alpha))
        DrawBatch(cm_fGUIBuffer, cm_nGUIBufferSizeUsed, cm_bIsVTC, cm_pMaterial, GetViewportAlpha() * alpha,
                  false);
    cm_nGUIBufferSizeUsed = 0;
}

void COzmGUIImage::DrawBatch(const float* data, int floats, bool coloured, Material* material, float alpha,
                             bool premultiplied) {
    if (data == nullptr || floats <= 0)
        return;
    GUIImageCap(OZM_LIGHTING, false);
    OzmTextureMakeCurrent();
    // Without a material the batch draws with whatever texture and blending are already set.
    if (material != nullptr) {
        material->BindTexture0();
        OzmTextureSampleFlat();
        material->SetGUIBlendingMode();
    }
    // Set after the material's blending so that it takes precedence. Colour blends as usual, but
    // the target's alpha gathers coverage: a source alpha of 0.5 over 0 leaves 0.5, where
    // GL_SRC_ALPHA would leave 0.25.
    if (premultiplied && g_OzmGlEffects.BlendFuncSeparate != nullptr)
        g_OzmGlEffects.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                         GL_ONE_MINUS_SRC_ALPHA);
    // The renderer's calls take the records as they are.
    float* records = const_cast<float*>(data);
    // The divisions turn floats into vertices: one coloured quad is 24 / 6 = 4, one plain quad 20
    // / 5 = 4. The alpha argument affects only plain records, through the current colour.
    if (coloured) {
        GLRender::RenderObjectsVTCQuadUP(reinterpret_cast<RenderVertexVTC*>(records), floats / 6);
    } else {
        if (g_OzmGl.Color4f != nullptr)
            g_OzmGl.Color4f(1.0f, 1.0f, 1.0f, alpha);
        GLRender::RenderObjectsVTQuadUP(reinterpret_cast<RenderVertexVT*>(records), floats / 5);
    }
    GUIImageCap(OZM_LIGHTING, true);
}
