// Hands the input to the server's end of the administrator text channel as
// a frame of a connected administrator, with the server in the mode the
// first byte names.
#include <cstdint>
#include <vector>

#include "CNetLayer.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQVSSysAdmin.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"

namespace {

struct World {
    // A server started the way the application manager starts one.
    World() : server(new CServerQelApp()) {
        server->StartServices();
        app = server->m_pcInternal;
        // The connection is the administrator and a player, as the client's is.
        CNetLayerPlayerInfo* info = app->m_pNetLayer->GetPlayerInfo(0);
        info->m_bSysAdmin = 1;
        info->m_bPlayer = 1;
        app->m_lSysAdminList.AddHead(new CQVSSysAdmin(0));
        app->m_lPlayerList.AddHead(new CQVSPlayer(0));
    }

    CServerQelApp* server;
    CServerQelAppInternal* app;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < 1 || size > (1u << 17)) {
        return 0;
    }
    world->app->m_nServerMode = static_cast<int16_t>(data[0] % 3);
    std::vector<uint8_t> frame(data + 1, data + size);
    world->app->m_pQVSMessage->HandleServerAdminToServerMessage(0, frame.data(),
                                                                static_cast<uint32_t>(frame.size()));
    return 0;
}
