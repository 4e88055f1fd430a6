// Grass and static lighting on the processor: building 5,000 blades of a
// bin, swaying them in the wind, and relighting a 5,000-vertex tile mesh
// from 8 static lights.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "COzmTriangleBin.h"
#include "COzmScene.h"
#include "GLRender.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeLight.h"
#include "MdlNodeTriMesh.h"
#include "OzmGlobals.h"
#include "OzmGrass.h"
#include "Part.h"
#include "StaticLighting.h"
#include "WindManager.h"

namespace {

// The ground has 10 x 10 x 2 = 200 faces of area 0.5, which at density 50 gives 25 blades each,
// 5,000 in total. Changing the ground or the density means changing this too.
constexpr int kBlades = 5000;

// A flat ground of side x side unit squares, two faces each, in its own
// model's vertex pool (position, normal: 24 bytes a vertex).
struct Ground {
    // Positions are stored twice, tightly packed in the node and interleaved with normals in the
    // model's pool. The vertex count is kept in 16 bits, so side can be at most 254 (255 x 255 =
    // 65,025 vertices).
    explicit Ground(int side, const char* name) : model(new Model(name)) {
        const int n = side + 1;
        node.m_pOwner = model;
        node.m_nVertexCount = static_cast<uint16_t>(n * n);
        node.m_pVertexPositions = new float[3 * n * n];
        std::vector<float> block(static_cast<size_t>(6) * n * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Vertices run row by row: with side 10, the vertex at (3, 2) is 2 * 11 + 3 = 25.
                const int i = y * n + x;
                const float p[6] = {static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f, 0.0f, 1.0f};
                // The first 12 bytes of p are the position alone, and the full 24 are position and
                // normal.
                std::memcpy(node.m_pVertexPositions + 3 * i, p, 12);
                std::memcpy(block.data() + 6 * i, p, 24);
            }
        // The pool is sized in bytes before it is locked; side 10 needs 121 * 24 = 2,904. The
        // vertices are prepared in block so that the lock covers a single copy.
        GLRender::ResizePool(model->m_nVertexPool, static_cast<int>(block.size() * 4));
        std::memcpy(GLRender::LockPool(model->m_nVertexPool, 0, 0, GLRender::kLockWrite), block.data(),
                    block.size() * 4);
        GLRender::UnlockPool(model->m_nVertexPool);
        // Stride and offsets describe the layout of p above and must change with it.
        node.m_nVertexStride = 24;
        node.m_nOffsetPosition = 0;
        node.m_nOffsetNormal = 12;
        node.m_vDiffuse = Vector(1, 1, 1);
        node.m_vAmbient = Vector(1, 1, 1);
        node.m_vAveragePoint = Vector(side * 0.5f, side * 0.5f, 0);
        // Half the diagonal of the square is about 0.707 * side, so this radius reaches past the
        // corners.
        node.m_fRadius = side * 0.75f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The corners go round the square from its lowest x and y: with side 10 the first
                // square has a = 0, b = 1, c = 12, d = 11. The faces a-b-c and a-c-d both run
                // counter-clockwise seen from +z, in agreement with the normal.
                const uint16_t a = static_cast<uint16_t>(y * n + x);
                const uint16_t b = static_cast<uint16_t>(a + 1);
                const uint16_t c = static_cast<uint16_t>(a + n + 1);
                const uint16_t d = static_cast<uint16_t>(a + n);
                MaxFace first{};
                first.m_vNormal = Vector(0, 0, 1);
                // GrassBin registers its grass info under this same number.
                first.m_nSurfaceId = 1;
                first.m_nVertexIndices[0] = a;
                first.m_nVertexIndices[1] = b;
                first.m_nVertexIndices[2] = c;
                // The copy keeps the normal, the surface and corner a; only the other two corners
                // are replaced.
                MaxFace second = first;
                second.m_nVertexIndices[1] = c;
                second.m_nVertexIndices[2] = d;
                node.m_pFaces.Add(first);
                node.m_pFaces.Add(second);
            }
        part = std::make_unique<PartTriMesh>(&node);
    }
    // The part is built on the node, so it goes first. The node is a member and outlives this
    // body, so its owner pointer is cleared before the model is handed over.
    ~Ground() {
        part.reset();
        node.m_pOwner = nullptr;
        MaxTree::foobar(model);
    }
    Model* model;
    MdlNodeTriMesh node;
    std::unique_ptr<PartTriMesh> part;
};

