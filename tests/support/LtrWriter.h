#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

// A letter table as written: N letters and, for each of start, middle and
// end (index 0 to 2), the single runs (N values), pair runs (N × N, first
// letter major) and triple runs (N × N × N, first then second letter major).
struct LtrTable {
    uint8_t letters = 0;
    std::vector<float> single[3];
    std::vector<float> pairs[3];
    std::vector<float> triples[3];
};

// Every run cumulative and even over the letters: letter i up to (i + 1) / N.
LtrTable MakeEvenLtr(uint8_t letters);
// Every run picks letter `only` (its value and all after it are 1).
LtrTable MakeSingleLetterLtr(uint8_t letters, uint8_t only);

// "LTR " "V1.0", the count and the runs in file order. trimBytes drops bytes
// from the end.
std::string WriteLtr(const LtrTable& table, size_t trimBytes = 0);

}  // namespace qeltest
