// The power entries of an action menu, built whenever the HUD opens one:
// GetMenuInfo over 100 known powers in 30 power lines (goal: under 50 us);
// beside the baseline that only appends one entry per known power without
// merging lines or checking usability.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CQVCCreatureStats.h"
#include "CQVGuiInterfaceAction.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelArrayList.h"
#include "PairTimer.h"
#include "RulesWorld.h"

namespace {

constexpr int kMenuPowers = 100;

struct MenuWorld {
    qeltest::RulesWorld world;
    std::unique_ptr<CQVRules> rules;
    CQVCCreatureStats stats;
    MenuWorld() {
        world.AddCachedTables();
        std::vector<std::vector<std::string>> powers;
        for (int power = 0; power < kMenuPowers; ++power)
            powers.push_back({"p", "100", "ic", power % 4 == 0 ? "M" : "P", std::to_string(1 + power % 9),
                              std::to_string(power % 30), std::to_string(power % 7), "0", "0", "0"});
        world.Add("Spells",
                  qeltest::NumberedTable({"Label", "Name", "IconResRef", "Range", "PsiPoints", "PSIFRIENDLY",
                                          "PSIPRIORITY", "Exclusion", "ForbidItemMask", "RequireItemMask"},
                                         powers));
        world.Mount();
        rules = std::make_unique<CQVRules>();
        g_pRules = rules.get();
        for (int power = 0; power < kMenuPowers; ++power)
            stats.AddKnownSpell(0, static_cast<uint32_t>(power));
    }
    ~MenuWorld() { g_pRules = nullptr; }
};

void BM_GetMenuInfo100Powers(benchmark::State& state) {
    MenuWorld world;
    qelbench::PairTimer timer;
    for (auto _ : state) {
        CQelArrayList<CQVGuiInterfaceAction> ours;
        CQelArrayList<CQVGuiInterfaceAction> base;
        state.SetIterationTime(
            timer.Ours([&] { world.stats.GetMenuInfo(ours, 3, 20, 0, 0, 1.0f, 0, -1, 10, 0, 0, 0, 0); }));
        timer.Baseline([&] {
            const CQVSpellArray* spells = g_pRules->m_pSpellArray;
            for (uint32_t power : world.stats.m_lstKnownSpells[0]) {
                const CQVSpell* record = spells->GetSpell(static_cast<int>(power));
                CQVGuiInterfaceAction entry;
                entry.m_nActionId = power | CQVGuiInterfaceAction::kPowerBit;
                entry.m_cIcon = record->m_resrefIcon;
                base.Add(entry);
            }
        });
        // 30 lines, and groups 20 and 16 met again after 21 and 17 took their places.
        if (ours.m_nCount != 32) {
            state.SkipWithError("expected one entry per power line");
            return;
        }
        benchmark::DoNotOptimize(base.m_nCount);
    }
    timer.Report(state);
}
BENCHMARK(BM_GetMenuInfo100Powers)->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
