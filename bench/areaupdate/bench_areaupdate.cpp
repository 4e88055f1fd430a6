// Budging creatures out of a newly taken box and playing a visual effect at a
// point, in an area holding 200 creatures (one of them the player's).
#include <benchmark/benchmark.h>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "ServerWorld.h"

namespace {

// A running server with an area of 200 creatures spread over 100 m by 20 m.
struct World {
    qeltest::ServerWorld server{"AREAUPDBENCH", {}};
    CQVSArea* area = nullptr;

    World() {
        area = new CQVSArea(CResRef("budge"), 0, 0x7F000000);
        for (int i = 0; i < 200; ++i) {
            CQVSCreature* creature = new CQVSCreature();
            creature->m_vPosition = Vector(float((i * 7919) % 1000) * 0.1f, float(i % 20), 0.0f);
            creature->SetAreaId(area->m_idSelf);
            area->AddObjectToArea(creature->m_idSelf, 0);
            if (i == 0) {
                CQVSPlayer* player = new CQVSPlayer(1);
                player->m_oidNWSObject = creature->m_idSelf;
                server.Internal()->m_lPlayerList.AddTail(player);
            }
        }
    }
    ~World() {
        area->ClearObjects();
        delete area;
    }
};

void BM_BudgeCreatures200(benchmark::State& state) {
    World world;
    const Vector centre(50.0f, 10.0f, 0.0f);
    for (auto _ : state) {
        world.area->BudgeCreatures(centre, Vector(48.0f, 8.0f, 0.0f), Vector(52.0f, 12.0f, 1.0f), 0x7F000000,
                                   0);
    }
}
BENCHMARK(BM_BudgeCreatures200)->Unit(benchmark::kMicrosecond);

void BM_PlayVisualEffect200(benchmark::State& state) {
    World world;
    const Vector point(50.0f, 10.0f, 0.0f);
    for (auto _ : state) {
        world.area->PlayVisualEffect(3, point);
    }
}
BENCHMARK(BM_PlayVisualEffect200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
