// 100,000 frames of 64 bytes sent from one layer of a pair to the other and
// drained there, in batches that keep the receive area below its limit.
// Baseline: the same frames kept as one heap copy each in a queue and
// handed out from it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "CBaseQelApp.h"
#include "CNetLayer.h"

namespace {

const int kFrames = 100000;
const uint32_t kPayload = 64;
// 800 frames of 72 bytes stay below the 65,536 undrained bytes.
const int kBatch = 800;

class CountingApp : public CBaseQelApp {
public:
    void PlayerListChange(uint32_t, int, int) override {}
    // Reads the last byte, the one the send loops rewrite for each frame, so the checksum depends
    // on what arrived. The size must be at least 1, as size - 1 would wrap at 0.
    int HandleMessage(uint32_t, uint8_t* frame, uint32_t size, int) override {
        checksum += frame[size - 1];
        ++frames;
        return 1;
    }
    float GetFPS() override { return 0.0f; }
    int ContinueMessageProcessing() override { return 0; }
    CNetLayer* GetNetLayer() override { return nullptr; }
    void ShutDownToMainMenu() override {}
    void* GetConnectionLib() override { return nullptr; }
    CQelLocString* GetModuleDescription() override { return nullptr; }
    uint32_t GetApplicationId() override { return 0; }
    void SetApplicationIdsMatch(int) override {}

    uint64_t checksum = 0;
    int64_t frames = 0;
};

void BM_SendAndDrain64ByteFrames(benchmark::State& state) {
    CountingApp app;
    auto client = std::make_unique<CNetLayer>();
    auto server = std::make_unique<CNetLayer>();
    // Both layers get the same app, whose counters run on through all iterations.
    client->Initialize(&app);
    server->Initialize(&app);
    std::vector<uint8_t> payload(kPayload, 'p');
    for (auto _ : state) {
        // The inner loop advances sent, so there is no step here: 100,000 frames make 125 batches
        // of 800.
        for (int sent = 0; sent < kFrames;) {
            for (int i = 0; i < kBatch && sent < kFrames; ++i, ++sent) {
                payload[kPayload - 1] = static_cast<uint8_t>(sent);
                if (client->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, payload.data(), kPayload, 0) == 0) {
                    state.SkipWithError("frame refused");
                    return;
                }
            }
            // Draining after each batch keeps the waiting bytes at 57,600 (800 times 72); a second
            // undrained batch would pass the limit.
            server->ProcessReceivedFrames(1);
        }
    }
    benchmark::DoNotOptimize(app.checksum);
    // The frame count is not reset between iterations, so it is checked against their sum: 3
    // iterations must give 300,000.
    if (app.frames != static_cast<int64_t>(state.iterations()) * kFrames) {
        state.SkipWithError("frames lost");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // The layers go before the app they were initialized with, which is a local of this function.
    server.reset();
    client.reset();
}
BENCHMARK(BM_SendAndDrain64ByteFrames)->Unit(benchmark::kMillisecond);

void BM_Baseline_HeapCopyQueue64ByteFrames(benchmark::State& state) {
    CountingApp app;
    std::vector<uint8_t> payload(kPayload, 'p');
    std::deque<std::vector<uint8_t>> queue;
    for (auto _ : state) {
        for (int sent = 0; sent < kFrames;) {
            for (int i = 0; i < kBatch && sent < kFrames; ++i, ++sent) {
                payload[kPayload - 1] = static_cast<uint8_t>(sent);
                // The queue takes a copy, so rewriting the payload's last byte for the next frame
                // leaves this one unchanged.
                queue.emplace_back(payload);
            }
            while (!queue.empty()) {
                // Calls the same handler as the layers' app, so both benchmarks do equal work on a
                // frame once it is handed out.
                app.HandleMessage(0, queue.front().data(), static_cast<uint32_t>(queue.front().size()), 0);
                queue.pop_front();
            }
        }
    }
    benchmark::DoNotOptimize(app.checksum);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Baseline_HeapCopyQueue64ByteFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
