// The mini-game's frame: CQVMiniGame::Update for a player, 30 enemies and
// 40 obstacles on their tracks (no scripts, no hit tests; the budget is
// 0.2 ms), against the baseline of the same objects' own updates called
// straight from a plain list (no object table, no deferred deletions, no
// list walks, no room tracking).
// The frame's hit tests: CQVMiniGame::DoHitCheck for 200 bullets in flight
// against the player, 30 enemies of 3 models each and 40 obstacles, all
// with box meshes, every bullet passing through each target's bounding
// sphere but missing its mesh (so every test runs to the geometry and no
// state changes; the budget is 2 ms), against the baseline of the same
// part tests called straight over plain lists of models and segments (no
// object table, no behaviours, no list walks, no bump tests).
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
#include "CQVCMiniGameModels.h"
#include "CQVMGBehaviorBullet.h"
#include "../PairTimer.h"
#include "../../tests/libsource/OZMARA/SceneModelBuilder.h"
#include "NewCOzmObject.h"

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
    InstallMiniGameModels([](const char*) -> COzmObject* { return new HookedModel(); });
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

constexpr int kBullets = 200;
constexpr int kModelsPerEnemy = 3;

// A box of side 1 round the origin as twelve triangles under "hull".
void BoxModel(const char* name) {
    if (BinaryFindModel(name) != nullptr)
        return;
    scenetest::ModelBuilder b(name);
    MdlNode* root = b.Dummy("root");
    const float h = 0.5f;
    scenetest::SetMesh(b.Add(new MdlNodeTriMesh, "hull", root),
                       {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
                       {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}});
}

// The model standing still at the point this frame.
void Place(COzmObject* model, const Vector& at) {
    model->SetPosition(at);
    model->Animate(0.0f);
}

void BM_MiniGameHitCheck(benchmark::State& state) {
    g_bDisableSound = 1;
    BoxModel("bm_box");
    CQVMiniGameServices& s = g_cQVMiniGameServices;
    s.GetObjectArray = [] { return &g_cTable; };
    InstallMiniGameModels();
    CQVMiniGame game(nullptr);
    std::vector<COzmObject*> targets;
    CQVMiniPlayer* player = game.SetPlayer({CResRef("bm_box")}, {0}, CResRef());
    Place(OzmObjectOf(player->GetModel(0)), Vector(-10.0f, 0.0f, 0.0f));
    targets.push_back(OzmObjectOf(player->GetModel(0)));
    std::vector<CResRef> models(kModelsPerEnemy, CResRef("bm_box"));
    for (int i = 0; i < kEnemies; ++i) {
        CQVMiniEnemy* enemy = game.AddEnemy(models, {0, 0, 0}, CResRef());
        for (int m = 0; m < kModelsPerEnemy; ++m) {
            Place(OzmObjectOf(enemy->GetModel(m)),
                  Vector(static_cast<float>(i) * 4.0f, 10.0f + static_cast<float>(m) * 2.0f, 0.0f));
            targets.push_back(OzmObjectOf(enemy->GetModel(m)));
        }
    }
    for (int i = 0; i < kObstacles; ++i) {
        CQVMGObstacle* obstacle =
            game.AddObstacle(CResRef("bm_box"), Vector(static_cast<float>(i) * 3.0f, 30.0f, 0.0f));
        COzmObject* model = OzmObjectOf(obstacle->GetModel());
        Place(model, model->GetPosition());
        targets.push_back(model);
    }
    // Each bullet crosses the sphere of one target, a corner's breadth
    // beside its box.
    struct Segment {
        Vector from, to;
    };
    std::vector<Segment> segments;
    CQVMGBullet record;
    record.m_fLifeSpan = 1000.0f;
    record.m_nTargetType = 3;
    for (int i = 0; i < kBullets; ++i) {
        const Vector centre = targets[static_cast<size_t>(i) % targets.size()]->GetPosition();
        COzmObject* bullet = NewCOzmObject("bm_box", "", nullptr, nullptr);
        bullet->SetBehavior(new CQVMGBehaviorBullet(bullet, 255, record));
        const Segment step{centre + Vector(0.6f, 0.6f, -1.0f), centre + Vector(0.6f, 0.6f, 1.0f)};
        Place(bullet, step.from);
        bullet->SetPosition(step.to);
        game.AddBullet(MiniGameModelOf(bullet));
        segments.push_back(step);
    }
    std::vector<COzmPart*> roots;
    for (COzmObject* target : targets)
        roots.push_back(target->GetPart("root"));
    qelbench::PairTimer timer;
    int hits = 0;
    for (auto _ : state) {
        state.SetIterationTime(timer.Ours([&] { game.DoHitCheck(); }));
        timer.Baseline([&] {
            Vector point;
            for (const Segment& step : segments)
                for (size_t t = 0; t < targets.size(); ++t)
                    hits += targets[t]->HitCheckPart(roots[t], step.from, step.to, &point, nullptr) != nullptr;
        });
    }
    if (game.GetBulletCount() != kBullets || hits != 0)
        state.SkipWithError("a bullet hit");
    timer.Report(state);
    g_cQVMiniGameServices = CQVMiniGameServices();
}
BENCHMARK(BM_MiniGameHitCheck)->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
