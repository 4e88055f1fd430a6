// Particle emitters on the processor: 10,000 particles of one fountain
// stepped with wind, and their camera-facing quads written to the vertex
// array (without a GL context the draw call itself does nothing).
#include <benchmark/benchmark.h>

#include <cstring>

#include "COzmScene.h"
#include "Gob.h"
#include "MdlNodeEmitter.h"
#include "Part.h"
#include "Particle.h"
#include "WindManager.h"
#include "WinRuntimeExtras.h"

namespace {

// Two benchmarks share one fixture, which installs a scene with a global wind as the current scene
// and fills a fountain emitter with particles. Each benchmark builds its own fixture before its
// loop, so setup stays out of the measured time. The loops then step the emitter, and the second
// also renders it.
constexpr int kParticles = 10000;

class WindyScene : public COzmScene {
public:
    WindyScene() : COzmScene("bench_emitter_scene") { m_Wind.SetGlobalWind(Vector(2, 1, 0)); }
    Vector GetWindVector(const Vector& position, float dt) override { return m_Wind.GetGlobalWind(position, dt); }
    WindManager m_Wind;
};

struct Fixture {
    // The initialiser saves the global scene pointer before the body overwrites it.
    Fixture() : old(currentscene) {
        currentscene = &scene;
        srand_wincompatible(5);
        // "Fountain" has 8 characters, so strncpy zero-fills the other 23 of the 31 bytes.
        std::strncpy(node.m_sData.m_szUpdate, "Fountain", 31);
        std::strncpy(node.m_sData.m_szRender, "Normal", 31);
        node.EnableAffectedByWind();
        emitter = static_cast<PartEmitter*>(node.InternalCreateInstance(nullptr));
        emitter->Param(kLifeExp) = -1.0f;
        emitter->Param(kVelocity) = 1.0f;
        emitter->Param(kSpread) = 1.0f;
        emitter->Param(kXSize) = 200.0f;
        emitter->Param(kYSize) = 200.0f;
        emitter->Param(kMass) = 0.1f;
        emitter->Param(kSizeStart) = 0.2f;
        emitter->Param(kAlphaStart) = 1.0f;
        emitter->AnimateParticles(0.0f);
        for (int i = 0; i < kParticles; ++i)
            emitter->TakeParticle(0.016f);
    }
    ~Fixture() {
        // The emitter goes first, while the node that created it and the current scene still
        // exist; members are destroyed only after this body.
        delete emitter;
        currentscene = old;
    }
    COzmScene* old;
    WindyScene scene;
    MdlNodeEmitter node;
    PartEmitter* emitter = nullptr;
};

void BM_StepWithWind(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.emitter->AnimateParticles(0.016f);
        benchmark::DoNotOptimize(f.emitter->m_pParticles[0]->m_vPosition);
    }
    // Each iteration counts as 10,000 items, so the rate is right only while the emitter keeps all
    // the particles the fixture took.
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_StepWithWind)->Unit(benchmark::kMicrosecond);

void BM_StepAndFillVertices(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.emitter->AnimateParticles(0.016f);
        f.emitter->RenderStandard();
        benchmark::DoNotOptimize(f.emitter->m_pParticles[0]->m_vPosition);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_StepAndFillVertices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
