// The client's reading of one frame's object-update body: about 2,000 bytes
// of 40 creature updates (20 standing creatures turning and changing their
// action state, 20 walkers with a way point each) for creatures the client
// holds. Goal: under 20 us per body. The baseline reads the same bytes one
// by one through the codec, the floor any reader stands on.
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

struct World {
    qeltest::ObjectStreamClient client;
    std::vector<uint8_t> body = UpdateBody();

    World() {
        qeltest::ObjectStreamWriter adds;
        for (int i = 0; i < kCreatures; ++i) {
            adds.CreatureAdd(CreatureId(i), 0, {static_cast<float>(i), 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
        }
        client.Handle(1, adds.m_bytes.data(), adds.m_bytes.size());
        client.Handle(1, body.data(), body.size());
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
