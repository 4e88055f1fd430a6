#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CGameObject.h"
#include "CNetLayer.h"
#include "CQVReentrantServerStats.h"
#include "CQVSModule.h"
#include "CServerQelAppServices.h"
#include "CQVSObject.h"
#include "CQelBase.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace {

// The game started the production way on the folder the demo-data writer
// makes: the base object with the folder's aliases, the application
// manager with its real client and server, the client's services started
// and initialised. Nothing else is installed.
class NewGame : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const std::string folder = m_env.Root().Join("gamedata");
        const std::string command = std::string(QEL_DEMODATA_PROGRAM) + " '" + folder + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(m_cwd.Enter(folder));
        PVXPathCase::Clear();
        g_pQelBase = new CQelBase();
        g_pQelBase->LoadAliases("qvMirel2.ini");
        g_pAppManager = new CAppManager();
        m_client = g_pAppManager->m_pClient;
        ASSERT_EQ(m_client->StartServices(0, "", "", "", 0), 0);
        m_client->Initialize();
        m_started = true;
    }
    void TearDown() override {
        if (m_started) {
            g_pAppManager->DestroyServer();
            m_client->Uninitialize();
            m_client->StopServices();
        }
        delete g_pAppManager;
        g_pAppManager = nullptr;
        delete g_pQelBase;
        g_pQelBase = nullptr;
        EXPECT_TRUE(m_cwd.Leave());
        PVXPathCase::Clear();
    }
    // One pass of the frame loop: the client's frame, then the server's.
    void Frame() {
        EXPECT_EQ(m_client->MainLoop(), 0);
        if (CServerQelApp* server = g_pAppManager->m_pServer) {
            EXPECT_EQ(server->MainLoop(), 0);
        }
    }
    CServerQelAppInternal* Server() {
        return g_pAppManager->m_pServer != nullptr ? g_pAppManager->m_pServer->m_pcInternal : nullptr;
    }

    qeltest::IsolatedEnvironment m_env;
    qeltest::WorkingFolder m_cwd;
    CClientQelApp* m_client = nullptr;
    bool m_started = false;
};

// The title menu's new game: the server is made, the module loads in stages
// while the client follows the stall, and the demo area's objects stand
// under their ids and tags; the client's run command starts the module.
TEST_F(NewGame, DemoModuleLoadsAndRuns) {
    ASSERT_EQ(g_pAppManager->m_pServer, nullptr);
    ASSERT_EQ(m_client->StartNewGame(CQelString("demo")), 1);
    ASSERT_NE(Server(), nullptr);
    int frames = 0;
    while (frames < 50 && Server() != nullptr && Server()->m_nServerMode != CServerQelAppInternal::SERVER_MODE_LOADED) {
        Frame();
        ++frames;
    }
    ASSERT_NE(Server(), nullptr) << "the load failed and the client returned to the main menu";
    ASSERT_EQ(Server()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_LOADED) << frames << " frames";
    Frame();
    EXPECT_EQ(g_pAppManager->m_pServerStats->m_bActive, 0) << "the client ended the stall";
    EXPECT_EQ(m_client->GetAreaNotReadyToDisplay(), 1);

    // The server reaches the client party through hooks the client installs.
    const CServerQelAppServices& services = g_cServerQelAppServices;
    EXPECT_TRUE(services.GetPartySlotCount != nullptr && services.GetPartySlot != nullptr &&
                services.GetFollowSlot != nullptr && services.GetFollowTrail != nullptr &&
                services.RecalculateFollowPoint != nullptr && services.GetFormationAnchor != nullptr &&
                services.GetFollowRange != nullptr);

    CQVSModule* module = Server()->GetModule();
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(Server()->GetModuleName().CStr(), "demo");
    for (const char* tag : {"door01", "door02", "chest01", "trig01", "enc01", "wp_start", "wp_east", "snd01"}) {
        const uint64_t id = module->FindObjectByTagOrdinal(CQelString(tag), 0);
        CGameObject* object = Server()->GetGameObject(id);
        ASSERT_NE(object, nullptr) << tag;
        EXPECT_EQ(object->m_idSelf, id) << tag;
        ASSERT_NE(object->AsQVSObject(), nullptr) << tag;
        EXPECT_STREQ(object->AsQVSObject()->m_sTag.CStr(), tag);
    }

    // What the client's status handler sends once the module is loaded.
    std::string run = "sModule.Run";
    ASSERT_EQ(m_client->GetNetLayer()->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER,
                                                           reinterpret_cast<uint8_t*>(run.data()),
                                                           static_cast<uint32_t>(run.size()), 0),
              1);
    Frame();
    EXPECT_EQ(Server()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_RUNNING);
    for (int i = 0; i < 10; ++i)
        Frame();

    // The pause key: the toggle at the end of the client's frame pauses the
    // server, which tells the client; a second press lowers both again.
    for (int on : {1, 0}) {
        m_client->SetPausedByCombat(on, 4, 0);
        EXPECT_EQ(m_client->GetTogglePauseAtEndOfFrame(), 1);
        Frame();
        EXPECT_EQ(Server()->GetPauseState(2), on);
        EXPECT_EQ(m_client->GetPauseState(2), on ? 2 : 0);
        EXPECT_EQ(m_client->GetWorldTimer()->m_bPaused, on);
    }
}

}  // namespace
