// Small drawing services: quads and primitives from client memory or a
// pool, light-mapped grass, the debug circle, the debug squares and the
// imposter slots.
#include <cstring>

#include "GLRender.h"
#include "GLRenderTables.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLExt.h"
#include "OzmGlArrays.h"
#include "OzmGLTexture.h"
#include "OzmGlobals.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Draws small batches of vertices from client memory or a pool, and hands out imposter slots from
// a growable table. With ARB buffer objects the batch methods set client arrays through Arrays and
// Pointers and finish in Draw; without them they send vertices one by one between Begin and End.
// The debug frame and circle use Begin and End directly, with lighting and texturing off
// meanwhile. The imposter table and its capacity are changed together in SetUpImposters.
GLRender::Imposter* GLRender::cm_pImposters = nullptr;
int GLRender::cm_nImposterCapacity = 0;

namespace {

// Client-state indices of the fixed-function arrays.
const int kGLRenderImmediateTexCoordArray = 0, kGLRenderImmediateNormalArray = 1,
          kGLRenderImmediateColorArray = 2, kGLRenderImmediateVertexArray = 3;

void BindArrayBuffer(unsigned name) {
    OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, name);
}

void Begin(unsigned mode) {
    if (g_OzmGl.Begin != nullptr)
        g_OzmGl.Begin(mode);
}

void End() {
    if (g_OzmGl.End != nullptr)
        g_OzmGl.End();
}

void Vertex(const float* xyz) {
    if (g_OzmGlData.Vertex3fv != nullptr)
        g_OzmGlData.Vertex3fv(xyz);
}

void Color(const unsigned char* rgba) {
    if (g_OzmGlData.Color4ubv != nullptr)
        g_OzmGlData.Color4ubv(rgba);
}

void TexCoord(const float* st) {
    if (g_OzmGlData.TexCoord2f != nullptr)
        g_OzmGlData.TexCoord2f(st[0], st[1]);
}

// The optional arrays are switched on or off explicitly, because client state persists and an
// earlier draw may have left either one enabled.
void Arrays(bool colour, bool texCoords) {
    GLRender::EnableClientState(kGLRenderImmediateVertexArray);
    if (colour)
        GLRender::EnableClientState(kGLRenderImmediateColorArray);
    else
        GLRender::DisableClientState(kGLRenderImmediateColorArray);
    if (texCoords)
        GLRender::EnableClientState(kGLRenderImmediateTexCoordArray);
    else
        GLRender::DisableClientState(kGLRenderImmediateTexCoordArray);
    // DrawArrays reads every enabled array, and these formats carry no normal, so one left on
    // would be read through an old pointer.
    GLRender::DisableClientState(kGLRenderImmediateNormalArray);
    // A mesh's attributes (tangents, skin weights) are not read here.
    OzmGlArrays::DisableAttributes();
}

// base is a client address, or 0 for offsets into the bound buffer.
void Pointers(uintptr_t base, int stride, int colourOffset, int texOffset) {
    // With base 0 an offset of 12 becomes the pointer value 12, which GL takes as byte 12 of the
    // bound buffer; with a client address it points 12 bytes into the first record.
    auto at = [base](int offset) { return reinterpret_cast<const void*>(base + static_cast<uintptr_t>(offset)); };
    OzmGlArrays::VertexPointer(3, GL_FLOAT, stride, at(0));
    // A negative offset means the format lacks the field; the old pointer stays, so the matching
    // array must be off.
    if (colourOffset >= 0)
        OzmGlArrays::ColorPointer(4, GL_UNSIGNED_BYTE, stride, at(colourOffset));
    if (texOffset >= 0)
        OzmGlArrays::TexCoordPointer(2, GL_FLOAT, stride, at(texOffset));
}

void Draw(unsigned mode, int first, int count) {
    if (g_OzmGlData.DrawArrays != nullptr)
        g_OzmGlData.DrawArrays(mode, first, count);
}

void DrawVTC(const RenderVertexVTC* v, int count) {
    Begin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        // Colour and texture coordinates go first, since the vertex call takes up whatever
        // attributes are current.
        Color(v[i].color);
        TexCoord(v[i].texCoord);
        Vertex(v[i].position);
    }
    End();
}

