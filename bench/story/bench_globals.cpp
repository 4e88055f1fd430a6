// The look-up of a story global by name in a full table (2005 names in 2365
// slots): one CRC pass over the name and a short probe. The baseline finds
// the same names in a hash map keyed by the upper-cased name, which must
// fold the name into a new string first.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "CQVGlobalVariableTable.h"

namespace {

const int kCounts[] = {900, 1000, 100, 5};

std::string Name(int type, int i) {
    static const char* const kPrefixes[] = {"BOOL_", "Num_", "Loc_", "Str_"};
    return kPrefixes[type] + std::to_string(i) + "_flag";
}

struct Filled {
    Filled() {
        for (int type = 0; type < 4; ++type) {
            for (int i = 0; i < kCounts[type]; ++i) {
                const std::string name = Name(type, i);
                table.Declare(name.c_str(), static_cast<unsigned>(type));
                if (type == CQVGlobalVariableTable::TYPE_NUMBER) {
                    numbers.push_back(CQelString(name.c_str()));
                    std::string upper = name;
                    for (char& c : upper) {
                        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
                    }
                    map[upper] = static_cast<char>(i);
                }
            }
        }
    }
    CQVGlobalVariableTable table;
    std::vector<CQelString> numbers;
    std::unordered_map<std::string, char> map;
};

Filled& Table() {
    static Filled* filled = new Filled();
    return *filled;
}

void BM_GetValueNumber(benchmark::State& state) {
    Filled& f = Table();
    size_t i = 0;
    for (auto _ : state) {
        char value = 0;
        f.table.GetValueNumber(f.numbers[i], value);
        benchmark::DoNotOptimize(value);
        i = i + 1 == f.numbers.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_GetValueNumber);

void BM_BaselineHashMap(benchmark::State& state) {
    Filled& f = Table();
    size_t i = 0;
    for (auto _ : state) {
        std::string upper = f.numbers[i].CStr();
        for (char& c : upper) {
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        auto it = f.map.find(upper);
        benchmark::DoNotOptimize(it);
        i = i + 1 == f.numbers.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_BaselineHashMap);

}  // namespace

BENCHMARK_MAIN();
