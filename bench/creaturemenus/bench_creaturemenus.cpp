// The HUD's item menu of the party leader carrying 200 items, every one a
// usable medical item, beside a baseline of the same items' table lookups
// alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "CGameObjectArray.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCCreature.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCItem.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "TwinWorld.h"

namespace {

const int kItems = 200;
// The GetCarriedItems replacement captures nothing, so it reaches the item ids through this
// file-level list. Each Fixture clears and refills it.
std::vector<uint64_t> s_aItems;

// Only the address of this object is used, cast to a CQVSObject pointer. It has none of that
// type's members, so nothing may read through it.
struct FakeServer {
    int tag = 0;
};

struct Fixture {
    Fixture() {
        CQVBaseItemArray* items = world.m_pRules->m_pBaseItemArray;
        // The base item table is cut to a single row, so 0 is the only valid m_nBaseItem.
        delete[] items->m_pBaseItems;
        items->m_nNumBaseItems = 1;
        items->m_pBaseItems = new CQVBaseItem[1];
        items->m_pBaseItems[0].m_nItemType = 25;
        leader = new CQVCCreature();
        world.Enter(leader, 900);
        leader->AttachmentFromServerObject(reinterpret_cast<CQVSObject*>(&server));
        s_aItems.clear();
        for (int i = 0; i < kItems; ++i) {
            CQVCItem* item = new CQVCItem();
            // Item ids run from 1000 to 1199, clear of the leader's 900.
            world.Enter(item, 1000 + static_cast<uint64_t>(i));
            item->m_nBaseItem = 0;
            item->m_sName = "Medpac";
            // Stack sizes cycle through 1, 2 and 3: item 4 gets 1 + 4 % 3 = 2.
            item->m_nStackSize = static_cast<uint32_t>(1 + i % 3);
            s_aItems.push_back(item->m_idSelf);
        }
        // Both service tables are global, so they are copied before being changed and put back by
        // the destructor.
        saved = g_cQVCWorldObjectServices;
        savedActions = g_cQVCCreatureActionServices;
        // The leader's server object is a stand-in: no installed call may
        // reach it, only the carried-item list below.
        g_cQVCWorldObjectServices = CQVCWorldObjectServices();
        g_cQVCWorldObjectServices.GetCarriedItems = [](CQVSObject*, std::vector<CQVCCarriedItem>& out) {
            out.reserve(s_aItems.size());
            for (uint64_t id : s_aItems) {
                CQVCCarriedItem record;
                record.m_oidItem = id;
                out.push_back(record);
            }
        };
        g_cQVCCreatureActionServices.CanUseItem = [](CQVSObject*, uint64_t, int, int) { return 1; };
        g_cQVCCreatureActionServices.PartyHasRace = [](uint16_t) { return 1; };
    }
    ~Fixture() {
        // Detaching comes before the restore, so any service it calls is still a replacement, and
        // before the members go, while server and world exist.
        leader->DetachFromServerObject();
        g_cQVCWorldObjectServices = saved;
        g_cQVCCreatureActionServices = savedActions;
    }
    twintest::TwinWorld world;
    FakeServer server;
    CQVCCreature* leader;
    CQVCWorldObjectServices saved;
    CQVCCreatureActionServices savedActions;
};

void BM_PersonalItemMenu200(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        // A new list each time, so entries do not pile up across iterations.
        CQVCCreature::ActionList list;
        f.leader->GetPersonalActions(1, list);
        benchmark::DoNotOptimize(list.m_nCount);
    }
}
BENCHMARK(BM_PersonalItemMenu200)->Unit(benchmark::kMicrosecond);

void BM_BaselineItemLookups200(benchmark::State& state) {
    Fixture f;
    CGameObjectArray* table = f.world.m_cApp.m_pGameObjectArray;
    for (auto _ : state) {
        std::vector<CQVCCarriedItem> carried;
        // The null server object is fine because the installed replacement ignores that argument.
        g_cQVCWorldObjectServices.GetCarriedItems(nullptr, carried);
        int found = 0;
        for (const CQVCCarriedItem& item : carried) {
            CGameObject* object = nullptr;
            // Each id found adds one, and the sum is handed to DoNotOptimize so that the lookups
            // are not dropped as unused.
            found += table->GetGameObject(item.m_oidItem, object) == CGameObjectArray::SUCCESS ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BaselineItemLookups200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
