// Hands the input to the server's reader of the player's frames, as a frame
// of a connected player whose creature exists, with the server in the mode
// the first byte names; with the first byte's top bit set the rest is read
// as the character file a client sent instead. Bit 2 of the first byte
// turns the debug mode on, so that the developer commands and object edits
// act; those find a module whose area holds the player's creature. The frame
// reaches its reader through the server's routing on its first byte: bit 3
// of the first byte takes the connection's player flag away, bit 4 gives it
// the administrator flag (it has no administrator record).
#include <cstdint>
#include <vector>

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

const uint32_t kPlayer = 3;

struct World {
    // A server started the way the application manager starts one.
    World() : server(new CServerQelApp()) {
        server->StartServices();
        app = server->m_pcInternal;
        player = new CQVSPlayer(kPlayer);
        app->m_lPlayerList.AddHead(player);
        creature = new CQVSCreature();
        // The creature stands in the area before a player steers it (a
        // player's creature would wait for its client to load the area).
        area = new CQVSArea();
        app->m_pGameObjectArray->AddInternalObject(area->m_idSelf, area, 0);
        module = new CQVSModule(CQelString("fuzz"), 0);
        app->m_pGameObjectArray->AddInternalObject(module->m_idSelf, module, 0);
        module->m_oidArea = area->m_idSelf;
        creature->AddToArea(area, 5.0f, 5.0f, 0.0f, 0, 0);
        player->SetGameObject(creature);
        player->m_nCharacterType = CQVSPlayer::CHARACTER_LOCAL;
        g_cServerQelAppServices.GetCheatsTurnedOn = [] { return 1; };
    }

    // What a run left in the area besides the creature goes, and so do the
    // events it queued; the creature's own state is made whole again.
    void Reset() {
        creature->ClearAllActions(1);
        app->m_pServerAIMaster->ClearEventQueue();
        std::vector<uint64_t> ids;
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            if (area->m_aGameObjects[i] != creature->m_idSelf) {
                ids.push_back(area->m_aGameObjects[i]);
            }
        }
        for (uint64_t id : ids) {
            delete app->GetGameObject(id);
        }
        creature->ClearAllEffects(0);
        creature->m_bPlotObject = 0;
    }

    CServerQelApp* server;
    CServerQelAppInternal* app;
    CQVSPlayer* player;
    CQVSCreature* creature;
    CQVSArea* area;
    CQVSModule* module;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < 1 || size > (1u << 17)) {
        return 0;
    }
    if (data[0] & 0x80) {
        CQVSCreature creature;
        CQVSPlayer::ReadCharacterFile(&creature, data + 1, static_cast<uint32_t>(size - 1));
        return 0;
    }
    world->app->m_nServerMode = static_cast<int16_t>(data[0] % 3);
    world->app->m_nShutdownWait = 0;
    world->player->m_nLoginState = data[0] & 1;
    world->app->m_nDebugMode = (data[0] >> 2) & 1;
    std::vector<uint8_t> frame(data + 1, data + size);
    // Only the developer families see the module: the session readers would
    // otherwise save and load games.
    const bool developer = frame.size() > 1 && (frame[1] == 5 || frame[1] == 15);
    world->app->m_oidModule = developer ? world->module->m_idSelf : CGameObject::INVALID_OBJECT_ID;
    CNetLayerPlayerInfo* info = world->app->m_pNetLayer->GetPlayerInfo(kPlayer);
    info->m_bPlayer = (data[0] >> 3) & 1 ? 0 : 1;
    info->m_bSysAdmin = (data[0] >> 4) & 1;
    world->app->HandleMessage(kPlayer, frame.data(), static_cast<uint32_t>(frame.size()), 0);
    // Commands queue actions and events that no AI pass runs here; each run
    // starts empty.
    world->Reset();
    return 0;
}
