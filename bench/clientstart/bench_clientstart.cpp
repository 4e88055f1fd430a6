// The client's start on a small game-data folder: service start and
// initialisation, then the matching stop, one full cycle per iteration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CClientQelApp.h"
#include "CQelBase.h"
#include "CQelSound.h"
#include "KeyFileWriter.h"
#include "TempDir.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"
#include "WorkingFolder.h"

namespace {

// Row labels come from the position, so the first row is labelled 0 and the second 1; callers pass
// just the cells, in the order of the columns.
std::string Table(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    qeltest::TwoDATable table;
    table.columns = columns;
    for (size_t row = 0; row < rows.size(); ++row) {
        table.rowLabels.push_back(std::to_string(row));
        table.cells.push_back(rows[row]);
    }
    return qeltest::WriteTwoDAText(table);
}

// The fixed key file, the talk table and the three tables the start reads.
class GameData {
public:
    // The order matters: the files and folders are put in place first, then the folder is entered,
    // and the base is created and loads its aliases last.
    GameData() {
        qeltest::TlkFile talk;
        talk.entries = {qeltest::TlkEntry("Game")};
        m_data.WriteFile("mainkey.key", qeltest::WriteKeyFile({}));
        m_data.WriteFile("dialog.tlk", qeltest::WriteTlk(talk));
        m_data.WriteFile("override/texpacks.2da", Table({"Texture", "Gui", "DynMemRatio", "Mem"},
                                                        {{"tpa", "gui_a", "0.25", "1000"},
                                                         {"tpb", "gui_b", "0.5", "2000"},
                                                         {"tpc", "gui_c", "0.75", "3000"}}));
        m_data.WriteFile("override/inventorysnds.2da", Table({"InventorySound"}, {{"i_drop_a"}, {"i_drop_b"}}));
        m_data.WriteFile("override/surfacemat.2da", Table({"Walk"}, {{"0"}, {"1"}}));
        // These folders are created empty, next to the files.
        for (const char* folder : {"tempclient", "rims", "movies"})
            std::filesystem::create_directories(m_data.Join(folder));
        m_folder.Enter(m_data.Path());
        m_base = std::make_unique<CQelBase>();
        // The global borrows the object that m_base owns, and is set before the aliases are
        // loaded.
        g_pQelBase = m_base.get();
        m_base->LoadAliases("qvMirel2.ini");
    }
    // The base is destroyed first, while its global and the working folder are still in place. The
    // folder is left before the members are destroyed, and so before m_data, which holds its
    // files, goes away.
    ~GameData() {
        m_base.reset();
        g_pQelBase = nullptr;
        m_folder.Leave();
    }

private:
    // Members are built in this order and destroyed in reverse, so the isolated environment is
    // there before the data folder and outlasts it.
    qeltest::IsolatedEnvironment m_env;
    qeltest::TempDir m_data;
    qeltest::WorkingFolder m_folder;
    std::unique_ptr<CQelBase> m_base;
};

void BM_StartAndInitialize(benchmark::State& state) {
    // One data folder serves all iterations of a run, so writing the files is not timed.
    GameData data;
    g_bDisableSound = 0;
    for (auto _ : state) {
        CClientQelApp client;
        benchmark::DoNotOptimize(client.StartServices(0, "", "", "", 0));
        client.Initialize();
        // The stop undoes the start in reverse order with the timer paused, so it does not count.
        // The timer runs again before the client leaves scope, so its destructor does count, as do
        // its construction, StartServices and Initialize.
        state.PauseTiming();
        client.Uninitialize();
        client.StopServices();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartAndInitialize)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
