/*
 * Runs a client and a server net layer against each other in one process, with steps decoded from
 * the input choosing who sends and who drains. What one side sends waits in the other until a
 * drain step, or the final drain, passes it to that side's EchoApp, whose handler may answer
 * through its own layer. The layers persist between inputs while the apps belong to one input, so
 * a run starts with Initialize and ends with ShutDown on both.
 */
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../common/FuzzScratch.h"
#include "CBaseQelApp.h"
#include "CNetLayer.h"
#include "NetLayerScript.h"

using namespace netlayerfuzz;

namespace {

// Reads every byte it is handed; a frame beginning 'e' is echoed back to
// the peer from inside the handler.
class EchoApp : public CBaseQelApp {
public:
    void PlayerListChange(uint32_t, int, int) override {}
    int HandleMessage(uint32_t, uint8_t* frame, uint32_t size, int) override {
        for (uint32_t i = 0; i < size; ++i) {
            checksum += frame[i];
        }
        // The size test comes first so that the second byte is read only when the frame has one.
        if (size > 1 && frame[1] == 'e' && layer != nullptr) {
            layer->SendMessageToPlayer(0, frame, size, 0);
        }
        return 1;
    }
    float GetFPS() override { return 0.0f; }
    int ContinueMessageProcessing() override { return 0; }
    CNetLayer* GetNetLayer() override { return layer; }
    void ShutDownToMainMenu() override {}
    void* GetConnectionLib() override { return nullptr; }
    CQelLocString* GetModuleDescription() override { return nullptr; }
    uint32_t GetApplicationId() override { return 0; }
    void SetApplicationIdsMatch(int) override {}

    CNetLayer* layer = nullptr;
    uint64_t checksum = 0;
};

// Refused sends go to the warnings log: keep it in a scratch folder.
void KeepLogsInScratch() {
    // The static's initializer runs once per process, on the first input and before the layers are
    // constructed.
    static bool done = [] {
        const std::string scratch = qelfuzz::ScratchFolder("fuzz_netlayer").string();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            setenv(name, scratch.c_str(), 1);
        }
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeepLogsInScratch();
    EchoApp clientApp;
    EchoApp serverApp;
    // The two 128 KiB layers live for the whole run; each input starts them
    // afresh as an application's service start does.
    static CNetLayer* const client = new CNetLayer();
    static CNetLayer* const server = new CNetLayer();
    client->Initialize(&clientApp);
    server->Initialize(&serverApp);
    server->StartServerMode("Server", 16);
    clientApp.layer = client;
    serverApp.layer = server;
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t op = data[at];
        // Low byte first: 0x34 then 0x12 gives 0x1234, or 4660.
        size_t length = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
        at += 3;
        if (length > size - at) {
            length = size - at;
        }
        std::vector<uint8_t> payload(data + at, data + at + length);
        at += length;
        CNetLayer* sender = (op & 3) == kServerSends ? server : client;
        CNetLayer* receiver = sender == client ? server : client;
        if (op & kConnecting) {
            client->m_bConnecting = 1;
        }
        // Both indexes move together, which is only done while nothing waits to be drained;
        // otherwise pending bytes would be skipped. With op 0x18 the shift gives 1, so the area
        // starts 4 bytes before kWrapMark.
        if ((op & kNearWrap) && receiver->GetUndrainedBytes() == 0) {
            receiver->m_nReadIndex = receiver->m_nWriteIndex = CNetLayer::kWrapMark - 4u * (op >> 4);
        }
        switch (op & 3) {
        case kClientSends:
        case kServerSends:
            sender->SendMessageToPlayer(0, payload.data(), static_cast<uint32_t>(payload.size()), 0);
            break;
        case kServerDrains:
            server->ProcessReceivedFrames(1);
            server->UpdateStatusLoop(CNetLayer::APPLICATION_SERVER);
            break;
        default:
            client->ProcessReceivedFrames(1);
            client->UpdateStatusLoop(CNetLayer::APPLICATION_CLIENT);
            break;
        }
    }
    // Frames the script left undrained still reach the handlers here, while both apps exist.
    server->ProcessReceivedFrames(1);
    client->ProcessReceivedFrames(1);
    server->ShutDown();
    client->ShutDown();
    return 0;
}
