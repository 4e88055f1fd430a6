// The store screen filling its goods list with 200 items of four base items
// whose store sort keys differ, on the demo layout, after a first filling
// (its rows are reused); against the baseline of refilling the same number
// of ready rows with the same items in list order and handing them to the
// list, without the sort passes and the filter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../PairTimer.h"
#include "CClientShellServices.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVGuiManager.h"
#include "CQVGuiStore.h"
#include "CQVGuiStoreItemEntry.h"
#include "CQVRules.h"
#include "CQVSStore.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "ItemWorld.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

// The benchmark stocks a store, opens the store screen on it and fills the list once, then times
// refills through the screen against refills of rows it prepared itself. The screen and the rows
// live in an inner block so that they are gone before the store is deleted and the server hook is
// cleared. This variable holds the server for that hook, whose lambda captures nothing and so can
// only reach it at file level.
CServerQelApp* s_pBenchServer = nullptr;

void BM_StoreListPopulate(benchmark::State& state) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    itemtest::ItemWorld world;
    s_pBenchServer = world.sandbox->Server();
    g_cClientShellServices.GetServer = [] { return s_pBenchServer; };
    const int32_t bases[] = {itemtest::kSword, itemtest::kGrenade, itemtest::kArmour, itemtest::kMedpac};
    for (int i = 0; i < 4; ++i) {
        // The keys run against the order of the array, 3 for the first base item down to 0 for the
        // last, so goods in insertion order are not already sorted.
        if (CQVBaseItem* base = g_pRules->m_pBaseItemArray->GetBaseItem(bases[i]))
            base->m_nStorePanelSort = static_cast<uint8_t>(3 - i);
    }
    auto* store = new CQVSStore();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // Base items take turns, 50 goods each for a count of 200, and the second argument cycles
        // through 1, 2 and 3.
        CQVSItem* item = world.NewItem(bases[i % 4], 1 + i % 3, "goods" + std::to_string(i));
        item->m_lsLocalizedName.AddString(0, CQelString(("Goods " + std::to_string(i)).c_str()));
        store->AddItemToInventory(&item, 1);
    }
    qeltest::GuiLayoutSource source;
    // The layout is put in place before the screen is constructed further down.
    source.Put("store_p", demodata::DemoGuiLayoutBytes("store_p"));
    qeltest::GuiRecordingLayer layer;
    layer.m_bRecord = false;
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    {
        CQVGuiStore screen(&manager);
        screen.SetStoreAndCustomer(store->m_idSelf, 0x7F000000);
        screen.PopulateStoreItemListBox();
        // Sized once and never grown, because controls keeps pointers to the elements and a
        // reallocation would leave them dangling.
        std::vector<CQVGuiStoreItemEntry> rows(static_cast<size_t>(count));
        std::vector<CQVGuiControl*> controls(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].InitializeFromPrototype(screen.m_cShopList.m_pProtoItem, 300);
            controls[i] = &rows[i];
        }
        // The baseline fills the screen's other list, so the rows in m_cShopList are left alone
        // for the next timed refill.
        CQVGuiListBox& list = screen.m_cInventoryList;
        qelbench::PairTimer timer;
        for (auto _ : state) {
            const double ours = timer.Ours([&] { screen.PopulateStoreItemListBox(); });
            timer.Baseline([&] {
                list.ClearItems();
                CItemRepository* items = store->GetItemList();
                for (int i = 0; i < items->GetItemCount(); ++i) {
                    CQVSItem* item = items->ItemListGetItem(i);
                    // Row i takes item i, so the store must not list more items than there are
                    // rows; one row was made for each item added.
                    rows[static_cast<size_t>(i)].SetItem(item->m_idSelf, 0, -1);
                }
                list.AddControls(controls.data(), items->GetItemCount(), 0, 1, 0);
                list.SetSelectedControl(0, 0);
            });
            // Only the screen's own refill counts as iteration time; the baseline goes to the
            // timer's report.
            state.SetIterationTime(ours);
        }
        timer.Report(state);
        state.counters["rows"] = screen.m_cShopList.GetNumControls();
        state.counters["pooled"] = screen.m_lStoreEntries.m_nCount;
        // The rows are destroyed before the screen, as they were declared later. Emptying the list
        // first keeps it from holding pointers to rows that are gone.
        list.ClearItems();
    }
    delete store;
    // The server belongs to the local world, so neither the hook nor the pointer may outlive this
    // function.
    g_cClientShellServices.GetServer = nullptr;
    s_pBenchServer = nullptr;
}

BENCHMARK(BM_StoreListPopulate)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
