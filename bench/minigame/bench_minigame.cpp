// The mini-game's frame: CQVMiniGame::Update for a player, 30 enemies and
// 40 obstacles on their tracks (no scripts, no hit tests; the budget is
// 0.2 ms), against the baseline of the same objects' own updates called
// straight from a plain list (no object table, no deferred deletions, no
// list walks, no room tracking).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "COzmObject.h"
#include "CQVMGObstacle.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "CQelSound.h"
#include "../PairTimer.h"

namespace {

constexpr int kEnemies = 30;
constexpr int kObstacles = 40;
constexpr float kFrame = 1.0f / 60.0f;

// A model whose every track has its hook where the track stands.
class HookedModel : public COzmObject {
public:
    int GetPartPosition(const char* part, Vector& position, Quaternion& orientation) override {
        if (std::strcmp(part, "modelhook") != 0)
            return 0;
        position = GetPosition();
        orientation = Quaternion();
        return 1;
    }
};

CQVMiniGameObjectArray g_cTable;

void BM_MiniGameUpdate(benchmark::State& state) {
    g_bDisableSound = 1;
    g_cQVMiniGameServices.GetObjectArray = [] { return &g_cTable; };
    g_cQVMiniGameServices.NewModel = [](const char*) -> COzmObject* { return new HookedModel(); };
    g_cQVMiniGameServices.GetSceneRoomAt = [](CQVCArea*, const Vector&) { return 0; };
    CQVMiniGame game(nullptr);
    std::vector<CQVMiniGameObject*> objects;
    objects.push_back(game.SetPlayer({CResRef("mg_ship")}, {1}, CResRef("mg_track")));
    for (int i = 0; i < kEnemies; ++i)
        objects.push_back(game.AddEnemy({CResRef("mg_pod")}, {0}, CResRef("mg_track")));
    for (int i = 0; i < kObstacles; ++i)
        objects.push_back(game.AddObstacle(CResRef("mg_rock"), Vector(static_cast<float>(i), 0.0f, 0.0f)));
    game.Go();
    qelbench::PairTimer timer;
    for (auto _ : state) {
        state.SetIterationTime(timer.Ours([&] { game.Update(kFrame); }));
        timer.Baseline([&] {
            for (CQVMiniGameObject* object : objects)
                object->Update(kFrame);
        });
    }
    timer.Report(state);
    g_cQVMiniGameServices = CQVMiniGameServices();
}
BENCHMARK(BM_MiniGameUpdate)->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