// A bin holding 5,000 blades: the grass of a 10 x 10 ground at density 50.
struct GrassBin {
    GrassBin() : ground(10, "bench_grass") {
        COzmGrassInfo info;
        std::strcpy(info.m_szTextureName, "grass");
        info.m_fDensity = 50.0f;
        info.m_fQuadSize = 0.3f;
        // The grass info is registered before the triangles are added, and the geometry is
        // finished only after the last one.
        OzmGrassAddInfo(1, info);
        for (int i = 0; i < ground.node.m_pFaces.count; ++i)
            bin.AddTriangle(ground.node.m_pFaces[i], ground.part.get(), &ground.node);
        bin.FinishGeometry();
    }
    // The info is registered outside this object, so it is cleared here and the next GrassBin
    // starts from an empty table.
    ~GrassBin() { OzmGrassClearInfo(); }
    // Declared before the bin, so it is destroyed after it; the bin was given pointers to this
    // ground's part and node.
    Ground ground;
    COzmTriangleBin bin;
};

void BM_BuildGrass5000Blades(benchmark::State& state) {
    GrassBin grass;
    // Items are counted as kBlades per iteration, so a different blade count would falsify the
    // rate. After SkipWithError the loop below does not run.
    if (grass.bin.m_nBlades != kBlades)
        state.SkipWithError("the bin does not hold 5,000 blades");
    for (auto _ : state) {
        grass.bin.BuildGrassPolys();
        benchmark::DoNotOptimize(grass.bin.m_pBlock);
        // Each iteration has to start without blades, so the measured time includes destroying
        // them.
        grass.bin.DestroyGrassPolys();
    }
    state.SetItemsProcessed(state.iterations() * kBlades);
}
BENCHMARK(BM_BuildGrass5000Blades)->Unit(benchmark::kMicrosecond);

// A scene that always animates, for the sway.
class AnimatingScene : public COzmScene {
public:
    AnimatingScene() : COzmScene("bench_wind") {}
};

void BM_SwayGrass5000Blades(benchmark::State& state) {
    GrassBin grass;
    // Built once outside the timed loop, which then only updates the existing blades.
    grass.bin.BuildGrassPolys();
    WindManager wind;
    wind.SetGlobalWind(Vector(3, 1, 0));
    wind.SetMaximumDeviation(1.5f, 0.5f);
    wind.AddPointSourceWind(Vector(5, 5, 0), 2.0f, 100.0f, 4.0f);
    AnimatingScene scene;
    // The global is pointed at a local scene and must be restored before that scene goes out of
    // scope.
    COzmScene* saved = currentscene;
    currentscene = &scene;
    DeltaT = 1.0f / 60.0f;
    for (auto _ : state) {
        // The wind's clock advances before each update, so the iterations do not all sway the
        // blades for the same moment.
        wind.updateTimer(DeltaT);
        grass.bin.UpdateGrassForWind(&wind);
        benchmark::DoNotOptimize(grass.bin.m_pBlock);
    }
    currentscene = saved;
    state.SetItemsProcessed(state.iterations() * kBlades);
}
BENCHMARK(BM_SwayGrass5000Blades)->Unit(benchmark::kMicrosecond);

void BM_RelightMesh5000Vertices8Lights(benchmark::State& state) {
    Ground ground(70, "bench_lit");  // 71 x 71 = 5041 vertices
    std::vector<std::unique_ptr<MdlNodeLight>> nodes;
    // Each part is built on a node from the list above. Being declared later, the parts are
    // destroyed first, and lights holds only plain pointers to them.
    std::vector<std::unique_ptr<PartLight>> parts;
    List<PartLight*> lights;
    for (int i = 0; i < 8; ++i) {
        nodes.push_back(std::make_unique<MdlNodeLight>());
        nodes.back()->m_bAmbientOnly = i == 7 ? 1 : 0;
        parts.push_back(std::make_unique<PartLight>(nodes.back().get()));
        PartLight* light = parts.back().get();
        light->m_nDynamicType = 0;
        light->m_vColor = Vector(0.3f, 0.25f, 0.2f);
        light->m_fRadius = 40.0f;
        // The lights stand 8 units apart from x = 4 to x = 60, alternating between y = 35 and y =
        // 45, so light 3 is at (28, 45, 3). All are above the 70 x 70 ground.
        light->m_vWorldPosition = Vector(8.0f * i + 4.0f, 35.0f + (i % 2) * 10.0f, 3.0f);
        lights.Add(light);
    }
    for (auto _ : state)
        LightPartTriMesh(ground.part.get(), lights, nullptr);
    state.SetItemsProcessed(state.iterations() * ground.node.m_nVertexCount);
}
BENCHMARK(BM_RelightMesh5000Vertices8Lights)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