// A pool of records of size bytes holds at least count of them.
bool PoolHolds(unsigned pool, int count, unsigned size) {
    // The product is taken in 64 bits so that a large count cannot wrap to a small size: 100
    // records of 24 bytes need a pool of at least 2400.
    return count > 0 &&
           static_cast<unsigned long long>(count) * size <= GLRender::GetPoolManager()->GetPoolSize(pool);
}

}  // namespace

void GLRender::RenderObjectsVTCQuadUP(RenderVertexVTC* v, int count) {
    if (v == nullptr || count <= 0)
        return;
    if (!OzmVertexBufferObjectARBAvailable()) {
        DrawVTC(v, count);
        return;
    }
    // Must come before Pointers: with a buffer still bound, the address of v would be taken as an
    // offset into it.
    BindArrayBuffer(0);
    Arrays(true, true);
    // Position fills bytes 0 to 11, the four colour bytes 12 to 15, and the texture coordinates
    // start at 16.
    Pointers(reinterpret_cast<uintptr_t>(v), sizeof(RenderVertexVTC), 12, 16);
    Draw(GL_QUADS, 0, count);
    BindArrayBuffer(0);
    DisableClientState(kGLRenderImmediateColorArray);
    DisableClientState(kGLRenderImmediateTexCoordArray);
}

// The format carries no colour, so both paths rely on the current GL colour.
void GLRender::RenderObjectsVTQuadUP(RenderVertexVT* v, int count) {
    if (v == nullptr || count <= 0)
        return;
    if (!OzmVertexBufferObjectARBAvailable()) {
        Begin(GL_QUADS);
        for (int i = 0; i < count; ++i) {
            TexCoord(v[i].texCoord);
            Vertex(v[i].position);
        }
        End();
        return;
    }
    BindArrayBuffer(0);
    Arrays(false, true);
    Pointers(reinterpret_cast<uintptr_t>(v), sizeof(RenderVertexVT), -1, 12);
    Draw(GL_QUADS, 0, count);
}

void GLRender::RenderObjectsVCUP(int type, RenderVertexVC* v, int count) {
    // type indexes the translation table below, so its range is checked first.
    if (v == nullptr || count <= 0 || type < 0 || type >= kOzmPrimTypeCount)
        return;
    const unsigned mode = primTypeTranslationTable[type];
    if (!OzmVertexBufferObjectARBAvailable()) {
        Begin(mode);
        for (int i = 0; i < count; ++i) {
            Color(v[i].color);
            Vertex(v[i].position);
        }
        End();
        return;
    }
    BindArrayBuffer(0);
    Arrays(true, false);
    Pointers(reinterpret_cast<uintptr_t>(v), sizeof(RenderVertexVC), 12, -1);
    Draw(mode, 0, count);
}

void GLRender::RenderObjectsVTCQuad(unsigned pool, int count) {
    if (!PoolHolds(pool, count, sizeof(RenderVertexVTC)))
        return;
    // The value is a buffer object's name where buffer objects are in use, otherwise the client
    // address of the records.
    const uintptr_t fetched = GetPoolManager()->GetPool(pool);
    if (!OzmVertexBufferObjectARBAvailable()) {
        DrawVTC(reinterpret_cast<const RenderVertexVTC*>(fetched), count);
        return;
    }
    BindArrayBuffer(static_cast<unsigned>(fetched));
    Arrays(true, true);
    Pointers(0, sizeof(RenderVertexVTC), 12, 16);
    Draw(GL_QUADS, 0, count);
    BindArrayBuffer(0);
}

