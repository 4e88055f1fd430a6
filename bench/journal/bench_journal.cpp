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
#include "CWorldTimer.h"

namespace {

constexpr int kQuests = 200;

void FillJournal(CQVCJournal& journal) {
    journal.DisableSort();
    for (int i = 0; i < kQuests; ++i) {
        SJournalEntry e;
        char tag[16];
        std::snprintf(tag, sizeof tag, "q%03d", i);
        e.m_sTag = CQelString(tag);
        char name[32];
        std::snprintf(name, sizeof name, "Quest %03d", (i * 37) % kQuests);
        e.m_sName.AddString(0, CQelString(name), 0);
        e.m_nDate = static_cast<uint32_t>((i * 53) % 97);
        e.m_nTime = static_cast<uint32_t>((i * 7919) % 7200000);
        e.m_nPriority = (i * 13) % 5;
        e.m_nPlanet = (i * 11) % 9 - 1;
        journal.Add(e, SJournalEntry::UPDATE_ALL);
    }
    journal.EnableSort();
}

// The same orderings through the standard library.
void BaselineSort(CQVCSortedJournalArrayList& list, const CWorldTimer& timer) {
    std::vector<CQelString> names(list.m_lstEntries.size());
    if (list.m_nSortKey == CQVCSortedJournalArrayList::SORT_NAME) {
        for (size_t i = 0; i < names.size(); ++i)
            list.m_lstEntries[i].m_sName.GetString(0, &names[i], 0);
    }
    const auto& entries = list.m_lstEntries;
    std::stable_sort(list.m_lstOrder.begin(), list.m_lstOrder.end(), [&](int a, int b) {
        const SJournalEntry& x = entries[static_cast<size_t>(a)];
        const SJournalEntry& y = entries[static_cast<size_t>(b)];
        const int date = timer.CompareWorldTimes(x.m_nDate, x.m_nTime, y.m_nDate, y.m_nTime);
        switch (list.m_nSortKey) {
            case CQVCSortedJournalArrayList::SORT_NAME:
                return std::strcmp(names[static_cast<size_t>(a)].CStr(), names[static_cast<size_t>(b)].CStr()) < 0;
            case CQVCSortedJournalArrayList::SORT_PRIORITY:
                if (x.m_nPriority != y.m_nPriority)
                    return static_cast<uint32_t>(x.m_nPriority) < static_cast<uint32_t>(y.m_nPriority);
                return date > 0;
            case CQVCSortedJournalArrayList::SORT_PLANET:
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
    CQVCSortedJournalArrayList baseline = journal.m_cActive;
    const CWorldTimer timer;
    qelbench::PairTimer pair;
    for (auto _ : state) {
        // Start each sort from the storage order.
        for (int i = 0; i < kQuests; ++i) {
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
BENCHMARK(BM_JournalSort)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
