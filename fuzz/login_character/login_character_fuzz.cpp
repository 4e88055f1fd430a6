// A login with the client's own character file. Input: one byte, then the
// file. The client reads the file from its temporary folder ("TEMP:") or,
// for the name "test", from its local vault, and sends it in a login frame
// (bit 0 of the first byte picks the name, bit 1 the frame's minor 1 or 19);
// the frame reaches the server through its routing on the first byte, as a
// connected player's, and the server makes the player's creature from it
// and finishes the login in the running demo module. The creature and the
// events the login queued then go.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzDemoServer.h"
#include "CGameObject.h"
#include "CNetLayer.h"
#include "CQVCMessage.h"
#include "CQVSPlayer.h"
#include "CServerAIMaster.h"

namespace {

const uint32_t kPlayer = 4;

// Keeps the one frame the client sends.
class CapturingNetLayer : public CNetLayer {
public:
    int SendMessageToPlayer(uint32_t, uint8_t* data, uint32_t length, uint32_t) override {
        frame.assign(data, data + length);
        return 1;
    }
    std::vector<uint8_t> frame;
};

struct World {
    World() {
        server.Start();
        if (!server.LoadModule("demo")) {
            std::abort();
        }
        player = new CQVSPlayer(kPlayer);
        server.App().m_lPlayerList.AddTail(player);
        message.SetNetLayer(&net);
    }
    qelfuzz::DemoServer server;
    CQVSPlayer* player = nullptr;
    CapturingNetLayer net;
    CQVCMessage message;
};

// Made at the first input and stopped by an exit handler registered after
// the start, so that it stops before the statics the start made go away.
World* g_world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 17)) {
        return 0;
    }
    if (g_world == nullptr) {
        g_world = new World();
        std::atexit([] { delete g_world; });
    }
    World& w = *g_world;
    const bool vault = data[0] & 1;
    qelfuzz::DemoServer::WriteAliasFile(vault ? "LOCALVAULT:test" : "TEMP:fzlogin",
                                        CQVSPlayer::kCharacterResourceType, data + 1, size - 1);
    w.net.frame.clear();
    if (!w.message.SendPlayerToServerLogin_LoginLocalCharacter(CResRef(vault ? "test" : "fzlogin"),
                                                              (data[0] >> 1) & 1) ||
        w.net.frame.empty()) {
        return 0;
    }
    CNetLayerPlayerInfo* info = w.server.App().m_pNetLayer->GetPlayerInfo(kPlayer);
    info->m_bPlayer = 1;
    info->m_bSysAdmin = 0;
    w.server.App().HandleMessage(kPlayer, w.net.frame.data(), static_cast<uint32_t>(w.net.frame.size()), 0);
    // The character goes from the object table; the player keeps no pointer.
    CQVSPlayer::DestroyCharacterObject(w.player->GetGameObject());
    w.player->SetGameObject(nullptr);
    w.player->m_oidPCObject = CGameObject::INVALID_OBJECT_ID;
    w.player->m_nLoginState = 0;
    w.server.App().m_pServerAIMaster->ClearEventQueue();
    return 0;
}
