// Stencil shadow volumes: the marked silhouette vertices of a mesh are
// extruded away from a light into one shared array, and the volume's sides
// and two caps are drawn as a single strip twice for depth-fail counting.
// The volumes and the darkening after them stay inside the window
// rectangle the darkening covers; a volume outside it is not drawn. With
// GL 2.0 the two counts are one draw, each side with its own stencil step.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GLRender.h"
#include "GLRenderTables.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"
#include "Part.h"
#include "PartShadowProjection.h"
#include "Plane.h"
#include "ShadowScreenRect.h"

uint16_t GLRender::m_UsedVertices[GLRender::kMaxMeshVertices];
float* GLRender::cm_pUserShadowData = nullptr;
int GLRender::cm_nShadowVertexPool = -1;
int GLRender::cm_nLensFlarePool = -1;
int GLRender::cm_nShadowIndexPool = -1;

namespace {

constexpr int kShadowPoolBytes = 24576;
constexpr int kShadowVertexUsage = 66;
constexpr int kShadowIndexUsage = 2;
constexpr int kTriangleStrip = 4;  // index in primTypeTranslationTable

constexpr unsigned kGlViewport = 0x0BA2;
constexpr unsigned kGlModelViewMatrix = 0x0BA6;
constexpr unsigned kGlProjectionMatrix = 0x0BA7;
constexpr unsigned kGlScissorBox = 0x0C10;
constexpr unsigned kGlScissorTest = 0x0C11;
constexpr unsigned kGlVertexProgram = 0x8620;
constexpr unsigned kGlFront = 0x0404;
constexpr unsigned kGlBack = 0x0405;

void* g_pShadowMemory = nullptr;
int g_nShadowMemorySize = 0;

// The window rectangles of one light's shadows, while they are drawn.
struct ShadowClip {
    bool active = false;
    bool scissorWas = false;
    int boxWas[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};
    // Each side of a volume takes its own stencil step.
    bool oneDraw = false;
    float projection[16] = {};
    // What the darkening covers, and what the volumes drawn so far cover.
    ShadowScreenRect reach;
    ShadowScreenRect marked;
};
ShadowClip g_ShadowClip;

// The shadows' scissor only narrows where the stencil steps and the
// darkening run (the volumes and the darkening are hashed as drawn): it is
// set outside the still frame's hash, and within the box that was on
// before the shadows (a partial frame's damage), so that a frame drawn
// partial sets the same picture within its damage as one drawn whole.
void ScissorTo(const ShadowScreenRect& rect) {
    int left = rect.X(), bottom = rect.Y();
    int right = left + rect.Width(), top = bottom + rect.Height();
    if (g_ShadowClip.scissorWas) {
        const int* box = g_ShadowClip.boxWas;
        left = std::max(left, box[0]);
        bottom = std::max(bottom, box[1]);
        right = std::min(right, box[0] + box[2]);
        top = std::min(top, box[1] + box[3]);
    }
    const OzmStillFrame::Unhashed unhashed;
    OzmGlScissor(left, bottom, std::max(right - left, 0), std::max(top - bottom, 0));
}

// The scissor as it was before the shadows.
void RestoreScissor() {
    const OzmStillFrame::Unhashed unhashed;
    OzmGlScissor(g_ShadowClip.boxWas[0], g_ShadowClip.boxWas[1], g_ShadowClip.boxWas[2], g_ShadowClip.boxWas[3]);
    if (!g_ShadowClip.scissorWas)
        OzmGlDisable(kGlScissorTest);
}

void ScissorOn() {
    const OzmStillFrame::Unhashed unhashed;
    OzmGlEnable(kGlScissorTest);
}

// The rectangle the volume about to be drawn covers, under the current
// model view.
void VolumeRect(ShadowScreenRect& rect, int b, const uint16_t* indices, int indexCount) {
    float modelView[16] = {};
    float matrix[16] = {};
    g_OzmGlBackEnd.GetFloatv(kGlModelViewMatrix, modelView);
    ShadowScreenRect::Multiply(g_ShadowClip.projection, modelView, matrix);
    rect.AddStrip(matrix, GLRender::cm_pUserShadowData, 2 * (b + 1), indices, indexCount);
}

void StorePoint(float* slot, const Vector& p) {
    slot[0] = p.x;
    slot[1] = p.y;
    slot[2] = p.z;
}

}  // namespace

void* AllocateShadowMemory(int size) {
    if (g_pShadowMemory == nullptr || size > g_nShadowMemorySize) {
        std::free(g_pShadowMemory);
        const int bytes = size > 0 ? size : 1;
        g_pShadowMemory = std::malloc(static_cast<size_t>(bytes));
        g_nShadowMemorySize = g_pShadowMemory != nullptr ? bytes : 0;
    }
    return g_pShadowMemory;
}

