// One client frame of the effects in the world: 20 area-of-effect objects of
// 10 instances each popping up, cycling and moving, and 30 projectiles in
// flight toward targets that move, the renderer's models being plain
// objects. The budget is 100 µs a frame without the renderer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCAreaOfEffectObject.h"
#include "CQVCProjectile.h"
#include "CTwoDimArrays.h"
#include "EffectWorld.h"
#include "WinRuntimeExtras.h"

namespace {

// A model with the effects' animations and nothing to draw.
class PlainModel : public COzmObject {
public:
    int PlayAnimation(const char*, float, int, float) override { return 1; }
    void* GetAnimation(const char* name, float& time, float& length) override {
        time = -1.0f;
        length = std::strcmp(name, "duration") == 0 ? -1.0f : 0.3f;
        return nullptr;
    }
};

COzmObject* NewPlainModel(const char*, const char*) {
    return new PlainModel();
}

struct Fixture {
    Fixture() {
        std::vector<std::string> columns = {"SHAPE",    "RADIUS",     "MODEL01",
                                            "NUMACT01", "DURATION01", "EDGEWGHT01"};
        world.SetTable(&CTwoDimArrays::m_pPersistentVisualEffectTable, columns,
                       {{"0", {"C", "5", "fx_spark", "10", "1000", "0.3"}}});
        g_pfnNewAnimModel = NewPlainModel;
        srand_wincompatible(1);
        for (int i = 0; i < 20; ++i) {
            CQVCAreaOfEffectObject* object = new CQVCAreaOfEffectObject();
            object->LoadEffect(0);
            uint64_t id = 900 + static_cast<uint64_t>(i);
            world.m_world.m_cApp.m_pGameObjectArray->AddExternalObject(id, object, 0);
            object->SetId(id);
            object->m_pScene = world.m_pScene;
            object->m_vPosition = Vector(static_cast<float>(i) * 10.0f, 0.0f, 0.0f);
            world.m_world.m_cApp.m_pClientAIMaster->AddObject(object);
            areas.push_back(object);
        }
        for (int i = 0; i < 30; ++i) {
            CQVCProjectile* projectile = new CQVCProjectile();
            projectile->LoadModel(CResRef("vpr_bolt"), 255, 0);
            projectile->SetPosition(Vector(0.0f, static_cast<float>(i), 1.0f));
            projectile->SetOrientation(Vector(1.0f, 0.0f, 0.0f));
            projectile->AttachToScene(world.m_pScene);
            projectile->SetAnimation(static_cast<uint16_t>(1));
            projectile->SetDesiredTargetObject(areas[static_cast<size_t>(i % 20)]->m_idSelf, CQelString());
            // Long flights, so that every frame has all 30 in the air.
            projectile->SetDesiredPositionTimer(0x7FFFFFFF);
            projectile->SetProjectileType(1 + static_cast<uint32_t>(i % 2));
        }
    }
    effecttest::EffectWorld world;
    std::vector<CQVCAreaOfEffectObject*> areas;
};

void BM_EffectsFrame(benchmark::State& state) {
    Fixture f;
    int frame = 0;
    for (auto _ : state) {
        // The followed objects drift so that the instances move too.
        CQVCAreaOfEffectObject* moved = f.areas[static_cast<size_t>(frame % 20)];
        moved->SetPosition(moved->m_vPosition + Vector(0.0f, 0.01f, 0.0f));
        f.world.Frame(16);
        ++frame;
    }
    state.counters["objects"] = 50;
}
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
