// One frame of 200 placed sound objects of an area on the sound engine
// (recording audio API): sequences with pauses, a few of them starting a
// sound each frame, and looping objects that only check their flags. The
// baseline reads the world clock 200 times, what every sequence does once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "CQVCMessage.h"
#include "CQVCSoundObject.h"
#include "CWorldTimer.h"
#include "WorldSoundWorld.h"

namespace {

const int kObjects = 200;

std::vector<uint8_t> Block(uint64_t id, int looping, uint32_t interval) {
    qeltest::BodyWriter w;
    w.Id(id);
    w.Bool(1);
    w.Bool(1);
    w.Bool(looping);
    w.Byte(100);
    w.Byte(10);
    w.Byte(3);
    w.Float(0.1f);
    w.Float(1.0f);
    w.Dword(0);
    w.Byte(0);
    w.Dword(interval);
    w.Dword(interval / 4);
    w.Float(1.0f);
    w.Float(30.0f);
    w.Bool(1);
    w.Bool(1);
    w.Bool(0);
    w.Float(0.0f);
    w.Float(0.0f);
    w.Vector3(static_cast<float>(id % 50), 3.0f, 0.0f);
    const std::vector<std::string> sounds = {"s_a", "s_b", "s_c"};
    w.Word(static_cast<uint16_t>(sounds.size()));
    for (const std::string& name : sounds) {
        w.ResRef(name);
    }
    return w.m_bytes;
}

struct Fixture {
    Fixture() {
        world.AddSound("s_a", 400);
        world.AddSound("s_b", 700);
        world.AddSound("s_c", 1100);
        world.AddStream("streamsounds", "s_a");
        world.StartEngine();
        for (int i = 0; i < kObjects; ++i) {
            auto* object = new CQVCSoundObject();
            const std::vector<uint8_t> bytes = Block(0x80001000u + i, i % 10 == 0, 2000 + 37 * i);
            CQVCMessage message;
            message.SetReadMessage(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0);
            object->LoadFromMessage(&message);
            object->AddToArea(&area);
            objects.push_back(object);
        }
    }
    worldsoundtest::WorldSoundWorld world;
    twintest::RecordingArea area;
    std::vector<CQVCSoundObject*> objects;  // owned by the client table
};

void BM_SoundObjects200Frame(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.world.AdvanceWorld(33);
        for (CQVCSoundObject* object : f.objects) {
            object->AIUpdate();
        }
    }
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_SoundObjects200Frame)->Unit(benchmark::kMicrosecond);

void BM_BaselineClockReads200(benchmark::State& state) {
    Fixture f;
    CWorldTimer* timer = f.world.m_cApp.m_pWorldTimer;
    for (auto _ : state) {
        f.world.AdvanceWorld(33);
        for (int i = 0; i < kObjects; ++i) {
            unsigned day = 0, ms = 0;
            timer->GetWorldTime(&day, &ms);
            benchmark::DoNotOptimize(timer->GetTotalMsDifference(day, ms, day, ms > 0 ? ms - 1 : 0));
        }
    }
}
BENCHMARK(BM_BaselineClockReads200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
