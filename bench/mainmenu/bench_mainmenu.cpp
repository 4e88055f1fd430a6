// The title menu's warp list over 1,000 module files (500 ".mod" and 500
// ".rim", every third name in both): listing, merging and making the rows
// (goal: under 50 ms); beside the baseline that only lists the folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../PairTimer.h"
#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CSaveGameFolder.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "PVXPathCase.h"
#include "TempDir.h"

namespace {

constexpr int kModules = 500;

struct ModulesWorld {
    qeltest::IsolatedEnvironment env;
    // Read by its initialiser, before the constructor body changes the working directory, so the
    // destructor can go back to it.
    std::string oldCwd = std::filesystem::current_path().string();
    std::unique_ptr<CQelBase> base{new CQelBase()};
    std::unique_ptr<CQelResMan> resman;
    std::unique_ptr<qeltest::GuiLayoutSource> layouts;
    std::string modules;
    CQVGuiManager manager;

    ModulesWorld() {
        std::filesystem::current_path(env.Root().Path());
        // Each global is set as soon as its object exists, before the steps that follow it. The
        // aliases are loaded before RealPath has to turn "MODULES:" into a folder.
        g_pQelBase = base.get();
        base->LoadAliases(CQelString("qvMirel2.ini"));
        resman.reset(new CQelResMan());
        g_pQelResMan = resman.get();
        layouts.reset(new qeltest::GuiLayoutSource());
        layouts->Put("mainmenu8x6_p", demodata::DemoGuiLayoutBytes("mainmenu8x6_p"));
        manager.SetSize(800, 600);
        CSaveGameFolder::RealPath(CQelString("MODULES:"), &modules);
        std::filesystem::create_directories(modules);
        for (int i = 0; i < kModules; ++i) {
            const std::string name = "mod" + std::to_string(i);
            std::ofstream(std::filesystem::path(modules) / (name + ".mod")) << "m";
            // Every third .rim takes the name of its .mod: i = 3 writes mod3.mod and mod3.rim,
            // while i = 4 writes mod4.mod and rim4.rim. That is 167 shared names, so the 1,000
            // files carry 833 distinct ones.
            const std::string rim = i % 3 == 0 ? name : "rim" + std::to_string(i);
            std::ofstream(std::filesystem::path(modules) / (rim + ".rim")) << "r";
        }
        PVXPathCase::Clear();
    }
    // Teardown runs against the order of construction. The layouts go while the resource manager
    // still exists, and each global is cleared before its object is freed, so neither is left
    // dangling. The base object itself goes with the members, after this body.
    ~ModulesWorld() {
        std::filesystem::current_path(oldCwd);
        layouts.reset();
        g_pQelResMan = nullptr;
        resman.reset();
        g_pQelBase = nullptr;
    }
};

void BM_WarpListOfAThousandModules(benchmark::State& state) {
    ModulesWorld world;
    // Declared after the world, so it is destroyed first, while the GUI manager it points to is
    // still alive.
    CQVGuiMainMenu menu(&world.manager);
    qelbench::PairTimer timer;
    size_t rows = 0;
    for (auto _ : state) {
        const double seconds = timer.Ours([&] {
            // Dropping the previous pass's list first makes each pass build its rows afresh.
            menu.DeleteModuleList();
            menu.PopulateModules();
            rows = menu.GetModuleNames().size();
        });
        // With manual time only this value counts as the iteration's time; the baseline below runs
        // in the same iteration but stays out of it.
        state.SetIterationTime(seconds);
        timer.Baseline([&] {
            size_t files = 0;
            for (const auto& entry : std::filesystem::directory_iterator(world.modules)) {
                files += entry.path().filename().string().size() > 0 ? 1 : 0;
            }
            benchmark::DoNotOptimize(files);
        });
    }
    timer.Report(state);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_WarpListOfAThousandModules)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
