#pragma once
// Mesh drawing over recording GL tables: models with drawable quads (a
// vertex block and an index run in real pools), textures from the
// in-memory texture cache, and a log of the GL calls the drawing makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GLRender.h"
#include "Gob.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "Part.h"
#include "OzmModelRender.h"
#include "SceneModelBuilder.h"
#include "TextureCacheFixture.h"
#include "VertexPrimitive.h"
#include "VertexProgram.h"

namespace meshtest {

struct GlLog {
    std::vector<std::string> calls;
    int materialCalls = 0;
    int scales = 0;
    int draws = 0;
    int pushes = 0;
    int pops = 0;
    int programLoads = 0;
    std::vector<float> lastDiffuse;
    unsigned nextProgram = 1;
};

inline GlLog& Log() {
    static GlLog log;
    return log;
}

inline std::string Hex(const char* what, unsigned value) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %x", what, value);
    return text;
}

// Fills every table the drawing uses with recorders (keeping the texture
// entries of g_OzmGl the texture cache fixture installed).
inline void InstallRecorders() {
    Log() = GlLog{};
    g_OzmGl.Enable = [](unsigned cap) { Log().calls.push_back(Hex("enable", cap)); };
    g_OzmGl.Disable = [](unsigned cap) { Log().calls.push_back(Hex("disable", cap)); };
    g_OzmGl.BlendFunc = [](unsigned s, unsigned d) { Log().calls.push_back(Hex("blend", s << 16 | d)); };
    g_OzmGl.Color4f = [](float, float, float, float) {};
    g_OzmGl.GenProgramsARB = [](int n, unsigned* names) {
        for (int i = 0; i < n; ++i)
            names[i] = Log().nextProgram++;
    };
    g_OzmGl.BindProgramARB = [](unsigned, unsigned) {};
    g_OzmGl.ProgramStringARB = [](unsigned, unsigned, int, const void*) { ++Log().programLoads; };
    g_OzmGlBackEnd = OzmGlBackEndApi{};
    g_OzmGlBackEnd.PushMatrix = [] { ++Log().pushes; };
    g_OzmGlBackEnd.PopMatrix = [] { ++Log().pops; };
    g_OzmGlBackEnd.MultMatrixf = [](const float*) {};
    g_OzmGlBackEnd.MatrixMode = [](unsigned) {};
    g_OzmGlBackEnd.LoadIdentity = [] {};
    g_OzmGlBackEnd.Rotatef = [](float, float, float, float) {};
    g_OzmGlAssets = OzmGlAssetsApi{};
    g_OzmGlAssets.DepthMask = [](unsigned char) {};
    g_OzmGlAssets.Materialfv = [](unsigned, unsigned name, const float* v) {
        ++Log().materialCalls;
        if (name == 0x1201)  // GL_DIFFUSE
            Log().lastDiffuse.assign(v, v + 4);
    };
    g_OzmGlScene = OzmGlSceneApi{};
    g_OzmGlMesh = OzmGlMeshApi{};
    g_OzmGlMesh.Scalef = [](float, float, float) { ++Log().scales; };
    g_OzmGlData = OzmGlDataApi{};
    g_OzmGlData.DrawElements = [](unsigned, int, unsigned, const void*) { ++Log().draws; };
}

inline void UninstallRecorders() {
    g_OzmGlBackEnd = OzmGlBackEndApi{};
    g_OzmGlAssets = OzmGlAssetsApi{};
    g_OzmGlScene = OzmGlSceneApi{};
    g_OzmGlMesh = OzmGlMeshApi{};
    g_OzmGlData = OzmGlDataApi{};
}

// A 40-byte vertex: position, normal, two coordinate sets.
constexpr int kStride = 40;

// Gives the mesh a quad of side 2 facing +z: four vertices in a new vertex
// pool of the model and one index run of two triangles.
inline void MakeDrawable(Model* model, MdlNodeTriMesh* mesh) {
    scenetest::SetSquare(mesh, 0.0f);
    // Every mesh of the model shares the one block.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    GLRender::ResizePool(model->m_nVertexPool, 4 * kStride);
    auto* bytes = static_cast<float*>(GLRender::LockPool(model->m_nVertexPool, 0, 0, GLRender::kLockWrite));
    ASSERT_NE(bytes, nullptr);
    for (int v = 0; v < 4; ++v) {
        const float vertex[10] = {corners[v][0],           corners[v][1],           0,    0,   0, 1,
                                  (corners[v][0] + 1) / 2, (corners[v][1] + 1) / 2, 0.5f, 0.5f};
        std::memcpy(bytes + 10 * v, vertex, sizeof vertex);
    }
    GLRender::UnlockPool(model->m_nVertexPool);
    mesh->m_nVertexStride = kStride;
    mesh->m_nVertexFlags = MdlNodeTriMesh::kVertexPosition | MdlNodeTriMesh::kVertexNormal |
                           MdlNodeTriMesh::kVertexTexCoord0 | MdlNodeTriMesh::kVertexTexCoord1;
    mesh->m_nOffsetPosition = 0;
    mesh->m_nOffsetNormal = 12;
    mesh->m_nOffsetTexCoords[0] = 24;
    mesh->m_nOffsetTexCoords[1] = 32;
    mesh->m_nTextureCount = 2;
    mesh->m_nVertexDataOffset = 0;
    mesh->m_nPrimitiveType = MdlNodeTriMesh::kTriangleList;
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    int pool = -1;
    GLRender::RequestPool(GLRender::kPoolIndexData, sizeof indices, GLRender::kPoolModelUsage, 0, &pool);
    std::memcpy(GLRender::LockPool(pool, 0, 0, GLRender::kLockWrite), indices, sizeof indices);
    GLRender::UnlockPool(pool);
    mesh->m_pVertexIndicesPools.Add(pool);
    mesh->m_pVertexIndicesCount.Add(6);
    mesh->m_pVertexIndicesOffset.Add(0);
}

}  // namespace meshtest