// The block holds all positions first, then one record per vertex of normal, texture coordinates
// and light-map coordinates. Only pointers are set here, so the caller must have enabled the
// arrays on both client stages.
void GLRender::DrawLightmappedGrass(void* block, int positionStride, void*, int attributeStride, int first,
                                    int quads) {
    if (block == nullptr || quads <= 0 || first < 0)
        return;
    const bool buffers = OzmVertexBufferObjectARBAvailable() != 0;
    if (buffers)
        BindArrayBuffer(0);
    OzmGlArrays::DisableAttributes();
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    const size_t n = 4u * static_cast<size_t>(quads);
    // Positions take 12 bytes each: 10 quads give 40 vertices, so the attributes start at byte
    // 480.
    const unsigned char* attributes = bytes + 12 * n;
    OzmGlArrays::VertexPointer(3, GL_FLOAT, positionStride, bytes);
    OzmGlArrays::NormalPointer(GL_FLOAT, attributeStride, attributes);
    OzmGlArrays::TexCoordPointer(2, GL_FLOAT, attributeStride, attributes + 12);
    // The texture-coordinate pointer belongs to the selected client stage, so stage 0 is put back
    // for later callers.
    SelectClientTextureStage(1);
    OzmGlArrays::TexCoordPointer(2, GL_FLOAT, attributeStride, attributes + 20);
    SelectClientTextureStage(0);
    Draw(GL_QUADS, first, 4 * quads);
    if (buffers)
        BindArrayBuffer(0);
}

// Draws the twelve edges of the box: a loop round the bottom, one round the top and four uprights.
// Lighting and 2D texturing are on afterwards whatever they were before, and the current colour
// stays changed.
void GLRender::DrawAxisAlignedFrame(const Vector& minimum, const Vector& maximum, const Vector& colour) {
    OzmGlDisable(enableTranslationTable[OZM_TEXTURE_2D]);
    OzmGlDisable(enableTranslationTable[OZM_LIGHTING]);
    if (g_OzmGlData.Color3f != nullptr)
        g_OzmGlData.Color3f(colour.x, colour.y, colour.z);
    const float x0 = minimum.x, y0 = minimum.y, z0 = minimum.z;
    const float x1 = maximum.x, y1 = maximum.y, z1 = maximum.z;
    const float bottom[4][3] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}};
    const float top[4][3] = {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    Begin(GL_LINE_LOOP);
    for (const auto& p : bottom)
        Vertex(p);
    End();
    Begin(GL_LINE_LOOP);
    for (const auto& p : top)
        Vertex(p);
    End();
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Begin(GL_LINES);
    for (const auto& c : corners) {
        const float low[3] = {c[0], c[1], z0};
        const float high[3] = {c[0], c[1], z1};
        Vertex(low);
        Vertex(high);
    }
    End();
    OzmGlEnable(enableTranslationTable[OZM_LIGHTING]);
    OzmGlEnable(enableTranslationTable[OZM_TEXTURE_2D]);
}

// Draws a circle as an eight-sided loop in the xy plane. centre is applied only through the facing
// matrix; otherwise the loop lies about the current origin.
void GLRender::DrawSphereBound(float radius, Vector& centre, const Vector& colour, float scale, bool facing) {
    OzmGlDisable(enableTranslationTable[OZM_TEXTURE_2D]);
    OzmGlDisable(enableTranslationTable[OZM_LIGHTING]);
    bool pushed = false;
    if (facing && g_OzmGlBackEnd.GetFloatv != nullptr && g_OzmGlData.PushMatrix != nullptr &&
        g_OzmGlBackEnd.MultMatrixf != nullptr) {
        // GL stores matrices by columns, so the first column written below, m[0], m[4], m[8], is
        // the view's first row. Transposing undoes the turn only while that part is a pure
        // rotation.
        float m[16];
        g_OzmGlBackEnd.GetFloatv(GL_MODELVIEW_MATRIX, m);
        // The rotation transposed undoes the view's turn; centre moves it.
        float facingMatrix[16] = {m[0], m[4], m[8], 0, m[1], m[5], m[9], 0, m[2], m[6], m[10], 0,
                                  centre.x, centre.y, centre.z, 1};
        g_OzmGlData.PushMatrix();
        g_OzmGlBackEnd.MultMatrixf(facingMatrix);
        pushed = true;
    }
    if (g_OzmGlData.Color3f != nullptr)
        g_OzmGlData.Color3f(colour.x, colour.y, colour.z);
    // d places the diagonal points: for r = 10 it is 7.17, and (7.17, 7.17) lies about 10.14 from
    // the centre.
    const float r = radius * scale, d = 0.717f * r;
    const float points[8][3] = {{0, r, 0}, {d, d, 0},   {r, 0, 0},   {d, -d, 0},
                                {0, -r, 0}, {-d, -d, 0}, {-r, 0, 0}, {-d, d, 0}};
    Begin(GL_LINE_LOOP);
    for (const auto& p : points)
        Vertex(p);
    End();
    if (pushed && g_OzmGlData.PopMatrix != nullptr)
        g_OzmGlData.PopMatrix();
    OzmGlEnable(enableTranslationTable[OZM_TEXTURE_2D]);
    OzmGlEnable(enableTranslationTable[OZM_LIGHTING]);
}