int GLRender::BuildShadowArray(const Vector& light, const float& length, const Plane& clip, const Vector& nearApex,
                               const Vector& farApex, int vertexCount, const RenderVertexV* vertices) {
    if (vertexCount > kMaxMeshVertices)
        vertexCount = kMaxMeshVertices;
    int b = 0;
    for (int i = 0; i < vertexCount; ++i)
        if (m_UsedVertices[i] == 1)
            m_UsedVertices[i] = static_cast<uint16_t>(++b);
    auto* data = static_cast<float*>(AllocateShadowMemory((b + 1) * 24));
    cm_pUserShadowData = data;
    if (data == nullptr)
        return 0;
    for (int i = 0; i < vertexCount; ++i) {
        const int n = m_UsedVertices[i];
        if (n == 0)
            continue;
        const Vector p(vertices[i].position[0], vertices[i].position[1], vertices[i].position[2]);
        const Vector d = normalize(p - light);
        Vector nearPoint = p;
        Vector farPoint = light + d * length;
        ClipProjection(nearPoint, light, clip);
        ClipProjection(farPoint, light, clip);
        if (dot(nearPoint - farPoint, d) > 0.0f)
            farPoint = nearPoint;
        StorePoint(data + 6 * (n - 1), nearPoint);
        StorePoint(data + 6 * (n - 1) + 3, farPoint);
    }
    StorePoint(data + 6 * b, nearApex);
    StorePoint(data + 6 * b + 3, farApex);
    return b;
}

void GLRender::WriteShadowStrip(uint16_t* out, int b, int edgeCount, const uint16_t* edges) {
    const int c = 2 * b;
    for (int j = 0; j < edgeCount; ++j) {
        const int a = m_UsedVertices[edges[2 * j]];
        const int bb = m_UsedVertices[edges[2 * j + 1]];
        uint16_t* o = out + 6 * j;
        if (j % 2 == 0) {
            const int strip[6] = {c, 2 * a - 2, 2 * bb - 2, 2 * a - 1, 2 * bb - 1, c + 1};
            for (int k = 0; k < 6; ++k)
                o[k] = static_cast<uint16_t>(strip[k]);
        } else {
            const int strip[6] = {c + 1, 2 * bb - 1, 2 * a - 1, 2 * bb - 2, 2 * a - 2, c};
            for (int k = 0; k < 6; ++k)
                o[k] = static_cast<uint16_t>(strip[k]);
        }
    }
}

void GLRender::RenderShadowArray(int b, int edgeCount, int) {
    if (cm_nShadowVertexPool == -1)
        RequestPool(kPoolVertexData, kShadowPoolBytes, kShadowVertexUsage, 0, &cm_nShadowVertexPool);
    if (cm_nShadowIndexPool == -1)
        RequestPool(kPoolIndexData, kShadowPoolBytes, kShadowIndexUsage, 0, &cm_nShadowIndexPool);
    if (edgeCount <= 0 || cm_pUserShadowData == nullptr)
        return;
    // The pools hold 1023 shadow vertices and 2048 edges.
    if (b < 0 || b > kMaxShadowVertices || edgeCount > kMaxShadowEdges) {
        std::fprintf(stderr, "shadow: volume of %d vertices and %d edges too large; not drawn\n", b, edgeCount);
        return;
    }
    static uint16_t strip[6 * kMaxShadowEdges];
    WriteShadowStrip(strip, b, edgeCount, PartTriMesh::m_VertexIndices);
    if (g_ShadowClip.active) {
        ShadowScreenRect rect;
        rect.Reset(g_ShadowClip.viewport);
        VolumeRect(rect, b, strip, edgeCount * 6);
        rect.Intersect(g_ShadowClip.reach);
        if (rect.Empty())
            return;
        g_ShadowClip.marked.Unite(rect);
    }
    auto* indices = static_cast<uint16_t*>(LockPool(cm_nShadowIndexPool, 0, edgeCount * 12, kLockWrite));
    if (indices == nullptr)
        return;
    std::memcpy(indices, strip, static_cast<size_t>(edgeCount) * 12);
    UnlockPool(cm_nShadowIndexPool);
    void* points = LockPool(cm_nShadowVertexPool, 0, (b + 1) * 24, kLockWrite);
    if (points == nullptr)
        return;
    std::memcpy(points, cm_pUserShadowData, static_cast<size_t>(b + 1) * 24);
    UnlockPool(cm_nShadowVertexPool);
    SetVertexBuffer(12, 0, static_cast<unsigned>(cm_nShadowVertexPool), 0);

    const unsigned cull = enableTranslationTable[OZM_CULL_FACE];
    const bool culling = OzmGlIsEnabled(cull);
    if (g_ShadowClip.active && g_ShadowClip.oneDraw) {
        // The sides wound clockwise on screen count up, the others down, as
        // the two culled draws below do; the state ends as theirs.
        OzmGlDisable(cull);
        OzmGlFrontFace(kOzmGlCcw);
        OzmGlStencilOpSeparate(kGlBack, kOzmGlKeep, kOzmGlIncr, kOzmGlKeep);
        OzmGlStencilOpSeparate(kGlFront, kOzmGlKeep, kOzmGlDecr, kOzmGlKeep);
        DrawElements(kTriangleStrip, edgeCount * 6, 0, static_cast<unsigned>(cm_nShadowIndexPool));
        OzmGlStencilOp(kOzmGlKeep, kOzmGlDecr, kOzmGlKeep);
        if (culling)
            OzmGlEnable(cull);
        return;
    }
    OzmGlEnable(cull);
    OzmGlFrontFace(kOzmGlCw);
    OzmGlStencilOp(kOzmGlKeep, kOzmGlIncr, kOzmGlKeep);
    DrawElements(kTriangleStrip, edgeCount * 6, 0, static_cast<unsigned>(cm_nShadowIndexPool));
    OzmGlFrontFace(kOzmGlCcw);
    OzmGlStencilOp(kOzmGlKeep, kOzmGlDecr, kOzmGlKeep);
    DrawElements(kTriangleStrip, edgeCount * 6, 0, static_cast<unsigned>(cm_nShadowIndexPool));
    if (!culling)
        OzmGlDisable(cull);
}

