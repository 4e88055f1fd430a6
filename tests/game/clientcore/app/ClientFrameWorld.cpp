/*
 * Builds a client world for frame tests and takes it down again. The constructor installs a
 * hand-driven clock, starts the client's object services and points the shell's server hooks at
 * this object; after that Frame moves the clock and runs MainLoop once. Hooks and clock are plain
 * functions that reach their data through file statics, so only one world may exist at a time.
 */
#include "ClientFrameWorld.h"

#include "CClientShellServices.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCMessage.h"
#include "CQVGuiManager.h"
#include "PVXPerformanceCounter.h"

namespace clientframetest {

namespace {

uint64_t s_nNow = 0;
ClientFrameWorld* s_pWorld = nullptr;

}  // namespace

ClientFrameWorld::ClientFrameWorld() : m_pServer(new PauseServer()) {
    s_nNow = 1000000;
    PVX::SetPerformanceCounterSource([] { return s_nNow; }, 1000000);
    s_pWorld = this;
    App()->StartObjectServices();
    // The player-to-server sender the service start makes.
    App()->m_pQVCMessage = new CQVCMessage();
    g_cClientShellServices.GetServer = []() -> CServerQelApp* { return s_pWorld->m_pServer; };
    g_cClientShellServices.GetReentrantServerStats = []() -> CQVReentrantServerStats* { return &s_pWorld->m_cStats; };
    g_cClientShellServices.DestroyServer = [] {
        delete s_pWorld->m_pServer;
        // Cleared so that the destructor's delete does nothing if the client has already destroyed
        // the server.
        s_pWorld->m_pServer = nullptr;
        ++s_pWorld->m_nServersDestroyed;
    };
}

ClientFrameWorld::~ClientFrameWorld() {
    // Stops the services while the message sender, the server and the hooks still exist.
    App()->StopObjectServices();
    delete App()->m_pQVCMessage;
    App()->m_pQVCMessage = nullptr;
    delete m_pServer;
    g_cClientShellServices = CClientShellServices{};
    s_pWorld = nullptr;
    PVX::SetPerformanceCounterSource(nullptr, 0);
}

void ClientFrameWorld::Advance(double seconds) {
    // Adding 0.5 rounds to the nearest microsecond: 0.02 seconds gives 20000 even if the product
    // falls slightly short.
    s_nNow += static_cast<uint64_t>(seconds * 1000000.0 + 0.5);
}

int ClientFrameWorld::Frame(double seconds) {
    Advance(seconds);
    return m_cClient.MainLoop();
}

uint64_t ClientFrameWorld::Enter(CGameObject* object, uint64_t serverId) {
    uint64_t id = serverId;
    App()->m_pGameObjectArray->AddExternalObject(id, object, 0);
    // Uses id as it stands after the call above, so object and return value agree with the table.
    object->SetId(id);
    return id;
}

void ClientFrameWorld::EnsureGui() {
    if (App()->m_pGuiManager == nullptr)
        App()->m_pGuiManager = new CQVGuiManager();
    if (App()->m_pInGameGui == nullptr)
        App()->m_pInGameGui = new CGuiInGame(App()->m_pGuiManager, App());
}

}  // namespace clientframetest
