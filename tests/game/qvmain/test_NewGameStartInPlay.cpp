// The new-game start that character generation makes, on the running
// client and the demo data: its thirteen steps in order, the bytes it sends
// the server, what it leaves on the new server, and its failures, which
// leave no server behind and keep the player on the class selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiMessageBox.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "PVXPaths.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

struct StepLog {
    std::vector<int> steps;
    // The server's receive area write index before the connection step.
    uint32_t writeBefore7 = 0;
};
StepLog* g_pStepLog = nullptr;

CNetLayer* ServerNet() {
    CServerQelApp* server = g_pAppManager != nullptr ? g_pAppManager->m_pServer : nullptr;
    return server != nullptr ? server->m_pcInternal->m_pNetLayer : nullptr;
}

// The payloads of the frames placed in the layer's area from index on.
std::vector<std::string> FramesFrom(const CNetLayer& net, uint32_t index) {
    std::vector<std::string> frames;
    while (index < net.m_nWriteIndex) {
        uint32_t length = 0;
        std::memcpy(&length, net.m_aReceiveArea + index, 4);
        frames.emplace_back(reinterpret_cast<const char*>(net.m_aReceiveArea + index + 4), length);
        index += CNetLayer::FrameSize(length);
    }
    return frames;
}

class NewGameStart : public NewGame {
protected:
    void SetUp() override {
        NewGame::SetUp();
        m_candidate = CQVGuiClassSelection::NewCandidate(0, 1);
        m_candidate->m_pStats->m_nBasePsiPoints = 6;
        m_selection = new CQVGuiClassSelection(m_client->GetQVGuiManager(), CQelString("001grl"));
        m_selection->SetPickedCandidate(m_candidate);
        m_client->GetQVGuiManager()->AddPanel(m_selection,
                                              CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
        g_pStepLog = &m_log;
        g_pfnNewGameStep = [](int step) {
            g_pStepLog->steps.push_back(step);
            if (step == 7 && ServerNet() != nullptr)
                g_pStepLog->writeBefore7 = ServerNet()->m_nWriteIndex;
        };
    }
    void TearDown() override {
        g_pfnNewGameStep = nullptr;
        g_pStepLog = nullptr;
        NewGame::TearDown();
        delete m_candidate;
    }
    // The file the character file of "TEMP:temp" is written to.
    static std::string CharacterFilePath() {
        const CQelString path = g_pQelBase->m_pcAliasList->ResolveFileName(CQelString("TEMP:temp"), 2015);
        std::string real;
        PVX::TranslatePathText(path.CStr(), real);
        return real;
    }

    StepLog m_log;
    CQVCCreature* m_candidate = nullptr;
    CQVGuiClassSelection* m_selection = nullptr;
};

TEST_F(NewGameStart, ThirteenStepsConnectAndLoadTheModule) {
    m_client->GetClientOptions()->m_nGameCompleted = 1;
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    const int unpauseable = gui->m_nGlobalUnpauseable;
    ASSERT_EQ(m_selection->BeginPlayGame(), 1);

    EXPECT_EQ(m_log.steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    ASSERT_NE(ServerNet(), nullptr);
    const std::vector<std::string> frames = FramesFrom(*ServerNet(), m_log.writeBefore7);
    ASSERT_EQ(frames.size(), 3u);
    // The connect request of a player (type 16) under the client's name.
    const std::string name = m_client->GetClientName().CStr();
    EXPECT_EQ(frames[0].substr(0, 5), "XQCSU");
    EXPECT_EQ(static_cast<uint8_t>(frames[0][7]), 16);
    EXPECT_EQ(frames[0].substr(frames[0].size() - name.size()), name);
    // The status request, major 1, minor 0, no payload.
    ASSERT_GE(frames[1].size(), 3u);
    EXPECT_EQ(frames[1].substr(0, 3), std::string("p\x01\x00", 3));
    // The administrator frame, without a terminator.
    EXPECT_EQ(frames[2], "sModule.Load 001grl");
    EXPECT_EQ(frames[2].size(), 19u);

    // What the start leaves behind.
    CQVGlobalVariableTable* globals = g_pAppManager->m_pServer->GetGlobalVariableTable();
    const std::pair<const char*, int> seeded[] = {
        {"G_PC_LEVEL", 1}, {"G_PC_Align_Val", 50}, {"GBL_GAME_COMPLETE", 1}};
    for (const auto& [global, value] : seeded) {
        char got = 0;
        EXPECT_EQ(globals->GetValueNumber(CQelString(global), got), 1) << global;
        EXPECT_EQ(got, value) << global;
    }
    EXPECT_EQ(m_candidate->m_pStats->m_nBasePsiPoints, 0);
    std::ifstream in(CharacterFilePath(), std::ios::binary);
    ASSERT_TRUE(in.good()) << CharacterFilePath();
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.substr(0, 4), "QIC ");
    EXPECT_EQ(m_client->GetPlayerCharacterSet(), 1);
    EXPECT_STREQ(m_client->GetPlayerCharacterName().CStr(), "temp");
    EXPECT_TRUE(m_selection->GetFlag(CQVGuiPanel::kDeletePending));
    EXPECT_EQ(m_client->GetInputClass(), 0);
    EXPECT_EQ(m_client->GetLoadScreenVisible(), 1);
    EXPECT_EQ(gui->m_nGlobalUnpauseable, unpauseable + 1);
}

// Each failed step: the start answers 0, no server is left, no connect is
// left pending, the un-pauseable count and the character name are as
// before, and the class selection stays for another pick.
TEST_F(NewGameStart, FailedStepsLeaveNoServerAndKeepTheClassSelection) {
    struct Case {
        const char* what;
        int failsAt;
    };
    const Case cases[] = {{"the server does not start", 4},
                          {"the character file cannot be written", 6},
                          {"the client has no net layer", 7}};
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    const int unpauseable = gui->m_nGlobalUnpauseable;
    CServerQelApp* (*const newServer)() = CAppManager::s_pfnNewServer;
    CNetLayer* const net = m_client->m_pcInternal->m_pNetLayer;
    for (const Case& c : cases) {
        m_log.steps.clear();
        const std::string file = CharacterFilePath();
        if (c.failsAt == 4) {
            CAppManager::s_pfnNewServer = [] {
                class FailingServer : public CServerQelApp {
                public:
                    int Initialize() override {
                        CServerQelApp::Initialize();
                        return 0;
                    }
                };
                return static_cast<CServerQelApp*>(new FailingServer());
            };
        } else if (c.failsAt == 6) {
            // A folder where the file should go.
            std::filesystem::remove(file);
            ASSERT_TRUE(std::filesystem::create_directories(file)) << file;
        } else {
            m_client->m_pcInternal->m_pNetLayer = nullptr;
        }
        EXPECT_EQ(m_selection->BeginPlayGame(), 0) << c.what;
        CAppManager::s_pfnNewServer = newServer;
        m_client->m_pcInternal->m_pNetLayer = net;
        if (c.failsAt == 6)
            std::filesystem::remove(file);
        ASSERT_FALSE(m_log.steps.empty()) << c.what;
        EXPECT_EQ(m_log.steps.back(), c.failsAt) << c.what;
        EXPECT_EQ(g_pAppManager->m_pServer, nullptr) << c.what;
        EXPECT_EQ(m_client->GetNetLayer()->m_bConnecting, 0) << c.what;
        EXPECT_EQ(gui->m_nGlobalUnpauseable, unpauseable) << c.what;
        EXPECT_EQ(m_client->GetPlayerCharacterSet(), 0) << c.what;
        EXPECT_FALSE(m_selection->GetFlag(CQVGuiPanel::kDeletePending)) << c.what;
        EXPECT_TRUE(m_client->GetQVGuiManager()->PanelExists(m_selection)) << c.what;
        // The warning box is up; it is closed for the next case.
        CQVGuiManager* manager = m_client->GetQVGuiManager();
        if (gui->m_pMessageBox != nullptr) {
            EXPECT_EQ(manager->GetTopModalPanel(), gui->m_pMessageBox) << c.what;
            manager->RemovePanel(gui->m_pMessageBox);
        }
    }
    // The player picks again and the game starts; a connect left pending
    // toward an earlier server does not stand in the way.
    m_client->GetNetLayer()->m_bConnecting = 1;
    m_log.steps.clear();
    EXPECT_EQ(m_selection->BeginPlayGame(), 1);
    EXPECT_EQ(m_log.steps.size(), 13u);
    EXPECT_NE(g_pAppManager->m_pServer, nullptr);
}

// From the generation screen: the sub-panels and the screen go, the game
// starts for the candidate, and the class selection goes with it.
TEST_F(NewGameStart, TheGenerationScreenStartsThePickedCandidate) {
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    auto* screen = new CQVGuiMainCharGen(manager, m_candidate, m_selection);
    manager->AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    EXPECT_EQ(screen->GetUnfoundTagCount(), 0);
    screen->AbilitiesChanged();
    // Eights everywhere: the demo's first class has a hit die of 10 and no
    // save or armour tables.
    const std::pair<CQVGuiMainCharGen::Label, const char*> shown[] = {
        {CQVGuiMainCharGen::kVitality, "9"},   {CQVGuiMainCharGen::kDefence, "9"},
        {CQVGuiMainCharGen::kStrScore, "8"},   {CQVGuiMainCharGen::kChaScore, "8"},
        {CQVGuiMainCharGen::kFortitude, "-1"}, {CQVGuiMainCharGen::kReflex, "-1"},
        {CQVGuiMainCharGen::kWill, "-1"}};
    for (const auto& [label, text] : shown)
        EXPECT_STREQ(screen->GetLabel(label).GetText().CStr(), text) << label;
    EXPECT_EQ(screen->BeginPlayGame(), 1);
    EXPECT_TRUE(screen->GetFlag(CQVGuiPanel::kDeletePending));
    EXPECT_TRUE(m_selection->GetFlag(CQVGuiPanel::kDeletePending));
    EXPECT_EQ(m_log.steps.size(), 13u);
    Frame();
    EXPECT_FALSE(manager->PanelExists(screen));
    EXPECT_FALSE(manager->PanelExists(m_selection));
}

}  // namespace
