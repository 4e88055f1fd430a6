#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CNetLayer.h"
#include "CQVReentrantServerStats.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "TempDir.h"

namespace servertest {

// Everything the fakes record, in call order.
struct Record {
    std::vector<std::string> calls;
    int Count(const std::string& call) const;
};
extern Record gRecord;

class FakeMessage : public CQVSMessage {
public:
    int HandlePlayerToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size) override;
    int HandleServerAdminToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size) override;
    int SendServerToPlayerShutDownServer(uint32_t playerId, uint32_t seconds) override;
    int SendServerToPlayerLoadBar_EndStallEvent(int kind, int errorCode) override;
    int SendServerToPlayerServerStatus_Status(uint32_t playerId) override;
};

// Knows the players of infos and hands the queued frames to the application.
class FakeNetLayer : public CNetLayer {
public:
    void ProcessReceivedFrames(int process) override;
    int UpdateStatusLoop(unsigned application) override;
    CNetLayerPlayerInfo* GetPlayerInfo(uint32_t playerId) override;

    std::map<uint32_t, CNetLayerPlayerInfo> infos;
    std::vector<std::pair<uint32_t, std::string>> frames;
};

// A module whose staged load takes `areas` area steps; a step listed in
// failAt returns its code ("start", "area", "finish").
class FakeModule : public CQVSModule {
public:
    FakeModule(const CQelString& name, int fromSavedGame) : CQVSModule(name, fromSavedGame) {}
    int LoadModuleStart(const CQelString& name, int loadingFromSavedGame) override;
    int LoadModuleInProgress(int step) override;
    int LoadModuleFinish() override;
    void DoUpdate() override;

    static int areas;
    static std::map<std::string, int> failAt;
};

// Starts a server with fake services on a fake clock (µs, driven by hand)
// and destroys it at the end unless a test already did.
class ServerTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    CServerQelAppInternal* Internal() { return server->m_pcInternal; }
    // Advances the clock by ms and runs one server frame.
    void Frame(uint32_t ms);
    void DestroyServer();

    static uint64_t sNow;
    static ServerTest* sCurrent;

    qeltest::IsolatedEnvironment env;
    CServerQelApp* server = nullptr;
    FakeNetLayer* net = nullptr;
    CQVReentrantServerStats stats;
    int destroyRequests = 0;
};

}  // namespace servertest
