// Filling the party's sorted item list with 500 different items, each placed
// by base item and then by name among those already listed; the baseline
// fills an unsorted list (newest first) with the same items. Both merge.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CItemRepository.h"
#include "ItemWorld.h"
#include "../PairTimer.h"

namespace {

struct Stock {
    itemtest::ItemWorld world;
    std::vector<CQVSItem*> items;

    explicit Stock(int count) {
        const int32_t bases[] = {itemtest::kSword, itemtest::kStaff, itemtest::kArmour, itemtest::kBag};
        for (int i = 0; i < count; ++i) {
            const std::string name = "item" + std::to_string((i * 7919) % count);
            CQVSItem* item = world.NewItem(bases[i % 4], 1, name);
            item->m_lsLocalizedName.AddString(0, CQelString(name.c_str()));
            items.push_back(item);
        }
    }

    void Fill(int sorted) {
        CItemRepository list(CGameObject::INVALID_OBJECT_ID, sorted);
        for (CQVSItem* item : items) {
            CQVSItem* ref = item;
            list.AddItem(&ref, 1, 0, 0);
        }
        list.ClearItems();
    }
};

void BM_SortedPartyListAdds(benchmark::State& state) {
    Stock stock(static_cast<int>(state.range(0)));
    qelbench::PairTimer timer;
    for (auto _ : state) {
        const double ours = timer.Ours([&] { stock.Fill(1); });
        timer.Baseline([&] { stock.Fill(0); });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}

BENCHMARK(BM_SortedPartyListAdds)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
