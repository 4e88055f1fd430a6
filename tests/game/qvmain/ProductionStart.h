#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CQelBase.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace qeltest {

// The game started the production way on the demo data: the application
// manager with its client and server, the client's services started and
// initialised, then the client's new game on the demo module, run until the
// module is loaded. The test installs nothing.
class ProductionStart : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const std::string folder = m_env.Root().Join("gamedata");
        const std::string command = std::string(QEL_DEMODATA_PROGRAM) + " '" + folder + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_NO_FATAL_FAILURE(AddGameData(folder));
        ASSERT_TRUE(m_cwd.Enter(folder));
        PVXPathCase::Clear();
        g_pQelBase = new CQelBase();
        g_pQelBase->LoadAliases("qvMirel2.ini");
        g_pAppManager = new CAppManager();
        m_client = g_pAppManager->m_pClient;
        ASSERT_EQ(m_client->StartServices(0, "", "", "", 0), 0);
        m_client->Initialize();
        m_started = true;
        if (!StartsGame()) {
            return;
        }
        ASSERT_EQ(m_client->StartNewGame(CQelString("demo")), 1);
        for (int frame = 0; frame < 60 && Server() != nullptr; ++frame) {
            Frame();
            if (Server()->m_nServerMode == CServerQelAppInternal::SERVER_MODE_LOADED) {
                break;
            }
        }
        ASSERT_NE(Server(), nullptr);
        ASSERT_EQ(Server()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_LOADED);
        Frame();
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
    void Frame() {
        EXPECT_EQ(m_client->MainLoop(), 0);
        if (CServerQelApp* server = g_pAppManager->m_pServer) {
            EXPECT_EQ(server->MainLoop(), 0);
        }
    }
    // Whether the set-up starts the demo game after the client's start.
    virtual bool StartsGame() { return true; }
    // Files a test adds to the game data before the start.
    virtual void AddGameData(const std::string&) {}
    static CServerQelAppInternal* Server() {
        return g_pAppManager->m_pServer != nullptr ? g_pAppManager->m_pServer->m_pcInternal : nullptr;
    }

    qeltest::IsolatedEnvironment m_env;
    qeltest::WorkingFolder m_cwd;
    CClientQelApp* m_client = nullptr;
    bool m_started = false;
};

}  // namespace qeltest
