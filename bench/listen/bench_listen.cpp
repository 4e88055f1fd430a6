// Testing one 200-character line against '**(a|b)**': a match at the end of
// the line, one in its middle, and a line without either letter.
#include <benchmark/benchmark.h>

#include <string>

#include "CQVSExpression.h"

namespace {

void TestLine(benchmark::State& state, const std::string& line) {
    CQVSExpression expression;
    expression.ParseString("**(a|b)**");
    CQelString text(line.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(expression.TestString(text, 1));
    }
}

void BM_TestStringMatchAtEnd(benchmark::State& state) {
    TestLine(state, std::string(199, 'x').append(1, 'b'));
}

void BM_TestStringMatchInMiddle(benchmark::State& state) {
    TestLine(state, std::string(100, 'x').append(1, 'a').append(99, 'y'));
}

void BM_TestStringNoMatch(benchmark::State& state) {
    TestLine(state, std::string(200, 'x'));
}

BENCHMARK(BM_TestStringMatchAtEnd);
BENCHMARK(BM_TestStringMatchInMiddle);
BENCHMARK(BM_TestStringNoMatch);

}  // namespace

BENCHMARK_MAIN();
