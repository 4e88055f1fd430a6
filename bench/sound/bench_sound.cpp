// One frame of the sound engine on OpenAL's null output with 64 sounds
// (32 on 2D voices, 32 on 3D voices) and 32 streams, all looping: without an
// obstruction source, and with one that costs 0.25 ms per test, where the
// occlusion pass must stop at its 3 ms budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CQelSoundInternal.h"
#include "CQelSoundSource.h"
#include "CQelStreamingSoundSource.h"
#include "TempDir.h"
#include "WaveWriter.h"

namespace {

// Each run builds its own base, resource manager and sound engine over temporary wave files,
// starts all sounds and streams, and then times Render alone. The argument decides whether
// SlowObstruction is installed as the obstruction source; that function counts its calls in
// g_tests, which the loop turns into the highest number seen in one frame. Everything is torn down
// in reverse order, since the engine is reached through globals.
int g_tests = 0;

float SlowObstruction(const Vector&, const Vector&) {
    ++g_tests;
    // Spins instead of sleeping, because a sleep may last longer than asked and blur the cost per
    // test. At 250 microseconds each, 12 tests fill the 3 ms budget.
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(250);
    while (std::chrono::steady_clock::now() < until) {
    }
    return 0.25f;
}

void BM_Render(benchmark::State& state) {
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir data;
    data.WriteFile("loop.wav", qeltest::WritePcmWave(22050, 1, 16, 2000));
    data.WriteFile("streamsounds/amb.wav", qeltest::WritePcmWave(22050, 1, 16, 2000));
    auto base = std::make_unique<CQelBase>();
    g_pQelBase = base.get();
    // Both aliases lead to the same temporary folder, but only BENCH is also added as a resource
    // directory.
    base->m_pcAliasList->Add("BENCH", data.Path().c_str());
    base->m_pcAliasList->Add("HD0", data.Path().c_str());
    auto resman = std::make_unique<CQelResMan>();
    g_pQelResMan = resman.get();
    g_pQelResMan->AddResourceDirectory("BENCH:");
    g_pQelSound = new CQelSound(64, 64, 0, 0);
    // Argument 0 leaves the hook null, argument 1 installs the slow test.
    g_pfnQelGetObstructionFactor = state.range(0) ? &SlowObstruction : nullptr;
    g_pQelSound->SetListenerPosition(Vector(6.0f, 4.0f, 0.0f));
    g_pQelSound->SetListenerOrientation(Vector(0.0f, 1.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f));
    std::vector<std::unique_ptr<CQelSoundSource>> sources;
    for (int i = 0; i < 64; ++i) {
        sources.push_back(std::make_unique<CQelSoundSource>(CResRef("loop")));
        CQelSoundSource& s = *sources.back();
        s.SetPriorityGroup(5);
        s.SetLooping(1);
        // Odd sounds become 3D and even ones stay 2D, which gives the 32 and 32 split.
        if (i % 2 == 1) {
            s.Set3D(1);
            // Spreads the sounds over a grid eight wide around the listener: sound 35 lands at (3,
            // 4).
            s.SetPosition(Vector(static_cast<float>(i % 8), static_cast<float>(i / 8), 0.0f), 0.0f);
        }
        s.Play();
    }
    std::vector<std::unique_ptr<CQelStreamingSoundSource>> streams;
    for (int i = 0; i < 32; ++i) {
        // The first 24 streams are built with false and the last 8 with true.
        streams.push_back(std::make_unique<CQelStreamingSoundSource>(i >= 24));
        CQelStreamingSoundSource& s = *streams.back();
        s.SetPriorityGroup(5);
        s.SetLooping(1);
        s.Set3D(1);
        s.SetDistance(5.0f, 30.0f);
        // Two rows of 16, at y = 3 and y = 4.
        s.SetPosition(Vector(static_cast<float>(i % 16), static_cast<float>(3 + i / 16), 0.0f));
        s.Play(CResRef("amb"), 4, 0, 0, 0);
    }
    CQelSoundInternal* engine = g_pQelSound->m_pInternal;
    // Checked before timing, as a sound that failed to start would make the frame look cheaper.
    // There is no early return: after the error the loop body is skipped and the cleanup below
    // still runs.
    if (engine->m_lPlaying.Count() != 64 || engine->m_lStreaming.Count() != 32) {
        state.SkipWithError(("not every sound started: " + std::to_string(engine->m_lPlaying.Count()) + " " +
                             std::to_string(engine->m_lStreaming.Count()))
                                .c_str());
    }
    // The budget bounds each frame's occlusion work: at most 3 ms of tests
    // plus the one that crosses it.
    int mostTests = 0;
    for (auto _ : state) {
        // Cleared before each frame so that the maximum compares single frames and not a running
        // total.
        g_tests = 0;
        g_pQelSound->Render();
        mostTests = g_tests > mostTests ? g_tests : mostTests;
    }
    // These read through engine, which belongs to g_pQelSound, so they must come before the
    // delete.
    state.counters["most_tests_per_frame"] = mostTests;
    state.counters["playing"] = engine->m_lPlaying.Count();
    state.counters["streaming"] = engine->m_lStreaming.Count();
    // Streams and sources go first, while the engine they play on still exists.
    streams.clear();
    sources.clear();
    delete g_pQelSound;
    g_pQelSound = nullptr;
    g_pfnQelGetObstructionFactor = nullptr;
    resman.reset();
    g_pQelResMan = nullptr;
    base.reset();
    g_pQelBase = nullptr;
}
BENCHMARK(BM_Render)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The zero keeps a driver already chosen in the environment. The variable must be set before
    // the first benchmark opens the sound engine, which is why main is written out here.
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
