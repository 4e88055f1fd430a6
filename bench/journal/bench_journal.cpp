// Sorting the client quest journal's 200 active quests by each key (the
// selection sort over the display order, names taken once per sort), against
// the baseline of std::stable_sort of the same display order with the same
// comparisons. The journal resorts on every update the server sends, so a
// sort has to stay well below a frame (budget: 1 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../PairTimer.h"
#include "CQVCJournal.h"
#include "CQVGuiInGameMap.h"
#include "CWorldTimer.h"

namespace {

constexpr int kQuests = 200;

// Sorting is off while the quests are added, so that filling does not sort once per quest, and is
// turned back on at the end.
void FillJournal(CQVCJournal& journal) {
    journal.DisableSort();
    for (int i = 0; i < kQuests; ++i) {
        SJournalEntry e;
        char tag[16];
        std::snprintf(tag, sizeof tag, "q%03d", i);
        e.m_sTag = CQelString(tag);
        char name[32];
        // 37 shares no factor with 200, so the names are a shuffled set without duplicates: quest
        // 1 is "Quest 037" and quest 6 is "Quest 022".
        std::snprintf(name, sizeof name, "Quest %03d", (i * 37) % kQuests);
        e.m_sName.AddString(0, CQelString(name), 0);
        // There are 97 different dates for 200 quests, so dates repeat and the time has to decide:
        // quests 0 and 97 both have date 0.
        e.m_nDate = static_cast<uint32_t>((i * 53) % 97);
        // The largest product is 199 * 7919 = 1575881, below the modulus, so the times are
        // distinct and rise with i.
        e.m_nTime = static_cast<uint32_t>((i * 7919) % 7200000);
        // Priorities run from 0 to 4 and planets from -1 to 7. With so few values many pairs tie,
        // which sends the comparison on to the date.
        e.m_nPriority = (i * 13) % 5;
        e.m_nPlanet = (i * 11) % 9 - 1;
        journal.Add(e, SJournalEntry::UPDATE_ALL);
    }
    journal.EnableSort();
}

// The same orderings through the standard library.
void BaselineSort(CQVCSortedJournalArrayList& list, const CWorldTimer& timer) {
    // The names are fetched once up front and only for the name key, since fetching inside the
    // comparison would repeat the work for every pair. For other keys the strings stay empty.
    std::vector<CQelString> names(list.m_lstEntries.size());
    if (list.m_nSortKey == CQVCSortedJournalArrayList::SORT_NAME) {
        for (size_t i = 0; i < names.size(); ++i)
            list.m_lstEntries[i].m_sName.GetString(0, &names[i], 0);
    }
    const auto& entries = list.m_lstEntries;
    // Sorts indices into the entries and leaves the entries in place. Ties keep their previous
    // order, and the comparison returns false for equal elements, as std::stable_sort requires.
    std::stable_sort(list.m_lstOrder.begin(), list.m_lstOrder.end(), [&](int a, int b) {
        const SJournalEntry& x = entries[static_cast<size_t>(a)];
        const SJournalEntry& y = entries[static_cast<size_t>(b)];
        const int date = timer.CompareWorldTimes(x.m_nDate, x.m_nTime, y.m_nDate, y.m_nTime);
        switch (list.m_nSortKey) {
            case CQVCSortedJournalArrayList::SORT_NAME:
                return std::strcmp(names[static_cast<size_t>(a)].CStr(), names[static_cast<size_t>(b)].CStr()) < 0;
            case CQVCSortedJournalArrayList::SORT_PRIORITY:
                // Lower priorities come first. The unsigned comparison would put a negative
                // priority after all the others.
                if (x.m_nPriority != y.m_nPriority)
                    return static_cast<uint32_t>(x.m_nPriority) < static_cast<uint32_t>(y.m_nPriority);
                return date > 0;
            case CQVCSortedJournalArrayList::SORT_PLANET:
                // Planets are in descending order and compared as signed values, so 7 comes first
                // and -1 last.
                if (x.m_nPlanet != y.m_nPlanet)
                    return x.m_nPlanet > y.m_nPlanet;
                return date > 0;
            default:
                return date > 0;
        }
    });
}

void BM_JournalSort(benchmark::State& state) {
    const int key = static_cast<int>(state.range(0));
    CQVCJournal journal;
    FillJournal(journal);
    journal.SetActiveSortBy(key);
    // Copied after the key has been set, so both lists hold the same entries and sort by the same
    // key.
    CQVCSortedJournalArrayList baseline = journal.m_cActive;
    const CWorldTimer timer;
    qelbench::PairTimer pair;
    for (auto _ : state) {
        // Start each sort from the storage order.
        for (int i = 0; i < kQuests; ++i) {
            // The previous iteration left both orders sorted. Resetting them outside the timed
            // calls gives the two sorts the same unsorted input every time.
            journal.m_cActive.m_lstOrder[static_cast<size_t>(i)] = i;
            baseline.m_lstOrder[static_cast<size_t>(i)] = i;
        }
        state.SetIterationTime(pair.Ours([&] { journal.m_cActive.SortList(timer, 0); }));
        pair.Baseline([&] { BaselineSort(baseline, timer); });
        benchmark::DoNotOptimize(journal.m_cActive.m_lstOrder.data());
        benchmark::DoNotOptimize(baseline.m_lstOrder.data());
    }
    pair.Report(state);
}
// Each argument is a sort key, so every key gets its own result.
BENCHMARK(BM_JournalSort)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- The area map's hider ----
// Its fog over a 79 x 49 grid (4,000 points, every other one unexplored)
// and 100 map notes on explored ground (one selected), drawn into the
// recording layer with recording off; against the baseline of issuing the
// same quads and the same note buttons straight into the layer.

#include "CClientShellServices.h"
#include "CGameObjectArray.h"
#include "COzmGUIImage.h"
#include "CQVGuiButton.h"
#include "CQVGuiLayer.h"
#include "CQVGuiManager.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSModule.h"
#include "CQVSWaypoint.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "GuiRecordingLayer.h"
#include "OzmGlobals.h"
#include "ServerWorld.h"

namespace {

// GetServer is a plain function pointer, so the lambda assigned to it cannot capture and finds the
// world through this variable.
qeltest::ServerWorld* s_pBenchServerWorld = nullptr;

void BM_MapHiderFogAndNotes(benchmark::State& state) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiRecordingLayer layer;
    layer.m_bRecord = false;
    qeltest::ServerWorld world("MAPBENCH", qeltest::SurfaceMaterialRows{});
    s_pBenchServerWorld = &world;
    auto* const savedGetServer = g_cClientShellServices.GetServer;
    g_cClientShellServices.GetServer = []() -> CServerQelApp* { return s_pBenchServerWorld->server; };
    CServerQelAppInternal* internal = world.Internal();
    auto* module = new CQVSModule(CQelString("MAPBENCH"), 0);
    uint64_t id = CGameObject::INVALID_OBJECT_ID;
    // The id is read back after registration, then stored in the object itself and in the server's
    // record of the module. The area below is registered the same way and linked to the module.
    internal->m_pGameObjectArray->AddInternalObject(id, module, 0);
    module->m_idSelf = id;
    internal->m_oidModule = id;
    auto* area = new CQVSArea();
    uint64_t areaId = CGameObject::INVALID_OBJECT_ID;
    internal->m_pGameObjectArray->AddInternalObject(areaId, area, 0);
    area->m_idSelf = areaId;
    module->m_oidArea = areaId;
    // 79 x 49 cells: 80 x 50 = 4,000 points.
    CQVSAreaMap* areaMap = module->GetAreaMap();
    areaMap->Initialize(1, 79, 0, 0, 294, 0.0f, 0.0f, 79.0f, 49.0f, 588, 0, 1);
    uint32_t count = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    // The map hands out its words as const. The cast lets the benchmark write the explored bits
    // directly instead of exploring point by point.
    auto* bits = const_cast<uint32_t*>(areaMap->GetMapData(count, columns, rows));
    for (uint32_t w = 0; w < count; ++w)
        bits[w] = 0x55555555u;
    for (int n = 0; n < 100; ++n) {
        auto* waypoint = new CQVSWaypoint();
        // Twenty notes per row, five rows: x runs from 1 to 67.5 and y from 2 to 38, inside the 79
        // x 49 area. Note 45 is in column 5 of row 2, at (18.5, 20).
        const Vector at(1.0f + static_cast<float>(n % 20) * 3.5f, 2.0f + static_cast<float>(n / 20) * 9.0f, 0.0f);
        waypoint->m_vPosition = at;
        waypoint->m_bHasMapNote = 1;
        waypoint->m_bMapNoteEnabled = 1;
        waypoint->m_sMapNote.AddString(0, CQelString("Note"), 0);
        // This has to follow the bit pattern above, which would overwrite it. It may clear some
        // more fog, so the number of dots is taken from the hider and not computed.
        areaMap->SetWorldPointExplored(at, 0);
        area->m_aGameObjects.Add(waypoint->m_idSelf);
    }
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    CQVGuiMapHider hider(nullptr);
    hider.SetExtent(CQVGuiExtent(0, 0, 588, 294));
    // Called once the waypoints are in the area, so that there are notes to pick up.
    hider.InitializeMapNotes(1);
    auto ours = [&] {
        g_cQVGuiLayer.StartLayer();
        hider.Draw(0.0f);
        g_cQVGuiLayer.StopLayer();
    };
    // One untimed draw fills in the counts of dots and notes that the baseline repeats.
    ours();
    const int dots = hider.m_nFogDotsDrawn;
    const int notes = hider.m_nNotesDrawn;
    COzmGUIImage* dot = g_cQVGuiLayer.NewImage(const_cast<char*>("blackdot"));
    std::vector<CQVGuiButton> buttons(static_cast<size_t>(notes));
    const Vector none(-1.0f, -1.0f, -1.0f);
    auto baseline = [&] {
        g_cQVGuiLayer.StartLayer();
        g_cQVGuiLayer.SetupViewport(0, 0, 588, 294, none, false, 1.0f);
        // Dot 100 falls in column 20 of row 1, at x = 20 / 80 and y = 1 / 50.
        for (int i = 0; i < dots; ++i)
            dot->DrawBuffered(static_cast<float>(i % 80) / 80.0f, static_cast<float>(i / 80) / 50.0f, 0.05f, 0.05f,
                              0, 0.0f, none, 1.0f);
        // The buffered dots are flushed before the buttons are drawn, so the notes come after the
        // fog.
        g_cQVGuiLayer.FlushBuffer(1.0f);
        for (CQVGuiButton& b : buttons) {
            b.SetExtent(CQVGuiExtent(10, 10, 14, 14));
            b.Draw(0.0f);
        }
        g_cQVGuiLayer.CloseViewport();
        g_cQVGuiLayer.StopLayer();
    };
    qelbench::PairTimer pair;
    for (auto _ : state) {
        state.SetIterationTime(pair.Ours(ours));
        pair.Baseline(baseline);
    }
    pair.Report(state);
    state.counters["fog_dots"] = dots;
    state.counters["notes"] = notes;
    delete dot;
    // The hider drops its notes while the waypoints they were made from still exist.
    hider.ClearMapNotes();
    CGameObjectArray* objects = internal->m_pGameObjectArray;
    // The area stores ids, so each object is looked up by removing it from the array, and is
    // deleted only if the removal succeeded. The order is waypoints, area, module, with each link
    // cleared before its object goes.
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = nullptr;
        if (objects->Delete(area->m_aGameObjects[i], object) == CGameObjectArray::SUCCESS)
            delete object;
    }
    area->m_aGameObjects.SetSize(0);
    CGameObject* gone = nullptr;
    module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
    if (objects->Delete(areaId, gone) == CGameObjectArray::SUCCESS)
        delete gone;
    internal->m_oidModule = CGameObject::INVALID_OBJECT_ID;
    if (objects->Delete(module->m_idSelf, gone) == CGameObjectArray::SUCCESS)
        delete gone;
    // Restored before the world goes out of scope, since the replacement would otherwise follow a
    // pointer to a destroyed world.
    g_cClientShellServices.GetServer = savedGetServer;
}
BENCHMARK(BM_MapHiderFogAndNotes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
