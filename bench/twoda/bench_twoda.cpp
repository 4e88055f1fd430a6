#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../PairTimer.h"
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

uint64_t Checksum(const std::vector<char>& bytes) {
    uint64_t sum = 0;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        sum += (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
    }
    for (; i < bytes.size(); ++i) {
        sum += static_cast<uint8_t>(bytes[i]);
    }
    return sum;
}

// Every whitespace-separated word of every line, each its own string.
size_t NaiveParse(const std::string& bytes) {
    std::istringstream in(bytes.substr(8));
    std::vector<std::string> cells;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            cells.push_back(word);
        }
    }
    return cells.size();
}

// What a parse of the text form must do, done plainly, byte by byte: copy
// the body; find each token with a class table (quoted tokens whole), end
// it with a zero byte in the copy and keep its offset; lower the labels; a
// row's cells padded to the header's columns ("****" the empty text, a
// missing cell the default); then index the column and row labels by a hash
// of their text. The parse's own output, so the ratio is what the parser's
// way of doing it costs over the plain way.
struct PlainTable {
    std::vector<char> copy;
    std::vector<uint32_t> columns;
    std::vector<uint32_t> rows;
    std::vector<uint32_t> cells;
    std::vector<int32_t> columnIndex;
    std::vector<int32_t> rowIndex;
};

struct PlainClasses {
    uint8_t of[256] = {};
    PlainClasses() {
        of[static_cast<uint8_t>(' ')] = of[static_cast<uint8_t>('\t')] = 1;
        of[static_cast<uint8_t>('\r')] = of[static_cast<uint8_t>('\n')] = 2;
        of[0] = 3;
    }
};

// The next token of the line from p, ended in place: its offset, or -1 at
// the line's end (p left on the break).
int64_t PlainToken(char* base, char*& p, const PlainClasses& classes, size_t* length) {
    while (classes.of[static_cast<uint8_t>(*p)] == 1) {
        ++p;
    }
    if (classes.of[static_cast<uint8_t>(*p)] >= 2) {
        return -1;
    }
    char* start = p;
    if (*p == '"') {
        start = ++p;
        while (*p != '"' && *p != 0) {
            ++p;
        }
    } else {
        while (classes.of[static_cast<uint8_t>(*p)] == 0) {
            ++p;
        }
    }
    *length = static_cast<size_t>(p - start);
    // A break that ends a token ends the line too; it is ended by the line.
    if (classes.of[static_cast<uint8_t>(*p)] < 2) {
        *p++ = 0;
    }
    return start - base;
}

void PlainSkipLine(char*& p, const PlainClasses& classes) {
    while (classes.of[static_cast<uint8_t>(*p)] != 2 && *p != 0) {
        ++p;
    }
    while (classes.of[static_cast<uint8_t>(*p)] == 2) {
        *p++ = 0;
    }
}

void PlainLower(char* text) {
    for (; *text != 0; ++text) {
        if (*text >= 'A' && *text <= 'Z') {
            *text = static_cast<char>(*text - 'A' + 'a');
        }
    }
}

std::vector<int32_t> PlainIndex(const char* base, const std::vector<uint32_t>& labels) {
    size_t room = 1;
    while (room < 2 * labels.size()) {
        room *= 2;
    }
    std::vector<int32_t> slots(room, -1);
    for (size_t i = 0; i < labels.size(); ++i) {
        uint32_t hash = 2166136261u;
        for (const char* t = base + labels[i]; *t != 0; ++t) {
            hash = (hash ^ static_cast<uint8_t>(*t)) * 16777619u;
        }
        size_t slot = hash & (room - 1);
        while (slots[slot] >= 0) {
            slot = (slot + 1) & (room - 1);
        }
        slots[slot] = static_cast<int32_t>(i);
    }
    return slots;
}

size_t PlainParse(const std::string& bytes, PlainTable& t) {
    static const PlainClasses classes;
    t.copy.assign(bytes.begin() + 8, bytes.end());
    const uint32_t empty = static_cast<uint32_t>(t.copy.size());
    t.copy.push_back(0);
    const uint32_t fill = static_cast<uint32_t>(t.copy.size());
    t.copy.push_back('0');
    t.copy.push_back(0);
    char* const base = t.copy.data();
    char* p = base;
    PlainSkipLine(p, classes);  // the line naming the default
    PlainSkipLine(p, classes);
    size_t length = 0;
    for (int64_t at; (at = PlainToken(base, p, classes, &length)) >= 0;) {
        PlainLower(base + at);
        t.columns.push_back(static_cast<uint32_t>(at));
    }
    PlainSkipLine(p, classes);
    while (p < base + empty) {
        const int64_t label = PlainToken(base, p, classes, &length);
        if (label < 0) {
            PlainSkipLine(p, classes);
            continue;
        }
        PlainLower(base + label);
        t.rows.push_back(static_cast<uint32_t>(label));
        for (size_t c = 0; c < t.columns.size(); ++c) {
            const int64_t at = PlainToken(base, p, classes, &length);
            if (at < 0) {
                t.cells.push_back(fill);
            } else {
                const bool none = length == 4 && std::memcmp(base + at, "****", 4) == 0;
                t.cells.push_back(none ? empty : static_cast<uint32_t>(at));
            }
        }
        PlainSkipLine(p, classes);
    }
    t.columnIndex = PlainIndex(base, t.columns);
    t.rowIndex = PlainIndex(base, t.rows);
    return t.cells.size();
}

size_t PlainParseFresh(const std::string& bytes) {
    PlainTable table;
    return PlainParse(bytes, table);
}

