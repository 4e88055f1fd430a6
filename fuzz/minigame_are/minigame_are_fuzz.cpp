// Loads the input as an area file and builds its mini-game from the
// "MiniGame" struct: the player with its speeds, tunnel and offsets, the
// enemies with their models and tracks, every follower's gun banks, the
// obstacles' scripts; then starts it, steers and fires, runs two updates
// (with their hit tests) and the death of every follower. Models are renderer objects without a model file,
// whose every track has its hook.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "COzmObject.h"
#include "CQVCMiniGameModels.h"
#include "CQVMGObstacle.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "CQelSound.h"
#include "CResGFF.h"

namespace {

class HookedModel : public COzmObject {
public:
    int GetPartPosition(const char* part, Vector& position, Quaternion& orientation) override {
        if (std::strcmp(part, "modelhook") != 0) {
            return 0;
        }
        position = GetPosition();
        orientation = Quaternion();
        return 1;
    }
};

CQVMiniGameObjectArray g_cFuzzTable;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    if (!gff.LoadGFFFromMemory(fileType, data, static_cast<uint32_t>(size)) || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    g_bDisableSound = 1;  // no sound device, no resource manager
    g_cQVMiniGameServices.GetObjectArray = [] { return &g_cFuzzTable; };
    InstallMiniGameModels([](const char*) -> COzmObject* { return new HookedModel(); });
    CQVMiniGame* game = new CQVMiniGame(nullptr);
    game->AddTrack(CResRef("mg_track"), Vector(1.0f, 2.0f, 3.0f));
    game->AddObstacle(CResRef("mg_rock"), Vector(0.0f, 0.0f, 0.0f));
    if (game->LoadFromGff(&gff, &top)) {
        game->Go();
        game->UpdateAxis(Vector(1.0f, -1.0f, 1.0f), 0.1f);
        game->UpdateMouse(1.0f, -1.0f, 0.1f);
        game->Control(0.1f);
        if (CQVMiniPlayer* player = game->GetPlayer()) {
            player->Fire();
        }
        game->Update(0.1f);
        for (int i = game->GetEnemyCount(); i-- > 0;) {
            if (CQVMiniEnemy* enemy = game->GetEnemy(i)) {
                enemy->AdjustHitPoints(-enemy->GetHitPoints() - 1);
            }
        }
        if (CQVMiniPlayer* player = game->GetPlayer()) {
            player->OnHitObstacle(1);
        }
        game->Update(0.1f);
    }
    delete game;
    g_cQVMiniGameServices = CQVMiniGameServices();
    return g_cFuzzTable.GetNumObjects() == 0 ? 0 : (__builtin_trap(), 0);
}
