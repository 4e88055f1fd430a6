/*
 * Checks the application manager against a faked server and client: what it owns, how it starts
 * and ends servers, and which function pointers it installs for other parts of the game. The
 * manager sits in the global g_pAppManager, made anew for each fixture test; a test that deletes
 * it also nulls the global. Later tests follow the pause state through a loss of focus, pair a
 * client's net layer with two servers in turn, and time the main loop, the last without a manager
 * of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CAchievements.h"
#include "CAppManager.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CERFFile.h"
#include "CNetLayer.h"
#include "CObjectTableManager.h"
#include "COzmaraInterface.h"
#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSPlayer.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CServerQelAppServices.h"
#include "Console.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "GetCheatsTurnedOn.h"
#include "KeyFileWriter.h"
#include "NewController.h"
#include "TempDir.h"
#include "WalkMeshModelText.h"
#include "WinMain.h"
#include "WorkingFolder.h"
#include "test_WinMainFakes.h"

using namespace shelltest;

namespace {

class AppManagerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Stored in the global because free functions such as DeactivateRenderWindow take no
        // manager argument and still have to reach its state.
        g_pAppManager = new CAppManager();
    }
};

// Indices 0 and 1 give two distinct table managers; an index past them gives null, so callers must
// check the result.
TEST_F(AppManagerTest, OwnsClientBufferAndTwoTableManagers) {
    CAppManager& manager = *g_pAppManager;
    EXPECT_NE(manager.m_pClient, nullptr);
    EXPECT_EQ(manager.m_pServer, nullptr);
    EXPECT_NE(manager.m_pTempBuffer, nullptr);
    EXPECT_NE(manager.GetObjectTableManager(0), nullptr);
    EXPECT_NE(manager.GetObjectTableManager(1), nullptr);
    EXPECT_NE(manager.GetObjectTableManager(0), manager.GetObjectTableManager(1));
    EXPECT_EQ(manager.GetObjectTableManager(2), nullptr);
}

// The result is 1 only when a table was there to free. Slots 96 and 1000 are out of range and slot
// 4 is empty, so they give 0; slot 5 gives 1 once, then 0, because its pointer is nulled.
TEST_F(AppManagerTest, RemovePlayerFreesOnlyFilledSlotsInRange) {
    CObjectTableManager& tables = *g_pAppManager->GetObjectTableManager(1);
    // The table and its array both come from new, as RemovePlayer takes care of freeing them.
    tables.m_pTables[5] = new CObjectTable{new uint32_t[4], 4};
    struct Case {
        unsigned slot;
        int expected;
    };
    const Case cases[] = {{96, 0}, {1000, 0}, {4, 0}, {5, 1}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(tables.RemovePlayer(c.slot), c.expected);
    }
    EXPECT_EQ(tables.m_pTables[5], nullptr);
}

// Creating a server over an installed one replaces it: after the failed start and the good one,
// two were created but one is live. Destroying with no server installed is allowed and changes
// nothing.
TEST_F(AppManagerTest, ServerLifecycle) {
    CAppManager& manager = *g_pAppManager;
    manager.DestroyServer();
    EXPECT_EQ(gServer.created, 0);

    gServer.initializeResult = 0;
    EXPECT_EQ(manager.CreateServer(0), 0);
    EXPECT_NE(manager.m_pServer, nullptr) << "a failed start leaves the server installed";
    gServer.initializeResult = 1;
    EXPECT_EQ(manager.CreateServer(0), 1);
    EXPECT_EQ(gServer.created, 2);
    EXPECT_EQ(gServer.live, 1);

    // A stall event armed by the server ends with it.
    manager.m_pServerStats->m_bActive = 1;
    manager.m_pServerStats->m_nKind = CQVReentrantServerStats::KIND_SAVED_MODULE_LOAD;
    manager.m_pServerStats->m_sModuleName = "demo";
    manager.DestroyServer();
    // The repeated call finds no server and must not count a second destruction.
    manager.DestroyServer();
    EXPECT_EQ(manager.m_pServer, nullptr);
    EXPECT_EQ(gServer.live, 0);
    EXPECT_EQ(manager.m_pServerStats->m_bActive, 0);
    EXPECT_EQ(manager.m_pServerStats->m_nKind, 0);
}

// Saves are packed and unpacked through the manager's one scratch buffer
// while it lives, made afresh when it was let go; without a manager the
// archive writer has a buffer of its own.
TEST_F(AppManagerTest, ArchivesArePackedThroughItsScratchBuffer) {
    CAppManager& manager = *g_pAppManager;
    EXPECT_EQ(CERFFile::GetLargeTempBuffer(), manager.m_pTempBuffer);
    delete[] manager.m_pTempBuffer;
    // The null is what makes the next request allocate; without it the freed buffer would be
    // handed out again.
    manager.m_pTempBuffer = nullptr;
    unsigned char* remade = CERFFile::GetLargeTempBuffer();
    EXPECT_NE(remade, nullptr);
    // The new buffer is stored back in the manager, which therefore owns it; the caller must not
    // delete it.
    EXPECT_EQ(remade, manager.m_pTempBuffer);
    delete g_pAppManager;
    g_pAppManager = nullptr;
    EXPECT_NE(CERFFile::GetLargeTempBuffer(), nullptr);
}

// The server is still running when the manager goes, so the destructor has to end it without a
// DestroyServer call first.
TEST_F(AppManagerTest, DeletingTheManagerDestroysServerAndClient) {
    g_pAppManager->CreateServer(0);
    delete g_pAppManager;
    g_pAppManager = nullptr;
    EXPECT_EQ(gServer.live, 0);
}

// The server reaches the manager through its shell hooks while the manager
// lives.
TEST_F(AppManagerTest, AnswersTheServerShellHooks) {
    CAppManager& manager = *g_pAppManager;
    // A reference, not a copy, so the checks after the delete see the pointers that the destructor
    // cleared.
    const CServerQelAppServices& hooks = g_cServerQelAppServices;
    ASSERT_NE(hooks.GetReentrantServerStats, nullptr);
    EXPECT_EQ(hooks.ResetAchievementsOnLoad, &Achievements::ResetOnLoad);
    EXPECT_NE(hooks.IsGameModded, nullptr);
    EXPECT_EQ(hooks.GetCheatsTurnedOn, &GetCheatsTurnedOn) << "the server's cheat commands obey the console cheats' gate";
    EXPECT_EQ(g_cClientShellServices.GetCheatsEnabled, &ConsoleCheatsEnabled)
        << "the developer menus obey the console's gate";
    EXPECT_EQ(g_pfnQelGetObstructionFactor, &GetObstructionFactor);
    EXPECT_EQ(g_pWalkMeshModelTextSource, &COzmaraInterface::ReadModelText) << "rooms read walkmeshes from models";
    EXPECT_NE(CQVSPlayer::s_cCalls.RemovePlayerFromObjectTables, nullptr);
    // Doors, placeables and triggers take the client's difficulty.
    manager.m_pClient->GetClientOptions()->m_nDifficultyLevel = 2;
    // Each pointer is called after the option was changed, so the 2 shows that the difficulty is
    // read from the client's options at the time of the call, not when the hook was installed.
    for (int (*difficulty)() : {CQVSDoor::GetCalls().GetDifficulty, CQVSPlaceable::GetCalls().GetDifficulty,
                                CQVSTrigger::GetCalls().GetDifficulty}) {
        ASSERT_NE(difficulty, nullptr);
        EXPECT_EQ(difficulty(), 2);
    }
    ASSERT_NE(g_cCreatureClientCalls.GetCameraMode, nullptr);
    manager.m_pClient->GetClientOptions()->m_nCameraMode = 5;
    EXPECT_EQ(g_cCreatureClientCalls.GetCameraMode(), 5) << "creatures read the client's camera mode";
    EXPECT_NE(g_cCreatureClientCalls.PlayRumblePattern, nullptr);
    ASSERT_NE(g_cCreatureClientCalls.IsLastTarget, nullptr);
    EXPECT_EQ(g_cCreatureClientCalls.IsLastTarget(0x7F000000), 0) << "no object is the client's target";
    ASSERT_NE(g_cCreatureClientCalls.GetAutoPauseFlags, nullptr);
    manager.m_pClient->GetClientOptions()->m_nFeedbackFlags = 0x800;
    EXPECT_EQ(g_cCreatureClientCalls.GetAutoPauseFlags(), 0x800) << "the end-of-round auto-pause option";
    EXPECT_NE(g_cCreatureClientCalls.GetPausedByCombat, nullptr);
    EXPECT_NE(g_cCreatureClientCalls.SetAutoPaused, nullptr);
    // A script's fade lock reaches the in-game GUI; without one nothing happens.
    ASSERT_NE(hooks.SetFadeUntilScript, nullptr);
    ASSERT_NE(hooks.ClearFadeUntilScript, nullptr);
    hooks.SetFadeUntilScript();
    if (CGuiInGame* gui = manager.m_pClient->GetInGameGui()) {
        EXPECT_EQ(gui->m_bFadeUntilScript, 1);
        hooks.ClearFadeUntilScript();
        EXPECT_EQ(gui->m_bFadeUntilScript, 0);
    }
    manager.CreateServer(0);
    CServerQelApp* server = manager.m_pServer;
    // The server takes its application id from the manager's creation time, so the two values must
    // agree.
    EXPECT_EQ(server->GetApplicationId(), manager.m_nCreationTime);
    // The record is switched by hand to 1 and then 0, and the server's answer must follow it both
    // times.
    manager.m_pServerStats->m_bActive = 1;
    EXPECT_EQ(server->ContinueMessageProcessing(), 1) << "the server reads the manager's stall record";
    manager.m_pServerStats->m_bActive = 0;
    EXPECT_EQ(server->ContinueMessageProcessing(), 0);

    CObjectTableManager& tables = *manager.GetObjectTableManager(1);
    tables.m_pTables[3] = new CObjectTable{new uint32_t[2], 2};
    // With four slots counted, index 3 is the last of them, which catches a sweep that stops one
    // short.
    tables.m_nSlots = 4;
    // Called through the hook rather than on the manager, this has to end the server and also
    // empty table manager 1.
    hooks.DestroyServer();
    EXPECT_EQ(manager.m_pServer, nullptr);
    EXPECT_EQ(gServer.live, 0);
    EXPECT_EQ(tables.m_pTables[3], nullptr) << "a destroyed server empties its object tables";

    // The hooks live in globals that outlast the manager. Each one checked below must be null
    // again, or a later call would reach into a deleted object.
    delete g_pAppManager;
    g_pAppManager = nullptr;
    EXPECT_EQ(hooks.GetReentrantServerStats, nullptr);
    EXPECT_EQ(hooks.DestroyServer, nullptr);
    EXPECT_EQ(hooks.ClearServerObjectTables, nullptr);
    EXPECT_EQ(hooks.SetFadeUntilScript, nullptr);
    EXPECT_EQ(hooks.ClearFadeUntilScript, nullptr);
    EXPECT_EQ(hooks.GetCheatsTurnedOn, nullptr);
    EXPECT_EQ(g_pfnQelGetObstructionFactor, nullptr);
    EXPECT_EQ(g_pWalkMeshModelTextSource, nullptr);
    EXPECT_EQ(CQVSPlayer::s_cCalls.RemovePlayerFromObjectTables, nullptr);
    EXPECT_EQ(CQVSTrigger::GetCalls().GetDifficulty, nullptr);
    EXPECT_EQ(g_cCreatureClientCalls.GetCameraMode, nullptr);
}

// Losing focus pauses a running server for reason 2; regaining it restores
// the pause state the server had before.
TEST_F(AppManagerTest, FocusPauseStateOfKindTwoIsRestored) {
    // Both earlier states are needed: with 0 alone, a version that simply unpaused on regaining
    // focus would pass, while with 1 the server has to stay paused.
    for (int pausedBefore : {0, 1}) {
        SCOPED_TRACE(pausedBefore);
        g_pAppManager->CreateServer(0);
        CServerQelApp* server = g_pAppManager->m_pServer;
        server->SetPauseState(2, pausedBefore);
        // Reason 1 is paused as a bystander; the focus change may touch reason 2 only, so this
        // must still read 1 at the end.
        server->SetPauseState(1, 1);
        // Deactivation acts only on an active window, so the flag is set first.
        g_bRenderWindowActive = 1;

        DeactivateRenderWindow(0);
        EXPECT_EQ(server->GetPauseState(2), 1);
        EXPECT_EQ(g_pAppManager->m_bPausedBeforeDeactivation, pausedBefore);
        EXPECT_EQ(gClient.inputActive, 0);
        // Were this call to save the state again, it would record the 1 that the first call
        // forced. With pausedBefore 0, the server would then stay paused after focus returns.
        DeactivateRenderWindow(0);  // already inactive: nothing changes
        EXPECT_EQ(g_pAppManager->m_bPausedBeforeDeactivation, pausedBefore);

        ActivateRenderWindow();
        EXPECT_EQ(server->GetPauseState(2), pausedBefore);
        EXPECT_EQ(server->GetPauseState(1), 1);
        EXPECT_EQ(gClient.inputActive, 1);
        EXPECT_EQ(g_bRenderWindowActive, 1);
    }
}

}  // namespace

namespace {

// The client's layer, made by its service start, is the one every server's
// layer pairs with; the client's frame drains it.
TEST_F(AppManagerTest, EveryServerPairsWithTheClientsNetLayer) {
    // The client's start needs a game-data folder with its key file.
    qeltest::TempDir data;
    // A key file without entries is enough for the services to start.
    ASSERT_TRUE(data.WriteFile("mainkey.key", qeltest::WriteKeyFile({})));
    qeltest::WorkingFolder folder;
    // The client looks for its data in the working folder, so this must come before StartServices,
    // which returns 0 on success.
    ASSERT_TRUE(folder.Enter(data.Path()));
    CClientQelApp client;
    ASSERT_EQ(client.StartServices(0, "", "", "", 0), 0);
    CNetLayer* clientNet = client.GetNetLayer();
    ASSERT_NE(clientNet, nullptr);
    // StartServices publishes the client's layer in this global, and StopServices clears it again.
    EXPECT_EQ(g_pcTmpNetLayer, clientNet);
    // The second round shows that the same client layer can pair and connect again after its first
    // server is gone.
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        g_pAppManager->CreateServer(0);
        CNetLayer* serverNet = g_pAppManager->m_pServer->GetNetLayer();
        ASSERT_EQ(clientNet->m_pPeer, serverNet);
        ASSERT_EQ(clientNet->StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Ada", "", 10, 16), 1);
        // The connect request waits in the server's layer until its frames are processed; only
        // then does slot 0 hold a player.
        serverNet->ProcessReceivedFrames(1);
        EXPECT_EQ(serverNet->GetPlayerInfo(0)->m_bPlayer, 1);
        uint8_t frame[3] = {'P', 5, 1};
        ASSERT_EQ(serverNet->SendMessageToPlayer(0, frame, 3, 0), 1);
        // One pass has to take in both the server's answer to the connect and the three-byte
        // message, leaving no bytes behind.
        client.MainLoop();
        EXPECT_EQ(clientNet->GetUndrainedBytes(), 0u);
        EXPECT_EQ(clientNet->m_bConnecting, 0) << "the accepted connect returns to idle";
        g_pAppManager->DestroyServer();
        // The end of the server must unlink the pair, or the client's layer would keep a pointer
        // to a deleted peer.
        EXPECT_EQ(clientNet->m_pPeer, nullptr);
    }
    client.StopServices();
    EXPECT_EQ(client.GetNetLayer(), nullptr);
    EXPECT_EQ(g_pcTmpNetLayer, nullptr);
}

}  // namespace

namespace {

// Each pass of the client's main loop sets the renderer's frame time step to
// the time since the previous pass; the first pass keeps the start value.
TEST(ClientFrameTime, MainLoopWritesTheTimeStep) {
    CClientQelApp client;
    // A known value, so that a first pass which wrote anything to DeltaT would show; there is no
    // earlier pass to measure from.
    DeltaT = 0.1f;
    client.MainLoop();
    EXPECT_EQ(DeltaT, 0.1f);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    client.MainLoop();
    // The step is in seconds: a sleep of 30 ms gives about 0.03. The lower bound leaves room for
    // coarse clocks, the upper one for a busy machine.
    EXPECT_GE(DeltaT, 0.025f);
    EXPECT_LT(DeltaT, 5.0f);
    // The global outlives this test, so it is left at a fixed value instead of a measured one.
    DeltaT = 0.1f;
}

}  // namespace
