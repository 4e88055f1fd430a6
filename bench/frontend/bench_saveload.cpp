// The load screen over 300 saves: listing the folders, reading each
// summary, sorting and filling the list (goal: under 300 ms warm); beside
// the baseline that lists the folders and reads each summary's bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../PairTimer.h"
#include "CERFFile.h"
#include "CQVGuiManager.h"
#include "CQVGuiSaveLoad.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "PVXPathCase.h"
#include "TempDir.h"

namespace {

// Builds an isolated game folder with numbered saves, then times the load screen against a plain
// read of the same summary files. The world sets up the global base and resource manager that the
// screen runs under, and takes them down again afterwards. Each iteration runs both sides through
// one pair timer, but only the screen's seconds become the benchmark's time.
constexpr int kSaves = 300;

std::string SummaryBytes(int number) {
    CSaveGameInfo info;
    info.m_sSaveGameName = "save";
    // Numbers run from 2 to 301, so 100 saves get "Bren" and 200 get "Aria".
    info.m_sPCName = number % 3 == 0 ? "Bren" : "Aria";
    info.m_sAreaName = "Tarsis - Docks";
    // The timestamp grows with the number, so no two saves tie and the folders are created oldest
    // first.
    info.m_nTimestamp = 133000000000000000ULL + static_cast<uint64_t>(number) * 10000000ULL;
    info.m_nSaveNumber = static_cast<uint32_t>(number);
    info.m_lPortraits = {{0, CResRef("po_a")}, {1, CResRef("po_b")}};
    CResGFF gff;
    CResStruct top;
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.CreateGFFFile(&top, "NFO ", "V2.0");
    info.SaveToGFF(&gff, &top);
    gff.WriteGFFData(bytes, size);
    return std::string(reinterpret_cast<const char*>(bytes.data()), size);
}

struct SavesWorld {
    qeltest::IsolatedEnvironment env;
    // Taken before the constructor body changes the working directory, so the destructor can go
    // back to it.
    std::string oldCwd = std::filesystem::current_path().string();
    std::unique_ptr<CQelBase> base{new CQelBase()};
    std::unique_ptr<CQelResMan> resman;
    std::unique_ptr<qeltest::GuiLayoutSource> layouts;
    std::string saves;
    CQVGuiManager manager;

    SavesWorld() {
        std::filesystem::current_path(env.Root().Path());
        g_pQelBase = base.get();
        base->LoadAliases(CQelString("qvMirel2.ini"));
        resman.reset(new CQelResMan());
        g_pQelResMan = resman.get();
        layouts.reset(new qeltest::GuiLayoutSource());
        layouts->Put("saveload_p", demodata::DemoGuiLayoutBytes("saveload_p"));
        manager.SetSize(800, 600);
        // Keeps the disk path behind the alias, because the folders below and the baseline's
        // directory listing use std::filesystem directly.
        CSaveGameFolder::RealPath(CQelString("SAVES:"), &saves);
        for (int number = 2; number < 2 + kSaves; ++number) {
            char folder[32];
            // Gives "000002 - game1" up to "000301 - game300", at most 16 characters, which fits
            // the buffer.
            std::snprintf(folder, sizeof folder, "%06d - game%d", number, number - 1);
            const std::filesystem::path path = std::filesystem::path(saves) / folder;
            std::filesystem::create_directories(path);
            std::ofstream(path / "savenfo.res", std::ios::binary) << SummaryBytes(number);
            std::ofstream(path / "SAVEGAME.sav", std::ios::binary) << "archive";
        }
        PVXPathCase::Clear();
    }
    ~SavesWorld() {
        // Leaves the isolated folder before env, the first member and so the last destroyed, goes
        // away.
        std::filesystem::current_path(oldCwd);
        layouts.reset();
        // The global is cleared before its object is destroyed, so it never points at a dead
        // manager; the layouts were released while the manager still existed.
        g_pQelResMan = nullptr;
        resman.reset();
        g_pQelBase = nullptr;
    }
};

void BM_ListThreeHundredSaves(benchmark::State& state) {
    SavesWorld world;
    qelbench::PairTimer timer;
    int rows = 0;
    for (auto _ : state) {
        const double seconds = timer.Ours([&] {
            CQVGuiSaveLoad screen(&world.manager, 0, 1, 0);
            // Read before the closing brace destroys the screen; its construction and destruction
            // both fall inside the timed call.
            rows = screen.m_cGames.GetNumControls();
        });
        state.SetIterationTime(seconds);
        timer.Baseline([&] {
            size_t bytes = 0;
            for (const auto& entry : std::filesystem::directory_iterator(world.saves)) {
                // Reads the raw bytes without parsing, sorting or building controls, so the gap to
                // the screen's time shows what those steps add.
                std::ifstream in(entry.path() / "savenfo.res", std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                bytes += text.size();
            }
            benchmark::DoNotOptimize(bytes);
        });
    }
    timer.Report(state);
    // Shows the row count of the last iteration, so a list that was not filled is visible beside
    // the timing.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ListThreeHundredSaves)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
