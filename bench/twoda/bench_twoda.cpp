#include <benchmark/benchmark.h>

#include <string>

#include "C2DA.h"
#include "TwoDAWriter.h"

namespace {

// A rules-sized text table: 2000 rows of 60 columns with a mix of numbers,
// words, empty cells and a few quoted texts.
std::string MakeTable(int rows, int columns) {
    qeltest::TwoDATable table;
    table.hasDefault = true;
    table.defaultValue = "0";
    for (int c = 0; c < columns; ++c) {
        table.columns.push_back("column_" + std::to_string(c));
    }
    for (int r = 0; r < rows; ++r) {
        table.rowLabels.push_back(std::to_string(r));
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) {
            switch ((r + c) % 5) {
                case 0:
                    cells.push_back(std::to_string(r * c));
                    break;
                case 1:
                    cells.push_back("0x" + std::to_string(c));
                    break;
                case 2:
                    cells.push_back("");
                    break;
                case 3:
                    cells.push_back("name_" + std::to_string(r));
                    break;
                default:
                    cells.push_back("two words");
                    break;
            }
        }
        table.cells.push_back(std::move(cells));
    }
    return qeltest::WriteTwoDAText(table);
}

void BM_ParseText2000x60(benchmark::State& state) {
    const std::string bytes = MakeTable(2000, 60);
    C2DA table;
    for (auto _ : state) {
        int ok = table.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseText2000x60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