void GLRender::ReleaseShadowPools() {
    DeletePool(cm_nShadowVertexPool);
    DeletePool(cm_nShadowIndexPool);
    cm_nShadowVertexPool = -1;
    cm_nShadowIndexPool = -1;
}

void GLRender::BeginShadowVolumes(const RenderVertexVC* fan, int count) {
    ShadowClip& clip = g_ShadowClip;
    clip.active = false;
    // The rectangles follow the fixed transform; a vertex program may not.
    if (g_OzmGlBackEnd.GetIntegerv == nullptr || g_OzmGlBackEnd.GetFloatv == nullptr ||
        g_OzmGlScene.Scissor == nullptr || OzmGlIsEnabled(kGlVertexProgram))
        return;
    g_OzmGlBackEnd.GetIntegerv(kGlViewport, clip.viewport);
    if (clip.viewport[2] <= 0 || clip.viewport[3] <= 0)
        return;
    float modelView[16] = {};
    float matrix[16] = {};
    g_OzmGlBackEnd.GetFloatv(kGlModelViewMatrix, modelView);
    g_OzmGlBackEnd.GetFloatv(kGlProjectionMatrix, clip.projection);
    ShadowScreenRect::Multiply(clip.projection, modelView, matrix);
    clip.reach.Reset(clip.viewport);
    clip.reach.AddFan(matrix, fan, static_cast<int>(sizeof(RenderVertexVC)), count);
    clip.marked.Reset(clip.viewport);
    clip.oneDraw = OzmSeparateStencilAvailable() != 0;
    clip.scissorWas = OzmGlIsEnabled(kGlScissorTest);
    g_OzmGlBackEnd.GetIntegerv(kGlScissorBox, clip.boxWas);
    ScissorOn();
    ScissorTo(clip.reach);
    clip.active = true;
}

bool GLRender::BeginShadowDarkening() {
    ShadowClip& clip = g_ShadowClip;
    if (!clip.active)
        return true;
    clip.marked.Intersect(clip.reach);
    if (clip.marked.Empty())
        return false;
    ScissorTo(clip.marked);
    return true;
}

bool GLRender::ShadowVolumesMarked() {
    const ShadowClip& clip = g_ShadowClip;
    if (!clip.active)
        return true;
    ShadowScreenRect marked = clip.marked;
    marked.Intersect(clip.reach);
    return !marked.Empty();
}

void GLRender::SetUpSoftShadowsOverVolumes() {
    const ShadowClip& clip = g_ShadowClip;
    if (clip.active)
        RestoreScissor();
    SetUpSoftShadows();
    if (clip.active) {
        ScissorOn();
        ScissorTo(clip.reach);
    }
}

void GLRender::EndShadowVolumes() {
    ShadowClip& clip = g_ShadowClip;
    if (!clip.active)
        return;
    clip.active = false;
    RestoreScissor();
}