void GLRender::RenderSquares(unsigned pool) {
    if (!PoolHolds(pool, 4, sizeof(RenderVertexVC)))
        return;
    const uintptr_t fetched = GetPoolManager()->GetPool(pool);
    if (OzmVertexBufferObjectARBAvailable()) {
        BindArrayBuffer(static_cast<unsigned>(fetched));
        Pointers(0, sizeof(RenderVertexVC), 12, -1);
        Draw(GL_LINE_LOOP, 0, 4);
        return;
    }
    const RenderVertexVC* v = reinterpret_cast<const RenderVertexVC*>(fetched);
    Begin(GL_LINE_LOOP);
    // On this path the first record's colour serves the whole loop.
    Color(v[0].color);
    for (int i = 0; i < 4; ++i)
        Vertex(v[i].position);
    End();
}

void GLRender::RenderDrawableSquares() {
    OzmGlDisable(enableTranslationTable[OZM_LIGHTING]);
    OzmGlDisable(enableTranslationTable[OZM_TEXTURE_2D]);
    // Without the depth test the squares show over whatever is already drawn.
    OzmGlDisable(enableTranslationTable[OZM_DEPTH_TEST]);
    for (int i = 0; i < cm_listSquaresToRender.count; ++i)
        RenderSquares(cm_listSquaresToRender[i]);
    OzmGlEnable(enableTranslationTable[OZM_DEPTH_TEST]);
    OzmGlEnable(enableTranslationTable[OZM_LIGHTING]);
}

// Copies count points, three floats each, into the first free slot and returns its index, or -1
// for bad arguments. Callers should keep the index and not a pointer to the slot, as growth moves
// the table.
int GLRender::SetUpImposters(int count, float* points) {
    if (count < 0 || (count > 0 && points == nullptr))
        return -1;
    int index = 0;
    while (index < cm_nImposterCapacity && cm_pImposters[index].inUse)
        ++index;
    // No slot is free. Capacity goes 0, 2, 4, 8, and index, equal to the old capacity, becomes the
    // first new entry.
    if (index == cm_nImposterCapacity) {
        const int grown = cm_nImposterCapacity == 0 ? 2 : cm_nImposterCapacity * 2;
        Imposter* table = new Imposter[grown];
        for (int i = 0; i < cm_nImposterCapacity; ++i)
            table[i] = cm_pImposters[i];
        delete[] cm_pImposters;
        cm_pImposters = table;
        cm_nImposterCapacity = grown;
    }
    Imposter& slot = cm_pImposters[index];
    slot.inUse = true;
    slot.count = count;
    // A count of 0 gives a valid zero-length array; points may then be null, so the copy is
    // skipped.
    slot.points = new float[3 * static_cast<size_t>(count)];
    if (count > 0)
        std::memcpy(slot.points, points, sizeof(float) * 3 * static_cast<size_t>(count));
    slot.texture = 0;
    OzmGlGenTextures(1, &slot.texture);
    OzmGlBindTexture(GL_TEXTURE_2D, slot.texture);
    // The bind above went straight to GL, so the id recorded for the stage is reset and cannot
    // name a texture no longer bound.
    SetCurrentStageTID(cm_uiCurrentStage, 0);
    return index;
}
