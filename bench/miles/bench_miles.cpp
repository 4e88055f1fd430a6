// Starting an MP3 stream on the game thread: opening it on a registered open
// file (the bytes are read into memory and scanned for the length) and
// starting it. Decoding happens on the player's worker.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "COpenFileRegistry.h"
#include "MilesAPI.h"
#include "Mp3Tone.h"
#include "TempDir.h"

namespace {

void BM_StartMp3Stream(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    const std::string mp3 = milestest::EncodeMp3Tone(44100, 2, seconds * 1000);
    qeltest::TempDir dir;
    dir.WriteFile("music.wav", mp3);
    FILE* f = std::fopen(dir.Join("music.wav").c_str(), "rb");
    long id = COpenFileRegistry::Register(f);
    const std::string name = "\\\\\\\\" + std::to_string(id) + "," + std::to_string(mp3.size()) + ".mp3";
    AIL_quick_startup(1, 0, 44100, 16, 2);
    HDIGDRIVER dig = nullptr;
    AIL_quick_handles(&dig, nullptr, nullptr);
    for (auto _ : state) {
        std::fseek(f, 0, SEEK_SET);
        HSTREAM s = AIL_open_stream(dig, name.c_str(), 0);
        AIL_start_stream(s);
        state.PauseTiming();
        if (AIL_stream_status(s) != 4)
            state.SkipWithError("stream did not start");
        AIL_close_stream(s);
        state.ResumeTiming();
    }
    AIL_quick_shutdown();
    COpenFileRegistry::Unregister(id);
    std::fclose(f);
}
BENCHMARK(BM_StartMp3Stream)->Arg(1)->Arg(240)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
