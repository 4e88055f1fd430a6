// The object-id table's look-up with 20,000 ids (against a hash map as the
// baseline), and writing then reading a 2,000-byte frame body, counting the
// allocations made once the message object is warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CQVMessage.h"
#include "AllocationCounter.h"

namespace {

constexpr int kIds = 20000;

// The ids of a server table mid-game: objects counted up from 0, player
// characters down from the top, and, in the second half, twins.
std::vector<uint64_t> MakeIds() {
    std::vector<uint64_t> ids;
    for (int i = 0; i < kIds; ++i) {
        switch (i % 10) {
            case 0:
                ids.push_back(CGameObjectArray::MAXCHAROBJID - i);
                break;
            case 1:
            case 2:
                ids.push_back(uint64_t(i) | CGameObjectArray::LISTTYPE_MASK);
                break;
            default:
                ids.push_back(uint64_t(i));
                break;
        }
    }
    return ids;
}

// The ids in a scattered order, so look-ups do not walk the buckets in turn.
std::vector<uint64_t> Scattered(const std::vector<uint64_t>& ids) {
    std::vector<uint64_t> order;
    uint32_t state = 12345;
    for (int i = 0; i < kIds; ++i) {
        state = state * 1103515245u + 12345u;
        order.push_back(ids[(state >> 8) % ids.size()]);
    }
    return order;
}

void BM_GetGameObject(benchmark::State& state) {
    std::vector<uint64_t> ids = MakeIds();
    CGameObjectArray table(1);
    for (uint64_t id : ids) {
        table.AddObjectAtPos(id, new CGameObject(5, id));
    }
    std::vector<uint64_t> order = Scattered(ids);
    size_t i = 0;
    for (auto _ : state) {
        CGameObject* object = nullptr;
        table.GetGameObject(order[i], object);
        benchmark::DoNotOptimize(object);
        i = i + 1 == order.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_GetGameObject)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_GetGameObject_HashMapBaseline(benchmark::State& state) {
    std::vector<uint64_t> ids = MakeIds();
    std::unordered_map<uint32_t, CGameObject*> map;
    std::vector<CGameObject> objects(ids.size());
    for (size_t k = 0; k < ids.size(); ++k) {
        map[uint32_t(ids[k])] = &objects[k];
    }
    std::vector<uint64_t> order = Scattered(ids);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(uint32_t(order[i]));
        benchmark::DoNotOptimize(it);
        i = i + 1 == order.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_GetGameObject_HashMapBaseline)->Repetitions(5)->DisplayAggregatesOnly(true);

// 36 records of 55 bytes and 20 raw bytes: 2,000 bytes of body.
constexpr int kRecords = 36;
constexpr uint32_t kBodyBytes = kRecords * 55 + 20;

void WriteBody(CQVMessage& out, const CResRef& name, const uint8_t* raw) {
    out.CreateWriteMessage(kBodyBytes, 0xFFFFFFFF, 1);
    for (int r = 0; r < kRecords; ++r) {
        uint64_t id = 0x80000000u | uint32_t(r);
        out.WriteDWORD(uint32_t(r));
        out.WriteINT(-r);
        out.WriteFLOAT(float(r) * 0.5f);
        out.WriteWORD(uint16_t(r));
        out.WriteBYTE(uint8_t(r));
        out.WriteBOOL(r & 1);
        out.WriteVector(Vector(1.0f, 2.0f, float(r)));
        out.WriteVOIDPtr(&id, 8);
        out.WriteCResRef(name);
    }
    out.WriteVOIDPtr(raw, 20);
}

uint32_t ReadBody(CQVMessage& in, const uint8_t* body, uint32_t size) {
    in.SetReadMessage(body, size, 0xFFFFFFFF, 1);
    uint32_t sum = 0;
    for (int r = 0; r < kRecords; ++r) {
        sum += in.ReadDWORD();
        sum += uint32_t(in.ReadINT());
        sum += uint32_t(in.ReadFLOAT());
        sum += in.ReadWORD();
        sum += in.ReadBYTE();
        sum += uint32_t(in.ReadBOOL());
        sum += uint32_t(in.ReadVector().z);
        sum += in.ReadVOIDPtr(8)[0];
        sum += uint32_t(in.ReadCResRef().GetResRef()[0]);
    }
    sum += in.ReadVOIDPtr(20)[19];
    return sum + uint32_t(in.MessageReadOverflow()) + uint32_t(in.MessageReadUnderflow());
}

void BM_WriteAndRead2000ByteBody(benchmark::State& state) {
    CQVMessage out;
    CQVMessage in;
    CResRef name("plc_chest_large");
    uint8_t raw[20] = {};
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    // Warm-up: the write buffer grows to its working size once.
    WriteBody(out, name, raw);
    out.GetWriteMessage(&frame, &length);
    const size_t before = qeltest::AllocationCount();
    for (auto _ : state) {
        WriteBody(out, name, raw);
        out.GetWriteMessage(&frame, &length);
        benchmark::DoNotOptimize(ReadBody(in, frame + CQVMessage::kHeaderSize, length - CQVMessage::kHeaderSize));
    }
    state.counters["allocs_per_msg"] =
        benchmark::Counter(double(qeltest::AllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["body_bytes"] = double(length - CQVMessage::kHeaderSize);
}
BENCHMARK(BM_WriteAndRead2000ByteBody)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
