// Hands the input to the server's reader of the player's frames, as a frame
// of a connected player whose creature exists, with the server in the mode
// the first byte names; with the first byte's top bit set the rest is read
// as the character file a client sent instead.
#include <cstdint>
#include <vector>

#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"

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
        player->SetGameObject(creature);
        player->m_nCharacterType = CQVSPlayer::CHARACTER_LOCAL;
    }

    CServerQelApp* server;
    CServerQelAppInternal* app;
    CQVSPlayer* player;
    CQVSCreature* creature;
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
    std::vector<uint8_t> frame(data + 1, data + size);
    world->app->m_pQVSMessage->HandlePlayerToServerMessage(kPlayer, frame.data(),
                                                           static_cast<uint32_t>(frame.size()));
    // Commands queue actions that no AI pass runs here; each run starts empty.
    world->creature->ClearAllActions(1);
    return 0;
}
