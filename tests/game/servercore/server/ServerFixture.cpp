/*
 * Runs a real server application with its message object, net layer and module replaced by fakes,
 * on a clock that moves when a test calls Frame. Messages and load steps add a line of text to
 * gRecord, so tests can check what was called and in what order. The service hooks are lambdas
 * without captures and reach the running test through sCurrent. SetUp installs the hooks before it
 * starts the server, and TearDown destroys the server before it puts them back.
 */
#include "ServerFixture.h"

#include "PVXPerformanceCounter.h"

namespace servertest {

Record gRecord;

namespace {
// The module factory that SetUp replaces, kept for TearDown to restore.
CQVSModule* (*sSavedNewModule)(const CQelString&, int) = nullptr;
}  // namespace
uint64_t ServerTest::sNow = 0;
ServerTest* ServerTest::sCurrent = nullptr;
int FakeModule::areas = 1;
std::map<std::string, int> FakeModule::failAt;

int Record::Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) {
        // The whole text has to match: "notice 3" does not count a recorded "notice 3 10".
        n += c == call;
    }
    return n;
}

int FakeMessage::HandlePlayerToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t) {
    gRecord.calls.push_back("player " + std::to_string(playerId) + " " + reinterpret_cast<char*>(frame));
    return 1;
}

int FakeMessage::HandleServerAdminToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t) {
    gRecord.calls.push_back("admin " + std::to_string(playerId) + " " + reinterpret_cast<char*>(frame));
    return 1;
}

int FakeMessage::SendServerToPlayerShutDownServer(uint32_t playerId, uint32_t seconds) {
    gRecord.calls.push_back("notice " + std::to_string(playerId) + " " + std::to_string(seconds));
    return 1;
}

int FakeMessage::SendServerToPlayerLoadBar_EndStallEvent(int kind, int errorCode) {
    gRecord.calls.push_back("end stall " + std::to_string(kind) + " " + std::to_string(errorCode));
    return 1;
}

int FakeMessage::SendServerToPlayerServerStatus_Status(uint32_t) {
    gRecord.calls.push_back("status");
    return 1;
}

// Delivers in queue order and then empties the queue. Nothing reached from HandleMessage may add
// to frames, since growing the vector would invalidate the loop.
void FakeNetLayer::ProcessReceivedFrames(int) {
    for (auto& [player, text] : frames) {
        // The size includes the terminating zero, so "hi" arrives as 3 bytes and the message
        // handlers can read the frame as a C string.
        m_pApplication->HandleMessage(player, reinterpret_cast<uint8_t*>(text.data()),
                                      static_cast<uint32_t>(text.size() + 1), 0);
    }
    frames.clear();
}

int FakeNetLayer::UpdateStatusLoop(unsigned) {
    gRecord.calls.push_back("net status");
    return 1;
}

CNetLayerPlayerInfo* FakeNetLayer::GetPlayerInfo(uint32_t playerId) {
    auto found = infos.find(playerId);
    // Pointers into a std::map survive the adding of other players and end when this entry is
    // erased.
    return found != infos.end() ? &found->second : nullptr;
}

namespace {

int StepResult(const std::string& step) {
    auto found = FakeModule::failAt.find(step);
    // A step that is not listed returns 0, which counts as success.
    return found != FakeModule::failAt.end() ? found->second : 0;
}

CQVReentrantServerStats* Stats() {
    return &ServerTest::sCurrent->stats;
}

}  // namespace

int FakeModule::LoadModuleStart(const CQelString& name, int) {
    gRecord.calls.push_back(std::string("start ") + name.CStr());
    Stats()->m_nProgress = 0;
    Stats()->m_nTotal = areas;
    return StepResult("start");
}

int FakeModule::LoadModuleInProgress(int step) {
    gRecord.calls.push_back("area " + std::to_string(step));
    int result = StepResult("area");
    // A failed area leaves the progress where it was. With two areas, steps 0 and 1 move it to 1
    // and then 2, the total.
    if (result == 0) {
        Stats()->m_nProgress = step + 1;
    }
    return result;
}

int FakeModule::LoadModuleFinish() {
    gRecord.calls.push_back("finish");
    return StepResult("finish");
}

void FakeModule::DoUpdate() {
    gRecord.calls.push_back("module update");
}

void ServerTest::SetUp() {
    gRecord = Record{};
    FakeModule::areas = 1;
    FakeModule::failAt.clear();
    sCurrent = this;
    sNow = 1000000;
    // At 1,000,000 ticks a second sNow counts microseconds, so the clock starts at one second.
    PVX::SetPerformanceCounterSource([] { return sNow; }, 1000000);
    g_cServerQelAppServices = CServerQelAppServices{};
    g_cServerQelAppServices.GetReentrantServerStats = [] { return Stats(); };
    g_cServerQelAppServices.DestroyServer = [] {
        ++sCurrent->destroyRequests;
        sCurrent->DestroyServer();
    };
    sSavedNewModule = CServerQelAppInternal::s_pfnNewModule;
    CServerQelAppInternal::s_pfnNewModule = [](const CQelString& name, int fromSave) -> CQVSModule* {
        return new FakeModule(name, fromSave);
    };
    server = new CServerQelApp();
    server->StartServices();
    ASSERT_EQ(server->Initialize(), 1);
    CServerQelAppInternal* internal = Internal();
    // The fakes go in after Initialize, each in place of an object deleted first. The fixture
    // keeps net as a second pointer and does not delete the layer itself.
    delete internal->m_pQVSMessage;
    internal->m_pQVSMessage = new FakeMessage();
    delete internal->m_pNetLayer;
    internal->m_pNetLayer = net = new FakeNetLayer();
    // ProcessReceivedFrames calls back through m_pApplication, so the new layer must be tied to
    // the server.
    net->Initialize(server);
}

void ServerTest::TearDown() {
    // The server goes first, while its hooks, clock and sCurrent are still in place.
    DestroyServer();
    g_cServerQelAppServices = CServerQelAppServices{};
    CServerQelAppInternal::s_pfnNewModule = sSavedNewModule;
    PVX::SetPerformanceCounterSource(nullptr, 0);
    sCurrent = nullptr;
}

void ServerTest::Frame(uint32_t ms) {
    // Widened before multiplying: 5,000,000 ms is 5,000,000,000 µs, more than 32 bits hold.
    sNow += static_cast<uint64_t>(ms) * 1000;
    if (server != nullptr) {
        server->MainLoop();
    }
}

// Can be called repeatedly, by a test, the DestroyServer hook or TearDown; the null pointer makes
// later calls do nothing.
void ServerTest::DestroyServer() {
    if (server == nullptr) {
        return;
    }
    server->Uninitialize();
    server->StopServices();
    delete server;
    server = nullptr;
    net = nullptr;
}

}  // namespace servertest
