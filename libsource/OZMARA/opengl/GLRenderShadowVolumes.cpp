// Stencil shadow volumes: the marked silhouette vertices of a mesh are
// extruded away from a light into one shared array, and the volume's sides
// and two caps are drawn as a single strip twice for depth-fail counting.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GLRender.h"
#include "GLRenderTables.h"
#include "OzmGL.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "Part.h"
#include "PartShadowProjection.h"
#include "Plane.h"

uint16_t GLRender::m_UsedVertices[GLRender::kMaxMeshVertices];
float* GLRender::cm_pUserShadowData = nullptr;
int GLRender::cm_nShadowVertexPool = -1;
int GLRender::cm_nShadowIndexPool = -1;

namespace {

constexpr int kShadowPoolBytes = 24576;
constexpr int kShadowVertexUsage = 66;
constexpr int kShadowIndexUsage = 2;
constexpr int kTriangleStrip = 4;  // index in primTypeTranslationTable

void* g_pShadowMemory = nullptr;
int g_nShadowMemorySize = 0;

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
    auto* indices = static_cast<uint16_t*>(LockPool(cm_nShadowIndexPool, 0, edgeCount * 12, kLockWrite));
    if (indices == nullptr)
        return;
    WriteShadowStrip(indices, b, edgeCount, PartTriMesh::m_VertexIndices);
    UnlockPool(cm_nShadowIndexPool);
    void* points = LockPool(cm_nShadowVertexPool, 0, (b + 1) * 24, kLockWrite);
    if (points == nullptr)
        return;
    std::memcpy(points, cm_pUserShadowData, static_cast<size_t>(b + 1) * 24);
    UnlockPool(cm_nShadowVertexPool);
    SetVertexBuffer(12, 0, static_cast<unsigned>(cm_nShadowVertexPool), 0);

    const unsigned cull = enableTranslationTable[OZM_CULL_FACE];
    const bool culling = OzmGlIsEnabled(cull);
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
