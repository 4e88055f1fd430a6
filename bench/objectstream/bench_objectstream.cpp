// The client's reading of one frame's object-update body: about 2,000 bytes
// of 40 creature updates (20 standing creatures turning and changing their
// action state, 20 walkers with a way point each) for creatures the client
// holds, and a body of the same size of door and trap updates (animation
// and flags) with a player-information record. Goal: under 20 us per body.
// The baseline reads the same bytes one by one through the codec, the floor
// any reader stands on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ObjectStreamClient.h"
#include "ObjectStreamWriter.h"

namespace {

constexpr int kCreatures = 40;

uint64_t CreatureId(int i) {
    return 0x80000100u + static_cast<uint64_t>(i);
}

std::vector<uint8_t> UpdateBody() {
    qeltest::ObjectStreamWriter body;
    for (int i = 0; i < kCreatures; ++i) {
        const float x = static_cast<float>(i);
        if (i % 2 == 0) {
            body.UpdateHead(5, CreatureId(i), 0x1 | 0x2 | 0x40);
            body.Vector3(x, 1.0f, 0.0f);
            body.Vector3(0.0f, 1.0f, 0.0f);
            body.Byte(0);
            body.Word(1);
            body.Byte(0);
            body.Word(0);
            body.Byte(1);
            body.Byte(2);
            body.Bool(0);
            body.Bool(0);
        } else {
            body.CreatureWalk(CreatureId(i), {x, 1.0f, 0.0f}, {{x + 3.0f, 4.0f, 0.0f}});
        }
    }
    return body.m_bytes;
}

constexpr int kDoors = 30;
constexpr int kTraps = 30;

uint64_t DoorId(int i) {
    return 0x80000300u + static_cast<uint64_t>(i);
}

uint64_t TrapId(int i) {
    return 0x80000400u + static_cast<uint64_t>(i);
}

// Doors swinging open with their flags, traps turning hostile, and the
// player's hit points and state.
std::vector<uint8_t> KindsBody() {
    qeltest::ObjectStreamWriter body;
    for (int i = 0; i < kDoors; ++i) {
        body.UpdateHead(10, DoorId(i), 0x04 | 0x10);
        body.Float(1.0f);
        body.Word(i % 2 == 0 ? 10050 : 10022);
        for (int flag : {0, 0, 1, 0}) {
            body.Bool(flag);
        }
    }
    for (int i = 0; i < kTraps; ++i) {
        body.UpdateHead(7, TrapId(i), 0x01 | 0x10);
        body.Vector3(static_cast<float>(i), 2.0f, 0.0f);
        body.Bool(i % 2);
    }
    body.Byte('I');
    body.Id(CreatureId(0));
    body.Dword(0x0008 | 0x0200);
    body.Word(0x0001);
    for (int v : {30, 28, 0, 30}) {
        body.Word(static_cast<uint16_t>(v));
    }
    return body.m_bytes;
}

struct World {
    qeltest::ObjectStreamClient client;
    std::vector<uint8_t> body = UpdateBody();
    std::vector<uint8_t> kinds = KindsBody();

    World() {
        qeltest::ObjectStreamWriter adds;
        for (int i = 0; i < kCreatures; ++i) {
            adds.CreatureAdd(CreatureId(i), 0, {static_cast<float>(i), 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
        }
        for (int i = 0; i < kDoors; ++i) {
            adds.DoorAdd(DoorId(i), 0, 0, 0, 10022);
        }
        for (int i = 0; i < kTraps; ++i) {
            adds.TriggerAdd(TrapId(i), 1, 0, 0, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}});
        }
        client.Handle(1, adds.m_bytes.data(), adds.m_bytes.size());
        client.m_cClient.SetPlayerCreature(CreatureId(0));
        client.Handle(1, body.data(), body.size());
        client.Handle(1, kinds.data(), kinds.size());
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

void BM_ObjectUpdateBody(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.client.Handle(1, world.body.data(), world.body.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(world.body.size()));
    state.counters["body_bytes"] = static_cast<double>(world.body.size());
}
BENCHMARK(BM_ObjectUpdateBody);

void BM_DoorTrapAndPlayerBody(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.client.Handle(1, world.kinds.data(), world.kinds.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(world.kinds.size()));
    state.counters["body_bytes"] = static_cast<double>(world.kinds.size());
}
BENCHMARK(BM_DoorTrapAndPlayerBody);

void BM_ReadBodyAsBytesBaseline(benchmark::State& state) {
    World& world = TheWorld();
    CQVMessage reader;
    for (auto _ : state) {
        reader.SetReadMessage(world.body.data(), static_cast<uint32_t>(world.body.size()), 0, 0);
        uint32_t sum = 0;
        while (reader.MessageMoreDataToRead()) {
            sum += reader.ReadBYTE();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(world.body.size()));
}
BENCHMARK(BM_ReadBodyAsBytesBaseline);

}  // namespace

BENCHMARK_MAIN();
