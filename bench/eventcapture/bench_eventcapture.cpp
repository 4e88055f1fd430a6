// One frame of event capture: the client's frame handler records four
// received frames of 300 bytes each into the open capture file (buffered
// by the file's stream). The baseline is the same frame with capture off.
// Received frames are flagged, so that only the recording is measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CWorldTimer.h"
#include "TempDir.h"

namespace {

const int kFramesPerFrame = 4;
const uint32_t kFrameBytes = 300;
// Fixed, so that the file stays a few tens of megabytes.
const int kIterations = 20000;

struct CaptureFrame {
    explicit CaptureFrame(bool capture) {
        base = std::make_unique<CQelBase>();
        g_pQelBase = base.get();
        // The capture file goes into the isolated logs folder.
        if (!env.Root().WriteFile("logs/.keep", ""))
            std::abort();
        base->m_pcAliasList->Add(CQelString("LOGS"), CQelString(env.Root().Join("logs").c_str()));
        client = std::make_unique<CClientQelApp>();
        client->m_pcInternal->m_pWorldTimer = new CWorldTimer();
        if (capture && !client->StartEventCapture())
            std::abort();
        for (uint32_t i = 0; i < kFrameBytes; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 7));
        bytes[0] = 'P';
    }
    ~CaptureFrame() {
        client->StopEventCapture();
        delete client->m_pcInternal->m_pWorldTimer;
        client->m_pcInternal->m_pWorldTimer = nullptr;
        client.reset();
        g_pQelBase = nullptr;
    }
    void Run() {
        CClientQelAppInternal* app = client->m_pcInternal;
        app->m_pWorldTimer->m_nSnapshotTime += 33000;
        for (int i = 0; i < kFramesPerFrame; ++i)
            app->HandleMessage(0, bytes.data(), kFrameBytes, 1);
    }

    qeltest::IsolatedEnvironment env;
    std::unique_ptr<CQelBase> base;
    std::unique_ptr<CClientQelApp> client;
    std::vector<uint8_t> bytes;
};

void BM_CaptureFrame(benchmark::State& state) {
    CaptureFrame frame(true);
    for (auto _ : state)
        frame.Run();
}
BENCHMARK(BM_CaptureFrame)->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

void BM_BaselineFrameWithoutCapture(benchmark::State& state) {
    CaptureFrame frame(false);
    for (auto _ : state)
        frame.Run();
}
BENCHMARK(BM_BaselineFrameWithoutCapture)->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
