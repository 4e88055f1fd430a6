// The client area's load of an area of 64 rooms with a recording scene,
// unload included, and one frame of its update with snow falling and a
// dawn running; beside the load, the layout read alone as its baseline.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AreaWorld.h"
#include "CLYT.h"
#include "CQVCAreaServices.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"

namespace {

// The room names run from room0 to room63, and the audio names in the fixture are derived from the
// same numbering.
const int kRooms = 64;

// The layout is written through the world and the rest of the area goes into body, which is
// serialised last. A later change to body has no effect until bytes is written again.
struct Fixture {
    Fixture() {
        std::vector<std::string> rooms;
        for (int i = 0; i < kRooms; ++i) {
            rooms.push_back("room" + std::to_string(i));
        }
        world.WriteLayout("area01", rooms);
        world.m_cApp.m_pModule = new CQVCModule();
        // Every eighth room gets an audio name: i = 0 gives room0 and i = 7 gives room56, so all
        // eight names exist in the layout.
        for (int i = 0; i < 8; ++i) {
            body.roomAudioNames.push_back("room" + std::to_string(i * 8));
        }
        body.pins = {{0x80000011, 1, 2, 3, 1, "Well"}};
        body.sounds = {{0x80000012, 7, 8, 9, {"gull", "wave"}}};
        body.lights = {{0x80000013, 0, 1, 1, 0, 0, 0, 0}};
        bytes = qeltest::WriteAreaBody(body);
    }
    areatest::AreaWorld world;
    qeltest::AreaBody body;
    std::vector<uint8_t> bytes;
};

void BM_LoadArea64Rooms(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        // A fresh area per iteration keeps one load from building on another; its construction and
        // destruction are therefore timed along with the load and unload.
        CQVCArea area;
        benchmark::DoNotOptimize(f.world.Load(area, f.bytes));
        area.UnloadArea();
    }
    state.counters["rooms"] = kRooms;
}
BENCHMARK(BM_LoadArea64Rooms)->Unit(benchmark::kMicrosecond);

void BM_BaselineLayoutOnly(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        CLYT layout;
        benchmark::DoNotOptimize(layout.LoadLayout(CResRef("area01")));
    }
}
BENCHMARK(BM_BaselineLayoutOnly)->Unit(benchmark::kMicrosecond);

// The service lambdas below capture nothing, so they reach the player and the camera through these
// globals.
CQVCCreature* g_pPlayer = nullptr;
COzmObject* g_pCamera = nullptr;

void BM_UpdateFrame(benchmark::State& state) {
    Fixture f;
    f.body.weatherType = 2;
    f.body.weatherActive = 1;
    f.body.chanceLightning = 30;
    f.body.timeOfDay = 3;
    // The fixture has already serialised the body without weather, so it is written again before
    // the load.
    f.bytes = qeltest::WriteAreaBody(f.body);
    auto* player = new CQVCCreature();
    f.world.Enter(player, 0x300);
    areatest::FakeObject camera("camera", "camera");
    g_pPlayer = player;
    g_pCamera = &camera;
    g_cQVCAreaServices.GetPlayerCreature = [] { return g_pPlayer; };
    g_cQVCAreaServices.GetCamera = [] { return g_pCamera; };
    CQVCArea area;
    if (!f.world.Load(area, f.bytes)) {
        state.SkipWithError("the area did not load");
        return;
    }
    unsigned now = 1000;
    for (auto _ : state) {
        // The clock advances 33 ms a frame and wraps below 1,000,000: 999,990 is followed by 23,
        // while the first argument to SetTime stays 10.
        now = (now + 33) % 1000000;
        f.world.SetTime(10, now);
        area.Update(0.033f);
    }
    // This is a check on slot 5 reported as 6 or 0, not a count of the slots, and it has to be
    // read before UnloadArea.
    state.counters["emitters"] = area.m_pWeather[5] != nullptr ? 6 : 0;
    area.UnloadArea();
    // The camera is a local of this function, so the global must not outlive it; the lambdas stay
    // installed and return null from here on.
    g_pPlayer = nullptr;
    g_pCamera = nullptr;
}
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