// Both parses read the same cells and labels.
bool SameCells(const std::string& bytes) {
    C2DA table;
    PlainTable plain;
    PlainParse(bytes, plain);
    if (!table.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())) ||
        static_cast<size_t>(table.GetNumRows()) != plain.rows.size() ||
        static_cast<size_t>(table.GetNumColumns()) != plain.columns.size()) {
        return false;
    }
    const char* base = plain.copy.data();
    for (int c = 0; c < table.GetNumColumns(); ++c) {
        if (std::strcmp(table.GetColumnLabel(c).CStr(), base + plain.columns[c]) != 0) {
            return false;
        }
    }
    for (int r = 0; r < table.GetNumRows(); ++r) {
        if (std::strcmp(table.GetRowLabel(r).CStr(), base + plain.rows[r]) != 0) {
            return false;
        }
        for (int c = 0; c < table.GetNumColumns(); ++c) {
            CQelString cell;
            table.GetCQelStringEntry(r, c, &cell);
            if (std::strcmp(cell.CStr(), base + plain.cells[r * plain.columns.size() + c]) != 0) {
                return false;
            }
        }
    }
    return true;
}

// A fresh table per load, as a game start loads each rule table once.
int LoadFresh(const std::string& bytes) {
    C2DA table;
    return table.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void BM_PairParseVsCopyChecksum(benchmark::State& state) {
    const std::string bytes = MakeTable(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<char> copy(bytes.size());
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] { benchmark::DoNotOptimize(LoadFresh(bytes)); });
        timer.Baseline([&] {
            std::memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::ClobberMemory();
            benchmark::DoNotOptimize(Checksum(copy));
        });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PairParseVsCopyChecksum)
    ->Args({200, 24})
    ->Args({2000, 60})
    ->Args({8000, 60})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Ratio near 1 means the parser's way costs no more than the plain one.
void BM_PairParseVsPlainTokenizer(benchmark::State& state) {
    const std::string bytes = MakeTable(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!SameCells(bytes)) {
        state.SkipWithError("the plain parse read other cells than the table");
        return;
    }
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] { benchmark::DoNotOptimize(LoadFresh(bytes)); });
        timer.Baseline([&] { benchmark::DoNotOptimize(PlainParseFresh(bytes)); });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}
BENCHMARK(BM_PairParseVsPlainTokenizer)
    ->Args({200, 24})
    ->Args({2000, 60})
    ->Args({8000, 60})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_PairParseVsNaiveStrings(benchmark::State& state) {
    const std::string bytes = MakeTable(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] { benchmark::DoNotOptimize(LoadFresh(bytes)); });
        timer.Baseline([&] { benchmark::DoNotOptimize(NaiveParse(bytes)); });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}
BENCHMARK(BM_PairParseVsNaiveStrings)
    ->Args({200, 24})
    ->Args({2000, 60})
    ->Args({8000, 60})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The cell benchmarks' table: 200 rows of `columns` columns, loaded, and
// its column labels. False (the benchmark skipped) when it does not load.
bool LoadCellTable(benchmark::State& state, int columns, C2DA& table, std::vector<CQelString>& names) {
    const std::string bytes = MakeTable(200, columns);
    if (!table.Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        state.SkipWithError("table did not load");
        return false;
    }
    for (int c = 0; c < columns; ++c)
        names.emplace_back(("COLUMN_" + std::to_string(c)).c_str());
    return true;
}

// A rule reader's pattern: cells of every row read by row and column label
// (200 rows). Baseline: the same cells by index, which is what a lookup by
// label can at best cost. Ratio near 1 means a lookup by name costs little beyond the read.
void BM_PairCellsByNameVsByIndex(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    C2DA table;
    std::vector<CQelString> names;
    if (!LoadCellTable(state, columns, table, names))
        return;
    std::vector<CQelString> rows;
    for (int r = 0; r < 200; ++r) {
        rows.emplace_back(std::to_string(r).c_str());
    }
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] {
            int sum = 0;
            for (int r = 0; r < 200; ++r) {
                for (int c = columns - 1; c >= 0; c -= 3) {
                    int value = 0;
                    table.GetINTEntry(rows[r], names[c], &value);
                    sum += value;
                }
            }
            benchmark::DoNotOptimize(sum);
        });
        timer.Baseline([&] {
            int sum = 0;
            for (int r = 0; r < 200; ++r) {
                for (int c = columns - 1; c >= 0; c -= 3) {
                    int value = 0;
                    table.GetINTEntry(r, c, &value);
                    sum += value;
                }
            }
            benchmark::DoNotOptimize(sum);
        });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}
BENCHMARK(BM_PairCellsByNameVsByIndex)->Arg(12)->Arg(60)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A table walk's pattern: one column found once by name, then read in every
// row (200 rows) by its handle. Baseline: the same cells by index. Ratio near
// 1 means a handle costs nothing beyond the read.
void BM_PairCellsByHandleVsByIndex(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    C2DA table;
    std::vector<CQelString> names;
    if (!LoadCellTable(state, columns, table, names))
        return;
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] {
            int sum = 0;
            for (int c = columns - 1; c >= 0; c -= 3) {
                const C2DAColumn column = table.GetColumn(names[c]);
                for (int r = 0; r < 200; ++r) {
                    int value = 0;
                    table.GetINTEntry(r, column, &value);
                    sum += value;
                }
            }
            benchmark::DoNotOptimize(sum);
        });
        timer.Baseline([&] {
            int sum = 0;
            for (int c = columns - 1; c >= 0; c -= 3) {
                for (int r = 0; r < 200; ++r) {
                    int value = 0;
                    table.GetINTEntry(r, c, &value);
                    sum += value;
                }
            }
            benchmark::DoNotOptimize(sum);
        });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}
BENCHMARK(BM_PairCellsByHandleVsByIndex)->Arg(12)->Arg(60)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
