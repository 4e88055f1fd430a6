#pragma once
// The game started the production way on the folder the demo-data writer
// makes: the base object with the folder's aliases, the application
// manager with its real client and server, the client's services started
// and initialised. Nothing else is installed. The new-game road helper
// starts the client's new game (a first-level character made by character
// generation's rules) and lets the client walk the road into the area.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientMsgSysAdmin.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CNetLayer.h"
#include "CGameObject.h"
#include "CItemRepository.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace newgame {

// The client's end of the administrator channel, recording the server's
// replies as text.
class RecordingSysAdmin : public CClientMsgSysAdmin {
public:
    int HandleServerToSysAdminMessage(uint32_t, uint8_t* frame, uint32_t size) override {
        replies.emplace_back(reinterpret_cast<const char*>(frame), size);
        return 1;
    }
    std::vector<std::string> replies;
};

class NewGame : public testing::Test {
protected:
    // video: the SDL video driver ("dummy"), or null for the display.
    void StartGame(const char* video) {
        if (video != nullptr) {
            setenv("SDL_VIDEODRIVER", video, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        const std::string folder = m_env.Root().Join("gamedata");
        const std::string command = std::string(QEL_DEMODATA_PROGRAM) + " '" + folder + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(m_cwd.Enter(folder));
        m_entered = true;
        PVXPathCase::Clear();
        g_pQelBase = new CQelBase();
        g_pQelBase->LoadAliases("qvMirel2.ini");
        g_pAppManager = new CAppManager();
        m_client = g_pAppManager->m_pClient;
        ASSERT_EQ(m_client->StartServices(0, "", "", "", 0), 0);
        m_client->Initialize();
        m_started = true;
        if (!m_enemySightedPause)
            m_client->GetClientOptions()->SetFeedbackFlag(CClientOptions::AUTOPAUSE_ENEMY_SIGHTED, 0);
        if (!m_statusSummaryBox)
            m_client->GetClientOptions()->SetFeedbackFlag(CClientOptions::FEEDBACK_STATUS_SUMMARY, 0);
    }
    void SetUp() override { StartGame("dummy"); }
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
        if (m_entered) {
            EXPECT_TRUE(m_cwd.Leave());
        }
        PVXPathCase::Clear();
    }
    // One pass of the frame loop: the client's frame, then the server's.
    virtual void Frame() {
        EXPECT_EQ(m_client->MainLoop(), 0);
        if (CServerQelApp* server = g_pAppManager->m_pServer) {
            EXPECT_EQ(server->MainLoop(), 0);
        }
    }
    CServerQelAppInternal* Server() {
        return g_pAppManager->m_pServer != nullptr ? g_pAppManager->m_pServer->m_pcInternal : nullptr;
    }
    // Replaces the client's administrator end by a recording one.
    RecordingSysAdmin* RecordAdmin() {
        auto* admin = new RecordingSysAdmin();
        delete m_client->m_pcInternal->m_pSysAdmin;
        m_client->m_pcInternal->m_pSysAdmin = admin;
        m_admin = admin;
        return admin;
    }
    // Runs frames until the administrator got the reply (at most 50).
    bool WaitForReply(const std::string& reply) {
        for (int i = 0; i < 50 && Server() != nullptr; ++i) {
            for (const std::string& got : m_admin->replies) {
                if (got == reply) {
                    return true;
                }
            }
            Frame();
        }
        return false;
    }
    int SendToServer(std::string frame) {
        return m_client->GetNetLayer()->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER,
                                                            reinterpret_cast<uint8_t*>(frame.data()),
                                                            static_cast<uint32_t>(frame.size()), 0);
    }
    CQVSPlayer* FirstPlayer() {
        CQelLinkedListNode* head = Server() != nullptr ? Server()->m_lPlayerList.GetHeadPos() : nullptr;
        return head != nullptr ? Server()->m_lPlayerList.GetAtPos(head) : nullptr;
    }
    // The first player's creature on the server.
    CQVSCreature* PlayerCreature() {
        CQVSPlayer* player = FirstPlayer();
        return player != nullptr ? player->GetCreature() : nullptr;
    }
    // The whole road into the demo area, as the client walks it from its
    // new game: the module loads and runs, the player logs in with the
    // character file character generation wrote, and the area shows, until
    // the client controls the player's creature.
    void EnterDemoArea(const char* module = "demo") {
        RecordAdmin();
        ASSERT_EQ(m_client->StartNewGame(CQelString(module)), 1);
        ASSERT_TRUE(WaitForReply(std::string("SServerStatus.ModuleRunning ") + module));
        for (int i = 0; i < 80 && (FirstPlayer() == nullptr ||
                                   FirstPlayer()->m_nLoginState != CQVSPlayer::LOGIN_IN_GAME ||
                                   m_client->GetPlayerCreature() == nullptr);
             ++i) {
            usleep(25000);
            Frame();
        }
        ASSERT_NE(FirstPlayer(), nullptr);
        ASSERT_EQ(FirstPlayer()->m_nLoginState, CQVSPlayer::LOGIN_IN_GAME);
        ASSERT_NE(m_client->GetPlayerCreature(), nullptr);
    }
    // The first player's creature on the server, or null.
    CQVSCreature* Player() {
        CGameObject* object = FirstPlayer() != nullptr ? FirstPlayer()->GetGameObject() : nullptr;
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    CItemRepository* PartyItems() { return g_pAppManager->m_pServer->GetPartyTable()->GetPartyItems(); }
    // Runs frames, 10 ms apart, until done() holds or n frames went by;
    // whether it holds.
    template <class F>
    bool FramesUntil(F done, int n = 400) {
        for (int i = 0; i < n && !done(); ++i) {
            usleep(10000);
            Frame();
        }
        return done();
    }
    // The server object of the demo area's tag, or null.
    CGameObject* ServerObject(const char* tag) {
        CQVSModule* module = Server() != nullptr ? Server()->GetModule() : nullptr;
        return module != nullptr ? Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString(tag), 0))
                                 : nullptr;
    }

    qeltest::IsolatedEnvironment m_env;
    qeltest::WorkingFolder m_cwd;
    CClientQelApp* m_client = nullptr;
    RecordingSysAdmin* m_admin = nullptr;
    bool m_entered = false;
    bool m_started = false;
    // Whether the game pauses on an enemy's sighting, as the player's
    // default settings have it. Off for checks that drive the game through
    // its own calls and expect it to run on; the road played on the display
    // keeps the player's default.
    bool m_enemySightedPause = false;
    // Whether the party's gains show in the status summary's box, which
    // pauses the game until it is closed, as the default settings have it.
    // Off, they only flash on the HUD.
    bool m_statusSummaryBox = false;
};

}  // namespace newgame
