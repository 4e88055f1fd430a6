// Submitting one object of 2,500 mesh parts (each a quad with one index
// run) through the part walk, the material set-up and the flat render
// path, with a GL table that only counts the calls it receives. The goal
// is a whole submission under 5 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "GLRender.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "Part.h"

namespace {

constexpr int kParts = 2500;
constexpr int kStride = 40;
long gCalls = 0;

void Count() {
    ++gCalls;
}

// Replaces the GL entry points listed here with stubs that do no drawing. It must run before the
// object is built or rendered, as there is no context behind real calls.
void InstallCountingTables() {
    g_OzmGl.Enable = [](unsigned) { Count(); };
    g_OzmGl.Disable = [](unsigned) { Count(); };
    g_OzmGl.BlendFunc = [](unsigned, unsigned) { Count(); };
    g_OzmGl.Color4f = [](float, float, float, float) { Count(); };
    g_OzmGl.BindTexture = [](unsigned, unsigned) { Count(); };
    // Hands back program name 1, since the caller reads the result and 0 is not a usable program
    // name in GL. This call is not added to the count.
    g_OzmGl.GenProgramsARB = [](int, unsigned* names) { *names = 1; };
    g_OzmGl.BindProgramARB = [](unsigned, unsigned) { Count(); };
    g_OzmGl.ProgramStringARB = [](unsigned, unsigned, int, const void*) { Count(); };
    g_OzmGlBackEnd.PushMatrix = [] { Count(); };
    g_OzmGlBackEnd.PopMatrix = [] { Count(); };
    g_OzmGlBackEnd.MultMatrixf = [](const float*) { Count(); };
    g_OzmGlBackEnd.ClientActiveTextureARB = [](unsigned) { Count(); };
    g_OzmGlBackEnd.EnableClientState = [](unsigned) { Count(); };
    g_OzmGlBackEnd.DisableClientState = [](unsigned) { Count(); };
    g_OzmGlAssets.DepthMask = [](unsigned char) { Count(); };
    g_OzmGlAssets.Materialfv = [](unsigned, unsigned, const float*) { Count(); };
    g_OzmGlScene.ProgramEnvParameter4fARB = [](unsigned, unsigned, float, float, float, float) { Count(); };
    g_OzmGlMesh.Scalef = [](float, float, float) { Count(); };
    g_OzmGlData.VertexPointer = [](int, unsigned, int, const void*) { Count(); };
    g_OzmGlData.NormalPointer = [](unsigned, int, const void*) { Count(); };
    g_OzmGlData.TexCoordPointer = [](int, unsigned, int, const void*) { Count(); };
    g_OzmGlData.DrawElements = [](unsigned, int, unsigned, const void*) { Count(); };
}

// root > 2,500 quads sharing one vertex block and one index run.
Gob* BuildObject() {
    Model* model = new Model("benchparts");
    GLRender::ResizePool(model->m_nVertexPool, 4 * kStride);
    // All 160 bytes (4 vertices of 40) become zero, so every quad collapses to a point. That does
    // no harm here, because the draw stub never reads vertices. The lock is paired with the unlock
    // below.
    std::memset(GLRender::LockPool(model->m_nVertexPool, 0, 0, GLRender::kLockWrite), 0, 4 * kStride);
    GLRender::UnlockPool(model->m_nVertexPool);
    MdlNode* root = new MdlNode;
    root->m_pOwner = model;
    root->m_nNameIndex = model->AddName("root");
    model->m_pRootNode = root;
    // Two triangles sharing the diagonal from vertex 0 to vertex 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < kParts; ++i) {
        auto* mesh = new MdlNodeTriMesh;
        mesh->m_pOwner = model;
        char name[16];
        // The longest name, "p2499", takes 6 bytes with its terminator, well within the buffer.
        std::snprintf(name, sizeof name, "p%d", i);
        mesh->m_nNameIndex = model->AddName(name);
        // Mesh numbers run from 1 to 2,500, so no mesh takes 0.
        mesh->m_nNodeNumber = static_cast<uint16_t>(i + 1);
        mesh->m_pParent = root;
        // The tree is linked both ways: the parent pointer above and this child entry must agree.
        root->m_pChildren.Add(mesh);
        mesh->m_nVertexCount = 4;
        mesh->m_nVertexStride = kStride;
        mesh->m_nVertexFlags = MdlNodeTriMesh::kVertexPosition | MdlNodeTriMesh::kVertexNormal |
                               MdlNodeTriMesh::kVertexTexCoord0;
        // The offsets describe one interleaved vertex: position at bytes 0 to 11, normal at 12 to
        // 23, texture coordinates from 24. They must match the flags above and fit in the stride.
        mesh->m_nOffsetPosition = 0;
        mesh->m_nOffsetNormal = 12;
        mesh->m_nOffsetTexCoords[0] = 24;
        mesh->m_nTextureCount = 1;
        mesh->m_vDiffuse = Vector(0.8f, 0.8f, 0.8f);
        mesh->m_vBoundingMax = Vector(1, 1, 0);
        mesh->m_fRadius = 1.0f;
        int pool = -1;
        // Each mesh requests an index pool of its own, 12 bytes for six 16-bit indices, and fills
        // it with the same values. The id arrives through the last argument, so pool holds -1
        // until then.
        GLRender::RequestPool(GLRender::kPoolIndexData, sizeof indices, GLRender::kPoolModelUsage, 0, &pool);
        std::memcpy(GLRender::LockPool(pool, 0, 0, GLRender::kLockWrite), indices, sizeof indices);
        GLRender::UnlockPool(pool);
        // These three arrays run in parallel: entry 0 of each together describes one run, with its
        // pool, 6 indices and offset 0. Adding to one without the others would put them out of
        // step.
        mesh->m_pVertexIndicesPools.Add(pool);
        mesh->m_pVertexIndicesCount.Add(6);
        mesh->m_pVertexIndicesOffset.Add(0);
    }
    // The object is asked for by name alone, so the string must match the one given to the Model
    // above, and the tree is complete before the request.
    return NewCOzmObject("benchparts", nullptr, nullptr, nullptr);
}

void BM_SubmitParts(benchmark::State& state) {
    InstallCountingTables();
    Gob* gob = BuildObject();
    // Without an object there is nothing to render, so the run is reported as an error and ends
    // before the timed loop.
    if (gob == nullptr) {
        state.SkipWithError("no object");
        return;
    }
    for (auto _ : state) {
        // The flag is static and shared by all mesh parts. Raising it before every render makes
        // each frame start with the material marked as changed, whatever state the previous frame
        // left behind.
        PartTriMesh::m_bMaterialHasChanged = true;
        gob->Render(false);
    }
    state.counters["gl calls/frame"] = static_cast<double>(gCalls) / static_cast<double>(state.iterations());
    state.counters["parts"] = kParts;
    delete gob;
}
BENCHMARK(BM_SubmitParts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
