// Tag lookups by type and ordinal in a module holding 10,000 tagged objects
// (every tenth a creature, the rest waypoints).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CQVSModule.h"
#include "CServerQelAppInternal.h"

namespace {

const int kTags = 10000;

CQelString Tag(int i) {
    char text[32];
    std::snprintf(text, sizeof(text), "bench_tag_%05d", i);
    return CQelString(text);
}

void BM_FindObjectByTagTypeOrdinal(benchmark::State& state) {
    CServerQelAppInternal app(nullptr);
    app.m_pGameObjectArray = new CGameObjectArray(1);
    CQVSModule module(CQelString("bench"), 0);
    for (int i = 0; i < kTags; ++i) {
        // Tags 0, 10, 20 and so on go to creatures, 1,000 in all.
        uint8_t type = i % 10 == 0 ? CGameObject::OBJECT_TYPE_CREATURE : CGameObject::OBJECT_TYPE_WAYPOINT;
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        app.m_pGameObjectArray->AddInternalObject(id, new CGameObject(type), 0);
        module.AddObjectToLookupTable(Tag(i), id);
    }
    std::vector<CQelString> wanted;
    for (int i = 0; i < 1024; ++i) {
        // 7919 shares no factor with 10,000, so the 1,024 tags all differ and jump about: 0, 7919,
        // 5838. Where i is a multiple of 10 the tag is a creature's, so 103 of them are asked for
        // with the wrong type.
        wanted.push_back(Tag((i * 7919) % kTags));
    }
    size_t next = 0;
    for (auto _ : state) {
        // The mask wraps the index from 1023 to 0; it relies on the list holding 1,024 entries, a
        // power of two.
        const CQelString& tag = wanted[next++ & 1023];
        benchmark::DoNotOptimize(
            module.FindObjectByTagTypeOrdinal(tag, CGameObject::OBJECT_TYPE_WAYPOINT, 0));
    }
}
BENCHMARK(BM_FindObjectByTagTypeOrdinal);

}  // namespace

BENCHMARK_MAIN();
